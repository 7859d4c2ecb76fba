#pragma once
// The app's identity and ad-network identifiers: the packaged resource "VANT Ids" (a fresh set of defaults
// when it is missing). The ad settings document overwrites the identifiers it carries.
#include <string>

#include "platform/core/array.h"
#include "platform/core/reflect.h"
#include "settings/brand.h"

namespace gw {

// The MeriVale SDK key of one publisher account.
struct PublisherSdkKey {
    Brand Account = Brand::GroundworksGames;
    std::string Key;
};
REGISTER_RECORD(PublisherSdkKey, Account, Key)

#define GW_VANT_FIELD(T, f, init)                             \
    T f = init;                                               \
    static T get##f() { return Instance().f; }                \
    static void Set##f(T value) { Instance().f = std::move(value); }

struct VANTSettings {
    static constexpr const char* kResourceName = "VANT Ids";

    GW_VANT_FIELD(Brand, APPLICATION_UPLOAD_BRAND_ANDROID, Brand::GroundworksGames)
    GW_VANT_FIELD(Brand, APPLICATION_UPLOAD_BRAND_IOS, Brand::GroundworksGames)
    GW_VANT_FIELD(std::string, ANDROID_PACKAGE, "ANDROID_PACKAGE")
    GW_VANT_FIELD(std::string, NAME, "NAME")
    GW_VANT_FIELD(std::string, BUNDLE_VERSION, "BUNDLE_VERSION")
    GW_VANT_FIELD(std::string, NIMBO_API_ANDROID, "NIMBO_API_ANDROID")
    GW_VANT_FIELD(float, AD_SHOW_DELAY, 60.0f)
    GW_VANT_FIELD(std::string, TAMBA_ADS_ANDROID, "TAMBA_ADS_ANDROID")
    GW_VANT_FIELD(std::string, TAMBA_PROJECT_ID_ANDROID, "TAMBA_PROJECT_ID_ANDROID")
    GW_VANT_FIELD(std::string, AD_UNIT_ID_ANDROID, "AD_UNIT_ID_ANDROID")
    GW_VANT_FIELD(std::string, AD_UNIT_ID_INTERSTETIAL_ANDROID, "AD_UNIT_ID_INTERSTETIAL_ANDROID")
    GW_VANT_FIELD(std::string, PELKO_APP_ID_ANDROID, "PELKO_APP_ID_ANDROID")
    GW_VANT_FIELD(std::string, PELKO_PLACEMENT_REFERENCE_ID_ANDROID, "PELKO_PLACEMENT_REFERENCE_ID_ANDROID")
    GW_VANT_FIELD(std::string, PELKO_APP_ID_IOS, "PELKO_APP_ID_IOS")
    GW_VANT_FIELD(std::string, PELKO_PLACEMENT_REFERENCE_ID_IOS, "PELKO_PLACEMENT_REFERENCE_ID_IOS")
    GW_VANT_FIELD(std::string, DUVESSA_APP_ID_ANDROID, "DUVESSA_APP_ID_ANDROID")
    GW_VANT_FIELD(std::string, DUVESSA_APP_ID_IOS, "DUVESSA_APP_ID_IOS")
    GW_VANT_FIELD(std::string, DUVESSA_APP_ZONE_ID_ANDROID, "DUVESSA_APP_ZONE_ID_ANDROID")
    GW_VANT_FIELD(std::string, DUVESSA_APP_ZONE_ID_IOS, "DUVESSA_APP_ZONE_ID_IOS")
    GW_VANT_FIELD(std::string, IOS_APP_ID, "IOS_APP_ID")
    GW_VANT_FIELD(std::string, NIMBO_API_IOS, "NIMBO_API_IOS")
    GW_VANT_FIELD(std::string, TAMBA_ADS_IOS, "TAMBA_ADS_IOS")
    GW_VANT_FIELD(std::string, AD_UNIT_ID_IOS, "AD_UNIT_ID_IOS")
    GW_VANT_FIELD(std::string, AD_UNIT_ID_INTERSTETIAL_IOS, "AD_UNIT_ID_INTERSTETIAL_IOS")
    GW_VANT_FIELD(std::string, TAMBA_PROJECT_ID_IOS, "TAMBA_PROJECT_ID_IOS")
    GW_VANT_FIELD(std::string, RATE_US_WP8_URL, "RATE_US_WP8_URL")
    GW_VANT_FIELD(std::string, TRACKER_ID_ANDROID, "TRACKER_ID_ANDROID")
    GW_VANT_FIELD(std::string, TRACKER_ID_IOS, "TRACKER_ID_IOS")
    // Where the ad settings document is fetched from ("https://host/"); empty: the game never asks.
    GW_VANT_FIELD(std::string, AD_SETTINGS_SERVER_URL, "")
    // The MeriVale SDK key per publisher account. Keys are secrets of the account: never logged.
    GW_VANT_FIELD(Array<PublisherSdkKey>, MERIVALE_SDK_KEYS, {})
    // The maker's pages opened by the social buttons; empty: the button does nothing.
    GW_VANT_FIELD(std::string, FACEBOOK_PAGE_URL, "")
    GW_VANT_FIELD(std::string, TWITTER_PAGE_URL, "")
    GW_VANT_FIELD(std::string, GPLUS_PAGE_URL, "")

    // The settings of this run, loaded from the resource on first use.
    static VANTSettings& Instance();
    // Forgets the loaded settings; the next Instance() loads the resource again (tests, a fresh run).
    static void Reset();
    // The SDK key of an account, empty when none is set.
    std::string MeriValeSdkKeyFor(Brand account) const;
};

#undef GW_VANT_FIELD

REGISTER_RECORD(VANTSettings, APPLICATION_UPLOAD_BRAND_ANDROID, APPLICATION_UPLOAD_BRAND_IOS, ANDROID_PACKAGE, NAME,
                BUNDLE_VERSION, NIMBO_API_ANDROID, AD_SHOW_DELAY, TAMBA_ADS_ANDROID, TAMBA_PROJECT_ID_ANDROID,
                AD_UNIT_ID_ANDROID, AD_UNIT_ID_INTERSTETIAL_ANDROID, PELKO_APP_ID_ANDROID,
                PELKO_PLACEMENT_REFERENCE_ID_ANDROID, PELKO_APP_ID_IOS, PELKO_PLACEMENT_REFERENCE_ID_IOS,
                DUVESSA_APP_ID_ANDROID, DUVESSA_APP_ID_IOS, DUVESSA_APP_ZONE_ID_ANDROID, DUVESSA_APP_ZONE_ID_IOS,
                IOS_APP_ID, NIMBO_API_IOS, TAMBA_ADS_IOS, AD_UNIT_ID_IOS, AD_UNIT_ID_INTERSTETIAL_IOS,
                TAMBA_PROJECT_ID_IOS, RATE_US_WP8_URL, TRACKER_ID_ANDROID, TRACKER_ID_IOS, AD_SETTINGS_SERVER_URL,
                MERIVALE_SDK_KEYS, FACEBOOK_PAGE_URL, TWITTER_PAGE_URL, GPLUS_PAGE_URL)

}  // namespace gw
