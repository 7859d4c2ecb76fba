/*
 * Drives the UI event system with made-up pointer events and scripted clicks, and checks which
 * object is pressed, selected, clicked or toggled. Each test builds a canvas from rectangles,
 * feeds input through Frame or Tap and then looks at the values its listeners recorded. A click
 * takes a press and a release on the same object, which may come in one frame or in separate ones.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/input/input_script.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "ui_fixture.h"

namespace gw {
namespace {

// Refers to objects that belong to the scene, so it is usable only until their root is destroyed.
// The counter lives here because the click listener keeps a reference to this struct.
struct Menu {
    GameObject& canvas;
    GameObject& buttonObject;
    Button& button;
    int clicks = 0;
};

struct EventSystemTest : test::UiFixture {
    // The panel is not a raycast target, while the label on top of the button is;
    // RaycastAllIsFrontMostFirst depends on both.
    Menu Build() {
        GameObject& canvas = MakeCanvas();
        GameObject& panel = MakeRect("Panel", canvas, {640, 360}, {1280, 720}, false);
        // Positions are centres measured from the parent's corner. The panel fills 1280 by 720, so
        // this button covers x from 540 to 740 and y from 310 to 410 on the screen.
        GameObject& b = MakeRect("StartButton", panel, {640, 360}, {200, 100});
        MakeRect("Label", b, {100, 50}, {180, 80}, false).AddComponent<Text>().text = "Start";
        return Menu{canvas, b, b.AddComponent<Button>()};
    }
    // The listener captures m by reference, so the Menu must stay where it is, and alive, for as
    // long as clicks can arrive.
    void Count(Menu& m) { m.button.onClick.AddListener([&m] { ++m.clicks; }); }
};

TEST_F(EventSystemTest, PressAndReleaseOnAButtonClicksIt) {
    Menu m = Build();
    Count(m);
    Frame({InputEvent::PointerDown(kMousePointer, {640, 360})});
    EXPECT_EQ(m.clicks, 0);
    EXPECT_EQ(m.button.state(), Selectable::State::Pressed);
    EXPECT_EQ(EventSystem::Current().currentSelectedGameObject(), &m.buttonObject);
    // The release is 10 units away from the press in both directions but still on the button, so
    // it completes the click.
    Frame({InputEvent::PointerUp(kMousePointer, {650, 370})});
    EXPECT_EQ(m.clicks, 1);
    Tap({700, 400}, 0);  // a finger on the label reaches the button
    EXPECT_EQ(m.clicks, 2);
    Frame({InputEvent::PointerDown(kMousePointer, {640, 360})});
    Frame({InputEvent::PointerUp(kMousePointer, {100, 100})});  // released elsewhere
    EXPECT_EQ(m.clicks, 2);
    // A tap on empty space takes the selection away from the button.
    Tap({100, 100});
    EXPECT_EQ(EventSystem::Current().currentSelectedGameObject(), nullptr);
    // Pressed and released within one frame is still a click.
    Frame({InputEvent::PointerDown(kMousePointer, {640, 360}), InputEvent::PointerUp(kMousePointer, {640, 360})});
    EXPECT_EQ(m.clicks, 3);
}

TEST_F(EventSystemTest, WhatStopsAClick) {
    // The setUp functions capture nothing, so they convert to plain function pointers and get the
    // fixture and the menu as arguments. clicks is what one tap on the middle of the button must
    // add up to.
    struct Case {
        const char* what;
        void (*setUp)(EventSystemTest&, Menu&);
        int clicks;
    } cases[] = {
        {"nothing", [](EventSystemTest&, Menu&) {}, 1},
        {"not interactable", [](EventSystemTest&, Menu& m) { m.button.interactable = false; }, 0},
        {"button disabled", [](EventSystemTest&, Menu& m) { m.button.SetEnabled(false); }, 0},
        {"button hidden", [](EventSystemTest&, Menu& m) { m.buttonObject.Hide(); }, 0},
        {"blocking panel in front",
         [](EventSystemTest& t, Menu& m) {
             // Fully transparent but still in the way: alpha does not let presses through, only
             // blocksRaycasts = false does, as the next case shows.
             t.MakeRect("Loading", m.canvas, {640, 360}, {1280, 720}).AddComponent<CanvasGroup>().alpha = 0;
         }, 0},
        {"panel in front letting presses through",
         [](EventSystemTest& t, Menu& m) {
             GameObject& cover = t.MakeRect("Faded", m.canvas, {640, 360}, {1280, 720});
             cover.AddComponent<CanvasGroup>().blocksRaycasts = false;
         }, 1},
        {"group above not interactable",
         [](EventSystemTest&, Menu& m) { m.canvas.AddComponent<CanvasGroup>().interactable = false; }, 0},
        {"canvas sorted in front",
         [](EventSystemTest& t, Menu&) { t.MakeRect("Dialog", t.MakeCanvas("Popup", 5), {640, 360}, {400, 400}); }, 0},
        {"canvas sorted behind",
         [](EventSystemTest& t, Menu&) { t.MakeRect("Back", t.MakeCanvas("Backdrop", -1), {640, 360}, {1280, 720}); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Walks a copy of the root list, since destroying a root changes the list itself. Each
        // case then starts from an empty scene.
        for (GameObject* root : std::vector<GameObject*>(world.scene().roots())) world.scene().DestroyNow(root);
        world.Step();
        Menu m = Build();
        Count(m);
        c.setUp(*this, m);
        Tap({640, 360});
        EXPECT_EQ(m.clicks, c.clicks);
    }
}

TEST_F(EventSystemTest, RaycastAllIsFrontMostFirst) {
    Menu m = Build();
    GameObject& popupCanvas = MakeCanvas("Popup", 2);
    GameObject& dialog = MakeRect("Dialog", popupCanvas, {640, 360}, {400, 400});
    auto hits = EventSystem::Current().RaycastAll({640, 360});
    std::vector<GameObject*> order;
    for (auto& h : hits) order.push_back(h.gameObject.get());
    // Stays null when the label is missing, so the comparison below fails instead of the test
    // crashing.
    GameObject* label = m.buttonObject.transform().Find("Label") ? &m.buttonObject.transform().Find("Label")->gameObject() : nullptr;
    // The canvas with sort order 2 comes first; within the other canvas the child comes before its
    // parent.
    EXPECT_EQ(order, (std::vector<GameObject*>{&dialog, label, &m.buttonObject}));
    EXPECT_TRUE(EventSystem::Current().RaycastAll({10, 10}).empty());

    // Moving the mouse without pressing is enough to count as being over the UI.
    Frame({InputEvent::PointerMove(kMousePointer, {640, 360})});
    EXPECT_TRUE(EventSystem::Current().IsPointerOverUI());
    EXPECT_FALSE(EventSystem::Current().IsPointerOverUI(3));  // that finger is not down
    Frame({InputEvent::PointerMove(kMousePointer, {10, 10})});
    EXPECT_FALSE(EventSystem::Current().IsPointerOverUI());
}

TEST_F(EventSystemTest, AFailingHandlerIsLoggedAndTheRestRuns) {
    Menu m = Build();
    // Added before the counting listener, so the count of 1 shows that the exception did not stop
    // the listeners after it.
    m.button.onClick.AddListener([] { throw std::runtime_error("boom"); });
    Count(m);
    Tap({640, 360});
    EXPECT_EQ(m.clicks, 1);
    EXPECT_TRUE(world.log().ContainsPart("boom"));
}

TEST_F(EventSystemTest, ToggleFlipsAndReportsItsValue) {
    GameObject& canvas = MakeCanvas();
    GameObject& t = MakeRect("Sound", canvas, {100, 100}, {80, 80});
    Toggle& toggle = t.AddComponent<Toggle>();
    std::vector<bool> seen;
    toggle.AddValueChangedListener([&](bool on) { seen.push_back(on); });
    Tap({100, 100});
    Tap({100, 100});
    // The toggle starts on, so the first tap reports false and the second true.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    // Two taps left the toggle on; this turns it off without calling the listener. The tap that
    // follows must change nothing, so the list stays at two entries.
    toggle.SetIsOnWithoutNotify(false);
    toggle.interactable = false;
    Tap({100, 100});
    EXPECT_FALSE(toggle.isOn);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(EventSystemTest, ScriptedClickPressesTheNamedObject) {
    Menu m = Build();
    Count(m);
    LogCapture log;
    input.SetScript(std::make_unique<InputScript>(InputScript::Parse(
        "{\"t\": 0, \"click\": \"Canvas/Panel/StartButton\"}\n{\"t\": 0.05, \"click\": \"Canvas/Panel/Nope\"}\n",
        "menu.jsonl")));
    Frame();
    EXPECT_EQ(m.clicks, 0);  // pressed this frame
    Frame();
    EXPECT_EQ(m.clicks, 1);  // released on the next
    // Lets time run past 0.05 so that the second line comes due.
    world.Step(5);
    EXPECT_TRUE(log.Contains("Input script menu.jsonl line 2: no shown UI object Canvas/Panel/Nope to click"));
    EXPECT_EQ(m.clicks, 1);
}

// A dialog instantiated from a hidden template shares the template's path; a click by path must reach the
// shown copy, and with only the template left there is nothing to click.
TEST_F(EventSystemTest, ScriptedClickReachesTheShownCopyOfATemplate) {
    GameObject& canvas = MakeCanvas();
    GameObject& dialog = MakeRect("Dialog", canvas, {640, 360}, {400, 300});
    GameObject& close = MakeRect("CloseButton", dialog, {200, 50}, {100, 60});
    close.AddComponent<Button>();
    dialog.Hide();
    // Made from a hidden template, so the copy is shown explicitly in the next step.
    GameObject& copy = world.engine().scene().Instantiate(dialog, &canvas.transform());
    copy.Show();
    int templateClicks = 0, copyClicks = 0;
    // Listeners are added only after copying, so each button counts its own clicks and nothing is
    // counted twice.
    close.GetComponent<Button>()->onClick.AddListener([&] { ++templateClicks; });
    copy.transform().Find("CloseButton")->gameObject().GetComponent<Button>()->onClick.AddListener([&] { ++copyClicks; });
    EXPECT_EQ(EventSystem::ShownAtPath("Canvas/Dialog/CloseButton"), &copy.transform().Find("CloseButton")->gameObject());
    input.SetScript(std::make_unique<InputScript>(InputScript::Parse(
        "{\"t\": 0, \"click\": \"Canvas/Dialog/CloseButton\"}\n", "dialog.jsonl")));
    // Two frames, because a scripted click presses in one and releases in the next.
    Frame();
    Frame();
    EXPECT_EQ(copyClicks, 1);
    EXPECT_EQ(templateClicks, 0);
    copy.Hide();
    EXPECT_EQ(EventSystem::ShownAtPath("Canvas/Dialog/CloseButton"), nullptr);
}

}  // namespace
}  // namespace gw
