/*
 * The first component to be created claims the static link and marks its object to outlast scene
 * loads; Instance() refills an empty link by search, then by creation.
 */
#include "shell/tamba_singleton.h"

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"

namespace gw {

void TambaSingleton::OnCreate() {
    if (!instance) {
        log::Info("This Will Get Called One Time Only, No Matter What Happens");
        instance = this;
        gameObject().KeepOnSceneLoad();
        return;
    }
    // Takes down the whole object, so other components attached to a duplicate go with it.
    if (instance.get() != this) gameObject().scene().Destroy(&gameObject());
}

TambaSingleton& TambaSingleton::Instance() {
    if (!instance) instance = Scene::Current().FindFirst<TambaSingleton>(true);
    if (!instance) {
        GameObject& g = Scene::Current().CreateObject("TambaSingleton");
        instance = &g.AddComponent<TambaSingleton>();
    }
    return *instance;
}

REGISTER_COMPONENT(TambaSingleton);

}  // namespace gw
