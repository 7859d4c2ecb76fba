/*
 * Slides a panel from outside the screen towards its resting place, and hides it again after a
 * close. Despite their names, startingPosition holds where the panel is now and anchoredPosition
 * where it is heading. OpenWindow sets both, OnFrame closes part of the gap each frame, and
 * CloseWindow only changes the target.
 */
#include "shell/ui_slide_in.h"

#include <algorithm>

#include "platform/render/screen.h"

namespace gw {

float SmoothStep(float from, float to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Eases the share at both ends: 0.25 becomes about 0.156, 0.5 stays 0.5, and 0 and 1 are kept.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

void UI_SlideIn::Capture() {
    // Only the first call may record the position; a later one could take a place in mid-slide for
    // the resting place.
    if (captured_) return;
    captured_ = true;
    rectObject = gameObject().GetComponent<RectTransform>();
    if (rectObject) anchoredPosition = startingPosition = restingPosition_ = rectObject->anchoredPosition;
}

void UI_SlideIn::OnCreate() {
    Capture();
}

void UI_SlideIn::OnEnable() {
    OpenWindow();
}

void UI_SlideIn::OpenWindow() {
    Capture();
    // Opening during a close cancels the pending hide.
    closing_ = false;
    anchoredPosition = restingPosition_;  // a panel closed before comes back to where it rested
    const auto width = static_cast<float>(Screen::width());
    const auto height = static_cast<float>(Screen::height());
    startingPosition = anchoredPosition;
    switch (slideType) {
        case SlideType::FromBottom:
            // With a height of 720 and a resting y of 40, the panel starts at -760.
            startingPosition.y = -height - startingPosition.y;
            break;
        case SlideType::FromTop:
            startingPosition.y = height + startingPosition.y;
            break;
        case SlideType::FromLeft:
            startingPosition.x = -width - startingPosition.x;
            break;
        case SlideType::FromRight:
            startingPosition.x = width + startingPosition.x;
            break;
    }
    if (rectObject) rectObject->anchoredPosition = startingPosition;
}

void UI_SlideIn::OnFrame() {
    if (slideType == SlideType::FromLeft || slideType == SlideType::FromRight)
        startingPosition.x = SmoothStep(startingPosition.x, anchoredPosition.x, smooth);
    else
        startingPosition.y = SmoothStep(startingPosition.y, anchoredPosition.y, smooth);
    if (rectObject) rectObject->anchoredPosition = startingPosition;
    // Gone once it is nearly at its place above the screen (the slide itself never quite arrives).
    if (closing_ && startingPosition.y >= anchoredPosition.y - 0.05f * static_cast<float>(Screen::height())) {
        closing_ = false;
        GameObject* hide = hideWhenClosed.get();
        (hide ? hide : &gameObject())->Hide();
    }
}

void UI_SlideIn::CloseWindow() {
    Capture();
    // At a height of 720 the target is 900, and a vertical slide hides the panel from 864 on, 5
    // percent of the height short of it.
    anchoredPosition.y = 1.25f * static_cast<float>(Screen::height());
    closing_ = true;
}

REGISTER_COMPONENT(UI_SlideIn, slideType, smooth, hideWhenClosed);
REGISTER_METHODS(UI_SlideIn, OpenWindow, CloseWindow);

}  // namespace gw
