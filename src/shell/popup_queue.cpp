/*
 * Scans the scene after each frame for shown objects whose names are listed, and lets one of them
 * at a time keep the screen. Extra ones are hidden and queued in waiting_, and when current_ is
 * closed or destroyed the oldest survivor is shown again.
 */
#include "shell/popup_queue.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"

namespace gw {

namespace {

bool Open(const Link<GameObject>& g) {
    return g && g->shownInHierarchy();
}

}  // namespace

// Links whose object was destroyed stay in the list until their turn, so they are not counted.
int PopupQueue::waiting() const {
    return static_cast<int>(std::count_if(waiting_.begin(), waiting_.end(), [](auto& l) { return bool(l); }));
}

void PopupQueue::OnAfterFrame() {
    // Pop-ups that appeared this frame: the first keeps the screen, the others wait their turn.
    const Scene& scene = gameObject().scene();
    for (GameObject* r : scene.roots()) {
        std::vector<GameObject*> found;
        const auto visit = [&](auto& self, GameObject& g) -> void {
            if (!g.shownInHierarchy()) return;
            if (std::find(PopupNames.begin(), PopupNames.end(), g.name()) != PopupNames.end()) {
                found.push_back(&g);
                // A pop-up's own children are not searched, so nested names do not queue
                // separately.
                return;
            }
            for (Transform* ch : g.transform().children()) self(self, ch->gameObject());
        };
        visit(visit, *r);
        for (GameObject* g : found) {
            if (g == current_.get()) continue;
            // A pop-up that appears just as the current one closes takes the screen ahead of those
            // waiting.
            if (!Open(current_)) {
                current_ = g;
                log::Info("Pop-up shown: {}", g->name());
                continue;
            }
            g->Hide();
            waiting_.emplace_back(g);
            log::Info("Pop-up waiting: {}", g->name());
        }
    }
    if (Open(current_)) return;
    current_ = nullptr;
    while (!waiting_.empty()) {
        Link<GameObject> next = waiting_.front();
        waiting_.erase(waiting_.begin());
        if (!next) continue;  // destroyed while it waited
        next->Show();
        current_ = next;
        log::Info("Pop-up shown: {}", next->name());
        break;
    }
}

REGISTER_COMPONENT(PopupQueue, PopupNames);

}  // namespace gw
