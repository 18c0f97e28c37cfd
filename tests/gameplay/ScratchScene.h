// A small stage for the scratch colouring tests: a 100x100 drawing surface at the world
// origin seen by a main camera at one pixel per world unit, a render camera mapping the
// surface onto the mask (mask pixel (x, y) is world (x - 50, y - 50)), the scratch area,
// its coverage test, a pen, the coloured and decoration pictures, the sound manager with
// the brush sound, and fingers that go through the real input system.
#pragma once

#include "content/ContentReader.h"
#include "content/LevelContent.h"
#include "gameplay/CheckTransparency.h"
#include "gameplay/MissionTwo.h"
#include "gameplay/ScratchArea.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioFixtures.h"
#include "platform/audio/AudioVoice.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "services/SoundManager.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quodra::testing {

// Seconds per frame: an exact binary fraction, so that sums of frames land on 5 s.
inline constexpr double kScratchStep = 0.125;

// A white picture of width x height whose pixel (x, y) (bottom-left origin) is opaque
// when `opaque` says so.
inline std::shared_ptr<Texture> WhitePicture(int width, int height, const std::function<bool(int, int)>& opaque) {
    auto texture = Texture::Create(width, height, Color::Clear());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (opaque(x, y)) texture->SetPixel(x, y, Color::White());
    return texture;
}

// A level whose white picture is `white` (the other pictures are small placeholders).
inline std::shared_ptr<const LevelContent> LevelWith(std::shared_ptr<Texture> white) {
    const std::string whiteGuid = "00000000-0000-0000-0000-000000000001";
    const std::string colorGuid = "00000000-0000-0000-0000-000000000002";
    const std::string otherGuid = "00000000-0000-0000-0000-000000000003";
    const std::string extraGuid = "00000000-0000-0000-0000-000000000004";
    ContentReader::Textures textures{{whiteGuid, std::move(white)},
                                     {colorGuid, Texture::Create(100, 100, {1, 0, 0, 1})},
                                     {otherGuid, Texture::Create(4, 4, Color::White())},
                                     {extraGuid, Texture::Create(8, 8, {0, 0, 1, 1})}};
    const auto picture = [](const std::string& guid) {
        return nlohmann::json{{"texture", guid}, {"pixelsPerUnit", 1}};
    };
    const nlohmann::json document = {{"chipImage", picture(otherGuid)},
                                     {"colorImage", picture(colorGuid)},
                                     {"whiteImage", picture(whiteGuid)},
                                     {"dottedImage", picture(otherGuid)},
                                     {"decorationImage", picture(extraGuid)},
                                     {"lineImages", {picture(otherGuid)}},
                                     {"levelTemplate", {{"waypoints", {{0, 0}, {1, 1}}}}},
                                     {"puzzleCuttingType", "SixPiecePortrait"}};
    ContentReader reader("test level", textures);
    return LevelContent::Read(document, reader);
}

class ScratchScene {
public:
    static constexpr int kStrokeLayer = 8;

    ScratchScene() {
        AudioDevice::Close();
        dir.Write("SoundIds.json", R"({"Ids": ["fx_coloring"]})");
        dir.Write("SoundGroupIds.json", R"({"Ids": ["Effects"]})");
        dir.Write("Mixer.json", R"({"master": {"name": "Master", "groups": [{"name": "Effects"}]}})");
        Screen::Set(1920, 1080, 96.0f);
        runtime->Install<RenderSystem>();

        sound = GameObject::Create("Sound")->AddComponent<SoundManager>();
        SoundAsset brush;
        brush.id = ScratchArea::kColoringSound;
        brush.clip = AudioClip::FromSamples(brush.id, AudioFixtures::Tone(440.0, 0.5, 0.25f, 48000, 2));
        brush.soundGroup = "Effects";
        brush.loop = true;
        sound->m_soundList = {brush};

        Camera* main = GameObject::Create("MainCamera")->AddComponent<Camera>();
        main->SetOrthographicSize(540.0f);  // one pixel per unit on a 1920x1080 screen
        main->SetCullingMask(Camera::kEveryLayer & ~(1u << kStrokeLayer));
        main->SetMarkedMain(true);

        renderCamera = GameObject::Create("StrokeCamera")->AddComponent<Camera>();
        renderCamera->SetOrthographicSize(50.0f);
        renderCamera->SetCullingMask(1u << kStrokeLayer);
        renderCamera->SetClearsBackground(false);

        GameObject* stage = GameObject::Create("MissionTwo");
        back = GameObject::Create("ImageBack", &stage->GetTransform())->AddComponent<SpriteRenderer>();
        back->SetColor({0.5f, 0.5f, 0.5f, 1.0f});  // a tint left by an earlier screen
        extra = GameObject::Create("ImageExtra", &stage->GetTransform())->AddComponent<SpriteRenderer>();
        surface = GameObject::Create("ImageDrawing", &stage->GetTransform())->AddComponent<MeshRenderer>();
        surface->SetMaterial(std::make_shared<Material>(MaterialKind::MaskReveal));

        GameObject* areaObject = GameObject::Create("ScratchArea", &stage->GetTransform());
        check = areaObject->AddComponent<CheckTransparency>();
        area = areaObject->AddComponent<ScratchArea>();
        pen = GameObject::Create("Pen", &areaObject->GetTransform())->AddComponent<SpriteRenderer>();
        pen->GetGameObject().SetActive(false);
        area->m_renderCamera = renderCamera;
        area->m_imageDrawing = &surface->GetGameObject();
        area->m_imagePen = pen;
        area->m_checkTransparency = check;
        area->m_brush.width = 10.0f;
        area->m_brush.layer = kStrokeLayer;
        area->m_endMissionEvent.Subscribe([this] { ++areaEnded; });

        mission = stage->AddComponent<MissionTwo>();
        mission->m_imageBack = back;
        mission->m_imageExtra = extra;
        mission->m_scratchArea = area;
        mission->m_imageDrawing = surface;
        mission->m_endMissionEvent.Subscribe([this] { ++missionEnded; });
        // Bound in the scene in the game.
        area->m_endMissionEvent.Subscribe([this] { mission->EndLevel(); });
        Frame();
    }

    // The scratch area alone, set up on `white` (no intro shake).
    void SetupArea(std::shared_ptr<Texture> white) {
        surface->GetMaterial()->SetTexture(Material::kMainTex, std::move(white));
        area->Setup();
    }

    void Frame(int frames = 1) { runtime.Step(frames, kScratchStep); }

    // Screen position of the centre of mask pixel (x, y).
    static Vector2 AtPixel(float x, float y) { return {x + 0.5f - 50.0f + 960.0f, y + 0.5f - 50.0f + 540.0f}; }

    void Down(Vector2 at) {
        input.FingerDown(kFinger, at);
        Frame();
    }
    void Move(Vector2 to) {
        input.FingerMove(kFinger, to);
        Frame();
    }
    void Up(Vector2 at) {
        input.FingerUp(kFinger, at);
        Frame();
    }
    // Put down on the first point, moved through the others, lifted on the last.
    void Stroke(const std::vector<Vector2>& path) {
        Down(path.front());
        for (std::size_t i = 1; i + 1 < path.size(); ++i) Move(path[i]);
        Up(path.back());
    }

    bool BrushSoundPlaying() {
        for (AudioVoice* voice : runtime->FindObjectsOfType<AudioVoice>())
            if (voice->IsPlaying() && voice->Clip() && voice->Clip()->Name() == ScratchArea::kColoringSound)
                return true;
        return false;
    }
    int LiveStrokes() { return static_cast<int>(runtime->FindObjectsOfType<LineRenderer>().size()); }
    int PaintedMaskPixels() const {
        int painted = 0;
        if (!area->m_renderTexture) return 0;
        for (std::uint8_t v : area->m_renderTexture->Values()) painted += v != 0;
        return painted;
    }

    static constexpr InputSystem::Finger kFinger{1, 0};

    TempDir dir;
    TestRuntime runtime{dir.Path()};
    InputSystem& input = runtime->FindOrInstall<InputSystem>();
    SoundManager* sound = nullptr;
    Camera* renderCamera = nullptr;
    SpriteRenderer* back = nullptr;
    SpriteRenderer* extra = nullptr;
    MeshRenderer* surface = nullptr;
    CheckTransparency* check = nullptr;
    ScratchArea* area = nullptr;
    SpriteRenderer* pen = nullptr;
    MissionTwo* mission = nullptr;
    int areaEnded = 0;
    int missionEnded = 0;
};

}  // namespace quodra::testing
