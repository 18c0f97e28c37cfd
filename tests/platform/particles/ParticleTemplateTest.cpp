/*
 * Checks the path from JSON text to particle settings, and from a template file to finished game
 * objects. Parse works on text alone and hands back a reason when it refuses; Load and
 * LoadSettings read from a resource folder and report problems in the log. Instantiate then builds
 * an object with a system and a renderer for the root and for each child. The last test covers the
 * built-in sparkle picture, which is drawn when a system has no texture of its own.
 */
#include "platform/particles/ParticleTemplate.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/particles/ParticleRenderer.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/particles/SparkleTexture.h"
#include "platform/particles/UiParticleRenderer.h"
#include "platform/render/Texture.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>

namespace quodra {
namespace {

// Gives the fields values that are easy to tell apart, so that a field that is skipped or read
// into the wrong place shows up.
TEST(ParticleTemplateTest, ReadsEveryFieldOfAFullTemplate) {
    std::string problem;
    const std::optional<ParticleSettings> s = ParticleTemplate::Parse(R"({
        "duration": 2, "looping": true, "playOnAwake": false, "maxParticles": 64,
        "simulationSpace": "world", "stopAction": "disable", "seed": 99,
        "rateOverTime": 12.5, "bursts": [{"time": 0.5, "count": {"min": 3, "max": 6}}],
        "shape": {"type": "cone", "radius": 2, "angle": 15, "direction": 45},
        "startLifetime": {"min": 0.5, "max": 1.5}, "startSpeed": 7, "startSize": {"min": 1, "max": 2},
        "startRotation": 30, "rotationSpeed": {"min": -90, "max": 90},
        "startColor": {"oneOf": ["#FF0000", [0, 1, 0], "#0000FF80"]},
        "gravity": 9.5, "drag": 0.5,
        "sizeOverLifetime": [[0, 0], [0.25, 1], [1, 0.5]],
        "colorOverLifetime": [[0, "#FFFFFF"], [1, [1, 1, 1, 0]]],
        "blending": "alpha", "renderer": "ui", "sortingOrder": -3, "uiScale": 40,
        "children": [{"startSize": 5}]
    })",
                                                                      &problem);
    // The settings are dereferenced from here on, so a failed parse has to end the test, with the
    // parser's reason in the message.
    ASSERT_TRUE(s) << problem;
    EXPECT_EQ(s->duration, 2.0f);
    EXPECT_TRUE(s->looping);
    EXPECT_FALSE(s->playOnAwake);
    EXPECT_EQ(s->maxParticles, 64);
    EXPECT_EQ(s->simulationSpace, ParticleSimulationSpace::World);
    EXPECT_EQ(s->stopAction, ParticleStopAction::Disable);
    EXPECT_EQ(s->seed, 99u);
    EXPECT_EQ(s->rateOverTime, 12.5f);
    ASSERT_EQ(s->bursts.size(), 1u);
    EXPECT_EQ(s->bursts[0].time, 0.5f);
    EXPECT_EQ(s->bursts[0].count.min, 3.0f);
    EXPECT_EQ(s->bursts[0].count.max, 6.0f);
    EXPECT_EQ(s->shape.type, ParticleShapeType::Cone);
    EXPECT_EQ(s->shape.radius, 2.0f);
    EXPECT_EQ(s->shape.angle, 15.0f);
    EXPECT_EQ(s->shape.direction, 45.0f);
    EXPECT_EQ(s->startLifetime.min, 0.5f);
    EXPECT_EQ(s->startLifetime.max, 1.5f);
    // A single number stands for a range whose two ends are equal, so 7 gives min 7 and max 7.
    EXPECT_EQ(s->startSpeed.min, 7.0f);
    EXPECT_EQ(s->startSpeed.max, 7.0f);
    EXPECT_EQ(s->startRotation.min, 30.0f);
    EXPECT_EQ(s->rotationSpeed.min, -90.0f);
    // A "oneOf" list selects picking one of the listed colours, and count says how many colour
    // slots are in use.
    EXPECT_EQ(s->startColor.mode, ParticleColorChoice::Mode::Pick);
    ASSERT_EQ(s->startColor.count, 3u);
    // The three forms of a colour end in the same type. A list of three channels gets alpha 1, and
    // the last two digits of an eight-digit code are the alpha, where hexadecimal 80 is 128.
    EXPECT_EQ(s->startColor.colors[1], (Color{0, 1, 0, 1}));
    EXPECT_EQ(s->startColor.colors[2], Color::FromBytes(0, 0, 255, 128));
    EXPECT_EQ(s->gravity, 9.5f);
    EXPECT_EQ(s->drag, 0.5f);
    EXPECT_EQ(s->sizeOverLifetime.KeyCount(), 3u);
    // Values between keys are interpolated in a straight line: 0.125 is half-way from (0, 0) to
    // (0.25, 1), giving 0.5, and 0.625 is half-way from (0.25, 1) to (1, 0.5), giving 0.75.
    EXPECT_FLOAT_EQ(s->sizeOverLifetime.Evaluate(0.125f), 0.5f);
    EXPECT_FLOAT_EQ(s->sizeOverLifetime.Evaluate(0.625f), 0.75f);
    EXPECT_FLOAT_EQ(s->colorOverLifetime.Evaluate(0.5f).a, 0.5f);
    EXPECT_EQ(s->renderer, ParticleRendererKind::Ui);
    EXPECT_EQ(s->sortingOrder, -3);
    EXPECT_EQ(s->uiScale, 40.0f);
    ASSERT_EQ(s->children.size(), 1u);
    EXPECT_EQ(s->children[0].startSize.min, 5.0f);
    // No texture was named, so the pointer stays empty and that is not an error.
    EXPECT_FALSE(s->texture);
}

// The expected values come from a default ParticleSettings rather than from literals, so changing
// a default does not break the test. It also shows that Parse may be called without a place for
// the reason.
TEST(ParticleTemplateTest, AnEmptyTemplateHasTheDefaults) {
    const std::optional<ParticleSettings> s = ParticleTemplate::Parse("{}");
    ASSERT_TRUE(s);
    const ParticleSettings defaults;
    EXPECT_EQ(s->duration, defaults.duration);
    EXPECT_EQ(s->maxParticles, defaults.maxParticles);
    EXPECT_EQ(s->playOnAwake, defaults.playOnAwake);
    EXPECT_EQ(s->startColor.Sample(0.7f), Color::White());
    // With no keys at all the size curve gives 1, which leaves the start size as it is.
    EXPECT_EQ(s->sizeOverLifetime.Evaluate(0.5f), 1.0f);
}

struct MalformedCase {
    const char* json;
    // Only a part of the reason, enough to pin down the field and the rule without fixing the
    // whole sentence.
    const char* reasonContains;
};

class MalformedTemplateTest : public ::testing::TestWithParam<MalformedCase> {};

// Two things have to hold: Parse returns no settings, and the reason it writes contains the
// expected text. The full reason is printed when the text is missing.
TEST_P(MalformedTemplateTest, IsRefusedWithAReasonNamingTheField) {
    std::string problem;
    EXPECT_FALSE(ParticleTemplate::Parse(GetParam().json, &problem));
    EXPECT_NE(problem.find(GetParam().reasonContains), std::string::npos) << "reason: " << problem;
}

// Each case breaks one rule and expects the reason to point at the place. Reasons for nested
// fields carry a path or an index, such as "bursts[0].amount" or "child 0: drag", so that the
// mistake can be found in a long template. Limits are tried just past their edge where that is
// possible: nine keys where 8 are allowed, five levels of children where 4 are, and maxParticles 0
// where 1 is the least. A misspelt field is refused instead of ignored, since it would otherwise
// quietly leave the default in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedTemplateTest,
    ::testing::Values(MalformedCase{R"({"duration": 1,)", "not valid JSON"},
                      MalformedCase{R"([1, 2])", "expected an object"},
                      MalformedCase{R"({"startSpeeed": 3})", "startSpeeed: unknown field"},
                      MalformedCase{R"({"startSize": "big"})", "startSize: expected a number"},
                      MalformedCase{R"({"startSize": {"min": 4, "max": 2}})", "startSize: min"},
                      MalformedCase{R"({"startSize": {"min": 4}})", "startSize: a range needs both"},
                      MalformedCase{R"({"startLifetime": 0})", "startLifetime must be above 0"},
                      MalformedCase{R"({"duration": -1})", "duration"},
                      MalformedCase{R"({"maxParticles": 0})", "maxParticles: must be 1-100000"},
                      MalformedCase{R"({"maxParticles": 2.5})", "maxParticles: expected a whole number"},
                      MalformedCase{R"({"startColor": "#12"})", "startColor: expected \"#RRGGBB\""},
                      MalformedCase{R"({"startColor": "#12345G"})", "is not a hexadecimal colour"},
                      MalformedCase{R"({"startColor": [2, 0, 0]})", "colour channels go from 0 to 1"},
                      MalformedCase{R"({"startColor": {"oneOf": []}})", "startColor.oneOf: expected a list"},
                      MalformedCase{R"({"sizeOverLifetime": [[1.5, 1]]})", "sizeOverLifetime[0]: key time"},
                      MalformedCase{R"({"sizeOverLifetime": [[0.5, 1], [0.2, 0]]})", "key times must not go down"},
                      MalformedCase{R"({"sizeOverLifetime": [[0,1],[0,1],[0,1],[0,1],[0,1],[0,1],[0,1],[0,1],[0,1]]})",
                                    "more than 8 keys"},
                      MalformedCase{R"({"colorOverLifetime": [[0, "#FFFFFF", 1]]})", "expected a key [time, value]"},
                      MalformedCase{R"({"shape": {"type": "square"}})", "shape.type: expected one of"},
                      MalformedCase{R"({"shape": {"angle": 200}})", "shape angle must be 0-180"},
                      MalformedCase{R"({"duration": 1, "bursts": [{"time": 2, "count": 1}]})", "burst 0: time"},
                      MalformedCase{R"({"bursts": [{"time": 0, "amount": 1}]})", "bursts[0].amount: unknown field"},
                      MalformedCase{R"({"blending": "additive"})", "blending: expected one of \"alpha\""},
                      MalformedCase{R"({"renderer": "screen"})", "renderer: expected one of"},
                      MalformedCase{R"({"seed": -1})", "seed: must be 0-4294967295"},
                      MalformedCase{R"({"uiScale": 0})", "uiScale must be above 0"},
                      MalformedCase{R"({"texture": "../secret.png"})", "must be a path inside the resource folder"},
                      MalformedCase{R"({"children": [{"drag": -1}]})", "child 0: drag"},
                      MalformedCase{R"({"children": [{"children": [{"children": [{"children": [{"children": [{}]}]}]}]}]})",
                                    "children nest deeper than 4"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return "Case" + std::to_string(info.index); });

class ParticleTemplateFilesTest : public ::testing::Test {
protected:
    // Declared before the runtime, which takes its path as the resource folder. The reverse order
    // of destruction also keeps the folder until the runtime is gone.
    testing::TempDir dir;
    testing::TestRuntime runtime{dir.Path()};
};

// The one log entry comes from Load. Instantiating the empty template afterwards returns null
// without adding another, so a broken file does not fill the log each time the effect is wanted.
TEST_F(ParticleTemplateFilesTest, AMalformedTemplateLogsOneErrorNamingItAndSpawnsNothing) {
    dir.Write("particles/Broken.json", R"({"startSize": {"min": 4, "max": 2}})");
    // Taken before loading, so that an object left behind by Load itself would be noticed too.
    const std::size_t objectsBefore = runtime->ObjectCount();
    LogCapture log;
    const Template broken = ParticleTemplate::Load("particles/Broken");
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Entries()[0].message,
              "[Particles] Particle template 'particles/Broken' is malformed: startSize: min 4 is above max 2");
    EXPECT_FALSE(broken);
    EXPECT_EQ(broken.Instantiate(), nullptr);
    // Runs a few frames in case something would only be created later.
    runtime.Step(3);
    EXPECT_EQ(runtime->ObjectCount(), objectsBefore);
    EXPECT_EQ(log.Entries().size(), 1u);
}

// Compares the whole log, so a second entry would fail the test as well as a different wording.
// Template names are given without the .json ending.
TEST_F(ParticleTemplateFilesTest, AMissingTemplateLogsOneErrorNamingIt) {
    LogCapture log;
    EXPECT_FALSE(ParticleTemplate::Load("particles/Nowhere"));
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Error, "[Particles] Particle template "
                                                                       "'particles/Nowhere' not found in the built-in "
                                                                       "resources"}}));
}

// The root is named after the last part of the template's path, and its child after the root with
// a number added. With no renderer named, the root gets the world renderer; the child asks for
// "ui" and gets the canvas one with its own scale.
TEST_F(ParticleTemplateFilesTest, ATemplateBuildsItsSystemsRenderersAndChildren) {
    // Both levels switch off playOnAwake, so the particle counts below can only come from the
    // explicit Play call.
    dir.Write("particles/Layered.json", R"({
        "playOnAwake": false, "sortingOrder": 7, "bursts": [{"time": 0, "count": 2}],
        "children": [{"playOnAwake": false, "renderer": "ui", "uiScale": 25, "bursts": [{"time": 0, "count": 3}]}]
    })");
    const Template layered = ParticleTemplate::Load("particles/Layered");
    ASSERT_TRUE(layered);
    EXPECT_EQ(layered.Name(), "Layered");
    GameObject* parent = GameObject::Create("Parent");
    GameObject* root = layered.Instantiate(&parent->GetTransform());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "Layered");
    EXPECT_EQ(root->GetTransform().Parent(), &parent->GetTransform());
    ASSERT_NE(root->GetComponent<ParticleRenderer>(), nullptr);
    EXPECT_EQ(root->GetComponent<ParticleRenderer>()->SortingOrder(), 7);
    ASSERT_EQ(root->GetTransform().ChildCount(), 1);
    GameObject& child = root->GetTransform().GetChild(0)->GetGameObject();
    EXPECT_EQ(child.Name(), "Layered 1");
    ASSERT_NE(child.GetComponent<UiParticleRenderer>(), nullptr);
    EXPECT_EQ(child.GetComponent<UiParticleRenderer>()->Scale(), 25.0f);
    // The children have become objects of their own, so the settings kept by the root's system no
    // longer list them.
    EXPECT_EQ(root->GetComponent<ParticleSystem>()->Settings().children.size(), 0u);

    // Bursts of 2 and 3 tell the two systems apart after a single frame.
    root->GetComponent<ParticleSystem>()->Play();  // the child with it
    runtime.Step();
    EXPECT_EQ(root->GetComponent<ParticleSystem>()->ParticleCount(), 2);
    EXPECT_EQ(child.GetComponent<ParticleSystem>()->ParticleCount(), 3);

    // Every copy is a new object with its own particles.
    GameObject* second = layered.Instantiate();
    EXPECT_NE(second, root);
    EXPECT_EQ(second->GetComponent<ParticleSystem>()->ParticleCount(), 0);
}

// A picture that cannot be found costs a warning, not the effect: the settings still load, with an
// empty texture. The system then chooses the sparkle itself when it is asked for its texture.
TEST_F(ParticleTemplateFilesTest, ANamedPngIsDrawnAndAMissingOneFallsBackToTheSparkle) {
    dir.Write("particles/Star.json", R"({"texture": "particles/star.png"})");
    dir.Write("particles/Lost.json", R"({"texture": "particles/lost.png"})");
    auto star = Texture::Create(8, 4, Color{1, 0, 0, 1});
    // The picture has to be on disk before the settings are loaded. Its width of 8 is what later
    // proves that this file was read.
    ASSERT_TRUE(star->SavePng(dir.Path() / "particles" / "star.png"));

    LogCapture log;
    const std::optional<ParticleSettings> withStar = ParticleTemplate::LoadSettings("particles/Star");
    ASSERT_TRUE(withStar);
    ASSERT_TRUE(withStar->texture);
    EXPECT_EQ(withStar->texture->Width(), 8);
    // Also makes sure that the warning checked below is the first entry in the log.
    EXPECT_TRUE(log.Entries().empty());

    const std::optional<ParticleSettings> lost = ParticleTemplate::LoadSettings("particles/Lost");
    ASSERT_TRUE(lost);
    EXPECT_FALSE(lost->texture);
    EXPECT_EQ(log.Entries(),
              (std::vector<LogEntry>{{LogLevel::Warning, "[Particles] particles/Lost.json: texture "
                                                         "'particles/lost.png' not found; the built-in sparkle is "
                                                         "drawn instead"}}));
    ParticleSystem* system = GameObject::Create("Lost")->AddComponent<ParticleSystem>(*lost);
    // Compares addresses: the system uses the shared sparkle itself, not a copy that looks the
    // same.
    EXPECT_EQ(&system->GetTexture(), SparkleTexture::Get().get());
}

// Reads the picture's pixels directly and needs no runtime. The checks describe its shape by
// bounds instead of exact values, so its look can be tuned within them.
TEST(SparkleTextureTest, IsASoftRoundWhiteSpotBrightestInTheMiddle) {
    const auto& texture = SparkleTexture::Get();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), SparkleTexture::Size);
    const int mid = SparkleTexture::Size / 2;
    EXPECT_GT(texture->GetPixel(mid, mid).a, 0.95f);
    EXPECT_EQ(texture->GetPixel(0, 0).a, 0.0f);  // corners are outside the round
    EXPECT_EQ(texture->GetPixel(mid, mid).r, 1.0f);
    EXPECT_EQ(texture->GetPixel(0, mid).g, 1.0f);  // white even where clear, so edges never darken
    // Opacity falls off from the centre along a diagonal (between the rays).
    float previous = 2.0f;
    for (int step = 0; step < mid; step += 4) {
        const float a = texture->GetPixel(mid + step, mid + step).a;
        // Equal values are allowed, because the alpha may stay at 0 once the diagonal has left the
        // round spot.
        EXPECT_LE(a, previous);
        previous = a;
    }
    // Soft: half-way out there is still some glow, but well under the core.
    const float half = texture->GetPixel(mid + mid / 4, mid + mid / 4).a;
    EXPECT_GT(half, 0.05f);
    EXPECT_LT(half, 0.9f);
}

}  // namespace
}  // namespace quodra
