/*
 * Turns a DateTime into fixed-form text and reads such text back. Parse hands the text to
 * TryParse, which walks it once from left to right with a Reader. The Reader checks separators and
 * digit counts, while calendar and clock ranges are left to DateTime::FromCivil. A mismatch at any
 * step ends the parse with nullopt, which Parse turns into DateTime::MinValue().
 */
#include "platform/storage/saved_time.h"

#include <fmt/format.h>

#include <optional>
#include <stdexcept>

namespace gw::SavedTime {
namespace {

// A small cursor over the text; every reader returns false and leaves the cursor unusable on a mismatch.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }

    // Blanks are spaces and tabs; returns how many were skipped.
    size_t SkipBlanks() {
        size_t start = pos_;
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) {
            ++pos_;
        }
        return pos_ - start;
    }

    bool Take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // minDigits..maxDigits decimal digits; digits beyond maxDigits make the number fail.
    std::optional<int> Number(size_t minDigits, size_t maxDigits, size_t* count = nullptr) {
        size_t start = pos_;
        int value = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            // Checked before the digit is taken: with maxDigits 2, "123" fails at the 3 instead of
            // reading as 12 with a digit left over. The cap also keeps value far from overflowing.
            if (pos_ - start == maxDigits) {
                return std::nullopt;
            }
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        size_t n = pos_ - start;
        if (n < minDigits) {
            return std::nullopt;
        }
        if (count) {
            *count = n;
        }
        return value;
    }

    // "AM" or "PM" in any case; 0 for none, 1 for AM, 2 for PM, -1 for something else.
    int Meridiem() {
        // With fewer than two characters left, the end of the text means no suffix, while a single
        // stray character is an error.
        if (pos_ + 2 > text_.size()) {
            return AtEnd() ? 0 : -1;
        }
        // Setting bit 0x20 lowercases an ASCII letter: 'P' (0x50) becomes 'p' (0x70).
        char a = static_cast<char>(text_[pos_] | 0x20);
        char m = static_cast<char>(text_[pos_ + 1] | 0x20);
        if (m != 'm' || (a != 'a' && a != 'p')) {
            return -1;
        }
        pos_ += 2;
        return a == 'a' ? 1 : 2;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

std::optional<DateTime> TryParse(std::string_view text) {
    Reader r(text);
    r.SkipBlanks();

    auto month = r.Number(1, 2);
    if (!month || !r.Take('/')) {
        return std::nullopt;
    }
    auto day = r.Number(1, 2);
    if (!day || !r.Take('/')) {
        return std::nullopt;
    }
    size_t yearDigits = 0;
    auto year = r.Number(2, 4, &yearDigits);
    // Three digits pass the 2 to 4 range but fit neither the two-digit nor the four-digit form.
    if (!year || yearDigits == 3) {
        return std::nullopt;
    }
    // Decided by digits typed, not by value: "49" gives 2049 and "50" gives 1950, but "0049" stays
    // year 49.
    if (yearDigits == 2) {
        *year += *year < 50 ? 2000 : 1900;
    }

    int hour = 0, minute = 0, second = 0;
    size_t blanks = r.SkipBlanks();
    if (!r.AtEnd()) {
        // Something follows the date, so a blank must separate them: "1/2/2024T10:00" stops here.
        if (blanks == 0) {
            return std::nullopt;
        }
        auto h = r.Number(1, 2);
        if (!h || !r.Take(':')) {
            return std::nullopt;
        }
        auto mi = r.Number(1, 2);
        if (!mi) {
            return std::nullopt;
        }
        // Without a second colon the seconds stay 0, so "9:05" is 9:05:00; after that colon a
        // number is required.
        std::optional<int> s = 0;
        if (r.Take(':')) {
            s = r.Number(1, 2);
            if (!s) {
                return std::nullopt;
            }
        }
        hour = *h;
        minute = *mi;
        second = *s;
        r.SkipBlanks();
        int meridiem = r.Meridiem();
        if (meridiem < 0) {
            return std::nullopt;
        }
        // 12 is folded to 0 before PM adds 12: 12 AM gives 0, 12 PM gives 12, 3 PM gives 15.
        if (meridiem > 0) {
            if (hour > 12) {
                return std::nullopt;
            }
            if (hour == 12) {
                hour = 0;
            }
            if (meridiem == 2) {
                hour += 12;
            }
        }
        r.SkipBlanks();
        if (!r.AtEnd()) {
            return std::nullopt;
        }
    }

    try {
        return DateTime::FromCivil(*year, *month, *day, hour, minute, second);
    } catch (const std::invalid_argument&) {
        return std::nullopt;  // 2/30, 13/1, 25:00 and the like
    }
}

}  // namespace

std::string Format(DateTime time) {
    // The year is padded to four digits because Parse refuses a one-digit year; year 1 is written
    // "0001" and reads back.
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", time.month(), time.day(), time.year(),
                       time.hour(), time.minute(), time.second());
}

DateTime Parse(std::string_view text) {
    return TryParse(text).value_or(DateTime::MinValue());
}

}  // namespace gw::SavedTime
