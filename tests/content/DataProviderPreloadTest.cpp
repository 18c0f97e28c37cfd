/*
 * Plays whole content preloads on a test runtime, against a server on this machine, and compares
 * what the provider reports with what was sent and what lies on disk. A test first publishes a
 * content set with one large file, then starts a run, which installs the delivery facility, makes
 * a provider and subscribes to its events before initialisation. Frames are then stepped until an
 * event or state arrives. The published content owns the temporary folder with the default cache,
 * so it must outlive the runs, and a second run on it finds what the first downloaded. The
 * provider's events are process-wide, so runs follow one another and do not overlap.
 */
#include "ContentSet.h"
#include "../platform/assets/LogLines.h"
#include "../platform/assets/NginxHttpServer.h"
#include "../platform/assets/PrivateTmpfs.h"
#include "../platform/assets/TestServer.h"
#include "content/GameInfo.h"
#include "content/Level.h"
#include "content/LevelContent.h"
#include "content/World.h"
#include "content/WorldContent.h"
#include "platform/assets/AssetCollection.h"
#include "platform/assets/AssetSystem.h"
#include "platform/assets/Base64.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

namespace quodra {
namespace {

namespace fs = std::filesystem;
using testing::ContentSet;
using testing::NginxHttpServer;
using testing::PrivateTmpfs;
using testing::TestRuntime;
using testing::TestServer;
using Collection = ContentSet::Collection;
using Fault = TestServer::Fault;

// The character after the bracket is a no-break space, U+00A0. A log check written with an
// ordinary space there finds nothing, and the same goes for the space between number and unit in
// the "Preloading started" line.
const std::string kPrefix = "[DP]\u00a0";
// The remote world's one big asset, of made-up bytes, makes the download about 2.5 MB. It
// is a data asset whose bytes are replaced, hence its file name.
const std::string kSoundtrack = "space/soundtrack";
const std::string kSoundtrackPath = kSoundtrack + ".json";
// Other expectations are written for this size: the first test wants the total divided by
// 1,000,000 to give 2, and the TruncatedFile case quotes 2500000 and its half, 1250000. Change
// them together.
constexpr std::size_t kSoundtrackBytes = 2'500'000;
// Where the server publishes the remote collection: /<bucket>/<badge>/.
const std::string kCollectionFolder = std::string("/").append(ContentSet::kProductionBucket).append("/latest/");

// Safety nets against a preload that never ends, not speed checks.
constexpr std::uint64_t kMaxFrames = 20'000'000;
// Wall-clock time for a single RunUntil call, not for a whole test, because each call starts its
// own count.
constexpr double kMaxSeconds = 60.0;

// Opening at the end makes tellg give the size, and the read then starts again from 0. A file that
// cannot be opened gives an empty string, the same as an empty file, so callers that compare
// contents must make sure in another way that the file exists.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The sequence of mt19937 is fixed by the C++ standard, so a seed gives the same bytes in every
// run. Each draw keeps its low 8 bits. Another seed makes a file of the same size with other
// contents, which is how a test updates the soundtrack.
std::vector<std::uint8_t> MadeUpBytes(std::size_t size, std::uint32_t seed = 20240611u) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// Keeps the order of the worlds, so comparing the result with a list of ids checks the order as
// well as the members.
std::vector<std::string> Ids(const std::vector<std::shared_ptr<const World>>& worlds) {
    std::vector<std::string> ids;
    for (const std::shared_ptr<const World>& world : worlds) ids.push_back(world->ID());
    return ids;
}

// Counts lines, not occurrences: a line that holds the text twice adds 1.
std::size_t CountContaining(const std::vector<std::string>& lines, const std::string& text) {
    std::size_t count = 0;
    for (const std::string& line : lines) count += line.find(text) != std::string::npos;
    return count;
}

// One file entry of the catalogue. The path is relative to the collection's root, so the same
// string is appended to the server's folder, the cache folder and the written remote root. Partial
// downloads are recognised by a file name that begins with the hash.
struct ListedFile {
    std::string path;
    std::uint64_t size = 0;
    std::string sha256;
};

// The content set with its remote collection written and published on a test server at
// <bucket>/latest/, and what can be checked against it: the files it lists, what the
// server sent of them and what a cache holds.
class PublishedContent {
public:
    // The soundtrack is added with a null document, which SetBytes then replaces by raw bytes. As
    // a remote asset it carries the preload label, so it belongs to the download and to
    // RemotePreloadBytes. It must be in the set before Republish writes it.
    PublishedContent() {
        const std::string guid = content.AddData(Collection::Remote, kSoundtrack, "AudioClip", nullptr);
        content.SetBytes(guid, MadeUpBytes(kSoundtrackBytes));
        Republish();
    }

    // Writes the content set as it is now and serves it in place of what was served.
    void Republish() {
        // Writing comes first because everything below reads the written folder: the served
        // bodies, the catalogue among them, and then the list of files.
        content.Write();
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(content.RemoteRoot())) {
            if (!entry.is_regular_file()) continue;
            // The generic form uses forward slashes, which lets the relative path be appended to
            // the URL folder.
            const std::string relative = entry.path().lexically_relative(content.RemoteRoot()).generic_string();
            server->Serve(kCollectionFolder + relative, ReadFile(entry.path()));
        }
        // Rebuilt from the catalogue just written. Without the clear, a second Republish would
        // leave the old entries beside the new ones, and the byte sums would count files twice.
        files.clear();
        const nlohmann::json catalogue = nlohmann::json::parse(CatalogueText());
        for (const nlohmann::json& asset : catalogue.at("assets"))
            for (const nlohmann::json& file : asset.at("files"))
                files.push_back({file.at("path"), file.at("size"), file.at("sha256")});
    }

    std::string Url() const { return server->Url(); }
    std::string CatalogueText() const { return ReadFile(content.RemoteRoot() / "catalogue.json"); }
    std::string FileUrl(const std::string& path) const { return Url() + kCollectionFolder + path; }

    // Bodies of the collection's files the server has sent for the requests of one round.
    std::uint64_t FileBytesSentInRound(const std::string& round) const {
        // The server groups its counts by the round header of the request. A file nobody asked for
        // in that round has no entry and adds nothing.
        std::uint64_t total = 0;
        for (const ListedFile& file : files) {
            const TestServer::PathStats stats = server->Stats(kCollectionFolder + file.path);
            if (auto it = stats.rounds.find(round); it != stats.rounds.end()) total += it->second.bodyBytes;
        }
        return total;
    }

    // Bodies of the collection's files the server has sent (not the catalogue).
    std::uint64_t FileBytesSent() const {
        // Sums over all requests so far, so a file sent twice counts twice. Comparing the sum with
        // RemotePreloadBytes therefore shows repeated downloads as well as missing ones.
        std::uint64_t total = 0;
        for (const ListedFile& file : files) total += server->Stats(kCollectionFolder + file.path).bodyBytes;
        return total;
    }

    // Compares the bytes with the written remote file instead of hashing. The check for a regular
    // file comes first because ReadFile gives an empty string for a missing one. After a
    // Republish, a cached file of the previous content no longer counts as valid.
    bool ValidInCache(const ListedFile& file) const {
        const fs::path cached = content.CacheFolder() / file.path;
        return fs::is_regular_file(cached) && ReadFile(cached) == ReadFile(content.RemoteRoot() / file.path);
    }

    // What the cache still lacks: whole files, less what the partial folder holds of them.
    std::uint64_t StillMissing() const {
        // For example, a soundtrack of 2,500,000 bytes with 1,000,000 of them in a partial file
        // leaves 1,500,000 missing. A partial file whose name starts with another hash, such as
        // one of an older version of the file, is not deducted. The subtraction is unsigned, so
        // partial files must not add up to more than the file's size.
        const fs::path partials = content.CacheFolder() / ContentDownloader::kPartialFolder;
        std::uint64_t missing = 0;
        for (const ListedFile& file : files) {
            if (ValidInCache(file)) continue;
            std::uint64_t partial = 0;
            if (fs::is_directory(partials))
                for (const fs::directory_entry& entry : fs::directory_iterator(partials))
                    if (entry.path().filename().string().starts_with(file.sha256)) partial += entry.file_size();
            missing += file.size - partial;
        }
        return missing;
    }

    // Every file in the cache under a final name is one the collection lists, byte for byte.
    void ExpectOnlyVerifiedFiles() const {
        // Usable after a failed preload too: files may be absent, and so may the cache folder, but
        // whatever has a final name must be right. ExpectCollectionInCache adds the demand that
        // everything is there.
        const fs::path cache = content.CacheFolder();
        if (!fs::exists(cache)) return;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(cache)) {
            if (!entry.is_regular_file()) continue;
            const std::string relative = entry.path().lexically_relative(cache).generic_string();
            // The added slash limits the exception to what lies inside the partial folder. A
            // neighbour whose name merely begins the same way is still checked.
            if (relative.starts_with(std::string(ContentDownloader::kPartialFolder) + "/")) continue;
            // The catalogue does not list itself, so it would fail the check below. It is compared
            // with the currently published text instead.
            if (relative == ContentDownloader::kCatalogueFile) {
                EXPECT_EQ(ReadFile(entry.path()), CatalogueText()) << "the cache keeps another catalogue";
                continue;
            }
            const bool listed = std::any_of(files.begin(), files.end(),
                                            [&](const ListedFile& file) { return file.path == relative; });
            EXPECT_TRUE(listed) << "the cache holds " << relative << ", which the collection does not list";
            EXPECT_TRUE(listed && ReadFile(entry.path()) == ReadFile(content.RemoteRoot() / relative))
                << relative << " sits in the cache under its final name without being right";
        }
    }

    // Checks both directions: nothing foreign in the cache, and nothing of the collection missing
    // from it. It reads the disk alone, so it still works after StopServer.
    void ExpectCollectionInCache() const {
        ExpectOnlyVerifiedFiles();
        for (const ListedFile& file : files) EXPECT_TRUE(ValidInCache(file)) << file.path << " is not in the cache";
        EXPECT_EQ(ReadFile(content.CacheFolder() / ContentDownloader::kCatalogueFile), CatalogueText());
    }

    // Leaves the pointer null, after which Url, Republish and the counts of sent bytes must not be
    // called. A test that needs the address afterwards copies it first.
    void StopServer() { server.reset(); }

    ContentSet content;
    std::unique_ptr<TestServer> server = std::make_unique<TestServer>();
    std::vector<ListedFile> files;  // catalogue order
};

// The provider's process-wide events as one run sees them, with the provider's state at
// the moment of each raise.
class PreloadEvents {
public:
    // A snapshot taken inside the raise. By the time a test looks after the frame, the provider
    // has moved on: a finish is raised while Preloading is still true, and that state is gone
    // afterwards.
    struct Finish {
        bool succeeded = false;
        bool error = false;  // an exception came with it
        std::string message;
        bool preloading = false;
        bool requirePreload = false;
        int worldChangesBefore = 0;
    };
    // The frame number is kept with the fraction so that a test can measure the distance between
    // two raises in frames.
    struct Progress {
        float fraction = 0.0f;
        std::uint64_t frame = 0;
    };

    // The handlers capture this, which is why the class cannot be copied and why the destructor
    // must unsubscribe: the events live longer than the object and would call into freed memory.
    PreloadEvents(Runtime& runtime, Ref<DataProvider> provider) : m_runtime(runtime), m_provider(provider) {
        m_tokens[0] = DataProvider::OnDataPreloadingStarted.Subscribe([this] {
            ++started;
            if (onStarted) onStarted();
        });
        m_tokens[1] = DataProvider::OnDataPreloadingProgressed.Subscribe(
            [this](float fraction) { progress.push_back({fraction, m_runtime.Clock().frame}); });
        // The Ref is tested before each use, and when it tests false both flags are recorded as
        // false. The count of world changes is the one reached before this finish, which
        // RunPreload uses to wait for the next change.
        m_tokens[2] = DataProvider::OnDataPreloadingFinished.Subscribe([this](bool succeeded, std::exception_ptr e) {
            finished.push_back({succeeded, e != nullptr, ExceptionMessage(e), m_provider && m_provider->Preloading(),
                                m_provider && m_provider->RequirePreload(), worldChanges});
        });
        m_tokens[3] = DataProvider::OnWorldsDidChange.Subscribe([this] { ++worldChanges; });
    }
    ~PreloadEvents() {
        DataProvider::OnDataPreloadingStarted.Unsubscribe(m_tokens[0]);
        DataProvider::OnDataPreloadingProgressed.Unsubscribe(m_tokens[1]);
        DataProvider::OnDataPreloadingFinished.Unsubscribe(m_tokens[2]);
        DataProvider::OnWorldsDidChange.Unsubscribe(m_tokens[3]);
    }
    PreloadEvents(const PreloadEvents&) = delete;
    PreloadEvents& operator=(const PreloadEvents&) = delete;

    int started = 0;
    std::vector<Progress> progress;
    std::vector<Finish> finished;
    int worldChanges = 0;
    // Runs inside the raise of the start event, before control returns to the provider. This lets
    // a test change what the server offers between the size query and the download. It may be
    // empty.
    std::function<void()> onStarted;

private:
    Runtime& m_runtime;
    Ref<DataProvider> m_provider;
    EventToken m_tokens[4] = {};
};

// One start of the game's content: a fresh runtime with the content facility pointing at
// a server, a configured provider and the record of its events.
class ProviderRun {
public:
    // The members are initialised in the order of their declaration: the runtime, the facility
    // installed on it, the provider, and last the events. The provider is awake but not
    // initialised when the events subscribe, so nothing that Initialize sets off is missed.
    ProviderRun(const ContentSet& content, const std::string& baseUrl,
                const std::function<void(ContentDeliverySettings&)>& adjust = {},
                const std::function<void(DataProvider&)>& configure = {})
        : delivery(content.InstallDelivery(runtime, baseUrl, adjust)),
          provider(ContentSet::MakeProvider(configure)),
          events(*runtime, provider) {}

    // The completion is counted rather than noted as a flag, so a second call of it would show.
    void Initialize() {
        provider->Initialize([this] { ++initialized; });
    }

    // Runs frames of 1/60 s until the condition holds; false (with a failure) when the
    // safety net ends the run first. Web requests and file checks run on their own
    // threads and nothing here can wait for them, so frames go on at once: the runtime's
    // clocks run faster than the wall clock.
    bool RunUntil(const std::function<bool()>& condition, const std::function<void()>& eachFrame = {}) {
        // The condition is tested before the first frame, so one that already holds costs no
        // frame. Both limits count from this call.
        const auto begin = std::chrono::steady_clock::now();
        for (std::uint64_t frame = 0; !condition(); ++frame) {
            const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
            if (frame >= kMaxFrames || spent.count() >= kMaxSeconds) {
                ADD_FAILURE() << "still waiting after " << frame << " frames and " << spent.count() << " s";
                return false;
            }
            // What the asset workers finish now is delivered in the next frame's input phase.
            delivery.Assets().WaitUntilIdle();
            // Gives the server and transfer threads a chance to run, since this loop does not
            // sleep and would otherwise keep a core busy.
            std::this_thread::yield();
            runtime.Step();
            // Runs after the step and before the condition is tested again, so the callback also
            // sees the frame in which the awaited event arrived. Callers that want only the frames
            // before it must check for that themselves.
            if (eachFrame) eachFrame();
        }
        return true;
    }

    // Runs until the next preload has finished and, when it succeeded, the remote
    // collection that follows it has loaded (the worlds change once more).
    bool RunPreload(const std::function<void()>& eachFrame = {}) {
        // Counting from the present number of finishes makes this work for a second preload in the
        // same run. The result says that an answer came, not that the download succeeded: a failed
        // preload returns true as well, and callers look at the last Finish.
        const std::size_t before = events.finished.size();
        const bool ended = RunUntil([&] { return events.finished.size() > before; }, eachFrame);
        if (!ended || !events.finished.back().succeeded) return ended;
        // On a first start the embedded load has raised one change before the finish, so this
        // waits for the second. The per-frame callback is not passed on to this wait.
        const int changes = events.finished.back().worldChangesBefore;
        return RunUntil([&] { return events.worldChanges > changes; });
    }

    // The available world of that id; null (with a failure) when there is none.
    std::shared_ptr<const World> AvailableWorld(const std::string& worldId) {
        for (const std::shared_ptr<const World>& available : provider->GetAvailableWorlds())
            if (available->ID() == worldId) return available;
        ADD_FAILURE() << "the world " << worldId << " is not available";
        return nullptr;
    }

    // Loads a world's content and then one of its levels, as the level selection screen
    // does: the game info a screen would hold, or null with the reason added to the test.
    std::shared_ptr<const GameInfo> Play(const std::string& worldId, std::size_t level = 0) {
        // Runs two loads in a row, since the levels are known only once the world's content is
        // there. Each path through the callbacks sets the given flag, so a failure ends the wait
        // at once instead of running into the time limit. The level is an index from 0.
        const std::shared_ptr<const World> world = AvailableWorld(worldId);
        if (!world) return nullptr;
        struct Answer {
            bool given = false;
            std::shared_ptr<const GameInfo> info;
            std::string error;
        };
        // Shared with the callbacks, which a failed run would leave waiting.
        auto answer = std::make_shared<Answer>();
        // The callbacks hold this Ref and the shared answer instead of the run itself, so one that
        // fires after the wait was given up touches no dead local.
        Ref<DataProvider> owner = provider;
        provider->LoadAsset<WorldContent>(world->Content(), [answer, owner, world, level](auto content,
                                                                                          std::exception_ptr error) {
            // An index past the last level is treated like failed content rather than read out of
            // range.
            if (!owner || !content || !content->Asset() || content->Asset()->Levels().size() <= level) {
                *answer = {true, nullptr, "the world content: " + ExceptionMessage(error)};
                return;
            }
            const std::shared_ptr<const Level> chosen = content->Asset()->Levels()[level];
            owner->LoadAsset<LevelContent>(chosen->Content(), [answer, world, content, chosen](
                                                                  auto levelContent, std::exception_ptr levelError) {
                if (!levelContent || !levelContent->Asset()) {
                    *answer = {true, nullptr, "the level content: " + ExceptionMessage(levelError)};
                    return;
                }
                *answer = {true, std::make_shared<const GameInfo>(world, chosen, content, levelContent), {}};
            });
        });
        // RunUntil has already added its own failure when time runs out, so nothing more is
        // reported here.
        if (!RunUntil([answer] { return answer->given; })) return nullptr;
        if (!answer->info)
            ADD_FAILURE() << "level " << level << " of " << worldId << " does not load: " << answer->error;
        return answer->info;
    }

    // The first level's content of a world, as the game screen plays it.
    std::shared_ptr<const LevelContent> LoadFirstLevel(const std::string& worldId) {
        // A null result has already been reported by Play, so a caller needs only to test the
        // pointer.
        const std::shared_ptr<const GameInfo> info = Play(worldId);
        return info ? info->LevelContentAsset()->Asset() : nullptr;
    }

    // What the game screen asks when a level is done; null with the reason in `error`.
    std::shared_ptr<const GameInfo> Next(const std::shared_ptr<const GameInfo>& info, std::string& error) {
        // Unlike Play, a refusal adds no failure here: the caller receives null and the reason,
        // and decides what it means. When the wait itself times out, the error string is left as
        // it was.
        struct Answer {
            int count = 0;
            std::shared_ptr<const GameInfo> info;
            std::string error;
        };
        auto answer = std::make_shared<Answer>();
        provider->GetNextLevel(info, [answer](std::shared_ptr<const GameInfo> next, std::exception_ptr e) {
            *answer = {answer->count + 1, std::move(next), ExceptionMessage(e)};
        });
        if (!RunUntil([answer] { return answer->count > 0; })) return nullptr;
        error = answer->error;
        return answer->info;
    }

    // The order of these four members is the order of construction, so they must not be
    // rearranged. Destruction runs backwards: the events unsubscribe first, while the provider and
    // the runtime still exist.
    TestRuntime runtime;
    ContentDelivery& delivery;
    Ref<DataProvider> provider;
    PreloadEvents events;
    int initialized = 0;
};

// ---------------------------------------------------------------- a first start online

TEST(DataProviderPreloadTest, DownloadsTheMissingRemoteWorldAndListsItAfterTheEmbeddedOnes) {
    // The normal course, followed frame by frame: the size query, the announced download, the
    // finish, then the load of the remote worlds. The same counters later show that playing a
    // level needs no further request.
    PublishedContent published;
    const std::uint64_t total = published.content.RemotePreloadBytes();
    // Integer division: 2,500,000 bytes of soundtrack plus the small files still give 2, the
    // number that the log line below shows as well.
    ASSERT_EQ(total / 1000000, 2u) << "the remote content should be about 2.5 MB";
    LogCapture log;
    ProviderRun run(published.content, published.Url());
    run.Initialize();

    // Frames are counted and judged once afterwards. An expectation inside the callback could fail
    // again in each of thousands of frames.
    int framesPreloading = 0;
    int framesNotPreloading = 0;  // between the start and the end of the preload
    int badProgress = 0;
    int framesRequiringNoPreload = 0;
    ASSERT_TRUE(run.RunPreload([&] {
        // Limits the counting to frames after the start and before the finish. In the frame of the
        // finish the state has already changed, and it would count as a frame without a preload.
        if (run.events.started != 1 || !run.events.finished.empty()) return;
        ++(run.provider->Preloading() ? framesPreloading : framesNotPreloading);
        framesRequiringNoPreload += !run.provider->RequirePreload();
        const std::optional<float> progress = run.provider->PreloadRemainingProgress();
        badProgress += !progress || *progress < 0.0f || *progress > 1.0f;
    }));
    EXPECT_EQ(run.initialized, 1);
    EXPECT_EQ(run.events.started, 1);
    EXPECT_GT(framesPreloading, 0);
    EXPECT_EQ(framesNotPreloading, 0);
    EXPECT_EQ(framesRequiringNoPreload, 0) << "a preload under way is still required";
    EXPECT_EQ(badProgress, 0) << "the progress is a fraction 0-1 while the preload runs";
    EXPECT_EQ(CountContaining(log.Messages(LogLevel::Info), kPrefix + "Preloading started (2\u00a0MB)..."), 1u);

    // Raised on real time, 0.1 s apart: every sixth frame of 1/60 s, not every frame.
    const std::vector<PreloadEvents::Progress>& progress = run.events.progress;
    // The loop below compares neighbours, so fewer than two raises would leave the spacing
    // unchecked.
    ASSERT_GE(progress.size(), 2u);
    for (std::size_t i = 0; i < progress.size(); ++i) {
        EXPECT_GE(progress[i].fraction, 0.0f);
        EXPECT_LE(progress[i].fraction, 1.0f);
        if (i == 0) continue;
        EXPECT_GE(progress[i].fraction, progress[i - 1].fraction) << "raise " << i;
        const std::uint64_t gap = progress[i].frame - progress[i - 1].frame;
        // 0.1 s at 1/60 s a frame is 6 frames. Six rounded steps can add up to slightly less than
        // 0.1, and the raise then falls on the seventh.
        EXPECT_TRUE(gap == 6 || gap == 7) << "raise " << i << " came " << gap << " frames after the one before";
    }

    ASSERT_EQ(run.events.finished.size(), 1u);
    const PreloadEvents::Finish& finish = run.events.finished.front();
    EXPECT_TRUE(finish.succeeded);
    EXPECT_FALSE(finish.error) << finish.message;
    EXPECT_TRUE(finish.preloading) << "the finish is raised while the preload still counts as running";
    EXPECT_FALSE(finish.requirePreload);
    EXPECT_EQ(finish.worldChangesBefore, 1) << "the remote worlds come only after the finish";

    EXPECT_FALSE(run.provider->Preloading());
    EXPECT_FALSE(run.provider->RequirePreload());
    EXPECT_FALSE(run.provider->PreloadRemainingProgress());
    EXPECT_EQ(run.events.worldChanges, 2);
    EXPECT_EQ(Ids(run.provider->GetAvailableWorlds()), (std::vector<std::string>{"farm", "sea", "space"}));
    published.ExpectCollectionInCache();
    EXPECT_EQ(published.FileBytesSent(), total) << "each file is sent once";

    // Taken before the level is loaded, so that the equal count afterwards proves that the world
    // content, the level content and the pictures came from disk.
    const int requests = published.server->TotalRequests();
    const std::shared_ptr<const AssetCollection> remote = run.delivery.Assets().Remote();
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->Root(), published.content.CacheFolder());
    const std::shared_ptr<const LevelContent> level = run.LoadFirstLevel("space");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->LineImages().size(), 3u);
    EXPECT_EQ(published.server->TotalRequests(), requests) << "a level plays from the cache";
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
}

// ---------------------------------------------------------------- faults of the server

// Where a fault of the table below strikes.
enum class Target {
    Soundtrack,  // the big file, from the start
    Catalogue,   // the catalogue, once the download has started (the size query saw it whole)
    Cache,       // a link planted on the cache's partial folder, leading out of it
};

struct FaultCase {
    const char* name;
    Target target;
    Fault fault;           // of the server; None on the catalogue: served as `hostile` makes it
    // Looked for in the reason that comes with the finish and in the single error line of the log,
    // so both must tell the same cause.
    std::string mentions;  // in the reason
    // True in the rows where the body breaks off or lags with good bytes already received. A
    // refused status or a wrong hash leaves nothing to go on from, so the retry is expected to
    // start at byte 0.
    bool resumes;          // the failed transfer leaves bytes the retry goes on from
    // Short limits for the faults that need them.
    std::function<void(ContentDeliverySettings&)> tighten = {};
    // Takes the good catalogue text and returns what is served in its place.
    std::function<std::string(const std::string& catalogue)> hostile = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the name of the case instead of a
// dump of the struct's bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// Adds one asset to an otherwise good catalogue. Its hash has the right length of 64 hex digits
// and it carries the preload label, which leaves the path as the thing to refuse. Joined to
// <root>/cache, the path would lead to <root>/escape.bin, and the fault test looks for a file
// there.
std::string PathGoingUp(const std::string& catalogueText) {
    nlohmann::json catalogue = nlohmann::json::parse(catalogueText);
    const nlohmann::json file = {{"path", "../escape.bin"}, {"size", 100}, {"sha256", std::string(64, 'a')}};
    catalogue["assets"].push_back({{"guid", ContentSet::Guid("space/escape")},
                                   {"type", "AudioClip"},
                                   {"name", "space/escape"},
                                   {"labels", {"preload"}},
                                   {"files", nlohmann::json::array({file})}});
    return catalogue.dump(2);
}

// Terminal escapes, a direction override and broken UTF-8 in a long string the parser
// quotes when it gives up.
std::string TerminalEscapes(const std::string&) {
    // The string and the object are left open, so the text cannot parse. The 100,000 letters make
    // any message that quotes it whole far too long, and the final byte 0xFF occurs nowhere in
    // valid UTF-8. Nothing of the good catalogue is used, hence the unnamed parameter.
    return "{\"version\": 1, \"collection\": \"\x1b[2J\xe2\x80\xae" + std::string(100000, 'x') + "\x1b[0m\xff";
}

class DataProviderFaultTest : public ::testing::TestWithParam<FaultCase> {};

// Runs one row in three parts: the preload that must fail once, the state it leaves in the events,
// log, cache and worlds, and then a retry with the fault removed, which must complete the
// collection from what was kept.
TEST_P(DataProviderFaultTest, FailsOnceKeepsTheEmbeddedWorldsAndTheRetryFetchesOnlyWhatIsMissing) {
    const FaultCase& c = GetParam();
    PublishedContent published;
    TestServer& server = *published.server;
    const std::string catalogue = std::string(kCollectionFolder).append(ContentDownloader::kCatalogueFile);
    LogCapture log;
    // One transfer at a time: when the fault ends the download nothing else is in flight,
    // so what the server sent is settled before it is counted.
    ProviderRun run(published.content, published.Url(), [&](ContentDeliverySettings& settings) {
        settings.remote.parallelTransfers = 1;
        if (c.tighten) c.tighten(settings);
    });
    const fs::path link = published.content.CacheFolder() / ContentDownloader::kPartialFolder;
    const fs::path outside = published.content.Root() / "outside";
    // This fault can be set from the start, because the size query goes by the catalogue and
    // succeeds in spite of it.
    if (c.target == Target::Soundtrack) server.SetFault(kCollectionFolder + kSoundtrackPath, c.fault);
    if (c.target == Target::Catalogue) {
        // Switching the catalogue any earlier would make the size query fail instead. That counts
        // as nothing to download, so no preload would start and there would be no failure to
        // examine.
        run.events.onStarted = [&] {
            if (c.hostile) server.Serve(catalogue, c.hostile(published.CatalogueText()));
            if (c.fault != Fault::None) server.SetFault(catalogue, c.fault);
        };
    }
    if (c.target == Target::Cache) {
        fs::create_directories(outside);
        fs::create_directories(published.content.CacheFolder());
        // The cache folder has to exist before the link can be placed in it. The target lies in
        // the same temporary folder, so anything written through the link can be found and is
        // removed with the rest.
        fs::create_directory_symlink(outside, link);
    }
    run.Initialize();
    // Each preload tags its requests with a round, wrapped around the provider's own hook:
    // a request the failed preload cancelled may still be served late, and it is then
    // counted for its own round, not for the retry.
    std::string round = "1";
    const HttpClient::RequestHook providerHook = run.delivery.RequestHook();
    // The round is captured by reference, so assigning "2" further down retags the retry's
    // requests without installing another hook. The provider's hook runs first and may be empty.
    run.delivery.SetRequestHook([providerHook, &round](HttpRequest& request) {
        if (providerHook) providerHook(request);
        request.SetHeader(TestServer::kRoundHeader, round);
    });

    ASSERT_TRUE(run.RunPreload());
    // A few more frames: a second answer would come in them.
    const std::uint64_t until = run.runtime->Clock().frame + 60;
    ASSERT_TRUE(run.RunUntil([&] { return run.runtime->Clock().frame >= until; }));

    EXPECT_EQ(run.events.started, 1);
    ASSERT_EQ(run.events.finished.size(), 1u) << "one answer per preload";
    const PreloadEvents::Finish& failure = run.events.finished.front();
    EXPECT_FALSE(failure.succeeded);
    EXPECT_TRUE(failure.error);
    EXPECT_NE(failure.message.find(c.mentions), std::string::npos) << failure.message;
    // The reason must name the culprit as well as the cause: the catalogue, the full path of the
    // link, or the quoted path of the file within the collection.
    const std::string names = c.target == Target::Catalogue ? "catalogue"
                              : c.target == Target::Cache   ? "symbolic link " + link.string()
                                                            : "'" + kSoundtrackPath + "'";
    EXPECT_NE(failure.message.find(names), std::string::npos) << failure.message;
    EXPECT_TRUE(failure.requirePreload);
    EXPECT_TRUE(run.provider->RequirePreload());
    EXPECT_FALSE(run.provider->Preloading());
    // One failure gives one error line. A second layer reporting the same failure again would make
    // it two.
    const std::vector<std::string> errors = log.Messages(LogLevel::Error);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(CountContaining(errors, c.mentions), 1u);
    testing::ExpectFitForTheLog(log);
    testing::ExpectFitForTheLog(failure.message);

    published.ExpectOnlyVerifiedFiles();
    EXPECT_FALSE(fs::exists(published.content.CacheFolder() / kSoundtrackPath));
    EXPECT_FALSE(fs::exists(published.content.CacheFolder() / ContentDownloader::kCatalogueFile))
        << "the catalogue is kept only with its files";
    EXPECT_FALSE(fs::exists(published.content.Root() / "escape.bin"));
    // is_symlink looks at the link itself, while is_empty looks at the folder it points to.
    // Together they show that the link was neither replaced nor followed.
    if (c.target == Target::Cache) {
        EXPECT_TRUE(fs::is_symlink(link)) << "the link stays as it was";
        EXPECT_TRUE(fs::is_empty(outside)) << "nothing is written through it";
    }
    // The single change is the embedded load. A failed first download is not followed by a remote
    // load.
    EXPECT_EQ(run.events.worldChanges, 1);
    EXPECT_EQ(Ids(run.provider->GetAvailableWorlds()), (std::vector<std::string>{"farm", "sea"}));
    EXPECT_TRUE(run.LoadFirstLevel("farm")) << "the embedded worlds still play";

    server.ClearFaults();
    // Without this the retry's own start event would put the bad catalogue back.
    run.events.onStarted = {};
    server.Serve(catalogue, published.CatalogueText());
    // Removes the link and leaves its target alone.
    if (c.target == Target::Cache) fs::remove(link);
    // Requests of the first round must be over before the counts below are taken. What is missing
    // must in turn be measured before the retry starts to fill the cache.
    ASSERT_TRUE(server.WaitUntilIdle());
    const std::uint64_t missing = published.StillMissing();
    round = "2";
    const std::size_t requestsBefore = server.Stats(kCollectionFolder + kSoundtrackPath).rangeStarts.size();
    const auto kept = std::count_if(published.files.begin(), published.files.end(),
                                    [&](const ListedFile& file) { return published.ValidInCache(file); });
    // Files come one at a time in the catalogue's GUID order, where the big one is not
    // first: those before it were verified and stay. A refused catalogue or cache asks
    // for none.
    EXPECT_EQ(kept > 0, c.target == Target::Soundtrack);

    run.provider->PreloadDataIfNeeded();
    ASSERT_TRUE(run.RunPreload());
    EXPECT_EQ(run.events.started, 2);
    ASSERT_EQ(run.events.finished.size(), 2u);
    EXPECT_TRUE(run.events.finished.back().succeeded) << run.events.finished.back().message;
    EXPECT_FALSE(run.provider->RequirePreload());
    EXPECT_EQ(published.FileBytesSentInRound("2"), missing) << "only what was missing is sent again";
    const TestServer::PathStats soundtrack = server.Stats(kCollectionFolder + kSoundtrackPath);
    const std::vector<std::uint64_t>& starts = soundtrack.rangeStarts;
    // The soundtrack must have been asked for again, and the last request of round 2 must start
    // beyond byte 0. If the first transfer stopped after, say, 1,000,000 bytes, the retry starts
    // there and the expression is true. After a wrong hash it starts at 0 and the expression is
    // false, as the row says.
    EXPECT_EQ(starts.size() > requestsBefore && soundtrack.rounds.contains("2") &&
                  !soundtrack.rounds.at("2").rangeStarts.empty() && soundtrack.rounds.at("2").rangeStarts.back() > 0,
              c.resumes)
        << "an interrupted file goes on from the bytes already on disk";
    published.ExpectCollectionInCache();
    EXPECT_EQ(Ids(run.provider->GetAvailableWorlds()), (std::vector<std::string>{"farm", "sea", "space"}));
}

// Fields left out at the end of a row take their defaults. Some texts quote the limit set in the
// same row, such as "over 1 s" with minRateSeconds = 1.0, so the two have to be changed together.
const FaultCase kFaultCases[] = {
    {"DroppedConnection", Target::Soundtrack, Fault::DropMidway, "transfer closed", true},
    {"NotFound", Target::Soundtrack, Fault::NotFound, "HTTP 404", false},
    {"ServerError", Target::Soundtrack, Fault::ServerError, "HTTP 500", false},
    {"Stall", Target::Soundtrack, Fault::Stall, "timed out: no data for", true,
     [](ContentDeliverySettings& settings) { settings.remote.stallTimeoutSeconds = 1.0; }},
    {"TooSlow", Target::Soundtrack, Fault::Trickle, "too slow: less than 1024 bytes a second over 1 s", true,
     [](ContentDeliverySettings& settings) { settings.remote.minRateSeconds = 1.0; }},
    {"WrongHash", Target::Soundtrack, Fault::WrongBytes, "SHA-256", false},
    {"TruncatedFile", Target::Soundtrack, Fault::ShortBody,
     "the server sends 1250000 bytes, the catalogue says 2500000", false},
    {"RedirectToFile", Target::Soundtrack, Fault::RedirectToFile, "\"file\"", false},
    {"CataloguePathGoingUp", Target::Catalogue, Fault::None, "goes up with '..'", false, {}, PathGoingUp},
    {"CatalogueOfTerminalEscapes", Target::Catalogue, Fault::None, "not valid JSON", false, {}, TerminalEscapes},
    {"CatalogueTrickledPastItsDeadline", Target::Catalogue, Fault::Trickle, "timed out: not complete after 1 s",
     false, [](ContentDeliverySettings& settings) { settings.remote.catalogueDeadlineSeconds = 1.0; }},
    {"LinkOnThePartialFolder", Target::Cache, Fault::None, "is not followed", false},
};

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique, so
// a new row needs such a name.
INSTANTIATE_TEST_SUITE_P(ServerFaults, DataProviderFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- size queries

TEST(DataProviderPreloadTest, ASizeQueryThatFailsEndsAndCountsAsNothingToDownload) {
    // In both cases the fault is in place before the run begins, so it meets the size query itself
    // rather than the download.
    struct Case {
        const char* what;
        Fault fault;
        bool hostile;  // the catalogue comes, and is refused
        // The level at which the reason is expected: a server that is too slow is only
        // information, while a catalogue that arrives and is refused is a warning. Neither counts
        // as an error.
        LogLevel level;
        std::string mentions;
    };
    const Case cases[] = {
        {"a catalogue trickled past its deadline", Fault::Trickle, false, LogLevel::Info,
         "timed out: not complete after 1 s"},
        {"a catalogue that is refused", Fault::None, true, LogLevel::Warning, "goes up with '..'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PublishedContent published;
        const std::string catalogue = std::string(kCollectionFolder).append(ContentDownloader::kCatalogueFile);
        if (c.hostile) published.server->Serve(catalogue, PathGoingUp(published.CatalogueText()));
        if (c.fault != Fault::None) published.server->SetFault(catalogue, c.fault);
        LogCapture log;
        ProviderRun run(published.content, published.Url(), [](ContentDeliverySettings& settings) {
            settings.remote.catalogueDeadlineSeconds = 1.0;
        });
        run.Initialize();
        // The second change shows that the provider goes on to its remote load even though the
        // size is unknown. With an empty cache that load adds no world, so the two embedded ones
        // remain.
        ASSERT_TRUE(run.RunUntil([&] { return run.events.worldChanges == 2; }));
        EXPECT_EQ(run.events.started, 0);
        EXPECT_TRUE(run.events.finished.empty());
        EXPECT_FALSE(run.provider->RequirePreload());
        EXPECT_EQ(CountContaining(log.Messages(c.level), c.mentions), 1u);
        EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
        EXPECT_EQ(Ids(run.provider->GetAvailableWorlds()), (std::vector<std::string>{"farm", "sea"}));
        testing::ExpectFitForTheLog(log);
    }
}

// ---------------------------------------------------------------- a full disk

TEST(DataProviderPreloadTest, APreloadThatWouldFillTheDiskIsRefusedAndTheChildsProgressStillSaves) {
    // Outside the private file system the test hands itself to RunThisTestInside with a size of 8u
    // << 20, which is 8,388,608 bytes, and returns. The steps below run only where Inside() holds.
    if (!PrivateTmpfs::Inside()) return PrivateTmpfs::RunThisTestInside(8u << 20);
    PublishedContent published;
    const fs::path disk = PrivateTmpfs::Folder();
    // The store lies on the same small disk as the cache, so its saves compete with the download
    // for space. It is saved once before the disk is filled, so that the later save updates an
    // existing store.
    const std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(disk / "data/prefs.db");
    store->SetString("progress", "farm/cow");
    ASSERT_TRUE(store->Save());
    // Room for the download's files alone, none for anything else.
    std::uint64_t files = 0;
    // Files take whole blocks, so each size is rounded up. With blocks of 4096 bytes, 2,500,000
    // bytes take 611 blocks, which is 2,502,656 bytes.
    for (const ListedFile& file : published.files)
        files += (file.size + PrivateTmpfs::BlockSize() - 1) / PrivateTmpfs::BlockSize() * PrivateTmpfs::BlockSize();
    ASSERT_TRUE(PrivateTmpfs::LeaveAvailable(files, disk / "filler"));

    LogCapture log;
    ProviderRun run(published.content, published.Url(), [&](ContentDeliverySettings& settings) {
        // Moves the cache away from the folder that PublishedContent looks at, so its cache checks
        // would say nothing about this run and are not used here.
        settings.cacheFolder = disk / "cache";
        settings.remote.freeSpaceMarginBytes = 0;  // the least margin
    });
    run.Initialize();
    ASSERT_TRUE(run.RunPreload());
    ASSERT_EQ(run.events.finished.size(), 1u);
    const PreloadEvents::Finish& finish = run.events.finished.front();
    EXPECT_FALSE(finish.succeeded);
    EXPECT_NE(finish.message.find("not enough free space"), std::string::npos) << finish.message;
    EXPECT_TRUE(run.provider->RequirePreload());
    EXPECT_EQ(CountContaining(log.Messages(LogLevel::Error), "not enough free space"), 1u);
    // The refusal comes before the first file is requested, since even a transfer that was cut
    // short would have sent some bytes.
    EXPECT_EQ(published.FileBytesSent(), 0u) << "no file is fetched";
    // An exact comparison: the free space was set to this amount, so even one block left behind by
    // the refused download would show.
    EXPECT_EQ(PrivateTmpfs::Available(), files) << "nothing is written";
    EXPECT_EQ(Ids(run.provider->GetAvailableWorlds()), (std::vector<std::string>{"farm", "sea"}));
    EXPECT_TRUE(run.LoadFirstLevel("farm"));

    store->SetString("progress", "farm/cow farm/pig");
    EXPECT_TRUE(store->Save()) << "the child's progress still has room";
}

// ---------------------------------------------------------------- later starts

TEST(DataProviderPreloadTest, ContentValidInTheCacheNeedsNoPreloadAndPlaysOffline) {
    PublishedContent published;
    {
        // The block ends the first run, and with it its runtime and provider, before the next
        // start. The cache stays, because it belongs to the published content.
        ProviderRun first(published.content, published.Url());
        first.Initialize();
        ASSERT_TRUE(first.RunPreload());
        ASSERT_TRUE(first.events.finished.back().succeeded) << first.events.finished.back().message;
    }
    const std::uint64_t sent = published.FileBytesSent();

    // Each later start measures again; nothing is missing, so nothing is announced.
    auto expectPlaysFromTheCache = [&](const std::string& baseUrl) {
        // The address is a parameter because the server no longer exists in the offline case. An
        // ASSERT in here leaves only this lambda, and the test then goes on with its next step.
        ProviderRun run(published.content, baseUrl);
        run.Initialize();
        ASSERT_TRUE(run.RunUntil([&] { return run.events.worldChanges >= 2; }));
        // The wait above ends at the second change. Another 60 frames, one second of game time,
        // give a late start event or a third change the chance to appear before the counts are
        // checked.
        const std::uint64_t until = run.runtime->Clock().frame + 60;
        ASSERT_TRUE(run.RunUntil([&] { return run.runtime->Clock().frame >= until; }));
        EXPECT_EQ(run.events.started, 0);
        EXPECT_TRUE(run.events.finished.empty());
        EXPECT_TRUE(run.events.progress.empty());
        EXPECT_FALSE(run.provider->RequirePreload());
        EXPECT_FALSE(run.provider->Preloading());
        EXPECT_EQ(run.events.worldChanges, 2);
        EXPECT_EQ(Ids(run.provider->GetAvailableWorlds()), (std::vector<std::string>{"farm", "sea", "space"}));
        EXPECT_TRUE(run.LoadFirstLevel("space"));
    };
    {
        SCOPED_TRACE("online");
        const std::string catalogue = std::string(kCollectionFolder).append(ContentDownloader::kCatalogueFile);
        // The catalogue is counted apart from the files: its count has to rise, since the size is
        // measured again, while the bytes sent for files stay the same.
        const int measured = published.server->Stats(catalogue).requests;
        expectPlaysFromTheCache(published.Url());
        EXPECT_GT(published.server->Stats(catalogue).requests, measured) << "the size is measured again";
        EXPECT_EQ(published.FileBytesSent(), sent) << "no file is fetched again";
        published.ExpectCollectionInCache();
    }
    {
        SCOPED_TRACE("offline");
        const std::string url = published.Url();
        published.StopServer();
        expectPlaysFromTheCache(url);
        published.ExpectCollectionInCache();
    }
}

// ---------------------------------------------------------------- reloads

TEST(DataProviderPreloadTest, ATapOnReloadWhileAPreloadRunsIsIgnoredWithAWarning) {
    struct Case {
        const char* when;
        bool duringDownload;  // else while the size is measured
    };
    for (const Case c : {Case{"while the size is measured", false}, Case{"while the download runs", true}}) {
        SCOPED_TRACE(c.when);
        PublishedContent published;
        LogCapture log;
        ProviderRun run(published.content, published.Url());
        run.Initialize();
        int taps = 0;
        // Each of the two calls must be answered with a warning of its own, so two warnings are
        // expected later.
        auto doubleTap = [&] {
            run.provider->PreloadDataIfNeeded();
            run.provider->PreloadDataIfNeeded();
            taps += 2;
        };
        // The size query starts with the completion; its answer comes in a later frame.
        ASSERT_TRUE(run.RunUntil([&] { return run.initialized == 1; }));
        if (!c.duringDownload) doubleTap();
        int framesRequiringNoPreload = 0;
        ASSERT_TRUE(run.RunPreload([&] {
            // The zero check allows one double tap, in the first frame that reports a running
            // preload. Without it the calls would be repeated in every frame of the download.
            if (c.duringDownload && taps == 0 && run.provider->Preloading()) doubleTap();
            if (run.events.finished.empty()) framesRequiringNoPreload += !run.provider->RequirePreload();
        }));
        // A download that ended without a frame in which the tap could happen would make the
        // checks below pass without having tested anything.
        ASSERT_EQ(taps, 2);
        EXPECT_EQ(CountContaining(log.Messages(LogLevel::Warning), kPrefix + "Preloading is already running."), 2u);
        EXPECT_EQ(framesRequiringNoPreload, 0) << "a size query refused as busy is not nothing to download";
        EXPECT_EQ(run.events.started, 1);
        ASSERT_EQ(run.events.finished.size(), 1u);
        EXPECT_TRUE(run.events.finished.front().succeeded) << run.events.finished.front().message;
        EXPECT_EQ(run.events.worldChanges, 2) << "one embedded and one remote load";
        EXPECT_EQ(published.FileBytesSent(), published.content.RemotePreloadBytes());
        EXPECT_EQ(Ids(run.provider->GetAvailableWorlds()), (std::vector<std::string>{"farm", "sea", "space"}));
    }
}

TEST(DataProviderPreloadTest, AReloadKeepsTheWorldsHandedOutWhileTheCatalogueStaysTheSame) {
    enum class Server { Unchanged, Gone, Changed };
    struct Case {
        const char* what;
        Server server;
    };
    const Case cases[] = {
        {"the server has nothing new", Server::Unchanged},
        {"the server cannot be reached", Server::Gone},
        {"the catalogue changed", Server::Changed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PublishedContent published;
        ProviderRun run(published.content, published.Url());
        run.Initialize();
        ASSERT_TRUE(run.RunPreload());
        ASSERT_TRUE(run.events.finished.back().succeeded) << run.events.finished.back().message;
        // Holding these pointers keeps the old worlds alive, so a newly made world cannot take
        // over an old address and pass for the same object in the comparisons below.
        const std::vector<std::shared_ptr<const World>> worlds = run.provider->GetAvailableWorlds();
        ASSERT_EQ(worlds.size(), 3u);
        // A screen holds the last level of the last world, and its world.
        const std::shared_ptr<const GameInfo> moon = run.Play("space", 1);
        ASSERT_TRUE(moon);

        if (c.server == Server::Gone) published.StopServer();
        if (c.server == Server::Changed) {
            // A changed data file has another hash, and with it the catalogue changes too. The red
            // of 1.0 is exact as a float, so it can be compared for equality below.
            published.content.Document(ContentSet::kRemoteWorlds)["worlds"][0]["tintColor"] = {1.0, 0.0, 0.0, 1.0};
            published.Republish();
        }
        const int changes = run.events.worldChanges;
        run.provider->PreloadDataIfNeeded();
        // RunPreload does not fit here: it waits for a finish event, and a reload that finds
        // nothing missing raises none.
        ASSERT_TRUE(run.RunUntil([&] { return run.events.worldChanges > changes && !run.provider->Preloading(); }));
        const std::vector<std::shared_ptr<const World>> after = run.provider->GetAvailableWorlds();
        ASSERT_EQ(after.size(), 3u);
        if (c.server == Server::Changed) {
            EXPECT_NE(after[2], worlds[2]) << "a new catalogue brings new worlds";
            EXPECT_EQ(after[2]->TintColor().r, 1.0f);
            continue;
        }
        EXPECT_EQ(after, worlds) << "the same objects";
        std::shared_ptr<const World> right;
        // The world comes from the screen's GameInfo, which was made before the reload, and the
        // provider must still find it among its own. From the last world the search comes round to
        // the first.
        EXPECT_TRUE(run.provider->TryGetNextWorld(moon->World(), true, right));
        EXPECT_EQ(right, worlds[0]);
        std::string error;
        // "moon" is the last level of the last world, so the next one is "cow", the first level of
        // "farm".
        const std::shared_ptr<const GameInfo> next = run.Next(moon, error);
        ASSERT_TRUE(next) << error;
        EXPECT_EQ(next->World(), worlds[0]);
        EXPECT_EQ(next->Level()->ID(), "cow");
    }
}

TEST(DataProviderPreloadTest, AFailedUpdateKeepsTheRemoteWorldAlreadyInTheCache) {
    struct Case {
        const char* when;
        bool restart;  // else a reload in the same run
    };
    for (const Case c : {Case{"at a later start", true}, Case{"on a reload", false}}) {
        SCOPED_TRACE(c.when);
        PublishedContent published;
        // One file at a time, in catalogue order: the update's level before its soundtrack.
        const auto oneAtATime = [](ContentDeliverySettings& settings) { settings.remote.parallelTransfers = 1; };
        auto run = std::make_unique<ProviderRun>(published.content, published.Url(), oneAtATime);
        run->Initialize();
        ASSERT_TRUE(run->RunPreload());
        ASSERT_TRUE(run->events.finished.back().succeeded) << run->events.finished.back().message;

        // The update cuts the first space level another way and changes the soundtrack,
        // which the server then fails to send.
        const std::string rocket = ContentSet::Guid("space/rocket");
        // GUIDs derive from names, so this order is fixed. It makes the new level file arrive
        // before the soundtrack fails, leaving an update that is only half there. With the order
        // reversed, the old level would survive without anything being tested.
        ASSERT_LT(rocket, ContentSet::Guid(kSoundtrack)) << "the level comes first";
        published.content.Document(rocket)["puzzleCuttingType"] = "SixPieceLandscape";
        published.content.SetBytes(ContentSet::Guid(kSoundtrack), MadeUpBytes(kSoundtrackBytes, 7u));
        published.Republish();
        published.server->SetFault(kCollectionFolder + kSoundtrackPath, Fault::ServerError);
        if (c.restart) {
            // The old run is destroyed before the new one is made. A plain assignment would
            // construct the new run first, and for a while two runs would listen to the same
            // process-wide events.
            run.reset();
            run = std::make_unique<ProviderRun>(published.content, published.Url(), oneAtATime);
            run->Initialize();
        } else {
            run->provider->PreloadDataIfNeeded();
        }
        const int changes = run->events.worldChanges;
        const std::size_t finishes = run->events.finished.size();
        // A restart must see two more changes, the embedded load and then the remote one, while a
        // reload needs just one. The finish is waited for as well, because the two may come in
        // different frames.
        ASSERT_TRUE(run->RunUntil([&] {
            return run->events.finished.size() > finishes && run->events.worldChanges > changes + (c.restart ? 1 : 0);
        }));
        ASSERT_FALSE(run->events.finished.back().succeeded);
        ASSERT_TRUE(published.server->WaitUntilIdle());
        EXPECT_TRUE(run->provider->RequirePreload()) << "the update is still wanted";
        EXPECT_EQ(Ids(run->provider->GetAvailableWorlds()), (std::vector<std::string>{"farm", "sea", "space"}));
        const std::shared_ptr<const LevelContent> kept = run->LoadFirstLevel("space");
        ASSERT_TRUE(kept);
        // The new version of this level was downloaded before the update failed, yet the old
        // cutting must still be played: the cached collection is used as it was until the update
        // is complete.
        EXPECT_EQ(kept->PuzzleCuttingType(), PuzzleCuttingTypes::SixPiecePortrait) << "what was downloaded plays";

        // The retry brings the update, whole.
        published.server->ClearFaults();
        run->provider->PreloadDataIfNeeded();
        ASSERT_TRUE(run->RunPreload());
        ASSERT_TRUE(run->events.finished.back().succeeded) << run->events.finished.back().message;
        published.ExpectCollectionInCache();
        // The world and level content loaded above are let go first, so that the next load reads
        // the updated file rather than content kept from before.
        run->provider->ReleaseAsset(ContentSet::WorldContentRef("space"));
        run->provider->ReleaseAsset(ContentSet::LevelContentRef("space", "rocket"));
        const std::shared_ptr<const LevelContent> updated = run->LoadFirstLevel("space");
        ASSERT_TRUE(updated);
        EXPECT_EQ(updated->PuzzleCuttingType(), PuzzleCuttingTypes::SixPieceLandscape);
    }
}

// ---------------------------------------------------------------- the request hook

class DataProviderRequestHookTest : public ::testing::TestWithParam<std::string> {};

// Runs once with a token and once without. One file fails a single time, so the requests compared
// with the log and the headers include a repeated one.
TEST_P(DataProviderRequestHookTest, AuthorizesEveryRequestWithTheTokenAndLogsTheAddressOnly) {
    const std::string token = GetParam();
    LogCapture log;
    PublishedContent published;
    TestServer& server = *published.server;
    const std::string failingOnce = "space/rocket.json";
    // The last argument limits the fault to one request, so the second attempt gets the file.
    server.SetFault(kCollectionFolder + failingOnce, Fault::NotFound, 1);
    // One more attempt, so that a warning naming the request is logged too.
    ProviderRun run(
        published.content, published.Url(), [](ContentDeliverySettings& settings) { settings.remote.retryCount = 1; },
        [&](DataProvider& provider) { provider.m_production.accessToken = token; });
    run.Initialize();
    ASSERT_TRUE(run.RunPreload());
    ASSERT_TRUE(run.events.finished.back().succeeded) << run.events.finished.back().message;
    EXPECT_EQ(CountContaining(log.Messages(LogLevel::Warning), "trying again"), 1u);

    const std::vector<std::string> sent = server.AllAuthorizations();
    // The server records an entry for each request, an empty one where no header came. Equal
    // counts therefore mean that the loop below covers requests without authorization too.
    ASSERT_EQ(static_cast<int>(sent.size()), server.TotalRequests());
    // Basic authorization encodes "user:password", and here the user is empty and the token is the
    // password. A token "ab" would give ":ab", which encodes to "OmFi".
    const std::string expected = token.empty() ? "" : "Basic " + Base64::Encode(":" + token);
    for (const std::string& header : sent) EXPECT_EQ(header, expected);

    const std::string fetching = kPrefix + "Fetching: ";
    std::vector<std::string> fetched;  // addresses
    for (const std::string& line : log.Messages(LogLevel::Info))
        if (line.starts_with(fetching)) fetched.push_back(line.substr(fetching.size()));
    EXPECT_EQ(static_cast<int>(fetched.size()), server.TotalRequests()) << "one line per request";
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), published.FileUrl("catalogue.json")), 2)
        << "the size query's and the download's";
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), published.FileUrl(failingOnce)), 2);
    for (const ListedFile& file : published.files)
        EXPECT_NE(std::find(fetched.begin(), fetched.end(), published.FileUrl(file.path)), fetched.end()) << file.path;

    // Searching for an empty string succeeds at position 0 of any line, so the checks below would
    // fail on every entry when there is no token.
    if (token.empty()) return;
    // Goes through entries of all levels and looks for the encoded form as well, since Base64 is
    // undone by anyone who reads the log.
    for (const LogEntry& entry : log.Entries()) {
        EXPECT_EQ(entry.message.find(token), std::string::npos) << entry.message;
        EXPECT_EQ(entry.message.find(Base64::Encode(":" + token)), std::string::npos) << entry.message;
    }
}

INSTANTIATE_TEST_SUITE_P(Tokens, DataProviderRequestHookTest, ::testing::Values("pr0d-Secret_Token.42", ""),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // The token itself contains characters that are not allowed in a test
                             // name, so the name says only whether there is one.
                             return std::string(info.param.empty() ? "WithoutToken" : "WithToken");
                         });

// ---------------------------------------------------------------- a real static server

TEST(DataProviderPreloadTest, PreloadsTheRemoteWorldFromARealNginx) {
    PublishedContent published;
    const fs::path site = published.content.Root() / "site";
    // Lays the collection out as <site>/<bucket>/latest/, the path the provider asks for, so nginx
    // can serve the folder as plain files.
    published.content.WriteRemoteTo(site / std::string(ContentSet::kProductionBucket) / "latest");
    NginxHttpServer nginx(site, published.content.Root() / "nginx");
    ASSERT_TRUE(nginx.Running()) << nginx.Error();

    // The run is given the address of nginx, while the test server of the published content keeps
    // running beside it. The last check uses that to show that no file came from there.
    ProviderRun run(published.content, nginx.Url());
    run.Initialize();
    ASSERT_TRUE(run.RunPreload());
    ASSERT_EQ(run.events.finished.size(), 1u);
    ASSERT_TRUE(run.events.finished.front().succeeded) << run.events.finished.front().message << "\nnginx says:\n"
                                                        << nginx.ErrorLog();
    EXPECT_EQ(Ids(run.provider->GetAvailableWorlds()), (std::vector<std::string>{"farm", "sea", "space"}));
    published.ExpectCollectionInCache();
    EXPECT_TRUE(run.LoadFirstLevel("space"));
    EXPECT_EQ(published.FileBytesSent(), 0u) << "the test server is not asked";
}

}  // namespace
}  // namespace quodra
