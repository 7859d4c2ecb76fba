#pragma once
// Scripted input for bots and tests: one JSON object per line, times in unscaled seconds since launch.
// Pointer "x" and "y" are screen pixels with the origin at the BOTTOM-left corner of the screen, y growing
// upwards (the same space as Input::mousePosition()); on a 1280x720 screen the top-left pixel is (0, 719).
//   {"t": 1.0, "key": "Escape", "down": true}          key down (false: up; without "down": a tap)
//   {"t": 1.2, "pointer": "down", "x": 100, "y": 200, "finger": 0}   also "move" and "up"; without
//                                                       "finger" it is the mouse ("button": 0..2)
//   {"t": 1.5, "wheel": 1}                             scroll notches
//   {"t": 2.0, "click": "Canvas/Panel/StartButton"}    press on the centre of that UI object, release
//                                                       on the next frame
// Blank lines are skipped. A bad line is logged with its line number and left out; the rest still plays.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input_event.h"

namespace gw {

class InputScript {
public:
    struct Entry {
        double t = 0;
        int line = 0;
        bool isClick = false;
        bool isTap = false;  // key down now, up on the next frame
        std::string clickPath;
        InputEvent event;
    };

    // Finds the screen centre of a UI object by path; none when it has no shown UI rect. The UI event
    // system installs this so input needs no UI code. Returns the one it replaces.
    using ClickLocator = std::function<std::optional<Vec2>(std::string_view path)>;
    static ClickLocator SetClickLocator(ClickLocator locator);

    // origin names the source in error lines (the file name).
    static InputScript Parse(std::string_view text, std::string_view origin = "input script");
    // Missing or unreadable file, or one larger than kMaxFileBytes: logged, an empty script.
    static InputScript Load(const std::string& file);
    static constexpr size_t kMaxFileBytes = size_t{64} << 20;

    const std::vector<Entry>& entries() const { return entries_; }
    int errors() const { return errors_; }
    bool finished() const { return next_ >= entries_.size() && pending_.empty(); }

    // Events due at unscaled time now (and the releases held over from the previous frame), in order.
    std::vector<InputEvent> Take(double now);

private:
    std::string origin_;
    std::vector<Entry> entries_;
    std::size_t next_ = 0;
    std::vector<InputEvent> pending_;  // released on the next frame
    int errors_ = 0;
};

}  // namespace gw
