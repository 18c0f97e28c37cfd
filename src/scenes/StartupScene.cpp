#include "scenes/StartupScene.h"

#include "analytics/AnalyticsPump.h"
#include "content/ContentIds.h"
#include "content/DataProvider.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/anim/UiSkeletonRenderer.h"
#include "platform/assets/RemoteContentConfig.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "scenes/SceneWidgets.h"
#include "services/HapticManager.h"
#include "services/SoundAsset.h"
#include "services/SoundManager.h"
#include "startup/AppLifecycle.h"
#include "startup/CloudServicesInitializer.h"
#include "startup/FirstFrameGate.h"
#include "startup/SeasonList.h"
#include "startup/StartupSceneController.h"
#include "startup/StartupSeasonManager.h"
#include "storage/SaveManager.h"

#include <string>
#include <vector>

namespace quodra::scenes {
namespace {

// Splash layout, in reference pixels of the 1920 x 1080 canvas. The canvas grows in width
// up to 21:9 and in height down to 4:3, so the logo hangs from the top edge and the mascot
// stands on the bottom one, and the pictures behind them cover whatever the shape.
constexpr Vector2 kLogoSize{1000.0f, 400.0f};
constexpr float kLogoTopMargin = 70.0f;
constexpr Vector2 kMascotFeet{-430.0f, 70.0f};  // from the bottom edge's middle: beside what the
                                                  // background has in its centre
constexpr float kMascotScale = 90.0f;   // canvas units per skeleton unit: about 470 tall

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
}

GameObject& AddServices() {
    GameObject* services = GameObject::Create("Services");
    services->AddComponent<SaveManager>()->m_persistAcrossScene = true;
    services->AddComponent<SoundManager>()->m_persistAcrossScene = true;
    services->AddComponent<HapticManager>()->m_persistAcrossScene = true;
    AddDataProvider(*services);
    services->AddComponent<CloudServicesInitializer>()->m_persistAcrossScene = true;
    return *services;
}

// Wakes with the scene: the theme list is read while the first frames are drawn.
void AddSeasons() {
    auto* seasons = GameObject::Create("Seasons")->AddComponent<StartupSeasonManager>();
    seasons->m_persistAcrossScene = true;
    seasons->m_seasonList = ContentRef<SeasonList>(std::string(SeasonList::kGuid));
}

GameObject& AddPicture(const std::string& name, Transform& parent, ImageFit fit) {
    GameObject& place = CreateFilling(name, parent);
    place.AddComponent<RawImage>()->SetFit(fit);
    return place;
}

// The logo's place at the top of the canvas.
void PlaceAsLogo(GameObject& object) {
    RectTransform& rect = RectTransform::Of(object);
    rect.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    rect.SetPivot({0.5f, 1.0f});
    rect.SetSizeDelta(kLogoSize);
    rect.SetAnchoredPosition({0.0f, -kLogoTopMargin});
}

GameObject& AddMascot(Transform& canvas) {
    GameObject* mascot = GameObject::Create("Mascot", &canvas);
    RectTransform& rect = RectTransform::Of(*mascot);
    rect.SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    rect.SetAnchoredPosition(kMascotFeet);
    mascot->GetTransform().SetLocalScale({kMascotScale, kMascotScale, 1.0f});
    mascot->AddComponent<SkeletonAnimation>();
    mascot->AddComponent<UiSkeletonRenderer>();
    return *mascot;
}

GameObject& AddTitle(Transform& canvas) {
    GameObject* place = GameObject::Create("TitlePlace", &canvas);
    PlaceAsLogo(*place);
    LabelStyle title;
    title.size = 220;
    title.top = Color::FromBytes(0xFF, 0xD2, 0x3F);
    title.bottom = Color::FromBytes(0xFF, 0x6B, 0x3D);
    title.outline = 10.0f;
    title.outlineColor = Color::FromBytes(0x5A, 0x2D, 0x82);
    CreateLabel("Title", place->GetTransform(), "Quodra", title);
    return *place;
}

// The splash: the game's name from the first frame, the theme's pieces hidden until its
// pictures are in.
void AddSplash(StartupSceneController& controller) {
    GameObject& canvas = CreateCanvas("Canvas");
    Transform& root = canvas.GetTransform();
    GameObject& background = AddPicture("Background", root, ImageFit::Cover);
    auto* backgroundImage = background.GetComponent<RawImage>();
    backgroundImage->SetEnabled(false);
    GameObject& scenery = AddPicture("Scenery", root, ImageFit::Cover);
    GameObject& logo = AddPicture("Logo", root, ImageFit::Contain);
    PlaceAsLogo(logo);
    GameObject& mascot = AddMascot(root);
    GameObject& title = AddTitle(root);
    for (GameObject* piece : {&scenery, &logo, &mascot}) piece->SetActive(false);

    controller.m_canvas = Ref<RectTransform>(&RectTransform::Of(canvas));
    controller.m_background = Ref<RawImage>(backgroundImage);
    controller.m_scenery = Ref<GameObject>(&scenery);
    controller.m_logo = Ref<GameObject>(&logo);
    controller.m_mascot = Ref<GameObject>(&mascot);
    controller.m_fallbackTitle = Ref<GameObject>(&title);
}

}  // namespace

void BuildStartup() {
    CreateMainCamera(Color::FromBytes(0xFF, 0xF1, 0xD6));
    auto* controller = GameObject::Create("StartupSceneController")->AddComponent<StartupSceneController>();
    AddSplash(*controller);
    AddSeasons();
    // Not needed to draw the first frame: they wake once it is on the screen.
    GameObject& services = AddServices();
    controller->m_services = Ref<GameObject>(&services);
    GameObject* lifecycle = GameObject::Create("AppLifecycle");
    lifecycle->AddComponent<AppLifecycle>();
    GameObject* analytics = GameObject::Create("AnalyticsPump");
    analytics->AddComponent<AnalyticsPump>();
    GameObject::Create("FirstFrameGate")
        ->AddComponent<FirstFrameGate>(std::vector<GameObject*>{&services, lifecycle, analytics},
                                       [services = Ref<GameObject>(&services)] {
                                           if (services)
                                               services->GetComponent<SoundManager>()->m_soundList =
                                                   SoundAsset::LoadList("SoundList");
                                       });
}

}  // namespace quodra::scenes
