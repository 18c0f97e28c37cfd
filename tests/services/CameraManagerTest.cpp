/*
 * Checks how a camera manager finds its cameras, switches between them by name or on a state
 * change, and shakes the view. The fixture builds the state manager, the main camera and its
 * brain; a test then adds virtual cameras and makes the manager last, so that they exist when it
 * wakes. Switches are read back through priorities and the current camera, and after a runtime
 * step through the brain or the main camera's position. Shakes follow one of two paths: without a
 * working brain the camera itself moves, with one the noise gains of the virtual cameras change.
 */
#include "services/CameraManager.h"

#include "frame/StateManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/vcam/CameraBrain.h"
#include "platform/vcam/CameraNoise.h"
#include "platform/vcam/VirtualCamera.h"
#include "services/RandomSource.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quodra {
namespace {

// A scene as the game authors it: the state manager, the main camera with a brain,
// virtual cameras under one root, and the camera manager configured before it wakes.
class CameraManagerTest : public ::testing::Test {
protected:
    CameraManagerTest() {
        GameObject::Create("States")->AddComponent<StateManager>();
        camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
        camera->GetTransform().SetPosition({0, 0, -10});
        brain = camera->GetGameObject().AddComponent<CameraBrain>();
        root = GameObject::Create("Virtual Cameras");
    }

    // The order of these calls is the order in which Priorities() lists the cameras. Noise goes on
    // the same object as the camera, where Noise() finds it.
    VirtualCamera* AddVCam(const std::string& name, Vector3 position, bool withNoise = true) {
        GameObject* object = GameObject::Create(name, &root->GetTransform());
        object->GetTransform().SetPosition(position);
        VirtualCamera* vcam = object->AddComponent<VirtualCamera>();
        if (withNoise) object->AddComponent<CameraNoise>();
        return vcam;
    }

    CameraManager& MakeManager(std::vector<StateToVCamLink> links = {}, bool withRoot = true) {
        GameObject* object = GameObject::Create("Camera Manager");
        // Components on an inactive object do not wake, so the root and the links can be set
        // first; SetActive(true) then wakes the manager with both in place.
        object->SetActive(false);
        CameraManager* manager = object->AddComponent<CameraManager>();
        if (withRoot) manager->m_virtualCameras = root;
        manager->m_autolinkedCameras = std::move(links);
        object->SetActive(true);
        return *manager;
    }

    // Passing true keeps switched-off cameras in the list, so a position in the result does not
    // shift when a camera is inactive.
    std::vector<int> Priorities() const {
        std::vector<int> out;
        for (VirtualCamera* vcam : root->GetComponentsInChildren<VirtualCamera>(true)) out.push_back(vcam->Priority());
        return out;
    }

    // No null check: the instance is the StateManager that the constructor put into the scene.
    StateManager& States() { return *StateManager::Instance(); }
    Vector3 CameraPosition() const { return camera->GetTransform().Position(); }

    // Members are built before the constructor body runs, so the runtime already exists when that
    // body creates objects. The pointers below do not own what they point to.
    testing::TestRuntime runtime;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
    GameObject* root = nullptr;
};

TEST_F(CameraManagerTest, CreationFindsTheMainCameraItsBrainAndEveryCameraUnderTheRoot) {
    VirtualCamera* menu = AddVCam("MenuCam", {0, 0});
    VirtualCamera* hidden = AddVCam("HiddenCam", {5, 0});
    hidden->GetGameObject().SetActive(false);
    CameraManager& manager = MakeManager();
    EXPECT_EQ(manager.m_targetCamera.Get(), camera);
    EXPECT_EQ(manager.GetBrain(), brain);
    EXPECT_EQ(manager.GetVirtualCamera("MenuCam"), menu);
    EXPECT_EQ(manager.GetVirtualCamera("HiddenCam"), hidden) << "inactive cameras are collected too";
    EXPECT_EQ(manager.GetVirtualCamera("Nobody"), nullptr);
    // Collecting the cameras selects none of them; there is no current camera until the first
    // switch.
    EXPECT_EQ(manager.GetCurrentCamera(), nullptr);
    EXPECT_TRUE(manager.UsesVirtualCameras());
    // The answer follows the brain's enabled flag at the time of the call: the same manager says
    // true before this line and false after it.
    brain->SetEnabled(false);
    EXPECT_FALSE(manager.UsesVirtualCameras());
}

TEST_F(CameraManagerTest, SwitchingGivesTheNamedCameraTheTopPriorityAndActivatesIt) {
    AddVCam("MenuCam", {0, 0});
    VirtualCamera* game = AddVCam("GameCam", {100, 0});
    AddVCam("LevelCam", {200, 0});
    game->GetGameObject().SetActive(false);
    CameraManager& manager = MakeManager();

    manager.SwitchToVirtualCamera("GameCam");
    // The order is MenuCam, GameCam, LevelCam: the chosen camera gets 10 and the others 0.
    EXPECT_EQ(Priorities(), (std::vector<int>{0, 10, 0}));
    EXPECT_TRUE(game->GetGameObject().ActiveSelf());
    EXPECT_EQ(manager.GetCurrentCamera(), game);
    // The priorities change within the call, but the brain gets a frame to act on them before its
    // live camera is read.
    runtime.Step();
    EXPECT_EQ(brain->LiveCamera(), game);

    // An unknown name still lowers each camera to 0, yet the current camera stays what it was.
    // After this call GetCurrentCamera() returns a camera whose priority is no longer raised.
    manager.SwitchToVirtualCamera("Nobody");
    EXPECT_EQ(Priorities(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(manager.GetCurrentCamera(), game);
    EXPECT_TRUE(game->GetGameObject().ActiveSelf()) << "cameras are not deactivated";
}

TEST_F(CameraManagerTest, TwoCamerasOfTheSameNameBothRiseAndTheLaterIsCurrent) {
    AddVCam("Twin", {0, 0});
    AddVCam("Other", {50, 0});
    VirtualCamera* later = AddVCam("Twin", {100, 0});
    CameraManager& manager = MakeManager();
    manager.SwitchToVirtualCamera("Twin");
    // A name is not a unique key. Stopping at the first match would give {10, 0, 0} and make the
    // earlier twin current.
    EXPECT_EQ(Priorities(), (std::vector<int>{10, 0, 10}));
    EXPECT_EQ(manager.GetCurrentCamera(), later);
}

TEST_F(CameraManagerTest, AStateChangeSwitchesToItsLinkedCameraAndTheBrainBlendsThere) {
    VirtualCamera* menu = AddVCam("MenuCam", {0, 0, -10});
    VirtualCamera* game = AddVCam("GameCam", {400, 0, -10});
    VirtualCamera* level = AddVCam("LevelCam", {0, 300, -10});
    CameraManager& manager = MakeManager({{"menu", menu}, {"game", game}, {"game", level}});

    States().ChangeState("menu");
    EXPECT_EQ(Priorities(), (std::vector<int>{10, 0, 0}));
    runtime.Step();
    EXPECT_EQ(CameraPosition(), (Vector3{0, 0, -10}));

    States().ChangeState("game");
    EXPECT_EQ(manager.GetCurrentCamera(), level) << "the last link of the state wins";
    EXPECT_EQ(Priorities(), (std::vector<int>{0, 0, 10}));
    // At 60 frames a second the 0.5 s blend takes 30 frames: 29 steps leave it running and the
    // 30th puts the camera exactly on LevelCam's position.
    runtime.Step(29);
    EXPECT_TRUE(brain->IsBlending());
    runtime.Step();
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(CameraPosition(), (Vector3{0, 300, -10})) << "the blend's 0.5 s are over";

    States().ChangeState("success");  // no link
    // A state without a link touches nothing, unlike a switch to an unknown name, which sets the
    // priorities to 0.
    EXPECT_EQ(Priorities(), (std::vector<int>{0, 0, 10}));
    EXPECT_EQ(manager.GetCurrentCamera(), level);
}

TEST_F(CameraManagerTest, WithoutARootSwitchingOnlyWarns) {
    CameraManager& manager = MakeManager({}, /*withRoot=*/false);
    // Capturing starts after the manager is made, so the comparison covers only what the switch
    // itself logs.
    LogCapture log;
    manager.SwitchToVirtualCamera("MenuCam");
    EXPECT_EQ(log.Messages(LogLevel::Warning), std::vector<std::string>{"No Virtual Cameras root defined"});
    EXPECT_EQ(manager.GetVirtualCamera("MenuCam"), nullptr);
}

TEST_F(CameraManagerTest, AnEmptyLinkIsNamedAndSkipped) {
    VirtualCamera* menu = AddVCam("MenuCam", {0, 0});
    // The empty link comes first, so reaching MenuCam proves that the manager goes on to the next
    // link after the warning.
    CameraManager& manager = MakeManager({{"menu", nullptr}, {"menu", menu}});
    LogCapture log;
    States().ChangeState("menu");
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{"[CameraManager] The link of state 'menu' has no virtual camera"});
    EXPECT_EQ(manager.GetCurrentCamera(), menu);
}

TEST_F(CameraManagerTest, AfterTheManagerIsGoneStateChangesDoNotReachIt) {
    VirtualCamera* menu = AddVCam("MenuCam", {0, 0});
    CameraManager& manager = MakeManager({{"menu", menu}});
    // 3 is neither 0 nor 10, the two values a switch assigns, so a late reaction to the state
    // change would show.
    menu->SetPriority(3);
    // The state manager outlives the camera manager here, so the latter must stop listening as it
    // is destroyed.
    DestroyImmediate(&manager.GetGameObject());
    States().ChangeState("menu");
    EXPECT_EQ(menu->Priority(), 3);
}

// Shakes for 0.5 s at amplitude 0.1 and checks every frame until the camera is back.
void ExpectPlainShake(testing::TestRuntime& runtime, CameraManager& manager, Camera& camera) {
    // A failed ASSERT leaves only this helper, which has to return void for that; the calling test
    // goes on.
    ASSERT_FALSE(manager.UsesVirtualCameras());
    const Vector3 start{3.0f, -2.0f, -10.0f};
    // A start away from the origin tells a return to the saved position apart from a return to
    // zero.
    camera.GetTransform().SetLocalPosition(start);
    RandomSource::Seed(7);

    manager.Shake(0.5f, 0.1f);
    int displacedFrames = 0;
    std::vector<Vector3> seen;
    // The first sample is taken before a step, so Shake() must move the camera within the call.
    // The limit of 40 frames ends the loop if the camera does not come back.
    for (int frame = 0; frame < 40; ++frame) {
        const Vector3 now = camera.GetTransform().LocalPosition();
        if (now == start) break;
        ++displacedFrames;
        // The distance is measured from the start and not from the frame before: offsets replace
        // each other and do not add up.
        EXPECT_NEAR(Vector3::Distance(now, start), 0.1f, 1e-6f) << "frame " << frame;
        seen.push_back(now);
        runtime.Step();
    }
    EXPECT_EQ(camera.GetTransform().LocalPosition(), start);
    // 0.5 s of 60 frames a second; the frame it starts in counts its time twice.
    EXPECT_GE(displacedFrames, 29);
    EXPECT_LE(displacedFrames, 31);
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen.front(), seen.back()) << "a new direction every frame";
    // Ten more frames show that nothing goes on moving the camera once it is restored.
    runtime.Step(10);
    EXPECT_EQ(camera.GetTransform().LocalPosition(), start);
}

TEST_F(CameraManagerTest, WithTheBrainDisabledAPlainShakeJumpsExactlyItsAmplitudeAndReturns) {
    brain->SetEnabled(false);
    runtime.Step();
    ExpectPlainShake(runtime, MakeManager(), *camera);
}

TEST_F(CameraManagerTest, WithoutABrainAPlainShakeJumpsExactlyItsAmplitudeAndReturns) {
    // The brain is gone before the manager wakes, so there is none to find; in the test above
    // there is one, but disabled. Both cases must lead to the plain shake.
    DestroyImmediate(brain);
    runtime.Step();
    ExpectPlainShake(runtime, MakeManager(), *camera);
}

TEST_F(CameraManagerTest, APlainShakeOfNoDurationRestoresAtOnce) {
    brain->SetEnabled(false);
    camera->GetTransform().SetLocalPosition({1, 2, -10});
    CameraManager& manager = MakeManager();
    manager.Shake(0.0f, 5.0f);
    // No step has run, so the camera must already be back when Shake() returns; a leftover jump of
    // 5 units would show.
    EXPECT_EQ(camera->GetTransform().LocalPosition(), (Vector3{1, 2, -10}));
}

TEST_F(CameraManagerTest, AVirtualCameraShakeSetsTheNoiseGainsForItsDurationThenClearsThem) {
    VirtualCamera* noisy = AddVCam("MenuCam", {0, 0});
    VirtualCamera* other = AddVCam("GameCam", {100, 0});
    // A camera without noise takes part to show that the shake passes over it instead of failing
    // on it.
    AddVCam("Plain", {200, 0}, /*withNoise=*/false);
    CameraManager& manager = MakeManager();
    ASSERT_TRUE(manager.UsesVirtualCameras());

    manager.Shake(1.0f, 0.3f);
    for (VirtualCamera* vcam : {noisy, other}) {
        // The amplitude gain does not come from the duration, although both are 1 here:
        // Shake(0.0f, 2.0f) in the next test gives 1 too. The second argument becomes the
        // frequency gain.
        EXPECT_EQ(vcam->Noise()->AmplitudeGain(), 1.0f);
        EXPECT_EQ(vcam->Noise()->FrequencyGain(), 0.3f);
    }
    // 1.0 s is 60 frames: after 59 the gains still stand, and the 60th clears them.
    runtime.Step(59);
    EXPECT_EQ(noisy->Noise()->AmplitudeGain(), 1.0f);
    runtime.Step();
    for (VirtualCamera* vcam : {noisy, other}) {
        EXPECT_EQ(vcam->Noise()->AmplitudeGain(), 0.0f);
        EXPECT_EQ(vcam->Noise()->FrequencyGain(), 0.0f);
    }
}

TEST_F(CameraManagerTest, AVirtualCameraShakeOfNoDurationClearsAfterAZeroWait) {
    VirtualCamera* noisy = AddVCam("MenuCam", {0, 0});
    CameraManager& manager = MakeManager();
    manager.Shake(0.0f, 2.0f);
    EXPECT_EQ(noisy->Noise()->AmplitudeGain(), 1.0f);
    EXPECT_EQ(noisy->Noise()->FrequencyGain(), 2.0f);
    // The plain shake restores within the call when it has no duration; this path sets the gains
    // first and needs one frame to clear them.
    runtime.Step();
    EXPECT_EQ(noisy->Noise()->AmplitudeGain(), 0.0f);
}

}  // namespace
}  // namespace quodra
