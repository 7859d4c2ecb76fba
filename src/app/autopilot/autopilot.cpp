#include "app/autopilot/autopilot.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "app/autopilot/mission_player.h"
#include "app/autopilot/scene_view.h"
#include "gameplay/game_play_controller.h"
#include "platform/adsdk/ad_simulation.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/screen_capture.h"

namespace gw::autopilot {
namespace {

constexpr double kSettle = 0.6;  // unscaled seconds a new scene is left to settle before the first tap
constexpr double kTapGap = 0.4;  // between two menu taps, so dialogs can slide in and out

void Say(const std::string& line) {
    std::printf("autopilot: %s\n", line.c_str());
    std::fflush(stdout);
}

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}

}  // namespace

Autopilot::Autopilot(Plan plan)
    : plan_(std::move(plan)), nextLevel_(plan_.firstLevel), wallStart_(std::chrono::steady_clock::now()) {}

Autopilot::~Autopilot() = default;

double Autopilot::gameTime() const {
    Engine* e = Engine::TryGet();
    return e ? e->time() : 0;
}

double Autopilot::unscaledTime() const {
    Engine* e = Engine::TryGet();
    return e ? e->unscaledTime() : 0;
}

void Autopilot::OnSceneLoaded(Scene&) {
    hands_.LiftAll();
    sceneSince_ = unscaledTime();
    claimed_ = false;
    levelPicked_ = false;
    waitingForNextScene_ = false;
    mission_.reset();
}

void Autopilot::OnRender() {
    Engine* engine = Engine::TryGet();
    if (!engine) return;
    if (finished_) {
        if (quitIn_ > 0 && --quitIn_ == 0) engine->RequestQuit();
        return;
    }
    hands_.EndFrame();
    const std::string& scene = engine->scene().name();
    if (scene == "Gameplay")
        Gameplay();
    else
        Menus();
    if (!finished_) CheckStuck();
}

void Autopilot::Shot(int level, const std::string& what, char extra) {
    if (plan_.shots.empty()) return;
    std::string name;
    for (char c : what) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '-')
            name += '-';
    }
    char prefix[32];
    if (extra)
        std::snprintf(prefix, sizeof prefix, "%02d%c-level%d-", shotCount_, extra, level);
    else
        std::snprintf(prefix, sizeof prefix, "%02d-level%d-", ++shotCount_, level);
    ScreenCapture::CaptureScreenshot(
        (std::filesystem::path(plan_.shots) / (prefix + name + ".png")).string());
}

void Autopilot::Progress(const std::string& what) {
    progressGame_ = gameTime();
    progressUnscaled_ = unscaledTime();
    waitingFor_ = what;
}

bool Autopilot::TapWhenReady(GameObject* button) {
    double now = unscaledTime();
    if (!button || now < nextAction_ || now - sceneSince_ < kSettle || hands_.tapping()) return false;
    if (!IsPressable(*button) || !OnTopAtCenter(*button)) {
        if (std::getenv("GW_AUTOPILOT_TRACE") && now >= nextTrace_) {
            nextTrace_ = now + 1;
            std::fprintf(stderr, "autopilot trace: %s not pressable (%d) or covered by %s\n",
                         button->path().c_str(), IsPressable(*button) ? 1 : 0,
                         FrontAt(ScreenCenter(*button)).c_str());
        }
        return false;
    }
    if (!hands_.Tap(*button)) return false;
    nextAction_ = now + kTapGap;
    return true;
}

// Outside the gameplay scene: close whatever notice or dialog is open, claim the daily reward, then go on
// towards the next level.
bool Autopilot::CloseDialogs() {
    auto inDialog = [](GameObject* g) {
        for (Transform* t = g->transform().parent(); t; t = t->parent())
            if (t->gameObject().name().find("Dialog") != std::string::npos) return true;
        return false;
    };
    if (!claimed_) {
        for (GameObject* claim : ShownButtonsNamed({"ClaimButton"})) {
            if (!inDialog(claim) || !IsPressable(*claim) || !OnTopAtCenter(*claim)) continue;
            if (TapWhenReady(claim)) {
                claimed_ = true;
                Say("claimed the daily reward");
            }
            return true;
        }
    }
    for (GameObject* close :
         ShownButtonsNamed({"NotNowButton", "OkButton", "DoneButton", "CloseButton", "NoButton"})) {
        if (!inDialog(close) || !IsPressable(*close) || !OnTopAtCenter(*close)) continue;
        const std::string& scene = Engine::Get().scene().name();
        bool exitDialog = close->name() == "NoButton" && close->path().find("Exit") != std::string::npos;
        if (exitDialog && (scene == "Gameplay" || scene == "MainMenu")) {
            // An exit dialog nobody asked for: the back key that opens it closes it again.
            double now = unscaledTime();
            if (now >= nextAction_ && !hands_.tapping()) {
                hands_.TapKey(Key::Escape);
                nextAction_ = now + kTapGap * 3;
            }
        } else {
            TapWhenReady(close);
        }
        return true;
    }
    return false;
}

// Outside the gameplay scene: close whatever notice or dialog is open, claim the daily reward, then go on
// towards the next level.
void Autopilot::Menus() {
    mission_.reset();
    if (CloseDialogs()) return;
    const std::string& scene = Engine::Get().scene().name();
    if (scene == "MainMenu") {
        TapWhenReady(Shown("Canvas/PlayButton"));
    } else if (scene == "LevelSelection") {
        std::string name = "Level" + std::to_string(nextLevel_);
        GameObject* button = nullptr;
        for (const char* style : {"SimpleButtons", "RoundButtons"})
            if (GameObject* b = Shown(std::string("Canvas/Levels/") + style + "/" + name)) button = b;
        if (!levelPicked_) {
            if (TapWhenReady(button)) levelPicked_ = true;
        } else {
            TapWhenReady(Shown("Canvas/NextButton"));
        }
    } else if (scene == "Store" || scene == "ProductPurchase") {
        TapWhenReady(Shown("Canvas/BackButton"));
    }
}

void Autopilot::Gameplay() {
    GamePlayController* c = GamePlayController::Registered();
    if (!c) return;
    if (CloseDialogs()) return;
    if (waitingForNextScene_) {
        // From the level-complete screen back to level selection, where the next level is picked.
        if (GameObject* home = Shown("Screens/GameCompleteScreen/HomeButton")) {
            if (!completeShot_ && IsPressable(*home) && OnTopAtCenter(*home) &&
                !adsdk::AdSimulation::Get().fullScreenShown()) {
                completeShot_ = true;
                Shot(nextLevel_ - 1, "level complete screen", 'a');
                return;
            }
            // Saved first when shots are asked for (a full-screen ad may still be in front of it).
            bool saved = completeShot_ || plan_.shots.empty() || unscaledTime() - completedAt_ > 30;
            if (finishAfterShot_ < 0 && saved) TapWhenReady(home);
        }
        if (finishAfterShot_ >= 0 && (completeShot_ || unscaledTime() - finishAfterShot_ > 30))
            Finish("done");
        return;
    }
    if (!mission_) {
        if (plan_.singleLevel && completed_ > 0) return Finish("done");
        if (!plan_.singleLevel && c->levelNo != nextLevel_) {
            // The game chose another level than planned (a replay): go home and pick the planned one.
            if (!TapWhenReady(Shown("Screens/PauseScreen/HomeButton")))
                TapWhenReady(Shown("Canvas/PauseButton"));
            return;
        }
        mission_ =
            std::make_unique<MissionPlayer>(c->levelNo, hands_, [this](const std::string& task, double t) {
                Say("level " + std::to_string(mission_->level()) + ": " + task + " (" + Seconds(t) + " s)");
                Progress(task);
                Shot(mission_->level(), task);
            }, [this](const std::string& what) {
                // Not a finished task: a letter after the last task's number.
                Shot(mission_->level(), what, what == "driving" ? 'c' : 'd');
            });
        Progress("level " + std::to_string(c->levelNo));
        popUpShot_ = false;
    }
    if (!popUpShot_)
        if (GameObject* ok = Shown("Canvas/InstructionPopUp/OkButton");
            ok && OnTopAtCenter(*ok) && !adsdk::AdSimulation::Get().fullScreenShown()) {
            popUpShot_ = true;
            Shot(c->levelNo, "first pop-up", 'b');
        }
    if (!mission_->Frame(unscaledTime(), gameTime())) return;
    const int level = mission_->level();
    Say("level " + std::to_string(level) + " completed (" + Seconds(mission_->levelSeconds(gameTime())) +
        " s)");
    Shot(level, "completed");
    ++completed_;
    nextLevel_ = level + 1;
    mission_.reset();
    // The level-complete path leaves the scene by itself (to the next level or to level selection).
    waitingForNextScene_ = true;
    completeShot_ = false;
    completedAt_ = unscaledTime();
    Progress("level " + std::to_string(nextLevel_));
    if (plan_.singleLevel || level >= plan_.lastLevel || completed_ >= planned()) {
        // With shots, the last level-complete screen is saved first (it shows a moment later).
        if (plan_.shots.empty())
            Finish("done");
        else
            finishAfterShot_ = unscaledTime();
    }
}

void Autopilot::CheckStuck() {
    double game = gameTime() - progressGame_;
    double unscaled = unscaledTime() - progressUnscaled_;
    if (game < kStuckGameSeconds && unscaled < kStuckUnscaledSeconds) return;
    std::string where =
        mission_ ? "level " + std::to_string(mission_->level()) + " at \"" + mission_->currentTask() + "\""
                 : "scene " + Engine::Get().scene().name() + " waiting for " + waitingFor_;
    Say("stuck in " + where + ": no progress for " + Seconds(game) + " s of game time (" + Seconds(unscaled) +
        " s unscaled)");
    stuck_ = true;
    Finish("stuck");
}

void Autopilot::Finish(const std::string& reason) {
    if (finished_) return;
    finished_ = true;
    if (reason != "done" && std::getenv("GW_AUTOPILOT_TRACE")) {
        // What the screen showed when it gave up.
        for (const char* root : {"Canvas", "Screens"})
            if (GameObject* c = Shown(root))
                for (Transform* t : c->transform().children())
                    if (t->gameObject().shownInHierarchy())
                        std::fprintf(stderr, "autopilot trace: shown %s\n", t->gameObject().path().c_str());
    }
    hands_.LiftAll();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    Say(std::to_string(completed_) + "/" + std::to_string(planned()) + " missions completed in " +
        Seconds(gameTime()) + " s of game time (" + Seconds(wall) + " s wall)");
    // A few more frames, so a screenshot asked for at the end is still drawn.
    quitIn_ = 3;
}

void Autopilot::OnQuit() {
    // The run ended some other way (--seconds, the window closed): say how far it got.
    if (!finished_) {
        stuck_ = true;
        std::string where = mission_ ? "level " + std::to_string(mission_->level()) + " at \"" +
                                           mission_->currentTask() + "\""
                                     : "waiting for " + waitingFor_;
        Say("stopped before the end, in " + where);
        Finish("stopped");
    }
}

}  // namespace gw::autopilot
