/*
 * Decides when to ask the player for a rating and remembers the answer in PlayerState. One
 * RatingSystem survives scene loads; at launch it tests days and launch counts, and during play it
 * counts reported events against their limits. When a limit is met it opens the dialogue and then
 * tells it which trigger fired. The dialogue's buttons use that type to choose which reminder flag
 * to set or clear, and the flag selects the limit for the next launch test.
 */
#include "progression/rating_system.h"

#include "ads/ad_rating_events.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/storage/player_state.h"
#include "platform/storage/saved_time.h"
#include "progression/progression_services.h"
#include "settings/product_info.h"

namespace gw {

namespace {
// Purchases and ad moments report without knowing the rating system.
const bool kReceiversInstalled = [] {
    // Runs during static initialisation, before any RatingSystem exists, so the receivers go
    // through Report, which looks up the instance at each call.
    ProductInfo::SetRatingEventReporter([](std::string_view e) { RatingSystem::Report(e); });
    AdRatingEvents::SetReceiver([](const std::string& e) { RatingSystem::Report(e); });
    return true;
}();
}  // namespace

void RatingSystem::Report(std::string_view eventName) {
    (void)kReceiversInstalled;
    // Without an instance the event is only logged and is not counted later.
    if (RatingSystem* r = Instance.get()) {
        r->EventDidOccur(std::string(eventName));
        return;
    }
    log::Error("No rating system to report {} to", eventName);
}

void RatingSystem::OnCreate() {
    // A scene that contains its own copy creates a second object when it loads. The first one
    // stays in charge and the newcomer removes itself, so counts and launch tests are not run
    // twice.
    if (Instance) {
        log::Info("Destroying{}", name());
        log::Info("Awake{}", Instance->name());
        gameObject().scene().DestroyNow(&gameObject());
        return;
    }
    log::Info("Assigning Gameobject");
    // Detached first, so the object is a root of its own when it is marked to outlive the scene.
    transform().SetParent(nullptr);
    Instance = this;
    gameObject().KeepOnSceneLoad();
    log::Info(name());
    log::Info("Awake{}", Instance->name());
}

void RatingSystem::OnStart() {
    const DateTime now = Clock::Now();
    const std::string last = PlayerState::GetString("LastLaunchTime");
    const std::string dayStart = PlayerState::GetString("DayBasedRatingTimeStart");
    log::Info("Last Saved Time{}", last);
    // On the first launch there is nothing to measure from, so the day count begins now and the
    // hour fields keep their initial values. Later launches measure from the stored start.
    if (!last.empty()) {
        HoursSinceLastLaunch = static_cast<float>(now.SecondsSince(SavedTime::Parse(last)) / 3600.0);
        HoursSinceDayBasedRatingStarted = static_cast<float>(now.SecondsSince(SavedTime::Parse(dayStart)) / 3600.0);
    } else {
        log::Info("Game Is Launching For The First Time");
        PlayerState::SetString("DayBasedRatingTimeStart", SavedTime::Format(now));
    }
    log::Info("Hours Since Last Launch{}", HoursSinceLastLaunch);
    log::Info("Hours Since HoursSinceDayBasedRatingStarted{}", HoursSinceDayBasedRatingStarted);
    // Counted before the test, so the current launch is included: with a limit of 5 the fifth
    // launch qualifies.
    PlayerState::SetInt("LaunchedCount", PlayerState::GetInt("LaunchedCount") + 1);
    LaunchCount = PlayerState::GetInt("LaunchedCount");
    const RatingDialogueType type = TestLaunchConditions();
    if (type != RatingDialogueType::None) {
        log::Info("Launch Conditions passed");
        // The dialogue has to exist before its type can be set, so these two calls cannot be
        // swapped.
        ShowRatingUnconditionaly();
        SetDialogueType(type);
    }
    PlayerState::SetString("LastLaunchTime", SavedTime::Format(now));
}

// More than a test: when it passes, it also restarts the counters that were met, so calling it
// twice in a row can give different answers.
RatingDialogueType RatingSystem::TestLaunchConditions() {
    const int d = PlayerState::GetInt("DayBasedRatingRemindMeLatterStarted");
    // The flag picks the limit: 0 uses the first-time limit, 1 the reminder limit set by "remind
    // me later". Both are compared in hours, against the time since the day count was last
    // restarted.
    const bool dayOK = (d == 0 && HoursSinceDayBasedRatingStarted >= static_cast<float>(OnLaunchDayLimit)) ||
                       (d == 1 && HoursSinceDayBasedRatingStarted >= static_cast<float>(OnLaunchDayReminder));
    const int l = PlayerState::GetInt("LaunchCountRemindMeLatterStarted");
    const bool launchOK = (l == 0 && LaunchCount >= OnLaunchLaunchLimit) || (l == 1 && LaunchCount >= OnLaunchLaunchReminder);
    const bool passed = (LaunchConditionType == ConditionType::AND && dayOK && launchOK) ||
                        (LaunchConditionType == ConditionType::OR && (dayOK || launchOK));
    RatingDialogueType result = RatingDialogueType::None;
    if (passed) {
        // Only a condition that was met is restarted; under OR the other one keeps its progress.
        // When both are met, both restart and the launch-count type is the one returned.
        if (dayOK) {
            ResetDayBasedRatingTimeStart();
            result = RatingDialogueType::DayBased;
        }
        if (launchOK) {
            ResetLaunchCount();
            result = RatingDialogueType::LaunchCountBased;
        }
    }
    log::Info("");
    log::Info("Testing Launch Conditions{}", EnumName(result));
    return result;
}

// Events are counted in PlayerState under their own name, so an event name must not clash with
// another stored key. Names missing from RatingEvents are ignored. With a limit of 3, the first
// two reports store 1 and 2, and the third stores 0 and triggers. If a name is listed twice, each
// entry below its limit advances the same counter.
void RatingSystem::EventDidOccur(const std::string& eventName) {
    for (const RateEvent& e : RatingEvents) {
        if (e.RateEventName != eventName) continue;
        const int c = PlayerState::GetInt(eventName) + 1;
        PlayerState::SetInt(eventName, c);
        log::Info("Events Occured {} Total Events To Occor {} Event Name is {}", c, e.RateEventLimit, eventName);
        if (c >= e.RateEventLimit) {
            PlayerState::SetInt(eventName, 0);
            log::Info("Showing Event Based Rating Dialogue");
            // The flag is set by RateButtonPressed. The counter has already gone back to 0, so
            // with prompts disabled the event simply starts counting again.
            if (PlayerState::GetInt("RatingSystemDisabled") != 1) {
                log::Info("Showing Event Based Rating");
                ShowRatingUnconditionaly();
            }
            SetDialogueType(RatingDialogueType::EventBaseds);
            return;
        }
    }
}

void RatingSystem::ShowRatingUnconditionaly() {
    log::Info("Showing Rating ");
    GameObject& prefab = *RatingDialoguePrefab;
    // Created in the current scene, because this object outlives the scene it came from.
    GameObject& dialogue = Scene::Current().Instantiate(prefab, nullptr);
    RatingDialogueInstance = &dialogue;
    dialogue.Show();
}

// Does nothing when no dialogue is open or it carries no handler.
void RatingSystem::SetDialogueType(RatingDialogueType type) {
    if (GameObject* d = RatingDialogueInstance.get())
        if (auto* h = d->GetComponent<RatingDialogueHandler>()) h->Type = type;
}

void RatingSystem::ResetDayBasedRatingTimeStart() {
    PlayerState::SetString("DayBasedRatingTimeStart", SavedTime::Format(Clock::Now()));
}
void RatingSystem::ResetLaunchCount() { PlayerState::SetInt("LaunchedCount", 0); }
// Restarting the period along with the flag makes the reminder wait its full time from now;
// setting the flag alone would count time already passed.
void RatingSystem::StartDayBasedRatingRemindMeLatter() {
    ResetDayBasedRatingTimeStart();
    PlayerState::SetInt("DayBasedRatingRemindMeLatterStarted", 1);
}
void RatingSystem::StartLaunchCountRemindMeLatter() {
    ResetLaunchCount();
    PlayerState::SetInt("LaunchCountRemindMeLatterStarted", 1);
}
void RatingSystem::StopDayBasedRatingRemindMeLatter() { PlayerState::SetInt("DayBasedRatingRemindMeLatterStarted", 0); }
void RatingSystem::StopLaunchCountRemindMeLatter() { PlayerState::SetInt("LaunchCountRemindMeLatterStarted", 0); }
void RatingSystem::StopDayBasedRatingRemindMeLatterAndReset() {
    ResetDayBasedRatingTimeStart();
    StopDayBasedRatingRemindMeLatter();
}
void RatingSystem::StopLaunchCountRemindMeLatterAndReset() {
    ResetLaunchCount();
    StopLaunchCountRemindMeLatter();
}
void RatingSystem::ResetEventWithEventName(const std::string& eventName) { PlayerState::SetInt(eventName, 0); }

REGISTER_COMPONENT(RatingSystem, OnLaunchDayLimit, OnLaunchDayReminder, OnLaunchLaunchLimit, OnLaunchLaunchReminder,
                   LaunchConditionType, RatingEvents, RatingDialoguePrefab);
REGISTER_METHODS(RatingSystem, EventDidOccur, ShowRatingUnconditionaly);

// ---- RatingDialogueHandler ----

void RatingDialogueHandler::OnStart() { Time::SetTimeScale(0.1f); }

void RatingDialogueHandler::RateButtonPressed() {
    StorePage::Open();
    // Type is still read after this call, which relies on Destroy not freeing the object at once.
    DoneRating();
    if (Type == RatingDialogueType::DayBased) PlayerState::SetInt("DayBasedRatingRemindMeLatterStarted", 0);
    if (Type == RatingDialogueType::LaunchCountBased) PlayerState::SetInt("LaunchCountRemindMeLatterStarted", 0);
    PlayerState::SetInt("RatingSystemDisabled", 1);
}

// Clears the reminder for the trigger that fired, so the next prompt of that kind waits for the
// first-time limit again. For an event prompt neither flag changes.
void RatingDialogueHandler::NotNowButtonPressed() {
    DoneRating();
    if (Type == RatingDialogueType::DayBased) PlayerState::SetInt("DayBasedRatingRemindMeLatterStarted", 0);
    if (Type == RatingDialogueType::LaunchCountBased) PlayerState::SetInt("LaunchCountRemindMeLatterStarted", 0);
}

void RatingDialogueHandler::RemindMeLatterButtonPressed() {
    if (Type == RatingDialogueType::LaunchCountBased) RatingSystem::StartLaunchCountRemindMeLatter();
    if (Type == RatingDialogueType::DayBased) RatingSystem::StartDayBasedRatingRemindMeLatter();
    // An event prompt belongs to neither launch counter, so postponing it restarts both and puts
    // both on their reminder limits.
    if (Type == RatingDialogueType::EventBaseds) {
        RatingSystem::StartLaunchCountRemindMeLatter();
        RatingSystem::StartDayBasedRatingRemindMeLatter();
    }
    DoneRating();
}

// Puts the time scale back to 1 after OnStart slowed the game to a tenth.
void RatingDialogueHandler::DoneRating() {
    Time::SetTimeScale(1);
    gameObject().scene().Destroy(&gameObject());
}

void RatingDialogueHandler::OnDestroy() {
    log::Info("Script was destroyed");
    // Covers a dialogue removed without a button press, which would otherwise leave the game
    // slowed. The engine may already be gone at shutdown, hence the lookup that can return null.
    if (Engine* e = Engine::TryGet()) e->SetTimeScale(1);
    // If only this component was removed, its object goes too; the test avoids destroying an
    // object already on its way out.
    if (!gameObject().destroyed()) gameObject().scene().Destroy(&gameObject());
}

REGISTER_COMPONENT(RatingDialogueHandler, Type);
REGISTER_METHODS(RatingDialogueHandler, RateButtonPressed, NotNowButtonPressed, RemindMeLatterButtonPressed, DoneRating);

}  // namespace gw
