/*
 * Builds the home screen: a view with a strip of world cards and the parents' button over it. The
 * strip gets no finished cards here but a template that builds one on demand. A card is made
 * whole, with panels for the world's name, the download and an error, of which the name's starts
 * visible. The builders fill in the components' references and subscribe their handlers, and the
 * components do the rest. Creation order matters, since later siblings are drawn over earlier
 * ones.
 */
#include "scenes/HomeScreen.h"

#include "content/UiPictures.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/anim/UiSkeletonRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/AnimationClip.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CarouselScroller.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/SceneWidgets.h"
#include "screens/GradientStrokeLabel.h"
#include "screens/HomeView.h"
#include "screens/ProgressBar.h"
#include "screens/SpriteSet.h"
#include "screens/UiPicture.h"
#include "screens/WorldCell.h"
#include "screens/WorldCellCollectionView.h"

#include <memory>
#include <string>

namespace quodra::scenes {
namespace {

constexpr float kCardSide = 600.0f;      // reference pixels, the centred card
constexpr float kCardRise = 40.0f;       // the strip sits a little above the middle
constexpr float kMascotScale = 45.0f;    // canvas units per skeleton unit: the cub about 235 tall
// The panda cub of the splash, as the baker names animations/mascot.
constexpr std::string_view kMascotSkeleton = "48cf9c34-0d77-8a87-aa95-28f3febdc31b";
constexpr float kItemSpacing = 760.0f;   // a drag this long moves one card (the clip's spacing)

GameObject& Child(const std::string& name, Transform& parent) { return CreateFilling(name, parent); }


// Two labels of the same size and place make one outlined name: the brown one with its outline of
// 10 lies below, the other covers its middle and leaves the rim showing. They need the same text
// and size to line up.
GradientStrokeLabel& AddName(Transform& parent) {
    GameObject& panel = Child("Name", parent);
    PlaceRect(panel, {0.5f, 0.0f}, {kCardSide - 40.0f, 150.0f}, {0.0f, 24.0f});
    const Color brown = Color::FromBytes(0x5A, 0x2E, 0x12);
    Text& stroke = CreateLabel("Stroke", panel.GetTransform(), "",
                               {.size = 96, .top = brown, .bottom = brown, .outline = 10.0f, .outlineColor = brown});
    Text& gradient = CreateLabel("Gradient", panel.GetTransform(), "", {.size = 96});
    auto* label = panel.AddComponent<GradientStrokeLabel>();
    label->m_strokeLabel = Ref<Text>(&stroke);
    label->m_gradientLabel = Ref<Text>(&gradient);
    return *label;
}

// The striped fill sits inside a clipping mask, and the mask inside the frame, so that the mask
// cuts the stripes without cutting the frame.
ProgressBar& AddBar(Transform& parent, const UiPictures* pictures) {
    GameObject& container = Child("LoadingBar", parent);
    PlaceRect(container, {0.5f, 0.0f}, {440.0f, 64.0f}, {0.0f, 70.0f});
    auto* frame = container.AddComponent<Image>();
    // Without the picture the frame is a plain white box; a missing fill picture below is passed
    // over without a substitute.
    if (const PictureRef* ref = pictures ? pictures->Find("bar-frame") : nullptr)
        container.AddComponent<UiPicture>(*ref);
    else frame->SetColor(Color::FromBytes(0xFF, 0xFF, 0xFF));
    GameObject& mask = Child("Mask", container.GetTransform());
    // Takes 12 off top and bottom, so 64 - 24 = 40 remain. The fill's tile count relies on that
    // 40: 440 / 40 / 2 = 5.5 tiles along the bar. Change the bar's size or this inset and the
    // count has to follow.
    RectTransform::Of(mask).SetOffsetMin({0.0f, 12.0f});  // inside the frame's rim
    RectTransform::Of(mask).SetOffsetMax({0.0f, -12.0f});
    mask.AddComponent<RectMask>();
    GameObject& fill = Child("Fill", mask.GetTransform());
    auto* content = fill.AddComponent<RawImage>();
    // The stripes' tile is twice as wide as high: this many repeat along the bar.
    content->SetUvRect({0.0f, 0.0f, 440.0f / 40.0f / 2.0f, 1.0f});
    if (const PictureRef* ref = pictures ? pictures->Find("bar-fill") : nullptr) fill.AddComponent<UiPicture>(*ref);
    auto* bar = container.AddComponent<ProgressBar>();
    bar->m_mask = Ref<RectTransform>(&RectTransform::Of(mask));
    bar->m_contentImage = Ref<RawImage>(content);
    bar->m_container = Ref<RectTransform>(&RectTransform::Of(container));
    bar->m_leftMargin = 8.0f;
    bar->m_rightMargin = 8.0f;
    bar->m_minWidth = 40.0f;
    bar->m_animatedScroll = {-0.6f, 0.0f};  // the stripes run forward
    return *bar;
}

GameObject* BuildWorldCell(Transform* parent, const UiPictures* pictures, const std::shared_ptr<SpriteSet>& sprites) {
    GameObject* root = GameObject::Create("WorldCell", parent);
    PlaceRect(*root, {0.5f, 0.5f}, {kCardSide, kCardSide}, {0.0f, kCardRise});
    RectTransform::Of(*root).SetPivot({0.5f, 0.5f});
    root->AddComponent<CanvasGroup>();
    auto* animator = root->AddComponent<Animator>();
    animator->AddState(WorldCell::kScrollState, AnimationClip::FromResource("clips/world_card_scroll"));
    // Unscaled time keeps the card's motion independent of game time, which may be slowed or
    // stopped.
    animator->SetUseUnscaledTime(true);
    auto* cell = root->AddComponent<WorldCell>();
    cell->m_animator = Ref<Animator>(animator);

    GameObject& container = Child("Container", root->GetTransform());
    GameObject& picture = Child("Picture", container.GetTransform());
    auto* background = picture.AddComponent<Image>();
    // The Button goes on the root, which has no image to hit; the picture fills the card and
    // catches the press for it.
    background->SetRaycastTarget(true);
    cell->m_cellBackground = Ref<Image>(background);
    auto* button = root->AddComponent<Button>();
    button->SetPressedScale(1.0f);  // the strip poses the card; the press shows in the sound
    cell->m_button = Ref<Button>(button);
    // Comes after the picture and before the panels, so a card animation plays over the picture
    // but under the name.
    GameObject& shadow = Child("Shadow", container.GetTransform());
    // A card animation is drawn over the card's 1024-pixel picture, 100 of its pixels a
    // skeleton unit: at the world animation's scale of 33 it needs the card's size here.
    const float cardScale = kCardSide / 1024.0f * 100.0f / WorldCell::kWorldAnimationScale;
    // With the 33 named above this is 600 / 1024 x 100 / 33, about 1.776: the picture's 10.24
    // skeleton units, times 33, times 1.776, give the card's 600 again.
    shadow.GetTransform().SetLocalScale({cardScale, cardScale, 1.0f});
    cell->m_shadowEffect = Ref<Transform>(&shadow.GetTransform());

    GameObject& world = Child("WorldPanel", container.GetTransform());
    cell->m_nameLabel = Ref<GradientStrokeLabel>(&AddName(world.GetTransform()));
    cell->m_worldPanel = Ref<GameObject>(&world);

    GameObject& download = Child("DownloadPanel", container.GetTransform());
    GameObject& mascot = Child("Mascot", download.GetTransform());
    PlaceRect(mascot, {0.5f, 0.5f}, {10.0f, 10.0f}, {0.0f, -140.0f});
    mascot.GetTransform().SetLocalScale({kMascotScale, kMascotScale, 1.0f});
    auto* cub = mascot.AddComponent<SkeletonAnimation>();
    // Just the id is stored; the skeleton is not loaded while the card is built.
    cell->m_mascotGuid = std::string(kMascotSkeleton);
    mascot.AddComponent<UiSkeletonRenderer>();
    cell->m_mascotAnimation = Ref<SkeletonAnimation>(cub);
    cell->m_loadingBar = Ref<ProgressBar>(&AddBar(download.GetTransform(), pictures));
    // Same rect as the bar and made after it, so the percentage stands on top of the bar; moving
    // one means moving the other.
    GameObject& percent = Child("LoadingLabel", download.GetTransform());
    PlaceRect(percent, {0.5f, 0.0f}, {440.0f, 64.0f}, {0.0f, 70.0f});  // on the bar
    Text& loading = CreateLabel("Text", percent.GetTransform(), "",
                                {.size = 46, .outline = 5.0f, .outlineColor = Color::FromBytes(0x1D, 0x4E, 0x89)});
    cell->m_loadingLabel = Ref<Text>(&loading);
    cell->m_downloadPanel = Ref<GameObject>(&download);

    GameObject& error = Child("ErrorPanel", container.GetTransform());
    GameObject& message = Child("ErrorLabel", error.GetTransform());
    PlaceRect(message, {0.5f, 1.0f}, {kCardSide - 60.0f, 150.0f}, {0.0f, -20.0f});
    message.AddComponent<Image>()->SetColor(Color{1.0f, 1.0f, 1.0f, 0.92f});  // the words stand clear of the cub
    Text& errorText = CreateLabel("Text", message.GetTransform(), "",
                                  {.size = 40, .top = Color::FromBytes(0x1D, 0x4E, 0x89),
                                   .bottom = Color::FromBytes(0x1D, 0x4E, 0x89)});
    cell->m_errorLabel = Ref<Text>(&errorText);
    Button& reload = CreateRoundButton("ReloadButton", error.GetTransform(),
                                       {.corner = {0.5f, 0.0f}, .offset = {0.0f, 20.0f}, .side = 150.0f}, pictures,
                                       "button-replay");
    reload.OnClick.Subscribe(cell, &WorldCell::OnReloadButtonClicked);
    cell->m_errorPanel = Ref<GameObject>(&error);
    // Both are hidden once their children and references are complete, which leaves the world
    // panel as the one that shows first.
    error.SetActive(false);
    download.SetActive(false);
    cell->m_downloadBackground = sprites ? sprites->Get("card-download") : nullptr;
    return root;
}

}  // namespace

Ref<RawImage> AddHomeScreen(Transform& canvas, const Ref<RawImage>& scenery, const std::shared_ptr<const UiPictures>& pictures,
                   const std::shared_ptr<SpriteSet>& sprites) {
    auto* view = &CreateView<HomeView>("HomeView", canvas, HomeView::kViewId);
    GameObject& object = view->GetGameObject();
    view->m_scenery = scenery;

    GameObject& backdrop = CreateFilling("WorldBackground", object.GetTransform());
    auto* behind = backdrop.AddComponent<RawImage>();
    behind->SetFit(ImageFit::Cover);
    // The strip washes the centred world's picture itself (WorldCellCollectionView), so it
    // is drawn opaque.
    behind->SetEnabled(false);

    GameObject& strip = CreateFilling("Worlds", object.GetTransform());
    auto* catcher = strip.AddComponent<Image>();
    catcher->SetColor(Color{1.0f, 1.0f, 1.0f, 0.0f});  // takes drags that start between cards
    catcher->SetRaycastTarget(true);
    auto* scroller = strip.AddComponent<CarouselScroller>();
    // Centres 760 apart with cards 600 wide leave 160 between neighbours at full size. The scroll
    // clip is made for the same spacing, so the two have to change together.
    scroller->m_itemSpacing = kItemSpacing;
    auto* carousel = strip.AddComponent<WorldCellCollectionView>();
    carousel->m_scroller = Ref<CarouselScroller>(scroller);
    carousel->background = Ref<RawImage>(behind);
    // The template outlives this function and builds cards later, so it holds its own shares of
    // the pictures and sprites; captured references could dangle by then.
    carousel->m_cellTemplate = Template("WorldCell", [pictures, sprites](Transform* parent) {
        return BuildWorldCell(parent, pictures.get(), sprites);
    });
    view->m_scrollView = Ref<WorldCellCollectionView>(carousel);

    // Made after the strip, whose image catches touches over the whole screen: a button below it
    // could not be reached.
    Button& parents = CreateRoundButton("ParentsButton", object.GetTransform(),
                                        {.corner = {1.0f, 1.0f}, .offset = {-40.0f, -40.0f}, .side = 130.0f},
                                        pictures.get(), "button-parents");
    parents.OnClick.Subscribe(view, &HomeView::OnParentsButtonClicked);
    // The caller gets the backdrop image itself, the one the carousel also refers to, still
    // disabled.
    return Ref<RawImage>(behind);
}

}  // namespace quodra::scenes
