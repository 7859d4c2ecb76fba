/*
 * Draws random card gifts from tiers of products, coins and diamonds and checks what reaches the
 * stored player state, the result text and the log. The fixture puts the generator, its cards, the
 * result text and the done button into a scene with a purchase handler, and steps once so that
 * they start. Tests then draw from a tier directly, by tier index, or by the stored level. As
 * draws are random, the checks accept any permitted outcome or repeat the draw.
 */
#include <gtest/gtest.h>

#include "platform/core/reflect.h"
#include "progression/products_purchase_handler.h"
#include "progression/random_card_gift_generator.h"
#include "progression_fixture.h"

namespace gw::test {

// The screen that the done button's message reaches.
class GiftMessageReceiver : public Behaviour {
public:
    int calls = 0;
    void ShowLevelComplete() { ++calls; }
};
// The generator is given the method as a string, so the component and the method must both be
// registered for the message to arrive.
REGISTER_COMPONENT(GiftMessageReceiver);
REGISTER_METHODS(GiftMessageReceiver, ShowLevelComplete);

namespace {

// The amounts are filled in whatever the flags say, so the flags alone decide which kinds a tier
// may give.
RandomCardTier Tier(bool product, bool coins, bool diamonds) {
    RandomCardTier t;
    t.GiveProduct = product;
    t.GiveCoins = coins;
    t.GiveDiamonds = diamonds;
    t.ProductIds = Array<int32_t>{0, 2};
    t.Coins = Array<int32_t>{100, 200};
    t.Diamonds = Array<int32_t>{5};
    return t;
}

class CardGiftsTest : public ProgressionTest {
protected:
    // Builds the screen around the given tiers. The generator is not handed the result text, so it
    // has to find it in the scene. All links are set before the step that starts the components.
    void SetUpScreen(std::vector<RandomCardTier> tiers) {
        world.Add<ProductsPurchaseHandler>("Purchases");
        gen = &world.Add<RandomCardGiftGenerator>("CardGift");
        gen->Tiers = Array<RandomCardTier>(std::move(tiers));
        result = &AddText("RandomCardResult");
        for (int i = 0; i < 3; ++i) gen->Buttons.push_back(&world.Create("Card" + std::to_string(i)));
        done = &world.Create("Done");
        gen->DoneButton = done;
        world.Step();
    }
    RandomCardGiftGenerator* gen = nullptr;
    Text* result = nullptr;
    GameObject* done = nullptr;
};

TEST_F(CardGiftsTest, ACoinsOnlyTierAddsOneOfItsAmounts) {
    SetUpScreen({Tier(false, true, false)});
    EXPECT_FALSE(done->shown());
    std::set<int> seen;
    for (int i = 0; i < 20; ++i) {
        const int before = PlayerState::GetInt("TotalCoins");
        const std::string msg = gen->Tiers[0].GiveRandomGift();
        const int added = PlayerState::GetInt("TotalCoins") - before;
        EXPECT_TRUE(added == 100 || added == 200) << added;
        EXPECT_EQ(msg, "Congratulations You Have Recieved " + std::to_string(added) + " Coins");
        seen.insert(added);
    }
    // With equal odds, 20 draws miss one of two amounts about twice in a million runs.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(PlayerState::GetInt("TotalDiamonds"), 0);
}

TEST_F(CardGiftsTest, OwnedProductsGiveNoGiftLeftOrFallBackToCurrency) {
    PlayerState::SetInt("Product0", 1);
    PlayerState::SetInt("Product2", 1);
    SetUpScreen({Tier(true, false, false), Tier(true, true, false)});
    // Both of the tier's products are owned and it has no other kind, so nothing is left to give.
    // The second tier also allows coins and must fall back to them.
    EXPECT_EQ(gen->Tiers[0].GiveRandomGift(), "No Gift Left");
    EXPECT_EQ(PlayerState::GetInt("Product0"), 1);
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 0);
    // Ten draws make it likely that the product kind is picked at least once and has to be
    // replaced by coins.
    for (int i = 0; i < 10; ++i) EXPECT_NE(gen->Tiers[1].GiveRandomGift().find(" Coins"), std::string::npos);
    EXPECT_TRUE(world.log().Contains("Non-Consumable Already Purchased, Cannot Purchase More"));
}

TEST_F(CardGiftsTest, AProductGiftIsCreditedOnTheScenesWorkingCopy) {
    SetUpScreen({Tier(true, false, false)});
    const std::string msg = gen->Tiers[0].GiveRandomGift();
    // Either product may be drawn, so the message decides which stored key and which catalogue
    // entry to check.
    const bool pickup = msg == "Congratulations You Have Recieved Pickup Truck";
    EXPECT_TRUE(pickup || msg == "Congratulations You Have Recieved Backhoe Loader") << msg;
    EXPECT_EQ(PlayerState::GetInt(pickup ? "Product0" : "Product2"), 1);
    auto* handler = world.scene().FindFirst<ProductsPurchaseHandler>();
    // The count must also rise on the handler in the scene, not just in the stored state.
    EXPECT_EQ(handler->Products[pickup ? 0 : 2].PurchasedCount, 1);
}

TEST_F(CardGiftsTest, NoKindEnabledGivesNoGift) {
    SetUpScreen({Tier(false, false, false)});
    gen->GiveRandomGiftFromTier(0);
    EXPECT_EQ(result->text, "No Gift");
    // Even an empty draw could write a zero, so the store is checked for having no entries at all.
    EXPECT_EQ(PlayerState::Shared().size(), 0u);
}

TEST_F(CardGiftsTest, TheTierFollowsThePlayedLevel) {
    // The arguments are level, level count and tier count. The results match level * tiers /
    // levels rounded down: 5 * 4 / 6 is 3, and with three tiers level 3 gives 9 / 6, which is 1.
    EXPECT_EQ(RandomCardGiftGenerator::TierFor(5, 6, 4), 3);
    const int expected[] = {0, 0, 1, 1, 2, 2};
    for (int level = 0; level < 6; ++level) EXPECT_EQ(RandomCardGiftGenerator::TierFor(level, 6, 3), expected[level]);
    // A level count of zero must throw for level 0 as well as for later levels, and not yield a
    // tier.
    EXPECT_THROW(RandomCardGiftGenerator::TierFor(0, 0, 3), std::out_of_range);
    EXPECT_THROW(RandomCardGiftGenerator::TierFor(2, 0, 3), std::out_of_range);

    SetUpScreen({Tier(false, true, false), Tier(false, false, true), Tier(false, false, true), Tier(false, true, false)});
    PlayerState::SetInt("SelectedLevel", 5);
    PlayerState::SetInt("TotalLevels", 6);
    gen->GiveRandomGiftWithSelectedLevel();
    EXPECT_TRUE(world.log().Contains("Selected Tier is 5  Tier 6"));
    EXPECT_TRUE(world.log().Contains("Tier 3"));
    // Level 5 of 6 with four tiers picks tier 3, which gives coins. Tiers 1 and 2 give diamonds,
    // so a neighbouring tier would leave the coins at 0.
    EXPECT_GT(PlayerState::GetInt("TotalCoins"), 0);
}

TEST_F(CardGiftsTest, NoStoredLevelCountFailsThePickWithoutAGift) {
    SetUpScreen({Tier(false, true, false)});
    PlayerState::SetInt("SelectedLevel", 2);
    // TotalLevels was not stored and reads as 0, so the pick throws before anything is credited.
    EXPECT_THROW(gen->GiveRandomGiftWithSelectedLevel(), std::out_of_range);
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 0);
}

TEST_F(CardGiftsTest, APickHidesTheCardsShowsTheResultAndTheDoneButton) {
    SetUpScreen({Tier(false, false, true)});
    gen->GiveRandomGiftFromTier(0);
    EXPECT_EQ(result->text, "Congratulations You Have Recieved 5 Diamonds");
    for (auto& b : gen->Buttons) EXPECT_FALSE(b->shown());
    EXPECT_TRUE(done->shown());

    GameObject& screens = world.Create("Screens");
    auto& receiver = screens.AddComponent<GiftMessageReceiver>();
    gen->MessageReceiverAfterGift = &screens;
    gen->Message = "ShowLevelComplete";
    // The message is delivered within this call, so the counter can be read without a step.
    gen->GiftMessage();
    EXPECT_TRUE(world.log().Contains("Gift Message 2"));
    EXPECT_EQ(receiver.calls, 1) << "the message reaches the receiver's method";
}

}  // namespace
}  // namespace gw::test
