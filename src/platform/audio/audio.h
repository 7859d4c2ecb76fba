#pragma once
// Sound. Clips are assets/sounds/<name>.wav (16-bit PCM, mono). Game code asks for one-shots and for
// keyed loops that it keeps alive while something is going on (an engine running, a ram moving); the
// mixer plays them through OpenAL in windowed runs and only keeps their state in headless runs (muted),
// so tests read what plays when from mixer() without a sound card.
//
// World sounds and music pause with the game: on a pause screen (time scale below 0.5) and while a
// full-screen ad or the platform pauses the engine. UI sounds still play on a pause screen, not during an
// ad. Volumes for effects (world and UI) and music are the player's settings, 0..1.
#include <string>
#include <vector>

namespace gw {

enum class SoundKind { World, Ui, Music };

struct PlayingSound {
    std::string clip;
    std::string key;  // the loop's key; empty for a one-shot
    SoundKind kind = SoundKind::World;
    float gain = 1;  // before the volume settings
    float pitch = 1;
    bool loop = false;
};

struct MixerState {
    bool muted = true;         // no sound device (headless runs, or none could be opened)
    bool worldPaused = false;  // world sounds and music held
    bool allPaused = false;    // everything held (an ad, the app in the background)
    float effectsVolume = 1;
    float musicVolume = 1;
    std::vector<PlayingSound> sounds;

    // Whether that clip is playing (as a one-shot or a loop) and not held by a pause.
    bool audible(const std::string& clip) const;
    bool has(const std::string& clip) const;
};

struct Audio {
    static void PlayOneShot(const std::string& clip, SoundKind kind = SoundKind::World, float gain = 1,
                            float pitch = 1);
    // Keeps the loop of that key playing this frame with these settings; a loop not kept for a frame
    // stops (so a cue that stops being true goes quiet without a matching call).
    static void KeepLoop(const std::string& key, const std::string& clip, SoundKind kind = SoundKind::World,
                         float gain = 1, float pitch = 1);
    static void SetVolumes(float effects, float music);
    static MixerState mixer();
    // Drops every sound and the volumes (tests).
    static void Reset();
};

}  // namespace gw
