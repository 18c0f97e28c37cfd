// The data provider over the test content set, with a remote server that cannot be
// reached: its log, its start, what it refuses before it is ready, and its content loads.
#include "ContentSet.h"
#include "content/Level.h"
#include "platform/app/AppInfo.h"
#include "platform/assets/AssetSystem.h"
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::ContentSet;

// "[DP]" and a no-break space, byte for byte.
const std::string kPrefix = "[DP]\xc2\xa0";

std::vector<std::string> Ids(const std::vector<std::shared_ptr<const World>>& worlds) {
    std::vector<std::string> ids;
    for (const auto& world : worlds) ids.push_back(world->ID());
    return ids;
}

// Collects the answers to one or more requests for assets of one type. The two vectors grow
// together, so assets[i] and errors[i] come from the same answer. A null asset is stored like any
// other, which is why Count also counts failed loads.
template <class T>
struct Answers {
    std::vector<std::shared_ptr<const RuntimeAsset<T>>> assets;
    std::vector<std::exception_ptr> errors;

    DataProvider::AssetCallback<T> Callback() {
        // The lambda holds a plain pointer to this object, so the object must stay where it is,
        // neither moved nor destroyed, until the requests made with it have answered.
        return [this](std::shared_ptr<const RuntimeAsset<T>> asset, std::exception_ptr error) {
            assets.push_back(std::move(asset));
            errors.push_back(error);
        };
    }
    std::size_t Count() const { return assets.size(); }
};

// One run of the provider: the content set, a runtime with the content facility (the
// remote server unreachable), the log and the provider's events.
struct Session {
    // Members are destroyed in reverse order of declaration: the session's hold on the provider
    // goes first, then the counters and the log, then the runtime, and the content set last. A new
    // member that the provider relies on belongs above it.
    ContentSet content;
    testing::TestRuntime runtime;
    LogCapture logs;
    // The events are reached through the class, not through an instance, so the counters can be in
    // place before a provider exists and miss nothing it announces while it is made or
    // initialised.
    ContentSet::Counter<> worldsChanged{DataProvider::OnWorldsDidChange};
    ContentSet::Counter<> preloadStarted{DataProvider::OnDataPreloadingStarted};
    ContentSet::Counter<bool, std::exception_ptr> preloadFinished{DataProvider::OnDataPreloadingFinished};
    Ref<DataProvider> provider;
    int completions = 0;

    // Writes the set (as changed so far) and makes the provider.
    DataProvider& Start(const std::function<void(DataProvider&)>& configure = {},
                        const std::function<void(ContentDeliverySettings&)>& adjust = {}) {
        // Changes to the set have to be made before this point to reach the files the provider
        // reads. The delivery must be in place before Initialize is called: without it the
        // provider logs an error and never becomes initialised.
        content.Write();
        content.InstallDelivery(runtime, ContentSet::kUnreachableUrl, adjust);
        // The configuration is handed to the making of the provider, not applied to the result,
        // because the Infos line logged at creation already shows the environment and the badge it
        // sets.
        provider = ContentSet::MakeProvider(configure);
        return *provider;
    }

    // Starts and initialises, then runs until the remote collection's load has answered
    // too (it fails, the cache being empty): the worlds have then changed a last time.
    DataProvider& Ready(const std::function<void(DataProvider&)>& configure = {}) {
        Start(configure);
        provider->Initialize([this] { ++completions; });
        // EXPECT rather than ASSERT: the fatal checks of GoogleTest return without a value, so
        // they do not compile in a function that returns a reference.
        EXPECT_TRUE(ContentSet::RunUntil(runtime, [this] { return completions == 1; }));
        // Read only after completion, when the embedded load is over. A good one has been
        // announced by then, so the wait is for 1 + 1 = 2; a failed one has not, so it is for 0 +
        // 1 = 1.
        const int expected = worldsChanged.Count() + 1;
        EXPECT_TRUE(ContentSet::RunUntil(runtime, [&] { return worldsChanged.Count() == expected; }));
        return *provider;
    }

    // The condition never holds, so the run is ended by its frame count alone. Tests use it after
    // the expected events, to give an unwanted repeat the time to show up.
    void Frames(int count) { ContentSet::RunUntil(runtime, [] { return false; }, count); }

    // The provider's lines of one level, without the prefix; other modules' are left out.
    std::vector<std::string> Lines(LogLevel level) const {
        // The prefix is 6 bytes long, 4 for "[DP]" and 2 for the no-break space in UTF-8, and
        // exactly that many are cut, so tests compare the bare text.
        std::vector<std::string> lines;
        for (const std::string& message : logs.Messages(level))
            if (message.starts_with(kPrefix)) lines.push_back(message.substr(kPrefix.size()));
        return lines;
    }
    int CountLine(LogLevel level, const std::string& line) const {
        const std::vector<std::string> lines = Lines(level);
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    AssetSystem& Assets() { return *runtime->Find<AssetSystem>(); }
};

// kCow is the level that gets loaded. No test here loads kPig, so releasing it finds nothing held.
const ContentRef<LevelContent> kCow = ContentSet::LevelContentRef("farm", "cow");
const ContentRef<LevelContent> kPig = ContentSet::LevelContentRef("farm", "pig");

// ---------------------------------------------------------------- creation

TEST(DataProviderTest, BadgeTextIsLatestOrTheVersionWithUnderscores) {
    struct Case {
        DataProvider::Badge badge;
        std::string_view version;
        std::string text;
    };
    // The version counts only for the version-based badge, where a "v" goes in front and each dot
    // becomes an underscore: 2.10.1 gives v2_10_1, while 3 has no dot and gives v3.
    const Case cases[] = {
        {DataProvider::Badge::Latest, "1.0", "latest"},
        {DataProvider::Badge::Latest, "2.10.1", "latest"},
        {DataProvider::Badge::VersionBased, "1.0", "v1_0"},
        {DataProvider::Badge::VersionBased, "2.10.1", "v2_10_1"},
        {DataProvider::Badge::VersionBased, "3", "v3"},
    };
    for (const Case& c : cases) EXPECT_EQ(DataProvider::BadgeText(c.badge, c.version), c.text) << c.version;
}

TEST(DataProviderTest, CreationPicksTheBadgeAndTheBucketOfItsEnvironment) {
    // The expected badge is built here from the application's version rather than with BadgeText,
    // so a mistake in that function cannot hide in the expectation.
    std::string version(AppInfo::Version());
    std::replace(version.begin(), version.end(), '.', '_');
    struct Case {
        DataProvider::Environment environment;
        DataProvider::Badge badge;
        std::string expectedBadge;
        std::string_view bucket;
        std::string line;
    };
    const Case cases[] = {
        {DataProvider::Environment::Production, DataProvider::Badge::Latest, "latest", ContentSet::kProductionBucket,
         "Infos: [Production|latest|" + std::string(ContentSet::kProductionBucket) + "]"},
        {DataProvider::Environment::Development, DataProvider::Badge::VersionBased, "v" + version,
         ContentSet::kDevelopmentBucket,
         "Infos: [Development|v" + version + "|" + std::string(ContentSet::kDevelopmentBucket) + "]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // One session per pass: its end drops the provider, so that the badge and the bucket,
        // asked of the class below, come from the provider of this case.
        Session session;
        session.Start([&](DataProvider& p) {
            p.m_contentEnvironment = c.environment;
            p.m_contentBadge = c.badge;
        });
        EXPECT_EQ(session.Lines(LogLevel::Info), std::vector<std::string>{c.line});
        EXPECT_EQ(DataProvider::RemoteContentBadge(), c.expectedBadge);
        EXPECT_EQ(DataProvider::RemoteContentBucketID(), c.bucket);
    }
}

// ---------------------------------------------------------------- log

// Goes through every path that logs: creation, calls before initialisation, a failed or a
// good embedded collection, a second initialisation, a release of nothing, a failed load.
void EveryLoggingPath(Session& session, bool debugLogs, bool brokenEmbedded) {
    if (brokenEmbedded) session.content.Remove(std::string(ContentSet::kEmbeddedWorlds));
    // A picture that is not square, here 16 by 8, makes the load of the cow level fail at the end
    // of the function. Start writes the set, so the change comes before it.
    session.content.SetPicture(ContentSet::Guid("farm/cow/color"), 16, 8, Color::White(), Color::White());
    DataProvider& provider = session.Start([&](DataProvider& p) { p.m_debugLogs = debugLogs; });
    // Both calls come too early and are refused, each with its own warning. Further down, the two
    // calls with an empty callback are the repeated initialisations, one while the first still
    // runs and one after it has completed.
    provider.GetAvailableWorlds();
    provider.PreloadDataIfNeeded();
    provider.Initialize([&session] { ++session.completions; });
    provider.Initialize({});
    // A good embedded collection and the failed remote one change the worlds; a broken
    // embedded one does not.
    const int changes = brokenEmbedded ? 1 : 2;
    // This waits for the last change of the worlds, not just for completion, so the remote load is
    // over too and the calls that follow meet an initialised provider.
    EXPECT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return session.worldsChanged.Count() == changes; }));
    provider.Initialize({});
    provider.ReleaseAsset(kPig);
    Answers<LevelContent> answers;
    provider.LoadAsset(kCow, answers.Callback());
    EXPECT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return answers.Count() == 1; }));
    EXPECT_EQ(session.completions, 1);
}

TEST(DataProviderTest, WithoutDebugLogsItWritesNoLineAtAll) {
    for (const bool brokenEmbedded : {false, true}) {
        SCOPED_TRACE(brokenEmbedded ? "broken embedded collection" : "good embedded collection");
        // One session at a time: a second live provider would be a duplicate.
        {
            Session silent;
            EveryLoggingPath(silent, false, brokenEmbedded);
            // Entries of every module and level are searched. The inner loop looks for the
            // provider's wording as well, so a line that lost its prefix would still be noticed.
            for (const LogEntry& entry : silent.logs.Entries()) {
                EXPECT_EQ(entry.message.find("[DP]"), std::string::npos) << entry.message;
                for (const char* text :
                     {"Infos:", "Must be", "Embed Collection", "Initialization complete", "Unexisting"})
                    EXPECT_EQ(entry.message.find(text), std::string::npos) << entry.message;
            }
        }
        // The same paths with debug logs write lines of every level.
        Session verbose;
        // This run shows that the same calls do log when asked to, so the silence above is not due
        // to a path that was never reached.
        EveryLoggingPath(verbose, true, brokenEmbedded);
        EXPECT_FALSE(verbose.Lines(LogLevel::Info).empty());
        EXPECT_FALSE(verbose.Lines(LogLevel::Warning).empty());
        if (brokenEmbedded) {
            EXPECT_FALSE(verbose.Lines(LogLevel::Error).empty());
        }
    }
}

TEST(DataProviderTest, EveryLineOfTheProviderCarriesItsPrefix) {
    Session session;
    EveryLoggingPath(session, true, false);
    int lines = 0;
    for (const LogEntry& entry : session.logs.Entries()) {
        // Lines are recognised by their wording, not by the prefix, since a search for the prefix
        // could not find a line without it.
        const bool provider = entry.message.find("Must be") != std::string::npos ||
                              entry.message.find("Infos:") != std::string::npos ||
                              entry.message.find("Unexisting") != std::string::npos ||
                              entry.message.find("Initialization complete") != std::string::npos;
        if (!provider) continue;
        ++lines;
        EXPECT_TRUE(entry.message.starts_with(kPrefix)) << entry.message;
    }
    // At least six lines match: Infos, "Must be called after initialization." from
    // GetAvailableWorlds, "Must be initialized once." from the two repeated initialisations,
    // "Initialization complete." and the Unexisting warning. The refused preload is not among
    // them, as its text has a small "must be".
    EXPECT_GE(lines, 6);
}

// ---------------------------------------------------------------- initialisation

TEST(DataProviderTest, InitializationLoadsTheEmbeddedWorldsThenPreloadsNothingFromAnUnreachableServer) {
    Session session;
    DataProvider& provider = session.Start();
    // Holds what the callback saw. The values are copied at that moment because later frames
    // change them: the worlds have changed once at completion and twice after the remote load, and
    // RequirePreload goes from true to false.
    struct AtCompletion {
        bool initialized = false;
        int worldsChanged = 0;
        std::vector<std::string> worlds;
        bool requirePreload = false;
    } seen;
    provider.Initialize([&] {
        ++session.completions;
        seen = {provider.Initialized(), session.worldsChanged.Count(), Ids(provider.GetAvailableWorlds()),
                provider.RequirePreload()};
    });
    EXPECT_EQ(session.completions, 0);
    EXPECT_FALSE(provider.Initialized());
    ASSERT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return session.completions == 1; }));
    EXPECT_TRUE(seen.initialized);
    EXPECT_EQ(seen.worldsChanged, 1);
    EXPECT_EQ(seen.worlds, (std::vector<std::string>{"farm", "sea"}));
    EXPECT_TRUE(seen.requirePreload) << "the size query has not answered yet";

    const std::vector<std::string> info = session.Lines(LogLevel::Info);
    const auto succeeded = std::find(info.begin(), info.end(), "Embed Collection -> Succeeded (2)");
    const auto complete = std::find(info.begin(), info.end(), "Initialization complete.");
    // Both are checked against the end first. If the completion line were missing, its iterator
    // would be the end, and the order check below would pass without proving anything.
    ASSERT_NE(succeeded, info.end());
    ASSERT_NE(complete, info.end());
    EXPECT_LT(succeeded, complete);
    EXPECT_TRUE(session.Lines(LogLevel::Error).empty());

    // The size query fails (nothing listens), which counts as nothing to download; the
    // remote collection is then loaded, fails (the cache is empty) and the worlds change.
    ASSERT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return session.worldsChanged.Count() == 2; }));
    EXPECT_FALSE(provider.RequirePreload());
    EXPECT_FALSE(provider.Preloading());
    EXPECT_EQ(session.preloadStarted.Count(), 0);
    EXPECT_EQ(session.preloadFinished.Count(), 0);
    EXPECT_EQ(Ids(provider.GetAvailableWorlds()), (std::vector<std::string>{"farm", "sea"}));
    session.Frames(30);
    EXPECT_EQ(session.worldsChanged.Count(), 2);
    EXPECT_EQ(session.completions, 1);
}

TEST(DataProviderTest, ASecondInitializationWarnsAndNeverCompletes) {
    struct Case {
        const char* when;
        bool afterCompletion;
    };
    for (const Case c : {Case{"while the first runs", false}, Case{"after the first completed", true}}) {
        SCOPED_TRACE(c.when);
        Session session;
        DataProvider& provider = session.Start();
        provider.Initialize([&] { ++session.completions; });
        // Without this wait no frame runs between the two calls, so the second one arrives while
        // the first is still loading.
        if (c.afterCompletion) {
            ASSERT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return session.completions == 1; }));
        }
        int second = 0;
        provider.Initialize([&] { ++second; });
        EXPECT_EQ(session.CountLine(LogLevel::Warning, "Must be initialized once."), 1);
        // The first initialisation must go on undisturbed by the refused one. Had the second
        // started loads too, the count would go past 2 here or in the 30 frames that follow.
        ASSERT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return session.worldsChanged.Count() == 2; }));
        session.Frames(30);
        EXPECT_EQ(session.completions, 1);
        EXPECT_EQ(second, 0);
        EXPECT_EQ(session.worldsChanged.Count(), 2) << "one embedded and one remote load, once each";
        EXPECT_EQ(session.CountLine(LogLevel::Info, "Initialization complete."), 1);
    }
}

TEST(DataProviderTest, WithoutAContentFacilityInitializationStillCompletesOnceAndLogsTheError) {
    testing::TestRuntime runtime;  // no content facility installed
    LogCapture logs;
    Ref<DataProvider> provider = ContentSet::MakeProvider();
    int completions = 0;
    provider->Initialize([&] { ++completions; });
    ContentSet::RunUntil(runtime, [] { return false; }, 10);
    EXPECT_EQ(completions, 1) << "start-up waits for this completion";
    const std::vector<std::string> errors = logs.Messages(LogLevel::Error);
    EXPECT_EQ(errors,
              (std::vector<std::string>{kPrefix + "No content delivery is installed; the content stays unavailable."}));

    logs.Clear();
    provider->Initialize([&] { ++completions; });
    // Completed is not the same as initialised: here the callback ran, yet the provider keeps
    // refusing calls. After a failed embedded collection, by contrast, it does count as
    // initialised.
    EXPECT_FALSE(provider->Initialized());
    EXPECT_TRUE(provider->GetAvailableWorlds().empty());
    provider->PreloadDataIfNeeded();
    ContentSet::RunUntil(runtime, [] { return false; }, 10);
    EXPECT_EQ(completions, 1);
    // In the order of the calls above: the second Initialize, GetAvailableWorlds,
    // PreloadDataIfNeeded. Initialized is only a query and logs nothing.
    const std::vector<LogEntry> refusals = {
        {LogLevel::Warning, kPrefix + "Must be initialized once."},
        {LogLevel::Warning, kPrefix + "Must be called after initialization."},
        {LogLevel::Warning, kPrefix + "Preloading must be called after initialization."},
    };
    EXPECT_EQ(logs.Entries(), refusals);
}

TEST(DataProviderTest, AFailedEmbeddedCollectionStillCompletesInitializationOnce) {
    struct Case {
        const char* what;
        std::function<void(ContentSet&)> breakIt;
        bool noEmbeddedFolder;
        std::string reason;
    };
    const std::string collection(ContentSet::kEmbeddedWorlds);
    // The first case renames the second world, so two worlds have the id farm. The second takes
    // the collection out of the set before it is written. The third leaves the set alone and
    // changes the delivery's settings instead; its message need only name the collection.
    const Case cases[] = {
        {"a world id used twice",
         [](ContentSet& c) { c.Document(ContentSet::kEmbeddedWorlds)["worlds"][1]["id"] = "farm"; }, false,
         "the world id 'farm' is used twice"},
        {"the collection not listed", [&](ContentSet& c) { c.Remove(collection); }, false, "no collection lists it"},
        {"no embedded catalogue at all", [](ContentSet&) {}, true, collection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        c.breakIt(session.content);
        DataProvider& provider = session.Start({}, [&](ContentDeliverySettings& settings) {
            if (c.noEmbeddedFolder) settings.embeddedRoot = session.content.Root() / "nothing-here";
        });
        // Initialized is read inside the callback, as reading it after the wait would not show
        // whether it already held when the completion came.
        bool initializedAtCompletion = false;
        provider.Initialize([&] {
            ++session.completions;
            initializedAtCompletion = provider.Initialized();
        });
        ASSERT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return session.completions == 1; }));
        EXPECT_TRUE(initializedAtCompletion);
        EXPECT_EQ(session.worldsChanged.Count(), 0) << "no world came";
        const std::vector<std::string> errors = session.Lines(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].starts_with("Embed Collection -> Failed: ")) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_EQ(session.CountLine(LogLevel::Info, "Initialization complete."), 1);
        EXPECT_TRUE(provider.GetAvailableWorlds().empty());

        // Preloading still starts, and the remote collection's failure is announced too.
        ASSERT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return session.worldsChanged.Count() == 1; }));
        session.Frames(10);
        EXPECT_EQ(session.completions, 1);
        EXPECT_TRUE(provider.GetAvailableWorlds().empty());
    }
}

// ---------------------------------------------------------------- before initialisation

TEST(DataProviderTest, BeforeInitializationEveryCallWarnsAndAnswersNothing) {
    const std::string mustInit = "Must be called after initialization.";
    const std::string mustInitPreload = "Preloading must be called after initialization.";
    int answers = 0;
    struct Case {
        const char* call;
        std::function<void(DataProvider&)> make;
        std::string warning;
    };
    const std::shared_ptr<const World> world = ContentSet::LooseWorld("farm");
    const Case cases[] = {
        {"LoadAsset", [&](DataProvider& p) { p.LoadAsset<LevelContent>(kCow, [&](auto, auto) { ++answers; }); },
         mustInit},
        {"ReleaseAsset", [](DataProvider& p) { p.ReleaseAsset(kCow); }, mustInit},
        {"GetAvailableWorlds", [](DataProvider& p) { EXPECT_TRUE(p.GetAvailableWorlds().empty()); }, mustInit},
        {"TryGetNextWorld",
         [&](DataProvider& p) {
             // Starts with a real world, so the check below proves that the refused call sets the
             // result to null and does not just leave it alone.
             std::shared_ptr<const World> next = world;
             EXPECT_FALSE(p.TryGetNextWorld(world, true, next));
             EXPECT_EQ(next, nullptr);
         },
         mustInit},
        {"GetNextLevel", [&](DataProvider& p) { p.GetNextLevel(nullptr, [&](auto, auto) { ++answers; }); }, mustInit},
        {"GetFirstLevel", [&](DataProvider& p) { p.GetFirstLevel([&](auto, auto) { ++answers; }); }, mustInit},
        {"MustPreloadData", [&](DataProvider& p) { p.MustPreloadData([&](bool) { ++answers; }); }, mustInitPreload},
        {"PreloadDataIfNeeded", [](DataProvider& p) { p.PreloadDataIfNeeded(); }, mustInitPreload},
    };
    Session session;
    DataProvider& provider = session.Start();
    // The log is cleared before each call, and the whole log is compared after it, other modules
    // included: one warning, with the provider's prefix, and nothing else.
    auto callEach = [&](const char* phase) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.call) + " " + phase);
            session.logs.Clear();
            c.make(provider);
            EXPECT_EQ(session.logs.Entries(), (std::vector<LogEntry>{{LogLevel::Warning, kPrefix + c.warning}}));
        }
    };
    callEach("before Initialize");
    session.Frames(10);
    // Initialize returns with its loads still open and no frame is run before the second round, so
    // those calls come while initialising.
    provider.Initialize([&] { ++session.completions; });
    callEach("while initialising");
    // By now the provider accepts calls. If refused requests had been queued instead of dropped,
    // they would be answered here or in the ten frames after.
    ASSERT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return session.worldsChanged.Count() == 2; }));
    session.Frames(10);
    EXPECT_EQ(answers, 0) << "refused calls never answer, not even later";
    EXPECT_EQ(provider.HeldAssets(), 0u);
    EXPECT_EQ(session.preloadStarted.Count(), 0);
}

// ---------------------------------------------------------------- content loads

TEST(DataProviderTest, EveryRequestOfALoadIsAnsweredOnceWhenItEndsAndLaterOnesAtOnce) {
    enum class Outcome { Loaded, Failed, Released };
    struct Case {
        const char* what;
        Outcome outcome;
    };
    const Case cases[] = {
        {"a load that succeeds", Outcome::Loaded},
        {"a load that fails", Outcome::Failed},
        {"a load released before it ends", Outcome::Released},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        // 16 by 12 is not square, which the load rejects. The change has to come before Ready,
        // which writes the set.
        if (c.outcome == Outcome::Failed)
            session.content.SetPicture(ContentSet::Guid("farm/cow/color"), 16, 12, Color::White(), Color::White());
        DataProvider& provider = session.Ready();
        // A double tap: the same level asked for twice while it loads.
        Answers<LevelContent> first, second, later;
        provider.LoadAsset(kCow, first.Callback());
        provider.LoadAsset(kCow, second.Callback());
        EXPECT_EQ(first.Count() + second.Count(), 0u) << "a load answers in a later frame";
        // Releasing does not drop the waiting requests: both still get an answer, an error that
        // says the asset was released before the load ended.
        if (c.outcome == Outcome::Released) provider.ReleaseAsset(kCow);
        ASSERT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return first.Count() + second.Count() == 2; }));
        session.Frames(10);
        ASSERT_EQ(first.Count(), 1u);
        ASSERT_EQ(second.Count(), 1u) << "a request while the same load runs is answered with it";

        if (c.outcome == Outcome::Loaded) {
            for (const Answers<LevelContent>* answers : {&first, &second}) {
                ASSERT_NE(answers->assets[0], nullptr);
                EXPECT_EQ(answers->errors[0], nullptr);
                EXPECT_EQ(answers->assets[0]->AssetReference(), kCow);
            }
            ASSERT_NE(first.assets[0]->Asset(), nullptr);
            EXPECT_EQ(first.assets[0]->Asset()->LineImages().size(), 3u);
            EXPECT_EQ(second.assets[0]->Asset(), first.assets[0]->Asset()) << "the same object";
        } else {
            // A request that waited for a load gets a null asset on failure. One made after the
            // failure gets an asset object whose Asset() is null, together with the same error, as
            // the checks of the later request show.
            EXPECT_EQ(first.assets[0], nullptr);
            EXPECT_EQ(second.assets[0], nullptr);
            // Comparing exception_ptr values asks whether both refer to the same exception object,
            // not whether the messages agree.
            EXPECT_EQ(second.errors[0], first.errors[0]) << "the same exception";
            EXPECT_NE(ExceptionMessage(first.errors[0])
                          .find(c.outcome == Outcome::Failed ? "must be square" : "was released before it ended"),
                      std::string::npos)
                << ExceptionMessage(first.errors[0]);
        }

        provider.LoadAsset(kCow, later.Callback());
        // The release ended the first load, and the pictures are good in this case, so the new
        // request succeeds in a later frame. The checks after this block are meant for a load that
        // is still held, hence the continue.
        if (c.outcome == Outcome::Released) {
            EXPECT_EQ(later.Count(), 0u) << "released, the asset loads anew";
            ASSERT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return later.Count() == 1; }));
            EXPECT_NE(later.assets[0]->Asset(), nullptr);
            continue;
        }
        ASSERT_EQ(later.Count(), 1u) << "a load already done answers inside the call";
        ASSERT_NE(later.assets[0], nullptr);
        // The loaded case expects the very object of the first answer; in the failed case the
        // first asset is null, so the expected content is null as well.
        EXPECT_EQ(later.assets[0]->Asset(), first.assets[0] ? first.assets[0]->Asset() : nullptr);
        EXPECT_EQ(later.assets[0]->AssetReference(), kCow);
        EXPECT_EQ(later.errors[0], first.errors[0]);
        EXPECT_EQ(provider.HeldAssets(), 1u);
    }
}

TEST(DataProviderTest, AFailedLoadAnswersItsErrorAtOnceUntilReleased) {
    Session session;
    session.content.SetPicture(ContentSet::Guid("farm/cow/color"), 16, 12, Color::White(), Color::White());
    DataProvider& provider = session.Ready();

    Answers<LevelContent> failed;
    provider.LoadAsset(kCow, failed.Callback());
    ASSERT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return failed.Count() == 1; }));
    EXPECT_EQ(failed.assets[0], nullptr);
    const std::string reason = ExceptionMessage(failed.errors[0]);
    EXPECT_NE(reason.find(kCow.AssetGUID()), std::string::npos) << reason;
    EXPECT_NE(reason.find("'farm/cow'"), std::string::npos) << reason;
    EXPECT_NE(reason.find("must be square"), std::string::npos) << reason;

    for (int again = 0; again < 2; ++again) {
        Answers<LevelContent> repeated;
        provider.LoadAsset(kCow, repeated.Callback());
        ASSERT_EQ(repeated.Count(), 1u) << "answered inside the call";
        ASSERT_NE(repeated.assets[0], nullptr);
        EXPECT_EQ(repeated.assets[0]->Asset(), nullptr);
        EXPECT_EQ(repeated.assets[0]->AssetReference(), kCow);
        EXPECT_EQ(repeated.errors[0], failed.errors[0]) << "the same exception";
    }

    // Released, the failure is forgotten: the next request loads again, in a later frame.
    provider.ReleaseAsset(kCow);
    EXPECT_EQ(session.Assets().Holders(kCow.AssetGUID()), 0);
    Answers<LevelContent> retried;
    provider.LoadAsset(kCow, retried.Callback());
    EXPECT_EQ(retried.Count(), 0u);
    ASSERT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return retried.Count() == 1; }));
    EXPECT_EQ(retried.assets[0], nullptr);
    // Another exception object with the same message: the load was really tried again, and the
    // picture is still not square.
    EXPECT_NE(retried.errors[0], failed.errors[0]);
    EXPECT_EQ(ExceptionMessage(retried.errors[0]), reason);
}

TEST(DataProviderTest, ReleasingWhatWasNeverLoadedOnlyWarns) {
    Session session;
    DataProvider& provider = session.Ready();
    Answers<LevelContent> cow;
    provider.LoadAsset(kCow, cow.Callback());
    ASSERT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return cow.Count() == 1; }));
    const int holders = session.Assets().Holders(kCow.AssetGUID());
    session.logs.Clear();

    provider.ReleaseAsset(kPig);
    const std::string warning = kPrefix + "Unexisting handle for asset '" + kPig.AssetGUID() + "'.";
    EXPECT_EQ(session.logs.Entries(), (std::vector<LogEntry>{{LogLevel::Warning, warning}}));
    EXPECT_EQ(provider.HeldAssets(), 1u);
    EXPECT_EQ(session.Assets().Holders(kCow.AssetGUID()), holders);
    EXPECT_EQ(session.Assets().Holders(kPig.AssetGUID()), 0);
    Answers<LevelContent> again;
    provider.LoadAsset(kCow, again.Callback());
    ASSERT_EQ(again.Count(), 1u) << "the held load still answers at once";
    EXPECT_EQ(again.assets[0]->Asset(), cow.assets[0]->Asset());
}

TEST(DataProviderTest, ReleaseGivesTheDocumentAndItsPicturesBack) {
    Session session;
    DataProvider& provider = session.Ready();
    // The pictures of one level: its chip, color, white and dotted pictures and its three lines.
    // In the asset system each has holders of its own, so giving back only the document would not
    // do.
    std::vector<std::string> pictures;
    for (const char* part : {"chip", "color", "white", "dotted", "line0", "line1", "line2"})
        pictures.push_back(ContentSet::Guid(std::string("farm/cow/") + part));

    Answers<LevelContent> loaded;
    provider.LoadAsset(kCow, loaded.Callback());
    ASSERT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return loaded.Count() == 1; }));
    ASSERT_NE(loaded.assets[0]->Asset(), nullptr);
    EXPECT_GT(session.Assets().Holders(kCow.AssetGUID()), 0);
    for (const std::string& picture : pictures) EXPECT_GT(session.Assets().Holders(picture), 0) << picture;

    // No frame runs between the release and the checks, so the holds must be gone when
    // ReleaseAsset returns. The test's own shared pointer does not count as a holder.
    provider.ReleaseAsset(kCow);
    EXPECT_EQ(provider.HeldAssets(), 0u);
    EXPECT_EQ(session.Assets().Holders(kCow.AssetGUID()), 0);
    for (const std::string& picture : pictures) EXPECT_EQ(session.Assets().Holders(picture), 0) << picture;
    // What the holder kept stays usable.
    EXPECT_EQ(loaded.assets[0]->Asset()->ColorImage()->GetTexture()->Width(), ContentSet::kPictureSide);

    session.logs.Clear();
    provider.ReleaseAsset(kCow);
    EXPECT_EQ(session.CountLine(LogLevel::Warning, "Unexisting handle for asset '" + kCow.AssetGUID() + "'."), 1);

    // A new request loads anew, in a later frame.
    Answers<LevelContent> reloaded;
    provider.LoadAsset(kCow, reloaded.Callback());
    EXPECT_EQ(reloaded.Count(), 0u);
    ASSERT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return reloaded.Count() == 1; }));
    ASSERT_NE(reloaded.assets[0]->Asset(), nullptr);
    // The old object is still kept alive by the first answer, so its address cannot have been
    // reused, and different pointers prove a new object.
    EXPECT_NE(reloaded.assets[0]->Asset(), loaded.assets[0]->Asset());
}

TEST(DataProviderTest, AWorldContentReleaseGivesItsIconsBack) {
    Session session;
    DataProvider& provider = session.Ready();
    const ContentRef<WorldContent> farm = ContentSet::WorldContentRef("farm");
    Answers<WorldContent> loaded;
    provider.LoadAsset(farm, loaded.Callback());
    ASSERT_TRUE(ContentSet::RunUntil(session.runtime, [&] { return loaded.Count() == 1; }));
    ASSERT_NE(loaded.assets[0]->Asset(), nullptr);
    // A sample, not the full list: the world's background and one icon each from two of its
    // levels. They are loaded with the world's content, without any request for a level.
    const std::vector<std::string> pictures = {ContentSet::Guid("farm/background"),
                                               ContentSet::Guid("farm/cow/whiteIcon"),
                                               ContentSet::Guid("farm/hen/completeIcon")};
    for (const std::string& picture : pictures) EXPECT_GT(session.Assets().Holders(picture), 0) << picture;
    provider.ReleaseAsset(farm);
    EXPECT_EQ(session.Assets().Holders(farm.AssetGUID()), 0);
    for (const std::string& picture : pictures) EXPECT_EQ(session.Assets().Holders(picture), 0) << picture;
}

}  // namespace
}  // namespace quodra
