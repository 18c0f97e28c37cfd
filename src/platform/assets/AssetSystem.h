// Loads content assets by GUID for one Runtime. The collections are searched remote
// first (the download cache, when it holds a valid copy of every file of the asset), then
// embedded. Files are read, verified (size and SHA-256; a file that fails is never used)
// and decoded on worker threads; results come back on the main thread in
// FramePhase::Input, never inside the call that asked.
//
// One handle per GUID: a load of a GUID already loaded or loading shares that handle
// (waiting for it if it still runs), and every load counts one holder whatever its
// outcome, to be given back with one Release. The last Release frees the object (the
// holders' own copies keep it alive as long as they do) and forgets a failure, so a
// later load tries again. If the last holder releases while the load runs, no callback
// of that load is called.
//
// A module of its Runtime, installed explicitly. Everything but the loaders runs on the
// main thread.
#pragma once

#include "platform/assets/AssetCollection.h"
#include "platform/assets/AssetData.h"
#include "platform/core/Runtime.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <vector>

namespace quodra {

class Texture;
class WorkerPool;

struct AssetSystemSettings {
    int workerThreads = 0;          // 0: one less than the processors, from 1 to 4
    int maxTextureSide = 8192;      // pixels; larger pictures are refused before decoding
    std::size_t maxJsonDepth = 64;  // nesting levels of a JSON data asset
};

template <class T>
struct AssetResult {
    std::shared_ptr<T> asset;  // null on failure
    std::string error;         // names the asset, the file and the reason; empty on success

    bool Succeeded() const { return asset != nullptr; }
};

struct DownloadSizeResult {
    std::uint64_t bytes = 0;  // of the label's files not yet valid in the cache
    std::string error;        // empty when the size could be measured
};

class AssetSystem {
public:
    // Makes an asset's object from its verified files, on a worker thread: it must not
    // touch the runtime or its objects. Null, with the reason in `error`, on failure.
    template <class T>
    using Loader = std::function<std::shared_ptr<T>(const AssetData& data, std::string& error)>;
    template <class T>
    using Callback = std::function<void(const AssetResult<T>& result)>;

    // A module of the runtime (runtime.Install<AssetSystem>(settings)). Making one also
    // sets up the PNG decoder on this thread.
    explicit AssetSystem(Runtime& runtime, const AssetSystemSettings& settings = {});
    static AssetSystem* Current();  // of Runtime::CurrentOrNull(); null when none

    ~AssetSystem();
    AssetSystem(const AssetSystem&) = delete;
    AssetSystem& operator=(const AssetSystem&) = delete;

    // --- collections ---
    // Takes the collection as the embedded or the remote one, as its catalogue says,
    // replacing the one before. Loads already done keep their objects.
    void SetCollection(std::shared_ptr<const AssetCollection> collection);
    // Opens <root>/catalogue.json on a worker and then takes the collection; `done` gets
    // an empty text on success, else the reason (also logged).
    void OpenCollectionAsync(std::filesystem::path root, std::function<void(const std::string& error)> done);
    std::shared_ptr<const AssetCollection> Embedded() const { return m_embedded; }
    std::shared_ptr<const AssetCollection> Remote() const { return m_remote; }

    // --- loads ---
    template <class T>
    void LoadAsync(std::string_view guid, Loader<T> loader, Callback<T> callback);
    // A picture: one PNG file, decoded on a worker.
    void LoadTexture(std::string_view guid, Callback<Texture> callback);
    // A data asset: one JSON file, parsed on a worker; the content system reads it.
    void LoadJson(std::string_view guid, Callback<const nlohmann::json> callback);
    // A small data asset read, verified and parsed at once on the main thread, outside the
    // holders' count (nothing to give back): for what the very first frames need sooner
    // than a worker could answer (the splash's theme list).
    AssetResult<const nlohmann::json> ReadJsonNow(std::string_view guid) const;
    // Gives back one holder. False, with a warning, when nobody holds the GUID.
    bool Release(std::string_view guid);

    int Holders(std::string_view guid) const;  // 0 when not held
    bool IsLoading(std::string_view guid) const;

    // --- cache ---
    // Bytes of the files of the remote assets with this label that are not yet valid in
    // the cache (0 once they all are). Measured on a worker (it may hash many files);
    // `done` is called on the main thread like load callbacks.
    void DownloadSize(std::string label, std::function<void(const DownloadSizeResult& result)> done);

    // Blocks until no worker task is queued or running; what they finished is delivered
    // in the next FramePhase::Input. For fixed-step headless runs that must not depend on
    // the machine's speed, and for tests.
    void WaitUntilIdle();

    const AssetSystemSettings& Settings() const { return m_settings; }
    int WorkerThreads() const;

private:
    using Object = std::shared_ptr<const void>;
    using ErasedLoader = std::function<Object(const AssetData& data, std::string& error)>;
    using ErasedCallback = std::function<void(const Object& object, const std::string& error)>;

    struct Handle {
        std::uint64_t loadId = 0;
        std::type_index type;
        int holders = 0;
        bool done = false;
        Object object;
        std::string error;
        std::vector<ErasedCallback> waiting;  // called in the next Input phase once done
    };

    struct Finished {
        std::string guid;
        std::uint64_t loadId = 0;
        Object object;
        std::string error;
    };


    void LoadErased(std::string_view guid, std::type_index type, ErasedLoader loader, ErasedCallback callback);
    // Reads the asset's files (remote copy first, then embedded) and makes its object; on
    // failure null with the reason. Thread-safe.
    static Object Make(const std::string& key, const AssetCollection* remote, const AssetCollection* embedded,
                       const ErasedLoader& loader, std::string& error);
    Loader<const nlohmann::json> JsonLoader() const;
    bool OnMainThread(const char* what) const;
    // The Input phase: takes what the workers finished and calls the callbacks.
    void Deliver();
    // Worker side.
    void PostFinished(Finished finished);
    void PostToMain(std::function<void()> job);

    Runtime& m_runtime;
    AssetSystemSettings m_settings;
    std::thread::id m_mainThread;

    std::shared_ptr<const AssetCollection> m_embedded;
    std::shared_ptr<const AssetCollection> m_remote;

    std::map<std::string, Handle, std::less<>> m_handles;
    std::vector<std::string> m_ready;  // GUIDs whose waiting callbacks can be called
    std::uint64_t m_lastLoadId = 0;

    bool MailWaiting();  // results or jobs the workers posted since the last Deliver
    std::mutex m_mailMutex;  // guards the two lists the workers fill
    std::vector<Finished> m_finished;
    std::vector<std::function<void()>> m_mainJobs;

    std::unique_ptr<WorkerPool> m_pool;  // stopped first when the system goes
};

template <class T>
void AssetSystem::LoadAsync(std::string_view guid, Loader<T> loader, Callback<T> callback) {
    ErasedLoader erased;
    if (loader)
        erased = [loader = std::move(loader)](const AssetData& data, std::string& error) -> Object {
            return loader(data, error);
        };
    LoadErased(guid, typeid(T), std::move(erased),
               [callback = std::move(callback)](const Object& object, const std::string& error) {
                   if (callback)
                       callback(AssetResult<T>{std::const_pointer_cast<T>(std::static_pointer_cast<const T>(object)),
                                               error});
               });
}

}  // namespace quodra
