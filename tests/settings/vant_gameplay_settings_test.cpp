/*
 * Checks where VANTGameplaySettings takes its values from: the GameplaySettings.json resource
 * below the assets folder of the current RunConfig, or built-in defaults if that file is absent or
 * refused. The settings are one shared object, loaded on first use by a getter or a setter and
 * then kept. A test must therefore write its file before the first access, and the fixture drops
 * the object before and after each test. The last test reads the packaged assets through
 * LoadResource, without the fixture.
 */
#include "settings/vant_gameplay_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/core/run_config.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

class GameplaySettingsTest : public ::testing::Test {
protected:
    GameplaySettingsTest() {
        // The process id and the test's name keep the folders of parallel runs and of different
        // tests apart.
        dir_ = fs::temp_directory_path() / ("gw-settings-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "resources");
        RunConfig config;
        config.assets = dir_;
        // The loader finds the resource through the current configuration, so this must be in
        // place before any settings are read.
        RunConfig::SetCurrent(config);
        VANTGameplaySettings::SetShared(nullptr);
    }
    ~GameplaySettingsTest() override {
        // Drops the settings and the configuration that came from this test's folder, so later
        // tests in the same process do not see them.
        VANTGameplaySettings::SetShared(nullptr);
        RunConfig::SetCurrent(RunConfig{});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void WriteResource(const std::string& text) {
        // Opening the stream cuts an existing file, so a second call replaces the whole resource.
        std::ofstream(dir_ / "resources" / "GameplaySettings.json") << text;
    }
    fs::path dir_;
};

TEST_F(GameplaySettingsTest, WithoutTheResourceTheDefaultsApply) {
    EXPECT_EQ(VANTGameplaySettings::getTotalNoOfLevels(), 10);
    EXPECT_FLOAT_EQ(VANTGameplaySettings::getHoursToCheckBeforeNextReward(), 24.0f);
    EXPECT_EQ(VANTGameplaySettings::getMAIN_MENU_NAME(), "MainMenu");
    EXPECT_FALSE(VANTGameplaySettings::getDailyRewardsAllowed());
    EXPECT_FALSE(VANTGameplaySettings::getAlwaysShowDailyRewardOnStart());
    EXPECT_EQ(VANTGameplaySettings::getButtonsTypeInLevelSelectionIndex(), 0);
    EXPECT_TRUE(VANTGameplaySettings::getProducts().empty());
}

TEST_F(GameplaySettingsTest, RefusedResourcesFallBackToTheDefaultsWithAnError) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each text has a single flaw: a wrong type name, a wrong value type, an unknown field, an
    // unknown enum name, a link or a cut-off end. The expected error names the field by its full
    // path where there is one, down to the array index.
    const Case cases[] = {
        {R"({"type": "AdSettings", "fields": {}})", "holds a AdSettings, not a VANTGameplaySettings"},
        {R"({"type": "VANTGameplaySettings", "fields": {"TotalLevels": "six"}})",
         "VANTGameplaySettings.TotalLevels: expected a whole number"},
        {R"({"type": "VANTGameplaySettings", "fields": {"Products": [{"PriceInCoins": 1.5}]}})",
         "VANTGameplaySettings.Products[0].PriceInCoins: expected a whole number"},
        {R"({"type": "VANTGameplaySettings", "fields": {"Levels": 6}})", "VANTGameplaySettings.Levels: unknown field"},
        {R"({"type": "VANTGameplaySettings", "fields": {"ButtonsTypeInLevelSelection": "Round"}})",
         "is not a SelectionScreenButtonsType"},
        {R"({"type": "VANTGameplaySettings", "fields": {"Products": [{"Product": "Canvas/Entry"}]}})",
         "links are not allowed"},
        {R"({"type": "VANTGameplaySettings", "fields": {"TotalLevels": 6)", "resources/GameplaySettings.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this the settings loaded in the previous round would be used and the new file
        // would never be read.
        VANTGameplaySettings::SetShared(nullptr);
        WriteResource(c.text);
        // The getter below does the loading, so the capture has to start before it.
        LogCapture log;
        // A refused file is dropped as a whole. In the cut-off text TotalLevels is readable as 6,
        // and still the default 10 applies.
        EXPECT_EQ(VANTGameplaySettings::getTotalNoOfLevels(), 10);
        EXPECT_TRUE(log.ContainsPart(c.error));
        EXPECT_EQ(log.lines().at(0).level, LogLevel::Error);
    }
}

TEST_F(GameplaySettingsTest, TheResourceIsLoadedOnceAndItsCatalogueShared) {
    WriteResource(R"({"type": "VANTGameplaySettings", "fields": {
        "TotalLevels": 6, "DailyRewards": true, "HoursToCheckBeforeNextReward": 48,
        "Products": [{"ProductId": 0, "ProductName": "Backhoe Loader", "PurchaseWithCoins": true, "PriceInCoins": 2500},
                     {"ProductId": 1, "ProductName": "Pipe Load", "Consumeable": true, "AmmountToAddWhenPurchased": 4}]}})");
    Array<ProductInfo>& first = VANTGameplaySettings::getProducts();
    ASSERT_EQ(first.count(), 2);
    // Equal addresses show that callers share one catalogue and not copies, so a change made
    // through one reference is seen by all.
    EXPECT_EQ(&first, &VANTGameplaySettings::getProducts());
    EXPECT_EQ(first[0].ProductName, "Backhoe Loader");
    EXPECT_EQ(first[0].AmmountToAddWhenPurchased, 1);  // left out: the record's own default
    EXPECT_EQ(first[1].AmmountToAddWhenPurchased, 4);
    EXPECT_EQ(VANTGameplaySettings::getTotalNoOfLevels(), 6);
    EXPECT_FLOAT_EQ(VANTGameplaySettings::getHoursToCheckBeforeNextReward(), 48.0f);

    // Never reloaded: a changed file is not read again in the same run.
    WriteResource(R"({"type": "VANTGameplaySettings", "fields": {"TotalLevels": 9}})");
    EXPECT_EQ(VANTGameplaySettings::getTotalNoOfLevels(), 6);
}

TEST_F(GameplaySettingsTest, ASetterBeforeAnyGetterChangesTheLoadedSettings) {
    WriteResource(R"({"type": "VANTGameplaySettings", "fields": {"TotalLevels": 6, "MAIN_MENU_NAME": "Menu"}})");
    ASSERT_FALSE(VANTGameplaySettings::loaded());
    // The setter has to load the resource first. If it started from plain defaults, the next line
    // would give 10 instead of 6.
    VANTGameplaySettings::SetAPPLICATION_UPLOAD_BRAND_ANDROID(Brand::SiteYardStudio);
    EXPECT_EQ(VANTGameplaySettings::getTotalNoOfLevels(), 6);
    EXPECT_EQ(VANTGameplaySettings::getMAIN_MENU_NAME(), "Menu");
    EXPECT_EQ(VANTGameplaySettings::getAPPLICATION_UPLOAD_BRAND_ANDROID(), Brand::SiteYardStudio);
    VANTGameplaySettings::SetMAIN_MENU_NAME("MainMenu");
    EXPECT_EQ(VANTGameplaySettings::getMAIN_MENU_NAME(), "MainMenu");
}

TEST(GameplaySettingsAsset, ThePackagedCatalogueKeepsIdsEqualToIndices) {
    auto settings = VANTGameplaySettings::LoadResource(GW_SOURCE_DIR "/assets");
    ASSERT_TRUE(settings);
    ASSERT_FALSE(settings->Products.empty());
    // Each id must match the product's position, so inserting or reordering entries in the
    // packaged file means renumbering them.
    for (int i = 0; i < settings->Products.count(); ++i) EXPECT_EQ(settings->Products[i].ProductId, i);
    EXPECT_TRUE(settings->DailyRewards);
    // The built-in default is 10, so 6 also proves that the packaged file was really read and not
    // replaced by defaults.
    EXPECT_EQ(settings->TotalLevels, 6);
}

}  // namespace
}  // namespace gw
