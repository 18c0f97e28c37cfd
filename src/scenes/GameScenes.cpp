#include "scenes/GameScenes.h"

#include "content/ContentIds.h"
#include "content/DataProvider.h"
#include "frame/GameManager.h"
#include "frame/StateManager.h"
#include "platform/core/GameObject.h"
#include "platform/assets/AssetCollection.h"
#include "platform/assets/ContentDelivery.h"
#include "platform/assets/RemoteContentConfig.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/particles/ParticleTemplate.h"
#include "services/HapticManager.h"
#include "services/ParticleManager.h"
#include "services/SoundAsset.h"
#include "services/SoundManager.h"
#include "startup/AppLifecycle.h"
#include "startup/LaunchTracker.h"
#include "storage/SaveManager.h"

#include <string>

namespace quodra::scenes {
namespace {

// Starts the content provider with the scene; the splash sequence will take this over.
class ContentStart : public Component {
protected:
    void Start() override {
        if (DataProvider* provider = DataProvider::Instance())
            provider->Initialize([] { Log::Info("Content ready"); });
    }
};

void AddDataProvider(GameObject& services) {
    auto* provider = services.AddComponent<DataProvider>();
    provider->m_persistAcrossScene = true;
    provider->m_contentBadge = DataProvider::Badge::Latest;
    provider->m_contentEnvironment = DataProvider::Environment::Production;
    provider->m_embedWorldsRef = ContentRef<WorldCollection>(std::string(ContentIds::kEmbeddedWorlds));
    provider->m_remoteWorldsRef = ContentRef<WorldCollection>(std::string(ContentIds::kRemoteWorlds));
    provider->m_development = {std::string(RemoteContentConfig::kDevelopmentBucketId),
                               std::string(RemoteContentConfig::kDevelopmentAccessToken)};
    provider->m_production = {std::string(RemoteContentConfig::kProductionBucketId),
                              std::string(RemoteContentConfig::kProductionAccessToken)};
    services.AddComponent<ContentStart>();
}

}  // namespace

void RegisterAll(Runtime& runtime) { runtime.RegisterScene(std::string(kStartup), BuildStartup); }

void InstallContent(Runtime& runtime, const std::filesystem::path& assetsDir, const std::filesystem::path& cacheDir,
                    const std::optional<std::string>& contentUrl) {
    ContentDeliverySettings settings;
    settings.embeddedRoot = AssetCollection::EmbeddedRoot(assetsDir);
    settings.cacheFolder = cacheDir / "remote";
    if (contentUrl) settings.remote.baseUrl = *contentUrl;
    ContentDelivery::Install(runtime, std::move(settings));
}

void BuildStartup() {
    GameObject* services = GameObject::Create("Services");
    services->AddComponent<StateManager>()->m_persistAcrossScene = true;
    services->AddComponent<SaveManager>()->m_persistAcrossScene = true;
    SoundManager* sound = services->AddComponent<SoundManager>();
    sound->m_persistAcrossScene = true;
    sound->m_soundList = SoundAsset::LoadList("SoundList");
    services->AddComponent<HapticManager>()->m_persistAcrossScene = true;
    std::vector<ParticleData> effects;
    for (const char* id : {"MagicPoof", "Sparks_Explosion"})
        effects.push_back({id, ParticleTemplate::Load(std::string("particles/") + id)});
    services->AddComponent<ParticleManager>(std::move(effects))->m_persistAcrossScene = true;
    AddDataProvider(*services);
    services->AddComponent<LaunchTracker>();
    GameObject::Create("AppLifecycle")->AddComponent<AppLifecycle>();

    GameObject* game = GameObject::Create("GameManager");
    game->AddComponent<GameManager>();

    GameObject* camera = GameObject::Create("Main Camera");
    camera->AddComponent<Camera>()->SetBackgroundColor(Color::FromBytes(0xFF, 0xF1, 0xD6));

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    RectTransform::Of(*canvas);

    GameObject* title = GameObject::Create("Title", &canvas->GetTransform());
    RectTransform& rect = RectTransform::Of(*title);
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    auto* label = title->AddComponent<Text>();
    label->SetFont("ComicNeue-Bold.otf");
    label->SetFontSize(220);
    label->SetAlignment(UiAlignment::MiddleCenter);
    label->SetColor(Color::White());  // the gradient tints it
    label->SetOutline(10.0f, Color::FromBytes(0x5A, 0x2D, 0x82));
    label->SetGradient(TextGradient::Vertical(Color::FromBytes(0xFF, 0xD2, 0x3F), Color::FromBytes(0xFF, 0x6B, 0x3D)));
    label->SetText("Quodra");
}

}  // namespace quodra::scenes
