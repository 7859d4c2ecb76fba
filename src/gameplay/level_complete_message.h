#pragma once
// The level-complete screen's line under its title: it says what Next does, which is the next level, or
// after the last level the same one again.
#include <string>

#include "platform/core/behaviour.h"

namespace gw {

class LevelCompleteMessage : public Behaviour {
public:
    std::string nextLevelText = "Well done! Tap Next for the next level.";
    std::string lastLevelText = "Every level done! Next plays this one again.";

    // True when Next has no further level to go to (as GameplayScreensHandler::NextLevelButtonPressed).
    static bool OnLastLevel();

    void OnEnable() override;
};

// The level-complete screen's figures: the level's time, the coins counting up from what the player had
// when the level began to the new total (with what the level earned), and the card gift's message when a
// card was picked.
class LevelCompleteSummary : public Behaviour {
public:
    float countSeconds = 1.2f;  // unscaled: the screen keeps the game slowed

    // "m:ss" of a level time in seconds.
    static std::string TimeText(double seconds);
    // The screen's lines for these figures, with the coin count at `shown`.
    static std::string Lines(double seconds, int shown, int from, int to, const std::string& gift);

    void OnEnable() override;
    void OnFrame() override;
    int shownCoins() const { return shown_; }
    int finalCoins() const { return to_; }

private:
    void Show();
    double seconds_ = 0;
    int from_ = 0, to_ = 0, shown_ = 0;
    double since_ = 0;
    std::string gift_;
};

}  // namespace gw
