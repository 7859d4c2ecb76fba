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

}  // namespace gw
