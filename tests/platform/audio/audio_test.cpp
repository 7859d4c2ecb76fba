/*
 * Checks the WAV reader against good and damaged bytes, and the mixer's bookkeeping of one-shots,
 * loops, volumes and pauses. Wav builds sound files in memory; the fixture writes one to a
 * temporary assets folder and runs the registered audio system over it in a muted, headless world.
 * Audio is static state shared by the tests, so the fixture resets it before and after. A loop has
 * to be kept again before each step or it ends.
 */
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/audio/wav.h"
#include "platform/core/run_config.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace gw {
namespace {

// Builds a PCM file with a 44-byte header. The data is always laid out with 2 bytes per sample;
// bits goes into the header field alone, so asking for 8 gives a file that merely declares 8-bit
// sound.
std::vector<std::uint8_t> Wav(int rate, int channels, int bits, int samples) {
    std::vector<std::uint8_t> b;
    auto u32 = [&](std::uint32_t v) {
        // Lowest byte first, as RIFF wants: 22050 is 0x5622 and is written as 22 56 00 00.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const std::uint32_t data = static_cast<std::uint32_t>(samples * channels * 2);
    tag("RIFF");
    // The RIFF size leaves out its own 8 bytes: 4 for the WAVE tag, 24 for the format chunk and 8
    // for the data chunk's header make 36.
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(static_cast<std::uint16_t>(bits));
    tag("data");
    u32(data);
    for (std::uint32_t i = 0; i < data; ++i) b.push_back(static_cast<std::uint8_t>(i));
    return b;
}

TEST(Wav, ReadsPcmAndRefusesDamagedFiles) {
    std::string why;
    auto clip = ParseWav(Wav(22050, 1, 16, 11025), why);
    ASSERT_TRUE(clip) << why;
    EXPECT_EQ(clip->channels, 1);
    EXPECT_DOUBLE_EQ(clip->seconds(), 0.5);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    auto truncated = Wav(22050, 1, 16, 100);
    // 100 samples take 200 bytes, so the header still promises 200 while 150 are left.
    truncated.resize(truncated.size() - 50);
    auto noData = Wav(22050, 1, 16, 0);
    std::vector<Case> bad = {{"empty", {}},
                             {"not RIFF", std::vector<std::uint8_t>(64, 'x')},
                             {"8-bit", Wav(22050, 1, 8, 100)},
                             {"six channels", Wav(22050, 6, 16, 100)},
                             {"truncated data chunk", truncated},
                             {"no samples", noData}};
    for (const Case& c : bad) {
        // Cleared for each case, so that a reason left by the previous one can't pass for this
        // one's.
        why.clear();
        EXPECT_FALSE(ParseWav(c.bytes, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

// The mixer with its engine system in a headless world (muted: the state is kept, nothing is heard).
struct MixerTest : ::testing::Test {
    test::TestWorld world;
    std::unique_ptr<EngineSystem> system;
    test::TempFolder temp;
    std::filesystem::path folder = temp.path();

    MixerTest() {
        std::filesystem::create_directories(folder / "sounds");
        auto bytes = Wav(22050, 1, 16, 11025);  // half a second
        std::FILE* f = std::fopen((folder / "sounds" / "ping.wav").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        RunConfig config;
        config.headless = true;
        config.assets = folder;
        // The system is found by its registered name and built by its own factory, which gets the
        // headless config with the temporary assets folder.
        for (auto& r : SystemRegistry::All())
            if (r.name == "AudioSystem") system = r.factory(config);
        Audio::Reset();
        world.engine().AddSystem(system.get());
    }
    // The engine holds a plain pointer, so the system is removed before the unique_ptr destroys
    // it.
    ~MixerTest() override {
        world.engine().RemoveSystem(system.get());
        Audio::Reset();
    }
};

TEST_F(MixerTest, OneShotsLastTheirLengthAndLoopsWhileKept) {
    ASSERT_TRUE(system);
    Audio::PlayOneShot("ping");
    Audio::KeepLoop("engine", "ping", SoundKind::World, 0.5f, 1.2f);
    world.Step();
    MixerState s = Audio::mixer();
    EXPECT_TRUE(s.muted);
    EXPECT_EQ(s.sounds.size(), 2u);
    for (int i = 0; i < 20; ++i) {
        // The same key updates the running loop instead of adding another, so there are still two
        // sounds and the pitch goes from 1.2 to 1.5. The one-shot is still there too, as these
        // steps stay within its half second.
        Audio::KeepLoop("engine", "ping", SoundKind::World, 0.5f, 1.5f);
        world.Step();
    }
    s = Audio::mixer();
    ASSERT_EQ(s.sounds.size(), 2u);
    EXPECT_FLOAT_EQ(s.sounds.at(1).pitch, 1.5f);
    world.RunFor(0.5);  // the one-shot is over; the loop was not kept
    EXPECT_TRUE(Audio::mixer().sounds.empty());

    // A missing clip is logged once and still takes a moment in the mixer.
    Audio::PlayOneShot("no_such_sound");
    Audio::PlayOneShot("no_such_sound");
    world.Step();
    EXPECT_TRUE(Audio::mixer().has("no_such_sound"));
    int errors = 0;
    // The comparison adds 1 for a log line that names the clip and 0 otherwise.
    for (auto& l : world.log().lines()) errors += l.text.find("no_such_sound") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

TEST_F(MixerTest, PauseScreensHoldWorldSoundsAdsHoldEverything) {
    Audio::SetVolumes(2, -1);
    // Volumes are clamped to the range 0 to 1: 2 becomes 1 and -1 becomes 0.
    EXPECT_EQ(Audio::mixer().effectsVolume, 1);
    EXPECT_EQ(Audio::mixer().musicVolume, 0);
    Audio::SetVolumes(0.4f, 0.7f);
    auto keep = [&] {
        Audio::KeepLoop("engine", "ping");
        Audio::KeepLoop("music", "ping", SoundKind::Music);
    };
    keep();
    world.Step();
    EXPECT_FALSE(Audio::mixer().worldPaused);

    // Time still creeps on at a hundredth of its speed, yet this already counts as a world pause.
    // The loops stay in the mixer but can't be heard.
    world.engine().SetTimeScale(0.01f);  // a pause screen
    keep();
    world.Step();
    MixerState s = Audio::mixer();
    EXPECT_TRUE(s.worldPaused);
    EXPECT_FALSE(s.allPaused);
    EXPECT_TRUE(s.has("ping"));
    EXPECT_FALSE(s.audible("ping"));
    Audio::PlayOneShot("ping", SoundKind::Ui);     // the pause screen's own buttons still click
    Audio::PlayOneShot("ping", SoundKind::World);  // the world stays quiet
    // Two loops and the Ui click make three; the World one-shot was not added. All share the clip
    // name, so it is the click that makes "ping" audible again.
    EXPECT_EQ(Audio::mixer().sounds.size(), 3u);
    EXPECT_TRUE(Audio::mixer().audible("ping"));

    // Normal speed is restored first, so the silence checked next comes from the engine's pause
    // and not from the time scale.
    world.engine().SetTimeScale(1);
    world.engine().Pause();  // a full-screen ad
    keep();
    world.Step();
    s = Audio::mixer();
    EXPECT_TRUE(s.allPaused);
    EXPECT_FALSE(s.audible("ping"));
    world.engine().Resume();
    keep();
    world.Step();
    EXPECT_TRUE(Audio::mixer().audible("ping"));
    // The volume set before the two pauses is unchanged after them: pausing silences sounds
    // without touching the settings.
    EXPECT_FLOAT_EQ(Audio::mixer().effectsVolume, 0.4f);
}

}  // namespace
}  // namespace gw
