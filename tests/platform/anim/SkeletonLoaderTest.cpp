/*
 * Checks the way of a skeleton from JSON to a usable template. The reader validates a document and
 * converts it to ordered, indexed data; the loader takes an asset's files, reads the JSON and
 * joins the decoded part pictures to it; the asset system runs that load on workers and hands over
 * the result in a frame. Valid supplies the good document for each stage, and the refusal tests
 * spoil it or its asset and compare the message, so error wording is fixed here too. A change to
 * Valid shifts the indexes, names and sizes expected throughout.
 */
#include "platform/anim/SkeletonLoader.h"

#include "AnimTestSupport.h"
#include "platform/anim/SkeletonReader.h"
#include "platform/assets/ContentBuilder.h"
#include "platform/assets/FileVerifier.h"
#include "platform/assets/Sha256.h"
#include "platform/render/Texture.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quodra {
namespace {

using nlohmann::json;
using testing::ContentBuilder;

// A valid skeleton: two parts, one shared by two slots, and one animation per kind of track.
json Valid() {
    // The bones stand child first on purpose of the ordering check: reading must resolve a parent
    // listed later. The shadow gives no order, and it shares body.png with the body, so three
    // slots make two parts. Each call parses anew, so a caller may alter its copy freely.
    return json::parse(R"({
      "version": 1, "pixelsPerUnit": 100, "imageScale": 2,
      "bones": [
        {"name": "arm", "parent": "body", "x": 40, "rotation": 10},
        {"name": "body", "parent": "root", "y": 50},
        {"name": "root"}
      ],
      "slots": [
        {"name": "arm", "bone": "arm", "part": "arm.png", "pivot": [0, 0.5], "order": 2},
        {"name": "body", "bone": "body", "part": "body.png", "order": 1},
        {"name": "shadow", "bone": "root", "part": "body.png", "color": [0, 0, 0, 0.3]}
      ],
      "animations": [
        {"name": "Wave", "bones": {"arm": {
           "rotate": [{"time": 0, "angle": 0, "curve": "easeInOut"}, {"time": 0.5, "angle": 40}],
           "translate": [{"time": 0, "x": 0, "y": 0}],
           "scale": [{"time": 0.25, "x": 1.2, "y": 1.2, "curve": [0.2, 0, 0.8, 1]}]}}},
        {"name": "Fade", "duration": 2, "slots": {"shadow": {"color": [{"time": 1, "color": [0, 0, 0, 0]}]}}}
      ],
      "defaultAnimation": "Fade", "repeatCount": 3
    })");
}

TEST(SkeletonReaderTest, AValidSkeletonReadsIntoOrderedBonesSlotsAndParts) {
    const SkeletonReader::Result read = SkeletonReader::Read(Valid(), ".png");
    ASSERT_TRUE(read.Ok()) << read.Error();
    const SkeletonData& data = *read.data;
    ASSERT_EQ(data.bones.size(), 3u);
    // Parents become indexes into the bones as listed: the arm's is 1, the body, and the body's is
    // 2, the root. The list itself is not rearranged; boneOrder carries the order for working out
    // poses.
    EXPECT_EQ(data.bones[0].parent, 1);
    EXPECT_EQ(data.bones[1].parent, 2);
    EXPECT_EQ(data.boneOrder, (std::vector<int>{2, 1, 0})) << "parents before children";
    // 40 design pixels at 100 to the unit make 0.4. The imageScale of 2 plays no part in
    // positions.
    EXPECT_FLOAT_EQ(data.bones[0].rest.position.x, 0.4f) << "design pixels to world units";
    EXPECT_FLOAT_EQ(data.bones[0].rest.rotation, 10.0f);
    // The arm's order of 2 ties with the shadow's index of 2, and the tie keeps the listed order;
    // an unstable sort could swap them.
    EXPECT_EQ(data.drawOrder, (std::vector<int>{1, 0, 2}))
        << "by order: the body (1), then the arm (2) and the shadow (its index, 2) as listed";
    ASSERT_EQ(data.parts.size(), 2u);
    EXPECT_EQ(data.parts[0].file, "arm.png");
    // Parts are numbered by first use: arm.png is 0 and body.png is 1, and the shadow's second
    // mention of body.png adds no new part.
    EXPECT_EQ(data.slots[2].part, 1) << "slots may share a part";
    EXPECT_FLOAT_EQ(data.animations[0].duration, 0.5f) << "its last key";
    EXPECT_FLOAT_EQ(data.animations[1].duration, 2.0f) << "as given";
    // Stored as an index, so the name "Fade" becomes 1.
    EXPECT_EQ(data.defaultAnimation, 1);
    EXPECT_EQ(data.repeatCount, 3);
}

// Each case changes one thing in a fresh valid document, so the refusal can come only from that
// change. The element is the path to the offending entry, with its index and its name where it has
// one, and the reason is matched word for word.
TEST(SkeletonReaderTest, BadDocumentsAreRefusedNamingTheElementAndTheReason) {
    struct Case {
        const char* what;
        // Takes the document by reference and may replace it outright, as the case that turns it
        // into an array does.
        std::function<void(json&)> spoil;
        std::string element;
        std::string reason;
    };
    // Several cases sit right at a limit. The key out of order has the same time as the one before
    // it, 0 s, so equal times are refused as well as falling ones. The order of
    // 9223372036854775808 is one more than a signed 64-bit integer holds, so it must be caught
    // before a conversion could wrap it. The unknown slot's track is an empty object, so the name
    // alone is enough to refuse it.
    const std::vector<Case> cases = {
        {"unknown parent", [](json& d) { d["bones"][1]["parent"] = "hips"; }, "bones[1] \"body\"",
         "parent \"hips\" is not a bone"},
        {"a cycle",
         [](json& d) {
             // The arm hangs on the body and the body on the root, so this one change closes the
             // ring. No single bone is at fault, which is why the element is the whole "bones"
             // list.
             d["bones"][2]["parent"] = "arm";
         },
         "bones", "the parents form a cycle: \"arm\" -> \"body\" -> \"root\" -> \"arm\""},
        {"its own parent", [](json& d) { d["bones"][2]["parent"] = "root"; }, "bones[2] \"root\"",
         "a bone cannot be its own parent"},
        {"two bones of one name", [](json& d) { d["bones"][2]["name"] = "arm"; }, "bones[2] \"arm\"",
         "a second bone named \"arm\""},
        {"no bones", [](json& d) { d["bones"] = json::array(); }, "bones", "a skeleton has at least one bone"},
        {"a slot on an unknown bone", [](json& d) { d["slots"][0]["bone"] = "leg"; }, "slots[0] \"arm\"",
         "bone \"leg\" is not a bone"},
        {"a part that is not a PNG", [](json& d) { d["slots"][0]["part"] = "arm.svg"; }, "slots[0] \"arm\"",
         "part \"arm.svg\" is not a plain file name ending in .png"},
        {"a part in a folder", [](json& d) { d["slots"][0]["part"] = "../arm.png"; }, "slots[0] \"arm\"",
         "part \"../arm.png\" is not a plain file name ending in .png"},
        {"a track of an unknown bone",
         [](json& d) { d["animations"][0]["bones"]["leg"] = d["animations"][0]["bones"]["arm"]; },
         "animations[0] \"Wave\" bones \"leg\"", "unknown bone \"leg\""},
        {"a track of an unknown slot", [](json& d) { d["animations"][1]["slots"]["hat"] = json::object(); },
         "animations[1] \"Fade\" slots \"hat\"", "unknown slot \"hat\""},
        {"keys out of order",
         [](json& d) { d["animations"][0]["bones"]["arm"]["rotate"][1]["time"] = 0; },
         "animations[0] \"Wave\" bones \"arm\" rotate[1]",
         "keys out of order: this key at 0 s does not come after the key at 0 s"},
        {"a negative time", [](json& d) { d["animations"][0]["bones"]["arm"]["translate"][0]["time"] = -1; },
         "animations[0] \"Wave\" bones \"arm\" translate[0]", "time -1 s is outside 0 to 3600 s"},
        {"an empty track", [](json& d) { d["animations"][0]["bones"]["arm"]["scale"] = json::array(); },
         "animations[0] \"Wave\" bones \"arm\" scale", "must be an array of at least one key"},
        {"a duration before the last key", [](json& d) { d["animations"][1]["duration"] = 0.5; },
         "animations[1] \"Fade\" duration", "0.5 s ends before its last key at 1 s or after 3600 s"},
        {"an unknown curve", [](json& d) { d["animations"][0]["bones"]["arm"]["rotate"][0]["curve"] = "bounce"; },
         "animations[0] \"Wave\" bones \"arm\" rotate[0] curve",
         "unknown curve \"bounce\" (linear, stepped, easeIn, easeOut, easeInOut or [x1, y1, x2, y2])"},
        {"a bezier running back in time",
         [](json& d) { d["animations"][0]["bones"]["arm"]["scale"][0]["curve"] = {1.5, 0, 0.5, 1}; },
         "animations[0] \"Wave\" bones \"arm\" scale[0] curve", "x1 and x2 of a bezier are 0 to 1"},
        {"a misspelt field", [](json& d) { d["bones"][0]["rotaton"] = 5; }, "bones[0] \"arm\"",
         "unknown field \"rotaton\""},
        {"a colour out of range", [](json& d) { d["slots"][2]["color"] = {0, 0, 2, 1}; }, "slots[2] \"shadow\" color",
         "colour channels are 0 to 1"},
        {"an order out of range", [](json& d) { d["slots"][0]["order"] = 9223372036854775808ull; },
         "slots[0] \"arm\" order", "must be a whole number from -1000000 to 1000000"},
        {"an unknown default", [](json& d) { d["defaultAnimation"] = "Jump"; }, "defaultAnimation",
         "\"Jump\" is not an animation"},
        {"a negative repeat count", [](json& d) { d["repeatCount"] = -2; }, "repeatCount",
         "must be a whole number, 0 or more"},
        {"another version", [](json& d) { d["version"] = 2; }, "version", "only version 1 is known"},
        {"no pixels per unit", [](json& d) { d["pixelsPerUnit"] = 0; }, "pixelsPerUnit", "must be above 0"},
        {"a number that is text", [](json& d) { d["bones"][1]["y"] = "50"; }, "bones[1] \"body\" y",
         "must be a number"},
        {"not an object", [](json& d) { d = json::array(); }, "skeleton", "must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case, or the damage of one case would reach the next.
        json document = Valid();
        c.spoil(document);
        const SkeletonReader::Result read = SkeletonReader::Read(document, ".png");
        // Stops the whole test, not just this case, since without a refusal there is no element or
        // reason to compare.
        ASSERT_FALSE(read.Ok());
        EXPECT_EQ(read.element, c.element);
        EXPECT_EQ(read.reason, c.reason);
        EXPECT_EQ(read.Error(), c.element + ": " + c.reason);
    }
}

// The asset of Valid() as the baker writes it: the JSON and one PNG per part.
struct SkeletonAsset {
    SkeletonAsset() {
        data.guid = "5b0e8c44-7d1a-4e52-9a3f-0c6b2d8e1f70";
        data.type = "Skeleton";
        data.name = "animations/panda";
        data.collection = "embedded";
        // Has to come before the pictures are added: SetJson appends only while the list is empty
        // and otherwise overwrites file 0, which would then be the arm's picture.
        SetJson(Valid().dump());
        const Color white = Color::White();
        // 80 x 20 pixels here and 200 x 100 for the body. The part sizes and the size limit case
        // below are worked out from these.
        data.files.push_back({"animations/panda/arm.png", ContentBuilder::PngBytes(80, 20, white, white)});
        data.files.push_back({"animations/panda/body.png", ContentBuilder::PngBytes(200, 100, white, white)});
    }

    // Adds the JSON file on the first call and replaces its bytes on later ones, so a test can
    // swap the document and keep the pictures. It relies on file 0 still being the JSON.
    void SetJson(const std::string& text) {
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        if (data.files.empty())
            data.files.push_back({"animations/panda/skeleton.json", bytes});
        else
            data.files[0].bytes = bytes;
    }

    std::shared_ptr<const AnimationTemplate> Load(int maxSide = 4096) {
        // Cleared first, so that after a failed load the text comes from that load alone.
        error.clear();
        return SkeletonLoader::Load(data, maxSide, 64, error);
    }

    AssetData data;
    std::string error;
};

TEST(SkeletonLoaderTest, AnAssetBecomesATemplateWithItsPartsPicturesAtTheirSize) {
    SkeletonAsset asset;
    const std::shared_ptr<const AnimationTemplate> skeleton = asset.Load();
    ASSERT_NE(skeleton, nullptr) << asset.error;
    EXPECT_EQ(skeleton->Name(), "animations/panda");
    EXPECT_EQ(skeleton->AnimationNames(), (std::vector<std::string>{"Wave", "Fade"}));
    EXPECT_EQ(skeleton->DefaultAnimation()->name, "Fade");
    ASSERT_NE(skeleton->PartTexture(1), nullptr);
    EXPECT_EQ(skeleton->PartTexture(1)->Width(), 200);
    // 200 x 100 pixels at 2 pixels per design pixel and 100 design pixels per unit.
    EXPECT_FLOAT_EQ(skeleton->PartSize(1).x, 1.0f);
    EXPECT_FLOAT_EQ(skeleton->PartSize(1).y, 0.5f);
    EXPECT_FLOAT_EQ(skeleton->PartSize(0).x, 0.4f);
}

TEST(SkeletonLoaderTest, BadAssetsAreRefusedNamingTheFileAndTheReason) {
    struct Case {
        const char* what;
        std::function<void(SkeletonAsset&)> spoil;
        std::string error;
        // Sits last with a default, so just the case about size has to give it.
        int maxSide = 4096;
    };
    // In the malformed text the stray brace is the 12th character, hence column 12. Dropping the
    // last file removes body.png, which two slots use; the message names the first of them,
    // "body". With a limit of 100 the 80 x 20 arm still fits, so the refusal falls on the body,
    // 200 pixels wide.
    const std::vector<Case> cases = {
        {"another type", [](SkeletonAsset& t) { t.data.type = "Texture"; },
         "a Skeleton asset was expected, this one is of type \"Texture\""},
        {"no JSON", [](SkeletonAsset& t) { t.data.files.erase(t.data.files.begin()); },
         "a skeleton has one JSON file, this one has none"},
        {"two JSON files", [](SkeletonAsset& t) { t.data.files.push_back({"animations/panda/more.json", {}}); },
         "a skeleton has one JSON file, this one has animations/panda/skeleton.json and animations/panda/more.json"},
        {"malformed JSON", [](SkeletonAsset& t) { t.SetJson("{\"bones\": [}"); },
         "file animations/panda/skeleton.json: not valid JSON: line 1, column 12: "},
        {"a refused skeleton",
         [](SkeletonAsset& t) {
             // Goes through the JSON text again, so the reader's element and reason are seen as
             // the loader passes them on, led by the file's path.
             json d = Valid();
             d["slots"][1]["bone"] = "tail";
             t.SetJson(d.dump());
         },
         "file animations/panda/skeleton.json: slots[1] \"body\": bone \"tail\" is not a bone"},
        {"a missing part", [](SkeletonAsset& t) { t.data.files.pop_back(); },
         "file animations/panda/skeleton.json: slot \"body\": missing part: \"body.png\" is not a file of the asset"},
        {"a part that is not a PNG", [](SkeletonAsset& t) { t.data.files[1].bytes = {'n', 'o', 'p', 'e'}; },
         "file animations/panda/arm.png: "},
        {"a part too large", [](SkeletonAsset&) {}, "file animations/panda/body.png: ", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkeletonAsset fresh;
        c.spoil(fresh);
        // The limit comes from the case, so the one about size fails with files that are otherwise
        // untouched.
        EXPECT_EQ(fresh.Load(c.maxSide), nullptr);
        // Messages from the JSON parser and the PNG decoder are theirs; ours lead them.
        EXPECT_EQ(fresh.error.substr(0, c.error.size()), c.error) << fresh.error;
        // An expected text ending in a space is only the lead of a message, and something must
        // follow it; for the others this asks just for a message that is not empty. The text of a
        // case must not be empty, as back() needs a last character.
        EXPECT_GT(fresh.error.size(), c.error.back() == ' ' ? c.error.size() : 0u) << "the decoder's reason follows";
    }
}

TEST(SkeletonLoaderAsyncTest, ACatalogueSkeletonLoadsOnTheWorkersAndArrivesInAFrame) {
    // Declared before the runtime, so the folder outlives it: the runtime and its asset system are
    // destroyed first.
    testing::TempDir temp;
    testing::TestRuntime runtime;
    AssetSystem& assets = runtime->Install<AssetSystem>();
    // The files have to lie under the folder that the collection is opened from, since the
    // catalogue lists their paths relative to it.
    const std::filesystem::path root = AssetCollection::EmbeddedRoot(temp.Path() / "assets");
    // The same id goes into the catalogue entry, the load and the release; it is what ties the
    // three together.
    const std::string guid = "9a7c1e52-3b4d-4f60-8e21-5d0c7b9a6f13";
    const std::string text = Valid().dump();
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"animations/panda/skeleton.json", std::vector<std::uint8_t>(text.begin(), text.end())},
        {"animations/panda/arm.png", ContentBuilder::PngBytes(80, 20, Color::White(), Color::White())},
        {"animations/panda/body.png", ContentBuilder::PngBytes(200, 100, Color::White(), Color::White())}};
    // One catalogue entry holding all three files, as the baker lists a skeleton.
    json listed = json::array();
    // Size and hash are taken from the very bytes written, so the catalogue entry matches the file
    // on disk.
    for (const auto& [path, bytes] : files) {
        ContentBuilder::WriteBytes(root / path, bytes);
        listed.push_back({{"path", path}, {"size", bytes.size()}, {"sha256", Sha256::Of(bytes)}});
    }
    const json asset = {{"guid", guid}, {"type", "Skeleton"}, {"name", "animations/panda"}, {"files", listed}};
    const json catalogue = {{"version", 1}, {"collection", "embedded"}, {"assets", json::array({asset})}};
    const std::string catalogueText = catalogue.dump();
    ContentBuilder::WriteBytes(root / AssetCollection::kCatalogueFile,
                               std::vector<std::uint8_t>(catalogueText.begin(), catalogueText.end()));
    // Opened only once the catalogue and the files are in place, and handed to the asset system
    // before the load asks for the id.
    AssetCollection::Opened opened = AssetCollection::Open(root);
    ASSERT_TRUE(opened.collection) << opened.error;
    assets.SetCollection(opened.collection);

    // Stays empty until the callback runs, which tells "not yet delivered" from "delivered with an
    // error". The callback writes to it by reference, so it has to live until the result has
    // arrived.
    std::optional<AssetResult<const AnimationTemplate>> result;
    SkeletonLoader::LoadAsync(assets, guid, [&](const AssetResult<const AnimationTemplate>& r) { result = r; });
    // With the workers finished, an empty result shows that delivery waits for a frame and not for
    // the loading. Without this wait the check below could pass merely because the work was slow.
    assets.WaitUntilIdle();
    EXPECT_FALSE(result) << "never inside the call";
    // A single frame is enough to deliver, as the work is already done.
    runtime.Step();
    ASSERT_TRUE(result);
    // The message is shown on failure, so a refused file or document explains itself in the test
    // output.
    ASSERT_TRUE(result->Succeeded()) << result->error;
    EXPECT_EQ(result->asset->Data().parts.size(), 2u);
    EXPECT_TRUE(assets.Release(guid));
}

}  // namespace
}  // namespace quodra
