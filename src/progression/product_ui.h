#pragma once
// One product's entry on a product screen: name, amount, prices, count or owned badge, purchase options.
#include "platform/core/link.h"
#include "platform/ui/text.h"
#include "settings/product_info.h"

namespace gw {

class ProductUI : public ProductDisplay {
public:
    Link<Text> PriceInCoins;
    Link<Text> PriceInDiamonds;
    Link<Text> Name;
    Link<Text> ConsumablePurchasedCount;
    Link<Text> Ammount;
    Link<GameObject> NonConsumableLockedImage;
    Link<GameObject> NonConsumablePurchasedImage;
    Link<GameObject> purchaseButtonObj;

    void ShowProduct(const ProductInfo& product) override;
    void openOptionsMenu();
};

// The entries of a product screen in catalogue order: entry i shows product i.
class ProductUIAssign : public Behaviour {
public:
    Array<Link<ProductUI>> ProductUIs;
};

}  // namespace gw
