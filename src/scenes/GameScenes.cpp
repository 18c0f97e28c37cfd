/*
 * Leaves things on the runtime for later use: the builders of both scenes, the content service and
 * small request objects. The autoplay request carries no data: the game stage looks for it while
 * being built, so it has to be installed before then.
 */
#include "scenes/GameScenes.h"

#include "platform/assets/AssetCollection.h"
#include "platform/assets/ContentDelivery.h"
#include "platform/core/Runtime.h"
#include "gameplay/AutoPlayer.h"
#include "scenes/MainScene.h"
#include "scenes/StartupScene.h"
#include "startup/SeasonList.h"
#include "startup/SplashPrefetch.h"
#include "startup/StartLevelRequest.h"

#include <string>

namespace quodra::scenes {

void RegisterAll(Runtime& runtime) {
    runtime.RegisterScene(std::string(kStartup), BuildStartup);
    runtime.RegisterScene(std::string(kMain), BuildMain);
}

void PlayLevelAtStart(Runtime& runtime, const std::string& worldSlashLevel) {
    runtime.Install<StartLevelRequest>(StartLevelRequest::FromText(worldSlashLevel));
}

void PlayByItself(Runtime& runtime) { runtime.Install<AutoplayRequest>(); }

void PrepareFirstScreen(Runtime& runtime) {
    runtime.Install<SplashPrefetch>(ContentRef<SeasonList>(std::string(SeasonList::kGuid)));
}

void InstallContent(Runtime& runtime, const std::filesystem::path& assetsDir, const std::filesystem::path& cacheDir,
                    const std::optional<std::string>& contentUrl) {
    ContentDeliverySettings settings;
    settings.embeddedRoot = AssetCollection::EmbeddedRoot(assetsDir);
    settings.cacheFolder = cacheDir / "remote";
    // Without a url the base address that the settings start with stays in force.
    if (contentUrl) settings.remote.baseUrl = *contentUrl;
    runtime.Install<ContentDelivery>(std::move(settings));
}

}  // namespace quodra::scenes
