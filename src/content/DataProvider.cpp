/*
 * Starts content delivery, brings worlds and levels into memory and works out which level to play
 * next. Start-up is a routine: delivery gets its address and request hook and is initialised, then
 * the loader is created, the embedded collection loaded and a preload begun, which leads on to the
 * remote collection. Loads meet in LoadHandle: Finish records the outcome and runs the callbacks
 * waiting on it, while later requests read the finished handle. Navigation joins the worlds of
 * both collections, loads a world's content, then a level's, and answers with a GameInfo. Content
 * loads and navigation are refused until m_initialized is set.
 */
#include "content/DataProvider.h"
#include "content/ContentIds.h"

#include "content/Level.h"
#include "content/World.h"
#include "platform/app/AppInfo.h"
#include "platform/app/NetworkStatus.h"
#include "platform/assets/AssetCollection.h"
#include "platform/assets/Base64.h"
#include "platform/assets/ContentDelivery.h"
#include "platform/assets/HttpRequest.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace quodra {
namespace {

constexpr std::string_view kLogPrefix = "[DP]\u00a0";

// A value outside the enumerators, such as an integer cast to Environment, leaves the switch and
// is named "Unknown".
std::string_view EnvironmentName(DataProvider::Environment environment) {
    switch (environment) {
        case DataProvider::Environment::Development: return "Development";
        case DataProvider::Environment::Production: return "Production";
    }
    return "Unknown";
}

// The handle has forgotten its type, so the cast is unchecked: T must be the type that was loaded.
// The pointer is borrowed and lives only as long as something holds the result.
template <class T>
const T* Held(const std::shared_ptr<void const>& result) {
    return static_cast<const T*>(result.get());
}

}  // namespace

// ---------------------------------------------------------------- creation

std::string DataProvider::BadgeText(Badge badge, std::string_view appVersion) {
    switch (badge) {
        case Badge::Latest: return "latest";
        case Badge::VersionBased: {
            std::string text(1, 'v');
            // The version is appended untouched and the dots are replaced afterwards over the
            // whole text, so 1.4 becomes "v1.4" and then "v1_4". An empty version leaves just "v".
            text.append(appVersion);
            std::replace(text.begin(), text.end(), '.', '_');
            return text;
        }
    }
    return {};
}

// Badge and bucket are worked out once here, so changing the configuration fields later does not
// move the remote address. The access token is different: it is read again for each request.
void DataProvider::Awake() {
    SingletonMB<DataProvider>::Awake();
    const EnvironmentSettings* environment = CurrentEnvironment();
    m_runtimeBucketID = environment ? environment->bucketId : std::string();
    m_runtimeBadge = BadgeText(m_contentBadge, AppInfo::Version());
    LogDebug("Infos: [" + std::string(EnvironmentName(m_contentEnvironment)) + "|" + m_runtimeBadge + "|" +
             m_runtimeBucketID + "]");
}

void DataProvider::OnDestroy() {
    // The hook captures this provider by plain pointer, so it must be taken out before the
    // provider goes. m_hookInstalled keeps a provider that never reached SetupProvider from
    // clearing a hook it did not set.
    if (ContentDelivery* delivery = Delivery(); delivery && m_hookInstalled) delivery->SetRequestHook({});
    // Loads still under way answer nobody once the loader is gone.
    m_loader.reset();
}

// Points into this component, so the result must not outlive it. A value outside the enumerators
// gives null, which the callers turn into an empty bucket or token.
const DataProvider::EnvironmentSettings* DataProvider::CurrentEnvironment() const {
    switch (m_contentEnvironment) {
        case Environment::Development: return &m_development;
        case Environment::Production: return &m_production;
    }
    return nullptr;
}

std::string DataProvider::RemoteContentBadge() {
    DataProvider* provider = Instance();
    return provider ? provider->m_runtimeBadge : std::string();
}

std::string DataProvider::RemoteContentBucketID() {
    DataProvider* provider = Instance();
    return provider ? provider->m_runtimeBucketID : std::string();
}

bool DataProvider::Online() { return NetworkStatus::Reachable(); }

// Looked up anew on each call and may be null. Initialize checks it before any routine starts; the
// code behind that check dereferences it directly.
ContentDelivery* DataProvider::Delivery() const { return GetGameObject().GetRuntime().Find<ContentDelivery>(); }

// ---------------------------------------------------------------- log

void DataProvider::LogDebug(const std::string& message) const {
    if (m_debugLogs) Log::Info(std::string(kLogPrefix) + message);
}

void DataProvider::LogWarning(const std::string& message) const {
    if (m_debugLogs) Log::Warning(std::string(kLogPrefix) + message);
}

// Errors obey the same switch as debug messages: with m_debugLogs off, a failed embedded load
// leaves no trace in the log.
void DataProvider::LogError(const std::string& message) const {
    if (m_debugLogs) Log::Error(std::string(kLogPrefix) + message);
}

// ---------------------------------------------------------------- initialisation

void DataProvider::Initialize(std::function<void()> completion) {
    // One under way counts too: a second run would replace the loader and leave the
    // first completion waiting for ever.
    if (m_initialized || m_initializing) {
        LogWarning("Must be initialized once.");
        return;
    }
    // Nothing here clears this flag again, so Initialize is refused a second time even after a
    // first call that found no delivery.
    m_initializing = true;
    if (!Delivery()) {
        // Answered all the same: start-up waits for this completion. The provider stays
        // uninitialised, so every later call is refused as before initialisation.
        LogError("No content delivery is installed; the content stays unavailable.");
        // On this path the completion runs before Initialize returns; otherwise it is called from
        // the routine.
        if (completion) completion();
        return;
    }
    // Address and hook have to be in place before the routine initialises the delivery, so that
    // requests made during that step already use them.
    SetupProvider();
    StartRoutine(HandleInitializationProcess(std::move(completion)));
}

std::string DataProvider::GetContentAccessToken() const {
    const EnvironmentSettings* environment = CurrentEnvironment();
    return environment ? environment->accessToken : std::string();
}

void DataProvider::SetupProvider() {
    ContentDelivery& delivery = *Delivery();
    delivery.SetRemoteAddress(m_runtimeBucketID, m_runtimeBadge);
    delivery.SetRequestHook([this](HttpRequest& request) { OnRequest(request); });
    m_hookInstalled = true;
}

void DataProvider::OnRequest(HttpRequest& request) const {
    // Basic authentication with an empty user name and the token as password: a token "abc" is
    // joined to ":abc" and sent as "Basic OmFiYw==". With an empty token the request goes out
    // without the header.
    const std::string token = GetContentAccessToken();
    if (!token.empty()) request.SetHeader("Authorization", "Basic " + Base64::Encode(":" + token));
    // The address holds no secret: the token travels only in the header.
    LogDebug("Fetching: " + request.url);
}

// The completion is taken by value so that the routine's frame owns it across the waits.
Routine DataProvider::HandleInitializationProcess(std::function<void()> completion) {
    ContentDelivery& delivery = *Delivery();
    // Shared with the callback, which may outlive this routine if the provider goes first.
    auto ready = std::make_shared<bool>(false);
    delivery.Initialize([ready](const std::string&) { *ready = true; });
    // A plain pointer is enough for the condition, because the shared flag stays in the routine's
    // frame for the whole wait.
    const bool* started = ready.get();
    co_await WaitUntil([started] { return *started; });
    // Created only now, from the assets of an initialised delivery. LoadCollection dereferences
    // the loader unchecked, so this line must stay ahead of it.
    m_loader = std::make_unique<ContentLoader>(delivery.Assets());

    LogDebug("Asset system initialized.");
    m_embedWorldsHandle = LoadCollection(m_embedWorldsRef);
    // The local copy keeps the handle alive during the wait, whatever happens to the member.
    const std::shared_ptr<LoadHandle> embedded = m_embedWorldsHandle;
    const LoadHandle* loading = embedded.get();
    co_await WaitUntil([loading] { return loading->done; });
    // A failed embedded collection does not stop start-up: the provider still becomes initialised,
    // and GetAvailableWorlds passes over the failed handle.
    if (!embedded->succeeded) {
        LogError("Embed Collection -> Failed: " + ExceptionMessage(embedded->exception));
    } else {
        LogDebug("Embed Collection -> Succeeded (" +
                 std::to_string(Held<WorldCollection>(embedded->result)->Worlds().size()) + ")");
        OnWorldsDidChange.Raise();
    }
    LogDebug("Initialization complete.");
    // Set before the completion runs, so the completion can already ask for worlds and levels.
    // PreloadDataIfNeeded checks it too and would only warn if it were still false.
    m_initialized = true;
    if (completion) completion();
    PreloadDataIfNeeded();
}

// Returns at once with a handle that is filled in when the load ends. Collections stay out of
// m_handles, so ReleaseAsset does not find them and HeldAssets does not count them.
std::shared_ptr<DataProvider::LoadHandle> DataProvider::LoadCollection(const ContentRef<WorldCollection>& ref) {
    auto handle = std::make_shared<LoadHandle>();
    // The callback shares ownership of the handle, so the outcome has somewhere to go even if the
    // provider has since replaced its member.
    m_loader->Load<WorldCollection>(ref, [handle](std::shared_ptr<const WorldCollection> collection,
                                                  std::exception_ptr error) {
        Finish(*handle, std::move(collection), error);
    });
    return handle;
}

void DataProvider::Finish(LoadHandle& handle, std::shared_ptr<const void> result, std::exception_ptr error) {
    // done is set before any callback runs: a callback that asks for the same asset is then
    // answered at once instead of joining a list that has already been taken.
    handle.done = true;
    // Success is judged by the result alone. A null result counts as a failure even when no error
    // comes with it.
    handle.succeeded = result != nullptr;
    handle.result = std::move(result);
    handle.exception = error;
    // The list is moved out first, so the loop works on its own copy and a callback may change or
    // drop the handle without disturbing it.
    const std::vector<std::function<void()>> completed = std::move(handle.completed);
    for (const auto& then : completed) then();
}

// ---------------------------------------------------------------- preloading

void DataProvider::MustPreloadData(std::function<void(bool)> completion) {
    // The completion is not called when the provider is uninitialised or the query cannot start,
    // so a caller must not wait on it without a way out.
    if (!m_initialized) {
        LogWarning("Preloading must be called after initialization.");
        return;
    }
    const std::string label(ContentIds::kPreloadLabel);
    const bool started = Delivery()->DownloadSize(label, [completion](const DownloadSizeResult& size) {
        // True means that bytes are still missing; a size of 0 answers false.
        if (completion) completion(size.bytes > 0);
    });
    if (!started) LogWarning("The download size cannot be measured while a download runs.");
}

void DataProvider::PreloadDataIfNeeded() {
    if (!m_initialized) {
        LogWarning("Preloading must be called after initialization.");
        return;
    }
    // A size query or a download under way: a second routine would race it (a query
    // refused as busy is no answer), so a double tap on a reload button starts one.
    if (GetGameObject().GetRuntime().Routines().IsRunning(m_preloadRoutine)) {
        LogWarning("Preloading is already running.");
        return;
    }
    // The id is kept because both the check above and RemoteWorldsPending ask whether this routine
    // still runs.
    m_preloadRoutine = StartRoutine(HandleDataPreloading());
}

std::optional<float> DataProvider::PreloadRemainingProgress() const {
    // Empty while no download is under way, which includes the size query: the handle is only
    // created once something is known to be missing.
    if (!m_preloadHandle) return std::nullopt;
    const ContentDelivery* delivery = Delivery();
    return delivery ? static_cast<float>(delivery->DownloadProgress().fraction) : 0.0f;
}

Routine DataProvider::HandleDataPreloading() {
    ContentDelivery& delivery = *Delivery();
    struct Query {
        bool done = false;
        std::uint64_t bytes = 0;
    };
    // Shared with the callback, which may outlive this routine if the provider goes first.
    auto query = std::make_shared<Query>();
    // A query that fails (offline) counts as nothing to download; one that cannot start
    // (another runs) is no answer at all.
    const std::string label(ContentIds::kPreloadLabel);
    const bool asked = delivery.DownloadSize(label, [query](const DownloadSizeResult& result) {
        query->bytes = result.bytes;
        query->done = true;
    });
    // Leaving here changes nothing: m_hasPreloaded and the remote worlds stay as they were, and no
    // preloading event is raised.
    if (!asked) {
        LogWarning("The download size cannot be measured while a download runs.");
        co_return;
    }
    const Query* measuring = query.get();
    co_await WaitUntil([measuring] { return measuring->done; });
    const std::uint64_t size = query->bytes;

    // With nothing missing, neither the started nor the finished event is raised; listeners learn
    // of the worlds through OnWorldsDidChange.
    if (size == 0) {
        m_hasPreloaded = true;
        LoadRemoteCollection();
        co_return;
    }
    m_hasPreloaded = false;
    // Whole megabytes, rounded down: 2,700,000 bytes are logged as 2 and anything under a million
    // as 0.
    LogDebug("Preloading started (" + std::to_string(size / 1000000) + "\u00a0MB)...");
    OnDataPreloadingStarted.Raise();
    auto handle = std::make_shared<DownloadHandle>();
    // The routine works on its local handle; the member is what makes Preloading true and gives
    // PreloadRemainingProgress a value.
    m_preloadHandle = handle;
    const bool started = delivery.DownloadLabel(label, [handle](const ContentDownloader::Result& result) {
        handle->done = true;
        handle->succeeded = result.succeeded;
        if (!result.succeeded) handle->exception = ContentError::Make(result.error);
    });
    // A refused start is recorded as a finished, failed download, so the loop below ends it the
    // usual way and the started event still gets its finished event.
    if (!started) {
        handle->done = true;
        handle->exception = ContentError::Make("a download of remote content is already running");
    }
    while (true) {
        // Checked before the wait, so a download that is already over ends in the first pass with
        // no progress event.
        if (handle->done) {
            m_hasPreloaded = handle->succeeded;
            LogDebug("Preloading finished.");
            // Listeners run while m_preloadHandle is still set and before the remote collection is
            // loaded: m_hasPreloaded is already up to date, the list of worlds is not.
            OnDataPreloadingFinished.Raise(handle->succeeded, handle->exception);
            m_preloadHandle.reset();
            // A failed update leaves the cache as it was: what it holds, complete and
            // verified, still plays (the update stays required).
            if (m_hasPreloaded || delivery.Assets().Remote()) LoadRemoteCollection();
            co_return;
        }
        co_await WaitRealSeconds(0.1);
        OnDataPreloadingProgressed.Raise(static_cast<float>(delivery.DownloadProgress().fraction));
    }
}

void DataProvider::LoadRemoteCollection() {
    const std::shared_ptr<const AssetCollection> source = Delivery()->Assets().Remote();
    // The cache's catalogue is what it was: the worlds and levels handed out stay the
    // ones in use, so a screen that holds them still finds them by identity.
    const bool loaded = m_remoteWorldsSource && m_remoteWorldsHandle && m_remoteWorldsHandle->done &&
                        m_remoteWorldsHandle->succeeded;
    // Either the very same collection or a new object sharing the same catalogue counts as
    // unchanged. An earlier load that failed or has not ended never gets here and is started again
    // below.
    if (loaded && source &&
        (source == m_remoteWorldsSource || source->GetCatalogue() == m_remoteWorldsSource->GetCatalogue())) {
        m_remoteWorldsSource = source;
        // Raised although the list is the same, so that listeners waiting for the end of a preload
        // still hear of it.
        OnWorldsDidChange.Raise();
        return;
    }
    // A collection loaded before would answer again from memory; the cache now holds
    // another one, so the old hold goes first (a load still running never answers).
    // Worlds already handed out stay valid as long as their holders keep them.
    if (m_remoteWorldsSource) m_loader->Release(m_remoteWorldsRef.AssetGUID());
    m_remoteWorldsSource = source;
    if (!source) {
        // Nothing was ever downloaded (an offline first start): the load fails at once.
        auto handle = std::make_shared<LoadHandle>();
        // Marked done without success, so RemoteWorldsPending stops counting it and
        // GetAvailableWorlds skips it.
        handle->done = true;
        handle->exception = ContentError::Make("no remote content is in the download cache");
        m_remoteWorldsHandle = handle;
        OnWorldsDidChange.Raise();
        return;
    }
    m_remoteWorldsHandle = LoadCollection(m_remoteWorldsRef);
    // Finish runs this list after a failure as well, so the event tells that the load has ended,
    // not that it brought worlds.
    m_remoteWorldsHandle->completed.push_back([] { OnWorldsDidChange.Raise(); });
}

// ---------------------------------------------------------------- content loads

bool DataProvider::RefuseBeforeInitialization() const {
    // Returns true when the call must be turned away, so callers leave on true.
    if (m_initialized) return false;
    LogWarning("Must be called after initialization.");
    return true;
}

void DataProvider::ReleaseErased(const std::string& guid) {
    if (RefuseBeforeInitialization()) return;
    // Requests are not counted: there is one handle per GUID. After two LoadAsset calls for one
    // asset, the first release drops it and a second one only warns.
    const auto it = m_handles.find(guid);
    if (it == m_handles.end()) {
        LogWarning("Unexisting handle for asset '" + guid + "'.");
        return;
    }
    // Keeps the handle alive past the erase, as Finish still needs it and the waiting callbacks
    // hold it only weakly.
    const std::shared_ptr<LoadHandle> handle = it->second;
    // The entry and the loader's hold both go before the waiting requests are answered. A callback
    // that asks for the same asset again then starts a new load, which this release does not
    // touch.
    m_handles.erase(it);
    if (m_loader) m_loader->Release(guid);
    // A load still running never ends once released: its requests are answered now.
    if (!handle->done) Finish(*handle, nullptr, ContentError::Make("The load of asset '" + guid +
                                                                    "' was released before it ended."));
}

// ---------------------------------------------------------------- navigation

std::vector<std::shared_ptr<const World>> DataProvider::GetAvailableWorlds() const {
    if (RefuseBeforeInitialization()) return {};
    std::vector<std::shared_ptr<const World>> worlds;
    // Embedded worlds come first, then remote ones. This order is what next, previous and first
    // mean in the navigation below. Either handle may still be null.
    for (const std::shared_ptr<LoadHandle>& handle : {m_embedWorldsHandle, m_remoteWorldsHandle}) {
        if (!handle || !handle->done || !handle->succeeded) continue;
        const std::vector<std::shared_ptr<const World>>& listed = Held<WorldCollection>(handle->result)->Worlds();
        worlds.insert(worlds.end(), listed.begin(), listed.end());
    }
    return worlds;
}

bool DataProvider::TryGetNextWorld(const std::shared_ptr<const World>& world, bool rightSide,
                                   std::shared_ptr<const World>& nextWorld) const {
    nextWorld = nullptr;
    if (RefuseBeforeInitialization()) return false;
    const std::vector<std::shared_ptr<const World>> worlds = GetAvailableWorlds();
    // Worlds are matched by object, not by id, so a world from a collection that has since been
    // replaced is not found.
    const auto found = std::find(worlds.begin(), worlds.end(), world);
    if (!world || found == worlds.end()) return false;
    const std::size_t n = worlds.size();
    const std::size_t i = static_cast<std::size_t>(found - worlds.begin());
    // The list wraps at both ends. With three worlds, right of index 2 is 3 % 3 = 0, and left of
    // index 0 is (0 + 3 - 1) % 3 = 2; adding n first keeps the unsigned index from going below
    // zero. A single world is its own neighbour.
    nextWorld = worlds[rightSide ? (i + 1) % n : (i + n - 1) % n];
    return true;
}

void DataProvider::GetNextLevel(const std::shared_ptr<const GameInfo>& gameInfo, GameInfoCallback callback) {
    if (RefuseBeforeInitialization() || !callback) return;
    if (!gameInfo) {
        callback(nullptr, ContentError::Make("[DB] No corresponding level."));
        return;
    }
    const std::vector<std::shared_ptr<const Level>>& levels = gameInfo->WorldContent().Levels();
    // The level is looked for by object in the content that the GameInfo itself carries, so no
    // world content has to be loaded for this step.
    const auto found = std::find(levels.begin(), levels.end(), gameInfo->Level());
    if (found == levels.end()) {
        callback(nullptr, ContentError::Make("[DB] No corresponding level."));
        return;
    }
    // With levels A, B and C, B leads to C within the world already loaded, while C has no
    // successor and falls through to the next world.
    if (found + 1 != levels.end()) {
        LoadLevelInto(gameInfo->World(), gameInfo->WorldContentAsset(), *(found + 1), std::move(callback));
        return;
    }
    std::shared_ptr<const World> nextWorld;
    // The search wraps, so the last level of the last world leads to the first level of the first
    // one.
    if (!TryGetNextWorld(gameInfo->World(), true, nextWorld)) {
        // Answered rather than left waiting: the game screen leaves on a failed next level.
        callback(nullptr, ContentError::Make("[DB] No next world."));
        return;
    }
    LoadWorldFirstLevel(std::move(nextWorld), std::move(callback));
}

void DataProvider::GetFirstLevel(GameInfoCallback callback) {
    if (RefuseBeforeInitialization() || !callback) return;
    const std::vector<std::shared_ptr<const World>> worlds = GetAvailableWorlds();
    if (worlds.empty()) {
        callback(nullptr, ContentError::Make("[DB] No available world."));
        return;
    }
    LoadWorldFirstLevel(worlds.front(), std::move(callback));
}

bool DataProvider::RemoteWorldsPending() const {
    // Two stages follow each other: the routine covers the size query and the download, the handle
    // the collection load that the routine starts at its end.
    return GetGameObject().GetRuntime().Routines().IsRunning(m_preloadRoutine) ||
           (m_remoteWorldsHandle && !m_remoteWorldsHandle->done);
}

// The ids are taken by value because the routine outlives the call that started it, and with it
// the caller's strings.
Routine DataProvider::GetLevelOnceRemoteWorldsCame(std::string worldId, std::string levelId,
                                                   GameInfoCallback callback) {
    co_await WaitUntil([this] { return !RemoteWorldsPending(); });
    // Goes through the whole search again. With nothing pending any more, a world that is still
    // unknown is now answered with an error.
    GetLevel(worldId, levelId, std::move(callback));
}

void DataProvider::GetLevel(const std::string& worldId, const std::string& levelId, GameInfoCallback callback) {
    if (RefuseBeforeInitialization() || !callback) return;
    std::shared_ptr<const World> world;
    // The loop does not stop at a match, so the last one wins: if an embedded and a remote world
    // share an id, the remote one is taken.
    for (const std::shared_ptr<const World>& available : GetAvailableWorlds())
        if (available->ID() == worldId) world = available;
    if (!world && RemoteWorldsPending()) {
        StartRoutine(GetLevelOnceRemoteWorldsCame(worldId, levelId, std::move(callback)));
        return;
    }
    if (!world) {
        callback(nullptr, ContentError::Make("[DB] No available world '" + worldId + "'."));
        return;
    }
    const ContentRef<WorldContent> ref = world->Content();
    LoadAsset<WorldContent>(ref, [this, world, ref, worldId, levelId, callback](
                                     std::shared_ptr<const RuntimeAsset<WorldContent>> content,
                                     std::exception_ptr error) {
        std::shared_ptr<const Level> level;
        if (content && content->Asset())
            for (const std::shared_ptr<const Level>& candidate : content->Asset()->Levels())
                if (candidate->ID() == levelId) level = candidate;
        // Releasing also removes a failed load from m_handles, so the next request tries again; a
        // handle left there would go on answering with the old error.
        if (!level) {
            // Nothing of the world is handed out: its content goes back at once.
            ReleaseAsset(ref);
            // If the content came, the level id was wrong and the error names it; otherwise the
            // load's own error is passed on.
            callback(nullptr, content && content->Asset()
                                  ? ContentError::Make("[DB] No level '" + levelId + "' in the world '" + worldId + "'.")
                                  : error);
            return;
        }
        LoadLevelInto(world, content, level, callback);
    });
}

void DataProvider::LoadWorldFirstLevel(std::shared_ptr<const World> world, GameInfoCallback callback) {
    const ContentRef<WorldContent> ref = world->Content();
    LoadAsset<WorldContent>(ref, [this, world, callback](std::shared_ptr<const RuntimeAsset<WorldContent>> content,
                                                         std::exception_ptr error) {
        // Both checks are needed: a load that fails while requests wait answers with a null
        // content, but one that had failed earlier answers with a RuntimeAsset around a null
        // asset.
        if (!content || !content->Asset() || content->Asset()->Levels().empty()) {
            // A world that loaded but lists no levels answers with neither info nor error, so
            // callers have to test the info rather than the error.
            callback(nullptr, content && content->Asset() ? nullptr : error);
            return;
        }
        LoadLevelInto(world, content, content->Asset()->Levels().front(), callback);
    });
}

// The last step of each route to a level. It expects the world's content to be loaded and adds the
// level's own.
void DataProvider::LoadLevelInto(std::shared_ptr<const World> world,
                                 std::shared_ptr<const RuntimeAsset<WorldContent>> worldContent,
                                 std::shared_ptr<const Level> level, GameInfoCallback callback) {
    const ContentRef<LevelContent> ref = level->Content();
    // The callback holds the world, its content and the level until the load ends, so the caller
    // may let go of them meanwhile. It does not use the provider itself.
    LoadAsset<LevelContent>(ref, [world, worldContent, level, callback](
                                     std::shared_ptr<const RuntimeAsset<LevelContent>> content,
                                     std::exception_ptr error) {
        if (!content || !content->Asset()) {
            callback(nullptr, error);
            return;
        }
        callback(std::make_shared<const GameInfo>(world, level, worldContent, content), nullptr);
    });
}

}  // namespace quodra
