// The game's own effects, drawn by the software renderer over a plain ground: they load
// cleanly, show what they are meant to show and are gone in time. With the environment
// variable QUODRA_PARTICLE_SNAPSHOTS naming a folder, the frames are also saved there as
// PNGs to look at.
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/particles/ParticleTemplate.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace quodra {
namespace {

constexpr Color kGround{0.2f, 0.2f, 0.22f, 1.0f};

struct Look {
    int changed = 0;       // pixels that differ from the ground
    float reach = 0.0f;    // pixels from the centre of the furthest of them
    int warm = 0;          // of those, how many are golden or white (red >= green >= blue)
    std::set<int> hues;    // sixths of the colour wheel of the clearly coloured ones
};

Look LookAt(const Texture& frame) {
    Look look;
    const std::vector<std::uint8_t>& rgba = frame.Rgba();
    const auto ground = [](float c) { return static_cast<int>(Color::ToByte(c)); };
    const int gr = ground(kGround.r), gg = ground(kGround.g), gb = ground(kGround.b);
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * frame.Width() + x) * 4;
            const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
            if (std::abs(r - gr) + std::abs(g - gg) + std::abs(b - gb) < 24) continue;
            ++look.changed;
            look.reach = std::max(look.reach, std::hypot(x - frame.Width() / 2.0f, y - frame.Height() / 2.0f));
            if (r + 4 >= g && g + 4 >= b) ++look.warm;
            const int high = std::max({r, g, b}), low = std::min({r, g, b});
            if (high - low < 60) continue;
            float hue = 0.0f;
            if (high == r) hue = std::fmod(static_cast<float>(g - b) / (high - low) + 6.0f, 6.0f);
            else if (high == g) hue = static_cast<float>(b - r) / (high - low) + 2.0f;
            else hue = static_cast<float>(r - g) / (high - low) + 4.0f;
            look.hues.insert(static_cast<int>(hue) % 6);
        }
    }
    return look;
}

struct EffectCase {
    const char* name;
    float scale;            // as its caller sets it
    int firstFrameMin;      // particles of the root system after the first frame
    int firstFrameMax;
    double lookAt;          // seconds
    int changedAtLeast;     // pixels
    float reachAtLeast;     // pixels
    float reachAtMost;
    double goneBy;          // seconds
};

class ShippedEffectTest : public ::testing::TestWithParam<EffectCase> {};

TEST_P(ShippedEffectTest, LoadsCleanlyShowsItselfAndIsGoneInTime) {
    const EffectCase& c = GetParam();
    std::unique_ptr<RenderBackend> backend = RenderBackend::Offscreen(1920, 1080);
    ASSERT_TRUE(backend);
    Screen::Set(1920, 1080, 96.0f);
    testing::TestRuntime runtime;
    runtime->Install<RenderSystem>(backend.get());
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->GetTransform().SetPosition({0, 0, -10});
    // The effects play on the stage, in world units of 100 pixels at this height.
    camera->SetOrthographicSize(5.4f);
    camera->SetBackgroundColor(kGround);

    LogCapture log;
    const Template effect = ParticleTemplate::Load(std::string("particles/") + c.name);
    ASSERT_TRUE(effect);
    EXPECT_TRUE(log.Entries().empty());

    GameObject* picture = GameObject::Create("Picture");
    GameObject* object = effect.Instantiate(&picture->GetTransform());
    ASSERT_NE(object, nullptr);
    object->GetTransform().SetLocalScale({c.scale, c.scale, c.scale});
    ParticleSystem* system = object->GetComponent<ParticleSystem>();
    ASSERT_NE(system, nullptr);
    system->SetStopAction(ParticleStopAction::Destroy);
    Ref<GameObject> alive = object;
    runtime.Step(3);
    EXPECT_EQ(system->ParticleCount(), 0) << "plays only when asked";
    system->Play();

    const char* snapshots = std::getenv("QUODRA_PARTICLE_SNAPSHOTS");
    const double frame = 1.0 / 60.0;
    double time = 0.0;
    int step = 0;
    bool looked = false;
    while (alive && time < c.goneBy + 1.0) {
        runtime.Step(1, frame);
        time += frame;
        ++step;
        if (step == 1) {
            EXPECT_GE(system->ParticleCount(), c.firstFrameMin);
            EXPECT_LE(system->ParticleCount(), c.firstFrameMax);
        }
        if (snapshots && step % 6 == 0)
            backend->ReadFrame()->SavePng(std::filesystem::path(snapshots) /
                                          (std::string(c.name) + "_" + std::to_string(step) + ".png"));
        if (!looked && time + 1e-9 >= c.lookAt) {
            looked = true;
            const Look look = LookAt(*backend->ReadFrame());
            EXPECT_GE(look.changed, c.changedAtLeast);
            EXPECT_GE(look.reach, c.reachAtLeast);
            EXPECT_LE(look.reach, c.reachAtMost);
            if (std::string(c.name) == "MagicPoof") {
                EXPECT_GE(look.warm, look.changed * 95 / 100) << "golden and white";
            } else {
                EXPECT_GE(look.hues.size(), 5u) << "many colours";
            }
        }
    }
    EXPECT_TRUE(looked);
    EXPECT_FALSE(alive) << c.name << " still there after " << time << " s";
    EXPECT_LE(time, c.goneBy);
    runtime.Step();
    EXPECT_EQ(LookAt(*backend->ReadFrame()).changed, 0);
    EXPECT_TRUE(log.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Game, ShippedEffectTest,
    ::testing::Values(
        // A small golden burst at a dot, gone within about 0.6 s.
        EffectCase{"MagicPoof", 1.0f, 18, 22, 0.2, 800, 60.0f, 260.0f, 0.65},
        // Many colours over the whole picture (the finale shows it at scale 4), 1.5 s.
        EffectCase{"Sparks_Explosion", 4.0f, 90, 90, 0.45, 8000, 300.0f, 900.0f, 1.5}),
    [](const ::testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quodra
