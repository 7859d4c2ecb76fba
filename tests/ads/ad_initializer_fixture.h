#pragma once
// A fresh run for ad tests: temporary persistent and packaged folders, an in-memory store, default ad
// identifiers with a known package, and every process-wide ad state and simulated network reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "ads/ad_initializer.h"
#include "ads/ad_rating_events.h"
#include "ads/advertisement_handler.h"
#include "ads/vant_settings.h"
#include "platform/adsdk/ad_simulation.h"
#include "platform/adsdk/du_vessa.h"
#include "platform/adsdk/meri_vale.h"
#include "platform/adsdk/nimbo_analytics.h"
#include "platform/adsdk/pelko.h"
#include "platform/adsdk/silverkite.h"
#include "platform/adsdk/tamba_ads.h"
#include "platform/net/data_files.h"
#include "platform/storage/data_folders.h"
#include "platform/storage/player_state.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace gw::test {

inline constexpr const char* kTestPackage = "com.test.game";

// Both wait for the ad settings copy the game hands to the data files' worker.
inline std::optional<std::string> ReadFile(const std::filesystem::path& p) {
    DataFiles::FinishBackgroundWrites();
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
    DataFiles::FinishBackgroundWrites();
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

class AdsTest : public ::testing::Test {
protected:
    explicit AdsTest(double frameTime = 0.5) : world(frameTime) {
        DataFolders folders;
        folders.persistent = persistent.path();
        folders.packaged = packaged.path();
        folders.assets = DataFolders::DefaultAssets();
        DataFolders::SetCurrent(folders);
        ResetAll();
        VANTSettings::SetANDROID_PACKAGE(kTestPackage);
        VANTSettings::SetBUNDLE_VERSION("1.0");
        adsdk::NimboAnalytics::SetOutputFile(persistent / "analytics.jsonl");
    }
    ~AdsTest() override {
        DataFiles::FinishBackgroundWrites();  // before the folders go
        ResetAll();
    }

    static void ResetAll() {
        PlayerState::SetShared(nullptr);
        VANTSettings::Reset();
        AdvertisementHandler::DestroyInstance();
        // A fresh run's ad state, for tests that start over within one world (a new world has one anyway).
        if (Engine::TryGet()) AdInitializer::State() = AdState{};
        AdRatingEvents::SetReceiver({});
        adsdk::AdSimulation::Get().Reset();
        adsdk::TambaAds::Reset();
        adsdk::MeriVale::Reset();
        adsdk::DuVessa::Reset();
        adsdk::Pelko::Reset();
        adsdk::NimboAnalytics::Reset();
        adsdk::SilverkiteSdk::ClearListeners();
        adsdk::SilverkiteSdk::DestroyInstance();
    }

    std::filesystem::path LocalCopy() const { return persistent / (std::string(kTestPackage) + ".xml"); }
    std::filesystem::path PackagedCopy() const {
        return packaged / "VANTAds" / "ManualXML" / (std::string(kTestPackage) + ".xml");
    }

    // A handler built from exactly this local copy.
    AdvertisementHandler& HandlerFrom(const std::string& localCopy) {
        WriteFile(LocalCopy(), localCopy);
        // Dropped after the new file is written and before GetInstance(), so the next handler is
        // built from this content and not kept from an earlier call.
        AdvertisementHandler::DestroyInstance();
        return AdvertisementHandler::GetInstance();
    }

    // Members are destroyed in reverse order, so declaring the folders before the world keeps them
    // in place until it is gone.
    TempFolder persistent;
    TempFolder packaged;
    TestWorld world;
};

// One moment with its networks: {"TambaAd", 50}, ...
inline std::string EventXml(const std::string& name, std::initializer_list<std::pair<const char*, int>> entries,
                            const std::string& skip = "") {
    // The name GamePause with the entry Korvo, 100 gives one Advertisement element holding one
    // AdvertisementType whose Percentage is 100.
    std::string x = "<Advertisement Name=\"" + name + "\">";
    // An empty skip leaves the element out altogether, which is different from writing it with no
    // value.
    if (!skip.empty()) x += "<SkipCount>" + skip + "</SkipCount>";
    // Names are inserted unescaped, so they must not contain quotes or XML special characters.
    for (auto& [n, p] : entries)
        x += "<AdvertisementType Name=\"" + std::string(n) + "\"><Percentage>" + std::to_string(p) +
             "</Percentage></AdvertisementType>";
    return x + "</Advertisement>";
}

inline std::string Doc(const std::string& body) { return "<QuillMarks_SERVER>" + body + "</QuillMarks_SERVER>"; }

}  // namespace gw::test
