// The content model as the loader builds it from the test content set, and the checks
// that refuse a broken content.
#include "ContentSet.h"
#include "content/ContentLoader.h"
#include "content/Level.h"
#include "content/PuzzleBoard.h"
#include "content/PuzzleCuttingTypes.h"
#include "content/World.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::ContentSet;

// What a load answered: the object on success, the text of the exception on refusal. The count
// tells a load that has not answered yet (0) from one that answered more than once.
template <class T>
struct Answer {
    std::shared_ptr<const T> object;
    std::string error;
    int count = 0;
};

// Writes the set, opens its collections in a runtime of its own and loads one asset of
// it to its answer; a few frames more show that it answers once.
template <class T>
Answer<T> Load(const ContentSet& content, std::string_view guid) {
    // The files must be on disk before the delivery opens them, so changes to the set have to be
    // made before Load() is called.
    content.Write();
    testing::TestRuntime runtime;
    ContentDelivery& delivery = content.InstallDelivery(runtime, ContentSet::kUnreachableUrl);
    bool opened = false;
    // The string passed to the callback is ignored: here it matters only that Initialize() has
    // answered, since the load below tests the content itself.
    delivery.Initialize([&](const std::string&) { opened = true; });
    EXPECT_TRUE(ContentSet::RunUntil(runtime, [&] { return opened; }));
    ContentLoader loader(delivery.Assets());
    Answer<T> answer;
    // The callback writes into local variables by reference, which works because this function
    // keeps stepping the runtime until the answer has come.
    loader.Load<T>(ContentRef<T>(std::string(guid)), [&](std::shared_ptr<const T> object, std::exception_ptr error) {
        answer.object = std::move(object);
        answer.error = ExceptionMessage(error);
        ++answer.count;
    });
    // Callers may rely on this: code after the Load() call runs before the callback, even when the
    // load is going to fail.
    EXPECT_EQ(answer.count, 0) << "a load never answers inside the call";
    EXPECT_TRUE(ContentSet::RunUntil(runtime, [&] { return answer.count > 0; }));
    // The condition is never true, so this runs exactly five more frames. A second answer arriving
    // in them would raise the count to 2.
    ContentSet::RunUntil(runtime, [] { return false; }, 5);
    EXPECT_EQ(answer.count, 1);
    EXPECT_TRUE(answer.object || !answer.error.empty()) << "a refusal always says why";
    return answer;
}

// The level that the tests below load and change. The GUID is computed from the name, so it equals
// the one ContentSet gave the asset when it added the world "farm".
const std::string kCow = ContentSet::Guid("farm/cow");

// ---------------------------------------------------------------- what loads

TEST(ContentModelTest, LevelContentHasItsPicturesWaypointsAndCutting) {
    // The expected values come from ContentSet::AddLevel(): three line images, four waypoints at
    // the corners of a square starting at (-1, -1), and the cutting type given by name. The
    // decoration and the end animation are absent there, which must load as null and as no value.
    const Answer<LevelContent> answer = Load<LevelContent>(ContentSet(), kCow);
    ASSERT_TRUE(answer.object) << answer.error;
    const LevelContent& level = *answer.object;
    EXPECT_EQ(level.LineImages().size(), 3u);
    ASSERT_EQ(level.LevelTemplate().Waypoints().size(), 4u);
    EXPECT_EQ(level.LevelTemplate().Waypoints()[1], (Vector2{1.0f, -1.0f}));
    EXPECT_EQ(level.PuzzleCuttingType(), PuzzleCuttingTypes::SixPiecePortrait);
    EXPECT_EQ(level.DecorationImage(), nullptr);
    EXPECT_FALSE(level.EndAnimation().has_value());
    for (const auto& sprite : {level.ChipImage(), level.ColorImage(), level.WhiteImage(), level.DottedImage()}) {
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->GetTexture()->Width(), ContentSet::kPictureSide);
    }
    // The coloured picture is given as an object with its own scale.
    EXPECT_FLOAT_EQ(level.ColorImage()->PixelsPerUnit(), 32.0f);
    // This picture is given as a bare GUID, without a scale, so the reader's default applies.
    EXPECT_FLOAT_EQ(level.ChipImage()->PixelsPerUnit(), ContentReader::kDefaultPixelsPerUnit);
    // Each line image is its own picture, in the listed order.
    EXPECT_NE(level.LineImages()[0]->GetTexture(), level.LineImages()[1]->GetTexture());
}

TEST(ContentModelTest, WorldContentListsItsLevelsInPlayOrder) {
    const Answer<WorldContent> answer = Load<WorldContent>(ContentSet(), ContentSet::Guid("farm"));
    ASSERT_TRUE(answer.object) << answer.error;
    std::vector<std::string> ids;
    for (const auto& level : answer.object->Levels()) {
        ids.push_back(level->ID());
        EXPECT_NE(level->WhiteIcon(), nullptr);
        EXPECT_NE(level->CompleteIcon(), nullptr);
    }
    // The order is that of the document, not alphabetical: "hen" stays last although it sorts
    // before "pig".
    EXPECT_EQ(ids, (std::vector<std::string>{"cow", "pig", "hen"}));
    // A world holds only a reference to each level's content. It equals the reference made from
    // the names, so the level can be loaded later from it.
    EXPECT_EQ(answer.object->Levels()[1]->Content(), ContentSet::LevelContentRef("farm", "pig"));
    EXPECT_FLOAT_EQ(answer.object->Transparency(), 0.3f);
    EXPECT_NE(answer.object->EnvironmentBackground(), nullptr);
}

TEST(ContentModelTest, WorldCollectionListsItsWorldsWithTheirColours) {
    // This is the embedded list, so it holds "farm" and "sea" alone. The world "space" is entered
    // in the remote list.
    const Answer<WorldCollection> answer = Load<WorldCollection>(ContentSet(), ContentSet::kEmbeddedWorlds);
    ASSERT_TRUE(answer.object) << answer.error;
    const auto& worlds = answer.object->Worlds();
    ASSERT_EQ(worlds.size(), 2u);
    EXPECT_EQ(worlds[0]->ID(), "farm");
    EXPECT_EQ(worlds[1]->ID(), "sea");
    // The third part of the tint given to "sea", 0.9. It has passed through JSON text and back, so
    // it is compared with a small tolerance.
    EXPECT_NEAR(worlds[1]->TintColor().b, 0.9f, 1e-6f);
    EXPECT_NEAR(worlds[0]->ColorTextBottom().g, 0.8f, 1e-6f);
    EXPECT_EQ(worlds[1]->Content(), ContentSet::WorldContentRef("sea"));
    EXPECT_NE(worlds[0]->IconBackground(), nullptr);
}

TEST(ContentModelTest, AcceptedVariantsOfALevel) {
    struct Case {
        const char* what;
        std::function<void(ContentSet&)> change;
        std::function<void(const LevelContent&)> expect;
    };
    // Every row starts from the valid level "farm/cow", makes one change that must still load, and
    // checks the field it touched.
    const Case cases[] = {
        {"cutting type given by its number",
         [](ContentSet& c) { c.Document(kCow)["puzzleCuttingType"] = 5; },
         [](const LevelContent& l) { EXPECT_EQ(l.PuzzleCuttingType(), PuzzleCuttingTypes::FivePieceLandscapeBottom); }},
        {"optional fields given as null",
         [](ContentSet& c) {
             // An explicit null must count the same as leaving the field out. That holds for
             // optional fields only: a null coloured picture is refused further down.
             c.Document(kCow)["decorationImage"] = nullptr;
             c.Document(kCow)["endAnimation"] = nullptr;
         },
         [](const LevelContent& l) {
             EXPECT_EQ(l.DecorationImage(), nullptr);
             EXPECT_FALSE(l.EndAnimation());
         }},
        {"a decoration and a finale animation",
         [](ContentSet& c) {
             // The decoration takes the chip's GUID, so one picture is used by two fields. Both
             // sprites must then share a single texture.
             c.Document(kCow)["decorationImage"] = c.Document(kCow)["chipImage"];
             c.Document(kCow)["endAnimation"] = ContentSet::Guid("farm/cow/finale");
         },
         [](const LevelContent& l) {
             ASSERT_NE(l.DecorationImage(), nullptr);
             EXPECT_EQ(l.DecorationImage()->GetTexture(), l.ChipImage()->GetTexture());
             EXPECT_EQ(l.EndAnimation(), ContentRef<AnimationTemplate>(ContentSet::Guid("farm/cow/finale")));
         }},
        {"one line image and two waypoints",
         [](ContentSet& c) {
             nlohmann::json& level = c.Document(kCow);
             // array() is spelled out so that the single element stays a list of one. The
             // reference to the level's document stays good here because nothing is added to the
             // set meanwhile.
             level["lineImages"] = nlohmann::json::array({level["lineImages"][0]});
             // Two waypoints go with one line image, which is the smallest level that keeps the
             // rule of one more waypoint than line images.
             level["levelTemplate"]["waypoints"] = {{0.0, 0.0}, {1.0, 1.0}};
         },
         [](const LevelContent& l) {
             EXPECT_EQ(l.LineImages().size(), 1u);
             EXPECT_EQ(l.LevelTemplate().Waypoints().size(), 2u);
         }},
        {"a white picture opaque only at one pixel, in upper-case GUIDs",
         [](ContentSet& c) {
             std::string guid = c.Document(kCow)["whiteImage"];
             // The cast to unsigned char comes first because toupper() has undefined behaviour for
             // a negative char. Digits and hyphens pass through unchanged, so only the letters a
             // to f of the GUID differ.
             for (char& ch : guid) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
             c.Document(kCow)["whiteImage"] = guid;
         },
         [](const LevelContent& l) { EXPECT_NE(l.WhiteImage(), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh set for each row, so that one row's change cannot help or spoil the next.
        ContentSet content;
        c.change(content);
        const Answer<LevelContent> answer = Load<LevelContent>(content, kCow);
        // ASSERT_TRUE leaves the whole test at the first variant refused, as expect() needs an
        // object. The trace above names the row.
        ASSERT_TRUE(answer.object) << answer.error;
        c.expect(*answer.object);
    }
}

// ---------------------------------------------------------------- what is refused

struct Refusal {
    // One way to break an asset, and the pieces of text the refusal must contain. The pieces are
    // searched for separately, so their order and the words between them are free.
    const char* what;
    std::function<void(ContentSet&)> change;
    std::vector<std::string> mentions;  // besides the asset itself
};

// Each change made alone to a fresh set; the asset's load must then be refused with a
// message naming the asset (its GUID and, when listed, its name) and the reason.
template <class T>
void ExpectRefused(const std::string& name, const std::vector<Refusal>& refusals, bool listed = true) {
    // The GUID is computed from the name, so the caller names the asset only once and the change
    // function must edit the asset of that same name.
    const std::string guid = ContentSet::Guid(name);
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        ContentSet content;
        refusal.change(content);
        const Answer<T> answer = Load<T>(content, guid);
        EXPECT_EQ(answer.object, nullptr);
        EXPECT_NE(answer.error.find(guid), std::string::npos) << answer.error;
        // The name is known only from the collection's listing. For an asset taken out of the
        // collection the message can give the GUID alone, and callers pass false.
        if (listed) {
            EXPECT_NE(answer.error.find("'" + name + "'"), std::string::npos) << answer.error;
        }
        for (const std::string& mention : refusal.mentions)
            EXPECT_NE(answer.error.find(mention), std::string::npos) << "'" << mention << "' in: " << answer.error;
    }
}

// Copies the characters alone, with no terminating zero, so the file holds exactly the text given.
std::vector<std::uint8_t> Text(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ContentModelTest, BrokenLevelsAreRefusedSayingWhy) {
    // Only the fourth part, alpha, counts for the white picture: "clear" is white in its colour
    // parts and is still refused as transparent when it fills the whole picture.
    const Color opaque{1, 0, 0, 1};
    const Color clear{1, 1, 1, 0};
    const std::string picture = ContentSet::Guid("farm/cow/chip");
    // The level starts with 3 line images and 4 waypoints, so erasing waypoint 3 leaves 3 against
    // 3 and appending one makes 5 against 3. Rows about an unreadable picture expect that
    // picture's GUID besides the level's, since the level alone would not say which file to mend.
    // The row "listed as another type" changes the listing and leaves the JSON intact, so the
    // listed type alone is enough to refuse it.
    ExpectRefused<LevelContent>(
        "farm/cow",
        {
            {"a waypoint short", [](ContentSet& c) { c.Document(kCow)["levelTemplate"]["waypoints"].erase(3); },
             {"3 waypoints and 3 line images", "one more waypoint than line images"}},
            {"a waypoint too many",
             [](ContentSet& c) { c.Document(kCow)["levelTemplate"]["waypoints"].push_back({0.0, 2.0}); },
             {"5 waypoints and 3 line images"}},
            {"no line image",
             [](ContentSet& c) {
                 // Both lists change together: no line image and one waypoint still satisfy the
                 // rule of one more waypoint, so only the rule of at least one line image can
                 // refuse this level.
                 c.Document(kCow)["lineImages"] = nlohmann::json::array();
                 c.Document(kCow)["levelTemplate"]["waypoints"] = {{0.0, 0.0}};
             },
             {"at least one line image"}},
            {"a coloured picture that is not square",
             [=](ContentSet& c) { c.SetPicture(ContentSet::Guid("farm/cow/color"), 16, 12, opaque, opaque); },
             {"16x12", "square"}},
            {"a picture that is no PNG", [=](ContentSet& c) { c.SetBytes(picture, Text("not a picture")); },
             {"a picture cannot be read", picture}},
            {"a picture no collection lists", [=](ContentSet& c) { c.Remove(picture); },
             {"a picture cannot be read", picture}},
            {"a picture that is another kind of asset",
             [](ContentSet& c) { c.Document(kCow)["chipImage"] = ContentSet::Guid("farm/pig"); },
             {"a picture cannot be read", ContentSet::Guid("farm/pig")}},
            {"a white picture transparent everywhere",
             [=](ContentSet& c) { c.SetPicture(ContentSet::Guid("farm/cow/white"), 16, 16, clear, clear); },
             {"white picture", "transparent everywhere"}},
            {"an unknown cutting type", [](ContentSet& c) { c.Document(kCow)["puzzleCuttingType"] = "Diagonal"; },
             {"'puzzleCuttingType' \"Diagonal\" is not a cutting type"}},
            {"a cutting number above 5", [](ContentSet& c) { c.Document(kCow)["puzzleCuttingType"] = 6; },
             {"'puzzleCuttingType' 6 is not a cutting type"}},
            {"a negative cutting number", [](ContentSet& c) { c.Document(kCow)["puzzleCuttingType"] = -1; },
             {"'puzzleCuttingType' -1 is not a cutting type"}},
            {"no cutting type", [](ContentSet& c) { c.Document(kCow).erase("puzzleCuttingType"); },
             {"the field 'puzzleCuttingType' is missing"}},
            {"no dotted picture", [](ContentSet& c) { c.Document(kCow).erase("dottedImage"); },
             {"the field 'dottedImage' is missing"}},
            {"a null coloured picture", [](ContentSet& c) { c.Document(kCow)["colorImage"] = nullptr; },
             {"the field 'colorImage' is missing"}},
            {"no waypoints", [](ContentSet& c) { c.Document(kCow)["levelTemplate"].erase("waypoints"); },
             {"the field 'waypoints' is missing"}},
            {"line images that are no list", [](ContentSet& c) { c.Document(kCow)["lineImages"] = "lines"; },
             {"'lineImages' must be an array"}},
            {"a picture named by file", [](ContentSet& c) { c.Document(kCow)["chipImage"] = "chip.png"; },
             {"'chipImage' must be an asset GUID"}},
            {"a waypoint that is no point",
             [](ContentSet& c) { c.Document(kCow)["levelTemplate"]["waypoints"][2] = {1.0}; },
             {"waypoint 2 must be a point"}},
            {"listed as another type", [](ContentSet& c) { c.SetType(kCow, "WorldContent"); },
             {"not a LevelContent"}},
            {"a file that is no JSON", [](ContentSet& c) { c.SetBytes(kCow, Text("{\"chipImage\": ")); },
             {"not valid JSON"}},
        });
}

TEST(ContentModelTest, ALevelNoCollectionListsIsRefusedByItsGuid) {
    // No reason is listed for this row, and the last argument is false: with the asset out of the
    // collection, just its GUID is looked for in the message.
    ExpectRefused<LevelContent>("farm/cow", {{"unlisted", [](ContentSet& c) { c.Remove(kCow); }, {}}}, false);
}

TEST(ContentModelTest, BrokenWorldsAndCollectionsAreRefusedSayingWhy) {
    // The levels are "cow", "pig" and "hen", so renaming number 2 to "cow" clashes with number 0.
    // The changes are made to the world's own document, and the levels' content files stay valid.
    ExpectRefused<WorldContent>(
        "farm",
        {
            {"a level id used twice",
             [](ContentSet& c) { c.Document(ContentSet::Guid("farm"))["levels"][2]["id"] = "cow"; },
             {"the level id 'cow' is used twice"}},
            {"an empty level id",
             [](ContentSet& c) { c.Document(ContentSet::Guid("farm"))["levels"][0]["id"] = ""; },
             {"empty id"}},
            {"a transparency above 1",
             [](ContentSet& c) { c.Document(ContentSet::Guid("farm"))["transparency"] = 1.5; },
             {"transparency must be from 0 to 1"}},
            {"a level without its content",
             [](ContentSet& c) { c.Document(ContentSet::Guid("farm"))["levels"][1].erase("content"); },
             {"the field 'content' is missing"}},
        });
    // The same checks one step up, on the embedded list, where world 0 is "farm" and world 1 is
    // "sea".
    ExpectRefused<WorldCollection>(
        "embedded/worlds",
        {
            {"a world id used twice",
             [](ContentSet& c) { c.Document(ContentSet::kEmbeddedWorlds)["worlds"][1]["id"] = "farm"; },
             {"the world id 'farm' is used twice"}},
            {"a colour part above 1",
             [](ContentSet& c) {
                 // Four parts, so the shape is right and only the range can fail: the second part
                 // is 2.0.
                 c.Document(ContentSet::kEmbeddedWorlds)["worlds"][0]["tintColor"] = {1.0, 2.0, 0.0, 1.0};
             },
             {"'tintColor' has a part outside 0 to 1"}},
            {"a colour of three parts",
             [](ContentSet& c) {
                 // All three values are in range, so what is refused is the missing fourth part.
                 c.Document(ContentSet::kEmbeddedWorlds)["worlds"][0]["colorTextTop"] = {1.0, 1.0, 1.0};
             },
             {"'colorTextTop' must be a colour"}},
            {"listed as a plain data asset", [](ContentSet& c) { c.SetType(ContentSet::kEmbeddedWorlds, "Data"); },
             {"not a WorldCollection"}},
        });
}

nlohmann::json Spots(const std::vector<std::string>& names) {
    // Starts as an explicit empty array, so that no names give a list of length 0 and not a null,
    // and the board is refused for having "0 starting spots".
    nlohmann::json spots = nlohmann::json::array();
    float x = 0.0f;
    // The spots stand in a row one unit apart: the first at (0, 0.5), the second at (1, 0.5), the
    // third at (2, 0.5). A position thus tells which entry it came from. The pairs whose first
    // part is a string become an object, while {x++, 0.5} becomes an array.
    for (const std::string& name : names) spots.push_back({{"name", name}, {"position", {x++, 0.5}}});
    return {{"spots", spots}};
}

TEST(ContentModelTest, APuzzleBoardHasItsSixStartingSpots) {
    ContentSet content;
    // The standard set has no board, so one is added. The last name, "TopSpot", shows that "Spot"
    // may stand anywhere in a name, not only at its start.
    const std::string board = content.AddData(ContentSet::Collection::Embedded, "board", "PuzzleBoard",
                                              Spots({"Spot1", "Spot2", "Spot3", "Spot4", "Spot5", "TopSpot"}));
    const Answer<PuzzleBoard> answer = Load<PuzzleBoard>(content, board);
    ASSERT_TRUE(answer.object) << answer.error;
    ASSERT_EQ(answer.object->Spots().size(), 6u);
    EXPECT_EQ(answer.object->Spots()[5].name, "TopSpot");
    // The third spot, at x = 2 by the counting in Spots(), so the positions have stayed with their
    // names.
    EXPECT_EQ(answer.object->Spots()[2].position, (Vector2{2.0f, 0.5f}));
}

TEST(ContentModelTest, BrokenPuzzleBoardsAreRefusedSayingWhy) {
    auto withBoard = [](nlohmann::json document) {
        // The document is captured by value because the returned function runs later, inside
        // ExpectRefused(), when the parameter no longer exists.
        return [document](ContentSet& c) {
            c.AddData(ContentSet::Collection::Embedded, "board", "PuzzleBoard", document);
        };
    };
    // Six valid names keep the other two rules satisfied, so the missing position of the fifth
    // spot is the only reason left to refuse the board.
    nlohmann::json noPosition = Spots({"Spot1", "Spot2", "Spot3", "Spot4", "Spot5", "Spot6"});
    noPosition["spots"][4].erase("position");
    // Each change adds the board itself, under the same name that ExpectRefused() turns into the
    // GUID to load. The row with five spots uses good names, so it fails by number alone, and the
    // rows with a bad name have six spots, so they fail by name alone.
    ExpectRefused<PuzzleBoard>(
        "board",
        {
            {"five spots", withBoard(Spots({"Spot1", "Spot2", "Spot3", "Spot4", "Spot5"})),
             {"5 starting spots; it needs at least 6"}},
            {"no spot", withBoard(Spots({})), {"0 starting spots"}},
            {"a spot not named as one", withBoard(Spots({"Spot1", "Spot2", "Spot3", "Corner", "Spot5", "Spot6"})),
             {"the spot 'Corner' must have \"Spot\" in its name"}},
            {"names are case sensitive", withBoard(Spots({"Spot1", "Spot2", "Spot3", "spot4", "Spot5", "Spot6"})),
             {"'spot4'"}},
            {"a spot without its position", withBoard(noPosition), {"the position of a spot must be a point"}},
        });
}

// ---------------------------------------------------------------- cutting types

TEST(PuzzleCuttingTypesTest, NamesValuesAndPieceCountsAgree) {
    struct Case {
        PuzzleCuttingTypes type;
        std::string_view name;
        int pieces;
    };
    const Case cases[] = {
        {PuzzleCuttingTypes::SixPiecePortrait, "SixPiecePortrait", 6},
        {PuzzleCuttingTypes::SixPieceLandscape, "SixPieceLandscape", 6},
        {PuzzleCuttingTypes::FivePiecePortraitLeft, "FivePiecePortraitLeft", 5},
        {PuzzleCuttingTypes::FivePiecePortraitRight, "FivePiecePortraitRight", 5},
        {PuzzleCuttingTypes::FivePieceLandscapeTop, "FivePieceLandscapeTop", 5},
        {PuzzleCuttingTypes::FivePieceLandscapeBottom, "FivePieceLandscapeBottom", 5},
    };
    // Counts along with the rows, so the order of the table is part of the test: a row moved or
    // inserted in the middle would shift the numbers expected after it.
    std::int64_t value = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Content files store the numbers: they are fixed, 0 to 5 in this order.
        EXPECT_EQ(static_cast<std::int64_t>(c.type), value);
        // Number and name are each converted in both directions, so a type added to one conversion
        // and forgotten in the other would be noticed once it has a row here.
        EXPECT_EQ(PuzzleCuttingTypeFromValue(value), c.type);
        EXPECT_EQ(PuzzleCuttingTypeName(c.type), c.name);
        EXPECT_EQ(PuzzleCuttingTypeFromName(c.name), c.type);
        EXPECT_EQ(PuzzlePieceCount(c.type), c.pieces);
        ++value;
    }
}

TEST(PuzzleCuttingTypesTest, UnknownNamesAndNumbersAreNone) {
    // The values just outside 0 to 5, and one too large for 32 bits: 1 << 40 cut down to 32 bits
    // would be 0 and pass for SixPiecePortrait.
    for (const std::int64_t value : {std::int64_t{-1}, std::int64_t{6}, std::int64_t{1} << 40})
        EXPECT_EQ(PuzzleCuttingTypeFromValue(value), std::nullopt) << value;
    // The match must be exact: neither a different case nor a trailing space is forgiven.
    for (const std::string_view name : {"", "sixpieceportrait", "SixPiecePortrait ", "Diagonal"})
        EXPECT_EQ(PuzzleCuttingTypeFromName(name), std::nullopt) << "'" << name << "'";
    // A value outside the named ones can still arise from a cast, and it gives an empty name.
    EXPECT_EQ(PuzzleCuttingTypeName(static_cast<PuzzleCuttingTypes>(6)), "");
}

}  // namespace
}  // namespace quodra
