// The game's first scene loaded on a test runtime as the game host loads it: the silent
// audio device open and the content facility installed over the build's assets, with a
// remote host that nothing listens on (port 9), as offline. The shipped sounds decode on
// the audio decode threads; the scene waits for them, so that every test starts with the
// clips ready. Header-only: the suites that use it link the scenes and audio libraries.
#pragma once

#include "platform/assets/AssetSystem.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/input/InputSystem.h"
#include "scenes/GameScenes.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "support/TestRuntime.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace quodra::testing {

// Runs frames of dt until done() holds (checked before each frame), at most maxFrames. As
// the game's fixed-step runs do, each frame first waits for what the last one asked the
// asset and sound workers for. True when done() held.
inline bool RunUntil(TestRuntime& runtime, const std::function<bool()>& done, int maxFrames = 2000,
                     double dt = 1.0 / 60.0) {
    for (int frame = 0; frame < maxFrames && !done(); ++frame) {
        if (AssetSystem* assets = AssetSystem::Current()) assets->WaitUntilIdle();
        AudioClip::WaitUntilDecoded();
        runtime.Step(1, dt);
    }
    return done();
}

// As RunUntil, for what waits on the network or other real time (a download, a retry):
// frames of dt with a millisecond between them, until done() holds or `seconds` of wall
// time have gone.
inline bool RunUntilWithin(TestRuntime& runtime, const std::function<bool()>& done, double seconds,
                           double dt = 1.0 / 60.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        RunUntil(runtime, [] { return false; }, 1, dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

class StartupScene {
public:
    // prefetched: the splash's pictures are loaded before the scene, as the game starts
    // them while its window opens on a fast machine. contentUrl: where the downloadable
    // worlds are fetched from (by default nowhere). cache: the download cache, for a run
    // that finds an earlier run's downloads (by default a fresh folder of its own).
    explicit StartupScene(TestRuntime& runtime, bool prefetched = false,
                          const std::string& contentUrl = "http://127.0.0.1:9",
                          const std::filesystem::path& cache = {}) {
        m_audio = AudioDevice::OpenSilent(&m_whyNot);
        runtime->FindOrInstall<InputSystem>();  // as the game host does
        scenes::InstallContent(*runtime, QUODRA_TEST_ASSETS_DIR, cache.empty() ? m_cache.Path() : cache, contentUrl);
        scenes::RegisterAll(*runtime);
        if (prefetched) {
            scenes::PrepareFirstScreen(*runtime);
            if (AssetSystem* assets = AssetSystem::Current()) assets->WaitUntilIdle();
        }
        m_loaded = m_audio && runtime->LoadScene(std::string(scenes::kStartup));
        AudioClip::WaitUntilDecoded();
    }
    ~StartupScene() {
        if (m_audio) AudioDevice::Close();
    }
    StartupScene(const StartupScene&) = delete;
    StartupScene& operator=(const StartupScene&) = delete;

    // False when the audio device or the scene could not be opened (WhyNot says which).
    bool Loaded() const { return m_loaded; }
    std::string WhyNot() const { return m_audio ? "the startup scene did not load" : m_whyNot; }

private:
    TempDir m_cache;
    std::string m_whyNot;
    bool m_audio = false;
    bool m_loaded = false;
};

}  // namespace quodra::testing
