/*
 * Drives a popup with pointer events and stepped frames to pin what a tap beside its panel does.
 * The overlay fills the screen and the panel lies above it, so the place of the tap decides which
 * of them is hit. A tap on the overlay either shakes the panel or closes the popup, depending on a
 * flag set while the view is made. A typical test opens the popup until it is interactable, taps,
 * steps the runtime, then reads the panel's position, its tween count and the scene's journal.
 */
#include "frame/BasePopup.h"

#include "ViewScene.h"
#include "frame/OverlayClickRelay.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::ViewScene;

constexpr Vector2 kBesideThePanel{100.0f, 100.0f};  // screen pixels, on the overlay only
constexpr Vector2 kOnThePanel{960.0f, 540.0f};
// Not zero, because a shake ends at (0, 0) and not where the panel began. A panel still at this
// offset therefore proves that no shake has touched it.
constexpr Vector2 kPanelStart{25.0f, -10.0f};

// An age-gate-like popup: a full-screen overlay and a centred panel above it.
class BasePopupTest : public ::testing::Test {
protected:
    // The parts are set inside the callback because the popup looks for its overlay while MakeView
    // runs; MissingPartsAreReported finds the warning already logged by then.
    BasePopup& MakePopup(bool overlayShouldClose) {
        BasePopup& popup = scene.MakeView<BasePopup>("age_gate", [&](BasePopup& p) {
            Transform* root = &p.GetTransform();
            GameObject* overlay = GameObject::Create("Overlay", root);
            RectTransform& overlayRect = RectTransform::Of(*overlay);
            overlayRect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
            overlayRect.SetSizeDelta({0.0f, 0.0f});
            overlay->AddComponent<Image>();
            // Created after the overlay, so as the later sibling it takes the taps where the two
            // overlap.
            GameObject* panel = GameObject::Create("Panel", root);
            RectTransform& panelRect = RectTransform::Of(*panel);
            panelRect.SetSizeDelta({400.0f, 300.0f});
            panelRect.SetAnchoredPosition(kPanelStart);
            panel->AddComponent<Image>();
            p.m_overlay = &overlayRect;
            p.m_popupContainer = &panelRect;
            p.m_overlayShouldClose = overlayShouldClose;
        });
        scene.Watch(popup);
        return popup;
    }

    // Clears the journal at the end, so a test sees only what happens after opening. A failed
    // ASSERT returns from this helper alone; the calling test carries on.
    void OpenFully(BasePopup& popup) {
        popup.Open({});
        ASSERT_TRUE(scene.StepUntil([&] { return ViewScene::Interactable(popup); }));
        scene.journal.clear();
    }

    void Tap(Vector2 where) {
        // A press and its release with the same pointer at the same place, with no frame stepped
        // between or after them. A test can thus look at the popup before a tween or clip has
        // advanced.
        EventSystem& events = scene.ui.Events();
        events.Process(PointerState{PointerState::MouseId, where, true, true, false, false});
        events.Process(PointerState{PointerState::MouseId, where, false, false, true, false});
    }

    static Vector2 PanelPosition(const BasePopup& popup) {
        return RectTransform::Of(popup.m_popupContainer->GetGameObject()).AnchoredPosition();
    }

    static Transform& PanelTransform(const BasePopup& popup) { return popup.m_popupContainer->GetTransform(); }

    ViewScene scene;
};

// MakePopup adds no relay, so the one found here was put there by the popup itself.
TEST_F(BasePopupTest, TheOverlayGetsOneRelayToThePopup) {
    BasePopup& popup = MakePopup(false);
    const auto relays = popup.m_overlay->GetGameObject().GetComponents<OverlayClickRelay>();
    ASSERT_EQ(relays.size(), 1u);
    EXPECT_EQ(relays[0]->Popup(), &popup);
}

TEST_F(BasePopupTest, RefusedTapShakesThePanelBackToRestAndThePopupStaysOpen) {
    BasePopup& popup = MakePopup(false);
    OpenFully(popup);
    ASSERT_EQ(PanelPosition(popup), kPanelStart);

    Tap(kBesideThePanel);
    // The tap drops the start offset of (25, -10) at once, before a frame has passed, and the
    // shake then runs around (0, 0).
    EXPECT_EQ(PanelPosition(popup), (Vector2{0.0f, 0.0f}));
    EXPECT_EQ(Tween::Count(PanelTransform(popup)), 1);

    // The panel begins and ends the shake at rest, so its final place would not show that it
    // moved; the largest distance is gathered frame by frame. At 60 frames a second, 40 steps are
    // about 0.67 s.
    float farthest = 0.0f;
    for (int frame = 0; frame < 40; ++frame) {  // 0.5 s and a few frames
        scene.runtime.Step();
        farthest = std::max(farthest, PanelPosition(popup).Length());
    }
    // Loose bounds: above 1 the panel has really moved, below 30 it has stayed near its place.
    EXPECT_GT(farthest, 1.0f);
    EXPECT_LT(farthest, 30.0f);
    EXPECT_EQ(Tween::Count(PanelTransform(popup)), 0);
    EXPECT_EQ(PanelPosition(popup), (Vector2{0.0f, 0.0f}));

    EXPECT_TRUE(popup.IsOpened());
    EXPECT_TRUE(ViewScene::Interactable(popup));
    EXPECT_FALSE(popup.GetComponent<Animation>()->IsPlaying());
    EXPECT_TRUE(scene.journal.empty());
}

TEST_F(BasePopupTest, TapsDuringAShakeStillEndAtRest) {
    BasePopup& popup = MakePopup(false);
    OpenFully(popup);
    Tap(kBesideThePanel);
    // 18 steps are 0.3 s, beyond the still part and before the 0.5 s end, so the next tap meets
    // the panel away from rest.
    scene.runtime.Step(18);  // InOutBack holds the panel still for the first 0.18 s
    ASSERT_NE(PanelPosition(popup), (Vector2{0.0f, 0.0f}));
    Tap(kBesideThePanel);
    scene.runtime.Step(3);
    Tap(kBesideThePanel);
    // A new tap replaces the running shake instead of adding to it. After three taps one tween is
    // left, and it still has to bring the panel to (0, 0).
    EXPECT_EQ(Tween::Count(PanelTransform(popup)), 1);
    scene.runtime.Step(40);
    EXPECT_EQ(PanelPosition(popup), (Vector2{0.0f, 0.0f}));
}

TEST_F(BasePopupTest, TapOnThePanelItselfDoesNothing) {
    for (bool overlayShouldClose : {false, true}) {
        SCOPED_TRACE(overlayShouldClose);
        BasePopup& popup = MakePopup(overlayShouldClose);
        OpenFully(popup);
        Tap(kOnThePanel);
        scene.runtime.Step(40);
        // Keeping the start offset rules out even a shake that has already ended, since that would
        // have left the panel at (0, 0).
        EXPECT_EQ(PanelPosition(popup), kPanelStart);
        EXPECT_TRUE(popup.IsOpened());
        EXPECT_TRUE(scene.journal.empty());
    }
}

TEST_F(BasePopupTest, AcceptedTapClosesThePopupWithItsClip) {
    BasePopup& popup = MakePopup(true);
    OpenFully(popup);
    bool closed = false;
    popup.OnViewClosed.Subscribe([&] { closed = true; });

    Tap(kBesideThePanel);
    EXPECT_TRUE(popup.GetComponent<Animation>()->IsPlaying("close"));
    EXPECT_EQ(Tween::Count(PanelTransform(popup)), 0);
    // The popup counts as open while its close clip plays; it is inactive only once OnViewClosed
    // has fired.
    EXPECT_TRUE(popup.IsOpened());
    ASSERT_TRUE(scene.StepUntil([&] { return closed; }));
    EXPECT_FALSE(ViewScene::Active(popup));
    EXPECT_EQ(PanelPosition(popup), kPanelStart);
}

TEST_F(BasePopupTest, TheOverlayIsDeafWhileThePopupFadesOut) {
    BasePopup& popup = MakePopup(false);
    OpenFully(popup);
    // Close without the clip goes straight to the fade, during which the overlay must not start a
    // shake.
    popup.Close();
    Tap(kBesideThePanel);
    EXPECT_EQ(PanelPosition(popup), kPanelStart);
    EXPECT_EQ(Tween::Count(PanelTransform(popup)), 0);
}

TEST_F(BasePopupTest, MissingPartsAreReported) {
    LogCapture log;
    // Made without a callback, so both overlay and container are null. The overlay is reported at
    // creation, the container only when a shake is wanted.
    BasePopup& popup = scene.MakeView<BasePopup>("age_gate");
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{"Popup 'age_gate' has no overlay; taps beside it do nothing"});
    log.Clear();
    OpenFully(popup);
    // Called directly, since without an overlay no tap could lead here.
    popup.OnOverlayClicked();
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{"Popup 'age_gate' has no popup container to shake"});
    EXPECT_TRUE(popup.IsOpened());
}

}  // namespace
}  // namespace quodra
