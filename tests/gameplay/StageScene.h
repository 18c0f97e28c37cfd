// A small game stage for the gameplay tests, on a headless runtime with the real input
// path (input system -> event system -> world raycaster -> the chip's collider):
//
//   "Main Camera"                      looking at the stage (a screen pixel is a world unit)
//   "Pool"                             the dot template registered under "child_Dot"
//   "Stage"     Missions
//     "MissionOne"  MissionOne
//       "imageBack"   SpriteRenderer   the dotted outline
//       "imageFront"                   receives the dots and line images
//       "button"      BoxCollider2D, ChipTap -> MissionOne::ButtonPressed
//         "buttonSprite" SpriteRenderer
//
// Levels are read from JSON through the content model, with 16x16 pictures of their own:
// n line images and n + 1 waypoints.
#pragma once

#include "content/ContentReader.h"
#include "content/GameInfo.h"
#include "content/Level.h"
#include "content/LevelContent.h"
#include "content/World.h"
#include "content/WorldContent.h"
#include "frame/Pool.h"
#include "gameplay/ChipTap.h"
#include "gameplay/DotTemplate.h"
#include "gameplay/MissionOne.h"
#include "gameplay/Missions.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Physics2DRaycaster.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTestSupport.h"
#include "support/TestRuntime.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quodra::testing {

constexpr double kFrame = 1.0 / 60.0;
constexpr Color kTint{0.9f, 0.4f, 0.1f, 0.8f};

// Content of one level read as the data provider reads it.
class StageContent {
public:
    // A GUID made from a number, so every picture has its own.
    static std::string Guid(int n) {
        char text[37];
        std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
        return text;
    }

    std::shared_ptr<const LevelContent> Level(int lineCount) {
        nlohmann::json lines = nlohmann::json::array();
        nlohmann::json waypoints = nlohmann::json::array();
        for (int i = 0; i < lineCount; ++i) lines.push_back(Picture());
        for (int i = 0; i <= lineCount; ++i) waypoints.push_back({-300 + 100 * i, 40 * i});
        const nlohmann::json document = {{"chipImage", Picture()},   {"colorImage", Picture()},
                                         {"whiteImage", Picture()},  {"dottedImage", Picture()},
                                         {"lineImages", lines},      {"levelTemplate", {{"waypoints", waypoints}}},
                                         {"puzzleCuttingType", 0}};
        ContentReader reader("test level", m_textures);
        return LevelContent::Read(document, reader);
    }

    GameInfo Game(const std::string& worldId, const std::string& levelId, int lineCount) {
        ContentReader reader("test world", m_textures);
        const nlohmann::json levelValue = {
            {"id", levelId}, {"whiteIcon", Picture()}, {"completeIcon", Picture()}, {"content", Guid(900)}};
        auto world = World::Read({{"id", worldId},
                                  {"tintColor", {kTint.r, kTint.g, kTint.b, kTint.a}},
                                  {"colorTextTop", {1, 1, 1, 1}},
                                  {"colorTextBottom", {1, 1, 1, 1}},
                                  {"iconBackground", Picture()},
                                  {"content", Guid(901)}},
                                 reader);
        auto worldContent = WorldContent::Read(
            {{"levels", nlohmann::json::array({levelValue})},
             {"transparency", 0.25},
             {"environmentBackground", Picture()}},
            reader);
        return GameInfo(world, worldContent->Levels().front(),
                        std::make_shared<RuntimeAsset<WorldContent>>(worldContent, ContentRef<WorldContent>(Guid(901))),
                        std::make_shared<RuntimeAsset<LevelContent>>(Level(lineCount),
                                                                     ContentRef<LevelContent>(Guid(900))));
    }

private:
    std::string Picture() {
        const std::string guid = Guid(++m_pictures);
        m_textures[guid] = Texture::Create(16, 16, Color::White());
        return guid;
    }

    ContentReader::Textures m_textures;
    int m_pictures = 0;
};

struct StageScene {
    TestRuntime runtime;
    ScreenScope screen{1920, 1080};
    InputSystem& input = runtime->FindOrInstall<InputSystem>();
    UiSystem& ui = runtime->Install<UiSystem>(PointerInput::Read);
    StageContent content;
    Ref<Camera> camera;
    Ref<Pool> pool;
    Ref<Missions> missions;
    Ref<MissionOne> mission;
    Ref<SpriteRenderer> outline;
    Ref<GameObject> front;
    Ref<GameObject> chip;
    Ref<SpriteRenderer> chipPicture;
    int endEvents = 0;

    // dotTemplate: what the pool serves as "child_Dot" (none: no pool at all).
    explicit StageScene(std::optional<Template> dotTemplate = DotTemplate::Make()) {
        input.SetWindowSize(1920, 1080);
        ui.Events().AddRaycaster(std::make_shared<Physics2DRaycaster>(*runtime));
        camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
        if (dotTemplate) pool = GameObject::Create("Pool")->AddComponent<Pool>(std::vector{PoolItem{*dotTemplate, 2}});

        GameObject* stage = GameObject::Create("Stage");
        missions = stage->AddComponent<Missions>();
        GameObject* one = GameObject::Create("MissionOne", &stage->GetTransform());
        MissionOne* m = one->AddComponent<MissionOne>();
        GameObject* back = GameObject::Create("imageBack", &one->GetTransform());
        m->m_imageBackSprite = back->AddComponent<SpriteRenderer>();
        GameObject* layer = GameObject::Create("imageFront", &one->GetTransform());
        m->m_imageFront = layer;
        GameObject* button = GameObject::Create("button", &one->GetTransform());
        button->AddComponent<BoxCollider2D>()->SetSize({60, 60});
        m->m_button = button;
        GameObject* picture = GameObject::Create("buttonSprite", &button->GetTransform());
        m->m_buttonSprite = picture->AddComponent<SpriteRenderer>();
        button->AddComponent<ChipTap>()->OnClick.Subscribe(m, &MissionOne::ButtonPressed);
        m->OnEndMission.Subscribe([this] { ++endEvents; });
        m->Reset();

        missions->m_missionOne = m;
        mission = m;
        outline = m->m_imageBackSprite;
        front = layer;
        chip = button;
        chipPicture = m->m_buttonSprite;
        Frame();
    }

    void Frame(int frames = 1) { runtime.Step(frames, kFrame); }
    void Seconds(double seconds) { Frame(static_cast<int>(seconds / kFrame + 0.5)); }

    // Screen pixel of a world point, through the main camera.
    Vector2 ScreenOf(Vector3 world) const {
        const Vector3 c = camera->GetTransform().Position();
        return {world.x - c.x + 960.0f, world.y - c.y + 540.0f};
    }
    // A press and a release on the chip where it stands now, one frame each.
    void TapChip() {
        const Vector2 at = ScreenOf(chip->GetTransform().Position());
        input.MouseDown(at);
        Frame();
        input.MouseUp(at);
        Frame();
    }

    // The pooled objects under the front layer, and the line images there, by name.
    std::vector<Poolable*> DotsShown() const {
        return front->GetComponentsInChildren<Poolable>();
    }
    std::vector<std::string> PartsShown() const {
        std::vector<std::string> names;
        for (Transform* child : front->GetTransform().Children())
            if (!child->GetGameObject().IsBeingDestroyed() && child->GetGameObject().ActiveSelf())
                names.push_back(child->GetGameObject().Name());
        return names;
    }
    std::size_t IdleDots() const { return pool ? pool->PooledObjects(MissionOne::kDotPoolId).size() - 1 : 0; }
};

}  // namespace quodra::testing
