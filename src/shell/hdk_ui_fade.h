#pragma once
// Fades the canvas group on its object in or out, 1.5 alpha per second of scaled time.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/canvas_group.h"

namespace gw {

class HDK_UIFade : public Behaviour {
public:
    bool TextIn = false;
    bool TextOut = false;

    void FadeIn();
    void FadeOut();
    CanvasGroup* canvasGroup() const { return Canvas_Group.get(); }

    void OnStart() override;
    void OnFrame() override;

private:
    Link<CanvasGroup> Canvas_Group;
};

}  // namespace gw
