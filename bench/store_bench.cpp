// Player state store: reads and writes on a store of a few hundred keys, as the game does every frame
// (balances, hand flags, the sixteen colour keys).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/storage/player_state.h"
#include "platform/storage/player_state_system.h"

namespace {

constexpr int kKeys = 300;

// Seeds 150 int keys and 150 string keys before a timed loop starts. Product i begins with the
// value i, which BM_SetInt and BM_SetIntUnchanged depend on.
struct Fixture {
    std::unique_ptr<gw::PlayerState> store = gw::PlayerState::InMemory();
    std::vector<std::string> intKeys, stringKeys;
    Fixture() {
        for (int i = 0; i < kKeys / 2; ++i) {
            intKeys.push_back("Product" + std::to_string(i));
            store->WriteInt(intKeys.back(), i);
            stringKeys.push_back("SceneOrTimeKey" + std::to_string(i));
            store->WriteString(stringKeys.back(), "03/05/2024 07:08:09");
        }
        store->Flush();
    }
};

void BM_GetInt(benchmark::State& state) {
    Fixture f;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.store->ReadInt(f.intKeys[i]));
        // Wraps by comparison and not by a division, so stepping through the 150 keys adds little
        // to the measured read.
        if (++i == f.intKeys.size()) i = 0;
    }
}
BENCHMARK(BM_GetInt);

void BM_GetIntLiteral(benchmark::State& state) {  // the common call: a string literal key
    Fixture f;
    // This key is not among the seeded ones, so it is written before the loop for the read to find
    // a value.
    f.store->WriteInt("TotalCoins", 1000);
    for (auto _ : state) benchmark::DoNotOptimize(f.store->ReadInt("TotalCoins"));
}
BENCHMARK(BM_GetIntLiteral);

void BM_SetInt(benchmark::State& state) {
    Fixture f;
    size_t i = 0;
    int32_t v = 0;
    for (auto _ : state) {
        // Product i holds i at first, then gets i + 1 and, one round of 150 keys later, i + 151,
        // so a write brings a new value and not a repeat.
        f.store->WriteInt(f.intKeys[i], ++v);
        if (++i == f.intKeys.size()) i = 0;
    }
}
BENCHMARK(BM_SetInt);

void BM_SetIntUnchanged(benchmark::State& state) {  // the per-frame flags
    Fixture f;
    // Product7 was seeded with 7, so this repeats the stored value each time.
    for (auto _ : state) f.store->WriteInt("Product7", 7);
}
BENCHMARK(BM_SetIntUnchanged);

void BM_GetString(benchmark::State& state) {
    Fixture f;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.store->ReadString(f.stringKeys[i]));
        if (++i == f.stringKeys.size()) i = 0;
    }
}
BENCHMARK(BM_GetString);

void BM_SetString(benchmark::State& state) {
    Fixture f;
    const std::string values[2] = {"MainMenu", "LevelSelection"};
    size_t i = 0;
    int flip = 0;
    for (auto _ : state) {
        f.store->WriteString(f.stringKeys[i], values[flip]);
        if (++i == f.stringKeys.size()) {
            i = 0;
            // Flipping once per round gives a key the other text on its next turn. Flipping at
            // every write would not: 150 is even, so a key would get the same text each round.
            flip ^= 1;
        }
    }
}
BENCHMARK(BM_SetString);

void BM_ClassLevelGetSetInt(benchmark::State& state) {  // through the process-wide store
    gw::PlayerState::SetShared(nullptr);
    int32_t v = 0;
    for (auto _ : state) {
        // Adds 1 and 0 in turn, so half of the writes change the balance and half store it again.
        gw::PlayerState::SetInt("TotalCoins", gw::PlayerState::GetInt("TotalCoins") + (++v & 1));
    }
}
BENCHMARK(BM_ClassLevelGetSetInt);

}  // namespace

namespace {

// The longest frame during a burst of writes, headless: 3 s of frames paced at 60 per second, each writing
// 20 keys, with the write-behind deadline and a scene load each asking for the disk, written the way the
// running game writes. Reported as the time.
void BM_LongestFrameDuringWriteBurst(benchmark::State& state) {
    gw::log::SetConsole(false);
    auto dir = std::filesystem::temp_directory_path() / ("gw-store-burst-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (auto _ : state) {
        std::filesystem::remove(dir / gw::PlayerState::kFileName);
        auto store = gw::PlayerState::Open(dir / gw::PlayerState::kFileName);
        gw::Engine engine;
        gw::PlayerStateSystem system(*store, &std::chrono::steady_clock::now,
                                     gw::PlayerStateSystem::Writes::InBackground);
        engine.AddSystem(&system);
        using Clock = std::chrono::steady_clock;
        std::vector<double> frames;
        const auto start = Clock::now();
        for (int f = 0; f < 180; ++f) {
            const auto t0 = Clock::now();
            for (int k = 0; k < 20; ++k) store->WriteInt("Burst" + std::to_string(k), f * 20 + k);
            engine.Frame(1.0 / 60.0);
            // Lands halfway through the 180 frames and before t1, so the cost of the scene change
            // counts towards that frame.
            if (f == 90) engine.ActivateScene(std::make_unique<gw::Scene>("Next"));
            const auto t1 = Clock::now();
            frames.push_back(std::chrono::duration<double>(t1 - t0).count());
            // Deadlines are counted from the start, (f + 1) * 16667 microseconds for frame f, so a
            // late frame does not push the later ones back. The sleep follows t1 and stays out of
            // the frame times.
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667) * (f + 1));
        }
        engine.Shutdown();
        // The engine was given a plain pointer to this local, so it is taken off before the
        // iteration's scope ends.
        engine.RemoveSystem(&system);
        std::sort(frames.begin(), frames.end());
        state.SetIterationTime(frames.back());
        state.counters["median_frame_us"] = frames[frames.size() / 2] * 1e6;
        // With 180 sorted entries this is index 178 (180 * 99 / 100), the second longest frame;
        // 1e6 turns seconds into microseconds.
        state.counters["p99_frame_us"] = frames[frames.size() * 99 / 100] * 1e6;
    }
    std::filesystem::remove_all(dir);
}
// Manual time reports the longest frame passed to SetIterationTime and not the roughly 3 s that a
// burst lasts.
BENCHMARK(BM_LongestFrameDuringWriteBurst)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);

}  // namespace
