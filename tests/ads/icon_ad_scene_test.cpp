#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ads/ad_initializer.h"
#include "ads/icon_ad_handler.h"
#include "platform/core/run_config.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/storage/player_state.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "support/test_world.h"

namespace gw {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(GW_SOURCE_DIR) / "assets";

// The scenes whose moments can raise icon ads carry the template on their ad controller and the marker
// where the icon goes; a raised icon ad sits at the marker, inside the screen, in both orientations.
TEST(IconAdScenes, EachMomentSceneCarriesTheTemplateAndItsMarker) {
    RunConfig config = RunConfig::Current();
    config.assets = kAssets;
    RunConfig::SetCurrent(config);
    for (const char* name : {"MainMenu", "LevelSelection", "Gameplay"}) {
        for (Vec2 screen : {Vec2{1280, 720}, Vec2{720, 1280}}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(static_cast<int>(screen.x)));
            PlayerState::SetShared(nullptr);
            UiScreen::SetSize(screen);
            test::TestWorld world;
            world.engine().ActivateScene(scene_files::LoadScene(kAssets, name));
            world.Step();
            AdInitializer* controller = AdInitializer::State().intance.get();
            ASSERT_NE(controller, nullptr);
            ASSERT_NE(controller->IconAdGO.get(), nullptr);
            GameObject* marker = world.scene().Find("IconAdPosition");
            ASSERT_NE(marker, nullptr);

            AdInitializer::ShowIconAd();
            world.Step(2);
            GameObject* ad = world.scene().FindPath("IconAd");
            ASSERT_NE(ad, nullptr);
            EXPECT_TRUE(ad->shownInHierarchy());
            ASSERT_NE(ad->GetComponent<IconAdHandler>(), nullptr);
            GameObject& icon = ad->transform().Find("Icon")->gameObject();
            EXPECT_EQ(icon.transform().position(), marker->transform().position());
            Rect r = ScreenRectOf(icon);
            EXPECT_GT(r.width, 0);
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.width, screen.x);
            EXPECT_LE(r.y + r.height, screen.y - 50) << "below the top banner";
        }
    }
    UiScreen::Reset();
}

// Every qualifying moment asks for an icon ad; the placement holds one at a time, so five pauses leave one
// icon ad cycling (one download per turn), and the next scene gets its own.
TEST(IconAdScenes, RepeatedMomentsKeepOneIconAdPerPlacement) {
    RunConfig config = RunConfig::Current();
    config.assets = kAssets;
    RunConfig::SetCurrent(config);
    PlayerState::SetShared(nullptr);
    test::TestWorld world;
    for (const char* name : {"Gameplay", "LevelSelection"}) {
        SCOPED_TRACE(name);
        world.engine().ActivateScene(scene_files::LoadScene(kAssets, name));
        world.Step();
        for (int moment = 0; moment < 5; ++moment) {
            AdInitializer::ShowIconAd();
            world.Step();
        }
        EXPECT_EQ(world.scene().FindAll<IconAdHandler>().size(), 1u);
        EXPECT_EQ(world.log().Count("An icon ad is already showing"), 4);
        world.log().Clear();
    }
    // Once it is gone, the next moment shows one again.
    world.scene().Destroy(&world.scene().FindFirst<IconAdHandler>()->gameObject());
    world.Step();
    AdInitializer::ShowIconAd();
    world.Step();
    EXPECT_EQ(world.scene().FindAll<IconAdHandler>().size(), 1u);
}

// The rating system kept from the main menu makes the level selection's copy destroy itself while the scene
// shows its objects; the ad controller after it still starts, and becomes the controller moments use.
TEST(IconAdScenes, ControllerAfterASelfDestroyingRootStarts) {
    RunConfig config = RunConfig::Current();
    config.assets = kAssets;
    RunConfig::SetCurrent(config);
    PlayerState::SetShared(nullptr);
    test::TestWorld world;
    world.engine().ActivateScene(scene_files::LoadScene(kAssets, "MainMenu"));
    world.Step(2);
    world.engine().ActivateScene(scene_files::LoadScene(kAssets, "LevelSelection"));
    world.Step(2);
    ASSERT_TRUE(world.log().ContainsPart("Destroying")) << "the copy went while the scene was shown";
    GameObject* controllerObject = world.scene().FindPath("AdController");
    ASSERT_NE(controllerObject, nullptr);
    auto* controller = controllerObject->GetComponent<AdInitializer>();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->started());
    EXPECT_EQ(AdInitializer::State().intance.get(), controller);
}

}  // namespace
}  // namespace gw
