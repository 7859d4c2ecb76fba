/*
 * Buys products with coins and with diamonds and checks the balance, the saved product count, the
 * log and the rating event after each attempt. Balances and counts live in the shared PlayerState,
 * the counts under "Product" plus the id, so the fixture drops that state before each test. A
 * refused attempt must leave all of it untouched. The fixture also collects the reported rating
 * events in a list.
 */
#include "settings/product_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/storage/player_state.h"

namespace gw {
namespace {

class ProductInfoTest : public ::testing::Test {
protected:
    ProductInfoTest() {
        PlayerState::SetShared(nullptr);
        ProductInfo::SetRatingEventReporter([this](std::string_view e) { events.emplace_back(e); });
    }
    // The reporter is global and captures this fixture, so it must be cleared before the fixture
    // goes away.
    ~ProductInfoTest() override { ProductInfo::SetRatingEventReporter(nullptr); }

    // Both currencies are accepted unless a test turns one off, so most calls only give the id,
    // the kind and the two prices.
    static ProductInfo Product(int id, bool consumable, int coins, int diamonds, bool withCoins = true,
                               bool withDiamonds = true) {
        ProductInfo p;
        p.ProductId = id;
        p.ProductName = "Backhoe Loader";
        p.Consumeable = consumable;
        p.PurchaseWithCoins = withCoins;
        p.PurchaseWithDiamonds = withDiamonds;
        p.PriceInCoins = coins;
        p.PriceInDiamonds = diamonds;
        return p;
    }
    std::vector<std::string> events;
    LogCapture log;
};

TEST_F(ProductInfoTest, ABalanceEqualToThePriceBuysAndOneLessDoesNot) {
    PlayerState::SetInt("TotalCoins", 50);
    // One coin short: the price is 51 and the balance 50. The product below costs exactly 50 and
    // leaves a balance of 0.
    ProductInfo dear = Product(4, false, 51, 0);
    EXPECT_FALSE(dear.TryPurchaseWithCoins());
    EXPECT_TRUE(log.Contains("Trying To Purchase 4 Price  51 Total Coins 50"));
    // The number tells why a purchase was refused. In these tests 1 goes with a currency the
    // product is not sold for, 2 with too small a balance and 3 with a product already owned.
    EXPECT_TRUE(log.Contains("Out 2"));
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 50);
    EXPECT_FALSE(PlayerState::Shared().HasKey("Product4"));

    ProductInfo exact = Product(3, false, 50, 0);
    EXPECT_TRUE(exact.TryPurchaseWithCoins());
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 0);
    EXPECT_EQ(PlayerState::GetInt("Product3"), 1);
    // The message joins the key and the new count without a gap: "Product3" and 1 give
    // "Product31".
    EXPECT_TRUE(log.Contains("Updating Product Product31"));
    EXPECT_EQ(events, std::vector<std::string>{"AnyCoinPurchase"});
}

TEST_F(ProductInfoTest, AConsumableAccumulatesItsAmountPerPurchase) {
    PlayerState::SetInt("TotalCoins", 1000);
    ProductInfo pipes = Product(12, true, 100, 0);
    // Two purchases of 3 pieces give a count of 6, while the price is taken per purchase: 1000 - 2
    // * 100 = 800.
    pipes.AmmountToAddWhenPurchased = 3;
    pipes.Init();
    EXPECT_TRUE(pipes.TryPurchaseWithCoins());
    EXPECT_TRUE(pipes.TryPurchaseWithCoins());
    EXPECT_EQ(pipes.PurchasedCount, 6);
    EXPECT_EQ(PlayerState::GetInt("Product12"), 6);
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 800);
    EXPECT_TRUE(log.Contains("Updating Product Product126"));
}

TEST_F(ProductInfoTest, ANonConsumableIsBoughtOnlyOnceInEitherCurrency) {
    PlayerState::SetInt("TotalCoins", 1000);
    PlayerState::SetInt("TotalDiamonds", 100);
    ProductInfo backhoe = Product(2, false, 300, 10);
    EXPECT_TRUE(backhoe.TryPurchaseWithCoins());
    // Emptying the log lets the next check compare the complete output of the refused attempt.
    log.Clear();
    EXPECT_FALSE(backhoe.TryPurchaseWithCoins());
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Trying To Purchase 2 Price  300 Total Coins 700",
                                                      "Non-Consumable Already Purchased, Cannot Purchase More",
                                                      "Out 3"}));
    // 100 diamonds would cover the price of 10, but the product is already owned, whichever
    // currency paid for it.
    EXPECT_FALSE(backhoe.TryPurchaseWithDiamonds());
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 700);
    EXPECT_EQ(PlayerState::GetInt("TotalDiamonds"), 100);
    EXPECT_EQ(PlayerState::GetInt("Product2"), 1);

    // Owned in an earlier run: the count loaded from the store blocks the purchase too.
    ProductInfo again = Product(2, false, 300, 10);
    // A new object learns of the earlier purchase only when Init reads the saved Product2 count.
    again.Init();
    EXPECT_FALSE(again.CanPurchase());
}

TEST_F(ProductInfoTest, ACurrencyTheProductIsNotSoldForChangesNothing) {
    PlayerState::SetInt("TotalCoins", 1000);
    PlayerState::SetInt("TotalDiamonds", 20);
    // The coin price is 0, yet the product is not free for coins: the flag decides, not the price.
    ProductInfo helmet = Product(9, false, 0, 5, /*withCoins=*/false);
    EXPECT_FALSE(helmet.TryPurchaseWithCoins());
    EXPECT_TRUE(log.Contains("Out 1"));
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 1000);
    EXPECT_FALSE(PlayerState::Shared().HasKey("Product9"));
    EXPECT_TRUE(events.empty());

    log.Clear();
    EXPECT_TRUE(helmet.TryPurchaseWithDiamonds());
    EXPECT_EQ(log.texts().at(0), "Trying To Purchase 9 Price  5");
    EXPECT_EQ(PlayerState::GetInt("TotalDiamonds"), 15);
    EXPECT_EQ(PlayerState::GetInt("Product9"), 1);
    EXPECT_TRUE(events.empty());  // only coin purchases count for rating

    ProductInfo coinsOnly = Product(8, true, 10, 0, true, false);
    EXPECT_FALSE(coinsOnly.TryPurchaseWithDiamonds());
    // An empty balance against a price of one diamond is refused for lack of funds, like the coin
    // case.
    PlayerState::SetInt("TotalDiamonds", 0);
    ProductInfo dear = Product(7, true, 0, 1);
    EXPECT_FALSE(dear.TryPurchaseWithDiamonds());
    EXPECT_TRUE(log.Contains("Out 2"));
}

TEST_F(ProductInfoTest, ACoinPurchaseWithoutARatingSystemStillCompletes) {
    // With no reporter set, the event is only logged. The payment and the count must not depend on
    // it.
    ProductInfo::SetRatingEventReporter(nullptr);
    PlayerState::SetInt("TotalCoins", 100);
    ProductInfo cones = Product(10, true, 100, 0);
    EXPECT_TRUE(cones.TryPurchaseWithCoins());
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 0);
    EXPECT_EQ(PlayerState::GetInt("Product10"), 1);
    EXPECT_TRUE(log.Contains("No rating system to report AnyCoinPurchase to"));
}

TEST_F(ProductInfoTest, NegativeIdsKeepTheirSignInTheKey) {
    ProductInfo odd = Product(-3, true, 0, 0);
    // Records a purchase directly, with no price or balance check, and adds the default amount of
    // 1.
    odd.UpdatePurchase();
    EXPECT_EQ(PlayerState::GetInt("Product-3"), 1);
}

}  // namespace
}  // namespace gw
