/*
 * Makes the ad calls once at the start, then polls Escape each frame and gives a press to the
 * first taker: an open settings screen, then the exit dialog.
 */
#include "gameplay/game_play_scene_back_handler.h"

#include "ads/ad_initializer.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "shell/exit_dialogs.h"
#include "shell/settings_screen.h"

namespace gw {

void GamePlaySceneBackHandler::OnStart() {
    AdInitializer::HideBannerView();
    AdInitializer::ShowGamePlayStartAdd();
}

void GamePlaySceneBackHandler::OnFrame() {
    if (!Input::GetKeyDown(Key::Escape)) return;
    log::Info("Escape Button Pressed");
    if (SettingsScreen::CloseOpen(gameObject().scene())) return;
    // Reached only if no settings screen took the press. A new dialog is made when this finds none
    // to close, so one press never closes one and opens another.
    if (CloseOpenDialog(ExitDialogueInstance)) return;
    log::Info("Instantiating Exit Dialogue");
    ExitDialogueInstance = InstantiateDialog(ExitDialogue);
}

REGISTER_COMPONENT(GamePlaySceneBackHandler, ExitDialogue);

}  // namespace gw
