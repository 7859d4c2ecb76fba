/*
 * Runs the product screen, the in-game vehicle and pipe purchase, the rewarded-video offer and the
 * balance display against the fixture's five-product catalogue. Prices, balances and owned counts
 * pass through PlayerState, where ProductN holds how many of product N the player has. Fakes stand
 * in for the gameplay controller and the video service and record what they are asked to do. Each
 * test sets its keys, steps the world so that start code links the objects, then calls the
 * handlers as a button would.
 */
#include <gtest/gtest.h>

#include "progression/product_ui.h"
#include "progression/products_purchase_handler.h"
#include "progression/purchase_delivery.h"
#include "progression_fixture.h"

namespace gw::test {
namespace {

// Pointers into one product row, kept so that a test can read what ProductUI changed. The world
// owns the objects, so an Entry is good only while its row exists.
struct Entry {
    ProductUI* ui;
    Text *coins, *diamonds, *name, *count, *amount;
    GameObject *locked, *owned, *options;
};

class ProductsPurchaseTest : public ProgressionTest {
protected:
    Entry MakeEntry(int i) {
        GameObject& root = world.Create("Entry" + std::to_string(i));
        Entry e{};
        e.ui = &root.AddComponent<ProductUI>();
        e.coins = &AddText("Coins", &root.transform());
        e.diamonds = &AddText("Diamonds", &root.transform());
        e.name = &AddText("Name", &root.transform());
        e.count = &AddText("Count", &root.transform());
        e.amount = &AddText("Amount", &root.transform());
        e.locked = &world.Create("Locked", &root.transform());
        e.owned = &world.Create("Owned", &root.transform());
        e.options = &world.Create("Options", &root.transform());
        // Starts hidden so that seeing it later proves openOptionsMenu showed it.
        e.options->Hide();
        e.ui->PriceInCoins = e.coins;
        e.ui->PriceInDiamonds = e.diamonds;
        e.ui->Name = e.name;
        e.ui->ConsumablePurchasedCount = e.count;
        e.ui->Ammount = e.amount;
        e.ui->NonConsumableLockedImage = e.locked;
        e.ui->NonConsumablePurchasedImage = e.owned;
        e.ui->purchaseButtonObj = e.options;
        return e;
    }
    ProductsPurchaseHandler& MakeScreen(int entries) {
        GameObject& screen = world.Create("Products");
        auto& assign = screen.AddComponent<ProductUIAssign>();
        for (int i = 0; i < entries; ++i) {
            // The parameter hides the member of the same name, so this-> is needed to reach the
            // vector.
            this->entries.push_back(MakeEntry(i));
            assign.ProductUIs.push_back(this->entries.back().ui);
        }
        // The rows are assigned before the step, since the handler's start code fills one row per
        // product.
        auto& handler = screen.AddComponent<ProductsPurchaseHandler>();
        world.Step();
        return handler;
    }
    std::vector<Entry> entries;
};

TEST_F(ProductsPurchaseTest, TheScreenCopiesTheCatalogueAndShowsEachEntry) {
    // For a vehicle a count of 1 means owned; for the consumable product 3 the 8 is a stock that
    // the row displays as a number.
    PlayerState::SetInt("Product1", 1);
    PlayerState::SetInt("Product3", 8);
    auto& handler = MakeScreen(5);
    ASSERT_EQ(handler.Products.count(), 5);
    EXPECT_EQ(world.log().Count("I false"), 5);
    // Compares addresses, not contents: the handler must hold its own products rather than refer
    // to the shared catalogue.
    EXPECT_NE(&handler.Products[0], &VANTGameplaySettings::getProducts()[0]);

    // Not owned, coins only.
    EXPECT_EQ(entries[0].name->text, "Pickup Truck");
    EXPECT_EQ(entries[0].coins->text, "500");
    EXPECT_FALSE(entries[0].diamonds->gameObject().shown());
    EXPECT_FALSE(entries[0].count->gameObject().shown());
    EXPECT_TRUE(entries[0].locked->shown());
    EXPECT_FALSE(entries[0].owned->shown());
    // Owned, both currencies.
    EXPECT_EQ(entries[1].diamonds->text, "15");
    EXPECT_FALSE(entries[1].locked->shown());
    EXPECT_TRUE(entries[1].owned->shown());
    // Consumable: its count and amount, no badges.
    EXPECT_EQ(entries[3].count->text, "8");
    EXPECT_EQ(entries[3].amount->text, "4");
    EXPECT_FALSE(entries[3].locked->shown());
    EXPECT_FALSE(entries[3].owned->shown());

    entries[4].ui->openOptionsMenu();
    EXPECT_TRUE(entries[4].options->shown());
}

TEST_F(ProductsPurchaseTest, ButtonsBuyByIndexAndIgnoreIndicesOutsideTheCatalogue) {
    PlayerState::SetInt("TotalCoins", 2000);
    PlayerState::SetInt("TotalDiamonds", 5);
    auto& handler = MakeScreen(5);
    // Product 3 costs 800 coins and adds 4 units, so the count goes from 0 to 4 and the coins from
    // 2000 to 1200.
    handler.PurchaseProductWithCoinsWithProductId(3);
    EXPECT_EQ(entries[3].count->text, "4");
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 1200);
    handler.PurchaseProductWithDiamondsWithProductId(4);
    EXPECT_EQ(PlayerState::GetInt("TotalDiamonds"), 3);
    EXPECT_EQ(PlayerState::GetInt("Product4"), 1);
    // Costs 500 of the remaining 1200 coins, which leaves the 700 checked at the end of the test.
    handler.PurchaseProductWithCoinsWithProductId(0);
    EXPECT_TRUE(entries[0].owned->shown());
    EXPECT_FALSE(entries[0].locked->shown());

    world.log().Clear();
    // Covers a negative index, the first one past the five products and one far outside. The log
    // was cleared just before, so an empty log shows that each call returned without a message.
    for (int bad : {-1, 5, 1000}) {
        handler.PurchaseProductWithCoinsWithProductId(bad);
        handler.PurchaseProductWithDiamondsWithProductId(bad);
    }
    EXPECT_TRUE(world.log().texts().empty());
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 700);
}

TEST_F(ProductsPurchaseTest, ACatalogueLongerThanTheEntriesFailsOnlyTheStartStep) {
    // Two rows for five products: start code fills rows 0 and 1, then fails at product 2. The
    // exception is logged instead of leaving Step, which is why the test can carry on.
    auto& handler = MakeScreen(2);
    EXPECT_TRUE(world.log().ContainsPart("Exception in OnStart"));
    EXPECT_EQ(entries[1].name->text, "Dump Truck");  // the ones before the gap are set up
    world.Step();                                     // and the game goes on
    // A product whose entry was set up can still be bought; the one past the gap has no entry to show it.
    const ProductInfo& truck = VANTGameplaySettings::getProducts().at(1);
    ASSERT_TRUE(truck.PurchaseWithCoins);
    // The price comes from the catalogue, and the 10 extra coins are what must remain after
    // buying.
    PlayerState::SetInt("TotalCoins", truck.PriceInCoins + 10);
    handler.PurchaseProductWithCoinsWithProductId(1);
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 10);
    EXPECT_EQ(PlayerState::GetInt("Product1"), truck.AmmountToAddWhenPurchased);
}

// Records each delivery call as text, so a test can compare both the calls and their order. It is
// also a Behaviour so that it can be placed in the scene; no test passes it to the handler
// directly.
class FakeDelivery : public Behaviour, public PurchaseDelivery {
public:
    int level = 2;
    int product = 2;
    bool vehicleShown = false;
    std::vector<std::string> calls;
    int levelNo() const override { return level; }
    int offeredProductId() const override { return product; }
    void PlacePurchasedPipes(int p) override { calls.push_back("pipes " + std::to_string(p)); }
    void ClosePipePurchase() override { calls.push_back("close pipe pop-up"); }
    void SetPipePurchased() override { calls.push_back("pipePurchased"); }
    bool IsVehicleShown(int) const override { return vehicleShown; }
    void PlacePurchasedVehicle(int p) override {
        calls.push_back("vehicle " + std::to_string(p));
        // Remembers the placement, so a second confirm takes the branch for a vehicle that is
        // already there.
        vehicleShown = true;
    }
    void SetSwitchVehicle() override { calls.push_back("switchVehicle"); }
    void CloseVehiclePurchase() override { calls.push_back("close vehicle pop-up"); }
    void ShowMap() override { calls.push_back("map"); }
};

TEST_F(ProductsPurchaseTest, TheDealerDeliversTheVehicleWhetherOrNotItIsPaidFor) {
    struct Case {
        const char* what;
        int coins;
        int owned;
        int coinsAfter;
    };
    // Product 2 costs 2500 coins: 3000 leaves 500, 100 is too little and stays, and an owned
    // vehicle is not charged again.
    const Case cases[] = {{"affordable", 3000, 0, 500}, {"too expensive", 100, 0, 100}, {"already owned", 3000, 1, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerState::SetInt("TotalCoins", c.coins);
        PlayerState::SetInt("Product2", c.owned);
        auto& delivery = world.Add<FakeDelivery>("GamePlayController");
        auto& handler = world.Add<ProductsPurchaseHandler>("Purchases");
        world.Step();
        handler.ConfirmPurchasingVehicle();
        // The same four calls are expected in all three cases; only the coins tell a paid delivery
        // from an unpaid one.
        EXPECT_EQ(delivery.calls,
                  (std::vector<std::string>{"vehicle 2", "switchVehicle", "close vehicle pop-up", "map"}));
        EXPECT_EQ(PlayerState::GetInt("TotalCoins"), c.coinsAfter);
        // A second confirm finds the vehicle there and only shows the map.
        handler.ConfirmPurchasingVehicle();
        // Four calls from the first confirm plus one more for the map.
        EXPECT_EQ(delivery.calls.size(), 5u);
        // Both objects go before the next case adds its own, so a new handler cannot link to the
        // previous delivery with its vehicle already shown.
        world.scene().DestroyNow(&delivery.gameObject());
        world.scene().DestroyNow(&handler.gameObject());
    }
}

TEST_F(ProductsPurchaseTest, ThePipeLevelPlacesTheLoadAndOtherLevelsOnlyShowTheMap) {
    PlayerState::SetInt("TotalCoins", 1000);
    auto& delivery = world.Add<FakeDelivery>("GamePlayController");
    // Level 5 takes the pipe branch, while the fake's default level 2 takes the vehicle branch.
    // Product 3 costs 800 of the 1000 coins and adds 4 units.
    delivery.level = 5;
    delivery.product = 3;
    auto& handler = world.Add<ProductsPurchaseHandler>("Purchases");
    world.Step();
    handler.ConfirmPurchasingVehicle();
    EXPECT_EQ(delivery.calls, (std::vector<std::string>{"pipes 3", "close pipe pop-up", "pipePurchased", "map"}));
    EXPECT_EQ(PlayerState::GetInt("Product3"), 4);
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 200);

    delivery.calls.clear();
    // Level 0 belongs to neither branch, so the offered product is left alone although it is still
    // set to 3.
    delivery.level = 0;
    handler.ConfirmPurchasingVehicle();
    EXPECT_EQ(delivery.calls, std::vector<std::string>{"map"});
}

// Only counts the requests to show a video and grants no coins, so any change in the balance would
// have to come from the offer itself.
class FakeVideo : public RewardedVideoService {
public:
    bool available = true;
    int shows = 0;
    bool IsRewardedVideoAvailable() override { return available; }
    void ShowRewardedVideoForCoins() override { ++shows; }
};

TEST_F(ProductsPurchaseTest, TheVideoOfferFollowsAvailabilityAndLeavesThePayingToTheVideo) {
    FakeVideo video;
    RewardedVideoService::Install(&video);
    auto& offer = world.Add<WatchVideoGetCoins>("Offer");
    GameObject& button = world.Create("WatchButton");
    offer.UI = &button;
    world.Step();
    EXPECT_TRUE(offer.CanShow);
    EXPECT_TRUE(button.shown());
    // Availability is read again during a step, so the flag and the button change only after the
    // next Step.
    video.available = false;
    world.Step();
    EXPECT_FALSE(offer.CanShow);
    EXPECT_FALSE(button.shown());
    video.available = true;
    world.Step();
    EXPECT_TRUE(button.shown());

    PlayerState::SetInt("TotalCoins", 120);
    offer.WatchVideoAndGetCoins();
    EXPECT_EQ(video.shows, 1);
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 120) << "the offer itself pays nothing";
}

TEST_F(ProductsPurchaseTest, TheBalanceDisplayFollowsTheStoreEveryFrame) {
    auto& display = world.Add<CoinsDiamondsDisplayCount>("Balance");
    Text& coins = AddText("Coins");
    display.CoinsCountDisplay = &coins;
    PlayerState::SetInt("TotalCoins", 42);
    world.Step();
    EXPECT_EQ(coins.text, "42");
    PlayerState::SetInt("TotalCoins", 7);
    world.Step();
    EXPECT_EQ(coins.text, "7");
    EXPECT_FALSE(world.log().ContainsPart("Exception"));  // no diamond display is fine
}

}  // namespace
}  // namespace gw::test
