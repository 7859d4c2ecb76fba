#pragma once
// The designers' tuning of progression and economy: the product catalogue, the level count, the level-button
// style and the daily-reward options. Packaged as the resource "GameplaySettings" and loaded once, on first
// use; the defaults below apply when the resource is missing or refused.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/array.h"
#include "platform/core/reflect.h"
#include "settings/brand.h"
#include "settings/product_info.h"

namespace gw {

enum class SelectionScreenButtonsType : int32_t {
    SimpleButtons = 0,
    ScrollableButtons = 1,
    ExtraOption1 = 2,
    ExtraOption2 = 3,
    ExtraOption3 = 4,
    CustomIndex = 5,
};
REGISTER_ENUM(SelectionScreenButtonsType, SimpleButtons, ScrollableButtons, ExtraOption1, ExtraOption2,
              ExtraOption3, CustomIndex)

struct VANTGameplaySettings {
    // An empty catalogue stands for "no catalogue": screens that list products then list none.
    Array<ProductInfo> Products;
    int32_t TotalLevels = 10;
    SelectionScreenButtonsType ButtonsTypeInLevelSelection = SelectionScreenButtonsType::SimpleButtons;
    int32_t ButtonsTypeInLevelSelectionIndex = 0;
    bool AlwaysShowDailyRewardOnStart = false;
    float HoursToCheckBeforeNextReward = 24.0f;
    bool DailyRewards = false;
    Brand APPLICATION_UPLOAD_BRAND_ANDROID = Brand::GroundworksGames;
    std::string MAIN_MENU_NAME = "MainMenu";

    static constexpr const char* GameplaySettingsResourceName = "GameplaySettings";
    static constexpr const char* GameplaySettingsResourceFolder = "VANTAdsEditorUI/Resources";
    static constexpr const char* GameplaySettingsResourceExtension = ".asset";

    // The shared settings, loaded on first use.
    static VANTGameplaySettings& Instance();

    static Array<ProductInfo>& getProducts() { return Instance().Products; }
    static int32_t getTotalNoOfLevels() { return Instance().TotalLevels; }
    static int32_t getButtonsTypeInLevelSelectionIndex() { return Instance().ButtonsTypeInLevelSelectionIndex; }
    static bool getAlwaysShowDailyRewardOnStart() { return Instance().AlwaysShowDailyRewardOnStart; }
    static float getHoursToCheckBeforeNextReward() { return Instance().HoursToCheckBeforeNextReward; }
    static bool getDailyRewardsAllowed() { return Instance().DailyRewards; }
    static const std::string& getMAIN_MENU_NAME() { return Instance().MAIN_MENU_NAME; }
    static Brand getAPPLICATION_UPLOAD_BRAND_ANDROID() { return Instance().APPLICATION_UPLOAD_BRAND_ANDROID; }

    static void SetSelectionScreenButtonsType(SelectionScreenButtonsType t) {
        Instance().ButtonsTypeInLevelSelection = t;
    }
    static void SetAPPLICATION_UPLOAD_BRAND_ANDROID(Brand br) { Instance().APPLICATION_UPLOAD_BRAND_ANDROID = br; }
    static void SetMAIN_MENU_NAME(std::string id) { Instance().MAIN_MENU_NAME = std::move(id); }
    static void DirtyEditor() {}

    // Reads resources/GameplaySettings.json under the assets folder. Missing file, another "type" or a bad
    // field: logged (except a missing file) and none.
    static std::unique_ptr<VANTGameplaySettings> LoadResource(const std::string& assetsFolder);
    // Replaces the shared settings; null forgets them so the next use loads again (tests, tools).
    static void SetShared(std::unique_ptr<VANTGameplaySettings> settings);
    static bool loaded();
};

REGISTER_RECORD(VANTGameplaySettings, Products, TotalLevels, ButtonsTypeInLevelSelection,
                ButtonsTypeInLevelSelectionIndex, AlwaysShowDailyRewardOnStart, HoursToCheckBeforeNextReward,
                DailyRewards, APPLICATION_UPLOAD_BRAND_ANDROID, MAIN_MENU_NAME)

}  // namespace gw
