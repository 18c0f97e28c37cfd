/*
 * Runs the asset system on small collections written to a temporary folder and checks what its
 * callbacks receive. A load is read, verified and decoded on a worker, and its outcome then waits
 * until a frame of the runtime hands it over, so the tests first wait for the workers and then
 * step. Loads of one GUID share a handle that counts its holders, and a failed load holds it just
 * as a successful one does until Release. A file in the remote collection's folder is preferred to
 * the embedded one as long as it matches its catalogue.
 */
#include "platform/assets/AssetSystem.h"

#include "ContentBuilder.h"
#include "platform/assets/PngDecoder.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>
#include <utility>

namespace quodra {
namespace {

namespace fs = std::filesystem;
using testing::ContentBuilder;

constexpr const char* kFox = "3f2a9c1e-7b6d-4c5e-9f8a-1b2c3d4e5f60";
constexpr const char* kFoxLevel = "8d0c6f3b-2a1e-4b7d-9c5a-6e4f3d2c1b0a";
constexpr const char* kWhale = "a1b2c3d4-e5f6-4789-8abc-def012345678";
// Added to no collection here, so a load of it finds no entry.
constexpr const char* kUnknown = "00000000-0000-4000-8000-000000000000";
const Color kRed = Color::FromBytes(255, 0, 0);
const Color kBlue = Color::FromBytes(0, 0, 255);
const Color kGreen = Color::FromBytes(0, 255, 0);

// Filled in by the callback that Into makes. It has to outlive the load, because that callback
// keeps a reference to it.
template <class T>
struct Received {
    int calls = 0;
    // Shares ownership of the asset, so a Received that still exists keeps its texture from being
    // freed.
    AssetResult<T> result;
    std::thread::id thread;
    bool inFrame = false;
    std::uint64_t frame = 0;
    bool afterPhysics = false;  // the frame's physics phase had run already
};

// Holds a worker back until opened; it opens when it goes too, so a failed assertion
// cannot leave a worker waiting for ever.
struct Gate {
    std::promise<void> promise;
    // Taken from promise, so it must be declared after it. A shared future can be copied into a
    // loader and waited on there.
    std::shared_future<void> future = promise.get_future().share();
    bool open = false;

    void Open() {
        // A promise throws when its value is set twice; the flag lets the destructor call Open
        // again after a test has done so.
        if (!std::exchange(open, true)) promise.set_value();
    }
    ~Gate() { Open(); }
};

// An embedded collection in <temp>/assets/content and a remote one in <temp>/cache, and
// a runtime with the asset system installed.
class AssetSystemTest : public ::testing::Test {
protected:
    AssetSystemTest() {
        // Notes the frame in which physics last ran. In the input phase of frame 7 it still reads
        // 6; a callback run after physics would find 7, the same as its own frame.
        runtime->AddSystem(FramePhase::Physics, [this] { physicsFrame = runtime->Clock().frame; });
    }

    // Records the circumstances of the call along with its result: the thread, the frame and the
    // phase. Calls are counted rather than flagged, so a second delivery shows.
    template <class T>
    typename AssetSystem::Callback<T> Into(Received<T>& into) {
        return [this, &into](const AssetResult<T>& result) {
            ++into.calls;
            into.result = result;
            into.thread = std::this_thread::get_id();
            into.inFrame = runtime->InFrame();
            into.frame = runtime->Clock().frame;
            into.afterPhysics = physicsFrame == into.frame;
        };
    }

    // Lets the workers finish, then runs the frame that delivers.
    void Settle() {
        // This alone delivers nothing: finished results stay queued until a frame runs.
        assets.WaitUntilIdle();
        runtime.Step();
    }

    // Open writes the catalogue of what has been added, so the assets have to be added before
    // this.
    void UseEmbedded() { assets.SetCollection(embedded.Open()); }

    // Declared first and so destroyed last: the builders take their folders from it, and the
    // runtime is gone before the folder is.
    testing::TempDir temp;
    testing::TestRuntime runtime;
    AssetSystem& assets = runtime->Install<AssetSystem>();
    ContentBuilder embedded{AssetCollection::EmbeddedRoot(temp.Path() / "assets"), "embedded"};
    ContentBuilder remote{temp.Path() / "cache", "remote"};
    // Compared with the frame of a delivery in Into.
    std::uint64_t physicsFrame = 0;
};

TEST_F(AssetSystemTest, PicturesAndDataLoadOffTheMainThreadAndArriveOnItInTheInputPhase) {
    embedded.AddPicture(kFox, "forest/fox", "forest/fox/colored.png", 4, 2, kRed, kBlue);
    embedded.AddJson(kFoxLevel, "forest/fox/level", "forest/fox/level.json",
                     {{"m_id", "fox"}, {"m_lineImages", {1, 2, 3}}});
    // Called for the catalogue it writes; the returned collection is dropped, as
    // OpenCollectionAsync reads the folder itself.
    embedded.Open();
    // Unset means that no answer came, an empty string that the collection was opened.
    std::optional<std::string> opened;
    assets.OpenCollectionAsync(embedded.Root(), [&](const std::string& error) { opened = error; });
    Settle();
    ASSERT_EQ(opened, "");
    ASSERT_NE(assets.Embedded(), nullptr);

    Received<Texture> picture;
    Received<const nlohmann::json> level;
    assets.LoadTexture(kFox, Into(picture));
    assets.LoadJson(kFoxLevel, Into(level));
    assets.WaitUntilIdle();
    EXPECT_EQ(picture.calls, 0) << "never inside the call, nor between frames";
    EXPECT_TRUE(assets.IsLoading(kFox));
    runtime.Step();

    ASSERT_EQ(picture.calls, 1);
    ASSERT_TRUE(picture.result.Succeeded()) << picture.result.error;
    EXPECT_EQ(picture.thread, std::this_thread::get_id());
    EXPECT_TRUE(picture.inFrame);
    EXPECT_FALSE(picture.afterPhysics) << "delivered in the input phase, before physics";
    EXPECT_EQ(physicsFrame, picture.frame);
    const Texture& texture = *picture.result.asset;
    EXPECT_EQ(texture.Width(), 4);
    EXPECT_EQ(texture.Height(), 2);
    // (0, 0) is the bottom-left pixel, whereas a PNG stores its top row first, so rows kept in
    // file order would end up upside down.
    EXPECT_EQ(texture.GetPixel(0, 0), kBlue);
    EXPECT_EQ(texture.GetPixel(3, 1), kRed);
    EXPECT_EQ(texture.Name(), "forest/fox");

    ASSERT_EQ(level.calls, 1);
    ASSERT_TRUE(level.result.Succeeded()) << level.result.error;
    EXPECT_EQ(level.thread, std::this_thread::get_id());
    EXPECT_EQ((*level.result.asset)["m_id"], "fox");
    EXPECT_EQ((*level.result.asset)["m_lineImages"].size(), 3u);
    EXPECT_FALSE(assets.IsLoading(kFox));
    // Delivery does not end the hold; only Release does.
    EXPECT_EQ(assets.Holders(kFox), 1);

    // Further frames must not deliver the same result again.
    runtime.Step(3);
    EXPECT_EQ(picture.calls, 1);
}

TEST_F(AssetSystemTest, AFileThatFailsVerificationIsNeverUsed) {
    const std::string path = "forest/fox/colored.png";
    // Each case leaves the catalogue alone and changes the file, so it is the check against the
    // recorded size and SHA-256, or the check of the path, that has to refuse it.
    const struct {
        const char* what;
        std::function<void(const fs::path& file, const std::vector<std::uint8_t>& bytes)> spoil;
        std::string reason;
    } cases[] = {
        {"one byte changed",
         [](const fs::path& file, std::vector<std::uint8_t> bytes) {
             // One flipped bit leaves the length right, so only the hash can tell.
             bytes[bytes.size() / 2] ^= 0x01;
             ContentBuilder::WriteBytes(file, bytes);
         },
         "its SHA-256 is "},
        {"cut short",
         [](const fs::path& file, std::vector<std::uint8_t> bytes) {
             // A wrong length is reported as such, not as a wrong hash.
             bytes.resize(bytes.size() - 3);
             ContentBuilder::WriteBytes(file, bytes);
         },
         "bytes, the catalogue says "},
        {"missing", [](const fs::path& file, const std::vector<std::uint8_t>&) { fs::remove(file); },
         "the file is missing"},
        {"a link out of the folder to the very same bytes",
         [this](const fs::path& file, const std::vector<std::uint8_t>& bytes) {
             // Size and hash still match the catalogue here; what is wrong is only where the link
             // leads.
             ContentBuilder::WriteBytes(temp.Path() / "elsewhere.png", bytes);
             fs::remove(file);
             fs::create_symlink(temp.Path() / "elsewhere.png", file);
         },
         "leads out of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir folder;
        ContentBuilder content(folder.Path() / "content", "embedded");
        content.AddPicture(kFox, "forest/fox", path, 8, 8, kRed, kRed);
        assets.SetCollection(content.Open());
        // Spoiled after the collection is set: files are checked when they are loaded, not when
        // the collection is opened.
        c.spoil(content.Root() / path, content.Bytes(path));

        LogCapture log;
        Received<Texture> picture;
        assets.LoadTexture(kFox, Into(picture));
        Settle();
        ASSERT_EQ(picture.calls, 1);
        EXPECT_EQ(picture.result.asset, nullptr);
        const std::string& error = picture.result.error;
        EXPECT_TRUE(error.starts_with(std::string("Asset ") + kFox + " ('forest/fox'): ")) << error;
        EXPECT_NE(error.find("file " + path + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The log holds the very text that the callback received, and holds it once.
        EXPECT_EQ(log.Messages(LogLevel::Error), std::vector<std::string>{error});
        // Without this the next case would be answered from this case's handle, which still holds
        // the failure.
        EXPECT_TRUE(assets.Release(kFox));
    }
}

TEST_F(AssetSystemTest, BadContentIsRefusedNamingTheAssetTheFileAndTheReason) {
    // A PNG header claiming 100000 x 100000 pixels: refused before anything is decoded.
    std::vector<std::uint8_t> bomb = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0, 1, 0x86, 0xa0, 0, 1, 0x86, 0xa0, 8, 6, 0, 0, 0, 0, 0, 0, 0};
    const std::string notJson = "{\"m_id\": \"fox\",";
    // The catalogue lists these bytes just as they are, so both files pass verification and it is
    // the decoder or the parser that refuses them.
    embedded.AddFile(kFox, "forest/fox", "Texture", "fox.png", bomb);
    embedded.AddFile(kFoxLevel, "forest/level", "Data", "level.json", {notJson.begin(), notJson.end()});
    embedded.AddJson(kWhale, "sea/whale", "whale.json", {{"m_id", "whale"}});
    UseEmbedded();

    Received<Texture> bombPicture, dataAsPicture, unknown;
    Received<const nlohmann::json> badJson, pictureAsData;
    LogCapture log;
    assets.LoadTexture(kFox, Into(bombPicture));
    assets.LoadJson(kFoxLevel, Into(badJson));
    assets.LoadTexture(kWhale, Into(dataAsPicture));
    assets.LoadTexture(kUnknown, Into(unknown));
    // The fox load has to be over before the next one. Though it failed, its handle remains that
    // of a texture, and that is why the load as data is refused.
    Settle();
    assets.LoadJson(kFox, Into(pictureAsData));  // held as a texture already
    // No wait is needed, since this refusal takes no worker.
    runtime.Step();

    // The texts are beginnings only, because the JSON message goes on with the parser's details.
    // Rows and the errors array below are matched by index, so both must keep the same order.
    const struct {
        const char* what;
        int calls;
        bool succeeded;
        std::string error;
    } results[] = {
        {"picture bomb", bombPicture.calls, bombPicture.result.Succeeded(),
         std::string("Asset ") + kFox +
             " ('forest/fox'): file fox.png: its picture is 100000x100000 pixels; at most 8192 each way are accepted"},
        {"broken JSON", badJson.calls, badJson.result.Succeeded(),
         std::string("Asset ") + kFoxLevel + " ('forest/level'): file level.json: not valid JSON: line 1, column"},
        {"data loaded as a picture", dataAsPicture.calls, dataAsPicture.result.Succeeded(),
         std::string("Asset ") + kWhale + " ('sea/whale'): file whale.json: it is not a PNG file"},
        {"unknown GUID", unknown.calls, unknown.result.Succeeded(),
         std::string("Asset ") + kUnknown + ": no collection lists it"},
        {"picture loaded as data", pictureAsData.calls, pictureAsData.result.Succeeded(),
         std::string("Asset ") + kFox + " is already loaded as another kind of object"},
    };
    const std::string errors[] = {bombPicture.result.error, badJson.result.error, dataAsPicture.result.error,
                                  unknown.result.error, pictureAsData.result.error};
    for (std::size_t i = 0; i < std::size(results); ++i) {
        SCOPED_TRACE(results[i].what);
        EXPECT_EQ(results[i].calls, 1);
        EXPECT_FALSE(results[i].succeeded);
        EXPECT_TRUE(errors[i].starts_with(results[i].error)) << errors[i];
    }
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), std::size(results)) << "one line each";
    // Every load holds, whatever its outcome.
    EXPECT_EQ(assets.Holders(kFox), 2);
    // Even a GUID that is listed nowhere gets a holder. The fox has two: the failed picture and
    // the refused load as data.
    EXPECT_EQ(assets.Holders(kUnknown), 1);
}

TEST_F(AssetSystemTest, LoadsOfOneGuidShareOneHandleAndTheLastReleaseFreesTheTexture) {
    embedded.AddPicture(kFox, "forest/fox", "fox.png", 16, 16, kGreen, kGreen);
    UseEmbedded();
    // Atomic, as the loader adds to it on a worker while the test reads it on its own thread.
    std::atomic<int> decodes = 0;
    // LoadAsync lets the caller supply the decoding step, so the number of runs shows how often
    // the file was really decoded.
    const AssetSystem::Loader<Texture> counting = [&decodes](const AssetData& data, std::string& error) {
        ++decodes;
        return PngDecoder::Decode(data.files.at(0).bytes, data.name, 64, error);
    };

    Received<Texture> first, second, third;
    assets.LoadAsync<Texture>(kFox, counting, Into(first));
    assets.LoadAsync<Texture>(kFox, counting, Into(second));  // the first is still running
    // Holds count from the call, before anything has finished.
    EXPECT_EQ(assets.Holders(kFox), 2);
    Settle();
    ASSERT_EQ(first.calls, 1);
    ASSERT_EQ(second.calls, 1);
    ASSERT_TRUE(first.result.Succeeded()) << first.result.error;
    EXPECT_EQ(first.result.asset, second.result.asset);
    EXPECT_EQ(decodes, 1);

    assets.LoadAsync<Texture>(kFox, counting, Into(third));  // done: answered from the handle
    EXPECT_EQ(third.calls, 0);
    // A finished asset needs no worker, yet its answer still waits for a frame.
    runtime.Step();
    ASSERT_EQ(third.calls, 1);
    EXPECT_EQ(third.result.asset, first.result.asset);
    EXPECT_EQ(decodes, 1);
    EXPECT_EQ(assets.Holders(kFox), 3);

    // Tells whether the texture is alive without keeping it alive.
    std::weak_ptr<Texture> texture = first.result.asset;
    // These results share ownership of the texture. Unless they are dropped, it would outlive the
    // last Release and the check for expiry would fail.
    first = second = third = {};
    EXPECT_TRUE(assets.Release(kFox));
    EXPECT_TRUE(assets.Release(kFox));
    EXPECT_FALSE(texture.expired()) << "one holder is left";
    // Three loads need three releases: the count goes 3, 2, 1, 0, and the texture is freed within
    // this call, without waiting for a frame.
    EXPECT_TRUE(assets.Release(kFox));
    EXPECT_TRUE(texture.expired());
    EXPECT_EQ(assets.Holders(kFox), 0);

    LogCapture log;
    // One Release too many returns false and logs a warning; a later load still works.
    EXPECT_FALSE(assets.Release(kFox));
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{std::string("Release of asset ") + kFox + ", which nobody holds"});

    assets.LoadAsync<Texture>(kFox, counting, Into(first));
    Settle();
    EXPECT_TRUE(first.result.Succeeded());
    EXPECT_EQ(decodes, 2) << "a released asset loads afresh";
}

TEST_F(AssetSystemTest, ReleasingTheLastHolderWhileLoadingCallsNoCallbackAndForgetsTheLoad) {
    embedded.AddPicture(kFox, "forest/fox", "fox.png", 16, 16, kRed, kRed);
    UseEmbedded();
    Received<Texture> dropped, later;
    assets.LoadTexture(kFox, Into(dropped));
    // Gives up the only hold before any frame could deliver, and the callback goes with it.
    EXPECT_TRUE(assets.Release(kFox));
    EXPECT_EQ(assets.Holders(kFox), 0);
    assets.WaitUntilIdle();  // the forgotten load has finished, not yet delivered

    // New content, and a new load of it held back until the forgotten result has been
    // through a frame: that result must not stand in for the new one.
    ContentBuilder updated(temp.Path() / "updated", "embedded");
    updated.AddPicture(kFox, "forest/fox", "fox.png", 16, 16, kBlue, kBlue);
    assets.SetCollection(updated.Open());
    Gate gate;
    // The loader holds its own copy of the future and blocks in wait, so the new load is certain
    // to be unfinished during the step below.
    assets.LoadAsync<Texture>(
        kFox,
        [opened = gate.future](const AssetData& data, std::string& error) {
            opened.wait();
            return PngDecoder::Decode(data.files.at(0).bytes, data.name, 64, error);
        },
        Into(later));
    runtime.Step();
    EXPECT_EQ(dropped.calls, 0);
    // Both loads have the same GUID, so a result matched by GUID alone would arrive here, carrying
    // the old red picture.
    EXPECT_EQ(later.calls, 0) << "answered with the forgotten load";
    EXPECT_TRUE(assets.IsLoading(kFox));

    // Must come before Settle, whose WaitUntilIdle would otherwise wait for a worker that is
    // itself waiting for the gate.
    gate.Open();
    Settle();
    EXPECT_EQ(dropped.calls, 0);
    ASSERT_EQ(later.calls, 1);
    ASSERT_TRUE(later.result.Succeeded()) << later.result.error;
    EXPECT_EQ(later.result.asset->GetPixel(8, 8), kBlue);
    EXPECT_EQ(assets.Holders(kFox), 1);
}

TEST_F(AssetSystemTest, AValidCachedCopyIsPreferredAndOtherwiseTheEmbeddedOneIsLoaded) {
    embedded.AddPicture(kFox, "forest/fox", "forest/fox.png", 8, 8, kRed, kRed);
    // With write false the catalogue lists the picture but the folder lacks the file, as it is
    // before a download.
    remote.AddPicture(kFox, "forest/fox", "forest/fox.png", 8, 8, kBlue, kBlue, {}, /*write=*/false);
    UseEmbedded();
    assets.SetCollection(remote.Open());
    ASSERT_NE(assets.Remote(), nullptr);
    const fs::path cached = remote.Root() / "forest/fox.png";

    // Releases before returning, so that each call loads afresh instead of getting the earlier
    // texture. The colour is copied out first, and a failed load gives Clear, which spares a read
    // through a null asset.
    const auto load = [this] {
        Received<Texture> picture;
        assets.LoadTexture(kFox, Into(picture));
        Settle();
        EXPECT_EQ(picture.calls, 1);
        EXPECT_TRUE(picture.result.Succeeded()) << picture.result.error;
        const Color color = picture.result.asset ? picture.result.asset->GetPixel(4, 4) : Color::Clear();
        assets.Release(kFox);
        return color;
    };

    LogCapture log;
    EXPECT_EQ(load(), kRed) << "not downloaded yet";
    EXPECT_TRUE(log.Entries().empty()) << "a file not yet downloaded is no fault";

    // Now the cached file matches its catalogue entry, and its blue wins over the embedded red.
    remote.WriteFile("forest/fox.png");
    EXPECT_EQ(load(), kBlue);

    // A valid PNG, but not the bytes the catalogue lists. Green would mean the check was skipped;
    // red shows that the embedded copy stepped in.
    ContentBuilder::WriteBytes(cached, ContentBuilder::PngBytes(8, 8, kGreen, kGreen));
    EXPECT_EQ(load(), kRed) << "a damaged cached copy is never used";
    const std::vector<std::string> warnings = log.Messages(LogLevel::Warning);
    // The capture covers all three loads, so a single warning also means that the first two logged
    // none.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(std::string("Asset ") + kFox + " ('forest/fox'): the cached copy is not used, file "
                                                              "forest/fox.png: "),
              std::string::npos)
        << warnings[0];
    // The load succeeded as a whole, so the bad cached copy is worth a warning but no error.
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
}

TEST_F(AssetSystemTest, DownloadSizeCountsTheLabelsFilesNotYetValidInTheCache) {
    // The level carries two labels and counts under each. None of the three files is on disk yet.
    remote.AddPicture(kFox, "forest/fox", "forest/fox.png", 32, 32, kRed, kBlue, {"preload"}, false);
    remote.AddJson(kFoxLevel, "forest/level", "forest/level.json", {{"m_id", "fox"}}, {"preload", "forest"}, false);
    remote.AddJson(kWhale, "sea/whale", "sea/whale.json", {{"m_id", "whale"}}, {"sea"}, false);
    const std::uint64_t picture = remote.Bytes("forest/fox.png").size();
    const std::uint64_t level = remote.Bytes("forest/level.json").size();

    std::vector<DownloadSizeResult> sizes;
    std::vector<std::thread::id> threads;
    // The answer comes in a frame, as it does for loads, hence the Settle. Calling back() on an
    // empty vector is undefined, so a missing answer is turned into an error result.
    const auto measure = [&](const std::string& label) {
        assets.DownloadSize(label, [&](const DownloadSizeResult& result) {
            sizes.push_back(result);
            threads.push_back(std::this_thread::get_id());
        });
        Settle();
        EXPECT_FALSE(sizes.empty());
        return sizes.empty() ? DownloadSizeResult{0, "no answer"} : sizes.back();
    };

    EXPECT_NE(measure("preload").error, "") << "no remote collection yet";
    assets.SetCollection(remote.Open());

    EXPECT_EQ(measure("preload").bytes, picture + level);
    EXPECT_EQ(measure("sea").bytes, remote.Bytes("sea/whale.json").size());

    remote.WriteFile("forest/fox.png");
    // The fox is valid in the cache now, so picture + level shrinks to level.
    EXPECT_EQ(measure("preload").bytes, level);

    LogCapture log;
    std::vector<std::uint8_t> damaged = remote.Bytes("forest/level.json");
    // Changes the opening brace and keeps the length, so only the hash gives the damage away.
    damaged[0] = ' ';
    ContentBuilder::WriteBytes(remote.Root() / "forest/level.json", damaged);
    const DownloadSizeResult withDamaged = measure("preload");
    EXPECT_EQ(withDamaged.error, "");
    // A damaged file counts in full, just like a missing one, and does not make the measurement
    // fail.
    EXPECT_EQ(withDamaged.bytes, level);
    ASSERT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
    EXPECT_NE(log.Messages(LogLevel::Warning)[0].find("cached file forest/level.json: its SHA-256 is"),
              std::string::npos);

    // Writing the listed bytes over the damaged ones brings both of the level's labels to 0, while
    // sea, still not written, keeps its size.
    remote.WriteFile("forest/level.json");
    EXPECT_EQ(measure("preload").bytes, 0u);
    EXPECT_EQ(measure("forest").bytes, 0u);
    EXPECT_EQ(measure("sea").bytes, remote.Bytes("sea/whale.json").size());
    for (const std::thread::id thread : threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(AssetSystemTest, CataloguesThatCannotBeTrustedAreNotOpened) {
    LogCapture log;
    std::optional<std::string> missing;
    assets.OpenCollectionAsync(temp.Path() / "nowhere", [&](const std::string& error) { missing = error; });
    Settle();
    ASSERT_TRUE(missing.has_value());
    EXPECT_NE(missing->find("catalogue.json: the file is missing"), std::string::npos) << *missing;

    // A catalogue that is a link, out of its folder or within it, is not followed.
    remote.AddJson(kWhale, "sea/whale", "sea/whale.json", {{"m_id", "whale"}});
    // Writes the catalogue that is then copied and renamed. Both link targets thus have good
    // content, and being a link is the only reason left to refuse them.
    remote.Open();
    fs::create_directories(temp.Path() / "elsewhere");
    fs::copy_file(remote.Root() / "catalogue.json", temp.Path() / "elsewhere/catalogue.json");
    fs::rename(remote.Root() / "catalogue.json", remote.Root() / "catalogue-copy.json");
    // Gathers the errors in the order they occur, so the whole log can be compared with them at
    // the end.
    std::vector<std::string> errors = {*missing};
    for (const fs::path& target : {temp.Path() / "elsewhere/catalogue.json", remote.Root() / "catalogue-copy.json"}) {
        SCOPED_TRACE(target.string());
        // After the rename there is nothing here in the first round, and remove merely returns
        // false. In the second it deletes the first round's link, not the file that link points
        // to.
        fs::remove(remote.Root() / "catalogue.json");
        fs::create_symlink(target, remote.Root() / "catalogue.json");
        // Open logs its error as well as returning it, which the comparison with the log below
        // relies on.
        const AssetCollection::Opened linked = AssetCollection::Open(remote.Root());
        EXPECT_EQ(linked.collection, nullptr);
        EXPECT_NE(linked.error.find("catalogue.json: it is a symbolic link"), std::string::npos) << linked.error;
        errors.push_back(linked.error);
    }

    EXPECT_EQ(log.Messages(LogLevel::Error), errors);
    EXPECT_EQ(assets.Remote(), nullptr);
}

TEST(AssetSystemLifetimeTest, EachRuntimeHasItsOwnSystemAndLoadsInFlightDieWithIt) {
    testing::TempDir temp;
    ContentBuilder content(temp.Path() / "content", "embedded");
    // Adds the last digit to a GUID that is one character short, so i must lie between 0 and 9.
    const auto guid = [](int i) {
        std::string text = "3f2a9c1e-7b6d-4c5e-9f8a-1b2c3d4e5f6";
        text += static_cast<char>('0' + i);
        return text;
    };
    for (int i = 0; i < 8; ++i) content.AddPicture(guid(i), "p", guid(i) + ".png", 256, 256, kRed, kBlue);
    const auto collection = content.Open();
    // Lives outside the block because the callbacks refer to it and it is read once the runtime
    // has gone.
    int calls = 0;
    {
        testing::TestRuntime runtime;
        AssetSystem& assets = runtime->Install<AssetSystem>();
        // A system that is already installed is found again, not replaced.
        EXPECT_EQ(&runtime->FindOrInstall<AssetSystem>(), &assets);
        EXPECT_EQ(AssetSystem::Current(), &assets);
        assets.SetCollection(collection);
        // No frame runs after these calls, so nothing may be delivered, however many of the loads
        // have finished by the time the runtime is destroyed.
        for (int i = 0; i < 8; ++i)
            assets.LoadTexture(guid(i), [&calls](const AssetResult<Texture>&) { ++calls; });
    }  // the runtime goes with its loads running
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(AssetSystem::Current(), nullptr);

    testing::TestRuntime runtime;
    // Nothing carries over from the runtime before; the collection, held by the test itself, can
    // be set again.
    EXPECT_EQ(runtime->Find<AssetSystem>(), nullptr);
    AssetSystem& assets = runtime->Install<AssetSystem>();
    assets.SetCollection(collection);
    // Ends the system's life, so the reference assets must not be used after this.
    runtime->Uninstall<AssetSystem>();
    EXPECT_EQ(runtime->Find<AssetSystem>(), nullptr);
}

}  // namespace
}  // namespace quodra
