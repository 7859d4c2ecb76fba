#include "platform/sky/after_dark.h"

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

void ShownAfterDark::OnStart() {
    Apply();
}

void ShownAfterDark::OnFrame() {
    Apply();
}

void ShownAfterDark::Apply() {
    const bool dark = Dark(gameObject(), daylight);
    for (auto& link : objects)
        if (GameObject* o = link.get(); o && o->shown() != dark) o->SetShown(dark);
}

REGISTER_COMPONENT(ShownAfterDark, objects, daylight);

}  // namespace gw
