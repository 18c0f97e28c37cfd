/*
 * Builds the game screen's view with its three buttons and makes the view the one place where
 * events meet: button clicks go to it, and so do the mission sequencer's level start and end. A
 * separate function reads the picture list that the button icons come from.
 */
#include "scenes/GameScreen.h"

#include "content/ContentLoader.h"
#include "content/UiPictures.h"
#include "gameplay/Missions.h"
#include "platform/assets/AssetSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "scenes/SceneWidgets.h"
#include "screens/GameView.h"
#include "screens/UiPicture.h"


#include <memory>
#include <string>

namespace quodra::scenes {
namespace {

constexpr float kButtonSide = 190.0f;  // reference pixels: easy for a small finger
constexpr float kMargin = 40.0f;

Button& AddButton(const std::string& name, Transform& parent, Vector2 corner, Vector2 offset,
                  const UiPictures* pictures, const std::string& picture) {
    return CreateRoundButton(name, parent, {.corner = corner, .offset = offset, .side = kButtonSide}, pictures,
                             picture);
}

}  // namespace

std::shared_ptr<const UiPictures> ReadUiPictures() {
    AssetSystem* assets = AssetSystem::Current();
    // No asset system gives null without a log entry; a failed read below gives null as well, but
    // logs the reason. Callers have to accept null in both cases.
    if (!assets) return nullptr;
    std::string error;
    std::shared_ptr<const UiPictures> pictures = ContentLoader::ReadNow<UiPictures>(*assets, UiPictures::kGuid, error);
    if (!pictures) Log::Error("The screens' pictures cannot be read (" + error + "): their buttons show no icon");
    return pictures;
}

void AddGameScreen(Transform& canvas, Missions& missions, const UiPictures* pictures) {
    auto* view = &CreateView<GameView>("GameView", canvas, GameView::kViewId);
    GameObject& object = view->GetGameObject();

    Transform& root = object.GetTransform();
    Button& back = AddButton("ReturnButton", root, {0.0f, 1.0f}, {kMargin, -kMargin}, pictures, "button-return");
    // Sits left of the next button: that one covers 40 to 230 from the right edge, and 2 x 40 +
    // 190 = 270 leaves a margin of 40 between the two.
    Button& again = AddButton("ResetButton", root, {1.0f, 0.0f}, {-(2.0f * kMargin + kButtonSide), kMargin},
                              pictures, "button-replay");
    Button& next = AddButton("NextLevelButton", root, {1.0f, 0.0f}, {-kMargin, kMargin}, pictures, "button-next");
    back.OnClick.Subscribe(view, &GameView::OnReturnButtonClicked);
    again.OnClick.Subscribe(view, &GameView::OnResetLevelButtonClicked);
    next.OnClick.Subscribe(view, &GameView::OnNextLevelButtonClicked);
    view->returnButton = Ref<GameObject>(&back.GetGameObject());
    view->resetButton = Ref<GameObject>(&again.GetGameObject());
    view->nextLevelButton = Ref<GameObject>(&next.GetGameObject());

    // Bound before the subscriptions, so a level event finds the view with its sequencer and
    // buttons in place.
    view->missionManager = Ref<Missions>(&missions);
    missions.OnStartLevel.Subscribe(view, &GameView::LevelIsStarting);
    missions.OnEndMission.Subscribe(view, &GameView::LevelIsOver);
}

}  // namespace quodra::scenes
