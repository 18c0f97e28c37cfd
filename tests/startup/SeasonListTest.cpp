/*
 * Checks the list of seasonal themes from both ends: small JSON documents written here, and the
 * content baked by the build. The handwritten ones go straight through SeasonList::Read, once for
 * a good list and once for each way of breaking it. The baked one goes through the content loader
 * and is compared entry by entry with its JSON source, after which each theme's pictures are
 * loaded as the splash would load them. The baked test needs the content to be built first and
 * says so if it is not.
 */
#include "startup/SeasonList.h"

#include "platform/anim/AnimationTemplate.h"
#include "startup/SeasonLook.h"

#include "content/ContentError.h"
#include "content/ContentLoader.h"
#include "content/ContentReader.h"
#include "platform/assets/AssetSystem.h"
#include "platform/assets/ContentDelivery.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "support/ContentLoadRig.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quodra {
namespace {

using Json = nlohmann::json;

// Four different ids, so that a picture read from the wrong field would show in the comparison.
constexpr const char* kLogo = "11111111-2222-3333-4444-555555555555";
constexpr const char* kBackground = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
constexpr const char* kScenery = "0a0a0a0a-1b1b-2c2c-3d3d-4e4e4e4e4e4e";
constexpr const char* kMascot = "99999999-8888-7777-6666-555555555555";

// The smallest theme the list accepts in first place: no dates, scenery or mascot. The other
// documents are made by adding to this one or taking from it.
Json Everyday() { return {{"id", "everyday"}, {"logo", kLogo}, {"background", kBackground}}; }

// The dates are plain JSON rather than a date type so that a case can pass a broken one: {20, 12}
// becomes the array [20, 12], {1} an array of one number, and nullptr a JSON null.
Json Dated(const char* id, Json start, Json end) {
    Json theme = Everyday();
    theme["id"] = id;
    theme["start"] = std::move(start);
    theme["end"] = std::move(end);
    return theme;
}

TEST(SeasonListTest, ThemesKeepTheirOrderDatesAndReferences) {
    Json christmas = Dated("christmas", {20, 12}, {27, 12});
    christmas["scenery"] = kScenery;
    christmas["mascot"] = kMascot;
    const Json document = {{"seasons", {Everyday(), christmas}}};
    ContentReader reader("seasons");  // the pass that collects pictures: sprites read as null
    const std::shared_ptr<const SeasonList> list = SeasonList::Read(document, reader);
    ASSERT_EQ(list->Seasons().size(), 2u);
    EXPECT_EQ(list->Seasons()[0]->ID(), "everyday");
    // No mascot was given, so the optional is empty rather than holding an empty reference.
    EXPECT_FALSE(list->Seasons()[0]->PandaAnimation().has_value());
    const SeasonContent& dated = *list->Seasons()[1];
    EXPECT_EQ(dated.ID(), "christmas");
    // The day comes first in the array: [20, 12] is 20 December.
    EXPECT_EQ(dated.StartDate().day, 20);
    EXPECT_EQ(dated.StartDate().month, 12);
    EXPECT_EQ(dated.EndDate().day, 27);
    EXPECT_EQ(dated.EndDate().month, 12);
    ASSERT_TRUE(dated.PandaAnimation().has_value());
    EXPECT_EQ(dated.PandaAnimation()->AssetGUID(), kMascot);
    // The pictures are named, not loaded with the list: only the theme shown loads them.
    EXPECT_TRUE(reader.TextureGuids().empty());
    EXPECT_EQ(dated.Logo().texture, kLogo);
    EXPECT_EQ(dated.Background().texture, kBackground);
    ASSERT_TRUE(dated.Scenery().has_value());
    EXPECT_EQ(dated.Scenery()->texture, kScenery);
    EXPECT_FALSE(list->Seasons()[0]->Scenery().has_value());
}

// Each document departs from a good list in one respect, so the message can only be about that.
// The message is compared whole; rewording one in the reader means changing it here too.
TEST(SeasonListTest, BrokenListsAreRefusedSayingWhy) {
    Json noId = Everyday();
    noId["id"] = "";
    Json noLogo = Everyday();
    noLogo.erase("logo");
    struct Case {
        const char* name;
        Json document;
        const char* reason;
    };
    const Case cases[] = {
        {"no themes", {{"seasons", Json::array()}}, "seasons: the list holds no theme; the everyday one comes first"},
        {"an empty id", {{"seasons", {noId}}}, "seasons: a theme has an empty id"},
        {"a repeated id", {{"seasons", {Everyday(), Dated("everyday", {1, 2}, {3, 2})}}},
         "seasons: the theme id 'everyday' is used twice"},
        {"a dated theme with no end", {{"seasons", {Everyday(), Dated("x", {1, 2}, nullptr)}}},
         "seasons: the theme 'x' needs a start and an end"},
        {"a date that is one number", {{"seasons", {Everyday(), Dated("x", {1}, {3, 2})}}},
         "seasons: the theme 'x' has a start that is not [day, month]"},
        {"month 13", {{"seasons", {Everyday(), Dated("x", {1, 2}, {1, 13})}}},
         "seasons: the theme 'x' has the end 1/13, not a day of a month"},
        {"day 0", {{"seasons", {Everyday(), Dated("x", {0, 2}, {1, 3})}}},
         "seasons: the theme 'x' has the start 0/2, not a day of a month"},
        {"day 32", {{"seasons", {Everyday(), Dated("x", {32, 1}, {1, 3})}}},
         "seasons: the theme 'x' has the start 32/1, not a day of a month"},
        {"no logo", {{"seasons", {noLogo}}}, "seasons: the field 'logo' is missing"},
    };
    for (const Case& c : cases) {
        ContentReader reader("seasons");
        // An accepted document is recorded as a failure without leaving the loop, so the remaining
        // cases still run. Only ContentError is caught; another exception would end the test.
        try {
            SeasonList::Read(c.document, reader);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const ContentError& error) {
            EXPECT_EQ(std::string(error.what()), c.reason) << c.name;
        }
    }
}

// The build's own bake, loaded as the game loads content: every authored theme, in the
// order of content/seasons/seasons.json, with its pictures.
TEST(SeasonListTest, TheBakedThemesLoadThroughTheGamesLoader) {
    namespace fs = std::filesystem;
    const fs::path embedded = fs::path(QUODRA_TEST_ASSETS_DIR) / "content";
    ASSERT_TRUE(fs::exists(embedded / "catalogue.json")) << "the build bakes the content before the tests";
    Json sources;
    // The authored file is a bare array, while the documents above wrap theirs in a "seasons"
    // field.
    std::ifstream(fs::path(QUODRA_CONTENT_SOURCE_DIR) / "seasons" / "seasons.json") >> sources;
    ASSERT_TRUE(sources.is_array() && !sources.empty());

    // Declared before the rig, which is given a path inside it, so the directory is removed only
    // after the rig has gone.
    testing::TempDir cache;
    testing::ContentLoadRig rig(embedded, cache.Path() / "remote");
    ASSERT_EQ(rig.OpenError(), "");
    const testing::Loaded<SeasonList> loaded = rig.Load<SeasonList>(std::string(SeasonList::kGuid));
    const std::shared_ptr<const SeasonList>& list = loaded.object;
    ASSERT_TRUE(list) << loaded.error;
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(list->Seasons().size(), sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Json& source = sources[i];
        const SeasonContent& season = *list->Seasons()[i];
        SCOPED_TRACE(season.ID());
        EXPECT_EQ(season.ID(), source["id"].get<std::string>());
        // The first entry is the everyday theme, which needs no dates, so there may be nothing in
        // the source to compare with. Later entries must have both: index 0 is the day and index 1
        // the month.
        if (i > 0) {
            EXPECT_EQ(season.StartDate().day, source["start"][0].get<int>());
            EXPECT_EQ(season.StartDate().month, source["start"][1].get<int>());
            EXPECT_EQ(season.EndDate().day, source["end"][0].get<int>());
            EXPECT_EQ(season.EndDate().month, source["end"][1].get<int>());
        }
        // Scenery is optional and has to follow the source, while a mascot is expected of every
        // shipped theme, the everyday one included.
        EXPECT_EQ(season.Scenery().has_value(), source.contains("scenery"));
        EXPECT_TRUE(season.PandaAnimation().has_value());
        // The splash's look of every shipped theme loads whole.
        SeasonLook look(rig.Delivery().Assets());
        bool ready = false;
        // The callback writes to a local by reference, so the wait below has to finish within this
        // round. The pictures are read from the look afterwards and not from the callback's
        // argument.
        look.Load(season, SeasonLook::Use::Splash, [&](const SeasonLook::Pictures&) { ready = true; });
        EXPECT_FALSE(ready);  // never inside the call
        ASSERT_TRUE(rig.RunUntil([&] { return ready; }));
        const SeasonLook::Pictures& pictures = look.Loaded();
        ASSERT_NE(pictures.background, nullptr);
        EXPECT_EQ(pictures.background->Width(), 2048);
        EXPECT_EQ(pictures.background->Height(), 1152);
        EXPECT_NE(pictures.logo, nullptr);
        // Compared as two booleans: a theme without scenery must yield null, not merely be allowed
        // to.
        EXPECT_EQ(pictures.scenery != nullptr, source.contains("scenery"));
        ASSERT_NE(pictures.mascot, nullptr);
        // The splash plays Hello and then stays on Idle, so the mascot's data must hold both under
        // exactly these names.
        EXPECT_NE(pictures.mascot->FindAnimation("Hello"), nullptr);
        EXPECT_NE(pictures.mascot->FindAnimation("Idle"), nullptr);
    }
    // Given back after the loop, since every round reads its season through the list.
    EXPECT_TRUE(rig.Loader().Release(SeasonList::kGuid));
}

}  // namespace
}  // namespace quodra
