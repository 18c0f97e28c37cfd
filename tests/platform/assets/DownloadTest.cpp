/*
 * Runs the downloader against a local test server that can be told to misbehave, then judges the
 * outcome from four sides: the Result, the files in the cache, what the server counted and what
 * was logged. A test publishes a collection through a DownloadRig, sets a fault on a server path
 * and runs a download frame by frame, often followed by a second one that has to finish the work.
 * Settings must be changed before the rig's downloader is first used, and what is still missing
 * must be read before the retry that fetches it. Server counts are read by round, so that late
 * traffic of one run is not charged to the next. Two tests re-enter themselves, one in a child
 * process that gets killed and one inside a small private disk.
 */
#include "ChildTest.h"
#include "DownloadRig.h"
#include "LogLines.h"
#include "PrivateTmpfs.h"
#include "platform/assets/Base64.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

namespace quodra {
namespace {

namespace fs = std::filesystem;
using testing::DownloadRig;
using testing::ExpectFitForTheLog;
using testing::PrivateTmpfs;
using testing::RemoteFixture;
using Fault = testing::TestServer::Fault;
using Result = ContentDownloader::Result;

// Numbers further down follow from this size: a transfer dropped midway leaves 150000 bytes, and a
// resumed range is given out of 300000.
const std::string kBig = "forest/fox/colored.png";  // 300,000 bytes
const std::string kSmall = "sea/whale.json";

// Counts lines, not occurrences: the comparison gives a bool, so a line that holds the text twice
// still adds one. An empty text is found in every line.
std::size_t CountContaining(const std::vector<std::string>& lines, const std::string& text) {
    std::size_t count = 0;
    for (const std::string& line : lines) count += line.find(text) != std::string::npos;
    return count;
}

TEST(ContentDownloaderTest, FetchesTheLabelIntoTheCacheAndReportsProgress) {
    DownloadRig rig;
    // The small file is reached through a redirect, so following one is part of the plain success.
    // The byte count at the end shows that its body is still sent once.
    rig.server.SetFault(rig.ServerPath(kSmall), Fault::Redirect);
    const std::uint64_t total = rig.remote.BytesWithLabel("preload");
    std::uint64_t lastDownloaded = 0;
    bool monotonic = true;
    // Runs after each frame. A total of 0 is accepted as not known yet, but any other value must
    // already be the final one, here 300000 + 120000 + 2000 = 422000. Checking the cache in each
    // frame catches a file that shows up under its final name before its bytes are verified, which
    // a check after the run would miss.
    const Result result = rig.Download([&] {
        const ContentDownloader::Progress progress = rig.Downloader().CurrentProgress();
        monotonic = monotonic && progress.downloadedBytes >= lastDownloaded;
        lastDownloaded = progress.downloadedBytes;
        if (progress.totalBytes > 0) {
            EXPECT_EQ(progress.totalBytes, total);
        }
        rig.ExpectOnlyVerifiedFiles();
    });

    ASSERT_TRUE(result.succeeded) << result.error;
    EXPECT_EQ(result.filesFetched, 3u);
    EXPECT_EQ(result.filesReused, 0u);
    EXPECT_EQ(result.bytesToFetch, total);
    rig.ExpectLabelInCache();
    EXPECT_EQ(DownloadRig::ReadFile(rig.Cache() / "catalogue.json"), rig.remote.CatalogueText());
    EXPECT_FALSE(fs::exists(rig.Cache() / "later/big.bin")) << "files of other labels stay remote";
    EXPECT_EQ(rig.server.Stats(rig.ServerPath("later/big.bin")).requests, 0);
    // The folder itself has to outlive the download: is_empty throws for a path that does not
    // exist.
    EXPECT_TRUE(fs::is_empty(rig.Cache() / ContentDownloader::kPartialFolder));

    const ContentDownloader::Progress progress = rig.Downloader().CurrentProgress();
    EXPECT_TRUE(monotonic);
    EXPECT_TRUE(progress.done);
    EXPECT_EQ(progress.downloadedBytes, total);
    EXPECT_EQ(progress.totalBytes, total);
    EXPECT_DOUBLE_EQ(progress.fraction, 1.0);
    EXPECT_EQ(rig.FileBytesSent(), total) << "each file is sent once";
}

TEST(ContentDownloaderTest, FilesValidInTheCacheAreNotFetchedAgain) {
    DownloadRig rig;
    // A measure comes first, on an empty cache, to show that it has no lasting effect: it reports
    // the full size, yet no file is sent and no catalogue is stored. The download after it
    // therefore still has everything to do.
    const Result measured = rig.Measure();
    ASSERT_TRUE(measured.succeeded) << measured.error;
    EXPECT_EQ(measured.bytesToFetch, rig.remote.BytesWithLabel("preload"));
    EXPECT_EQ(rig.FileBytesSent(), 0u) << "measuring reads the catalogue only";
    EXPECT_FALSE(fs::exists(rig.Cache() / "catalogue.json"));

    ASSERT_TRUE(rig.Download().succeeded);
    const std::uint64_t sent = rig.FileBytesSent();
    EXPECT_EQ(rig.Measure().bytesToFetch, 0u);
    const Result again = rig.Download();
    ASSERT_TRUE(again.succeeded) << again.error;
    EXPECT_EQ(again.filesFetched, 0u);
    EXPECT_EQ(again.filesReused, 3u);
    EXPECT_EQ(rig.FileBytesSent(), sent);
    EXPECT_DOUBLE_EQ(rig.Downloader().CurrentProgress().fraction, 1.0) << "nothing to fetch counts as done";

    // A damaged copy of the right size is fetched again, and only it.
    std::string damaged = rig.remote.Bytes(kSmall);
    // Flipping one bit keeps the size at 2000 bytes, so comparing sizes cannot find the damage;
    // only a check of the contents can. The temporary stream below closes at the end of its
    // statement, so the damaged bytes are in the file before the measure reads it.
    damaged[10] ^= 0x20;
    std::ofstream(rig.Cache() / kSmall, std::ios::binary | std::ios::trunc) << damaged;
    EXPECT_EQ(rig.Measure().bytesToFetch, rig.remote.Bytes(kSmall).size());
    const Result repaired = rig.Download();
    ASSERT_TRUE(repaired.succeeded) << repaired.error;
    EXPECT_EQ(repaired.filesFetched, 1u);
    // Only the small file is paid for again: 422000 bytes before, 424000 after.
    EXPECT_EQ(rig.FileBytesSent(), sent + rig.remote.Bytes(kSmall).size());
    rig.ExpectLabelInCache();
}

TEST(ContentDownloaderTest, EveryFaultFailsOnceAndTheNextDownloadReusesWhatWasVerified) {
    struct Case {
        Fault fault;
        std::string mentions;
        bool leavesPartial;  // bytes that the next download resumes from
        // Short limits for the faults that need them; the retry runs with the rig's own.
        std::function<void(RemoteContentConfig&)> tighten;
    };
    // The table splits by whether the bytes that came can be trusted as a beginning of the file. A
    // transfer that breaks off, stalls or crawls leaves a partial file to resume. An error status,
    // a wrong hash, a wrong length or a bad redirect leaves none, so the retry starts that file
    // from byte 0.
    const Case cases[] = {
        {Fault::DropMidway, "transfer closed", true, {}},
        {Fault::NotFound, "HTTP 404", false, {}},
        {Fault::ServerError, "HTTP 500", false, {}},
        {Fault::Stall, "timed out: no data for 0.3 s", true,
         [](RemoteContentConfig& config) { config.stallTimeoutSeconds = 0.3; }},
        {Fault::Trickle, "too slow: less than 1024 bytes a second over 1 s", true,
         [](RemoteContentConfig& config) { config.minRateSeconds = 1.0; }},
        {Fault::WrongBytes, "SHA-256", false, {}},
        {Fault::ShortBody, "the server sends 150000 bytes, the catalogue says 300000", false, {}},
        {Fault::RedirectToFile, "\"file\"", false, {}},
        {Fault::RedirectLoop, "redirects", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fault " + c.mentions);
        DownloadRig rig;
        // Copied before the limits are tightened, so the retry can go back to them. The tightening
        // itself must come before the download, because the downloader is made from the config on
        // first use.
        const RemoteContentConfig generous = rig.config;
        if (c.tighten) c.tighten(rig.config);
        rig.server.SetFault(rig.ServerPath(kBig), c.fault);
        LogCapture log;
        const Result failed = rig.Download([&] { rig.ExpectOnlyVerifiedFiles(); });
        EXPECT_FALSE(failed.succeeded);
        // The error has to name the file as well as the cause, and the whole failure may log one
        // error only, however many transfers it ends.
        EXPECT_NE(failed.error.find("'" + kBig + "'"), std::string::npos) << failed.error;
        EXPECT_NE(failed.error.find(c.mentions), std::string::npos) << failed.error;
        EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
        EXPECT_FALSE(fs::exists(rig.Cache() / kBig));
        EXPECT_FALSE(fs::exists(rig.Cache() / "catalogue.json")) << "the catalogue is kept only with its files";
        EXPECT_EQ(rig.PartialBytes(kBig) > 0, c.leavesPartial);

        rig.server.ClearFaults();
        // Changing the config alone would have no effect, since the downloader and the client were
        // both made from the tight limits. Both are dropped so that the next run makes them anew,
        // the downloader first because it works through the client.
        if (c.tighten) {
            rig.config = generous;
            rig.Reset();
            rig.client.reset();
        }
        // Cancelled transfers of the failed run may still be served late: they belong to
        // its round, not to the retry's.
        const std::uint64_t missing = rig.StillMissing();
        const Result retried = rig.Download([&] { rig.ExpectOnlyVerifiedFiles(); });
        ASSERT_TRUE(retried.succeeded) << retried.error;
        EXPECT_EQ(retried.bytesToFetch, missing);
        EXPECT_EQ(rig.FileBytesSentInLastRun(), missing) << "only what was missing is sent again";
        if (c.leavesPartial) {
            // Held by value, so the reference to the range starts taken from it stays valid. Only
            // a start above 0 is asked for, because where the transfer stopped depends on the
            // fault; a single entry shows that the file was resumed in one request.
            const auto rounds = rig.server.Stats(rig.ServerPath(kBig)).rounds;
            ASSERT_TRUE(rounds.contains(rig.LastRound()));
            const std::vector<std::uint64_t>& starts = rounds.at(rig.LastRound()).rangeStarts;
            ASSERT_EQ(starts.size(), 1u);
            EXPECT_GT(starts.front(), 0u);
        }
        rig.ExpectLabelInCache();
    }
}

TEST(ContentDownloaderTest, APartialFileTheServerWillNotResumeIsFetchedWhole) {
    struct Case {
        const char* answer;
        Fault fault;
        bool wholeInTheAnswer;  // the answer to the resume carries the whole file
        std::string mentions;   // in the warning of a resume that is refused
    };
    // The first two answers carry the file from byte 0 and can be used in place of the rest that
    // was asked for. The others cannot: a range from 75000 does not fit on to 150000 held bytes.
    // In the last case the doubled backslashes look for the escape sequence spelled out as text,
    // so the raw control byte must not have reached the message.
    const Case cases[] = {
        {"200 with the whole file", Fault::IgnoreRange, true, ""},
        {"206 from byte 0", Fault::RangeFromZero, true, ""},
        {"206 from another byte", Fault::RangeElsewhere, false, "with the range 'bytes 75000-299999/300000'"},
        {"416", Fault::RangeNotSatisfiable, false, "HTTP 416"},
        {"206 with a hostile range", Fault::HostileRange, false, "with the range 'bytes \\x1b[2J\\x1b[31merror"},
    };
    for (const Case& c : cases) {
        for (const int retries : {0, 1}) {
            SCOPED_TRACE(std::string(c.answer) + ", " + std::to_string(retries) + " retries");
            DownloadRig rig;
            rig.config.retryCount = retries;
            // The fault lasts for the first attempt and each retry. With one retry, two answers
            // are dropped; a single drop would let the retry succeed and leave nothing to resume.
            rig.server.SetFault(rig.ServerPath(kBig), Fault::DropMidway, 1 + retries);
            ASSERT_FALSE(rig.Download().succeeded);
            // The exact size matters, as the first range of the next run is checked against it.
            ASSERT_EQ(rig.PartialBytes(kBig), 150000u);

            // The fault stays for every request that asks for a range.
            rig.server.SetFault(rig.ServerPath(kBig), c.fault);
            LogCapture log;
            // An answer with the whole file brings 300000 bytes where only 150000 were missing.
            // The progress must allow for the restart, or the downloaded count would pass the
            // total.
            const Result resumed = rig.Download([&] {
                const ContentDownloader::Progress progress = rig.Downloader().CurrentProgress();
                EXPECT_LE(progress.downloadedBytes, progress.totalBytes);
            });
            ExpectFitForTheLog(log);
            ExpectFitForTheLog(resumed.error);
            // Indexing a round without range requests gives an empty list instead of throwing, so
            // a download that did not try to resume fails at the assertion below.
            const std::vector<std::uint64_t> starts =
                rig.server.Stats(rig.ServerPath(kBig)).rounds[rig.LastRound()].rangeStarts;
            ASSERT_FALSE(starts.empty());
            EXPECT_EQ(starts.front(), 150000u) << "the download tries to resume first";
            if (c.wholeInTheAnswer) {
                ASSERT_TRUE(resumed.succeeded) << resumed.error;
                // The answer to the resume was enough by itself, so no second range request
                // follows.
                EXPECT_EQ(starts.size(), 1u);
                rig.ExpectLabelInCache();
                continue;
            }
            // The partial is dropped, so the next attempt, in this run or the next, asks for
            // the whole file and is served.
            if (retries == 0) {
                // Without a retry the refused resume ends this run, but it also removes the
                // partial file. That is what lets the next run succeed: had the 150000 bytes
                // stayed, it would ask for the same range and be refused again.
                EXPECT_FALSE(resumed.succeeded);
                EXPECT_NE(resumed.error.find(c.mentions), std::string::npos) << resumed.error;
                EXPECT_EQ(rig.PartialBytes(kBig), 0u);
                ASSERT_TRUE(rig.Download().succeeded);
                EXPECT_TRUE(rig.server.Stats(rig.ServerPath(kBig)).rounds[rig.LastRound()].rangeStarts.empty());
            } else {
                // With a retry left, the refusal costs one attempt and shows up as one warning.
                // The single range start belongs to that refused attempt.
                ASSERT_TRUE(resumed.succeeded) << resumed.error;
                EXPECT_EQ(starts.size(), 1u) << "the retry asks for no range";
                EXPECT_EQ(CountContaining(log.Messages(LogLevel::Warning), c.mentions), 1u);
            }
            rig.ExpectLabelInCache();
        }
    }
}

TEST(ContentDownloaderTest, AnUpdateThatFailsLeavesTheCachedCollectionWhole) {
    DownloadRig rig;
    // One transfer at a time fixes the order, so white.png is complete before whale.json fails.
    // With parallel transfers the failure could come first and the test would no longer cover a
    // half-fetched update.
    rig.config.parallelTransfers = 1;  // the files in catalogue order: white.png, then whale.json
    ASSERT_TRUE(rig.Download().succeeded);
    // A copy, because rig.remote is replaced by the update below while the cache must still be
    // compared with the old collection.
    const RemoteFixture first = rig.remote;
    const std::string kWhite = "forest/fox/white.png";

    // An update changes both; the second fails, after the first was fetched and verified.
    RemoteFixture update;
    // Unchanged, so the copy in the cache still counts and the update has two files to fetch.
    update.AddFile(kBig, first.Bytes(kBig), {"preload"});
    update.AddFile(kWhite, RemoteFixture::MadeUpBytes(120000, 77), {"preload"});
    update.AddFile(kSmall, RemoteFixture::MadeUpBytes(2000, 78), {"preload"});
    rig.remote = update;
    rig.Publish();
    rig.server.SetFault(rig.ServerPath(kSmall), Fault::ServerError);
    const Result failed = rig.Download();
    ASSERT_FALSE(failed.succeeded);
    // The server may still be finishing an answer when the download has already failed; its counts
    // are read once it is idle. The check below then confirms the premise, that white.png was sent
    // whole before the failure.
    ASSERT_TRUE(rig.server.WaitUntilIdle());
    EXPECT_EQ(rig.server.Stats(rig.ServerPath(kWhite)).rounds[rig.LastRound()].bodyBytes, 120000u);
    // The cache still holds the first collection, each file as its catalogue lists it.
    EXPECT_EQ(DownloadRig::ReadFile(rig.Cache() / "catalogue.json"), first.CatalogueText());
    // Files of other labels are listed but not cached, hence the test for existence. The
    // comparison is made inside EXPECT_TRUE, so a mismatch prints the path and not the whole
    // contents.
    for (const auto& [path, bytes] : first.Files())
        if (fs::exists(rig.Cache() / path)) EXPECT_TRUE(DownloadRig::ReadFile(rig.Cache() / path) == bytes) << path;

    // The retry fetches only what it still lacks, then puts the update in place whole.
    rig.server.ClearFaults();
    const Result retried = rig.Download();
    ASSERT_TRUE(retried.succeeded) << retried.error;
    // The new white.png was not under its final name, yet its 120000 bytes from the failed run are
    // used: only the 2000 bytes of whale.json are sent.
    EXPECT_EQ(retried.filesFetched, 1u);
    EXPECT_EQ(rig.FileBytesSentInLastRun(), 2000u);
    rig.ExpectLabelInCache();
    EXPECT_TRUE(DownloadRig::ReadFile(rig.Cache() / kWhite) == update.Bytes(kWhite));
    EXPECT_TRUE(fs::is_empty(rig.Cache() / ContentDownloader::kPartialFolder));
}

// The child's side of the kill test: a download of the label from the server into the
// cache named by the role ("<server address> <cache folder>"), until the test kills it.
void DownloadUntilKilled(const std::string& role) {
    // Split at the first space: the address holds none, and the rest is taken whole, so a cache
    // path may contain spaces.
    const std::size_t space = role.find(' ');
    testing::TestRuntime runtime;
    RemoteContentConfig config;
    config.baseUrl = role.substr(0, space);
    // Has to agree with the path under which the rig publishes its files, as the child shares
    // nothing with the rig but the server and the cache folder.
    config.bucketId = "bucket-1";
    config.retryCount = 0;
    config.parallelTransfers = 1;  // the files in catalogue order
    HttpClient client(config.ClientSettings());
    ContentDownloader downloader(*runtime, client, config, role.substr(space + 1));
    std::optional<Result> result;
    ASSERT_TRUE(downloader.DownloadLabel("preload", [&](const Result& r) { result = r; }));
    // Each frame waits for activity and then steps the runtime, through which the completion
    // arrives. Being killed is the only good way out: a finished download and an exhausted frame
    // count both reach the failure below.
    for (int frame = 0; frame < 100000 && !result; ++frame) {
        downloader.WaitForActivity(0.1);
        runtime.Step();
    }
    ADD_FAILURE() << "the download ended before it was killed: " << (result ? result->error : "it went on too long");
}

TEST(ContentDownloaderTest, ADownloadKilledAtAnyMomentLeavesACacheTheNextOneFinishes) {
    // The child process runs this same test and is told apart by its role. It must branch off
    // here, before it makes a rig with a server and a cache of its own.
    if (const char* role = testing::ChildTest::Role()) return DownloadUntilKilled(role);
    const std::string kWhite = "forest/fox/white.png";
    struct Case {
        const char* when;
        std::string stalled;  // the file (or catalogue) the server holds the child on
        Fault fault;
        std::uint64_t sentBeforeTheKill;
        bool update;  // the cache holds the collection and the server an update of it
    };
    // In the third case the child fetches in catalogue order, so when whale.json stalls the new
    // white.png has already come, while the cache must still show the old collection.
    const Case cases[] = {
        {"while the catalogue comes", "catalogue.json", Fault::Trickle, 64, false},
        {"in the middle of a file", kBig, Fault::Stall, 1024, false},
        {"in the middle of an update", kSmall, Fault::Stall, 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        DownloadRig rig;
        const RemoteFixture first = rig.remote;
        // An update of the first two files of the label ("later" is gone from it).
        RemoteFixture update;
        update.AddFile(kBig, first.Bytes(kBig), {"preload"});
        update.AddFile(kWhite, RemoteFixture::MadeUpBytes(120000, 77), {"preload"});
        update.AddFile(kSmall, RemoteFixture::MadeUpBytes(2000, 78), {"preload"});
        if (c.update) {
            ASSERT_TRUE(rig.Download().succeeded);
            rig.remote = update;
            rig.Publish();
        }
        rig.server.SetFault(rig.ServerPath(c.stalled), c.fault);
        {
            testing::ChildTest child(rig.server.Url() + " " + rig.Cache().string());
            ASSERT_TRUE(rig.server.WaitUntilSent(rig.ServerPath(c.stalled), c.sentBeforeTheKill)) << child.Output();
            // A file's bytes are killed once on disk; a safety net, not a speed check.
            for (int wait = 0; c.fault == Fault::Stall && rig.PartialBytes(c.stalled) < c.sentBeforeTheKill; ++wait) {
                ASSERT_LT(wait, 10000) << "the child never wrote what it was sent\n" << child.Output();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            child.Kill();
        }
        rig.server.ClearFaults();

        // What the kill left: only verified files under final names; in an update, the
        // cached collection whole.
        rig.remote = first;
        rig.ExpectOnlyVerifiedFiles();
        if (c.update) {
            EXPECT_EQ(DownloadRig::ReadFile(rig.Cache() / "catalogue.json"), first.CatalogueText());
            rig.ExpectLabelInCache();
            rig.remote = update;  // what the server serves
        }
        const std::uint64_t partial = rig.PartialBytes(c.stalled);
        EXPECT_EQ(partial > 0, c.fault == Fault::Stall) << "the bytes that came are kept";
        // In the update case the big file is unchanged and white.png has come, so with 1024 bytes
        // of whale.json on disk 2000 - 1024 = 976 are missing.
        const std::uint64_t missing = rig.StillMissing();
        const Result next = rig.Download([&] {
            if (!c.update) rig.ExpectOnlyVerifiedFiles();  // an update's files change while it is put in place
        });
        ASSERT_TRUE(next.succeeded) << next.error;
        EXPECT_EQ(rig.FileBytesSentInLastRun(), missing) << "only what was missing is fetched";
        if (partial > 0) {
            const std::vector<std::uint64_t> starts =
                rig.server.Stats(rig.ServerPath(c.stalled)).rounds[rig.LastRound()].rangeStarts;
            ASSERT_EQ(starts.size(), 1u);
            EXPECT_EQ(starts.front(), partial) << "resumed";
        }
        rig.ExpectLabelInCache();
    }
}

TEST(ContentDownloaderTest, RetriesAFailedFileAsConfigured) {
    struct Case {
        int failures;
        bool succeeds;
    };
    // Two retries make three attempts. After two failures the third attempt succeeds; after three
    // none is left. Both cases therefore show three requests and two warnings, and differ only in
    // the last attempt, whose failure is the error.
    for (const Case c : {Case{2, true}, Case{3, false}}) {
        DownloadRig rig;
        rig.config.retryCount = 2;
        rig.server.SetFault(rig.ServerPath(kSmall), Fault::ServerError, c.failures);
        LogCapture log;
        const Result result = rig.Download();
        EXPECT_EQ(result.succeeded, c.succeeds) << result.error;
        EXPECT_EQ(rig.server.Stats(rig.ServerPath(kSmall)).requests, 3);
        EXPECT_EQ(CountContaining(log.Messages(LogLevel::Warning), "trying again"), 2u);
        EXPECT_EQ(log.Messages(LogLevel::Error).size(), c.succeeds ? 0u : 1u);
        if (c.succeeds) {
            rig.ExpectLabelInCache();
        } else {
            EXPECT_NE(result.error.find("HTTP 500 (3 attempts)"), std::string::npos) << result.error;
        }
    }
}

TEST(ContentDownloaderTest, AHostileCatalogueIsRefusedWithOneErrorOrWarningAndTheCacheStaysAsItWas) {
    auto with = [](const std::string& path) {
        RemoteFixture remote;
        remote.AddFile("sea/whale.json", 2000);
        remote.AddFile(path, 100);
        return remote.CatalogueText();
    };
    RemoteFixture embedded;
    embedded.AddFile("sea/whale.json", 2000);
    std::string embeddedText = embedded.CatalogueText();
    // The 8 covers the word and its two quotes. If the text were not found, replace would throw,
    // so the case cannot quietly test an unchanged catalogue.
    embeddedText.replace(embeddedText.find("\"remote\""), 8, "\"embedded\"");
    const std::string valid = DownloadRig::DefaultCollection().CatalogueText();

    struct Case {
        std::string what;
        std::optional<std::string> text;  // none: not on the server
        std::string mentions;
        bool refused = true;        // it arrives and is refused (else the server fails to send it)
        Fault fault = Fault::None;  // how the server sends it
    };
    // Each text breaks one rule, and the message must name it. The long text is 9437184 bytes
    // against a limit of 8388608. The direction override is valid UTF-8 and is refused for not
    // being printable. The spaces after the trickled catalogue leave it valid JSON, so time alone
    // makes it fail.
    const Case cases[] = {
        {"a path that goes up", with("../escape.bin"), "goes up with '..'"},
        {"an absolute path", with("/tmp/escape.bin"), "absolute"},
        {"a name the cache keeps", with(".partial/escape.bin"), "keeps for itself"},
        {"the catalogue's own name", with("catalogue.json"), "keeps for itself"},
        {"a truncated text", valid.substr(0, valid.size() / 2), "not valid JSON"},
        {"not JSON at all", "<html>teapot</html>", "not valid JSON"},
        {"deep nesting", std::string(100000, '['), "nested deeper"},
        {"the embedded collection", embeddedText, "'embedded', not 'remote'"},
        {"too long a text", std::string(9u << 20, ' '), "more than the 8388608 bytes expected"},
        {"a long string broken by a control character",
         "{\"version\": 1, \"collection\": \"" + std::string(100000, 'x') + "\x01", "not valid JSON: line 1"},
        {"bytes that are not UTF-8", "{\"version\": 1, \"collection\": \"\xff\x1b[2J\"}", "\\xff"},
        {"a direction override in a name", valid.substr(0, valid.find("asset sea")) + "\u202e" +
                                               valid.substr(valid.find("asset sea")),
         "\"name\" is not printable UTF-8"},
        {"no catalogue", std::nullopt, "HTTP 404", false},
        // Faster than the minimum rate, but 7 s long at 640 bytes a second.
        {"a catalogue trickled past its deadline", valid + std::string(4000, ' '),
         "timed out: not complete after 1 s", false, Fault::Trickle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DownloadRig rig;
        rig.config.catalogueDeadlineSeconds = 1.0;
        if (c.text)
            rig.server.Serve(rig.ServerPath("catalogue.json"), *c.text);
        else
            rig.server.SetFault(rig.ServerPath("catalogue.json"), Fault::NotFound);
        if (c.fault != Fault::None) rig.server.SetFault(rig.ServerPath("catalogue.json"), c.fault);
        // The cache is filled beforehand with a catalogue that is plain text and one good file.
        // Both must read the same afterwards, which shows that a refusal neither replaces nor
        // removes anything.
        fs::create_directories(rig.Cache() / "sea");
        std::ofstream(rig.Cache() / "catalogue.json") << "earlier catalogue";
        std::ofstream(rig.Cache() / kSmall, std::ios::binary) << rig.remote.Bytes(kSmall);

        LogCapture log;
        const Result result = rig.Download();
        EXPECT_FALSE(result.succeeded);
        EXPECT_NE(result.error.find("catalogue"), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
        EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
        EXPECT_EQ(rig.server.TotalRequests(), 1) << "no file is asked for";
        EXPECT_EQ(DownloadRig::ReadFile(rig.Cache() / "catalogue.json"), "earlier catalogue");
        EXPECT_EQ(DownloadRig::ReadFile(rig.Cache() / kSmall), rig.remote.Bytes(kSmall));
        // The cache is the folder "cache" below the temp folder, so this is where a path with one
        // step up would land.
        EXPECT_FALSE(fs::exists(rig.temp.Path() / "escape.bin"));
        EXPECT_FALSE(fs::exists("/tmp/escape.bin"));
        EXPECT_FALSE(rig.Downloader().RemoteCatalogue()) << "a refused catalogue is not taken";
        ExpectFitForTheLog(log);

        // A size query logs the refusal as a warning; a server that fails to answer is
        // what an offline start looks like.
        log.Clear();
        const Result measured = rig.Measure();
        EXPECT_FALSE(measured.succeeded);
        EXPECT_NE(measured.error.find(c.mentions), std::string::npos) << measured.error;
        const std::vector<std::string> warnings = log.Messages(LogLevel::Warning);
        EXPECT_EQ(CountContaining(warnings, c.mentions), c.refused ? 1u : 0u);
        EXPECT_EQ(CountContaining(log.Messages(LogLevel::Info), c.mentions), c.refused ? 0u : 1u);
        EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
        ExpectFitForTheLog(log);
    }
}

TEST(ContentDownloaderTest, ALinkPlantedInTheCacheIsRefusedAndNeverFollowedOrRenamed) {
    struct Case {
        const char* link;    // below the cache; "PARTIAL" is the big file's partial file
        const char* target;  // below the test's folder: "victim" is a file, "elsewhere" a folder
    };
    // Several places are tried with a target outside the cache and again with one inside it.
    // Checking that the resolved path stays below the cache would pass the second kind, so the
    // link itself has to be noticed.
    const Case cases[] = {
        {".partial/catalogue.json.tmp", "victim"},
        {".partial", "elsewhere"},
        {".partial", "cache/elsewhere"},
        {"PARTIAL", "victim"},
        {"PARTIAL", "cache/later/decoy.bin"},
        {"sea/whale.json", "victim"},
        {"sea/whale.json", "cache/later/decoy.bin"},
        {"forest", "elsewhere"},
        {"forest", "cache/elsewhere"},
        {"catalogue.json", "victim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.link) + " -> " + c.target);
        DownloadRig rig;
        std::string link = c.link;
        // The name of a partial file is up to the downloader, so a real one is made and its name
        // read from the folder. It is removed again because a symbolic link cannot be created over
        // an existing file.
        if (link == "PARTIAL") {
            // A partial file of the big one, made by a download cut short, then swapped.
            rig.server.SetFault(rig.ServerPath(kBig), Fault::DropMidway, 1);
            ASSERT_FALSE(rig.Download().succeeded);
            for (const fs::directory_entry& entry : fs::directory_iterator(rig.Cache() / ".partial"))
                link = entry.path().lexically_relative(rig.Cache()).string();
            ASSERT_NE(link, "PARTIAL");
            fs::remove(rig.Cache() / link);
        }
        const fs::path victim = rig.temp.Path() / c.target;
        const std::string decoy = "not to be written through";
        fs::create_directories(rig.temp.Path() / "elsewhere");
        fs::create_directories(rig.Cache() / "elsewhere");
        fs::create_directories(rig.Cache() / "later");
        std::ofstream(rig.temp.Path() / "victim") << decoy;
        std::ofstream(rig.Cache() / "later/decoy.bin") << decoy;
        fs::create_directories((rig.Cache() / link).parent_path());
        fs::create_symlink(victim, rig.Cache() / link);

        LogCapture log;
        const Result result = rig.Download();
        EXPECT_FALSE(result.succeeded);
        EXPECT_NE(result.error.find("symbolic link " + (rig.Cache() / link).string()), std::string::npos)
            << result.error;
        EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
        std::error_code ec;
        // With the error code, a link that was replaced or removed yields an empty path and a
        // failed comparison instead of an exception.
        EXPECT_EQ(fs::read_symlink(rig.Cache() / link, ec), victim) << "the link stays where it was";
        EXPECT_EQ(DownloadRig::ReadFile(rig.temp.Path() / "victim"), decoy);
        EXPECT_EQ(DownloadRig::ReadFile(rig.Cache() / "later/decoy.bin"), decoy);
        EXPECT_TRUE(fs::is_empty(rig.temp.Path() / "elsewhere"));
        EXPECT_TRUE(fs::is_empty(rig.Cache() / "elsewhere"));
    }
}

TEST(ContentDownloaderTest, ADownloadThatWouldFillTheDiskIsRefusedBeforeItStarts) {
    // Outside the private disk the test only starts itself again within one of 4 MiB; the rest
    // runs in there, where the free space can be set exactly.
    if (!PrivateTmpfs::Inside()) return PrivateTmpfs::RunThisTestInside(4u << 20);
    const std::uint64_t block = PrivateTmpfs::BlockSize();
    // Rounds up to whole blocks, since that is what a file takes on disk. With blocks of 4096
    // bytes, 2000 becomes 4096 and 300000 becomes 74 blocks, or 303104.
    auto blocks = [block](std::uint64_t bytes) { return (bytes + block - 1) / block * block; };
    // What the label and its catalogue take on this disk, and the least that stays free.
    const RemoteFixture remote = DownloadRig::DefaultCollection();
    std::uint64_t writes = blocks(remote.CatalogueText().size());
    for (const std::string& path : remote.PathsWithLabel("preload")) writes += blocks(remote.Bytes(path).size());
    const std::uint64_t margin = RemoteContentConfig::kMinFreeSpaceMarginBytes;

    struct Case {
        const char* what;
        std::uint64_t available;
        bool starts;
    };
    // The first two cases lie one block apart, on either side of the limit. In the third, less is
    // free than must stay free, so subtracting the margin from the unsigned free count would wrap
    // to a huge number and let the download start.
    const Case cases[] = {
        {"room for the download and the margin", writes + margin, true},
        {"a block short", writes + margin - block, false},
        {"less than the margin alone", 64 * 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DownloadRig rig;
        rig.cacheFolder = PrivateTmpfs::Folder() / "cache";
        rig.config.freeSpaceMarginBytes = 0;  // the least margin is kept all the same
        const fs::path filler = PrivateTmpfs::Folder() / "filler";
        // The private disk is shared by the cases, unlike the rig's own temp folder. The cache and
        // filler of the case before must go first, or they would take space that the new filler is
        // measured against.
        fs::remove_all(rig.Cache());
        fs::remove(filler);
        ASSERT_TRUE(PrivateTmpfs::LeaveAvailable(c.available, filler));

        LogCapture log;
        const Result result = rig.Download();
        EXPECT_EQ(result.succeeded, c.starts) << result.error;
        if (c.starts) {
            rig.ExpectLabelInCache();
            EXPECT_GE(PrivateTmpfs::Available(), margin) << "the margin stays free";
            continue;
        }
        EXPECT_NE(result.error.find("not enough free space: the download needs " + std::to_string(writes) +
                                    " bytes and " + std::to_string(margin) + " must stay free"),
                  std::string::npos)
            << result.error;
        EXPECT_NE(result.error.find("has " + std::to_string(c.available) + " bytes free"), std::string::npos)
            << result.error;
        EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
        EXPECT_EQ(rig.server.TotalRequests(), 1) << "only the catalogue is asked for";
        EXPECT_EQ(PrivateTmpfs::Available(), c.available) << "nothing is written";
    }
}

TEST(ContentDownloaderTest, TheAccessTokenTravelsOnlyInTheAuthorizationHeader) {
    const std::string token = "kT9-secret-Token";
    DownloadRig rig;
    rig.config.accessToken = token;
    rig.config.retryCount = 1;
    // Made by hand after the token is set and before the first download. The hook below takes the
    // place of the rig's own, so it has to authorize the requests itself; it also logs each
    // address, which puts the addresses under the search for the token.
    rig.client = std::make_unique<HttpClient>(rig.config.ClientSettings());
    rig.client->SetRequestHook([&rig](HttpRequest& request) {
        rig.config.Authorize(request);
        Log::Info("Fetching: " + request.url);
    });
    LogCapture log;
    // One failure that is retried gives a warning, and the broken catalogue then gives an error,
    // so both kinds of message are there to be searched.
    rig.server.SetFault(rig.ServerPath(kSmall), Fault::NotFound, 1);
    ASSERT_TRUE(rig.Download().succeeded);
    rig.server.SetFault(rig.ServerPath("catalogue.json"), Fault::ServerError);
    ASSERT_FALSE(rig.Download().succeeded);

    ASSERT_FALSE(log.Messages(LogLevel::Warning).empty());
    ASSERT_FALSE(log.Messages(LogLevel::Error).empty());
    for (const LogEntry& entry : log.Entries()) {
        EXPECT_EQ(entry.message.find(token), std::string::npos) << entry.message;
        // Basic authorization sends the user and password joined by a colon in Base64, here with
        // an empty user. That form gives the token away as surely as the plain one, so both are
        // looked for.
        EXPECT_EQ(entry.message.find(Base64::Encode(":" + token)), std::string::npos) << entry.message;
    }
    const std::vector<std::string> sent = rig.server.AllAuthorizations();
    // Equal counts mean that each request carried the header, the retry and the catalogue
    // included.
    EXPECT_EQ(static_cast<int>(sent.size()), rig.server.TotalRequests());
    for (const std::string& header : sent) EXPECT_EQ(header, "Basic " + Base64::Encode(":" + token));
}

TEST(ContentDownloaderTest, OneDownloadAtATimeAndCancelEndsItOnce) {
    RemoteFixture remote;
    remote.AddFile(kBig, 300000);
    DownloadRig rig(remote);
    rig.server.SetFault(rig.ServerPath(kBig), Fault::Stall);
    ContentDownloader& downloader = rig.Downloader();
    LogCapture log;
    std::vector<Result> results;
    // Driven by hand instead of through the rig, as the test has to act in the middle of the run.
    // The second call is refused by its return value; its callback adds to the same list, so a
    // stray completion would show in the count.
    ASSERT_TRUE(downloader.DownloadLabel("preload", [&](const Result& r) { results.push_back(r); }));
    EXPECT_FALSE(downloader.DownloadLabel("later", [&](const Result& r) { results.push_back(r); }));
    EXPECT_EQ(CountContaining(log.Messages(LogLevel::Warning), "label 'later' is not started"), 1u);

    while (downloader.CurrentProgress().totalBytes == 0 && downloader.WaitForActivity(10.0)) rig.runtime.Step();
    // Bytes of the file are on their way by now, so the cancel hits a running transfer and not a
    // download that has yet to start.
    ASSERT_TRUE(rig.server.WaitUntilSent(rig.ServerPath(kBig), 1024));
    downloader.Cancel();
    downloader.Cancel();
    while (results.empty() && downloader.WaitForActivity(10.0)) rig.runtime.Step();
    // A few more frames give a second completion, from the repeated cancel or the refused label,
    // the chance to show up before the results are counted.
    rig.runtime.Step(3);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].succeeded);
    EXPECT_NE(results[0].error.find("cancelled"), std::string::npos) << results[0].error;
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty()) << "a cancel is no error";
    EXPECT_FALSE(downloader.Busy());
    EXPECT_FALSE(fs::exists(rig.Cache() / kBig));
}

TEST(ContentDownloaderTest, UnusableSettingsFailTheDownloadWithTheReason) {
    DownloadRig rig;
    // Set before the downloader is made. The failure still arrives as an ordinary result that
    // quotes the address, and no request reaches the server.
    rig.config.baseUrl = "ftp://content.example/files";
    const Result result = rig.Download();
    EXPECT_FALSE(result.succeeded);
    EXPECT_NE(result.error.find("'ftp://content.example/files'"), std::string::npos) << result.error;
    EXPECT_EQ(rig.server.TotalRequests(), 0);
}

}  // namespace
}  // namespace quodra
