/*
 * Applies the buying rules of a catalogue product and keeps its owned count in step with the
 * store. Init loads the count, the two TryPurchase methods check currency, balance and ownership
 * before changing anything, and UpdatePurchase credits the product. Only a coin purchase reports a
 * rating event, through a reporter shared by all products.
 */
#include "settings/product_info.h"

#include <cstdint>

#include "platform/core/log.h"
#include "platform/storage/player_state.h"
#include "settings/balance.h"

namespace gw {

namespace {
// Created on first use, so it can be set during static initialisation too. It stays empty until
// then, and calling an empty std::function throws, hence the test before the report.
ProductInfo::RatingEventReporter& Reporter() {
    static ProductInfo::RatingEventReporter reporter;
    return reporter;
}
}  // namespace

void ProductInfo::SetRatingEventReporter(RatingEventReporter reporter) { Reporter() = std::move(reporter); }

std::string ProductInfo::StoreKey() const { return "Product" + std::to_string(ProductId); }

// The stored count replaces whatever the record was set up with. Run this before CanPurchase or
// UpdatePurchase, as both work from the count in memory.
void ProductInfo::Init() {
    PurchasedCount = PlayerState::GetInt(StoreKey());
    RefreshUI();
}

void ProductInfo::RefreshUI() {
    if (ProductDisplay* entry = Product.get()) entry->ShowProduct(*this);
}

bool ProductInfo::CanPurchase() const {
    if (!Consumeable && PurchasedCount != 0) {
        log::Info("Non-Consumable Already Purchased, Cannot Purchase More");
        return false;
    }
    return true;
}

// Credits without checking or charging, so callers test CanPurchase first. A count of 2 with 3 per
// purchase becomes 5, and the sum stops at the 32-bit limit.
void ProductInfo::UpdatePurchase() {
    const std::string key = StoreKey();
    PurchasedCount = SaturatedSum(key, PurchasedCount, AmmountToAddWhenPurchased);
    RefreshUI();
    PlayerState::SetInt(key, PurchasedCount);
    log::Info("Updating Product {}{}", key, PlayerState::GetInt(key));
}

bool ProductInfo::TryPurchaseWithCoins() {
    const int32_t coins = PlayerState::GetInt("TotalCoins");
    log::Info("Trying To Purchase {} Price  {} Total Coins {}", ProductId, PriceInCoins, coins);
    if (!PurchaseWithCoins) {
        log::Info("Out 1");
        return false;
    }
    // A balance equal to the price is enough: 100 coins buy a product priced 100 and leave 0.
    if (coins < PriceInCoins) {
        log::Info("Out 2");
        return false;
    }
    if (!CanPurchase()) {
        log::Info("Out 3");
        return false;
    }
    UpdatePurchase();
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    AddToStoredInt("TotalCoins", -std::int64_t{PriceInCoins});
    // The purchase is already paid for; a run without a rating system only loses the prompt count.
    if (Reporter())
        Reporter()("AnyCoinPurchase");
    else
        log::Error("No rating system to report AnyCoinPurchase to");
    return true;
}

bool ProductInfo::TryPurchaseWithDiamonds() {
    log::Info("Trying To Purchase {} Price  {}", ProductId, PriceInDiamonds);
    if (!PurchaseWithDiamonds) {
        log::Info("Out 1");
        return false;
    }
    if (PlayerState::GetInt("TotalDiamonds") < PriceInDiamonds) {
        log::Info("Out 2");
        return false;
    }
    if (!CanPurchase()) {
        log::Info("Out 3");
        return false;
    }
    // All refusals lie above this point, so a failed attempt leaves both balance and count
    // untouched.
    AddToStoredInt("TotalDiamonds", -std::int64_t{PriceInDiamonds});
    UpdatePurchase();
    return true;
}

}  // namespace gw
