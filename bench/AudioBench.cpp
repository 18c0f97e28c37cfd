// Playing a sound must allocate nothing once the sound manager has started: every
// operator new in this binary is counted, and a play that allocates fails its benchmark.
// Also the cost of mixing a 1024-frame block (21 ms of sound) with many voices playing.
// Run: build/release/bin/audio_bench
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioVoice.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Runtime.h"
#include "services/SoundManager.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<std::size_t> g_allocations{0};

}  // namespace

// Out of line, so that the compiler does not pair malloc with a delete it can see through.
__attribute__((noinline)) void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace quodra {
namespace {

const char* const kIds[] = {"music_home", "music_game", "fx_click", "fx_toggle", "fx_swoosh", "fx_chip",
                            "fx_coloring", "fx_puzzle_touch_down", "fx_puzzle_touch_up", "fx_puzzle_snap2",
                            "fx_endFullLevel", "fx_access_granted", "fx_access_refused"};

std::vector<float> Tone(double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * AudioEngine::SampleRate) * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.25f * static_cast<float>(std::sin(static_cast<double>(i / 2) * 0.0576));
    return samples;
}

// The game's sounds over a mixer with its three groups, started as a scene would start them.
struct Game {
    std::filesystem::path dir;
    Runtime runtime;
    SoundManager* sound = nullptr;

    Game() : dir(std::filesystem::temp_directory_path() / ("quodra-audio-bench-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(dir);
        std::string ids;
        for (const char* id : kIds) ids += std::string(ids.empty() ? "" : ", ") + "\"" + id + "\"";
        std::ofstream(dir / "SoundIds.json") << "{\"Ids\": [" << ids << "]}";
        std::ofstream(dir / "SoundGroupIds.json") << R"({"Ids": ["Music", "Effects", "Voices"]})";
        std::ofstream(dir / "Mixer.json") << R"({"master": {"name": "Master", "groups": [
            {"name": "Music", "exposedVolume": "VolumeMusic"},
            {"name": "Effects", "exposedVolume": "VolumeEffects"},
            {"name": "Voices", "exposedVolume": "VolumeVoices"}]}})";
        Resources::SetRoot(dir);
        sound = GameObject::Create("Sound")->AddComponent<SoundManager>();
        for (const char* id : kIds) {
            SoundAsset asset;
            asset.id = id;
            asset.clip = AudioClip::FromSamples(id, Tone(id[0] == 'm' ? 2.0 : 0.3));
            asset.soundGroup = id[0] == 'm' ? "Music" : "Effects";
            asset.loop = id[0] == 'm';
            asset.maxSources = 4;
            sound->m_soundList.push_back(asset);
        }
        runtime.Tick(1.0 / 60.0);
    }
    ~Game() { std::filesystem::remove_all(dir); }
};

void ReportAllocations(benchmark::State& state, std::size_t allocations) {
    state.counters["allocs_per_play"] = benchmark::Counter(static_cast<double>(allocations) /
                                                           static_cast<double>(state.iterations()));
    if (allocations != 0) state.SkipWithError("playing a sound allocated");
}

// The longest id, past the short-string buffer: a std::string copy of it would allocate.
void PlayAndStop(benchmark::State& state) {
    Game game;
    const float pitch = static_cast<float>(state.range(0)) / 100.0f;
    // The first play at a new pitch resamples the clip, once: the counter shows it.
    const std::size_t first = g_allocations.load();
    game.sound->PlaySound("fx_puzzle_touch_down", 0.8f, pitch);
    game.sound->StopSound("fx_puzzle_touch_down");
    state.counters["first_play_allocs"] = static_cast<double>(g_allocations.load() - first);
    const std::size_t before = g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(game.sound->PlaySound("fx_puzzle_touch_down", 0.8f, pitch));
        game.sound->StopSound("fx_puzzle_touch_down");
    }
    ReportAllocations(state, g_allocations.load() - before);
}
BENCHMARK(PlayAndStop)->Arg(100)->Arg(120)->Arg(75);

// Every voice busy: the play is refused, also without allocating.
void PlayWithEveryVoiceBusy(benchmark::State& state) {
    Game game;
    for (int i = 0; i < 4; ++i) game.sound->PlaySound("fx_click");
    const std::size_t before = g_allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(game.sound->PlaySound("fx_click"));
    ReportAllocations(state, g_allocations.load() - before);
}
BENCHMARK(PlayWithEveryVoiceBusy);

// Pause and resume of the music, as a group, as the game does when it goes to the background.
void PauseAndResumeMusic(benchmark::State& state) {
    Game game;
    game.sound->PlaySound("music_home");
    game.sound->PauseGroup("Music");
    game.sound->ResumeGroup("Music");
    const std::size_t before = g_allocations.load();
    for (auto _ : state) {
        game.sound->PauseGroup("Music");
        game.sound->ResumeGroup("Music");
    }
    ReportAllocations(state, g_allocations.load() - before);
}
BENCHMARK(PauseAndResumeMusic);

// One device block with this many voices playing, all looping so that none ends.
void MixBlock(benchmark::State& state) {
    Game game;
    const auto voices = static_cast<int>(state.range(0));
    int started = 0;
    for (int round = 0; round < 4; ++round)
        for (const char* id : kIds)
            if (started < voices)
                if (AudioVoice* voice = game.sound->PlaySound(id)) {
                    voice->SetLoop(true);
                    ++started;
                }
    std::vector<float> block(static_cast<std::size_t>(1024) * 2);
    for (auto _ : state) {
        std::fill(block.begin(), block.end(), 0.0f);
        AudioEngine::Get().Render(block.data(), 1024);
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["voices"] = started;
}
BENCHMARK(MixBlock)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
