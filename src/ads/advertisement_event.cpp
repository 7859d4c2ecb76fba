/*
 * Decides which ad type, if any, an event serves. RefreshAdvertisementRandomRangeLimits lays the
 * shares end to end as ranges; GetRandomAdTypeShownThisTime counts off the skips kept in
 * PlayerState, then draws a number and returns the type whose range holds it. The ranges must be
 * refreshed after shares change and before a draw, which looks the number up in them.
 */
#include "ads/advertisement_event.h"

#include <algorithm>
#include <climits>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/storage/player_state.h"

namespace gw {
namespace {

// An event whose every drawable entry is an icon ad would re-draw forever; so would one whose network entry
// is shadowed by odd (negative) shares. Both end as NONE.
constexpr int kMaxDraws = 64;

bool HasDrawableNetwork(const Array<AdvertisementInfo>& entries) {
    for (const auto& e : entries)
        if (e.Type != AdvertisementType::IconAd && e.Percentage > 0) return true;
    return false;
}

}  // namespace

// The enumerator's text is part of the stored key, so a change to it starts the count anew.
std::string AdvertisementEvent::SkipCounterKey() const { return EnumName(DefinedName) + "SkipCount"; }

AdvertisementType AdvertisementEvent::GetRandomAdTypeShownThisTime() {
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        if (SkipCount != 0) {
            const std::string key = SkipCounterKey();
            // With SkipCount 2 the stored count goes to 1 and then 2, each time giving NONE; the
            // third call gets 3, resets the count to 0 and draws.
            const int c = PlayerState::GetInt(key) + 1;
            if (c <= SkipCount) {
                PlayerState::SetInt(key, c);
                return AdvertisementType::NONE;
            }
            log::Info("Have To Skip Ad {} Times", SkipCount);
            PlayerState::SetInt(key, 0);
        }
        const int r = MaximumPercentage > 0 ? Random::Range(0, MaximumPercentage) : 0;
        if (Advertisements.size() == 1 && Advertisements.at(0).Type == AdvertisementType::IconAd) {
            log::Info("Selection Screen None");
            return AdvertisementType::NONE;
        }
        if (!HasDrawableNetwork(Advertisements)) return AdvertisementType::NONE;
        bool redraw = false;
        for (const auto& entry : Advertisements) {
            log::Info("Advertisement {}", EnumName(entry.Type));
            if (entry.RandomRangeStart <= r && r < entry.RandomRangeEnd) {
                if (entry.Type == AdvertisementType::IconAd) {
                    log::Info("Was Selection Icon Ad, Looping Again");
                    redraw = true;
                    break;
                }
                log::Info("Random Number Was {} And Generating Ad {}", r, EnumName(entry.Type));
                return entry.Type;
            }
        }
        // No range held the number, so another draw is not tried.
        if (!redraw) return AdvertisementType::NONE;
    }
    log::Error("No network drawn for {} after {} draws", RawName, kMaxDraws);
    return AdvertisementType::NONE;
}

void AdvertisementEvent::RefreshAdvertisementRandomRangeLimits() {
    // Summed wide and clamped: a document may hold shares whose sum leaves the int range.
    int end = 0;
    for (auto& entry : Advertisements) {
        // Shares 50, 30 and 20 become 0 to 50, 50 to 80 and 80 to 100, each without its end, so 50
        // belongs to the second. A share of 0 gives an empty range that is never drawn.
        entry.RandomRangeStart = end;
        const long long next = static_cast<long long>(end) + entry.Percentage;
        entry.RandomRangeEnd = static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX));
        end = entry.RandomRangeEnd;
    }
    MaximumPercentage = end;  // 0 for an event without entries: it serves nothing
}

// Tests presence only, so an entry with a share of 0 counts too.
bool AdvertisementEvent::TestExistenceOfAdvertisement(AdvertisementType type) const {
    for (const auto& e : Advertisements)
        if (e.Type == type) return true;
    return false;
}

}  // namespace gw
