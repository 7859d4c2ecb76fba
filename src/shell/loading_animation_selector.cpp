/*
 * Shows the tagged child icon at the chosen position and hides the other tagged ones. OnFrame
 * rebuilds the names and the visibility each time, so a changed LoadedAnimationIndex takes effect
 * on the next frame.
 */
#include "shell/loading_animation_selector.h"

#include <vector>

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"

namespace gw {

namespace {
constexpr const char* kIconTag = "AnimatedIcon";

// Untagged children take no position: with A tagged, B untagged and C tagged, index 1 means C.
std::vector<GameObject*> TaggedChildren(const Transform& t) {
    std::vector<GameObject*> out;
    for (Transform* c : t.children())
        if (c->gameObject().CompareTag(kIconTag)) out.push_back(&c->gameObject());
    return out;
}
}  // namespace

int LoadingAnimationSelector::GetLength() const { return static_cast<int>(TaggedChildren(transform()).size()); }

void LoadingAnimationSelector::Finalize() {
    // The list is taken before anything is destroyed, so the positions do not shift during the
    // loop.
    std::vector<GameObject*> icons = TaggedChildren(transform());
    for (int i = 0; i < static_cast<int>(icons.size()); ++i)
        if (i != LoadedAnimationIndex) gameObject().scene().DestroyNow(icons[static_cast<size_t>(i)]);
}

void LoadingAnimationSelector::OnFrame() {
    names = Array<std::string>(static_cast<size_t>(GetLength()));
    int i = 0;
    for (GameObject* icon : TaggedChildren(transform())) {
        names[i] = icon->name();
        icon->SetShown(i == LoadedAnimationIndex);
        ++i;
    }
    if (names.count() > 1) log::Error("Havent Finalized Loading Screen Animation Yet !!");
}

REGISTER_COMPONENT(LoadingAnimationSelector, names, LoadedAnimationIndex);
REGISTER_METHODS(LoadingAnimationSelector, Finalize);

}  // namespace gw
