// Feeds arbitrary bytes to the ad settings document reader the way a received server copy arrives: parse,
// check, apply when accepted, then draw every moment. Nothing may crash, hang or read out of bounds.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "ads/advertisement_handler.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/storage/data_folders.h"
#include "platform/storage/player_state.h"

namespace {

gw::AdvertisementHandler& Handler() {
    static gw::AdvertisementHandler* handler = [] {
        // The ad state lives with the engine, as in the game: one for the whole run.
        static gw::Engine engine;
        gw::log::SetConsole(false);
        const auto dir = std::filesystem::temp_directory_path() / ("gw-ad-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        gw::DataFolders folders;
        folders.persistent = dir;
        folders.packaged = dir / "packaged";
        folders.assets = dir / "assets";
        gw::DataFolders::SetCurrent(folders);
        gw::Random::Seed(1);
        return &gw::AdvertisementHandler::GetInstance();
    }();
    return *handler;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gw::AdvertisementHandler& handler = Handler();
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size)) return 0;
    if (!gw::AdvertisementHandler::ValidateDocument(doc).empty()) return 0;
    handler.LoadAdsSettingsFromXMLDocument(doc);
    for (const auto& ev : handler.AdEvents) {
        ev->GetRandomAdTypeShownThisTime();
        ev->GetRandomAdTypeShownThisTime();
    }
    for (int t = 0; t <= 10; ++t)
        handler.TestExistanceIconAdAtAdEvent(static_cast<gw::AdvertisementEventType>(t));
    return 0;
}
