/*
 * Turns the command line into a RunnerOptions in one pass from left to right, then checks the
 * combinations that need the whole line. Options with a value take the next argument and move the
 * loop past it; numbers and screen sizes go through strict helpers that accept no leftover
 * characters. A bad argument throws std::invalid_argument with a message for the user, so no
 * half-filled options are returned. A repeated option overwrites its earlier value, except
 * screenshots, which add up.
 */
#include "app/runner_options.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/core/compat.h"
#include "platform/storage/saved_time.h"

namespace gw {

namespace {

// The whole text must be the number: "12x" stops at the x, short of the end, and is refused, as is
// an empty text. T sets the range, so a value too large for it fails here too.
template <class T>
T ParseNumber(const std::string& option, const std::string& text) {
    T value{};
    auto [p, ec] = compat::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || p != text.data() + text.size())
        throw std::invalid_argument(option + " expects a number, got \"" + text + "\"");
    // from_chars reads "nan" and "inf": a run told to last NaN seconds would never end.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            throw std::invalid_argument(option + " expects a finite number, got \"" + text + "\"");
    return value;
}

// "720x1280" gives {720, 1280}; each side a whole number from 1 to the largest screen we draw.
std::pair<int, int> ParseScreenSize(const std::string& option, const std::string& text) {
    // Builds the exception without throwing it, so each check below keeps its own visible throw.
    const auto bad = [&](const std::string& why) {
        return std::invalid_argument(option + " expects WIDTHxHEIGHT (e.g. 720x1280), got \"" + text +
                                     "\": " + why);
    };
    // The split is at the first x of either case. In "720x" it sits at 3 and 3 + 1 reaches the
    // size 4, so the missing height is caught here.
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) throw bad("no WIDTHxHEIGHT pair");
    auto side = [&](const std::string& part, const char* name) {
        // Read wider than the result, so that an oversized side such as 3000000000 still reaches
        // the limit check and gets the message naming the maximum.
        long long v = 0;
        auto [p, ec] = compat::from_chars(part.data(), part.data() + part.size(), v);
        if (ec == std::errc::result_out_of_range) throw bad(std::string(name) + " is too large");
        // A second separator ends up here: "720x1280x2" leaves "1280x2" as the height, and parsing
        // stops at its x.
        if (ec != std::errc() || p != part.data() + part.size())
            throw bad(std::string(name) + " is not a whole number");
        if (v < 1) throw bad(std::string(name) + " must be at least 1");
        if (v > RunnerOptions::kMaxScreenSide)
            throw bad(std::string(name) + " must be at most " +
                      std::to_string(RunnerOptions::kMaxScreenSide));
        return static_cast<int>(v);
    };
    // Braces evaluate from left to right, so when both sides are bad the message is about the
    // width.
    return {side(text.substr(0, x), "the width"), side(text.substr(x + 1), "the height")};
}

}  // namespace

const char* RunnerOptions::Usage() {
    return "usage: groundworks [--headless] [--data-dir DIR] [--assets DIR] [--scene NAME]\n"
           "                   [--frames N | --seconds S] [--input FILE] [--screenshot-at S:FILE]...\n"
           "                   [--autopilot] [--seed N] [--now \"MM/dd/yyyy HH:mm:ss\"] [--log FILE]\n"
           "                   [--screen-size WxH] [--autopilot-shots DIR] [--quality low|high]\n"
           "                   [--time-of-day H] [--gles] [--unpaced]\n";
}

// The arguments come without the program's name, since any word that is not a known option throws.
RunnerOptions RunnerOptions::Parse(const std::vector<std::string>& args) {
    RunnerOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value so the loop's own step passes it; call it once per option. The
        // value is taken as it stands, even if it looks like an option: "--log --headless" logs to
        // a file called "--headless".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--data-dir") {
            o.dataDir = value();
        } else if (a == "--assets") {
            o.assetsDir = value();
        } else if (a == "--scene") {
            o.scene = value();
        } else if (a == "--frames") {
            // Zero is allowed: the runner compares its frame count before drawing, so such a run
            // ends without a frame.
            o.frames = ParseNumber<long long>(a, value());
            if (*o.frames < 0) throw std::invalid_argument("--frames must not be negative");
        } else if (a == "--seconds") {
            o.seconds = ParseNumber<double>(a, value());
            if (*o.seconds < 0) throw std::invalid_argument("--seconds must not be negative");
        } else if (a == "--input") {
            o.inputFile = value();
        } else if (a == "--screenshot-at") {
            const std::string& v = value();
            // Only the first colon splits, so the file name may hold more: "2.5:a:b.png" gives 2.5
            // and "a:b.png". With nothing before the colon, the number parser refuses the empty
            // text.
            size_t colon = v.find(':');
            if (colon == std::string::npos || colon + 1 >= v.size())
                throw std::invalid_argument("--screenshot-at expects SECONDS:FILE, got \"" + v + "\"");
            double at = ParseNumber<double>(a, v.substr(0, colon));
            o.screenshots.push_back({at, v.substr(colon + 1)});
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--autopilot-shots") {
            o.autopilotShots = value();
            if (o.autopilotShots->empty()) throw std::invalid_argument("--autopilot-shots needs a folder");
        } else if (a == "--seed") {
            o.seed = ParseNumber<std::uint64_t>(a, value());
        } else if (a == "--now") {
            const std::string& v = value();
            DateTime t = SavedTime::Parse(v);
            // The minimum date is the parser's sign of failure, so that date itself cannot be
            // given either.
            if (t == DateTime::MinValue())
                throw std::invalid_argument("--now expects \"MM/dd/yyyy HH:mm:ss\", got \"" + v + "\"");
            o.now = t;
        } else if (a == "--log") {
            o.logFile = value();
        } else if (a == "--screen-size") {
            auto [w, h] = ParseScreenSize(a, value());
            o.screenWidth = w;
            o.screenHeight = h;
        } else if (a == "--quality") {
            const std::string& v = value();
            if (v != "low" && v != "high")
                throw std::invalid_argument("--quality expects low or high, got \"" + v + "\"");
            o.highQuality = v == "high";
        } else if (a == "--time-of-day") {
            const std::string& v = value();
            double h = ParseNumber<double>(a, v);
            // Both ends are accepted, so 0 and 24 are valid while 24.5 is refused.
            if (!(h >= 0 && h <= 24))
                throw std::invalid_argument("--time-of-day expects an hour from 0 to 24, got \"" + v + "\"");
            o.timeOfDay = static_cast<float>(h);
        } else if (a == "--gles") {
            o.gles = true;
        } else if (a == "--unpaced") {
            o.unpaced = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad argument later in the line still throws instead
            // of showing the help.
            o.help = true;
        } else {
            throw std::invalid_argument("unknown option " + a);
        }
    }
    // Checked after the loop so that the order of the options on the line does not matter.
    if (o.frames && o.seconds) throw std::invalid_argument("--frames and --seconds exclude each other");
    if (o.autopilotShots && !o.autopilot) throw std::invalid_argument("--autopilot-shots needs --autopilot");
    return o;
}

}  // namespace gw
