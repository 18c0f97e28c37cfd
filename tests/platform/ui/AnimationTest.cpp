/*
 * Plays keyframe clips on small object trees and checks the poses, events and log messages that
 * come out. Clips are built in code, parsed from JSON or loaded from a file, then handed to an
 * Animation or an Animator on an object. The playback tests advance the runtime by fixed time
 * steps and compare the result with values worked out by hand. Handlers append to a journal, so
 * one comparison covers the order and the number of events. The failure tests read captured log
 * messages, so the capture must exist before the call that logs.
 */
#include "platform/ui/Animation.h"

#include "UiTestSupport.h"
#include "platform/core/Log.h"
#include "platform/ui/Animator.h"
#include "platform/ui/CanvasGroup.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::TempDir;
using testing::TestRuntime;

// Registers handlers for clip events and writes "<event>@<frame>".
class Receiver : public Component {
public:
    // Entries stand in firing order, so comparing the whole vector also catches a repeated or
    // unexpected event.
    std::vector<std::string> journal;
    // Set by the test before it steps the runtime. A handler reads it when it fires, not when it
    // is registered.
    int frame = 0;
    void Listen(Animation& animation, const std::string& name) {
        // The lambda keeps its own copy of name, since the reference passed in may be gone when
        // the event fires. It also keeps this, so the Receiver has to be alive at that time.
        animation.RegisterAnimationEvent(name, *this,
                                         [this, name] { journal.push_back(name + "@" + std::to_string(frame)); });
    }
};

// A curve without a path acts on the object that holds the Animation; the others are looked up
// below it. The test creates no "Panel/Missing", so that curve has no target and must not keep the
// rest from playing. The last event sits exactly at the clip's length, which is allowed.
constexpr const char* OpenClip = R"({
  "length": 1.0,
  "curves": [
    {"path": "Panel/Title", "property": "localPosition.x", "keys": [[0, 0], [1, 100]]},
    {"property": "canvasGroup.alpha", "interpolation": "step", "keys": [[0, 0], [0.5, 1]]},
    {"path": "Panel", "property": "color.a", "keys": [[0, 1], [1, 0]]},
    {"path": "Panel/Missing", "property": "localScale", "keys": [[0, 2]]}
  ],
  "events": [{"time": 0.25, "name": "Quarter"}, {"time": 1.0, "name": "OnOpenAnimationFinished"}]
})";

// Runs a clip of 1 s for 12 frames of 0.125 s, four more than it needs. The extra frames would
// show an event firing twice or a final pose that is not held.
TEST(AnimationTest, AClipFromAFilePosesItsObjectsAndFiresEachEventOnceAtItsTime) {
    TestRuntime runtime;
    TempDir dir;
    const auto clip = AnimationClip::Load(dir.Write("ViewOpen.json", OpenClip));
    ASSERT_NE(clip, nullptr);
    // The name comes from the file name without its extension, and Play looks the clip up by it.
    EXPECT_EQ(clip->Name(), "ViewOpen");

    GameObject* view = GameObject::Create("View");
    CanvasGroup* group = view->AddComponent<CanvasGroup>();
    GameObject* panel = GameObject::Create("Panel", &view->GetTransform());
    Image* image = panel->AddComponent<Image>();
    GameObject* title = GameObject::Create("Title", &panel->GetTransform());
    Animation* animation = view->AddComponent<Animation>();
    Receiver* receiver = view->AddComponent<Receiver>();
    receiver->Listen(*animation, "Quarter");
    receiver->Listen(*animation, "OnOpenAnimationFinished");
    animation->AddClip(clip);

    ASSERT_TRUE(animation->Play("ViewOpen"));
    EXPECT_EQ(group->Alpha(), 0.0f);  // posed at once
    // An exact binary fraction, so the summed time hits 0.25, 0.5 and 1.0 without rounding error.
    // With a step such as 0.1 an event could land a frame off.
    const double dt = 0.125;
    for (receiver->frame = 1; receiver->frame <= 12; ++receiver->frame) {
        runtime.Step(1, dt);
        if (receiver->frame == 3) {  // 0.375 s
            // The x curve climbs 100 in 1 s, so 0.375 s gives 37.5. The fade from 1 to 0 gives 1 -
            // 0.375 = 0.625.
            EXPECT_FLOAT_EQ(title->GetTransform().LocalPosition().x, 37.5f);
            EXPECT_EQ(group->Alpha(), 0.0f);
            EXPECT_FLOAT_EQ(image->GetColor().a, 0.625f);
        }
        if (receiver->frame == 4) {
            EXPECT_EQ(group->Alpha(), 1.0f);  // steps at 0.5 s
        }
        if (receiver->frame == 7) {
            EXPECT_TRUE(animation->IsPlaying("ViewOpen"));
        }
        // Frame 8 reaches 8 * 0.125 = 1.0 s. The clip stops in that same frame, and its closing
        // event still fires.
        if (receiver->frame == 8) {
            EXPECT_FALSE(animation->IsPlaying());
        }
    }
    EXPECT_EQ(receiver->journal, (std::vector<std::string>{"Quarter@2", "OnOpenAnimationFinished@8"}));
    EXPECT_FLOAT_EQ(title->GetTransform().LocalPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(image->GetColor().a, 0.0f);
}

// Starts a second clip from a handler of the first, while the first still has an event due at the
// same time.
TEST(AnimationTest, PlayStopsTheOtherClipEvenFromInsideItsEvent) {
    TestRuntime runtime;
    GameObject* object = GameObject::Create("Popup");
    Animation* animation = object->AddComponent<Animation>();
    Receiver* receiver = object->AddComponent<Receiver>();
    auto open = std::make_shared<AnimationClip>("Open", 0.5);
    open->AddEvent(0.25, "First");
    open->AddEvent(0.25, "Second");
    auto close = std::make_shared<AnimationClip>("Close", 0.5);
    close->AddCurve({"", ClipProperty::LocalScale, AnimationClip::Interpolation::Linear, {{0, 1}, {0.5, 0}}});
    animation->AddClip(open);
    animation->AddClip(close);
    animation->RegisterAnimationEvent("First", *receiver, [&] {
        receiver->journal.push_back("First");
        animation->Play("Close");
    });
    receiver->Listen(*animation, "Second");

    animation->Play("Open");
    // Frame 2 reaches 0.25 s, where First fires and its handler starts Close. Close begins at 0 in
    // that frame, so frame 3 takes it to 0.125 s and the scale to 1 - 0.125 / 0.5 = 0.75.
    runtime.Step(3, 0.125);
    EXPECT_EQ(receiver->journal, (std::vector<std::string>{"First"}));  // Second belonged to the stopped run
    EXPECT_FALSE(animation->IsPlaying("Open"));
    EXPECT_TRUE(animation->IsPlaying("Close"));
    EXPECT_FLOAT_EQ(object->GetTransform().LocalScale().x, 0.75f);

    LogCapture log;
    // A name that is not found still stops the running clip: Close had time left, and no frame
    // passes before the next check.
    EXPECT_FALSE(animation->Play("Missing"));
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
}

TEST(AnimationTest, ALoopingClipFiresItsEventsOncePerLoopAndWrapsItsPose) {
    TestRuntime runtime;
    GameObject* object = GameObject::Create("Spinner");
    Animation* animation = object->AddComponent<Animation>();
    Receiver* receiver = object->AddComponent<Receiver>();
    auto clip = AnimationClip::FromJson(
        R"({"length": 0.5, "wrap": "loop",
            "curves": [{"property": "localRotation", "keys": [[0, 0], [0.5, -360]]}],
            "events": [{"time": 0, "name": "Turn"}]})",
        "Spin.json", "Spin");
    ASSERT_NE(clip, nullptr);
    animation->AddClip(clip);
    receiver->Listen(*animation, "Turn");
    // Without a name, Play starts the one clip that was added.
    animation->Play();
    for (receiver->frame = 1; receiver->frame <= 9; ++receiver->frame) runtime.Step(1, 0.125);
    // The event at time 0 fires in the first step, not inside Play, which would have logged
    // "Turn@0". After that it fires whenever the time passes a multiple of 0.5 s, in frames 4 and
    // 8.
    EXPECT_EQ(receiver->journal, (std::vector<std::string>{"Turn@1", "Turn@4", "Turn@8"}));
    EXPECT_TRUE(animation->IsPlaying());
    EXPECT_FLOAT_EQ(object->GetTransform().LocalRotation(), -90.0f);  // 1.125 s: a quarter into the third turn
}

// Times given to the Animator are fractions of the clip: with a length of 2 s, 0.25 means 0.5 s.
TEST(AnimatorTest, AStateIsPlayedOrSampledAtANormalisedTime) {
    TestRuntime runtime;
    GameObject* card = GameObject::Create("Card");
    Animator* animator = card->AddComponent<Animator>();
    auto scroll = std::make_shared<AnimationClip>("scroll", 2.0);
    scroll->AddCurve({"", ClipProperty::LocalPositionX, AnimationClip::Interpolation::Linear, {{0, -500}, {2, 500}}});
    scroll->AddCurve(
        {"", ClipProperty::LocalScale, AnimationClip::Interpolation::Linear, {{0, 0.5f}, {1, 1}, {2, 0.5f}}});
    animator->AddState("scroll", scroll);

    ASSERT_TRUE(animator->Play("scroll", 0.25f));
    animator->SetSpeed(0.0f);
    // At 0.5 s the position is -500 + 1000 * 0.25 = -250, and the scale is halfway from 0.5 to 1.
    // No frame has run yet, so Play itself applies the pose.
    EXPECT_FLOAT_EQ(card->GetTransform().LocalPosition().x, -250.0f);
    EXPECT_FLOAT_EQ(card->GetTransform().LocalScale().x, 0.75f);
    // Frozen: every frame poses it again at the same time.
    card->GetTransform().SetLocalScale({3, 3, 1});
    runtime.Step(4);
    EXPECT_FLOAT_EQ(card->GetTransform().LocalScale().y, 0.75f);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.25f);
    EXPECT_GT(runtime->SecondsUntilNeeded(), 1.0 / 30) << "held still, it asks for no frames";

    // Sample poses the card at 1 s, the middle key of the scale curve, although the speed is still
    // 0.
    EXPECT_TRUE(animator->Sample("scroll", 0.5f));
    EXPECT_FLOAT_EQ(card->GetTransform().LocalPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(card->GetTransform().LocalScale().x, 1.0f);

    // Running on, a clip that does not loop holds its end and stays the current state.
    animator->Play("scroll", 0.5f);
    animator->SetSpeed(1.0f);
    runtime.Step(1, 0.25);
    EXPECT_EQ(runtime->SecondsUntilNeeded(), 0.0) << "moving: every frame";
    animator->Play("scroll", 0.9f);
    // From 1.8 s two steps of 0.25 s would lead to 2.3 s, so the time is held at the clip's end of
    // 2 s.
    runtime.Step(2, 0.25);
    EXPECT_EQ(animator->CurrentState(), "scroll");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1.0f);
    EXPECT_FLOAT_EQ(card->GetTransform().LocalPosition().x, 500.0f);
}

// One malformed clip and a piece of text that its error message must contain.
struct BadClip {
    const char* name;
    const char* json;
    const char* reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadClip.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const BadClip& c, std::ostream* os) { *os << c.name; }

class MalformedClipTest : public ::testing::TestWithParam<BadClip> {};

TEST_P(MalformedClipTest, LogsOneErrorNamingTheFileAndTheReasonAndYieldsNoClip) {
    const BadClip& c = GetParam();
    TestRuntime runtime;
    LogCapture log;
    const auto clip = AnimationClip::FromJson(c.json, "Animations/Broken.json");
    EXPECT_EQ(clip, nullptr);
    const auto errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Animations/Broken.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];

    // Nothing plays, and only a warning says so.
    Animation* animation = GameObject::Create("View")->AddComponent<Animation>();
    // The clip is null here. Adding it must not crash, and must not make "Open" playable.
    animation->AddClip(clip, "Open");
    EXPECT_FALSE(animation->Play("Open"));
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
}

// Each reason names the offending element where it can: in KeysOutOfOrder the second key, 0.2,
// comes after 0.5, hence keys[1]. The lambda turns each name into part of a test name, so names
// must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedClipTest,
    ::testing::Values(
        BadClip{"NotJson", "{length: 1", "not valid JSON"}, BadClip{"NoLength", R"({"curves": []})", "\"length\""},
        BadClip{"NegativeLength", R"({"length": -1})", "\"length\""},
        BadClip{"UnknownWrap", R"({"length": 1, "wrap": "bounce"})", "\"wrap\""},
        BadClip{"UnknownProperty", R"({"length": 1, "curves": [{"property": "wobble", "keys": [[0, 1]]}]})",
                "\"wobble\""},
        BadClip{"NoKeys", R"({"length": 1, "curves": [{"property": "localScale", "keys": []}]})", "curves[0].keys"},
        BadClip{"KeyNotAPair", R"({"length": 1, "curves": [{"property": "localScale", "keys": [[0, "a"]]}]})",
                "[time, value]"},
        BadClip{"KeysOutOfOrder",
                R"({"length": 1, "curves": [{"property": "localScale", "keys": [[0.5, 1], [0.2, 0]]}]})",
                "curves[0].keys[1]"},
        BadClip{"EventAfterTheEnd", R"({"length": 1, "events": [{"time": 2, "name": "Late"}]})", "outside"},
        BadClip{"EventWithoutName", R"({"length": 1, "events": [{"time": 0.5}]})", "events[0].name"}),
    [](const ::testing::TestParamInfo<BadClip>& info) { return std::string(info.param.name); });

TEST(AnimationClipTest, AMissingFileOrResourceLogsOneErrorNamingIt) {
    TestRuntime runtime;
    LogCapture log;
    EXPECT_EQ(AnimationClip::Load("/no/such/folder/Open.json"), nullptr);
    EXPECT_EQ(AnimationClip::FromResource("Animations/NoSuchClip"), nullptr);
    const auto errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("/no/such/folder/Open.json"), std::string::npos);
    // FromResource is called without an extension, yet the message shows the path with ".json"
    // added.
    EXPECT_NE(errors[1].find("Animations/NoSuchClip.json"), std::string::npos);
}

}  // namespace
}  // namespace quodra
