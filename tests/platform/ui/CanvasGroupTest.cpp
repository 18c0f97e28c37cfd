/*
 * Nests two canvas groups above one image and checks how their alpha and flags combine, both in
 * the state looked up from the image and in the quads drawn. The image has no group of its own, so
 * the lookup has to climb through its parents.
 */
#include "platform/ui/CanvasGroup.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using testing::UiWorld;

TEST(CanvasGroupTest, NestedGroupsMultiplyAlphaAndAndTheirFlags) {
    UiWorld world;
    GameObject* outer = world.Element("Outer");
    GameObject* inner = world.Element("Inner", &outer->GetTransform());
    Image* image = world.Box("Image", {0, 0}, {10, 10}, &inner->GetTransform());
    image->SetColor({1.0f, 0.5f, 0.0f, 0.8f});

    CanvasGroup* a = outer->AddComponent<CanvasGroup>();
    CanvasGroup* b = inner->AddComponent<CanvasGroup>();
    a->SetAlpha(0.5f);
    a->SetBlocksRaycasts(false);
    b->SetAlpha(0.4f);
    b->SetInteractable(false);

    CanvasGroup::State state = CanvasGroup::StateOf(image->GetGameObject());
    // Alphas multiply: 0.5 * 0.4 = 0.2. Each flag was turned off on a different group, so both
    // come out false.
    EXPECT_FLOAT_EQ(state.alpha, 0.2f);
    EXPECT_FALSE(state.interactable);
    EXPECT_FALSE(state.blocksRaycasts);
    // Each flag is off when any group above turns it off.
    a->SetBlocksRaycasts(true);
    EXPECT_TRUE(b->Effective().blocksRaycasts);
    EXPECT_FALSE(b->Effective().interactable);
    EXPECT_TRUE(a->Effective().interactable);

    auto quads = world.Draw();
    ASSERT_EQ(quads.size(), 1u);
    // Only alpha is scaled, to 0.8 * 0.2; the colour channels stay as set.
    for (const Color& c : quads[0].colors) EXPECT_EQ(c, (Color{1.0f, 0.5f, 0.0f, 0.8f * 0.2f}));

    // A disabled group counts as absent.
    b->SetEnabled(false);
    // With the inner group disabled, only the outer 0.5 counts.
    EXPECT_FLOAT_EQ(CanvasGroup::StateOf(image->GetGameObject()).alpha, 0.5f);
    EXPECT_TRUE(CanvasGroup::StateOf(image->GetGameObject()).interactable);

    // A transparent group hides its subtree from drawing altogether.
    a->SetAlpha(0.0f);
    EXPECT_TRUE(world.Draw().empty());
}

}  // namespace
}  // namespace quodra
