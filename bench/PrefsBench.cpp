// Cost of the preference store: one durable save of one changed value (what every
// settings toggle and every launch and pause bookkeeping pays), and reads from a store
// of 2,500 keys, and opening such a store. The store lies in a fresh folder under the system's temporary folder,
// so the save figure is that disk's fsync.
// Run: build/release/bin/prefs_bench
#include "BenchFolder.h"
#include "platform/prefs/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace quodra {
namespace {


// Reported per save: the median and the 95th percentile of single saves, since a disk's
// flush times are skewed and the mean hides that.
void BM_SetIntAndSave(benchmark::State& state) {
    BenchFolder folder;
    std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(folder.Path() / "prefs.sqlite");
    for (int i = 0; i < 100; ++i) store->SetString(std::string("filler.").append(std::to_string(i)), std::string(40, 'f'));
    store->Save();
    std::vector<double> microseconds;
    int value = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        store->SetInt("settings.sfx", ++value & 1);
        if (!store->Save()) state.SkipWithError("save failed");
        microseconds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(microseconds.begin(), microseconds.end());
    if (!microseconds.empty()) {
        state.counters["median_us"] = microseconds[microseconds.size() / 2];
        state.counters["p95_us"] = microseconds[microseconds.size() * 95 / 100];
    }
}
BENCHMARK(BM_SetIntAndSave)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A saved store of count keys shaped like the game's, opened again.
std::unique_ptr<PreferenceStore> OpenFilledStore(const BenchFolder& folder, int count, std::vector<std::string>& keys) {
    const std::filesystem::path file = folder.Path() / "prefs.sqlite";
    {
        std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(file);
        for (int i = 0; i < count; ++i) {
            keys.push_back(std::string("player.level.").append(std::to_string(i)).append(".progress"));
            store->SetString(keys.back(), std::string("{\"stars\":").append(std::to_string(i % 4)).append("}"));
        }
        store->Save();
    }
    return PreferenceStore::Open(file);
}

void BM_HasKeyAndGetString(benchmark::State& state) {
    BenchFolder folder;
    std::vector<std::string> keys;
    std::unique_ptr<PreferenceStore> store = OpenFilledStore(folder, static_cast<int>(state.range(0)), keys);
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& key = keys[next];
        next = (next + 7919) % keys.size();  // not in key order, as the game reads them
        benchmark::DoNotOptimize(store->HasKey(key));
        benchmark::DoNotOptimize(store->GetString(key));
    }
}
BENCHMARK(BM_HasKeyAndGetString)->Arg(2500);

// Start-up cost: opening, checking and reading the whole store.
void BM_Open(benchmark::State& state) {
    BenchFolder folder;
    std::vector<std::string> keys;
    OpenFilledStore(folder, static_cast<int>(state.range(0)), keys).reset();
    for (auto _ : state) benchmark::DoNotOptimize(PreferenceStore::Open(folder.Path() / "prefs.sqlite"));
}
BENCHMARK(BM_Open)->Arg(2500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
