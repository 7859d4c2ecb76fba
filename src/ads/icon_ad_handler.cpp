#include "ads/icon_ad_handler.h"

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
    DelayPerAd = AdInitializer::DelayPerIconAd;
    log::Info("Icon Ad Handler Start");
    icon->color = Color::White().WithAlpha(0);
    // Without icons there is nothing to cycle: the template stays invisible.
    if (AdInitializer::Icons.empty()) {
        log::Info("No icon ads to show");
        return;
    }
    StartRoutine(ChangeIcon());
}

Routine IconAdHandler::ChangeIcon() {
    // The list may be replaced by a newer settings document while we run.
    if (AdInitializer::Icons.empty()) co_return;
    if (currentindex >= AdInitializer::Icons.count()) currentindex = 0;
    const std::string address = AdInitializer::Icons[currentindex].IconURL;
    auto download = WebRequests::GetImage(address);
    co_await *download;
    if (download->ok()) {
        // One texture per list position, replaced when that icon comes round again.
        const std::string sprite = "IconAd/" + std::to_string(currentindex);
        if (Textures::Register(sprite, download->bytes())) {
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
    co_await Wait(DelayPerAd);
    ++currentindex;
    if (currentindex >= AdInitializer::Icons.count()) currentindex = 0;
    StartRoutine(ChangeIcon());
}

void IconAdHandler::IconAdDidPressed() {
    if (AdInitializer::Icons.empty()) return;
    if (currentshowingiconindex >= AdInitializer::Icons.count()) currentshowingiconindex = 0;
    const std::string address = AdInitializer::Icons[currentshowingiconindex].PlayStoreURL;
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
