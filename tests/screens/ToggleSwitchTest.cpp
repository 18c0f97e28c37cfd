/*
 * Checks a two-state switch whose knob slides along a track and whose picture follows the state.
 * Tests change the state through SetSelected or OnPointerClick, step frames where needed, and
 * compare the knob's anchored x, the sprite shown and the values collected from OnToggleChanged.
 * The picture and the event change within the call itself, while an animated knob move takes
 * further frames.
 */
#include "screens/ToggleSwitch.h"

#include "WidgetScene.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quodra {
namespace {

using testing::WidgetScene;

// A track 100 wide with a knob 40 wide at 4 from its ends, as the settings screen lays
// its switches out (the knob anchored at the track's left middle).
struct SwitchScene : WidgetScene {
    SwitchScene() {
        track = &Element("Track", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {100.0f, 50.0f});
        RectTransform& knobRect = Element("Knob", &track->GetTransform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {40.0f, 40.0f});
        // With pivot and anchor both at the left, the anchored x is the gap between the track's
        // left edge and the knob's left edge.
        knobRect.SetPivot({0.0f, 0.5f});
        knobRect.SetAnchoredPosition({0.0f, 3.0f});
        knob = &knobRect;
        toggle = track->GetGameObject().AddComponent<ToggleSwitch>();
        toggle->m_foreground = Ref<Image>(knob->GetGameObject().AddComponent<Image>());
        toggle->m_background = Ref<RectTransform>(track);
        toggle->m_foregroundMargin = 4.0f;
        toggle->m_SpriteON = on;
        toggle->m_SpriteOFF = off;
        // The handler holds this scene's address, so the scene must stay where it was built for as
        // long as the switch can raise events.
        toggle->OnToggleChanged.Subscribe([this](bool selected) { raised.push_back(selected); });
    }

    float KnobX() const { return knob->AnchoredPosition().x; }
    const std::shared_ptr<const Sprite>& Shown() const { return toggle->m_foreground->GetSprite(); }

    std::shared_ptr<const Sprite> on = Sprite::Create(Texture::Create(4, 4, Color::White()));
    std::shared_ptr<const Sprite> off = Sprite::Create(Texture::Create(4, 4, Color::Black()));
    RectTransform* track = nullptr;
    RectTransform* knob = nullptr;
    ToggleSwitch* toggle = nullptr;
    std::vector<bool> raised;
};

TEST(ToggleSwitchTest, TheKnobSitsAtTheMarginWhenOffAndAtTheFarEndLessItsWidthWhenOn) {
    SwitchScene scene;
    // Track 100 less knob 40 less margin 4 is 56; the off position is the margin itself.
    EXPECT_FLOAT_EQ(scene.toggle->KnobPosition(true), 56.0f);
    EXPECT_FLOAT_EQ(scene.toggle->KnobPosition(false), 4.0f);

    scene.Step();  // started: off, placed at once
    EXPECT_FALSE(scene.toggle->Selected());
    EXPECT_FLOAT_EQ(scene.KnobX(), 4.0f);
    EXPECT_EQ(scene.Shown(), scene.off);
    scene.toggle->SetSelected(true, false);
    EXPECT_FLOAT_EQ(scene.KnobX(), 56.0f);
    EXPECT_FLOAT_EQ(scene.knob->AnchoredPosition().y, 3.0f);  // its height is kept
    EXPECT_EQ(scene.Shown(), scene.on);
    EXPECT_FALSE(scene.toggle->Sliding());
}

TEST(ToggleSwitchTest, EverySetRaisesTheStateEvenWhenItStaysTheSame) {
    SwitchScene scene;
    scene.toggle->SetSelected(true, false);
    scene.toggle->SetSelected(true, false);
    scene.toggle->SetSelected(false, true);
    EXPECT_EQ(scene.raised, (std::vector<bool>{true, true, false}));
}

TEST(ToggleSwitchTest, AnAnimatedChangeSlidesForATwoTenthsSecondAndANewOneStartsWhereTheKnobIs) {
    SwitchScene scene;
    scene.Step();
    scene.toggle->OnPointerClick({});
    EXPECT_TRUE(scene.toggle->Selected());
    EXPECT_EQ(scene.Shown(), scene.on);  // the picture changes at once, the knob slides
    scene.StepSeconds(0.1);
    // Two 0.05 s frames have run. The checks below ask for a place strictly between the ends, so
    // they do not depend on the curve of the slide.
    const float halfway = scene.KnobX();
    EXPECT_GT(halfway, 4.0f);
    EXPECT_LT(halfway, 56.0f);
    EXPECT_TRUE(scene.toggle->Sliding());

    // Tapped again mid-slide: back from where it is, not from the far end.
    scene.toggle->OnPointerClick({});
    // A 1 ms frame, stepped on the runtime directly because the scene's own 0.05 s frame could
    // carry the knob too far to tell where the new slide began.
    scene.runtime.Step(1, 0.001);
    EXPECT_NEAR(scene.KnobX(), halfway, 1.0f);
    scene.StepSeconds(ToggleSwitch::kSlideSeconds);
    EXPECT_FLOAT_EQ(scene.KnobX(), 4.0f);
    EXPECT_FALSE(scene.toggle->Sliding());
    // Two clicks give two events: neither the first placement at start nor the end of a slide
    // raises one.
    EXPECT_EQ(scene.raised, (std::vector<bool>{true, false}));
}

TEST(ToggleSwitchTest, PicturesThatArriveLateShowTheCurrentStateWithoutMovingTheKnob) {
    SwitchScene scene;
    scene.toggle->m_SpriteON = nullptr;
    scene.toggle->m_SpriteOFF = nullptr;
    scene.toggle->SetSelected(true, false);
    EXPECT_EQ(scene.Shown(), nullptr);
    scene.toggle->SetSprites(scene.on, scene.off);
    EXPECT_EQ(scene.Shown(), scene.on);
    EXPECT_FLOAT_EQ(scene.KnobX(), 56.0f);
    // The single entry comes from SetSelected; SetSprites redraws the current state without
    // raising the event.
    EXPECT_EQ(scene.raised, (std::vector<bool>{true}));
}

}  // namespace
}  // namespace quodra
