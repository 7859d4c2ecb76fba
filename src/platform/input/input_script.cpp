/*
 * Turns a text with one JSON object per line into a time-sorted list of entries, then hands them
 * out as input events. The parsing helpers throw LineError, which Parse catches line by line, logs
 * and counts. Take moves the cursor next_ forward through the sorted entries and never back, and
 * keeps the releases of taps and clicks in pending_ until its next call. It is therefore meant to
 * be called once per frame. Click targets are looked up only when they fall due, through one
 * locator shared by all scripts.
 */
#include "platform/input/input_script.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "platform/core/log.h"

namespace gw {
namespace {

using json = nlohmann::json;

// Built on first use, so it can be installed during static initialisation of another source. It
// starts empty, and Take tests for that before calling it.
InputScript::ClickLocator& Locator() {
    static InputScript::ClickLocator locator;
    return locator;
}

// Thrown by the helpers below to give up on one line. The message carries no line number; Parse
// adds it when logging.
struct LineError {
    std::string message;
};

double Number(const json& j, const char* key, bool required, double fallback = 0) {
    auto it = j.find(key);
    if (it == j.end()) {
        if (required) throw LineError{std::string("missing \"") + key + "\""};
        return fallback;
    }
    if (!it->is_number()) throw LineError{std::string("\"") + key + "\" must be a number, got " + it->dump()};
    double v = it->get<double>();
    if (!std::isfinite(v)) throw LineError{std::string("\"") + key + "\" must be finite"};
    return v;
}

// The range applies only to a value that is present: the fallback is returned unchecked, which
// lets "finger" default to -1 with a range of 0 to 63. The check is done in long long, before
// narrowing to int could change the value. 1.0 is refused, since JSON reads it as a floating-point
// number.
int Integer(const json& j, const char* key, int fallback, int lo, int hi) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number_integer()) throw LineError{std::string("\"") + key + "\" must be a whole number, got " + it->dump()};
    auto v = it->get<long long>();
    if (v < lo || v > hi)
        throw LineError{std::string("\"") + key + "\" must be from " + std::to_string(lo) + " to " + std::to_string(hi)};
    return static_cast<int>(v);
}

// Catches misspelled names that would otherwise change the meaning silently: with "dwon" in place
// of "down", a key line would play as a tap.
void OnlyKeys(const json& j, std::initializer_list<const char*> allowed) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; });
        if (!ok) throw LineError{"unexpected \"" + it.key() + "\""};
    }
}

// Leaves entry.line at 0, as the line number is known only to Parse.
InputScript::Entry ParseLine(const std::string& text) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        throw LineError{std::string("not JSON (") + e.what() + ")"};
    }
    if (!j.is_object()) throw LineError{"expected an object"};
    InputScript::Entry entry;
    entry.t = Number(j, "t", true);
    if (entry.t < 0) throw LineError{"\"t\" must not be negative"};
    // Counts presence, whatever the value. Exactly one kind must be there, so the last branch
    // below can take "click" for granted.
    int kinds = static_cast<int>(j.contains("key")) + static_cast<int>(j.contains("pointer")) +
                static_cast<int>(j.contains("wheel")) + static_cast<int>(j.contains("click"));
    if (kinds != 1) throw LineError{"expected exactly one of \"key\", \"pointer\", \"wheel\" or \"click\""};

    if (j.contains("key")) {
        OnlyKeys(j, {"t", "key", "down"});
        const json& k = j.at("key");
        if (!k.is_string()) throw LineError{"\"key\" must be a key name, got " + k.dump()};
        auto key = KeyFromName(k.get<std::string>());
        if (!key) throw LineError{"unknown key \"" + k.get<std::string>() + "\""};
        auto d = j.find("down");
        // Only the press is stored for a tap; Take makes the matching release itself.
        if (d == j.end()) {
            entry.isTap = true;
            entry.event = InputEvent::KeyDown(*key);
        } else {
            if (!d->is_boolean()) throw LineError{"\"down\" must be true or false, got " + d->dump()};
            entry.event = d->get<bool>() ? InputEvent::KeyDown(*key) : InputEvent::KeyUp(*key);
        }
    } else if (j.contains("pointer")) {
        OnlyKeys(j, {"t", "pointer", "x", "y", "finger", "button"});
        const json& p = j.at("pointer");
        // A value that is not a string becomes "", matches no phase and ends in the error below,
        // after the coordinates have been checked.
        std::string phase = p.is_string() ? p.get<std::string>() : "";
        Vec2 pos{static_cast<float>(Number(j, "x", true)), static_cast<float>(Number(j, "y", true))};
        if (j.contains("finger") && j.contains("button")) throw LineError{"a finger has no \"button\""};
        // Without "finger" the event belongs to the mouse, so "finger": 0 and no "finger" at all
        // are different pointers.
        int pointer = Integer(j, "finger", kMousePointer, 0, 63);
        int button = Integer(j, "button", 0, 0, 2);
        // A move carries no button: one given there is range-checked but has no effect.
        if (phase == "down") entry.event = InputEvent::PointerDown(pointer, pos, button);
        else if (phase == "move") entry.event = InputEvent::PointerMove(pointer, pos);
        else if (phase == "up") entry.event = InputEvent::PointerUp(pointer, pos, button);
        else throw LineError{"\"pointer\" must be \"down\", \"move\" or \"up\", got " + p.dump()};
    } else if (j.contains("wheel")) {
        OnlyKeys(j, {"t", "wheel"});
        entry.event = InputEvent::Wheel(static_cast<float>(Number(j, "wheel", true)));
    } else {
        OnlyKeys(j, {"t", "click"});
        const json& c = j.at("click");
        if (!c.is_string() || c.get<std::string>().empty()) throw LineError{"\"click\" must be an object path"};
        entry.isClick = true;
        entry.clickPath = c.get<std::string>();
    }
    return entry;
}

}  // namespace

// Handing back the old locator lets a caller put it back later.
InputScript::ClickLocator InputScript::SetClickLocator(ClickLocator locator) {
    return std::exchange(Locator(), std::move(locator));
}

InputScript InputScript::Parse(std::string_view text, std::string_view origin) {
    InputScript script;
    script.origin_ = std::string(origin);
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so logged numbers match the source text.
        ++number;
        // getline leaves the '\r' of a CRLF ending in place. A blank line would then fail the test
        // below and be reported as bad JSON.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        try {
            Entry e = ParseLine(line);
            e.line = number;
            script.entries_.push_back(std::move(e));
        } catch (const LineError& err) {
            ++script.errors_;
            log::Error("Input script {} line {}: {}", script.origin_, number, err.message);
        }
    }
    // Lines may be written out of order; equal times keep their written order.
    std::stable_sort(script.entries_.begin(), script.entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.t < b.t; });
    return script;
}

// Both failures return a script with no entries and errors() at 1, so finished() is true from the
// start.
InputScript InputScript::Load(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log::Error("Input script {} could not be read", file);
        InputScript none;
        none.origin_ = file;
        none.errors_ = 1;
        return none;
    }
    // Read in pieces up to one byte past the limit: a device such as /dev/zero has no size to ask for and
    // never ends.
    std::string text;
    char piece[64 * 1024];
    // A short last read sets the stream's fail state but still reports its bytes through gcount,
    // so the tail is kept. The read after it yields 0 and ends the loop.
    while (text.size() <= kMaxFileBytes && in.read(piece, sizeof piece).gcount() > 0)
        text.append(piece, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) {
        log::Error("Input script {} is larger than {} MB; not read", file, kMaxFileBytes >> 20);
        InputScript none;
        none.origin_ = file;
        none.errors_ = 1;
        return none;
    }
    InputScript script = Parse(text, file);
    log::Info("Input script {}: {} events", file, script.entries_.size());
    return script;
}

// Releases held from the previous call come first, then the entries now due. A tap at 1.0 gives
// its key down in the first call that reaches 1.0 and its key up in the next, however long that
// frame took.
std::vector<InputEvent> InputScript::Take(double now) {
    std::vector<InputEvent> out;
    // Must come before the loop: the swap empties pending_, so releases added below wait for the
    // next call instead of going out with their press.
    out.swap(pending_);
    // The small tolerance absorbs rounding in a summed clock: ten steps of 0.1 add up to just
    // under 1.0, and an entry at 1.0 is still due then.
    while (next_ < entries_.size() && entries_.at(next_).t <= now + 1e-9) {
        const Entry& e = entries_.at(next_++);
        if (e.isClick) {
            std::optional<Vec2> at;
            // Looked up now rather than while parsing, so a click can name an object that appears
            // only later in the run.
            if (Locator()) at = Locator()(e.clickPath);
            if (!at) {
                log::Error("Input script {} line {}: no shown UI object {} to click", origin_, e.line, e.clickPath);
                // The entry is already consumed, so a missed click is not tried again, and no
                // release is queued without its press.
                continue;
            }
            out.push_back(InputEvent::PointerDown(kMousePointer, *at));
            // The release reuses the position of the press, even if the object has moved by the
            // next frame.
            pending_.push_back(InputEvent::PointerUp(kMousePointer, *at));
        } else {
            out.push_back(e.event);
            if (e.isTap) pending_.push_back(InputEvent::KeyUp(e.event.key));
        }
    }
    return out;
}

}  // namespace gw
