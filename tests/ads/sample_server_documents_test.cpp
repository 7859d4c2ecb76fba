// The sample settings server's documents must stay readable by the game and use every section.
#include <gtest/gtest.h>

#include "ad_initializer_fixture.h"

namespace gw {
namespace {

// Exists to give the test the AdsTest helpers under a suite name of its own.
class SampleServerDocuments : public test::AdsTest {};

TEST_F(SampleServerDocuments, BothCopiesApplyEverySection) {
    AdState& state = AdInitializer::State();
    const std::filesystem::path folder =
        std::filesystem::path(GW_SOURCE_DIR) / "server/advertisement_settings";
    for (const char* name : {"com.groundworksgames.constructionsite.xml", "Default_GroundworksGames.xml"}) {
        // AdState is one shared object, so without a reset before each name the second document
        // could pass on values the first had left behind.
        ResetAll();
        // Package and version are set after the reset and before the document is applied, so both
        // documents are read under the same identity.
        VANTSettings::SetANDROID_PACKAGE(test::kTestPackage);
        VANTSettings::SetBUNDLE_VERSION("1.0");
        auto text = test::ReadFile(folder / name);
        ASSERT_TRUE(text) << name;
        AdvertisementHandler& h = HandlerFrom(*text);
        EXPECT_EQ(h.AdEvents.count(), 10) << name;
        // A count of 10 together with a hit for each number from 1 to 10 shows that no event type
        // is absent from the document.
        for (int m = 1; m <= 10; ++m)
            EXPECT_TRUE(h.GetAdvertisementEventWithType(static_cast<AdvertisementEventType>(m)))
                << name << " " << m;
        EXPECT_TRUE(h.TestExistanceIconAdAtAdEvent(AdvertisementEventType::SelectionScene));
        EXPECT_EQ(h.FailureStack.count(), 6) << name;
        ASSERT_EQ(state.Icons.count(), 3) << name;
        // Just the path is compared, which leaves the host in front of it free to change.
        EXPECT_NE(state.Icons[0].IconURL.find("/advertisement_settings/icons/icon_0.png"),
                  std::string::npos);
        EXPECT_GT(state.DelayPerIconAd, 0);
        EXPECT_EQ(VANTSettings::getAD_UNIT_ID_ANDROID(), "KORVO_BANNER_UNIT_SAMPLE");
        EXPECT_EQ(VANTSettings::getPELKO_PLACEMENT_REFERENCE_ID_ANDROID(), "PELKO_PLACEMENT_SAMPLE");
        EXPECT_TRUE(state.ShouldShowUpdateDialogue);
        EXPECT_EQ(state.UpdateDialogueSkipCount, 2);
        EXPECT_FLOAT_EQ(state.UpdateDialogueVersion, 1.1f);
        EXPECT_TRUE(state.ShouldShowInformationDialogue);
        EXPECT_TRUE(state.ShouldShowPrivacyDialogue);
        EXPECT_EQ(state.PrivacyDialogueURL, "https://groundworksgames.example/privacy");
    }
}

}  // namespace
}  // namespace gw
