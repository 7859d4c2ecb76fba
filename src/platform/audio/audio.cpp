/*
 * Keeps a list of playing voices and mirrors it to OpenAL once per frame. PlayOneShot and KeepLoop
 * only edit the list; AudioSystem::OnRender updates the pause state, removes voices that are over
 * and lets Sync create, adjust, pause or start the sources. The list works the same without a
 * sound device, so mixer() reports what would be playing even in a muted run. Clips are read from
 * disk on first use and shared by all voices.
 */
#include "platform/audio/audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>

#include "platform/audio/wav.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/core/system.h"

namespace gw {

namespace {

// Phones mix a couple of dozen voices; past that a new one-shot replaces nothing and is dropped.
constexpr std::size_t kMaxVoices = 24;

struct Voice {
    PlayingSound sound;
    double endsAt = 0;  // unscaled seconds; loops never end on their own
    // Starts true so that a new loop survives the first frame's check.
    bool kept = true;
    // The OpenAL source; 0 until Sync creates one.
    unsigned source = 0;
};

struct Clip {
    // Means that loading was tried, not that it succeeded.
    bool loaded = false;
    double seconds = 0.5;  // a missing clip still takes a moment in the mixer state
    unsigned buffer = 0;
};

struct Mixer {
    std::vector<Voice> voices;
    std::map<std::string, Clip> clips;
    float effects = 1, music = 1;
    bool worldPaused = false, allPaused = false;
    bool device = false;
    std::filesystem::path folder;
};

Mixer& TheMixer() {
    static Mixer m;
    return m;
}

double Now() {
    Engine* e = Engine::TryGet();
    return e ? e->unscaledTime() : 0;
}

float Clean(float v, float fallback) {
    // std::clamp lets NaN through, so bad values are replaced before any clamping.
    return std::isfinite(v) ? v : fallback;
}

Clip& ClipOf(const std::string& name) {
    Mixer& m = TheMixer();
    Clip& c = m.clips[name];
    if (c.loaded) return c;
    // Set before reading, so a missing or broken file is reported once and not retried at each
    // play.
    c.loaded = true;
    // The folder is empty until an AudioSystem has been built.
    std::filesystem::path folder = m.folder.empty() ? RunConfig::Current().assets / "sounds" : m.folder;
    std::filesystem::path file = folder / (name + ".wav");
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!in) {
        why = "not found";
    } else {
        in.seekg(0, std::ios::end);
        // tellg gives -1 on failure, which becomes a size of 0 here and not a huge unsigned
        // number.
        auto size = static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0));
        in.seekg(0);
        if (size > kMaxSoundFileBytes) {
            why = "too large";
        } else {
            bytes.resize(size);
            in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
        }
    }
    std::optional<SoundClip> clip;
    if (why.empty()) clip = ParseWav(bytes, why);
    if (!clip) {
        log::Error("Sound {}: {}; it stays silent", file.string(), why);
        return c;
    }
    // Set with or without a device, so one-shots last equally long in muted runs.
    c.seconds = clip->seconds();
    if (m.device) {
        alGenBuffers(1, &c.buffer);
        alBufferData(c.buffer, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     clip->samples.data(), static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)),
                     clip->sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &c.buffer);
            // Buffer 0 makes Sync pass over the clip, while its voices still run their time in the
            // list.
            c.buffer = 0;
        }
    }
    return c;
}

float VolumeOf(const Mixer& m, SoundKind kind) {
    return kind == SoundKind::Music ? m.music : m.effects;
}

bool Held(const Mixer& m, SoundKind kind) {
    // Interface sounds keep playing while only the world is paused.
    return m.allPaused || (kind != SoundKind::Ui && m.worldPaused);
}

void Release(Voice& v) {
    // Clearing the source id makes a repeated call harmless.
    if (v.source) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
        v.source = 0;
    }
}

// Brings the sound device in line with the voices.
void Sync(Mixer& m) {
    if (!m.device) return;
    for (Voice& v : m.voices) {
        // Covers new voices and loops whose clip was changed, since KeepLoop releases the old
        // source.
        if (!v.source) {
            Clip& c = ClipOf(v.sound.clip);
            if (!c.buffer) continue;
            alGenSources(1, &v.source);
            if (alGetError() != AL_NO_ERROR) {
                v.source = 0;
                continue;
            }
            alSourcei(v.source, AL_BUFFER, static_cast<ALint>(c.buffer));
            alSourcei(v.source, AL_LOOPING, v.sound.loop ? AL_TRUE : AL_FALSE);
            // Relative to the listener at the default position, so the sound has no distance or
            // direction.
            alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
        }
        // Set every frame, so volume changes also reach sounds that are already playing.
        alSourcef(v.source, AL_GAIN, std::clamp(v.sound.gain * VolumeOf(m, v.sound.kind), 0.0f, 1.0f));
        alSourcef(v.source, AL_PITCH, std::clamp(v.sound.pitch, 0.25f, 4.0f));
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // A held source is paused and later resumes where it was. A one-shot that has stopped is
        // not started again, although its voice may stay listed until endsAt.
        if (Held(m, v.sound.kind)) {
            if (state == AL_PLAYING) alSourcePause(v.source);
        } else if (state != AL_PLAYING && (v.sound.loop || state != AL_STOPPED)) {
            alSourcePlay(v.source);
        }
    }
}

// The mixer's frame: loops not kept since the last one and finished one-shots go; the pause state follows
// the engine.
class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(const RunConfig& config) {
        Mixer& m = TheMixer();
        m.folder = config.assets / "sounds";
        // Leaves device false, so voices are tracked as usual but Sync does nothing.
        if (config.headless) return;  // headless runs are muted
        device_ = alcOpenDevice(nullptr);
        if (device_) context_ = alcCreateContext(device_, nullptr);
        if (!context_ || !alcMakeContextCurrent(context_)) {
            log::Error("Sound: no sound device could be opened; the game runs muted");
            Close();
            return;
        }
        m.device = true;
        log::Info("Sound: {}", alcGetString(device_, ALC_DEVICE_SPECIFIER));
    }
    ~AudioSystem() override { Close(); }

    void OnRender() override {
        Mixer& m = TheMixer();
        Engine& e = Engine::Get();
        m.allPaused = e.paused() || backgrounded_;
        // A time scale below 0.5 counts as a paused world, so strong slow motion silences it as
        // well.
        m.worldPaused = m.allPaused || e.timeScale() < 0.5f;
        const double now = Now();
        auto done = [&](Voice& v) {
            const bool over = v.sound.loop ? !v.kept : now >= v.endsAt;
            if (over) Release(v);
            // Cleared after the check, so a loop has to be kept again before the next frame or it
            // ends there.
            v.kept = false;
            return over;
        };
        // The predicate has already released the OpenAL source of each voice that goes; erasing
        // alone would leak it.
        m.voices.erase(std::remove_if(m.voices.begin(), m.voices.end(), done), m.voices.end());
        Sync(m);
    }
    void OnPause() override { backgrounded_ = true; }
    void OnResume() override { backgrounded_ = false; }
    void OnQuit() override { Close(); }

private:
    void Close() {
        Mixer& m = TheMixer();
        // OpenAL refuses to delete a buffer still attached to a source, so sources go first, then
        // buffers, then context and device.
        for (Voice& v : m.voices) Release(v);
        if (m.device)
            for (auto& [name, c] : m.clips)
                if (c.buffer) alDeleteBuffers(1, &c.buffer);
        m.clips.clear();
        m.device = false;
        if (context_) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
        }
        if (device_) alcCloseDevice(device_);
        // OnQuit and the destructor both call Close; the null pointers make the second call skip
        // what is already gone.
        context_ = nullptr;
        device_ = nullptr;
    }
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool backgrounded_ = false;
};

}  // namespace

REGISTER_SYSTEM(AudioSystem, 920, [](const RunConfig& config) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<AudioSystem>(config);
});

bool MixerState::has(const std::string& clip) const {
    return std::any_of(sounds.begin(), sounds.end(), [&](const PlayingSound& s) { return s.clip == clip; });
}

bool MixerState::audible(const std::string& clip) const {
    return std::any_of(sounds.begin(), sounds.end(), [&](const PlayingSound& s) {
        // Applies the same rule as Held, but to the snapshot. Muting and volume are not
        // considered.
        return s.clip == clip && !(allPaused || (s.kind != SoundKind::Ui && worldPaused));
    });
}

void Audio::PlayOneShot(const std::string& clip, SoundKind kind, float gain, float pitch) {
    Mixer& m = TheMixer();
    // A sound requested while its kind is held is dropped, not postponed.
    if (Held(m, kind) || m.voices.size() >= kMaxVoices) return;
    Voice v;
    v.sound = PlayingSound{clip, "", kind, Clean(gain, 1), Clean(pitch, 1), false};
    // A 2-second clip at pitch 2 ends after 1 second. The clamp matches the one in Sync, so the
    // voice lasts as long as the sound really plays.
    v.endsAt = Now() + ClipOf(clip).seconds / std::clamp(v.sound.pitch, 0.25f, 4.0f);
    m.voices.push_back(std::move(v));
}

void Audio::KeepLoop(const std::string& key, const std::string& clip, SoundKind kind, float gain,
                     float pitch) {
    Mixer& m = TheMixer();
    for (Voice& v : m.voices) {
        // The key identifies a loop, so one key has one voice however often it is kept.
        if (!v.sound.loop || v.sound.key != key) continue;
        if (v.sound.clip != clip) {
            // A source stays bound to its clip's buffer; releasing it makes Sync build a new one
            // for the new clip.
            Release(v);
            v.sound.clip = clip;
        }
        v.sound.kind = kind;
        v.sound.gain = Clean(gain, 1);
        v.sound.pitch = Clean(pitch, 1);
        v.kept = true;
        return;
    }
    if (m.voices.size() >= kMaxVoices) return;
    Voice v;
    v.sound = PlayingSound{clip, key, kind, Clean(gain, 1), Clean(pitch, 1), true};
    v.endsAt = std::numeric_limits<double>::infinity();
    // Loads the clip now, so a missing file is reported even when no device is open and Sync never
    // asks for it.
    ClipOf(clip);
    m.voices.push_back(std::move(v));
}

void Audio::SetVolumes(float effects, float music) {
    Mixer& m = TheMixer();
    m.effects = std::clamp(Clean(effects, 1), 0.0f, 1.0f);
    m.music = std::clamp(Clean(music, 1), 0.0f, 1.0f);
}

MixerState Audio::mixer() {
    const Mixer& m = TheMixer();
    MixerState s;
    s.muted = !m.device;
    s.worldPaused = m.worldPaused;
    s.allPaused = m.allPaused;
    s.effectsVolume = m.effects;
    s.musicVolume = m.music;
    // The sounds are copied, so the snapshot does not change as the mixer moves on.
    for (const Voice& v : m.voices) s.sounds.push_back(v.sound);
    return s;
}

void Audio::Reset() {
    // Voices, volumes and pause flags are reset; loaded clips and the open device stay.
    Mixer& m = TheMixer();
    for (Voice& v : m.voices) Release(v);
    m.voices.clear();
    m.effects = m.music = 1;
    m.worldPaused = m.allPaused = false;
}

}  // namespace gw
