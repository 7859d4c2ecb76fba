#pragma once
// A product of the catalogue (a vehicle, a pipe load, an item) and the rules for buying and crediting it.
// The player's count lives in the store under "Product" + ProductId.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/reflect.h"

namespace gw {

struct ProductInfo;

// A product's entry on a product screen. The screen's entry component (ProductUI) implements it; the record
// only needs to hand itself over for display.
class ProductDisplay : public Behaviour {
public:
    virtual void ShowProduct(const ProductInfo& product) = 0;
};

struct ProductInfo {
    int32_t ProductId = 0;
    std::string ProductName;
    bool Consumeable = false;
    int32_t AmmountToAddWhenPurchased = 1;
    int32_t PurchasedCount = 0;
    bool PurchaseWithCoins = false;
    bool PurchaseWithDiamonds = false;
    int32_t PriceInCoins = 0;
    int32_t PriceInDiamonds = 0;
    Link<ProductDisplay> Product;

    // "Product" followed by the id.
    std::string StoreKey() const;

    void Init();
    void RefreshUI();
    bool CanPurchase() const;
    void UpdatePurchase();
    bool TryPurchaseWithCoins();
    bool TryPurchaseWithDiamonds();

    // Where a successful coin purchase reports its rating event; the rating system installs itself here.
    using RatingEventReporter = std::function<void(std::string_view eventName)>;
    static void SetRatingEventReporter(RatingEventReporter reporter);
};

REGISTER_RECORD(ProductInfo, ProductId, ProductName, Consumeable, AmmountToAddWhenPurchased, PurchasedCount,
                PurchaseWithCoins, PurchaseWithDiamonds, PriceInCoins, PriceInDiamonds, Product)

}  // namespace gw
