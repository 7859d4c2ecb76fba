// Player state store: reads and writes on a store of a few hundred keys, as the game does every frame
// (balances, hand flags, the sixteen colour keys).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/storage/player_state.h"

namespace {

constexpr int kKeys = 300;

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
        if (++i == f.intKeys.size()) i = 0;
    }
}
BENCHMARK(BM_GetInt);

void BM_GetIntLiteral(benchmark::State& state) {  // the common call: a string literal key
    Fixture f;
    f.store->WriteInt("TotalCoins", 1000);
    for (auto _ : state) benchmark::DoNotOptimize(f.store->ReadInt("TotalCoins"));
}
BENCHMARK(BM_GetIntLiteral);

void BM_SetInt(benchmark::State& state) {
    Fixture f;
    size_t i = 0;
    int32_t v = 0;
    for (auto _ : state) {
        f.store->WriteInt(f.intKeys[i], ++v);
        if (++i == f.intKeys.size()) i = 0;
    }
}
BENCHMARK(BM_SetInt);

void BM_SetIntUnchanged(benchmark::State& state) {  // the per-frame flags
    Fixture f;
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
            flip ^= 1;
        }
    }
}
BENCHMARK(BM_SetString);

void BM_ClassLevelGetSetInt(benchmark::State& state) {  // through the process-wide store
    gw::PlayerState::SetShared(nullptr);
    int32_t v = 0;
    for (auto _ : state) {
        gw::PlayerState::SetInt("TotalCoins", gw::PlayerState::GetInt("TotalCoins") + (++v & 1));
    }
}
BENCHMARK(BM_ClassLevelGetSetInt);

}  // namespace
