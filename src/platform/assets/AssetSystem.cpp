/*
 * Loads assets by GUID on worker threads and hands them to callbacks on the main thread. A load
 * creates or joins a handle under the lower-case GUID; a worker reads the verified files, runs the
 * loader and posts the outcome, and Deliver, run in the Input phase of a frame, stores it in the
 * handle and calls those waiting. Handles have no lock and belong to the main thread; workers pass
 * results back only through the two lists guarded by m_mailMutex. Each accepted load adds a holder
 * and needs its own Release.
 */
#include "platform/assets/AssetSystem.h"

#include "platform/assets/JsonDocument.h"
#include "platform/assets/PngDecoder.h"
#include "platform/assets/ServerText.h"
#include "platform/assets/WorkerPool.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <set>

namespace quodra {
namespace {

// Makes the handle key, so that one GUID written in different cases shares a handle. The cast is
// needed because tolower is undefined for negative values other than EOF.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Leaves one processor for the main thread, within 1 to 4 workers: 8 processors give 4, 4 give 3.
// hardware_concurrency may return 0 when the number is unknown; that becomes -1 and is raised to
// 1.
int WorkerCount(int requested) {
    if (requested > 0) return requested;
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(processors - 1, 1, 4);
}

std::string Describe(const std::string& guid, const CatalogueEntry* entry) {
    return "Asset " + guid + (entry ? " ('" + ServerText::Escape(entry->name) + "')" : std::string());
}

// A view without a copy: the bytes must stay alive and unchanged while it is in use.
std::string_view Text(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

// ---------------------------------------------------------------- installation

AssetSystem* AssetSystem::Current() {
    Runtime* runtime = Runtime::CurrentOrNull();
    return runtime ? runtime->Find<AssetSystem>() : nullptr;
}

AssetSystem::AssetSystem(Runtime& runtime, const AssetSystemSettings& settings)
    : m_runtime(runtime),
      m_settings(settings),
      m_mainThread(std::this_thread::get_id()),
      m_pool(std::make_unique<WorkerPool>(WorkerCount(settings.workerThreads))) {
    // Done before this object posts any job, so no decode it starts can come first.
    PngDecoder::Prepare();
    runtime.AddSystem(FramePhase::Input, [this] { Deliver(); }, this);
}

AssetSystem::~AssetSystem() {
    // Workers post into this object: they must be gone before anything else is.
    m_pool.reset();
}

bool AssetSystem::OnMainThread(const char* what) const {
    if (std::this_thread::get_id() == m_mainThread) return true;
    Log::Error(std::string("AssetSystem::") + what + " was called off the main thread; ignored");
    return false;
}

// ---------------------------------------------------------------- collections

void AssetSystem::SetCollection(std::shared_ptr<const AssetCollection> collection) {
    if (!collection) {
        Log::Warning("AssetSystem::SetCollection was given no collection; ignored");
        return;
    }
    // Any kind other than "remote" lands in the embedded slot. Loads already posted hold their own
    // pointers to the collection they began with, so replacing it here does not disturb them.
    if (collection->Kind() == "remote")
        m_remote = std::move(collection);
    else
        m_embedded = std::move(collection);
}

void AssetSystem::OpenCollectionAsync(std::filesystem::path root, std::function<void(const std::string&)> done) {
    if (!OnMainThread("OpenCollectionAsync")) return;
    // The file work runs on a worker, but the new collection is put in place by a job that Deliver
    // runs, because m_remote and m_embedded are read without a lock on the main thread.
    m_pool->Post([this, root = std::move(root), done = std::move(done)]() mutable {
        AssetCollection::Opened opened = AssetCollection::Open(root);
        PostToMain([this, opened = std::move(opened), done = std::move(done)] {
            // Set before done is called, so done can load from the new collection at once. After a
            // failure the former collection stays in use.
            if (opened.collection) SetCollection(opened.collection);
            if (done) done(opened.error);
        });
    });
}

// ---------------------------------------------------------------- loads

void AssetSystem::LoadErased(std::string_view guid, std::type_index type, ErasedLoader loader,
                             ErasedCallback callback) {
    if (!OnMainThread("LoadAsync")) return;
    std::string key = Lower(guid);

    if (auto it = m_handles.find(key); it != m_handles.end()) {
        Handle& handle = it->second;
        // Counted even when the type turns out wrong below, so that caller owes a Release as well.
        ++handle.holders;
        if (handle.type != type) {
            // The object is of another type: this holder gets an error, never a wrong cast.
            const std::string error = "Asset " + key + " is already loaded as another kind of object";
            Log::Error(error);
            // Wrapped rather than called here, so the error arrives through Deliver like any other
            // outcome.
            handle.waiting.push_back([callback = std::move(callback), error](const Object&, const std::string&) {
                callback(nullptr, error);
            });
        } else {
            handle.waiting.push_back(std::move(callback));
        }
        // A finished handle gets no further result from a worker, so it must be queued here or the
        // new callback would never run. An unfinished one is queued by Deliver when its result
        // arrives.
        if (handle.done) m_ready.push_back(key);
        return;
    }

    // The id tells this load from an earlier one of the same GUID that was released while still
    // running.
    Handle handle{++m_lastLoadId, type, 1, false, {}, {}, {}};
    handle.waiting.push_back(std::move(callback));
    const std::uint64_t loadId = handle.loadId;
    m_handles.emplace(key, std::move(handle));
    if (!loader) {
        // Takes the same way as a worker's result, so the callback never runs inside the load
        // call.
        PostFinished({key, loadId, nullptr, "Asset " + key + ": no loader was given"});
        return;
    }

    // Captures copies of both collection pointers: the worker reads no member that the main thread
    // may change, and the collections live until the job is done.
    m_pool->Post([this, key, loadId, remote = m_remote, embedded = m_embedded, loader = std::move(loader)] {
        Finished finished{key, loadId, nullptr, {}};
        finished.object = Make(key, remote.get(), embedded.get(), loader, finished.error);
        PostFinished(std::move(finished));
    });
}

// Uses only its arguments and no handle, which lets workers and ReadJsonNow share it. It returns
// null exactly when it has set an error.
AssetSystem::Object AssetSystem::Make(const std::string& key, const AssetCollection* remote,
                                      const AssetCollection* embedded, const ErasedLoader& loader, std::string& error) {
    const CatalogueEntry* entry = nullptr;
    try {
        // Remote first: a valid cached copy is the newer content.
        std::vector<std::string> failures;
        std::string damagedRemote;
        std::optional<AssetData> data;
        for (const AssetCollection* collection : {remote, embedded}) {
            if (!collection) continue;
            const CatalogueEntry* listed = collection->GetCatalogue().Find(key);
            if (!listed) continue;
            // Kept for the messages after the loop, so they can give the asset's name even when no
            // copy could be read.
            entry = listed;
            AssetCollection::Loaded loaded = collection->Read(*listed);
            if (loaded.Ok()) {
                data = std::move(loaded.data);
                break;
            }
            // Only a damaged remote copy is worth a warning later; one that was never downloaded
            // falls back to the embedded copy silently.
            if (loaded.damaged && collection == remote) damagedRemote = loaded.error;
            failures.push_back("in the " + collection->Kind() + " collection, " + loaded.error);
        }
        // No copy was usable, so the message joins the reason from each collection that lists the
        // asset, remote first, with "; " between them.
        if (!data) {
            error = Describe(key, entry) + ": ";
            if (failures.empty()) {
                error += "no collection lists it";
            } else {
                error += failures[0];
                for (std::size_t i = 1; i < failures.size(); ++i) error += "; " + failures[i];
            }
            return nullptr;
        }
        if (!damagedRemote.empty())
            Log::Warning(Describe(key, entry) + ": the cached copy is not used, " + damagedRemote +
                         "; the embedded copy is loaded instead");
        std::string reason;
        // The fallback covers reading only: if the loader rejects a verified remote copy, the
        // embedded one is not tried.
        Object object = loader(*data, reason);
        if (!object) error = Describe(key, entry) + ": " + (reason.empty() ? "its loader made nothing" : reason);
        return object;
    } catch (const std::exception& failure) {
        // Turning the exception into an error lets the worker still post a result; without one the
        // handle would stay loading and its callbacks would wait forever.
        error = Describe(key, entry) + ": loading failed: " + failure.what();
        return nullptr;
    }
}

void AssetSystem::LoadTexture(std::string_view guid, Callback<Texture> callback) {
    // Copied into the loader, so the worker does not reach into the settings through this.
    const int maxSide = m_settings.maxTextureSide;
    LoadAsync<Texture>(
        guid,
        [maxSide](const AssetData& data, std::string& error) -> std::shared_ptr<Texture> {
            if (data.files.size() != 1) {
                error = "a picture has one file, this asset has " + std::to_string(data.files.size());
                return nullptr;
            }
            std::string reason;
            std::shared_ptr<Texture> texture = PngDecoder::Decode(data.files[0].bytes, data.name, maxSide, reason);
            if (!texture) error = "file " + data.files[0].path + ": " + reason;
            return texture;
        },
        std::move(callback));
}

AssetSystem::Loader<const nlohmann::json> AssetSystem::JsonLoader() const {
    const std::size_t maxDepth = m_settings.maxJsonDepth;
    return [maxDepth](const AssetData& data, std::string& error) -> std::shared_ptr<const nlohmann::json> {
        if (data.files.size() != 1) {
            error = "a data asset has one file, this asset has " + std::to_string(data.files.size());
            return nullptr;
        }
        JsonDocument::Result parsed = JsonDocument::Parse(Text(data.files[0].bytes), maxDepth);
        if (!parsed.Ok()) {
            error = "file " + data.files[0].path + ": not valid JSON: " + parsed.error;
            return nullptr;
        }
        return std::make_shared<const nlohmann::json>(std::move(parsed.value));
    };
}

void AssetSystem::LoadJson(std::string_view guid, Callback<const nlohmann::json> callback) {
    LoadAsync<const nlohmann::json>(guid, JsonLoader(), std::move(callback));
}

// Reads and parses on the calling thread and returns when finished. It creates no handle, so there
// is nothing to release, and each call reads the files again.
AssetResult<const nlohmann::json> AssetSystem::ReadJsonNow(std::string_view guid) const {
    AssetResult<const nlohmann::json> result;
    Loader<const nlohmann::json> loader = JsonLoader();
    const Object object = Make(
        Lower(guid), m_remote.get(), m_embedded.get(),
        [&loader](const AssetData& data, std::string& error) -> Object { return loader(data, error); }, result.error);
    // The cast is right because the loader passed above makes only this type; a null object stays
    // null, with the reason in result.error.
    result.asset = std::static_pointer_cast<const nlohmann::json>(object);
    return result;
}

// True means one holder was given back, not that the object is gone: with two holders, the first
// call only lowers the count to 1.
bool AssetSystem::Release(std::string_view guid) {
    if (!OnMainThread("Release")) return false;
    const auto it = m_handles.find(Lower(guid));
    if (it == m_handles.end()) {
        Log::Warning("Release of asset " + std::string(guid) + ", which nobody holds");
        return false;
    }
    if (--it->second.holders > 0) return true;
    // The last holder: the object goes (unless holders kept copies) and so does a
    // failure, so the next load tries again; a load still running is forgotten.
    m_handles.erase(it);
    return true;
}

int AssetSystem::Holders(std::string_view guid) const {
    const auto it = m_handles.find(Lower(guid));
    return it == m_handles.end() ? 0 : it->second.holders;
}

// False for an asset nobody holds as well as for one that has finished, whether it succeeded or
// failed.
bool AssetSystem::IsLoading(std::string_view guid) const {
    const auto it = m_handles.find(Lower(guid));
    return it != m_handles.end() && !it->second.done;
}

// ---------------------------------------------------------------- cache

void AssetSystem::DownloadSize(std::string label, std::function<void(const DownloadSizeResult&)> done) {
    if (!OnMainThread("DownloadSize")) return;
    // Hashing the cached files can take long, so it runs on a worker, with the collection pointer
    // taken now on the main thread.
    m_pool->Post([this, remote = m_remote, label = std::move(label), done = std::move(done)]() mutable {
        DownloadSizeResult result;
        if (!remote) {
            result.error = "There is no remote collection to measure the label '" + label + "' in";
        } else {
            const std::vector<const CatalogueEntry*> entries = remote->GetCatalogue().WithLabel(label);
            if (entries.empty()) Log::Warning("No remote asset has the label '" + label + "'");
            std::set<std::string> seen;  // assets may share a file
            for (const CatalogueEntry* entry : entries) {
                for (const CatalogueFile& file : entry->files) {
                    // A file listed by two assets is counted once, by its path; otherwise 5 MB
                    // shared by both would be reported as 10.
                    if (!seen.insert(file.path).second) continue;
                    const FileVerifier::Check check = remote->CheckFile(file);
                    if (check.Valid()) continue;
                    // A missing or damaged file counts with its full listed size, whatever part of
                    // it is on disk.
                    result.bytes += file.size;
                    if (check.outcome != FileVerifier::Outcome::Missing)
                        Log::Warning(Describe(entry->guid, entry) + ": cached file " + ServerText::Escape(file.path) +
                                     ": " + check.reason + "; it must be downloaded again");
                }
            }
        }
        PostToMain([done = std::move(done), result = std::move(result)] {
            if (done) done(result);
        });
    });
}

// Waits for the workers only: their results still sit in the mail until Deliver runs.
void AssetSystem::WaitUntilIdle() { m_pool->WaitUntilIdle(); }

int AssetSystem::WorkerThreads() const { return m_pool->ThreadCount(); }

// ---------------------------------------------------------------- delivery

void AssetSystem::PostFinished(Finished finished) {
    std::lock_guard lock(m_mailMutex);
    m_finished.push_back(std::move(finished));
}

void AssetSystem::PostToMain(std::function<void()> job) {
    std::lock_guard lock(m_mailMutex);
    m_mainJobs.push_back(std::move(job));
}

// Works in three steps: stores new results in their handles, calls the callbacks of the handles
// that are ready, then runs the jobs posted for the main thread.
void AssetSystem::Deliver() {
    std::vector<Finished> finished;
    std::vector<std::function<void()>> jobs;
    {
        // The lists are swapped out so the lock is held only briefly. Callbacks and jobs run
        // without it and may therefore post again without a deadlock.
        std::lock_guard lock(m_mailMutex);
        finished.swap(m_finished);
        jobs.swap(m_mainJobs);
    }

    for (Finished& result : finished) {
        const auto it = m_handles.find(result.guid);
        // If load 5 was released and the asset loaded again as load 6, the result of 5 finds a
        // handle with id 6 and is dropped; the handle waits for its own.
        if (it == m_handles.end() || it->second.loadId != result.loadId) continue;  // released meanwhile
        Handle& handle = it->second;
        handle.done = true;
        handle.object = std::move(result.object);
        handle.error = std::move(result.error);
        // Logged once for each load as its result arrives, not once for each waiting callback.
        if (!handle.error.empty()) Log::Error(handle.error);
        m_ready.push_back(result.guid);
    }

    // Callbacks may load and release; loads they make wait for the next frame.
    std::vector<std::string> ready;
    ready.swap(m_ready);
    for (const std::string& guid : ready) {
        auto it = m_handles.find(guid);
        // The same GUID can be queued more than once, by several loads of a finished asset; the
        // first turn takes all its callbacks and later ones find none.
        if (it == m_handles.end() || !it->second.done || it->second.waiting.empty()) continue;
        const std::uint64_t loadId = it->second.loadId;
        // Copies, because a callback may release the asset and erase the handle. The object stays
        // alive at least until this handle's callbacks are through.
        const Object object = it->second.object;
        const std::string error = it->second.error;
        std::vector<ErasedCallback> callbacks;
        callbacks.swap(it->second.waiting);
        for (ErasedCallback& callback : callbacks) {
            // Once the last holder has released, the remaining callbacks went with it.
            it = m_handles.find(guid);
            if (it == m_handles.end() || it->second.loadId != loadId) break;
            callback(object, error);
        }
    }

    // Run after the asset callbacks, so a load started by one of those still uses the collection
    // that was in place before a newly opened one is set here.
    for (std::function<void()>& job : jobs) job();
    // Work under way delivers in a coming frame: keep the frames coming.
    if (m_pool->Busy() || MailWaiting()) m_runtime.KeepAwake();
}

// Takes the lock because workers may be adding to either list at this moment.
bool AssetSystem::MailWaiting() {
    std::lock_guard lock(m_mailMutex);
    return !m_finished.empty() || !m_mainJobs.empty();
}

}  // namespace quodra
