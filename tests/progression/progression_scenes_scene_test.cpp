#include <gtest/gtest.h>

#include "platform/core/scene_loader.h"
#include "platform/storage/player_state.h"
#include "progression_fixture.h"

namespace gw::test {
namespace {

// The screens' files are read by the real loader, so a renamed field or a broken link shows here. They
// hold the menu site (sky, machines), so this runs with every part of the game linked.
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

}  // namespace
}  // namespace gw::test
