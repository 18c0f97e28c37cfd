/*
 * Checks how a relative path is confined to a root folder: the result carries either a resolved
 * path or an error, and a refused path comes back empty. The tests make real links in a temporary
 * tree, because the outcome depends on where a link leads. Confine follows links and judges the
 * place they end at, while ConfineWithoutLinks refuses a path at the link it meets below the root.
 * IsBelow only compares two paths, and is tried on ones that nothing here creates.
 */
#include "platform/assets/AssetPath.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quodra {
namespace {

namespace fs = std::filesystem;

// A content folder and, beside it, a folder it must never reach.
class AssetPathTest : public ::testing::Test {
protected:
    // Both files exist, so the refusal of a link to the outside one cannot be due to a missing
    // target.
    AssetPathTest() {
        temp.Write("content/forest/fox.png", "fox");
        temp.Write("outside/secret.png", "secret");
    }

    fs::path Content() const { return temp.Path() / "content"; }
    // canonical throws when the path does not exist, so this is only for what has been created
    // already.
    fs::path Real(const fs::path& p) const { return fs::canonical(p); }

    testing::TempDir temp;
};

TEST_F(AssetPathTest, CleanPathsResolveBelowTheRootWhetherOrNotTheFileExists) {
    const AssetPath::Confined fox = AssetPath::Confine(Content(), "forest/fox.png");
    ASSERT_TRUE(fox.Ok()) << fox.error;
    EXPECT_EQ(fox.path, Real(Content() / "forest/fox.png"));

    const AssetPath::Confined later = AssetPath::Confine(Content(), "sea/whale/colored.png");
    ASSERT_TRUE(later.Ok()) << later.error;
    // Nothing under sea exists: the root is resolved and the remaining names are appended, hence
    // Real around the root alone.
    EXPECT_EQ(later.path, Real(Content()) / "sea/whale/colored.png");

    // A root reached through a link is fine: it is the resolved root that confines.
    fs::create_directory_symlink(Content(), temp.Path() / "linked-content");
    const AssetPath::Confined viaLink = AssetPath::Confine(temp.Path() / "linked-content", "forest/fox.png");
    ASSERT_TRUE(viaLink.Ok()) << viaLink.error;
    EXPECT_EQ(viaLink.path, fox.path);
}

TEST_F(AssetPathTest, LinksInsideTheRootAreFollowed) {
    fs::create_symlink(Content() / "forest/fox.png", Content() / "alias.png");
    fs::create_directory_symlink(Content() / "forest", Content() / "woods");
    const AssetPath::Confined alias = AssetPath::Confine(Content(), "alias.png");
    ASSERT_TRUE(alias.Ok()) << alias.error;
    // The result is the link's target and not the link's own path, so two routes to one file give
    // the same path.
    EXPECT_EQ(alias.path, Real(Content() / "forest/fox.png"));
    const AssetPath::Confined woods = AssetPath::Confine(Content(), "woods/fox.png");
    ASSERT_TRUE(woods.Ok()) << woods.error;
    EXPECT_EQ(woods.path, alias.path);
}

TEST_F(AssetPathTest, LinksLeadingOutOfTheRootOrNowhereAreRefused) {
    fs::create_symlink(temp.Path() / "outside/secret.png", Content() / "forest/leak.png");
    fs::create_directory_symlink(temp.Path() / "outside", Content() / "escape");
    // A relative target counts from the link's own folder: two steps up from content/forest is the
    // temporary folder, where outside lies.
    fs::create_symlink("../../outside/secret.png", Content() / "forest/relative-leak.png");
    fs::create_symlink(temp.Path() / "outside/new.png", Content() / "forest/dangling.png");
    fs::create_symlink("/etc/passwd", Content() / "passwd.png");

    // In escape/not-there-yet.png the file is missing but the folder link before it is not, so the
    // existing part of a path has to be resolved even then. The last two rows need no link and are
    // refused for their form.
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"forest/leak.png", "leads out of"},
        {"escape/secret.png", "leads out of"},
        {"escape/not-there-yet.png", "leads out of"},
        {"forest/relative-leak.png", "leads out of"},
        {"forest/dangling.png", "leads nowhere"},  // writing through it would land outside
        {"passwd.png", "leads out of"},
        {"../outside/secret.png", "goes up with '..'"},
        {"/etc/passwd", "absolute"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const AssetPath::Confined confined = AssetPath::Confine(Content(), c.path);
        EXPECT_FALSE(confined.Ok());
        EXPECT_TRUE(confined.path.empty());
        EXPECT_NE(confined.error.find(c.reason), std::string::npos) << confined.error;
    }
}

TEST_F(AssetPathTest, WithoutLinksNoLinkIsFollowedNotEvenOneInsideTheRoot) {
    fs::create_symlink(Content() / "forest/fox.png", Content() / "alias.png");
    fs::create_directory_symlink(Content() / "forest", Content() / "woods");
    fs::create_directory_symlink(temp.Path() / "outside", Content() / "escape");
    fs::create_symlink(temp.Path() / "outside/new.png", Content() / "forest/dangling.png");
    fs::create_directory_symlink(Content(), temp.Path() / "linked-content");
    const struct {
        const char* path;
        // For woods/fox.png this is woods, although the file behind it is an ordinary one inside
        // the root.
        const char* link;  // the link named in the refusal; null when the path is accepted
    } cases[] = {
        {"forest/fox.png", nullptr},
        {"sea/whale/colored.png", nullptr},
        {"alias.png", "alias.png"},
        {"woods/fox.png", "woods"},
        {"woods/not-there-yet.png", "woods"},
        {"escape/secret.png", "escape"},
        {"forest/dangling.png", "forest/dangling.png"},
    };
    // The root may itself be a link: only the part below it is checked, and paths and errors are
    // both built on the resolved root.
    for (const fs::path& root : {Content(), temp.Path() / "linked-content"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(root.string() + " " + c.path);
            const AssetPath::Confined confined = AssetPath::ConfineWithoutLinks(root, c.path);
            if (!c.link) {
                ASSERT_TRUE(confined.Ok()) << confined.error;
                EXPECT_EQ(confined.path, Real(Content()) / c.path);
                continue;
            }
            EXPECT_FALSE(confined.Ok());
            EXPECT_TRUE(confined.path.empty());
            EXPECT_EQ(confined.error, "the symbolic link " + (Real(Content()) / c.link).string() + " is not followed");
        }
    }
    // The rule against '..' holds in this variant too.
    EXPECT_NE(AssetPath::ConfineWithoutLinks(Content(), "../outside/secret.png").error.find("goes up"),
              std::string::npos);
}

// Whole names are compared: quodra-other begins with quodra as text but is another folder. A
// trailing slash on the folder makes no difference.
TEST(AssetPathBelowTest, OnlyPathsStrictlyBelowTheFolderCount) {
    EXPECT_TRUE(AssetPath::IsBelow("/cache/quodra", "/cache/quodra/a.png"));
    EXPECT_TRUE(AssetPath::IsBelow("/cache/quodra/", "/cache/quodra/a/b.png"));
    EXPECT_FALSE(AssetPath::IsBelow("/cache/quodra", "/cache/quodra"));
    EXPECT_FALSE(AssetPath::IsBelow("/cache/quodra", "/cache/quodra-other/a.png"));
    EXPECT_FALSE(AssetPath::IsBelow("/cache/quodra", "/cache"));
    EXPECT_FALSE(AssetPath::IsBelow("/cache/quodra", "/etc/passwd"));
}

}  // namespace
}  // namespace quodra
