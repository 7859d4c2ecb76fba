/*
 * Runs the purchases of a screen or mission on a private copy of the product catalogue, and keeps
 * the balance texts and the video offer current. Start-up builds the copy and ties each product to
 * its UI entry; the purchase methods then work on that copy by index. In a mission, the
 * confirmation asks the scene's PurchaseDelivery which item is offered, has it placed and charges
 * for it through the same coin purchase.
 */
#include "progression/products_purchase_handler.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/storage/player_state.h"
#include "progression/progression_services.h"
#include "progression/purchase_delivery.h"
#include "settings/vant_gameplay_settings.h"

namespace gw {

// PurchaseDelivery is not itself a Behaviour, so each component is cross-cast to see whether it
// also implements the interface. Components already marked destroyed are skipped.
PurchaseDelivery* PurchaseDelivery::Find(Scene& scene) {
    for (Behaviour* b : scene.behaviours())
        if (auto* d = dynamic_cast<PurchaseDelivery*>(b); d && !b->destroyed()) return d;
    return nullptr;
}

void ProductsPurchaseHandler::OnStart() {
    UI = gameObject().GetComponent<ProductUIAssign>();
    const Array<ProductInfo>& catalogue = VANTGameplaySettings::getProducts();
    Products = Array<ProductInfo>(catalogue.size());
    for (int i = 0; i < catalogue.count(); ++i) {
        ProductInfo& p = Products[i];
        // Only the catalogue's descriptive fields are copied below; the purchased count is not
        // carried over from the settings.
        p = ProductInfo{};
        log::Info("I {}", p.Consumeable);
        const ProductInfo& source = catalogue[i];
        p.Consumeable = source.Consumeable;
        p.ProductId = source.ProductId;
        p.PurchaseWithCoins = source.PurchaseWithCoins;
        p.PurchaseWithDiamonds = source.PurchaseWithDiamonds;
        p.PriceInCoins = source.PriceInCoins;
        p.PriceInDiamonds = source.PriceInDiamonds;
        p.ProductName = source.ProductName;
        p.AmmountToAddWhenPurchased = source.AmmountToAddWhenPurchased;
        // Entries pair with products by position, so ProductUIs needs at least as many entries as
        // the catalogue. Init comes last, when the id and the display are already in place.
        if (UI) p.Product = UI->ProductUIs[i].get();
        p.Init();
    }
}

void ProductsPurchaseHandler::PurchaseProductWithCoinsWithProductId(int ind) {
    // An index outside the catalogue is ignored without a message, so a wrongly wired button buys
    // nothing.
    if (ind < 0 || ind >= Products.count()) return;
    Products[ind].TryPurchaseWithCoins();
}

void ProductsPurchaseHandler::PurchaseProductWithDiamondsWithProductId(int ind) {
    if (ind < 0 || ind >= Products.count()) return;
    Products[ind].TryPurchaseWithDiamonds();
}

void ProductsPurchaseHandler::ConfirmPurchasingVehicle() {
    PurchaseDelivery* g = PurchaseDelivery::Find(gameObject().scene());
    if (!g) throw MissingLink("no gameplay controller in the scene to deliver the purchase");
    const int p = g->offeredProductId();
    // The item is delivered whatever the purchase's outcome, so the mission can always go on.
    if (g->levelNo() == 5) {
        g->PlacePurchasedPipes(p);
        PurchaseProductWithCoinsWithProductId(p);
        g->ClosePipePurchase();
        g->SetPipePurchased();
    } else if (g->levelNo() == 2) {
        // A vehicle that is already on show was delivered before; skipping the whole block avoids
        // charging for it twice.
        if (!g->IsVehicleShown(p)) {
            g->PlacePurchasedVehicle(p);
            g->SetSwitchVehicle();
            PurchaseProductWithCoinsWithProductId(p);
            g->CloseVehiclePurchase();
        }
    }
    // Runs for every level number, including those with nothing to deliver.
    g->ShowMap();
}

void CoinsDiamondsDisplayCount::OnFrame() {
    // Reads the stored balance each frame, so changes made anywhere appear without a notification.
    // Either text may be left unlinked.
    if (Text* t = CoinsCountDisplay.get()) t->SetText(std::to_string(PlayerState::GetInt("TotalCoins")));
    if (Text* t = DiamondsCountDisplay.get()) t->SetText(std::to_string(PlayerState::GetInt("TotalDiamonds")));
}

void WatchVideoGetCoins::OnAfterFrame() {
    GameObject* ui = UI.get();
    if (!ui) return;
    CanShow = RewardedVideoService::Current().IsRewardedVideoAvailable();
    ui->SetShown(CanShow);
}

void WatchVideoGetCoins::WatchVideoAndGetCoins() {
    RewardedVideoService::Current().ShowRewardedVideoForCoins();
}

REGISTER_COMPONENT(ProductsPurchaseHandler);
REGISTER_METHODS(ProductsPurchaseHandler, PurchaseProductWithCoinsWithProductId,
                 PurchaseProductWithDiamondsWithProductId, ConfirmPurchasingVehicle);
REGISTER_COMPONENT(CoinsDiamondsDisplayCount, CoinsCountDisplay, DiamondsCountDisplay);
REGISTER_COMPONENT(WatchVideoGetCoins, UI, CanShow);
REGISTER_METHODS(WatchVideoGetCoins, WatchVideoAndGetCoins);

}  // namespace gw
