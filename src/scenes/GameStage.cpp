#include "scenes/GameStage.h"

#include "content/UiPictures.h"
#include "gameplay/AutoPlayer.h"
#include "gameplay/CheckTransparency.h"
#include "gameplay/ChipTap.h"
#include "gameplay/DotTemplate.h"
#include "gameplay/MissionOne.h"
#include "gameplay/MissionThree.h"
#include "gameplay/MissionTwo.h"
#include "gameplay/Missions.h"
#include "gameplay/PuzzleCreator.h"
#include "gameplay/ScratchArea.h"
#include "gameplay/StageFraming.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "scenes/JigsawStage.h"
#include "screens/UiPicture.h"

#include <memory>

namespace quodra::scenes {
namespace {

// World units (100 design pixels each): the pictures are 10.24 across; the dots and the
// chip are sized for a small finger.
constexpr float kDotDiameter = 50.0f;  // pixels of the disc, half a world unit
constexpr float kChipSide = 1.3f;
constexpr int kDotCopies = 24;
// The picture and the room the screen's buttons take beside and below it.
constexpr Vector2 kVisible{15.0f, 11.0f};  // inside the 20.48 x 11.52 backdrop from 4:3 to 16:9
constexpr float kBrushWidth = 1.1f;        // about a child's fingertip on a tablet
constexpr int kStrokeLayer = 8;            // seen only by the stroke camera

MissionOne& AddMissionOne(Transform& stage) {
    GameObject* object = GameObject::Create("MissionOne", &stage);
    auto* mission = object->AddComponent<MissionOne>();
    GameObject* back = GameObject::Create("imageBack", &object->GetTransform());
    auto* outline = back->AddComponent<SpriteRenderer>();
    outline->SetSortingOrder(-2);  // behind the coloured picture, which it rims once white
    mission->m_imageBackSprite = Ref<SpriteRenderer>(outline);
    mission->m_imageFront = Ref<GameObject>(GameObject::Create("imageFront", &object->GetTransform()));
    GameObject* chip = GameObject::Create("button", &object->GetTransform());
    chip->AddComponent<BoxCollider2D>()->SetSize({kChipSide, kChipSide});
    mission->m_button = Ref<GameObject>(chip);
    GameObject* chipPicture = GameObject::Create("buttonSprite", &chip->GetTransform());
    auto* chipSprite = chipPicture->AddComponent<SpriteRenderer>();
    chipSprite->SetSortingOrder(3);  // over the dots
    mission->m_buttonSprite = Ref<SpriteRenderer>(chipSprite);
    chip->AddComponent<ChipTap>()->OnClick.Subscribe(mission, &MissionOne::ButtonPressed);
    chip->SetActive(false);  // until the mission puts it on the first dot
    return *mission;
}

// The hint's crayon moves by design pixels about the area's centre: it lives in a space
// of its own at 100 of them a world unit, tip on its position.
SpriteRenderer& AddPen(Transform& area, const UiPictures* pictures) {
    GameObject* space = GameObject::Create("PenSpace", &area);
    space->GetTransform().SetLocalScale({0.01f, 0.01f, 1.0f});
    GameObject* pen = GameObject::Create("Pen", &space->GetTransform());
    auto* sprite = pen->AddComponent<SpriteRenderer>();
    sprite->SetSortingOrder(5);
    if (const PictureRef* picture = pictures ? pictures->Find("pen") : nullptr) {
        PictureRef crayon = *picture;
        crayon.pivot = {0.19f, 0.19f};  // its tip
        crayon.pixelsPerUnit = 2.0f;     // 128 design pixels across
        pen->AddComponent<UiPicture>(crayon);
    }
    pen->SetActive(false);
    return *sprite;
}

MissionTwo& AddMissionTwo(Transform& stage, const UiPictures* pictures) {
    GameObject* object = GameObject::Create("MissionTwo", &stage);
    auto* mission = object->AddComponent<MissionTwo>();
    auto* back = GameObject::Create("ImageBack", &object->GetTransform())->AddComponent<SpriteRenderer>();
    auto* surface = GameObject::Create("ImageDrawing", &object->GetTransform())->AddComponent<MeshRenderer>();
    surface->SetMaterial(std::make_shared<Material>(MaterialKind::MaskReveal));
    surface->SetSortingOrder(1);
    auto* extra = GameObject::Create("ImageExtra", &object->GetTransform())->AddComponent<SpriteRenderer>();
    extra->SetSortingOrder(2);

    // The stroke camera maps the drawing surface onto the mask and sees only the strokes.
    GameObject* cameraObject = GameObject::Create("StrokeCamera", &object->GetTransform());
    auto* strokes = cameraObject->AddComponent<Camera>();
    strokes->SetCullingMask(1u << kStrokeLayer);
    strokes->SetClearsBackground(false);

    GameObject* areaObject = GameObject::Create("ScratchArea", &object->GetTransform());
    auto* check = areaObject->AddComponent<CheckTransparency>();
    auto* area = areaObject->AddComponent<ScratchArea>();
    area->m_renderCamera = Ref<Camera>(strokes);
    area->m_imageDrawing = Ref<GameObject>(&surface->GetGameObject());
    area->m_imagePen = Ref<SpriteRenderer>(&AddPen(areaObject->GetTransform(), pictures));
    area->m_checkTransparency = Ref<CheckTransparency>(check);
    area->m_brush.width = kBrushWidth;
    area->m_brush.layer = kStrokeLayer;

    mission->m_imageBack = Ref<SpriteRenderer>(back);
    mission->m_imageExtra = Ref<SpriteRenderer>(extra);
    mission->m_scratchArea = Ref<ScratchArea>(area);
    mission->m_imageDrawing = Ref<MeshRenderer>(surface);
    area->m_endMissionEvent.Subscribe(mission, [mission] { mission->EndLevel(); });
    return *mission;
}

}  // namespace

GameStage CreateGameStage(Camera& camera, const UiPictures* pictures) {
    // The main camera leaves the strokes to the stroke camera.
    camera.SetCullingMask(Camera::kEveryLayer & ~(1u << kStrokeLayer));
    // The camera's frame stays where the stage plays, whatever the stage does.
    GameObject* view = GameObject::Create("StageView");
    view->GetTransform().SetPosition(Missions::kStagePosition);
    auto* framing = view->AddComponent<StageFraming>();
    framing->m_camera = Ref<Camera>(&camera);
    framing->m_visible = kVisible;

    GameObject* stage = GameObject::Create("Missions");
    stage->GetTransform().SetPosition(Missions::kBackPosition);
    auto* missions = stage->AddComponent<Missions>();
    GameObject* backdrop = GameObject::Create("background", &stage->GetTransform());
    auto* backdropSprite = backdrop->AddComponent<SpriteRenderer>();
    backdropSprite->SetSortingOrder(-10);
    missions->m_background = Ref<SpriteRenderer>(backdropSprite);
    framing->m_backdrop = Ref<SpriteRenderer>(backdropSprite);
    MissionOne& one = AddMissionOne(stage->GetTransform());
    missions->m_missionOne = Ref<MissionOne>(&one);
    one.OnEndMission.Subscribe(missions, [missions] { missions->NextMission(1); });
    MissionTwo& two = AddMissionTwo(stage->GetTransform(), pictures);
    missions->m_missionTwo = Ref<IMission>(&two);
    two.m_endMissionEvent.Subscribe(missions, [missions] { missions->NextMission(2); });
    const JigsawStage jigsaw = AddJigsaw(stage->GetTransform(), *two.m_imageBack);
    missions->m_missionThree = Ref<IMission>(jigsaw.mission);
    missions->m_puzzleCreator = Ref<GameObject>(jigsaw.shown);
    MissionThree* three = jigsaw.mission;
    three->m_pictureOutline = one.m_imageBackSprite;
    jigsaw.board->m_endMissionEvent.Subscribe(three, [three] { three->IsFinished(); });
    three->m_endMissionEvent.Subscribe(missions, [missions] { missions->FinishedMission(); });
    if (Runtime::Current().Find<AutoplayRequest>()) {
        auto* player = view->AddComponent<AutoPlayer>();
        player->m_camera = Ref<Camera>(&camera);
        player->m_missionOne = Ref<MissionOne>(&one);
        player->m_scratchArea = two.m_scratchArea;
        player->m_puzzleCreator = Ref<PuzzleCreator>(jigsaw.board);
        player->m_missionThree = Ref<MissionThree>(three);
    }

    GameStage built;
    built.missions = missions;
    const DotTemplateSettings dot{.sprite = nullptr, .diameter = kDotDiameter, .pixelsPerUnit = 100.0f};
    built.poolItems.push_back({DotTemplate::Make(dot), kDotCopies});
    return built;
}

}  // namespace quodra::scenes
