#include <gtest/gtest.h>

#include "platform/core/scene_loader.h"
#include "platform/storage/player_state.h"
#include "progression/store_front.h"
#include "progression_fixture.h"

namespace gw::test {
namespace {

// The screens' files are read by the real loader, so a renamed field or a broken link shows here.
TEST(ProgressionScenes, TheScreensAndTemplatesLoad) {
    const std::filesystem::path assets = GW_SOURCE_DIR "/assets";
    for (const char* scene : {"LevelSelection", "ProductPurchase", "Store"}) {
        SCOPED_TRACE(scene);
        EXPECT_NO_THROW(scene_files::ParseScene(assets, scene));
    }
    for (const char* prefab : {"CardGift", "RatingSystem"}) {
        SCOPED_TRACE(prefab);
        EXPECT_NO_THROW(scene_files::ParsePrefab(assets, prefab));
    }
}

class StoreFrontTest : public ProgressionTest {};

TEST_F(StoreFrontTest, BackReturnsWhereTheStoreWasOpenedFrom) {
    auto& store = world.Add<StoreFront>("Store");
    PlayerState::SetString("StoreBackScene", "LevelSelection");
    store.StoreBackPressed();
    PlayerState::SetString("StoreBackScene", "");
    store.StoreBackPressed();
    EXPECT_EQ(loads, (std::vector<std::string>{"LevelSelection", "MainMenu"}));
}

}  // namespace
}  // namespace gw::test
