// The game fetching its downloadable worlds from the address given on its command line,
// served by a real nginx on 127.0.0.1.
#include "ContentBuilder.h"
#include "content/ContentIds.h"
#include "NginxHttpServer.h"
#include "platform/assets/RemoteContentConfig.h"
#include "platform/core/Color.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace quodra {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// One world behind the "preload" label, published as a static host lays it out.
void PublishRemoteWorld(const fs::path& site) {
    const fs::path folder = site / std::string(RemoteContentConfig::kProductionBucketId) / "latest";
    testing::ContentBuilder remote(folder, "remote");
    const std::string card = "9a1b2c3d-4e5f-4a6b-8c7d-0e1f2a3b4c5d";
    remote.AddPicture(card, "space/card", "space/card.png", 64, 64, Color::FromBytes(30, 40, 120), Color::White(),
                      {"preload"});
    const nlohmann::json worlds = {
        {"worlds",
         {{{"id", "space"},
           {"tintColor", {1.0, 0.8, 0.2, 1.0}},
           {"colorTextTop", {1.0, 1.0, 1.0, 1.0}},
           {"colorTextBottom", {0.6, 0.8, 1.0, 1.0}},
           {"iconBackground", card},
           {"content", "1f2e3d4c-5b6a-4978-8a9b-0c1d2e3f4a5b"}}}}};
    const std::string text = worlds.dump();
    remote.AddFile(std::string(ContentIds::kRemoteWorlds), "worlds", "WorldCollection", "worlds.json",
                   std::vector<std::uint8_t>(text.begin(), text.end()), {"preload"});
    remote.Open();
}

TEST(GameContentTest, TheGameDownloadsItsRemoteWorldsFromTheContentUrl) {
    testing::TempDir dir;
    PublishRemoteWorld(dir.Path() / "site");
    testing::NginxHttpServer nginx(dir.Path() / "site", dir.Path() / "nginx");
    ASSERT_TRUE(nginx.Running()) << nginx.Error();

    const fs::path data = dir.Path() / "data";
    const fs::path log = dir.Path() / "game.log";
    // Paced frames (no fixed step), as a player's. The run is stopped once the preload has
    // ended (its files and catalogue are in the cache by then); the frame count, about
    // five minutes, only ends a hung run.
    testing::GameProcess game;
    ASSERT_TRUE(game.Start("--headless --frames 18000 --data-dir '" + data.string() + "' --log-file '" + log.string() +
                           "' --content-url " + nginx.Url()))
        << game.Output();
    const bool ended = game.WaitForOutput("[DP]\u00a0Preloading finished.");
    const testing::GameProcess::Result run = game.Stop();
    ASSERT_TRUE(ended) << run.output << "\nnginx says:\n" << nginx.ErrorLog();
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("Fetching: " + nginx.Url() + "/"), std::string::npos) << text;
    EXPECT_NE(text.find("[DP]\u00a0Preloading finished."), std::string::npos) << text;
    EXPECT_NE(text.find("label 'preload': 2 files fetched"), std::string::npos) << text;
    EXPECT_EQ(text.find("error:"), std::string::npos) << text;
    // The cache keeps the verified collection for the next, maybe offline, start.
    const fs::path cache = data / "cache" / "remote";
    EXPECT_TRUE(fs::exists(cache / "catalogue.json"));
    EXPECT_TRUE(fs::exists(cache / "worlds.json"));
    EXPECT_TRUE(fs::exists(cache / "space/card.png"));
}

TEST(GameContentTest, AContentUrlThatIsNotAWebAddressIsRefusedBeforeTheGameStarts) {
    testing::TempDir dir;
    testing::GameProcess game;
    const testing::GameProcess::Result run =
        game.Run("--headless --frames 1 --data-dir '" + dir.Path().string() + "' --content-url file:///etc");
    EXPECT_EQ(run.status, 2) << run.output;
}

}  // namespace
}  // namespace quodra
