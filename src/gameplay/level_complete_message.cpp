/*
 * Fills the texts of the level-complete screen. One component picks its line by whether a further
 * level remains; the other takes a snapshot of time, coins and card gift when enabled, then counts
 * the coins up frame by frame. Show() rebuilds the whole summary from the stored members, so
 * OnEnable must set them before the first call.
 */
#include "gameplay/level_complete_message.h"

#include <algorithm>
#include <cmath>

#include "gameplay/game_play_controller.h"
#include "gameplay/gameplay_screens_handler.h"
#include "gameplay/ui_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "progression/random_card_gift_generator.h"
#include "platform/core/reflect.h"
#include "platform/storage/player_state.h"
#include "platform/ui/text.h"

namespace gw {

bool LevelCompleteMessage::OnLastLevel() {
    // Levels count from 0: with TotalLevels at 6, level 5 is the last.
    return PlayerState::GetInt("SelectedLevel") >= PlayerState::GetInt("TotalLevels") - 1;
}

void LevelCompleteMessage::OnEnable() {
    if (Text* t = gameObject().GetComponent<Text>())
        t->SetText(OnLastLevel() ? lastLevelText : nextLevelText);
}

std::string LevelCompleteSummary::TimeText(double seconds) {
    // NaN, infinite and negative times become 0, as casting the first two to long would be
    // undefined. Fractions are dropped: 125.9 gives 2:05.
    const long total = std::isfinite(seconds) && seconds > 0 ? static_cast<long>(seconds) : 0;
    const long s = total % 60;
    return std::to_string(total / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

std::string LevelCompleteSummary::Lines(double seconds, int shown, int from, int to, const std::string& gift) {
    // Widened before subtracting, so that extreme totals cannot overflow int.
    const long long earned = static_cast<long long>(to) - from;
    std::string coins = "Coins: " + std::to_string(shown);
    if (earned > 0) coins += "  (+" + std::to_string(earned) + ")";
    // The number brings its own minus sign; an unchanged total adds no bracket at all.
    if (earned < 0) coins += "  (" + std::to_string(earned) + ")";
    std::string text = "Time: " + TimeText(seconds) + "     " + coins;
    if (!gift.empty()) text += "\nCard gift: " + gift;
    return text;
}

void LevelCompleteSummary::OnEnable() {
    GamePlayController* g = GamePlayController::Registered();
    const UIController* ui = g ? g->ui.get() : nullptr;
    seconds_ = ui ? ui->levelSeconds() : 0;
    // Without a UI the count starts at the present total, so no gain is shown.
    from_ = ui ? ui->coinsAtStart() : PlayerState::GetInt("TotalCoins");
    to_ = PlayerState::GetInt("TotalCoins");
    shown_ = from_;
    // Unscaled time keeps the count running even when the game clock is stopped.
    since_ = Time::unscaledTime();
    gift_.clear();
    if (const GameplayScreensHandler* h = GameplayScreensHandler::Instance.get())
        if (const GameObject* card = h->RandomCardScreen.get(); card && h->GiveCardOnLevelComplete)
            if (const auto* gen = card->GetComponent<RandomCardGiftGenerator>())
                if (const Text* t = gen->CardResultShowText.get()) gift_ = t->text;
    Show();
}

void LevelCompleteSummary::OnFrame() {
    // The count follows credits that land while the screen is up, too.
    to_ = PlayerState::GetInt("TotalCoins");
    // Going from 100 to 300 with countSeconds at 2, one second gives f = 0.5 and shows 200. A
    // countSeconds of 0 or less jumps to the end and avoids the division.
    const double f = countSeconds > 0 ? std::clamp((Time::unscaledTime() - since_) / countSeconds, 0.0, 1.0) : 1.0;
    const int now = static_cast<int>(std::lround(from_ + (static_cast<double>(to_) - from_) * f));
    if (now == shown_) return;
    shown_ = now;
    Show();
}

void LevelCompleteSummary::Show() {
    if (Text* t = gameObject().GetComponent<Text>()) t->SetText(Lines(seconds_, shown_, from_, to_, gift_));
}

REGISTER_COMPONENT(LevelCompleteMessage, nextLevelText, lastLevelText);
REGISTER_COMPONENT(LevelCompleteSummary, countSeconds);

}  // namespace gw
