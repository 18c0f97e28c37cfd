#include "startup/StartupSceneController.h"

#include "analytics/Analytics.h"
#include "analytics/AttributionManager.h"
#include "analytics/Consent.h"
#include "analytics/ProgressionAnalyticsEngine.h"
#include "content/DataProvider.h"
#include "platform/anim/AnimationTemplate.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/assets/AssetSystem.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneLoadOperation.h"
#include "platform/ui/RawImage.h"
#include "services/SoundManager.h"
#include "startup/AppToolkit.h"
#include "startup/SplashPrefetch.h"
#include "startup/StartupSeasonManager.h"
#include "storage/SaveManager.h"
#include "storage/Settings.h"

#include <vector>

namespace quodra {
namespace {

constexpr const char* kIdleAnimation = "Idle";

void ShowPicture(const Ref<GameObject>& place, const std::shared_ptr<Texture>& texture) {
    if (!place || !texture) return;
    if (auto* image = place->GetComponent<RawImage>()) image->SetTexture(texture);
    place->SetActive(true);
}

}  // namespace

void StartupSceneController::Start() {
    Application::SetTargetFrameRate(60);
    Application::SetFirstScreenPending(true);
    StartRoutine(ShowSplashThenStart());
}

void StartupSceneController::OnDestroy() {
    // Gone before its splash was shown: what waits for it must not wait for ever.
    if (!m_splashShown)
        if (Runtime* runtime = Runtime::CurrentOrNull()) runtime->SetFirstScreenPending(false);
}

Routine StartupSceneController::ShowSplashThenStart() {
    // The first frames show the game's name on the splash colour until the theme's pictures
    // are decoded.
    const std::shared_ptr<const SeasonContent> season = StartupSeasonManager::CurrentSeason();
    AssetSystem* assets = AssetSystem::Current();
    if (season && assets) {
        // Started before the window opened, usually, and then often ready already.
        if (SplashPrefetch* prefetch = Runtime::Current().Find<SplashPrefetch>()) m_look = prefetch->Take(*season);
        if (!m_look) {
            m_look = std::make_unique<SeasonLook>(*assets);
            m_look->Load(*season, SeasonLook::Use::Splash, {});
        }
        if (!m_look->IsReady()) co_await WaitUntil([this] { return m_look->IsReady(); });
        DressSplash(m_look->Loaded());
    } else {
        DressSplash({});
    }
    // The rest starts once the dressed splash is on the screen.
    co_await NextFrame();
    m_splashShown = true;
    Application::SetFirstScreenPending(false);
    StartRoutine(InitStack([this] { LoadingCompleted(); }));
    // The provider may live with the services, which wake after the first frame.
    if (!DataProvider::Instance() && m_services && !m_services->ActiveInHierarchy())
        co_await WaitUntil(
            [this] { return DataProvider::Instance() || !m_services || m_services->ActiveInHierarchy(); });
    StartContentProvider();
}

void StartupSceneController::DressSplash(const SeasonLook::Pictures& pictures) {
    PlayMascot(pictures.mascot);
    ShowPicture(m_logo, pictures.logo);
    if (m_background && pictures.background) {
        m_background->SetTexture(pictures.background);
        m_background->SetEnabled(true);
    }
    ShowPicture(m_scenery, pictures.scenery);
    // The game's name holds the logo's place until the logo is in, and for good without one.
    if (m_fallbackTitle) m_fallbackTitle->SetActive(!pictures.logo);
}

void StartupSceneController::PlayMascot(const std::shared_ptr<const AnimationTemplate>& mascot) {
    if (!m_mascot || !mascot) return;
    auto* animation = m_mascot->GetComponent<SkeletonAnimation>();
    if (!animation) return;
    m_mascot->SetActive(true);
    animation->SetSkeleton(mascot);
    animation->PlayDefault();
    // After its greeting the mascot stays alive on the splash with its idle loop.
    if (mascot->FindAnimation(kIdleAnimation)) {
        Ref<SkeletonAnimation> player(animation);
        animation->OnAnimationCompleted.Subscribe(animation, [player](const std::string&) {
            if (player) player->Play(kIdleAnimation, 0);
        });
    }
}

void StartupSceneController::StartContentProvider() {
    DataProvider* provider = DataProvider::Instance();
    if (!provider) {
        Log::Error("No content provider in the startup scene: the main scene loads without content");
        ContentProviderReady();
        return;
    }
    Ref<StartupSceneController> self(this);
    provider->Initialize([self] {
        if (self) self->ContentProviderReady();
    });
}

void StartupSceneController::ContentProviderReady() {
    if (m_sceneLoadStarted) return;
    m_sceneLoadStarted = true;
    StartRoutine(LoadMainScene([this] { LoadingCompleted(); }));
}

Routine StartupSceneController::InitStack(std::function<void()> completion) {
    if (m_services && !m_services->ActiveInHierarchy()) {
        co_await WaitUntil([this] { return !m_services || m_services->ActiveInHierarchy(); });
        co_await NextFrame();  // their Start (the save manager's version check) comes first
    }
    // The lookups wake the two services' slots; nothing else is done with them here.
    SaveManager::Instance();
    SoundManager::Instance();
    co_await EndOfFrame();
    AppToolkit::TrackAppLaunch();
    Settings::Initialize();
    AttributionManager::Startup({}, {});
    std::vector<std::shared_ptr<IAnalyticsEngine>> engines{std::make_shared<ProgressionAnalyticsEngine>()};
    Analytics::Setup(Consent::Unknown, std::move(engines), [](const std::string&) {});
    _initStackReady = true;
    if (completion) completion();
}

Routine StartupSceneController::LoadMainScene(std::function<void()> completion) {
    _sceneLoadOP = Runtime::Current().LoadSceneAsync(m_mainScene);
    if (_sceneLoadOP) _sceneLoadOP->SetAllowSceneActivation(false);
    co_await WaitRealSeconds(m_minimumLoadSeconds);
    _sceneLoadReady = true;
    if (completion) completion();
}

void StartupSceneController::LoadingCompleted() {
    if (!_initStackReady || !_sceneLoadReady) return;
    if (!_sceneLoadOP) {
        Log::Error("The scene '" + m_mainScene + "' could not be loaded: the splash stays");
        return;
    }
    _sceneLoadOP->SetAllowSceneActivation(true);
}

}  // namespace quodra
