#pragma once
// The built-in player behind --autopilot. It plays as a person would: it looks at the scene (which
// dialog is open, where the next waypoint or bay is, how the machine's joints stand) and answers only with
// player input through Hands — taps on buttons, fingers on the pedals and sticks, the back key. It prints
// one line per finished task and per level and a summary, and quits the game when it is done or stuck.
#include <chrono>
#include <memory>
#include <string>

#include "app/autopilot/hands.h"
#include "platform/core/system.h"

namespace gw {

class GameObject;

namespace autopilot {

class MissionPlayer;

struct Plan {
    int firstLevel = 0;
    int lastLevel = 5;
    // --scene Gameplay: play the stored level once, then stop.
    bool singleLevel = false;
    // A folder for a screenshot at each finished task and level; empty: none.
    std::string shots;
};

class Autopilot : public EngineSystem {
public:
    explicit Autopilot(Plan plan);
    ~Autopilot() override;

    void OnRender() override;
    void OnSceneLoaded(Scene& scene) override;
    void OnQuit() override;

    // 0 when every planned mission was completed, else 1.
    int exitStatus() const { return completed_ == planned() && !stuck_ ? 0 : 1; }
    bool finished() const { return finished_; }

    // No progress for this long (game seconds, or unscaled seconds when the game is slowed) is stuck.
    static constexpr double kStuckGameSeconds = 240;
    static constexpr double kStuckUnscaledSeconds = 480;

private:
    int planned() const { return plan_.singleLevel ? 1 : plan_.lastLevel - plan_.firstLevel + 1; }
    // Notices, the daily reward, the rating prompt and exit dialogs, wherever they open; true while one is.
    bool CloseDialogs();
    void Menus();
    void Gameplay();
    void CheckStuck();
    bool TapWhenReady(GameObject* button);
    void Progress(const std::string& what);
    // extra: a moment between the task shots (a letter after the last shot's number keeps the names of the
    // task shots as they were).
    void Shot(int level, const std::string& what, char extra = 0);
    void Finish(const std::string& reason);
    double gameTime() const;
    double unscaledTime() const;

    Plan plan_;
    Hands hands_;
    std::unique_ptr<MissionPlayer> mission_;
    int nextLevel_ = 0;  // the level to play next
    int completed_ = 0;
    bool finished_ = false;
    bool stuck_ = false;
    bool claimed_ = false;  // the daily reward of this scene visit
    bool levelPicked_ = false;
    bool waitingForNextScene_ = false;  // a level was completed in this scene
    bool popUpShot_ = false;            // the level's first pop-up was saved
    bool completeShot_ = false;         // the level-complete screen was saved
    double completedAt_ = 0;            // unscaled time the level in this scene was completed
    double finishAfterShot_ = -1;       // unscaled time the last level was completed, waiting for its shot
    double sceneSince_ = 0;             // unscaled time the scene became active
    double nextAction_ = 0;
    double nextTrace_ = 0;  // unscaled time before which no new tap is made
    double progressGame_ = 0, progressUnscaled_ = 0;
    std::string waitingFor_ = "the main menu";
    std::chrono::steady_clock::time_point wallStart_;
    int shotCount_ = 0;
    int quitIn_ = 0;  // frames left before the quit once finished
};

}  // namespace autopilot
}  // namespace gw
