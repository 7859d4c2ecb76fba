#include "ads/icon_ad_handler.h"

#include <algorithm>
#include <cmath>

#include "ads/ad_initializer.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/net/open_url.h"
#include "platform/net/web_request.h"
#include "platform/render/textures.h"

namespace gw {

REGISTER_COMPONENT(IconAdHandler, icon);
REGISTER_METHODS(IconAdHandler, IconAdDidPressed);
REGISTER_COMPONENT(IconAdPosition);

void IconAdHandler::OnStart() {
    AdState& state = AdInitializer::State();
    DelayPerAd = state.DelayPerIconAd;
    log::Info("Icon Ad Handler Start");
    icon->color = Color::White().WithAlpha(0);
    // Without icons there is nothing to cycle: the template stays invisible.
    if (state.Icons.empty()) {
        log::Info("No icon ads to show");
        return;
    }
    StartRoutine(ChangeIcon());
}

Routine IconAdHandler::ChangeIcon() {
    AdState& state = AdInitializer::State();
    // The list may be replaced by a newer settings document while we run.
    if (state.Icons.empty()) co_return;
    if (currentindex >= state.Icons.count()) currentindex = 0;
    const std::string address = state.Icons[currentindex].IconURL;
    auto download = WebRequests::GetImage(address);
    co_await *download;
    bool loaded = false;
    if (download->ok()) {
        // One texture per list position, replaced when that icon comes round again. The request decoded the
        // image already.
        const std::string sprite = "IconAd/" + std::to_string(currentindex);
        const ImagePixels& pixels = download->image();
        if (Textures::RegisterPixels(sprite, pixels.width, pixels.height, pixels.rgba)) {
            loaded = true;
            currentshowingiconindex = currentindex;
            log::Info("Done Icon From URL {}", address);
            Image& image = *icon;
            image.sprite = sprite;
            image.color = Color::White();
            image.type = ImageType::Simple;
            image.SetNativeSize();
        }
    } else {
        log::Error("{}", download->error());
    }
    download.reset();
    // A delay of 0 (or none in the document) would ask the server every frame, and a failing icon would
    // be asked for again at once: each turn lasts at least kMinTurn, and failures in a row wait longer.
    failuresInARow = loaded ? 0 : failuresInARow + 1;
    co_await Wait(TurnLength(DelayPerAd, failuresInARow));
    ++currentindex;
    if (currentindex >= state.Icons.count()) currentindex = 0;
    StartRoutine(ChangeIcon());
}

double IconAdHandler::TurnLength(float delayPerAd, int failuresInARow) {
    double turn = std::isfinite(delayPerAd) ? std::max<double>(delayPerAd, kMinTurn) : kMinTurn;
    if (failuresInARow > 0) {
        double backOff = kFirstRetry * std::pow(2.0, std::min(failuresInARow - 1, 16));
        turn = std::max(turn, std::min(backOff, kMaxRetry));
    }
    return turn;
}

void IconAdHandler::IconAdDidPressed() {
    AdState& state = AdInitializer::State();
    if (state.Icons.empty()) return;
    if (currentshowingiconindex >= state.Icons.count()) currentshowingiconindex = 0;
    const std::string address = state.Icons[currentshowingiconindex].PlayStoreURL;
    log::Info(" Opening URL  {}", address);
    OpenUrl(address);
}

void IconAdPosition::OnStart() {
    GameObject* marker = Scene::Current().Find("IconAdPosition");
    if (!marker) return;
    transform().SetPosition(marker->transform().position());
    transform().SetRotation(marker->transform().rotation());
}

}  // namespace gw
