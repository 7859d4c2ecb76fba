// Which start-up notices are due this run; decided once, when the ad networks are initialized.
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "ads/ad_initializer.h"
#include "ads/vant_settings.h"
#include "platform/core/compat.h"
#include "platform/core/log.h"
#include "platform/storage/player_state.h"

namespace gw {

namespace {

// Independent of the process locale: a version is always written with a decimal point.
std::optional<double> ParseVersion(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = compat::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

const char* BoolText(bool b) {
    return b ? "True" : "False";
}

}  // namespace

void AdInitializer::DecideStartUpNotices() {
    AdState& state = State();
    const int saved = PlayerState::GetInt("UpdateDialogueSkip");
    if (state.ShouldShowUpdateDialogue) {
        if (state.UpdateDialogueSkipCount == 0) {
            // shown on every launch; nothing to count
        } else if (saved < state.UpdateDialogueSkipCount) {
            state.ShouldShowUpdateDialogue = false;
            PlayerState::SetInt("UpdateDialogueSkip", saved + 1);
        } else {
            PlayerState::SetInt("UpdateDialogueSkip", 0);
        }
    }
    const std::string appVersionText = VANTSettings::getBUNDLE_VERSION();
    const std::optional<double> appVersion = ParseVersion(appVersionText);
    if (state.ShouldShowUpdateDialogue) {
        if (!appVersion) {
            // Without our own version nothing can be compared; the rest of start-up must go on.
            log::Error("The app version \"{}\" is not a decimal number; no update notice", appVersionText);
            state.ShouldShowUpdateDialogue = false;
        } else {
            state.ShouldShowUpdateDialogue = state.UpdateDialogueVersion > static_cast<float>(*appVersion);
        }
    }
    // "PrivacyPolicy" is stored when the notice is on screen (PrivacyPolicyCheck): a run that ends before
    // the menu shows it schedules it again next time.
    if (state.ShouldShowPrivacyDialogue && PlayerState::GetInt("PrivacyPolicy") == 0) state.WillShowPrivacyDialogue = true;
    state.WillShowUpdateDialogueOnMainMenu = state.ShouldShowUpdateDialogue;
    log::Info("Final Show Update Dialogue Values | {} | {} | {}", BoolText(state.WillShowUpdateDialogueOnMainMenu),
              BoolText(state.WillShowPrivacyDialogue), BoolText(state.ShouldShowInformationDialogue));
    log::Info("Current Version {}Latest Live Version {} SavedSkipCount {}", appVersionText,
              state.UpdateDialogueVersion, saved);
}

}  // namespace gw
