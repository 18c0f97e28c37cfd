// The one way into the game's content: the embedded world collection shipped with the
// game and the remote one kept in the download cache. It starts the content facility,
// loads the embedded collection, downloads the remote content carrying the "preload"
// label when some is missing (publishing its progress), then loads the remote
// collection. Afterwards it loads and releases world and level contents, one load per
// reference, and answers the navigation questions of the screens.
//
// A service of the startup scene; it needs the ContentDelivery installed on its runtime.
// Everything runs on the main thread.
#pragma once

#include "content/ContentLoader.h"
#include "content/ContentRef.h"
#include "content/GameInfo.h"
#include "content/RuntimeAsset.h"
#include "content/WorldCollection.h"
#include "base/SingletonMB.h"
#include "platform/core/Event.h"
#include "platform/core/Routine.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class AssetCollection;
class ContentDelivery;
struct HttpRequest;
class Level;
class World;

class DataProvider : public SingletonMB<DataProvider> {
public:
    enum class Environment { Development = 0, Production = 1 };
    enum class Badge { Latest = 0, VersionBased = 1 };

    // Values of the build for one content environment.
    struct EnvironmentSettings {
        std::string bucketId;     // 36-character GUID text
        std::string accessToken;  // secret; empty in the shipped build
    };

    template <class T>
    using AssetCallback = std::function<void(std::shared_ptr<const RuntimeAsset<T>> asset, std::exception_ptr error)>;
    using GameInfoCallback = std::function<void(std::shared_ptr<const GameInfo> info, std::exception_ptr error)>;

    // --- configuration, set on the component before it wakes ---
    Badge m_contentBadge = Badge::Latest;
    Environment m_contentEnvironment = Environment::Production;
    bool m_debugLogs = true;
    ContentRef<WorldCollection> m_embedWorldsRef;
    ContentRef<WorldCollection> m_remoteWorldsRef;
    EnvironmentSettings m_development;
    EnvironmentSettings m_production;

    // --- process-wide events ---
    static inline Event<> OnWorldsDidChange;
    static inline Event<> OnDataPreloadingStarted;
    static inline Event<float> OnDataPreloadingProgressed;  // fraction downloaded, 0-1
    static inline Event<bool, std::exception_ptr> OnDataPreloadingFinished;

    static std::string RemoteContentBadge();
    static std::string RemoteContentBucketID();
    // Whether the platform reports a network to reach (any kind).
    static bool Online();
    // "latest", or "v" + the version with "_" for ".": 2.10.1 gives v2_10_1.
    static std::string BadgeText(Badge badge, std::string_view appVersion);

    bool Initialized() const { return m_initialized; }
    bool RequirePreload() const { return !m_hasPreloaded; }
    bool Preloading() const { return m_preloadHandle != nullptr; }
    std::optional<float> PreloadRemainingProgress() const;

    // Once; completion is called once when it ends, also when no content facility is
    // installed (the error is logged and the provider stays uninitialised).
    void Initialize(std::function<void()> completion);
    void MustPreloadData(std::function<void(bool)> completion);
    // Measures what is missing and downloads it. While that runs, a call only warns. A
    // failed download keeps what the cache held, complete and verified, in play; the
    // remote worlds already handed out stay the same objects while the cache's catalogue
    // does not change.
    void PreloadDataIfNeeded();

    // One load per reference: every request is answered once, at once when the load has
    // ended, else when it ends (or with an error when it is released first).
    template <class T>
    void LoadAsset(const ContentRef<T>& assetRef, AssetCallback<T> callback);
    template <class T>
    void ReleaseAsset(const ContentRef<T>& assetRef) {
        ReleaseErased(assetRef.AssetGUID());
    }

    // --- navigation ---
    std::vector<std::shared_ptr<const World>> GetAvailableWorlds() const;
    bool TryGetNextWorld(const std::shared_ptr<const World>& world, bool rightSide,
                         std::shared_ptr<const World>& nextWorld) const;
    void GetNextLevel(const std::shared_ptr<const GameInfo>& gameInfo, GameInfoCallback callback);
    void GetFirstLevel(GameInfoCallback callback);
    // The level of that id in the available world of that id, its contents loaded. An
    // unknown world or level answers with no GameInfo and an error naming it; a world not
    // known yet while the downloadable worlds are still on their way is looked for again
    // once they have come (or failed to).
    void GetLevel(const std::string& worldId, const std::string& levelId, GameInfoCallback callback);
    // The downloadable worlds' list is still being measured, downloaded or loaded.
    bool RemoteWorldsPending() const;

    // How many content loads are held (for the screens' tests and the debug overlay).
    std::size_t HeldAssets() const { return m_handles.size(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // A load of one content asset or collection, as the asset system reports it.
    struct LoadHandle {
        bool done = false;
        bool succeeded = false;
        std::shared_ptr<const void> result;
        std::exception_ptr exception;
        std::vector<std::function<void()>> completed;
    };
    struct DownloadHandle {
        bool done = false;
        bool succeeded = false;
        std::exception_ptr exception;
    };

    // Records the outcome and calls what waits for it.
    static void Finish(LoadHandle& handle, std::shared_ptr<const void> result, std::exception_ptr error);

    void LogDebug(const std::string& message) const;
    void LogWarning(const std::string& message) const;
    void LogError(const std::string& message) const;

    const EnvironmentSettings* CurrentEnvironment() const;
    std::string GetContentAccessToken() const;
    void SetupProvider();
    void OnRequest(HttpRequest& request) const;

    Routine HandleInitializationProcess(std::function<void()> completion);
    Routine HandleDataPreloading();
    Routine GetLevelOnceRemoteWorldsCame(std::string worldId, std::string levelId, GameInfoCallback callback);
    void LoadRemoteCollection();
    std::shared_ptr<LoadHandle> LoadCollection(const ContentRef<WorldCollection>& ref);

    void ReleaseErased(const std::string& guid);
    bool RefuseBeforeInitialization() const;
    void LoadLevelInto(std::shared_ptr<const World> world,
                       std::shared_ptr<const RuntimeAsset<WorldContent>> worldContent,
                       std::shared_ptr<const Level> level, GameInfoCallback callback);
    void LoadWorldFirstLevel(std::shared_ptr<const World> world, GameInfoCallback callback);

    ContentDelivery* Delivery() const;

    std::string m_runtimeBadge;
    std::string m_runtimeBucketID;
    bool m_hasPreloaded = false;
    bool m_initialized = false;
    bool m_initializing = false;
    bool m_hookInstalled = false;
    RoutineId m_preloadRoutine;  // the preloading routine (size query, then download)
    std::shared_ptr<DownloadHandle> m_preloadHandle;
    std::shared_ptr<LoadHandle> m_embedWorldsHandle;
    std::shared_ptr<LoadHandle> m_remoteWorldsHandle;
    // The cache's collection the remote worlds were loaded from; null before a load.
    std::shared_ptr<const AssetCollection> m_remoteWorldsSource;
    std::map<std::string, std::shared_ptr<LoadHandle>> m_handles;
    std::unique_ptr<ContentLoader> m_loader;
};

template <class T>
void DataProvider::LoadAsset(const ContentRef<T>& assetRef, AssetCallback<T> callback) {
    if (RefuseBeforeInitialization()) return;
    auto existing = m_handles.find(assetRef.AssetGUID());
    if (existing == m_handles.end()) {
        if (!m_loader) return;
        auto handle = std::make_shared<LoadHandle>();
        m_loader->Load<T>(assetRef, [handle](std::shared_ptr<const T> asset, std::exception_ptr error) {
            Finish(*handle, std::move(asset), error);
        });
        existing = m_handles.emplace(assetRef.AssetGUID(), handle).first;
    }
    LoadHandle& handle = *existing->second;
    if (handle.done) {
        const std::shared_ptr<const T> result = std::static_pointer_cast<const T>(handle.result);
        if (callback)
            callback(std::make_shared<const RuntimeAsset<T>>(result, assetRef),
                     handle.succeeded ? nullptr : handle.exception);
        return;
    }
    // Every request of a running load is answered once, when it ends, in the order made.
    std::weak_ptr<LoadHandle> weak = existing->second;
    handle.completed.push_back([weak, assetRef, callback] {
        const std::shared_ptr<LoadHandle> h = weak.lock();
        if (!h || !callback) return;
        if (h->succeeded)
            callback(std::make_shared<const RuntimeAsset<T>>(std::static_pointer_cast<const T>(h->result), assetRef),
                     nullptr);
        else
            callback(nullptr, h->exception);
    });
}

}  // namespace quodra
