// Playing a sound must allocate nothing once the sound manager has started: every
// operator new in this binary is counted, and a play that allocates fails its benchmark.
// Also the cost of mixing a 1024-frame block (21 ms of sound) with many voices playing,
// with and without a streamed music voice; and the game's own sound list (the build's
// baked clips, found next to this binary) decoded on the calling thread as the game once
// did, against loaded off the main thread, with the bytes the clips hold, at the peak and
// once loaded.
// Run: build/release/bin/audio_bench
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/AudioVoice.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Runtime.h"
#include "services/SoundManager.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<std::size_t> g_allocations{0};
// Bytes held by operator new, and the most held at once since the last reset.
std::atomic<std::size_t> g_liveBytes{0};
std::atomic<std::size_t> g_peakBytes{0};

void Count(void* p) {
    const std::size_t live = g_liveBytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) +
                             malloc_usable_size(p);
    std::size_t peak = g_peakBytes.load(std::memory_order_relaxed);
    while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

void Uncount(void* p) {
    if (p) g_liveBytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}

}  // namespace

// Out of line, so that the compiler does not pair malloc with a delete it can see through.
__attribute__((noinline)) void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) {
        Count(p);
        return p;
    }
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    Uncount(p);
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    Uncount(p);
    std::free(p);
}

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

// The build's baked resources, beside this binary: build/<preset>/assets/resources.
std::filesystem::path BakedResources() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
    return self.parent_path().parent_path() / "assets" / "resources";
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Bytes of samples the list's clips hold, each clip once.
std::size_t HeldBytes(const std::vector<SoundAsset>& list) {
    std::set<const AudioClip*> seen;
    std::size_t bytes = 0;
    for (const SoundAsset& sound : list)
        if (sound.clip && seen.insert(sound.clip.get()).second) bytes += sound.clip->HeldBytes();
    return bytes;
}

std::size_t MusicBytes(const std::vector<SoundAsset>& list) {
    std::size_t bytes = 0;
    for (const SoundAsset& sound : list)
        if (sound.clip && sound.soundGroup == "Music") bytes += sound.clip->HeldBytes();
    return bytes;
}

// The game's way before: every clip of the list decoded whole on the calling thread.
void DecodeSoundListOnTheCallingThread(benchmark::State& state) {
    const std::filesystem::path root = BakedResources();
    const std::string text = ReadText(root / "SoundList.json");
    if (text.empty()) return state.SkipWithError("no baked SoundList.json beside the binary");
    std::vector<std::filesystem::path> files;
    for (const SoundAsset& sound : SoundAsset::ParseList(text, root, "SoundList.json"))
        if (sound.clip) files.push_back(root / "audio" / sound.clip->Name());
    AudioClip::WaitUntilDecoded();
    std::size_t held = 0;
    std::size_t music = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = g_liveBytes.load();
        g_peakBytes.store(before);
        std::vector<std::shared_ptr<AudioClip>> clips;
        for (const std::filesystem::path& file : files) clips.push_back(AudioClip::Load(file));
        held = music = 0;
        for (const auto& clip : clips) {
            held += clip ? clip->HeldBytes() : 0;
            if (clip && clip->Name().rfind("music", 0) == 0) music += clip->HeldBytes();
        }
        peak = g_peakBytes.load() - before;
        benchmark::DoNotOptimize(clips.data());
    }
    state.counters["held_bytes"] = static_cast<double>(held);
    state.counters["music_bytes"] = static_cast<double>(music);
    state.counters["peak_bytes"] = static_cast<double>(peak);
}
BENCHMARK(DecodeSoundListOnTheCallingThread)->Unit(benchmark::kMillisecond)->Iterations(5);

// Now: the list is there at once (the measured time, on the main thread); the clips are
// ready after decoded_ms, decoded on the decode threads, the music streamed.
void LoadSoundListOffTheMainThread(benchmark::State& state) {
    const std::filesystem::path root = BakedResources();
    const std::string text = ReadText(root / "SoundList.json");
    if (text.empty()) return state.SkipWithError("no baked SoundList.json beside the binary");
    double decoded = 0.0;
    std::size_t held = 0;
    std::size_t music = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = g_liveBytes.load();
        g_peakBytes.store(before);
        const auto start = std::chrono::steady_clock::now();
        std::vector<SoundAsset> list = SoundAsset::ParseList(text, root, "SoundList.json");
        state.PauseTiming();
        AudioClip::WaitUntilDecoded();
        decoded += Milliseconds(std::chrono::steady_clock::now() - start);
        held = HeldBytes(list);
        music = MusicBytes(list);
        peak = g_peakBytes.load() - before;
        state.ResumeTiming();
    }
    state.counters["decoded_ms"] = decoded / static_cast<double>(state.iterations());
    state.counters["held_bytes"] = static_cast<double>(held);
    state.counters["music_bytes"] = static_cast<double>(music);
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["ring_bytes_per_music_voice"] =
        static_cast<double>(AudioStream::RingFrames * 2 * sizeof(std::int16_t));
}
BENCHMARK(LoadSoundListOffTheMainThread)->Unit(benchmark::kMillisecond)->Iterations(5);

// The baked music on a looping voice of its own, streamed.
AudioVoice* PlayStreamedMusic(Game& game) {
    const std::shared_ptr<AudioClip> clip =
        AudioClip::Load(BakedResources() / "audio" / "music_game.ogg", {.streamIfLong = true});
    if (!clip || !clip->Streamed()) return nullptr;
    AudioVoice* voice = GameObject::Create("Music")->AddComponent<AudioVoice>();
    game.runtime.Tick(1.0 / 60.0);
    voice->SetClip(clip);
    voice->SetLoop(true);
    voice->Play();
    return voice;
}

// A block mixed with this many voices, one of them the music streamed, the others
// effects. Only the mix is timed: the ring is topped up off the clock every 16 blocks, as
// the stream thread does it beside a real-time device.
void MixBlockWithStreamedMusic(benchmark::State& state) {
    Game game;
    if (!PlayStreamedMusic(game)) return state.SkipWithError("no baked music beside the binary");
    const auto voices = static_cast<int>(state.range(0));
    int started = 1;
    for (int round = 0; round < 4; ++round)
        for (const char* id : kIds)
            if (id[0] == 'f' && started < voices)
                if (AudioVoice* effect = game.sound->PlaySound(id)) {
                    effect->SetLoop(true);
                    ++started;
                }
    constexpr int kRefill = 16;
    AudioEngine::Get().FillStreams(kRefill * 1024);
    const std::uint64_t underruns = AudioEngine::Get().StreamUnderruns();
    std::vector<float> block(static_cast<std::size_t>(1024) * 2);
    int blocks = 0;
    for (auto _ : state) {
        std::fill(block.begin(), block.end(), 0.0f);
        AudioEngine::Get().Render(block.data(), 1024);
        benchmark::DoNotOptimize(block.data());
        if (++blocks % kRefill == 0) {
            state.PauseTiming();
            AudioEngine::Get().FillStreams(kRefill * 1024);
            state.ResumeTiming();
        }
    }
    state.counters["voices"] = started;
    state.counters["underruns"] = static_cast<double>(AudioEngine::Get().StreamUnderruns() - underruns);
}
BENCHMARK(MixBlockWithStreamedMusic)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// What the stream thread spends on a block of the music: decoding 1024 frames into the ring.
void DecodeStreamedMusicBlock(benchmark::State& state) {
    Game game;
    if (!PlayStreamedMusic(game)) return state.SkipWithError("no baked music beside the binary");
    std::vector<float> block(static_cast<std::size_t>(1024) * 2);
    for (auto _ : state) {
        AudioEngine::Get().FillStreams(1024);
        state.PauseTiming();
        AudioEngine::Get().Render(block.data(), 1024);
        state.ResumeTiming();
    }
}
BENCHMARK(DecodeStreamedMusicBlock)->Unit(benchmark::kMicrosecond);

// Playing the streamed music allocates nothing either: the voice's stream was made with
// its clip.
void PlayStreamedMusicAndStop(benchmark::State& state) {
    Game game;
    AudioVoice* voice = PlayStreamedMusic(game);
    if (!voice) return state.SkipWithError("no baked music beside the binary");
    const std::size_t before = g_allocations.load();
    for (auto _ : state) {
        voice->Play();
        voice->Stop();
    }
    ReportAllocations(state, g_allocations.load() - before);
}
BENCHMARK(PlayStreamedMusicAndStop);

// Bytes of the heap in use, mapped blocks included.
std::size_t HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The heap the baked music costs, all of it (its decoder's own state too): decoded whole,
// against streamed with one voice playing it.
void MusicHeapBytes(benchmark::State& state) {
    const std::filesystem::path file = BakedResources() / "audio" / "music_game.ogg";
    std::size_t whole = 0;
    std::size_t streamed = 0;
    for (auto _ : state) {
        const std::size_t start = HeapBytes();
        {
            const std::shared_ptr<AudioClip> clip = AudioClip::Load(file);
            if (!clip) return state.SkipWithError("no baked music beside the binary");
            whole = HeapBytes() - start;
        }
        Game game;
        const std::size_t before = HeapBytes();
        AudioVoice* voice = PlayStreamedMusic(game);
        if (!voice) return state.SkipWithError("no baked music beside the binary");
        AudioEngine::Get().Advance(1.0);  // a second of it played and the ring filled
        streamed = HeapBytes() - before;
    }
    state.counters["whole_bytes"] = static_cast<double>(whole);
    state.counters["streamed_bytes"] = static_cast<double>(streamed);
}
BENCHMARK(MusicHeapBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
