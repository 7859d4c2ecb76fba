#pragma once
// Plays one level of the gameplay scene: answers the level-start panel and the instruction pop-ups, drives
// to the shown waypoints and bays, presses the HUD buttons the mission asks for and works the machines'
// sticks. Tasks are checked against what the scene shows; each finished one is reported once.
#include <functional>
#include <string>
#include <vector>

#include "app/autopilot/driver.h"
#include "app/autopilot/hands.h"
#include "platform/core/link.h"

namespace gw {

class GameObject;
class GamePlayController;
class PracticeLevelScript;
class VehicleController;

namespace autopilot {

class MissionPlayer {
public:
    using Report = std::function<void(const std::string& task, double levelSeconds)>;
    // A moment worth a picture that is not the end of a task: driving at speed, a machine at work. Each
    // is told once per level.
    using Moment = std::function<void(const std::string& what)>;
    MissionPlayer(int level, Hands& hands, Report report, Moment moment = {});

    // One frame, after the game's hooks. True once the level-complete screen is shown.
    bool Frame(double unscaledNow, double gameNow);
    int level() const { return level_; }
    // The task being worked on, for the stuck line.
    std::string currentTask() const;
    double levelSeconds(double gameNow) const { return gameNow - start_; }

private:
    struct Task {
        std::string name;
        std::function<bool()> done;
    };
    void BuildTasks();
    bool Dialogs(double now);
    void Play(double now);
    void DriveTo(const DriveGoal& goal);
    void StopDriving();
    void ParkIn(GameObject& bay, bool reverse);
    bool Tap(GameObject* button, double now);
    GameObject* NextWaypoint() const;
    GameObject* ShownBay(int index) const;

    // The machines' work: a sequence of joint poses reached through the two sticks.
    struct JointTarget {
        std::string joint;  // object path
        int axis;           // 0: local x angle, 1: local y angle
        int stick;          // 0: left stick, 1: right stick
        int stickAxis;      // 0: horizontal, 1: vertical
        float angle;
    };
    struct WorkStep {
        std::vector<JointTarget> pose;
        std::function<bool()> until;  // hold the pose until this holds; none: until the pose is reached
        double timeout = 12;          // game seconds, then the cycle starts over
    };
    void BuildWork();
    bool Work(double now);
    void LiftSticks();

    std::vector<WorkStep> work_;
    std::string sticks_[2];
    std::size_t workStep_ = 0;
    double workStepSince_ = -1;

    void WorkMoment(double now);

    int level_;
    Hands& hands_;
    Report report_;
    Moment moment_;
    bool droveMoment_ = false;
    bool workMoment_ = false;
    double start_ = -1;
    double nextTap_ = 0;
    double popUpSince_ = -1;
    std::vector<Task> tasks_;
    std::size_t taskIndex_ = 0;
    bool cardTurned_ = false;
    bool switched_ = false;  // a vehicle was picked in the switch panel
    // The bay parking manoeuvre: where it lines up before going in.
    int parkStage_ = 0;
    Link<GameObject> parkBay_;
    double redSince_ = -1;  // game time a red light began to hold the vehicle
    // Pushing against a house or a fence gets nowhere: the vehicle backs off the other way for a moment.
    double blockedSince_ = -1;  // game time the pedal began to push a vehicle that does not move
    double unstickUntil_ = -1;  // game time the backing off ends
    bool unstickForward_ = false;
    bool unstickLeft_ = false;
    double nextTrace_ = 0;     // game time of the next trace line
    double nextTapTrace_ = 0;  // unscaled time of the next line about a covered button
};

}  // namespace autopilot
}  // namespace gw
