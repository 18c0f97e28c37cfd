/*
 * Builds the main scene in one pass: the camera and world stage, then the canvas with background,
 * scenery and screens, then the managers and the controller. The order matters twice. What is made
 * later under the canvas lies over what came before, and later steps take what earlier ones
 * return, such as the stage's missions and pool items. The home screen, the level grid and the
 * controller are all given the same scenery image, so a change to it shows for all three.
 */
#include "scenes/MainScene.h"

#include "frame/GameManager.h"
#include "gameplay/AutoPlayer.h"
#include "frame/Pool.h"
#include "frame/StateManager.h"
#include "frame/StateToViewLink.h"
#include "frame/UIManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/particles/ParticleTemplate.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RawImage.h"
#include "content/UiPictures.h"
#include "platform/render/Camera.h"
#include "scenes/AgeGateScreen.h"
#include "scenes/GameScreen.h"
#include "scenes/GameStage.h"
#include "scenes/HomeScreen.h"
#include "scenes/LevelSelectionScreen.h"
#include "scenes/SceneWidgets.h"
#include "scenes/SettingsScreen.h"
#include "screens/BackNavigation.h"
#include "screens/ScreenPlayer.h"
#include "screens/Spinner.h"
#include "screens/SpriteSet.h"
#include "services/CameraManager.h"
#include "services/InputManager.h"
#include "services/ParticleManager.h"
#include "startup/MainSceneController.h"
#include "startup/StartLevelRequest.h"

#include <memory>
#include <string>
#include <vector>

namespace quodra::scenes {
namespace {

// The id is kept with its template and also names the resource: "MagicPoof" is loaded from
// "particles/MagicPoof".
std::vector<ParticleData> LoadEffects() {
    std::vector<ParticleData> effects;
    for (const char* id : {"MagicPoof", "Sparks_Explosion"})
        effects.push_back({id, ParticleTemplate::Load(std::string("particles/") + id)});
    return effects;
}

RawImage& AddCover(GameObject& object) {
    auto* image = object.AddComponent<RawImage>();
    image->SetFit(ImageFit::Cover);
    image->SetEnabled(false);  // until a world's scenery is given
    return *image;
}

// The canvas must exist by now, as the UIManager is pointed at it; the pool items are taken by
// value to be moved on into the Pool.
void AddManagers(Canvas& canvas, std::vector<PoolItem> poolItems) {
    GameObject* managers = GameObject::Create("Managers");
    managers->AddComponent<StateManager>();
    auto* views = managers->AddComponent<UIManager>();
    views->m_targetCanvas = Ref<Canvas>(&canvas);
    // Links states to views by name. Both halves of a pair are equal here, so a renamed state or
    // view has to be changed in its half too.
    views->m_autolinkedViews = {{"menu", "menu"}, {"levelSelection", "levelSelection"}, {"game", "game"}};
    managers->AddComponent<GameManager>();
    managers->AddComponent<CameraManager>();
    managers->AddComponent<InputManager>();
    managers->AddComponent<ParticleManager>(LoadEffects());
    managers->AddComponent<Pool>(std::move(poolItems));
    managers->AddComponent<BackNavigation>();
}

}  // namespace

void BuildMain() {
    GameObject& camera = CreateMainCamera(Color::FromBytes(0xFF, 0xF1, 0xD6));
    // Read once for all the screens. Those given the shared pointer can keep it; the others get a
    // plain one, which this variable keeps valid while the scene is being built.
    const std::shared_ptr<const UiPictures> pictures = ReadUiPictures();
    // Comes before the screens, as the game screen needs the stage's missions.
    GameStage stage = CreateGameStage(*camera.GetComponent<Camera>(), pictures.get());
    GameObject& canvas = CreateCanvas("Canvas");
    GameObject& background = CreateFilling("Background", canvas.GetTransform());
    auto* backgroundImage = background.AddComponent<RawImage>();
    backgroundImage->SetFit(ImageFit::Cover);
    backgroundImage->SetEnabled(false);  // until the theme's picture is in
    // The world's scenery behind the home screen and the level grid, and the copy the
    // level grid cross-fades a new world's scenery in with.
    GameObject& scenery = CreateFilling("Scenery", canvas.GetTransform());
    const Ref<RawImage> sceneryImage(&AddCover(CreateFilling("Picture", scenery.GetTransform())));
    const Ref<RawImage> transition(&AddCover(CreateFilling("Transition", scenery.GetTransform())));
    // The copy is now off twice, by its image and by its object, and both must be on before it
    // shows.
    transition->GetGameObject().SetActive(false);
    // The screens go between the background and the spinner, each from its own file.
    auto sprites = std::make_shared<SpriteSet>(
        pictures.get(), std::vector<std::string>{"cell-normal", "cell-complete", "card-download"});
    const Ref<RawImage> worldPicture = AddHomeScreen(canvas.GetTransform(), sceneryImage, pictures, sprites);
    AddLevelSelectionScreen(canvas.GetTransform(), sceneryImage, transition, pictures, sprites);
    AddAgeGateScreen(canvas.GetTransform(), pictures.get());
    AddGameScreen(canvas.GetTransform(), *stage.missions, pictures.get());
    AddSettingsScreen(canvas.GetTransform(), pictures);
    // Made after the screens, so its dimming layer lies over them and takes their taps while it is
    // shown.
    Spinner& loader = CreateSpinner("Loader", canvas.GetTransform());
    AddManagers(*canvas.GetComponent<Canvas>(), std::move(stage.poolItems));
    auto* controller = GameObject::Create("MainSceneController")->AddComponent<MainSceneController>();
    controller->m_loader = Ref<Spinner>(&loader);
    controller->m_background = Ref<RawImage>(backgroundImage);
    controller->m_sceneryLayer = Ref<GameObject>(&scenery);
    // The pictures that can hide the background: the scenery, its cross-fade copy and the home
    // screen's world picture.
    controller->m_coveringPictures = {sceneryImage, transition, worldPicture};
    // A level asked for at the start is played alone; otherwise the bot goes through the screens.
    if (Runtime::Current().Find<AutoplayRequest>() && !Runtime::Current().Find<StartLevelRequest>())
        GameObject::Create("ScreenPlayer")->AddComponent<ScreenPlayer>();
}

}  // namespace quodra::scenes
