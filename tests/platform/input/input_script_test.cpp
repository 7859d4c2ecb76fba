/*
 * Drives scripted input through a stepped world and checks what the static Input queries report
 * after each frame. The fixture parses JSON lines into a script and hands it to an InputSystem
 * registered with the engine, so stepping the world is what makes the events take effect. The
 * plain tests after it need no world: they look only at the entries, the error count and the log
 * that parsing or loading leaves behind.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/input/input_system.h"
#include "support/test_world.h"

namespace gw {
namespace {

struct ScriptFixture : ::testing::Test {
    // Frames are 0.1 s apart, and an event shows in the first frame whose time has reached it: one
    // at 0.25 is seen at 0.3.
    test::TestWorld world{0.1};
    InputSystem input;
    // The UI's locator, where the UI is linked, is put back afterwards: its own tests click through it.
    InputScript::ClickLocator uiLocator = InputScript::SetClickLocator(nullptr);
    ScriptFixture() { world.engine().AddSystem(&input); }
    ~ScriptFixture() override { InputScript::SetClickLocator(std::move(uiLocator)); }
    void Play(std::string_view text) { input.SetScript(std::make_unique<InputScript>(InputScript::Parse(text, "test.jsonl"))); }
};

TEST_F(ScriptFixture, ReplaysKeysAndPointersAtTheirTimes) {
    Play(R"({"t": 0.25, "key": "Escape", "down": true}
{"t": 0.35, "key": "Escape", "down": false}

{"t": 0.45, "pointer": "down", "x": 100, "y": 200, "finger": 0}
{"t": 0.55, "pointer": "move", "x": 110, "y": 200, "finger": 0}
{"t": 0.65, "pointer": "up", "x": 110, "y": 200, "finger": 0}
)");
    // Two steps stop short of the first event at 0.25. From here each step passes exactly one
    // event, because they lie halfway between frames, where rounding of the clock cannot move them
    // into a neighbouring frame.
    world.Step(2);  // t = 0.2
    EXPECT_FALSE(Input::GetKey(Key::Escape));
    world.Step();  // 0.3
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    world.Step();  // 0.4
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    world.Step();  // 0.5
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vec2{100, 200}));
    world.Step();  // 0.6
    // The pointer went from x 100 to x 110, and those 10 units read as 1.0 on the axis.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);
    world.Step();  // 0.7
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(input.script()->finished());
}

TEST_F(ScriptFixture, ClickPressesOnTheObjectCentreThenReleasesNextFrame) {
    // Takes the place of the UI: one path has a centre, any other gives nullopt, which the script
    // must treat as nothing to click.
    InputScript::SetClickLocator([](std::string_view path) -> std::optional<Vec2> {
        if (path == "Canvas/Start") return Vec2{640, 360};
        return std::nullopt;
    });
    Play(R"({"t": 0.05, "click": "Canvas/Start"}
{"t": 0.3, "click": "Canvas/Missing"})");
    world.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vec2{640, 360}));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    world.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // The clock stood at 0.2, so these steps pass 0.3, where the click on the missing path is due.
    // It must log its line number and leave no button held.
    world.Step(2);
    EXPECT_TRUE(world.log().Contains("Input script test.jsonl line 2: no shown UI object Canvas/Missing to click"));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(ScriptFixture, KeyWithoutDownIsATap) {
    // One entry has to give both halves of the tap, the release a frame after the press, so that
    // GetKeyDown and GetKeyUp each get a frame of their own.
    Play(R"({"t": 0, "key": "P"})");
    world.Step();
    EXPECT_TRUE(Input::GetKeyDown(Key::P));
    world.Step();
    EXPECT_TRUE(Input::GetKeyUp(Key::P));
}

TEST(InputScriptParse, BadLinesAreNamedAndSkipped) {
    LogCapture log;
    const std::pair<const char*, const char*> cases[] = {
        {R"({"t": 1, "key": "Jump", "down": true})", "unknown key \"Jump\""},
        {R"({"key": "A", "down": true})", "missing \"t\""},
        {R"({"t": -1, "key": "A"})", "\"t\" must not be negative"},
        {R"({"t": 1, "pointer": "press", "x": 1, "y": 2})", "\"pointer\" must be \"down\", \"move\" or \"up\", got \"press\""},
        {R"({"t": 1, "pointer": "down", "x": 1})", "missing \"y\""},
        {R"({"t": 1, "pointer": "down", "x": 1, "y": 2, "finger": -3})", "\"finger\" must be from 0 to 63"},
        {R"({"t": 1, "key": "A", "click": "X"})", "expected exactly one of \"key\", \"pointer\", \"wheel\" or \"click\""},
        {R"({"t": 1, "key": "A", "dwn": true})", "unexpected \"dwn\""},
        {R"({"t": 1, "click": ""})", "\"click\" must be an object path"},
        {R"([1, 2])", "expected an object"},
    };
    for (auto& [line, message] : cases) {
        log.Clear();
        std::string text = std::string(R"({"t": 0, "key": "A", "down": true})") + "\n" + line + "\n";
        InputScript s = InputScript::Parse(text, "bad.jsonl");
        EXPECT_EQ(s.errors(), 1) << line;
        EXPECT_EQ(s.entries().size(), 1u) << line;
        EXPECT_TRUE(log.Contains(std::string("Input script bad.jsonl line 2: ") + message))
            << line << " logged: " << (log.texts().empty() ? "" : log.texts().back());
    }
    log.Clear();
    // The text stops before the value of "key", so this fails as JSON and not as a bad field.
    InputScript broken = InputScript::Parse("{\"t\": 1, \"key\": ", "bad.jsonl");
    EXPECT_EQ(broken.errors(), 1);
    EXPECT_TRUE(log.ContainsPart("Input script bad.jsonl line 1: not JSON"));
}

TEST(InputScriptParse, MissingFileIsAnErrorAndAnEmptyScript) {
    LogCapture log;
    InputScript s = InputScript::Load("/nonexistent/input.jsonl");
    EXPECT_TRUE(s.entries().empty());
    EXPECT_TRUE(log.Contains("Input script /nonexistent/input.jsonl could not be read"));
}

// A device that never ends, or a file past the limit, is refused after reading just past the limit.
TEST(InputScriptParse, EndlessOrHugeFileIsRefusedAfterTheLimit) {
    // Neither device has an end, so Load returns only if it stops by itself. The refusal counts as
    // one error for the whole file.
    for (const std::string file : {"/dev/zero", "/dev/urandom"}) {
        LogCapture log;
        InputScript s = InputScript::Load(file);
        EXPECT_TRUE(s.entries().empty()) << file;
        EXPECT_EQ(s.errors(), 1) << file;
        EXPECT_TRUE(log.Contains("Input script " + file + " is larger than 64 MB; not read")) << file;
    }
}

}  // namespace
}  // namespace gw
