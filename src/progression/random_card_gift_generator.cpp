/*
 * Draws one random gift from a tier, credits it and puts the result on screen.
 * GiveRandomGiftWithSelectedLevel turns the stored level numbers into a tier index through TierFor
 * and passes it to GiveRandomGiftFromTier, which lets the tier pick and credit the gift before the
 * text, card buttons and done button change. Coins and diamonds go to the stored balances, while
 * products are credited through the records of the scene's purchase handler. GiftMessage is a
 * separate step that GiveRandomGiftFromTier does not call.
 */
#include "progression/random_card_gift_generator.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/storage/player_state.h"
#include "progression/products_purchase_handler.h"
#include "settings/balance.h"

namespace gw {

namespace {
// Returns a reference into the handler's own array, so a gift changes the count the handler holds
// as well as the stored one. The id is used as an index into Products, not matched against
// ProductId.
ProductInfo& WorkingProduct(int id) {
    Scene& scene = Scene::Current();
    auto* handler = scene.FindFirst<ProductsPurchaseHandler>(true);
    if (!handler) throw MissingLink("no ProductsPurchaseHandler in the scene for a product gift");
    return handler->Products[id];
}
}  // namespace

std::string RandomCardTier::GiveRandomGift() {
    // Each failed kind starts the draw over, which keeps the enabled kinds equally likely.
    for (;;) {
        if (!GiveProduct && !GiveCoins && !GiveDiamonds) return "No Gift";
        const int kind = Random::Range(0, 3);
        std::string msg;
        if (kind == 0) {
            if (!GiveProduct) continue;
            const int id = ProductIds[Random::Range(0, ProductIds.count())];
            ProductInfo& product = WorkingProduct(id);
            if (product.CanPurchase()) {
                // UpdatePurchase checks neither ownership nor price, so CanPurchase has to come
                // first.
                product.UpdatePurchase();
                msg = "Congratulations You Have Recieved " + product.ProductName;
            } else if (GiveCoins || GiveDiamonds) {
                // With another kind enabled, an owned product costs only a redraw, so the loop can
                // still end on coins or diamonds.
                continue;
            } else {
                // Only products are enabled here, so redrawing helps only while one can still be
                // given. With ids 3 and 5 and only 3 owned, drawing 3 tries again; with both owned
                // the loop must end here or it would run forever.
                bool anyLeft = false;
                for (int other : ProductIds)
                    if (WorkingProduct(other).CanPurchase()) anyLeft = true;
                if (anyLeft) continue;
                return "No Gift Left";
            }
        } else if (kind == 1) {
            if (!GiveCoins) continue;
            const int amount = Coins[Random::Range(0, Coins.count())];
            AddToStoredInt("TotalCoins", amount);
            msg = "Congratulations You Have Recieved " + std::to_string(amount) + " Coins";
        } else {
            if (!GiveDiamonds) continue;
            const int amount = Diamonds[Random::Range(0, Diamonds.count())];
            AddToStoredInt("TotalDiamonds", amount);
            msg = "Congratulations You Have Recieved " + std::to_string(amount) + " Diamonds";
        }
        log::Info(msg);
        return msg;
    }
}

// An object named RandomCardResult takes precedence over the configured text link, which stays in
// use when no such object is found.
void RandomCardGiftGenerator::OnStart() {
    if (GameObject* done = DoneButton.get()) done->Hide();
    if (GameObject* result = gameObject().scene().Find("RandomCardResult"))
        CardResultShowText = result->GetComponent<Text>();
}

int RandomCardGiftGenerator::TierFor(int selectedLevel, int totalLevels, int tiers) {
    const float t = (static_cast<float>(selectedLevel) / static_cast<float>(totalLevels)) * static_cast<float>(tiers);
    // No levels stored gives no number at all: refuse it rather than convert it.
    if (!std::isfinite(t) || t <= -2147483648.0f || t >= 2147483648.0f)
        throw std::out_of_range("no card tier for level " + std::to_string(selectedLevel) + " of " +
                                std::to_string(totalLevels));
    // Level 5 of 10 with 3 tiers gives 0.5 * 3 = 1.5, so tier 1; level 9 gives about 2.7, so tier
    // 2.
    return static_cast<int>(t);
}

void RandomCardGiftGenerator::GiveRandomGiftWithSelectedLevel() {
    const int s = PlayerState::GetInt("SelectedLevel");
    const int n = PlayerState::GetInt("TotalLevels");
    log::Info("Selected Tier is {}  Tier {}", s, n);
    GiveRandomGiftFromTier(TierFor(s, n, Tiers.count()));
}

void RandomCardGiftGenerator::GiveRandomGiftFromTier(int t) {
    log::Info("Tier {}", t);
    // The gift is already credited when this returns, so the links below may be empty without
    // losing it. Each further call draws and credits another gift.
    const std::string msg = Tiers[t].GiveRandomGift();
    if (Text* text = CardResultShowText.get()) text->SetText(msg);
    if (HideButtonsOnGiftGive)
        for (const Link<GameObject>& b : Buttons)
            if (GameObject* g = b.get()) g->Hide();
    log::Info("Gift Message 1");
    if (GameObject* done = DoneButton.get()) done->Show();
}

void RandomCardGiftGenerator::GiftMessage() {
    log::Info("Gift Message 2");
    MessageReceiverAfterGift->SendMessage(Message);
}

REGISTER_COMPONENT(RandomCardGiftGenerator, CardResultShowText, Buttons, HideButtonsOnGiftGive, Tiers,
                   MessageReceiverAfterGift, Message, DoneButton);
REGISTER_METHODS(RandomCardGiftGenerator, GiveRandomGiftWithSelectedLevel, GiveRandomGiftFromTier, GiftMessage);

}  // namespace gw
