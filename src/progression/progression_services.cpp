#include "progression/progression_services.h"

#include "platform/core/log.h"
#include "shell/vant_application.h"

namespace gw {

namespace {

LevelLoader::Fn& Loader() {
    static LevelLoader::Fn fn;
    return fn;
}

class NoRewardedVideo : public RewardedVideoService {
public:
    bool IsRewardedVideoAvailable() override { return false; }
    void ShowRewardedVideo(std::function<void(bool)> onDone) override {
        log::Info("No rewarded video available");
        if (onDone) onDone(false);
    }
};

RewardedVideoService*& Video() {
    static RewardedVideoService* service = nullptr;
    return service;
}

StorePage::Fn& Page() {
    static StorePage::Fn fn;
    return fn;
}

}  // namespace

void LevelLoader::LoadLevel(const std::string& sceneName) {
    if (Loader()) {
        Loader()(sceneName);
        return;
    }
    VANTApplication::LoadLevel(sceneName);
}

void LevelLoader::Install(Fn fn) { Loader() = std::move(fn); }

RewardedVideoService& RewardedVideoService::Current() {
    static NoRewardedVideo none;
    return Video() ? *Video() : none;
}

void RewardedVideoService::Install(RewardedVideoService* service) { Video() = service; }

void StorePage::Open() {
    if (Page()) {
        Page()();
        return;
    }
    log::Info("Opening the game's store page");
}

void StorePage::Install(Fn fn) { Page() = std::move(fn); }

}  // namespace gw
