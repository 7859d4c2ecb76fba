/*
 * Loads real game screens into a test world, presses their buttons and checks the stored balances,
 * the visible objects and what lies front-most at a point. The fixture resets process-wide state
 * and fixes the clock before a test seeds its player state; Open then loads and activates a scene
 * and steps it, so seeding comes before Open. After a press the tests step the world again before
 * they look at the result. Overlap checks go through FrontAt, which casts a ray at an object's
 * centre, and Within, which tells whose subtree was hit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/run_config.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/storage/player_state.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progression/daily_reward_dialogue_handler.h"
#include "progression/daily_rewards_handler.h"
#include "progression/products_purchase_handler.h"
#include "progression/progression_services.h"
#include "progression/rating_system.h"
#include "settings/vant_gameplay_settings.h"
#include "support/test_world.h"

namespace gw {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(GW_SOURCE_DIR) / "assets";

// One of the progression screens as the game loads it: the real scene file, catalogue and prefabs.
class ProgressionScreen : public ::testing::Test {
protected:
    // Settings, player state and the rating instance live outside the fixture, so they are cleared
    // here to keep one test's purchases or claims out of the next. The fixed clock makes the daily
    // reward and its countdown repeatable.
    ProgressionScreen() {
        RunConfig cfg;
        cfg.assets = kAssets;
        RunConfig::SetCurrent(cfg);
        PlayerState::SetShared(nullptr);
        VANTGameplaySettings::SetShared(nullptr);
        DailyRewardsHandler::ResetProcessState();
        RatingSystem::Instance = nullptr;
        Clock::Set(DateTime::FromCivil(2026, 12, 23, 10, 0, 0));
        // Requested level names are recorded in loads through a handler that captures this, so it
        // must be uninstalled before the fixture goes away.
        LevelLoader::Install([this](const std::string& name) { loads.push_back(name); });
        UiScreen::SetSize({1280, 720});
        world.engine().AddSystem(&events);
    }
    // The engine holds a pointer to events, and members are destroyed in reverse order, so events
    // would die before world. Removing it here keeps the engine from being left with a dangling
    // pointer.
    ~ProgressionScreen() override {
        world.engine().RemoveSystem(&events);
        LevelLoader::Install(nullptr);
        RatingSystem::Instance = nullptr;
        VANTGameplaySettings::SetShared(nullptr);
        Clock::UseSystem();
        RunConfig::SetCurrent(RunConfig{});
    }
    // A failed load ends only this helper, not the calling test, which then goes on with whatever
    // scene was active.
    void Open(const std::string& name) {
        auto scene = scene_files::LoadScene(kAssets, name);
        ASSERT_TRUE(scene);
        world.engine().ActivateScene(std::move(scene));
        world.Step(2);
    }
    // Throwing names the missing path in the test's failure, where a null result would crash at
    // the first use.
    GameObject& Path(const std::string& p) {
        GameObject* o = world.scene().FindPath(p);
        if (!o) throw std::runtime_error("no object " + p);
        return *o;
    }
    // The front-most UI object under the screen centre of the object at path.
    GameObject* FrontAt(const std::string& path) {
        // Null means either that the path has no centre to aim at or that nothing was hit there;
        // Within turns both into false.
        Vec2 at;
        if (!EventSystem::CenterOf(path, at)) return nullptr;
        auto hits = events.RaycastAll(world.scene(), at);
        return hits.empty() ? nullptr : hits.front().gameObject.get();
    }
    // Climbs from the hit object through its parents, so a label deep inside a panel counts as the
    // panel, and root counts as within itself.
    static bool Within(GameObject* hit, const GameObject& root) {
        for (GameObject* g = hit; g;
             g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
            if (g == &root) return true;
        return false;
    }

    test::TestWorld world;
    EventSystem events;
    std::vector<std::string> loads;
};

TEST_F(ProgressionScreen, EveryGarageButtonBuysItsOwnProductInItsCurrency) {
    // Large balances keep a lack of funds from being the reason a purchase fails.
    PlayerState::SetInt("TotalCoins", 1000000);
    PlayerState::SetInt("TotalDiamonds", 100000);
    Open("ProductPurchase");
    const auto& products = VANTGameplaySettings::Instance().Products;
    ASSERT_GT(products.size(), 0u);
    for (std::size_t i = 0; i < products.size(); ++i) {
        const ProductInfo& p = products.at(i);
        SCOPED_TRACE(p.ProductName);
        // The row is found by position in the catalogue but the owned count is stored by
        // ProductId, and the two need not be equal.
        const std::string row = "Canvas/List/Viewport/Content/Product" + std::to_string(i);
        const std::string key = "Product" + std::to_string(p.ProductId);
        struct Currency {
            const char* button;
            const char* balance;
            bool sold;
            int price;
        };
        for (const Currency& c :
             {Currency{"BuyWithCoins", "TotalCoins", p.PurchaseWithCoins, p.PriceInCoins},
              Currency{"BuyWithDiamonds", "TotalDiamonds", p.PurchaseWithDiamonds, p.PriceInDiamonds}}) {
            SCOPED_TRACE(c.button);
            GameObject& buy = Path(row + "/Options/" + c.button);
            // A currency the product is not sold for must have its button hidden, and there is
            // then nothing to press.
            ASSERT_EQ(buy.shownInHierarchy(), c.sold);
            if (!c.sold) continue;
            EXPECT_EQ(buy.GetComponent<Text>()->text, std::to_string(c.price))
                << "the button carries its price";
            // Both values are read anew for each currency, since the coin purchase just made may
            // have changed the count the diamond press starts from.
            const int before = PlayerState::GetInt(key);
            const int balance = PlayerState::GetInt(c.balance);
            buy.GetComponent<Button>()->Press();
            world.Step();
            // A lasting product can be bought once. If it is sold in both currencies, the coin
            // press takes the count from 0 to the purchased amount, and the diamond press must
            // then leave it alone.
            if (!p.Consumeable && before != 0) {
                EXPECT_EQ(PlayerState::GetInt(key), before);
                continue;
            }
            EXPECT_EQ(PlayerState::GetInt(key), before + p.AmmountToAddWhenPurchased);
            EXPECT_EQ(PlayerState::GetInt(c.balance), balance - c.price);
        }
        EXPECT_EQ(Path(row + "/Owned").shown(), !p.Consumeable);
        EXPECT_EQ(Path(row + "/Count").shown(), p.Consumeable);
    }
}

TEST_F(ProgressionScreen, AnOwnedVehicleCoversItsBuyButtonsAndTheTitleStaysClearOfTheList) {
    // Ownership is stored before the screen opens, so this tests the state the row is built with,
    // not a change after a purchase.
    PlayerState::SetInt("Product1", 1);
    Open("ProductPurchase");
    const std::string row = "Canvas/List/Viewport/Content/Product1";
    EXPECT_TRUE(Within(FrontAt(row + "/Options/BuyWithCoins"), Path(row + "/Owned")));
    // The lowest line of the title's letters, at 1280 x 720 where a canvas unit is a pixel.
    Vec2 title;
    ASSERT_TRUE(EventSystem::CenterOf("Canvas/Title", title));
    const float half = static_cast<float>(Path("Canvas/Title").GetComponent<Text>()->fontSize) * 0.5f;
    // Three points, the centre and 150 pixels to either side, catch a list that overlaps only part
    // of the title.
    for (float dx : {-150.0f, 0.0f, 150.0f}) {
        auto hits = events.RaycastAll(world.scene(), {title.x + dx, title.y - half});
        for (auto& h : hits) EXPECT_FALSE(Within(h.gameObject.get(), Path("Canvas/List"))) << dx;
    }
}

// The longest names ("Concrete Pipe Load") ran into the price buttons beside them.
TEST_F(ProgressionScreen, GarageNamesStayClearOfTheirBuyButtons) {
    for (Vec2 size : {Vec2{1280, 720}, Vec2{720, 1280}}) {
        SCOPED_TRACE(size.x);
        // The size is set before the scene opens so that the layout is made for it, once in
        // landscape and once in portrait.
        UiScreen::SetSize(size);
        Open("ProductPurchase");
        const auto& products = VANTGameplaySettings::Instance().Products;
        for (std::size_t i = 0; i < products.size(); ++i) {
            SCOPED_TRACE(products.at(i).ProductName);
            const std::string row = "Canvas/List/Viewport/Content/Product" + std::to_string(i);
            // The name's right edge may touch a button's left edge but not pass it. The whole
            // rectangle is compared, so the check does not depend on how long this product's text
            // is.
            Rect name = Path(row + "/Name").GetComponent<RectTransform>()->screenRect();
            for (const char* b : {"BuyWithCoins", "BuyWithDiamonds"})
                EXPECT_LE(name.xMax(),
                          Path(row + "/Options/" + b).GetComponent<RectTransform>()->screenRect().x)
                    << b;
        }
    }
    UiScreen::SetSize({1280, 720});
}

TEST_F(ProgressionScreen, TheRewardDialogueShadesTheScreenAndTakesEveryPressMeantForTheLevels) {
    Open("LevelSelection");
    GameObject* dialogue = nullptr;
    // Hidden dialogues are passed over, since the scene also holds a template that is not on
    // screen.
    for (DailyRewardDialogueHandler* h : world.scene().FindAll<DailyRewardDialogueHandler>())
        if (h->gameObject().shownInHierarchy()) dialogue = &h->gameObject();
    ASSERT_NE(dialogue, nullptr) << "the first run offers day 1";
    for (const char* under :
         {"Canvas/Levels/SimpleButtons/Level0", "Canvas/NextButton", "Canvas/BackButton"}) {
        SCOPED_TRACE(under);
        // A ray at each control's centre must meet the dialogue first, which shows that a press
        // there cannot reach the control beneath.
        EXPECT_TRUE(Within(FrontAt(under), *dialogue));
    }
}

// The level selection's daily-reward button opens the dialogue when nothing is due: after today's claim it
// shows the countdown to the next rung, offers no second claim, and a second press opens no second dialogue.
TEST_F(ProgressionScreen, DailyRewardButtonOpensTheCountdownOnceTodaysRewardIsClaimed) {
    Open("LevelSelection");
    // Searches the scene again on each call, because claiming and pressing add and remove
    // dialogues and earlier pointers may no longer be valid.
    auto openDialogues = [&] {
        std::vector<DailyRewardDialogueHandler*> open;
        for (DailyRewardDialogueHandler* h : world.scene().FindAll<DailyRewardDialogueHandler>())
            if (h->gameObject().shownInHierarchy()) open.push_back(h);
        return open;
    };
    ASSERT_EQ(openDialogues().size(), 1u) << "the first run offers day 1";
    openDialogues().front()->ClaimDailyReward();
    world.Step(2);
    // Read after the claim has paid out, as the baseline for the last check that opening the
    // countdown pays nothing more.
    const int coins = PlayerState::GetInt("TotalCoins");
    EXPECT_GT(coins, 0);
    ASSERT_TRUE(openDialogues().empty());

    GameObject* button = EventSystem::ShownAtPath("Canvas/DailyRewardButton");
    ASSERT_NE(button, nullptr) << "the button is on screen";
    button->GetComponent<Button>()->Press();
    world.Step(2);
    button->GetComponent<Button>()->Press();
    world.Step(2);
    auto open = openDialogues();
    ASSERT_EQ(open.size(), 1u);
    // This search also counts hidden dialogues. A claimed dialogue that was merely hidden, or a
    // second copy from the second press, would make it three.
    EXPECT_EQ(world.scene().FindAll<DailyRewardDialogueHandler>(true).size(), 2u) << "the template and one copy";
    GameObject& d = open.front()->gameObject();
    EXPECT_TRUE(d.transform().Find("NoClaim")->gameObject().shownInHierarchy()) << "the countdown";
    EXPECT_FALSE(d.transform().Find("ClaimButton")->gameObject().shownInHierarchy()) << "no second claim";
    world.Step(3);
    const std::string countdown = d.transform().Find("NoClaim/Time")->gameObject().GetComponent<Text>()->text;
    // Only the first five characters are compared, so what follows may keep running; a countdown
    // still at 24:00 would fail.
    EXPECT_EQ(countdown.substr(0, 5), "23:59") << countdown;
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), coins);
}

TEST_F(ProgressionScreen, TheMainMenuStartButtonReachesTheRatingSystemAndLeavesForLevelSelection) {
    Open("MainMenu");
    // The fixture cleared the instance, so a non-null one here was set by loading the main menu.
    RatingSystem* rating = RatingSystem::Instance.get();
    ASSERT_NE(rating, nullptr);
    // Replaces the scene's own events with a single one whose limit is 1, so one press is enough
    // to bring up the prompt.
    rating->RatingEvents = Array<RateEvent>{{"StartButtonPress", 1}};
    Path("Canvas/PlayButton").GetComponent<Button>()->Press();
    world.Step();
    EXPECT_FALSE(world.log().ContainsPart("No rating system to report"));
    EXPECT_NE(rating->RatingDialogueInstance.get(), nullptr) << "a limit of one prompts on the first press";
    EXPECT_EQ(PlayerState::GetString("VANTSceneToLoadName"), "LevelSelection");
}

}  // namespace
}  // namespace gw
