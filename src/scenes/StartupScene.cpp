#include "scenes/StartupScene.h"

#include "content/ContentIds.h"
#include "content/DataProvider.h"
#include "frame/GameManager.h"
#include "frame/StateManager.h"
#include "platform/assets/RemoteContentConfig.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/particles/ParticleTemplate.h"
#include "scenes/SceneWidgets.h"
#include "services/HapticManager.h"
#include "services/ParticleManager.h"
#include "services/SoundAsset.h"
#include "services/SoundManager.h"
#include "startup/AppLifecycle.h"
#include "startup/FirstFrameGate.h"
#include "startup/LaunchTracker.h"
#include "storage/SaveManager.h"

#include <string>
#include <vector>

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

// The sounds (decoded off the main thread from here on) and the particle effects.
void LoadServiceAssets(GameObject& services) {
    services.GetComponent<SoundManager>()->m_soundList = SoundAsset::LoadList("SoundList");
    std::vector<ParticleData> effects;
    for (const char* id : {"MagicPoof", "Sparks_Explosion"})
        effects.push_back({id, ParticleTemplate::Load(std::string("particles/") + id)});
    services.GetComponent<ParticleManager>()->m_particlesList = std::move(effects);
}

GameObject& AddServices() {
    GameObject* services = GameObject::Create("Services");
    services->AddComponent<StateManager>()->m_persistAcrossScene = true;
    services->AddComponent<SaveManager>()->m_persistAcrossScene = true;
    services->AddComponent<SoundManager>()->m_persistAcrossScene = true;
    services->AddComponent<HapticManager>()->m_persistAcrossScene = true;
    services->AddComponent<ParticleManager>()->m_persistAcrossScene = true;
    AddDataProvider(*services);
    services->AddComponent<LaunchTracker>();
    return *services;
}

void AddTitle() {
    GameObject& canvas = CreateCanvas("Canvas");
    LabelStyle title;
    title.size = 220;
    title.top = Color::FromBytes(0xFF, 0xD2, 0x3F);
    title.bottom = Color::FromBytes(0xFF, 0x6B, 0x3D);
    title.outline = 10.0f;
    title.outlineColor = Color::FromBytes(0x5A, 0x2D, 0x82);
    CreateLabel("Title", canvas.GetTransform(), "Quodra", title);
}

}  // namespace

void BuildStartup() {
    CreateMainCamera(Color::FromBytes(0xFF, 0xF1, 0xD6));
    AddTitle();
    // Not needed to draw the first frame: they start once it is on the screen.
    GameObject& services = AddServices();
    GameObject* lifecycle = GameObject::Create("AppLifecycle");
    lifecycle->AddComponent<AppLifecycle>();
    GameObject* game = GameObject::Create("GameManager");
    game->AddComponent<GameManager>();
    GameObject::Create("FirstFrameGate")
        ->AddComponent<FirstFrameGate>(std::vector<GameObject*>{&services, lifecycle, game},
                                       [services = Ref<GameObject>(&services)] {
                                           if (services) LoadServiceAssets(*services);
                                       });
}

}  // namespace quodra::scenes
