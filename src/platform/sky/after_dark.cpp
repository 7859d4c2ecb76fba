#include "platform/sky/after_dark.h"

#include <vector>

#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/sky/sky_manager.h"

namespace gw {

SkyManager* ShownAfterDark::SceneSky(const GameObject& in) {
    for (SkyManager* s : in.scene().FindAll<SkyManager>())
        if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

bool ShownAfterDark::Dark(const GameObject& in, float below) {
    const SkyManager* sky = SceneSky(in);
    return sky && sky->daylight() < below;
}

namespace {
// The enabled ones of every scene (main thread only, like every scene call).
std::vector<ShownAfterDark*>& Enabled() {
    static std::vector<ShownAfterDark*> list;
    return list;
}
}  // namespace

void ShownAfterDark::SkyChanged(const SkyManager& sky) {
    // A scene going away tells nobody: its objects go with it.
    if (!sky.attached() || sky.destroyed() || sky.gameObject().destroyed()) return;
    const Scene* scene = &sky.gameObject().scene();
    // By index: showing an object runs no game code that could enable or disable one of these.
    auto& list = Enabled();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (&list[i]->gameObject().scene() == scene) list[i]->Apply();
}

ShownAfterDark::~ShownAfterDark() { Leave(); }

void ShownAfterDark::OnEnable() {
    if (!listed_) {
        Enabled().push_back(this);
        listed_ = Enabled().size();
    }
    Apply();
}

void ShownAfterDark::OnStart() {
    Apply();
}

void ShownAfterDark::OnDisable() { Leave(); }

void ShownAfterDark::Leave() {
    if (!listed_) return;
    auto& list = Enabled();
    ShownAfterDark* last = list.back();
    list[listed_ - 1] = last;
    last->listed_ = listed_;
    list.pop_back();
    listed_ = 0;
}

void ShownAfterDark::Apply() {
    const bool dark = Dark(gameObject(), daylight);
    for (auto& link : objects)
        if (GameObject* o = link.get(); o && o->shown() != dark) o->SetShown(dark);
}

REGISTER_COMPONENT(ShownAfterDark, objects, daylight);

}  // namespace gw
