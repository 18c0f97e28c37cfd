/*
 * Builds the level grid's screen under the canvas and wires it up; what happens on a tap is left
 * to the view. That view is made first, as the grid and buttons are parented to its object and the
 * click handlers need its address. It also keeps the two scenery images given by the caller and a
 * template that builds one tile on demand. Pictures and sprites may be null, and the screen is
 * then built without them.
 */
#include "scenes/LevelSelectionScreen.h"

#include "content/UiPictures.h"
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "scenes/SceneWidgets.h"
#include "screens/LevelCell.h"
#include "screens/LevelSelectionView.h"
#include "screens/SpriteSet.h"
#include "screens/SwipeArea.h"
#include "screens/UiPicture.h"

#include <memory>
#include <string>

namespace quodra::scenes {
namespace {

constexpr float kCellSide = 280.0f;  // reference pixels: a big target for a small finger
constexpr float kCellGap = 44.0f;
constexpr float kIconSide = 220.0f;
constexpr int kColumns = 3;
constexpr int kRows = 2;

// The object is returned even with no pictures or none of that name, then with a bare Image, so
// the caller can bind the result unchecked.
GameObject& Overlay(const std::string& name, Transform& parent, const UiPictures* pictures,
                    const std::string& picture) {
    GameObject& object = CreateFilling(name, parent);
    object.AddComponent<Image>();
    if (const PictureRef* ref = pictures ? pictures->Find(picture) : nullptr) object.AddComponent<UiPicture>(*ref);
    return object;
}

// The root carries background, cell and button. Icon, lines and shine are created in that order,
// so the later ones lie over the earlier ones.
GameObject* BuildLevelCell(Transform* parent, const UiPictures* pictures, const std::shared_ptr<SpriteSet>& sprites) {
    GameObject* root = GameObject::Create("LevelCell", parent);
    RectTransform& rect = RectTransform::Of(*root);
    rect.SetSizeDelta({kCellSide, kCellSide});
    rect.SetPivot({0.5f, 0.5f});
    auto* background = root->AddComponent<Image>();
    // The background is as big as the tile, 280 pixels a side, so taps outside the 220-pixel icon
    // count too.
    background->SetRaycastTarget(true);
    auto* cell = root->AddComponent<LevelCell>();
    cell->m_background = Ref<Image>(background);
    auto* button = root->AddComponent<Button>();
    button->SetPressedScale(0.92f);
    cell->m_button = Ref<Button>(button);
    GameObject* icon = GameObject::Create("Icon", &root->GetTransform());
    RectTransform::Of(*icon).SetSizeDelta({kIconSide, kIconSide});
    cell->m_icon = Ref<Image>(icon->AddComponent<Image>());
    cell->m_lines = Ref<GameObject>(&Overlay("Lines", root->GetTransform(), pictures, "cell-lines"));
    cell->m_shinyEffect = Ref<GameObject>(&Overlay("Shine", root->GetTransform(), pictures, "cell-shine"));
    // Without a sprite set the two background sprites are left as they were, and the tile is still
    // returned.
    if (sprites) {
        cell->m_normalBG_SP = sprites->Get("cell-normal");
        cell->m_completeBG_SP = sprites->Get("cell-complete");
    }
    return root;
}

}  // namespace

void AddLevelSelectionScreen(Transform& canvas, const Ref<RawImage>& scenery, const Ref<RawImage>& transition,
                             const std::shared_ptr<const UiPictures>& pictures,
                             const std::shared_ptr<SpriteSet>& sprites) {
    auto* view = &CreateView<LevelSelectionView>("LevelSelectionView", canvas, LevelSelectionView::kViewId,
                                                 "level_selection_open", "level_selection_close");
    GameObject& object = view->GetGameObject();
    object.AddComponent<SwipeArea>();  // a swipe across the tiles clicks none of them
    view->m_scenery = scenery;
    view->m_transitionSceneryImage = transition;

    // Swipes that start between the tiles reach the gesture service too.
    auto* catcher = object.AddComponent<Image>();
    catcher->SetColor(Color{1.0f, 1.0f, 1.0f, 0.0f});
    catcher->SetRaycastTarget(true);

    GameObject* grid = GameObject::Create("Grid", &object.GetTransform());
    RectTransform& gridRect = RectTransform::Of(*grid);
    // Exactly the tiles and the gaps between them: 3 x 280 + 2 x 44 = 928 wide, 2 x 280 + 44 = 604
    // high. The layout below uses the same constants, so change the sizes there and both stay in
    // step.
    gridRect.SetSizeDelta(
        {kColumns * kCellSide + (kColumns - 1) * kCellGap, kRows * kCellSide + (kRows - 1) * kCellGap});
    gridRect.SetAnchoredPosition({0.0f, -30.0f});
    grid->AddComponent<GridLayoutGroup>(GridLayoutSettings{.cellSize = {kCellSide, kCellSide},
                                                           .spacing = {kCellGap, kCellGap},
                                                           .childAlignment = UiAlignment::MiddleCenter,
                                                           .constraint = GridConstraint::FixedColumnCount,
                                                           .constraintCount = kColumns});
    view->m_cellGrid = Ref<RectTransform>(&gridRect);
    // The lambda holds its own shared pointers, so pictures and sprites live as long as the
    // template does, past the end of this function.
    view->m_cellTemplate = Template("LevelCell", [pictures, sprites](Transform* parent) {
        return BuildLevelCell(parent, pictures.get(), sprites);
    });

    // Anchored to the parent's top left corner, then 40 right and 40 down, a margin that stays the
    // same at any screen size.
    Button& back = CreateRoundButton("ReturnButton", object.GetTransform(),
                                     {.corner = {0.0f, 1.0f}, .offset = {40.0f, -40.0f}}, pictures.get(),
                                     "button-home");
    back.OnClick.Subscribe(view, &LevelSelectionView::OnReturnButtonClicked);
    Button& previous = CreateRoundButton("PreviousButton", object.GetTransform(),
                                         {.corner = {0.0f, 0.5f}, .offset = {50.0f, -30.0f}, .side = 170.0f},
                                         pictures.get(), "button-arrow-previous");
    previous.OnClick.Subscribe(view, [view] { view->OnArrowButtonClicked(false); });
    // Mirrors the previous arrow: anchored to the right edge, so a negative x brings it inwards.
    Button& next = CreateRoundButton("NextButton", object.GetTransform(),
                                     {.corner = {1.0f, 0.5f}, .offset = {-50.0f, -30.0f}, .side = 170.0f},
                                     pictures.get(), "button-arrow-next");
    next.OnClick.Subscribe(view, [view] { view->OnArrowButtonClicked(true); });
    view->m_previousButton = Ref<GameObject>(&previous.GetGameObject());
    view->m_nextButton = Ref<GameObject>(&next.GetGameObject());
}

}  // namespace quodra::scenes
