#pragma once
// When to ask the player for a store rating: at launch after enough hours or launches, and during play
// after enough of a configured event. One instance lives for the whole run.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/reflect.h"

namespace gw {

struct RateEvent {
    std::string RateEventName;
    int32_t RateEventLimit = 0;
};
REGISTER_RECORD(RateEvent, RateEventName, RateEventLimit)

enum class RatingDialogueType : int32_t { None = 0, DayBased = 1, LaunchCountBased = 2, EventBaseds = 3 };
REGISTER_ENUM(RatingDialogueType, None, DayBased, LaunchCountBased, EventBaseds)

enum class ConditionType : int32_t { AND = 0, OR = 1 };
REGISTER_ENUM(ConditionType, AND, OR)

class RatingSystem : public Behaviour {
public:
    int32_t OnLaunchDayLimit = 4;  // hours, despite the name
    int32_t OnLaunchDayReminder = 6;
    int32_t OnLaunchLaunchLimit = 6;
    int32_t OnLaunchLaunchReminder = 12;
    ConditionType LaunchConditionType = ConditionType::OR;
    Array<RateEvent> RatingEvents;
    float HoursSinceLastLaunch = 0;
    float HoursSinceDayBasedRatingStarted = 0;
    int32_t LaunchCount = 0;
    Link<GameObject> RatingDialoguePrefab;
    Link<GameObject> RatingDialogueInstance;

    static inline Link<RatingSystem> Instance;

    void OnCreate() override;
    void OnStart() override;

    void EventDidOccur(const std::string& eventName);
    RatingDialogueType TestLaunchConditions();
    void ShowRatingUnconditionaly();

    // Reports an event to the run's rating system; logged and dropped when there is none.
    static void Report(std::string_view eventName);

    static void ResetDayBasedRatingTimeStart();
    static void ResetLaunchCount();
    static void StartDayBasedRatingRemindMeLatter();
    static void StartLaunchCountRemindMeLatter();
    static void StopDayBasedRatingRemindMeLatter();
    static void StopLaunchCountRemindMeLatter();
    static void StopDayBasedRatingRemindMeLatterAndReset();
    static void StopLaunchCountRemindMeLatterAndReset();
    static void ResetEventWithEventName(const std::string& eventName);

private:
    void SetDialogueType(RatingDialogueType type);
};

// The rating dialogue: rate, not now, remind me later. Slows the game while it is open.
class RatingDialogueHandler : public Behaviour {
public:
    RatingDialogueType Type = RatingDialogueType::None;

    void OnStart() override;
    void OnDestroy() override;
    void RateButtonPressed();
    void NotNowButtonPressed();
    void RemindMeLatterButtonPressed();
    void DoneRating();
};

}  // namespace gw
