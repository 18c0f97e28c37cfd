/*
 * Checks the list that ties a screen picture's name to its texture id, first from hand-written
 * JSON and then from the content the build baked. Reading the list only records ids; a texture is
 * loaded later, when a caller finds a name and hands its id to the asset system. The second test
 * walks that whole path: load the list, look up each name, load its texture, compare the size,
 * then release the texture and finally the list.
 */
#include "content/UiPictures.h"

#include "content/ContentError.h"
#include "content/ContentLoader.h"
#include "content/ContentReader.h"
#include "platform/assets/AssetSystem.h"
#include "platform/assets/ContentDelivery.h"
#include "platform/render/Texture.h"
#include "support/ContentLoadRig.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>

namespace quodra {
namespace {

using Json = nlohmann::json;

TEST(UiPicturesTest, ListsEachPictureByNameAndRefusesWhatIsNotOne) {
    // nlohmann reads a braced list of string-keyed pairs as an object. So button-next is an object
    // with a texture key, while button-return is a bare string, and both spellings must end up in
    // the same texture field.
    const Json document = {{"pictures",
                            {{"button-next", {{"texture", "11111111-2222-3333-4444-555555555555"}}},
                             {"button-return", "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"}}}};
    ContentReader reader("ui");
    const std::shared_ptr<const UiPictures> list = UiPictures::Read(document, reader);
    ASSERT_NE(list->Find("button-next"), nullptr);
    EXPECT_EQ(list->Find("button-next")->texture, "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(list->Find("button-return")->texture, "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
    EXPECT_EQ(list->Find("button-replay"), nullptr);
    EXPECT_TRUE(reader.TextureGuids().empty());  // named, not loaded with the list

    // One document has no pictures key at all, the other gives a picture a number. Each gets a
    // fresh reader, so the first refusal cannot influence the second.
    for (const Json& refused : {Json::object(), Json{{"pictures", {{"button", 7}}}}}) {
        ContentReader again("ui");
        EXPECT_THROW(UiPictures::Read(refused, again), ContentError) << refused.dump();
    }
}

// The build's own bake: every picture a screen asks for by name decodes, at 256 pixels on its longer
// side (big enough for a button 120 reference pixels and up) and in its drawing's proportions.
TEST(UiPicturesTest, TheBakedScreenPicturesLoadThroughTheGamesLoader) {
    struct Expected {
        const char* name;
        int width, height;
    };
    // The longer side is 256 in each row and the other follows the drawing: 32 makes bar-frame
    // eight times as wide as it is high, 128 makes bar-fill twice as wide. Redrawing a picture in
    // other proportions means changing its row here.
    const Expected expected[] = {
        {"button-return", 256, 256}, {"button-replay", 256, 256}, {"button-next", 256, 256}, {"pen", 256, 256},
        {"button-parents", 256, 256}, {"button-arrow-next", 256, 256}, {"button-arrow-previous", 256, 256},
        {"button-home", 256, 256}, {"cell-normal", 256, 256}, {"cell-complete", 256, 256}, {"cell-lines", 256, 256},
        {"cell-shine", 256, 256}, {"card-download", 256, 256}, {"bar-frame", 256, 32}, {"bar-fill", 256, 128},
        {"button-back", 256, 256}, {"button-terms", 256, 256}, {"button-privacy", 256, 256},
        {"button-contact", 256, 256}, {"button-copy", 256, 256}, {"button-close", 256, 256},
        {"icon-music", 256, 256}, {"icon-sounds", 256, 256}, {"icon-vibration", 256, 256},
        {"switch-track", 256, 119}, {"switch-knob-on", 256, 256}, {"switch-knob-off", 256, 256},
        {"key", 256, 256}, {"key-backspace", 256, 256}, {"gate-rest", 256, 256}};
    namespace fs = std::filesystem;
    const fs::path embedded = fs::path(QUODRA_TEST_ASSETS_DIR) / "content";
    ASSERT_TRUE(fs::exists(embedded / "catalogue.json")) << "the build bakes the content before the tests";
    testing::TempDir cache;
    // The rig is declared after the temporary folder, so it is destroyed first and the folder
    // outlives it.
    testing::ContentLoadRig rig(embedded, cache.Path() / "remote");
    ASSERT_EQ(rig.OpenError(), "");
    const testing::Loaded<UiPictures> answer = rig.Load<UiPictures>(std::string(UiPictures::kGuid));
    const std::shared_ptr<const UiPictures>& list = answer.object;
    ASSERT_NE(list, nullptr) << answer.error;
    AssetSystem& assets = rig.Delivery().Assets();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const PictureRef* picture = list->Find(e.name);
        ASSERT_NE(picture, nullptr);
        std::shared_ptr<Texture> texture;
        bool loaded = false;
        // The flag is kept apart from the texture so that a load ending without an asset still
        // ends the wait; the null check below then reports it.
        assets.LoadTexture(picture->texture, [&](const AssetResult<Texture>& result) {
            texture = result.asset;
            loaded = true;
        });
        ASSERT_TRUE(rig.RunUntil([&] { return loaded; }));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Width(), e.width);
        EXPECT_EQ(texture->Height(), e.height);
        // Pairs with the LoadTexture call above, one release for each load.
        EXPECT_TRUE(assets.Release(picture->texture));
    }
    EXPECT_TRUE(rig.Loader().Release(UiPictures::kGuid));
}

}  // namespace
}  // namespace quodra
