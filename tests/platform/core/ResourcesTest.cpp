/*
 * Checks that a resource name turns into the text of a JSON file under the root folder, and that
 * missing files and paths leading out of that folder both give nullopt.
 */
#include "platform/core/Resources.h"

#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace quodra {
namespace {

// Resources live in <temp>/res; a file beside that folder must stay out of reach.
class ResourcesTest : public ::testing::Test {
protected:
    // Order matters: root is built from dir, and runtime from root.
    testing::TempDir dir;
    const std::filesystem::path root = dir.Path() / "res";
    testing::TestRuntime runtime{root};

    void SetUp() override {
        dir.Write("res/Greeting.json", R"({"text":"hello"})");
        dir.Write("res/levels/One.json", "[1]");
        dir.Write("Secret.json", "{}");
    }
};

TEST_F(ResourcesTest, LoadsTheTextOfANamedResource) {
    EXPECT_EQ(Resources::Root(), root);
    EXPECT_EQ(Resources::LoadText("Greeting"), std::optional<std::string>(R"({"text":"hello"})"));
    EXPECT_EQ(Resources::LoadText("levels/One"), std::optional<std::string>("[1]"));
}

TEST_F(ResourcesTest, MissingResourceGivesNothing) {
    EXPECT_EQ(Resources::LoadText("Nope"), std::nullopt);
    EXPECT_EQ(Resources::LoadText("Greeting.json"), std::nullopt);  // the name has no extension
    EXPECT_EQ(Resources::LoadText(""), std::nullopt);
}

TEST_F(ResourcesTest, NamesThatLeaveTheFolderAreRefused) {
    // Secret.json does exist there, so nullopt here means refused and not missing.
    EXPECT_EQ(Resources::LoadText("../Secret"), std::nullopt);
    // Goes down into a real folder first, so looking for a leading ".." would not catch it.
    EXPECT_EQ(Resources::LoadText("levels/../../Secret"), std::nullopt);
    EXPECT_EQ(Resources::LoadText((dir.Path() / "Secret").string()), std::nullopt);
}

}  // namespace
}  // namespace quodra
