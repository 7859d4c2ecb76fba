/*
 * Works out how much money a purchase lacks and shows it as a sentence on a panel. Each handler
 * takes a product index, picks the coin or diamond price, compares it with the stored balance and
 * passes the text to Show, which does nothing for an empty one. Nothing here changes a balance.
 */
#include "shell/purchase_feedback.h"

#include <cstdint>

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/storage/player_state.h"
#include "settings/vant_gameplay_settings.h"

namespace gw {

std::string PurchaseFeedback::ShortfallText(int balance, int price, const char* currency) {
    // A balance equal to the price is enough: 100 against 100 gives an empty text, 70 against 100
    // asks for 30 more.
    if (balance >= price) return {};
    // In 64 bits: a negative balance below a large price is more than an int holds.
    const std::int64_t missing = std::int64_t{price} - balance;
    return "Not enough " + std::string(currency) + ": you need " + std::to_string(missing) + " more.";
}

void PurchaseFeedback::Show(const std::string& text) {
    if (text.empty()) return;
    if (Message) Message->SetText(text);
    if (Panel) Panel->Show();
}

void PurchaseFeedback::BeforeCoinPurchase(int productIndex) {
    auto& products = VANTGameplaySettings::getProducts();
    if (productIndex < 0 || productIndex >= products.count()) return;
    const ProductInfo& p = products[productIndex];
    // Without this test a product not sold for coins would be judged by a coin price that does not
    // apply to it.
    if (!p.PurchaseWithCoins) return;
    Show(ShortfallText(PlayerState::GetInt("TotalCoins"), p.PriceInCoins, "coins"));
}

void PurchaseFeedback::BeforeDiamondPurchase(int productIndex) {
    auto& products = VANTGameplaySettings::getProducts();
    if (productIndex < 0 || productIndex >= products.count()) return;
    const ProductInfo& p = products[productIndex];
    if (!p.PurchaseWithDiamonds) return;
    Show(ShortfallText(PlayerState::GetInt("TotalDiamonds"), p.PriceInDiamonds, "diamonds"));
}

REGISTER_COMPONENT(PurchaseFeedback, Panel, Message);
REGISTER_METHODS(PurchaseFeedback, BeforeCoinPurchase, BeforeDiamondPurchase);

}  // namespace gw
