#include "app/autopilot/mission_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/autopilot/scene_view.h"
#include "gameplay/game_play_controller.h"
#include "gameplay/practice_level_script.h"
#include "gameplay/traffic_lights.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/sky/sky_manager.h"
#include "platform/ui/button.h"
#include "platform/vehicle/vehicle_controller.h"

namespace gw::autopilot {
namespace {

constexpr double kTapGap = 0.35;      // unscaled seconds between two taps, so pop-ups can settle
constexpr double kReadPopUp = 0.4;    // a pop-up is read this long before OK
constexpr float kBayApproach = 14;    // metres in front of a bay where the vehicle lines up
constexpr float kRedLightReach = 14;  // metres ahead at which a red lamp is obeyed
// A light that stays red this long (game seconds) is taken to be out of order and passed with care.
constexpr double kRedLightPatience = 20;
constexpr double kBlockedPatience = 2;  // game seconds of pushing without moving before backing off
constexpr double kBackOff = 2.5;        // game seconds of driving the other way, wheels turned the other way

PracticeLevelScript* Mission() {
    GamePlayController* c = GamePlayController::Registered();
    if (!c || c->levelNo < 0 || c->levelNo >= c->trainingLevel.count()) return nullptr;
    return c->trainingLevel[c->levelNo].get();
}

GameObject* Entry(const Array<Link<GameObject>>& list, int i) {
    if (i < 0 || i >= list.count()) return nullptr;
    return list[i].get();
}

bool ShownNow(const GameObject* g) {
    return g && !g->destroyed() && g->shownInHierarchy();
}

bool CompleteScreen() {
    return IsShown("Screens/GameCompleteScreen");
}

bool StageDone() {
    PracticeLevelScript* m = Mission();
    return CompleteScreen() || (m && m->completed);
}

bool RouteDone() {
    PracticeLevelScript* m = Mission();
    if (!m || m->wayPoints.count() == 0) return false;
    for (int i = 0; i < m->wayPoints.count(); ++i)
        if (GameObject* w = m->wayPoints[i].get(); w && !w->destroyed()) return false;
    return true;
}

int TaskCount() {
    PracticeLevelScript* m = Mission();
    return m ? m->taskCount : 0;
}

// The bay's own trigger box: the object itself or the first child with a box collider.
const BoxCollider* BayBox(const GameObject& bay) {
    if (auto* b = bay.GetComponent<BoxCollider>()) return b;
    for (Transform* c : bay.transform().children())
        if (auto* b = c->gameObject().GetComponent<BoxCollider>()) return b;
    return nullptr;
}

Vec3 Flat(Vec3 v) {
    float len = std::hypot(v.x, v.z);
    return len < 1e-4f ? Vec3{0, 0, 1} : Vec3{v.x / len, 0, v.z / len};
}

Pose PoseOf(const VehicleController& v) {
    Pose p;
    const Transform& t = v.transform();
    p.position = t.position();
    p.forward = Flat(t.forward());
    p.right = Flat(t.right());
    p.speed = v.forwardSpeed();
    p.steerAngle = v.steerAngle();
    p.maxSteerAngle = v.maxSteerAngle;
    p.wheelBase = v.wheelBase;
    return p;
}

// A traffic light ahead of the vehicle, near its path, whose red lamp is lit.
bool RedLightAhead(const Pose& pose, bool reverse) {
    Engine* engine = Engine::TryGet();
    if (!engine) return false;
    for (TrafficLights* light : engine->scene().FindAll<TrafficLights>()) {
        bool red = false;
        for (int i = 0; i < light->lightObjects.count(); ++i)
            if (GameObject* lamp = light->lightObjects[i].get();
                lamp && lamp->shownInHierarchy() && lamp->name().find("Red") != std::string::npos)
                red = true;
        if (!red) continue;
        Vec3 d = light->transform().position() - pose.position;
        float ahead = (d.x * pose.forward.x + d.z * pose.forward.z) * (reverse ? -1.f : 1.f);
        float side = d.x * pose.right.x + d.z * pose.right.z;
        if (ahead > 3 && ahead < kRedLightReach && std::fabs(side) < 9) return true;
    }
    return false;
}

}  // namespace

MissionPlayer::MissionPlayer(int level, Hands& hands, Report report, Moment moment)
    : level_(level), hands_(hands), report_(std::move(report)), moment_(std::move(moment)) {
    BuildTasks();
    BuildWork();
}

void MissionPlayer::BuildTasks() {
    auto bayDone = [](int n) { return [n] { return TaskCount() >= n || StageDone(); }; };
    switch (level_) {
        case 0:
            tasks_ = {{"drove the route", [] { return RouteDone() || TaskCount() >= 1; }},
                      {"parked nose-in", bayDone(1)},
                      {"reversed into the second bay", bayDone(3)},
                      {"turned the lights on", StageDone}};
            break;
        case 1:
            tasks_ = {{"drove the route", [] { return RouteDone() || StageDone(); }},
                      {"parked nose-in", StageDone}};
            break;
        case 2:
            tasks_ = {
                {"drove to the dealer", [] { return RouteDone() || StageDone(); }},
                {"parked at the dealer", [] { return IsShown("Canvas/StoreButton") || StageDone(); }},
                {"bought the backhoe", [] { return IsShown("Canvas/SwitchVehicleButton") || StageDone(); }},
                {"switched to the backhoe", StageDone}};
            break;
        case 3:
            tasks_ = {{"parked nose-in", bayDone(1)},
                      {"reversed onto the site",
                       [] {
                           PracticeLevelScript* m = Mission();
                           return (m && ShownNow(Entry(m->parkingObj, 2))) || StageDone();
                       }},
                      {"dug and dumped four loads", StageDone}};
            break;
        case 4:
            tasks_ = {{"hooked the drain pipe",
                       [] {
                           PracticeLevelScript* m = Mission();
                           return (m && ShownNow(Entry(m->parkingObj, 2))) ||
                                  IsShown("ConstructionSite/Trench/LaidPipe") || StageDone();
                       }},
                      {"laid the pipe in the trench",
                       [] { return IsShown("ConstructionSite/Trench/LaidPipe") || StageDone(); }},
                      {"switched vehicle", StageDone}};
            break;
        case 5:
            tasks_ = {{"drove to the building-material store", [] { return RouteDone() || StageDone(); }},
                      {"parked at the store", [] { return IsShown("Canvas/StoreButton") || StageDone(); }},
                      {"bought a pipe load", [] { return IsShown("Canvas/CraneControls") || StageDone(); }},
                      {"loaded the pipes onto the flatbed", StageDone}};
            break;
        default:
            tasks_ = {{"completed the stage", StageDone}};
            break;
    }
}

std::string MissionPlayer::currentTask() const {
    if (taskIndex_ < tasks_.size()) return tasks_.at(taskIndex_).name;
    return "the level-complete screen";
}

bool MissionPlayer::Frame(double now, double gameNow) {
    if (start_ < 0) start_ = gameNow;
    while (taskIndex_ < tasks_.size() && tasks_.at(taskIndex_).done()) {
        report_(tasks_.at(taskIndex_).name, gameNow - start_);
        ++taskIndex_;
    }
    if (CompleteScreen()) {
        // The game says the stage is done, whether or not every task was seen to finish.
        hands_.LiftAll();
        return true;
    }
    if (Dialogs(now)) {
        StopDriving();
        LiftSticks();
        return false;
    }
    Play(now);
    return false;
}

bool MissionPlayer::Tap(GameObject* button, double now) {
    if (!button || now < nextTap_ || hands_.tapping()) return false;
    if (!IsPressable(*button) || !OnTopAtCenter(*button)) {
        if (std::getenv("GW_AUTOPILOT_TRACE") && now >= nextTapTrace_) {
            nextTapTrace_ = now + 1;
            std::fprintf(stderr, "autopilot trace: %s not pressable (%d) or covered by %s\n",
                         button->path().c_str(), IsPressable(*button) ? 1 : 0,
                         FrontAt(ScreenCenter(*button)).c_str());
        }
        return false;
    }
    if (!hands_.Tap(*button)) return false;
    nextTap_ = now + kTapGap;
    return true;
}

// Pop-ups and panels that wait for the player come first; while one is open nothing else is done.
bool MissionPlayer::Dialogs(double now) {
    if (IsShown("Screens/PauseScreen")) {
        Tap(Shown("Screens/PauseScreen/ResumeButton"), now);
        return true;
    }
    if (IsShown("Screens/GameFailScreen")) {
        Tap(Shown("Screens/GameFailScreen/RestartButton"), now);
        return true;
    }
    if (IsShown("CardScreen")) {
        // The gift after a level: turn a card, then leave with Done.
        if (!cardTurned_) {
            for (const char* card : {"CardScreen/Card0", "CardScreen/Card1", "CardScreen/Card2"})
                if (Tap(Shown(card), now)) {
                    cardTurned_ = true;
                    break;
                }
        } else {
            Tap(Shown("CardScreen/DoneButton"), now);
        }
        return true;
    }
    if (GameObject* start = Shown("Canvas/LevelStartPanel")) {
        Tap(PressableButtonUnder(*start), now);
        return true;
    }
    GameObject* ok = Shown("Canvas/InstructionPopUp/OkButton");
    if (ok && OnTopAtCenter(*ok)) {
        if (popUpSince_ < 0) popUpSince_ = now;
        if (now - popUpSince_ >= kReadPopUp && Tap(ok, now)) popUpSince_ = -1;
        return true;
    }
    // A pop-up under another panel waits until that panel is dealt with.
    if (!ok) popUpSince_ = -1;
    if (GameObject* cam = Shown("Canvas/CamOptionPanel")) {
        Tap(PressableButtonUnder(*cam), now);
        return true;
    }
    for (const char* path : {"Canvas/PurchasePopUpVehicle", "Canvas/PurchasePopUpPipes"}) {
        if (GameObject* p = Shown(path)) {
            GameObject* yes = nullptr;
            for (GameObject* b :
                 ShownButtonsNamed({"YesButton", "BuyButton", "ConfirmButton", "PurchaseButton"}))
                if (b->transform().IsChildOf(&p->transform())) yes = b;
            if (yes && !OnTopAtCenter(*yes)) {
                // Opened behind the store panel: close the store to reach it, as a player would.
                for (const char* close :
                     {"Canvas/DealerStore/CloseButton", "Canvas/MaterialStore/CloseButton"})
                    if (Tap(Shown(close), now)) return true;
            }
            Tap(yes ? yes : PressableButtonUnder(*p), now);
            return true;
        }
    }
    for (const char* path : {"Canvas/DealerStore", "Canvas/MaterialStore"}) {
        if (GameObject* store = Shown(path)) {
            Tap(PressableButtonUnder(*store), now);
            return true;
        }
    }
    if (GameObject* panel = Shown("Canvas/VehicleSwitchPanel")) {
        GameObject* pick = Shown(level_ == 2 ? "Canvas/VehicleSwitchPanel/BackhoeButton"
                                             : "Canvas/VehicleSwitchPanel/CraneTruckButton");
        if (!switched_ && Tap(pick && IsPressable(*pick) ? pick : PressableButtonUnder(*panel), now))
            switched_ = true;
        else if (switched_)
            Tap(Shown("Canvas/SwitchVehicleButton"), now);  // still open: the button closes it
        return true;
    }
    return false;
}

// Joint poses of a work cycle, as the sticks reach them: the excavator's swing and boom on the left stick,
// its arm and bucket on the right; the crane's luff and slew on the left, its second joint on the right.
void MissionPlayer::BuildWork() {
    const std::string upper = "Vehicles/Backhoe/Upper";
    auto dig = [upper](float swing, float boom, float arm, float hand) {
        return std::vector<JointTarget>{{upper, 1, 0, 0, swing},
                                        {upper + "/Boom", 0, 0, 1, boom},
                                        {upper + "/Boom/Arm", 0, 1, 1, arm},
                                        {upper + "/Boom/Arm/Bucket", 0, 1, 0, hand}};
    };
    const std::string earth = upper + "/Boom/Arm/Bucket/Earth";
    if (level_ == 3) {
        sticks_[0] = "Canvas/ExcavatorControls/BoomSwingStick";
        sticks_[1] = "Canvas/ExcavatorControls/ArmBucketStick";
        // Out over the pit, down into it until the bucket is full, curl and lift, swing to the dump
        // area until the earth is thrown out, back.
        // The bucket starts each load lifted clear of the pit, so going down into it is always an entry.
        work_ = {{dig(0, 330, 60, 70), {}, 8},
                 {dig(0, 0, 40, 20), {}, 8},
                 {dig(0, 18, 55, 20), [earth] { return IsShown(earth); }, 16},
                 {dig(0, 330, 60, 70), {}, 8},
                 {dig(270, 330, 60, 70), [earth] { return !IsShown(earth); }, 12},
                 {dig(0, 330, 60, 70), {}, 10}};
    } else if (level_ == 4) {
        sticks_[0] = "Canvas/ExcavatorControls/BoomSwingStick";
        sticks_[1] = "Canvas/ExcavatorControls/ArmBucketStick";
        // Down onto the pipe until it is hooked, lift, a quarter turn left over the trench and lower it
        // into the cut.
        work_ = {{dig(0, 0, 60, 20), {}, 8},
                 {dig(0, 12, 70, 20), [] { return !IsShown("ConstructionSite/Trench/DrainPipe"); }, 12},
                 {dig(0, 340, 60, 70), {}, 8},
                 {dig(270, 340, 50, 70), {}, 12},
                 {dig(270, 10, 45, 70), [] { return IsShown("ConstructionSite/Trench/LaidPipe"); }, 10}};
    } else if (level_ == 5) {
        sticks_[0] = "Canvas/CraneControls/CraneStick";
        sticks_[1] = "Canvas/CraneControls/CraneSecondStick";
        const std::string first = "Vehicles/CraneTruck/Crane/FirstPart";
        // Boom up and jib down, slew over the pipe load until it hangs from the hook, slew back over the bed.
        work_ = {{{{first, 0, 0, 1, 330}, {first + "/SecondPart", 0, 1, 1, 60}}, {}, 10},
                 {{{first, 1, 0, 0, 90}}, [] { return !IsShown("ConstructionSite/PipeCargo"); }, 12},
                 {{{first, 1, 0, 0, 180}}, [] { return StageDone(); }, 12}};
    }
}

void MissionPlayer::LiftSticks() {
    hands_.Lift(Finger::LeftStick);
    hands_.Lift(Finger::RightStick);
}

// One frame of the work cycle: each stick axis is pushed in proportion to how far its joint still has to
// turn, and the next step begins once the pose is reached (or its condition holds).
bool MissionPlayer::Work(double now) {
    if (work_.empty()) return false;
    GameObject* sticks[2] = {Shown(sticks_[0]), Shown(sticks_[1])};
    if (!sticks[0] && !sticks[1]) return false;
    if (workStepSince_ < 0) workStepSince_ = now;
    const WorkStep& step = work_.at(workStep_);
    Vec2 axes[2] = {};
    bool reached = true;
    for (const JointTarget& t : step.pose) {
        GameObject* joint = Engine::Get().scene().FindPath(t.joint);
        if (!joint) return false;
        Vec3 e = joint->transform().localEulerAngles();
        float err = std::remainder(t.angle - (t.axis == 0 ? e.x : e.y), 360.0f);
        if (std::fabs(err) > 0.5f) reached = false;
        float v = std::fabs(err) <= 0.3f ? 0 : std::clamp(err / 6.0f, -1.0f, 1.0f);
        (t.stickAxis == 0 ? axes[t.stick].x : axes[t.stick].y) = v;
    }
    if (std::getenv("GW_AUTOPILOT_TRACE") && now >= nextTrace_) {
        nextTrace_ = now + 1;
        std::string angles;
        for (const JointTarget& t : step.pose)
            if (GameObject* j = Engine::Get().scene().FindPath(t.joint)) {
                Vec3 e = j->transform().localEulerAngles();
                char buf[48];
                std::snprintf(buf, sizeof buf, " %.1f->%.1f", t.axis == 0 ? e.x : e.y, t.angle);
                angles += buf;
            }
        std::fprintf(stderr, "autopilot trace: t=%.1f work step %zu%s sticks (%.2f %.2f) (%.2f %.2f)\n", now,
                     workStep_, angles.c_str(), axes[0].x, axes[0].y, axes[1].x, axes[1].y);
    }
    WorkMoment(now);
    bool done = step.until ? step.until() : reached;
    bool late = now - workStepSince_ > step.timeout;
    if (done || late) {
        // A condition that never came: start the cycle over; a pose not quite reached: go on.
        workStep_ = (late && !done && step.until) ? 0 : (workStep_ + 1) % work_.size();
        workStepSince_ = now;
    }
    for (int i = 0; i < 2; ++i) {
        Vec2 a = axes[i];
        float len = a.length();
        if (len > 1) a = a / len;
        if (len == 0)
            hands_.Lift(i == 0 ? Finger::LeftStick : Finger::RightStick);
        else
            hands_.Stick(i == 0 ? Finger::LeftStick : Finger::RightStick, sticks[i], a);
    }
    return true;
}

// Part way through the step that shows the machine's work best: the bucket filling down in the
// pit, the pipe swung over the trench, the pipe load hanging from the crane's hook.
void MissionPlayer::WorkMoment(double now) {
    if (workMoment_ || !moment_) return;
    struct At {
        int level;
        std::size_t step;
        double after;  // game seconds into the step
        const char* what;
    };
    static const At kAt[] = {{3, 2, 1.2, "digging with the backhoe"},
                             {4, 3, 0.3, "laying the pipe"},
                             {5, 2, 1.0, "loading the pipes with the crane"}};
    for (const At& a : kAt)
        if (a.level == level_ && a.step == workStep_ && now - workStepSince_ >= a.after) {
            workMoment_ = true;
            moment_(a.what);
        }
}

GameObject* MissionPlayer::NextWaypoint() const {
    PracticeLevelScript* m = Mission();
    if (!m) return nullptr;
    for (int i = 0; i < m->wayPoints.count(); ++i)
        if (GameObject* w = m->wayPoints[i].get(); ShownNow(w)) return w;
    return nullptr;
}

GameObject* MissionPlayer::ShownBay(int index) const {
    PracticeLevelScript* m = Mission();
    if (!m) return nullptr;
    GameObject* bay = Entry(m->parkingObj, index);
    if (!ShownNow(bay) || !BayBox(*bay)) return nullptr;
    return bay;
}

void MissionPlayer::Play(double now) {
    // After dark the headlights go on, as a player would put them on; level 0 asks for them as a task.
    if (level_ != 0) {
        VehicleController* v = VehicleController::Player();
        SkyManager* sky = Engine::Get().scene().FindFirst<SkyManager>();
        GameObject* lights = Shown("Canvas/Dashboard/LightsButton");
        if (v && !v->headlightsOn && sky && sky->daylight() < 0.5f && lights && IsPressable(*lights) &&
            Tap(lights, now))
            return;
    }
    // HUD buttons the mission asks for.
    if (level_ == 0 && IsShown("Canvas/TurnOnLightPanel")) {
        StopDriving();
        Tap(Shown("Canvas/Dashboard/LightsButton"), now);
        return;
    }
    if ((level_ == 2 || level_ == 5) && IsShown("Canvas/StoreButton") &&
        !IsShown("Canvas/SwitchVehicleButton")) {
        StopDriving();
        Tap(Shown("Canvas/StoreButton"), now);
        return;
    }
    if ((level_ == 2 || level_ == 4) && IsShown("Canvas/SwitchVehicleButton") && !switched_ && !StageDone()) {
        StopDriving();
        Tap(Shown("Canvas/SwitchVehicleButton"), now);
        return;
    }

    // Work: the digging after the machine is on its site, the pipe from the start, the crane after the
    // pipe load is bought.
    const bool workTime = (level_ == 3 && taskIndex_ >= 2) ||
                          (level_ == 4 && !IsShown("ConstructionSite/Trench/LaidPipe")) ||
                          (level_ == 5 && IsShown("Canvas/CraneControls"));
    if (workTime && !StageDone()) {
        StopDriving();
        if ((level_ == 3 || level_ == 4) && !IsShown("Canvas/ExcavatorControls")) {
            // The work controls come through the mode buttons.
            if (!Tap(Shown("Canvas/ModeButtons/WorkModeButton"), now))
                Tap(Shown("Canvas/ModeButtons/CraneModeButton"), now);
            return;
        }
        if (Work(Engine::Get().time())) return;
    }
    LiftSticks();

    // Driving: the next waypoint, else the bay the level shows.
    if (GameObject* w = NextWaypoint()) {
        parkStage_ = 0;
        DriveGoal goal;
        goal.path = {w->transform().position()};
        goal.stopRadius = 0;  // drive through it
        goal.arrive = 14;
        DriveTo(goal);
        return;
    }
    const bool reverseBay = level_ == 0 || level_ == 3;
    if (GameObject* bay = ShownBay(0)) {
        ParkIn(*bay, false);
        return;
    }
    if (GameObject* bay = ShownBay(1)) {
        ParkIn(*bay, reverseBay);
        return;
    }
    StopDriving();
}

// Lines up in front of the bay, then drives (or reverses) straight in. The bay's long side is its axis;
// the entry is the end nearer to the vehicle when the manoeuvre begins.
void MissionPlayer::ParkIn(GameObject& bay, bool reverse) {
    VehicleController* v = VehicleController::Player();
    const BoxCollider* box = BayBox(bay);
    if (!v || !box) return;
    const Transform& t = box->gameObject().transform();
    Vec3 centre = t.TransformPoint(box->center);
    Vec3 scale = t.lossyScale();
    bool alongZ = std::fabs(box->size.z * scale.z) >= std::fabs(box->size.x * scale.x);
    Vec3 axis = Flat(alongZ ? t.forward() : t.right());
    Vec3 pos = v->transform().position();
    if (parkBay_.get() != &bay) {
        parkBay_ = &bay;
        parkStage_ = 0;
    }
    // The bay's axis points from its entry into it.
    Vec3 toVehicle = pos - centre;
    if (parkStage_ == 0 && toVehicle.x * axis.x + toVehicle.z * axis.z > 0) axis = axis * -1.f;
    Vec3 entry = centre - axis * 3.f;
    Vec3 lineUp = centre - axis * kBayApproach;

    // Already on the bay's axis, in front of it and facing the right way: go straight in.
    Vec3 fwd = Flat(v->transform().forward());
    float facing = fwd.x * axis.x + fwd.z * axis.z;
    float before = (centre.x - pos.x) * axis.x + (centre.z - pos.z) * axis.z;
    float lateral = std::fabs((pos.x - centre.x) * axis.z - (pos.z - centre.z) * axis.x);
    if (parkStage_ == 0 && lateral < 1.2f && before > 3 && (reverse ? facing < -0.97f : facing > 0.97f))
        parkStage_ = 1;

    DriveGoal goal;
    goal.arrive = 5;
    goal.slowRadius = 10;
    if (parkStage_ == 0) {
        // Nose-in: line up out in front, facing the bay. Reversing: pass the entry going away from the bay.
        goal.path = reverse ? std::vector<Vec3>{entry, centre - axis * (kBayApproach + 6)}
                            : std::vector<Vec3>{lineUp - axis * 6.f, lineUp};
        goal.stopRadius = 2.5f;
        goal.cruise = 16;
        Pedals p = Drive(PoseOf(*v), goal);
        if (p.arrived && v->speed() < 3) parkStage_ = 1;
        DriveTo(goal);
        return;
    }
    // Points every 2 m along the bay's axis from abreast of the vehicle: the pursuit then aims a few metres
    // along the axis and brings the body onto it (the bay fills only with the body inside its lines).
    goal.path.clear();
    for (float at = std::min(-before, -3.0f); at < 0.5f; at += 2.0f) goal.path.push_back(centre + axis * at);
    goal.path.push_back(centre + axis * 0.5f);
    goal.reverse = reverse;
    goal.cruise = 6;
    goal.arrive = 4;
    goal.stopRadius = 0.5f;
    DriveTo(goal);
}

void MissionPlayer::DriveTo(const DriveGoal& wanted) {
    VehicleController* v = VehicleController::Player();
    if (!v) return;
    Pose pose = PoseOf(*v);
    DriveGoal goal = wanted;
    double now = Engine::Get().time();
    if (RedLightAhead(pose, goal.reverse)) {
        if (redSince_ < 0) redSince_ = now;
        if (now - redSince_ < kRedLightPatience) goal.stop = true;
    } else {
        redSince_ = -1;
    }
    Pedals p = Drive(pose, goal);
    // A picture of the drive once the vehicle is well under way on the road.
    if (!droveMoment_ && moment_ && !goal.reverse && pose.speed > 15 && now - start_ > 4) {
        droveMoment_ = true;
        moment_("driving");
    }
    if (now < unstickUntil_) {
        p = Pedals{};
        p.throttle = unstickForward_;
        p.brake = !unstickForward_;
        p.left = unstickLeft_;
        p.right = !unstickLeft_;
    } else {
        // At a standstill a held throttle or brake means "go" (the brake reverses from rest).
        bool held = v->body() && v->body()->isKinematic;
        bool pushing = !goal.stop && !held && std::fabs(pose.speed) < 0.5f && (p.throttle || p.brake);
        if (!pushing) {
            blockedSince_ = -1;
        } else if (blockedSince_ < 0) {
            blockedSince_ = now;
        } else if (now - blockedSince_ > kBlockedPatience) {
            unstickUntil_ = now + kBackOff;
            unstickForward_ = !p.throttle;
            unstickLeft_ = pose.steerAngle > 0;  // backing off with the opposite lock turns it the wanted way
            blockedSince_ = -1;
        }
    }
    if (std::getenv("GW_AUTOPILOT_TRACE") && now >= nextTrace_) {
        nextTrace_ = now + 1;
        std::fprintf(
            stderr,
            "autopilot trace: t=%.1f pos=(%.1f %.1f) fwd=(%.2f %.2f) v=%.1f steer=%.1f goal=(%.1f %.1f)%s%s "
            "stage %d held %d pedals %d%d%d%d%d\n",
            now, pose.position.x, pose.position.z, pose.forward.x, pose.forward.z, pose.speed,
            pose.steerAngle, goal.path.empty() ? 0.f : goal.path.back().x,
            goal.path.empty() ? 0.f : goal.path.back().z, goal.reverse ? " reverse" : "",
            goal.stop ? " red" : "", parkStage_, v->body() && v->body()->isKinematic ? 1 : 0, p.throttle,
            p.brake, p.handbrake, p.left, p.right);
    }
    auto pedal = [](const char* path) { return Shown(path); };
    hands_.Hold(Finger::Throttle, p.throttle ? pedal("Canvas/DrivingControls/Throttle") : nullptr);
    hands_.Hold(Finger::Brake, p.brake ? pedal("Canvas/DrivingControls/Brake") : nullptr);
    hands_.Hold(Finger::Handbrake, p.handbrake ? pedal("Canvas/DrivingControls/Handbrake") : nullptr);
    hands_.Hold(Finger::SteerLeft, p.left ? pedal("Canvas/DrivingControls/SteerLeft") : nullptr);
    hands_.Hold(Finger::SteerRight, p.right ? pedal("Canvas/DrivingControls/SteerRight") : nullptr);
    // With the steering stick chosen on the Settings screen, the thumb pushes it to full lock instead.
    const GameObject* stick = pedal("Canvas/DrivingControls/SteerStick");
    const float steer = static_cast<float>(p.right) - static_cast<float>(p.left);
    if (stick && steer != 0)
        hands_.Stick(Finger::SteerStick, stick, {steer, 0});
    else
        hands_.Lift(Finger::SteerStick);
}

void MissionPlayer::StopDriving() {
    for (Finger f : {Finger::Throttle, Finger::Brake, Finger::Handbrake, Finger::SteerLeft,
                     Finger::SteerRight, Finger::SteerStick})
        hands_.Lift(f);
}

}  // namespace gw::autopilot
