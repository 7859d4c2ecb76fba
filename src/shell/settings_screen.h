#pragma once
// The player's settings: effects and music volume, graphics quality and a left-handed control layout,
// kept in the player state store and applied at every scene load. A fresh install plays at full volume
// on the high quality level with the driving pedals on the right.
//
// The settings screen is the SettingsPanel prefab, opened over the current screen by a SettingsOpener
// button (the main menu's and the pause screen's).
#include <optional>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace gw {

class Scene;

struct GameSettings {
    static constexpr const char* kEffectsVolumeKey = "SettingsEffectsVolume";
    static constexpr const char* kMusicVolumeKey = "SettingsMusicVolume";
    static constexpr const char* kQualityKey = "SettingsGraphicsQuality";  // "Low" or "High"
    static constexpr const char* kLeftHandedKey = "SettingsLeftHanded";

    static float effectsVolume();
    static float musicVolume();
    static bool highQuality();
    static bool leftHanded();
    static void SetEffectsVolume(float v);
    static void SetMusicVolume(float v);
    static void SetHighQuality(bool high);
    // A quality for this run only (--quality), over the stored one and not stored, until the player picks
    // one on the Settings screen; nullopt goes back to the stored one. Takes effect at the next scene load.
    static void SetQualityForRun(std::optional<bool> high);
    static void SetLeftHanded(bool left);
    // Volumes to the mixer and the quality to the renderer.
    static void Apply();
    // Mirrors the driving controls of the scene's HUD left to right (called at load when left-handed,
    // and on each change of hand).
    static void MirrorDrivingControls(Scene& scene);
};

class SettingsScreen : public Behaviour {
public:
    Link<Image> effectsFill;
    Link<Text> effectsValue;
    Link<Image> musicFill;
    Link<Text> musicValue;
    Link<Image> lowButton;
    Link<Image> highButton;
    Link<Image> rightHandButton;
    Link<Image> leftHandButton;

    void OnEnable() override { Refresh(); }
    void Refresh();

    void EffectsDown();
    void EffectsUp();
    void MusicDown();
    void MusicUp();
    void SetLowQuality();
    void SetHighQuality();
    void SetRightHanded();
    void SetLeftHanded();
    void Close();
};

class SettingsOpener : public Behaviour {
public:
    std::string prefab = "SettingsPanel";
    // Opens the settings over everything else (once: a second press while open does nothing).
    void Open();
};

}  // namespace gw
