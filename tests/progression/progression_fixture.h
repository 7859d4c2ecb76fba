/*
 * Shared base for the progression tests: the constructor puts process-wide services and settings
 * into a known state, and the destructor takes the installed ones out again. Tests build objects
 * in world, call Step to run their start and update code, and read requested scenes from loads. A
 * test that needs other settings replaces the shared ones before its first step.
 */
#pragma once
// A fresh run for progression tests: empty store, a small catalogue, a fixed clock, a seeded random
// source, and scene changes recorded instead of made.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/random.h"
#include "platform/storage/player_state.h"
#include "platform/ui/text.h"
#include "progression/daily_rewards_handler.h"
#include "progression/progression_services.h"
#include "progression/rating_system.h"
#include "settings/vant_gameplay_settings.h"
#include "support/test_world.h"

namespace gw::test {

// A price of 0 means the product is not sold in that currency. Fuel Can, with 0 coins and 2
// diamonds, can be bought with diamonds only.
inline ProductInfo MakeProduct(int id, const std::string& name, bool consumable, int coins, int diamonds,
                               int amount = 1) {
    ProductInfo p;
    p.ProductId = id;
    p.ProductName = name;
    p.Consumeable = consumable;
    p.AmmountToAddWhenPurchased = amount;
    p.PurchaseWithCoins = coins > 0;
    p.PurchaseWithDiamonds = diamonds > 0;
    p.PriceInCoins = coins;
    p.PriceInDiamonds = diamonds;
    return p;
}

class ProgressionTest : public ::testing::Test {
protected:
    ProgressionTest() {
        // The destructor does not reset the store, so this line is what keeps keys from one test
        // out of the next.
        PlayerState::SetShared(nullptr);
        auto settings = std::make_unique<VANTGameplaySettings>();
        settings->TotalLevels = 6;
        settings->DailyRewards = true;
        // Ids equal positions, so tests can use one number both as the catalogue index and in the
        // ProductN key.
        settings->Products = Array<ProductInfo>{
            MakeProduct(0, "Pickup Truck", false, 500, 0),
            MakeProduct(1, "Dump Truck", false, 1500, 15),
            MakeProduct(2, "Backhoe Loader", false, 2500, 0),
            MakeProduct(3, "Concrete Pipe Load", true, 800, 0, 4),
            MakeProduct(4, "Fuel Can", true, 0, 2),
        };
        VANTGameplaySettings::SetShared(std::move(settings));
        Clock::Set(DateTime::FromCivil(2024, 3, 10, 10, 0, 0));
        Random::Seed(7);
        DailyRewardsHandler::ResetProcessState();
        RatingSystem::Instance = nullptr;
        LevelLoader::Install([this](const std::string& name) { loads.push_back(name); });
    }
    ~ProgressionTest() override {
        // The installed callback captures this and writes to loads, so it must be removed before
        // the members are destroyed.
        LevelLoader::Install(nullptr);
        RewardedVideoService::Install(nullptr);
        StorePage::Install(nullptr);
        RatingSystem::Instance = nullptr;
        VANTGameplaySettings::SetShared(nullptr);
        Clock::UseSystem();
    }

    Text& AddText(const std::string& name, Transform* parent = nullptr) {
        return world.Create(name, parent).AddComponent<Text>();
    }
    static const VANTGameplaySettings& Settings() { return VANTGameplaySettings::Instance(); }

    TestWorld world;
    std::vector<std::string> loads;
};

}  // namespace gw::test
