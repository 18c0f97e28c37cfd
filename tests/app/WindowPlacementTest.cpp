// The window's size and full-screen choice kept in the preference store for the next start.
#include "platform/app/WindowPlacement.h"

#include "platform/prefs/PreferenceStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace quodra {

// Placed in namespace quodra, beside the type it prints, so that GoogleTest finds it by
// argument-dependent lookup. A failed comparison then reads "900x600 full screen" instead of a
// dump of bytes.
std::ostream& operator<<(std::ostream& out, const WindowPlacement& p) {
    return out << p.width << "x" << p.height << (p.fullscreen ? " full screen" : " windowed");
}

namespace {

// The fallback for the tests here. Its sides differ from the ones the cases store, so a result
// such as 1280x500 shows which value fell back and which was kept.
constexpr WindowPlacement kAsked{1280, 720, false};

TEST(WindowPlacementTest, TheNextStartFindsWhatTheLastOneLeft) {
    testing::TempDir dir;
    const auto file = dir.Path() / "prefs.db";
    const WindowPlacement left{900, 600, true};
    {
        // The block ends this store's lifetime before the file is opened again below, so the
        // second store can only know what Save() put in the file.
        auto store = PreferenceStore::Open(file);
        EXPECT_EQ(WindowPlacement::Remembered(*store, kAsked), kAsked) << "nothing remembered yet";
        left.Remember(*store);
        // Fatal on failure, because without a saved file the second half would have nothing to
        // find.
        ASSERT_TRUE(store->Save());
    }
    auto store = PreferenceStore::Open(file);
    EXPECT_EQ(WindowPlacement::Remembered(*store, kAsked), left);
}

// What another program or an older build left in the store: each bad value falls back alone.
TEST(WindowPlacementTest, ABadValueFallsBackToTheAskedOne) {
    using Fill = std::function<void(PreferenceStore&)>;
    // Each row fills an empty store and states the whole expected placement. The rows pin the
    // limits: 480 and 320 are still accepted, 479 and 319 are not, and a width of 16385 is refused
    // while its height of 600 stays.
    const struct {
        const char* name;
        Fill fill;
        WindowPlacement expected;
    } cases[] = {
        {"all good", [](PreferenceStore& s) { WindowPlacement{800, 500, true}.Remember(s); }, {800, 500, true}},
        {"the smallest window", [](PreferenceStore& s) { WindowPlacement{480, 320, false}.Remember(s); },
         {480, 320, false}},
        {"too narrow", [](PreferenceStore& s) { WindowPlacement{479, 500, true}.Remember(s); }, {1280, 500, true}},
        {"too low", [](PreferenceStore& s) { WindowPlacement{800, 319, false}.Remember(s); }, {800, 720, false}},
        {"no side", [](PreferenceStore& s) { WindowPlacement{0, -5, false}.Remember(s); }, {1280, 720, false}},
        {"larger than any display", [](PreferenceStore& s) { WindowPlacement{16385, 600, false}.Remember(s); },
         {1280, 600, false}},
        {"text, not a number",
         [](PreferenceStore& s) {
             // The right keys with the wrong kinds of value: the text "800" is not parsed and the
             // float 500.0 is not rounded, so both sides fall back.
             s.SetString(WindowPlacement::kWidthKey, "800");
             s.SetFloat(WindowPlacement::kHeightKey, 500.0f);
         },
         kAsked},
        {"full screen neither yes nor no", [](PreferenceStore& s) { s.SetInt(WindowPlacement::kFullscreenKey, 2); },
         kAsked},
        {"only full screen", [](PreferenceStore& s) { s.SetInt(WindowPlacement::kFullscreenKey, 1); },
         {1280, 720, true}},
    };
    for (const auto& c : cases) {
        // A new store for each row, so no value from an earlier row can stand in for a missing
        // one.
        auto store = PreferenceStore::InMemory();
        c.fill(*store);
        EXPECT_EQ(WindowPlacement::Remembered(*store, kAsked), c.expected) << c.name;
    }
}

// A resize that ends where it began, or a quit after none, is no change to save.
TEST(WindowPlacementTest, RememberingTheSameAgainChangesNothing) {
    auto store = PreferenceStore::InMemory();
    const WindowPlacement placement{1000, 700, false};
    placement.Remember(*store);
    // The revision serves as the sign of a change: it must stay equal after the same placement is
    // remembered again.
    const auto revision = store->Revision();
    placement.Remember(*store);
    EXPECT_EQ(store->Revision(), revision);
    // Only the full-screen choice differs here, and that alone must move the revision. The choice
    // is stored as the integer 1.
    WindowPlacement{1000, 700, true}.Remember(*store);
    EXPECT_NE(store->Revision(), revision);
    EXPECT_EQ(store->GetInt(WindowPlacement::kFullscreenKey), 1);
}

}  // namespace
}  // namespace quodra
