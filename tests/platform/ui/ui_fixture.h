#pragma once
// A world with input and the UI event system, a screen size and helpers to build UI trees in code.
#include <gtest/gtest.h>

#include "platform/input/input_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "support/test_world.h"

namespace gw::test {

struct UiFixture : ::testing::Test {
    TestWorld world;
    InputSystem input;
    EventSystem events;

    UiFixture() {
        UiScreen::SetSize({1280, 720});
        world.engine().AddSystem(&input);
        world.engine().AddSystem(&events);
    }
    ~UiFixture() override { UiScreen::Reset(); }

    GameObject& MakeCanvas(const char* name = "Canvas", int sortOrder = 0) {
        GameObject& g = world.Create(name);
        Canvas& c = g.AddComponent<Canvas>();
        c.referenceResolution = {1280, 720};
        c.matchWidthOrHeight = 0.5f;
        c.sortOrder = sortOrder;
        return g;
    }
    // A rect centred at (x, y) canvas units from the parent's bottom-left corner.
    GameObject& MakeRect(const char* name, GameObject& parent, Vec2 center, Vec2 size, bool image = true) {
        GameObject& g = world.Create(name, &parent.transform());
        RectTransform& rt = g.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.anchoredPosition = center;
        rt.sizeDelta = size;
        if (image) g.AddComponent<Image>();
        return g;
    }
    void Frame(std::initializer_list<InputEvent> list = {}) {
        for (const InputEvent& e : list) input.Push(e);
        world.Step();
    }
    void Tap(Vec2 at, int pointer = kMousePointer) {
        Frame({InputEvent::PointerDown(pointer, at)});
        Frame({InputEvent::PointerUp(pointer, at)});
    }
};

}  // namespace gw::test
