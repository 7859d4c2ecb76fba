#pragma once
// A screen's working copy of the catalogue (counts loaded from the store, entries linked) and the
// purchases its buttons and the in-mission pop-ups make.
#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "progression/product_ui.h"
#include "settings/product_info.h"

namespace gw {

class ProductsPurchaseHandler : public Behaviour {
public:
    Array<ProductInfo> Products;

    void OnStart() override;

    void PurchaseProductWithCoinsWithProductId(int ind);
    void PurchaseProductWithDiamondsWithProductId(int ind);
    void ConfirmPurchasingVehicle();

private:
    Link<ProductUIAssign> UI;
};

// The coin and diamond balances, refreshed every frame.
class CoinsDiamondsDisplayCount : public Behaviour {
public:
    Link<Text> CoinsCountDisplay;
    Link<Text> DiamondsCountDisplay;

    void OnFrame() override;
};

// The watch-a-video-for-coins offer: shown only while a rewarded video can be shown. The video pays the
// coins itself (10000 when watched to the end).
class WatchVideoGetCoins : public Behaviour {
public:
    Link<GameObject> UI;
    bool CanShow = false;

    void OnAfterFrame() override;
    void WatchVideoAndGetCoins();
};

}  // namespace gw
