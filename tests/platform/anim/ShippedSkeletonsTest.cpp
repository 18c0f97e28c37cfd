// The skeletons the build baked from content/animations: each loads, and each kind
// carries what the game plays on it.
#include "platform/anim/SkeletonLoader.h"

#include "platform/anim/SkeletonPose.h"
#include "platform/assets/AssetCollection.h"
#include "platform/render/Texture.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace quodra {
namespace {

namespace fs = std::filesystem;

// skeleton is null when loading failed. The failure is recorded by then, so a test may skip the
// entry or assert on it.
struct Shipped {
    std::string name;
    std::shared_ptr<const AnimationTemplate> skeleton;
};

// Collects the skeletons of the collection embedded in the assets and of the production bucket's
// folder beside them. Errors are recorded as failures and the reading goes on, so one bad entry
// does not hide the others.
std::vector<Shipped> LoadShipped() {
    const fs::path assets = QUODRA_TEST_ASSETS_DIR;
    const std::vector<fs::path> roots = {
        AssetCollection::EmbeddedRoot(assets),
        assets.parent_path() / "remote" / QUODRA_CONTENT_BUCKET_PRODUCTION / "latest"};
    std::vector<Shipped> shipped;
    for (const fs::path& root : roots) {
        // A root without a catalogue is passed over without a failure, so the result can be empty;
        // the first test below asserts that it is not.
        if (!fs::exists(root / AssetCollection::kCatalogueFile)) continue;
        const AssetCollection::Opened opened = AssetCollection::Open(root);
        if (!opened.collection) {
            ADD_FAILURE() << opened.error;
            continue;
        }
        for (const CatalogueEntry& entry : opened.collection->GetCatalogue().Entries()) {
            if (entry.type != SkeletonLoader::kType) continue;
            const AssetCollection::Loaded loaded = opened.collection->Read(entry);
            if (!loaded.Ok()) {
                ADD_FAILURE() << entry.name << ": " << loaded.error;
                continue;
            }
            std::string error;
            auto skeleton = SkeletonLoader::Load(loaded.data, 8192, 64, error);
            if (!skeleton) ADD_FAILURE() << entry.name << ": " << error;
            // Pushed even when null, so that the first test can name the skeleton that failed.
            shipped.push_back({entry.name, std::move(skeleton)});
        }
    }
    return shipped;
}

// The size check comes first because the subtraction is unsigned and would wrap round for a text
// shorter than its ending.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Largest difference in what shows between two poses: each slot's opacity and, where it
// shows in either pose, the placement of its bone (world units; a full turn counts as
// none, as it looks the same).
float PoseGap(const SkeletonData& data, const SkeletonPose& a, const SkeletonPose& b) {
    float gap = 0.0f;
    for (std::size_t s = 0; s < data.slots.size(); ++s) {
        const float alphaA = a.SlotColors()[s].a, alphaB = b.SlotColors()[s].a;
        // Opacity is compared before the skip below, so a slot that shows in one pose and not in
        // the other always counts.
        gap = std::max(gap, std::fabs(alphaA - alphaB));
        // A slot hidden in both poses may have its bone anywhere, as nobody sees the difference.
        if (std::max(alphaA, alphaB) < 0.01f) continue;
        const Affine2& p = a.BoneToSkeleton()[data.slots[s].bone];
        const Affine2& q = b.BoneToSkeleton()[data.slots[s].bone];
        gap = std::max({gap, std::fabs(p.a - q.a), std::fabs(p.b - q.b), std::fabs(p.c - q.c), std::fabs(p.d - q.d),
                        std::fabs(p.tx - q.tx), std::fabs(p.ty - q.ty)});
    }
    return gap;
}

// Starts from a new pose on each call, so nothing from another time or animation carries over into
// the result.
SkeletonPose PoseAt(const AnimationTemplate& skeleton, const std::string& name, float seconds) {
    SkeletonPose pose;
    pose.Apply(skeleton.Data(), skeleton.FindAnimation(name), seconds);
    return pose;
}

// The outermost pixels of a picture that show: each row's first and last one that is not
// clear, as 0-1 across the picture from its bottom-left. Every corner of the shape is one
// of them, so where they all land, the whole shape lies.
std::vector<Vector2> RowEnds(const Texture& picture) {
    std::vector<Vector2> ends;
    const float w = static_cast<float>(picture.Width()), h = static_cast<float>(picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < picture.Width(); ++x) {
            // Nearly clear pixels, below a tenth opacity, count as clear, so a faint soft edge
            // does not widen the shape.
            if (picture.GetPixel(x, y).a < 0.1f) continue;
            if (first < 0) first = x;
            last = x;
        }
        // A clear row adds no points, and a wholly clear picture gives an empty list.
        if (first < 0) continue;
        // Half a pixel is added to reach the pixel's centre. In a 10 by 10 picture whose row 0
        // shows from pixel 3 to pixel 6, the ends are (0.35, 0.05) and (0.65, 0.05). A row with a
        // single visible pixel gives the same point twice.
        ends.push_back({(first + 0.5f) / w, (y + 0.5f) / h});
        ends.push_back({(last + 0.5f) / w, (y + 0.5f) / h});
    }
    return ends;
}

TEST(ShippedSkeletonsTest, EveryBakedSkeletonLoadsWithItsPicturesAndADefaultAnimation) {
    const std::vector<Shipped> shipped = LoadShipped();
    ASSERT_FALSE(shipped.empty()) << "the build bakes content/animations into the collections";
    bool mascot = false;
    for (const Shipped& s : shipped) {
        SCOPED_TRACE(s.name);
        // A skeleton that failed to load ends this test, while the tests below pass over such
        // entries, apart from the mascot they need.
        ASSERT_NE(s.skeleton, nullptr);
        const SkeletonData& data = s.skeleton->Data();
        ASSERT_NE(s.skeleton->DefaultAnimation(), nullptr);
        for (const SkeletonData::Animation& animation : data.animations) EXPECT_GT(animation.duration, 0.5f);
        for (std::size_t p = 0; p < data.parts.size(); ++p) {
            const Vector2 size = s.skeleton->PartSize(static_cast<int>(p));
            // At 100 design pixels to the unit, this lets through sides between 5 and 1200 design
            // pixels, so a part baked at a badly wrong scale is caught.
            EXPECT_TRUE(size.x > 0.05f && size.y > 0.05f && size.x < 12.0f && size.y < 12.0f)
                << data.parts[p].file << " is " << size.x << " x " << size.y << " units";
        }
        if (EndsWith(s.name, "/mascot")) {
            mascot = true;
            // A count of 0 means looping without end, so at least 1 is needed.
            EXPECT_GE(data.repeatCount, 1) << "the splash plays it with its own count: it must end";
        }
    }
    EXPECT_TRUE(mascot) << "the seasons' mascot";
}

// Where a slot is drawn, back to front; -1 when the skeleton has no such slot.
int DrawPlace(const SkeletonData& data, const std::string& slot) {
    // A higher place is drawn later and so further in front. With a draw order of {2, 0, 1}, the
    // slot with index 0 has place 1.
    const int index = data.FindSlot(slot);
    const auto at = std::find(data.drawOrder.begin(), data.drawOrder.end(), index);
    return index < 0 || at == data.drawOrder.end() ? -1 : static_cast<int>(at - data.drawOrder.begin());
}

// The skeleton whose name ends in "/mascot" is the model, and other names containing "/mascot" are
// its copies. The waving checks apply to the model as well; the comparison applies to the copies
// alone.
TEST(ShippedSkeletonsTest, TheMascotWavesOverItsHeadAndItsSeasonalCopiesMoveAsItDoes) {
    const std::vector<Shipped> shipped = LoadShipped();
    const auto base =
        std::find_if(shipped.begin(), shipped.end(), [](const Shipped& s) { return EndsWith(s.name, "/mascot"); });
    ASSERT_NE(base, shipped.end());
    ASSERT_TRUE(base->skeleton);
    const SkeletonData& cub = base->skeleton->Data();
    int copies = 0;
    for (const Shipped& s : shipped) {
        if (!s.skeleton || s.name.find("/mascot") == std::string::npos) continue;
        SCOPED_TRACE(s.name);
        const SkeletonData& data = s.skeleton->Data();
        // The arm that waves in Hello is the one drawn over the head.
        const SkeletonData::Animation* hello = s.skeleton->FindAnimation("Hello");
        ASSERT_NE(hello, nullptr);
        const int waving = data.FindBone("armR");
        ASSERT_GE(waving, 0);
        // The arm must have rotation keys of its own; a track that only moves or scales it does
        // not count as waving.
        const auto waves = [waving](const SkeletonData::BoneTrack& track) {
            return track.bone == waving && !track.rotate.empty();
        };
        EXPECT_TRUE(std::any_of(hello->bones.begin(), hello->bones.end(), waves));
        // Without an armR slot the place is -1, which is greater than no other place, so the check
        // fails.
        EXPECT_GT(DrawPlace(data, "armR"), DrawPlace(data, "head"));
        EXPECT_GT(DrawPlace(data, "armR"), DrawPlace(data, "blink"));
        EXPECT_GE(data.repeatCount, 1) << "the splash plays it with its own count: it must end";
        // Compares addresses, as base points into this same vector, and so leaves out the model
        // itself rather than anything that shares its name.
        if (&s == &*base) continue;
        ++copies;
        // A copy dresses the cub: every bone of its own where the cub has it, the same animations.
        for (const SkeletonData::Bone& bone : cub.bones) {
            // Looked up by name, because a copy may have bones of its own and so different
            // indices. Those extra bones are not compared.
            const int same = data.FindBone(bone.name);
            ASSERT_GE(same, 0) << bone.name;
            EXPECT_EQ(data.bones[same].rest.position.x, bone.rest.position.x) << bone.name;
            EXPECT_EQ(data.bones[same].rest.position.y, bone.rest.position.y) << bone.name;
            EXPECT_EQ(data.bones[same].rest.rotation, bone.rest.rotation) << bone.name;
        }
        // Compares the lists in order, so a copy must also keep the animations in the same
        // sequence.
        EXPECT_EQ(s.skeleton->AnimationNames(), base->skeleton->AnimationNames());
        for (const SkeletonData::Animation& animation : cub.animations) {
            const SkeletonData::Animation* same = s.skeleton->FindAnimation(animation.name);
            ASSERT_NE(same, nullptr) << animation.name;
            EXPECT_EQ(same->duration, animation.duration) << animation.name;
            // Compares the resulting poses every tenth of a second rather than the keys, so a copy
            // passes as long as its bones end up in the same places.
            for (float t = 0.0f; t <= animation.duration; t += 0.1f)
                for (const SkeletonData::Bone& bone : cub.bones) {
                    const SkeletonPose a = PoseAt(*base->skeleton, animation.name, t);
                    const SkeletonPose b = PoseAt(*s.skeleton, animation.name, t);
                    const Affine2& p = a.BoneToSkeleton()[cub.FindBone(bone.name)];
                    const Affine2& q = b.BoneToSkeleton()[data.FindBone(bone.name)];
                    // Fatal, because bones that have drifted once would otherwise fail again at
                    // nearly every later sample.
                    ASSERT_NEAR(p.tx, q.tx, 1e-4f) << animation.name << " at " << t << " s: " << bone.name;
                    ASSERT_NEAR(p.ty, q.ty, 1e-4f) << animation.name << " at " << t << " s: " << bone.name;
                }
        }
    }
    EXPECT_GE(copies, 2) << "a winter and a summer cub";
}

TEST(ShippedSkeletonsTest, EnvironmentsLoopIdleAndReactWithTwoAnimationsThatReturnToRest) {
    int environments = 0;
    for (const Shipped& s : LoadShipped()) {
        if (!s.skeleton || !EndsWith(s.name, "_environment")) continue;
        SCOPED_TRACE(s.name);
        ++environments;
        // Order matters here: the reactions are found by position, at places 1 and 2, and not by
        // name, so reordering the animations in a skeleton changes which ones are checked.
        const std::vector<std::string> names = s.skeleton->AnimationNames();
        ASSERT_GE(names.size(), 3u);
        ASSERT_NE(s.skeleton->FindAnimation("Idle"), nullptr);
        EXPECT_NE(names[1], "Idle");
        EXPECT_NE(names[2], "Idle");
        EXPECT_EQ(s.skeleton->DefaultAnimation()->name, "Idle") << "a new instance starts idling";
        EXPECT_EQ(s.skeleton->Data().repeatCount, 0) << "without end";
        const float idle = s.skeleton->FindAnimation("Idle")->duration;
        const SkeletonData& data = s.skeleton->Data();
        // The pose at the end of Idle must match the pose at its start, within a thousandth of a
        // unit or of full opacity; otherwise the picture would jump at each repeat.
        EXPECT_LT(PoseGap(data, PoseAt(*s.skeleton, "Idle", 0), PoseAt(*s.skeleton, "Idle", idle)), 1e-3f)
            << "Idle loops without a jump";
        for (int reaction : {1, 2}) {
            const SkeletonData::Animation& a = *s.skeleton->FindAnimation(names[reaction]);
            EXPECT_LE(a.duration, idle) << a.name << ": the game waits the length of Idle, then idles again";
            // Only the end of a reaction is compared with Idle; how it begins is left free.
            const SkeletonPose end = PoseAt(*s.skeleton, a.name, a.duration);
            EXPECT_LT(PoseGap(data, end, PoseAt(*s.skeleton, "Idle", 0)), 1e-3f)
                << a.name << " ends where Idle begins";
        }
    }
    // If the suffix matched nothing, the loop would pass without checking anything. This count
    // prevents that, as the counts closing the neighbouring tests do.
    EXPECT_GE(environments, 2);
}

TEST(ShippedSkeletonsTest, FinalesCelebrateOnceAndEndAtRest) {
    int finales = 0, made = 0;
    for (const Shipped& s : LoadShipped()) {
        // Drawn as animations of their own ("..._finale") or made from the level's picture
        // ("<world>/<level>/finale").
        const bool fromPicture = EndsWith(s.name, "/finale");
        // Both kinds must celebrate once and return to rest; the checks on name, length and parts
        // apply only to those made from a picture.
        if (!s.skeleton || !(EndsWith(s.name, "_finale") || fromPicture)) continue;
        SCOPED_TRACE(s.name);
        ++finales;
        const SkeletonData::Animation& a = *s.skeleton->DefaultAnimation();
        if (fromPicture) {
            ++made;
            EXPECT_EQ(a.name, "Celebrate");
            EXPECT_GE(a.duration, 2.0f);
            EXPECT_LE(a.duration, 4.0f);
            // One bone and one slot per part, the body's among them, over the picture's square.
            EXPECT_EQ(s.skeleton->Data().bones.size(), s.skeleton->Data().slots.size());
            EXPECT_GE(s.skeleton->Data().FindSlot("body"), 0);
            SkeletonPose rest;
            // Reset gives the pose with no animation applied, which is what both ends of the
            // celebration are measured against further down.
            rest.Reset(s.skeleton->Data());
            for (const SkeletonData::Slot& slot : s.skeleton->Data().slots) {
                const Affine2& place = rest.BoneToSkeleton()[slot.bone];
                // 5.12 units is half of the 1024-pixel square at 100 pixels to the unit. This
                // limits where the bone sits, not how far the picture hung on it reaches.
                EXPECT_LE(std::fabs(place.tx), 5.12f) << slot.name;
                EXPECT_LE(std::fabs(place.ty), 5.12f) << slot.name;
            }
        }
        EXPECT_EQ(s.skeleton->Data().repeatCount, 1) << "it ends, so a tap can play it again";
        SkeletonPose rest;
        rest.Reset(s.skeleton->Data());
        const SkeletonData& data = s.skeleton->Data();
        // Both ends must match the rest pose, so the finale can start from the still picture and
        // stop without a jump, and a replay begins where the last one ended.
        EXPECT_LT(PoseGap(data, PoseAt(*s.skeleton, a.name, 0), rest), 1e-3f) << "starts from the rest pose";
        EXPECT_LT(PoseGap(data, PoseAt(*s.skeleton, a.name, a.duration), rest), 1e-3f) << "and comes back to it";
    }
    EXPECT_GE(finales, 3);
    EXPECT_GE(made, 1) << "the pig's finale is made from its picture";
}

TEST(ShippedSkeletonsTest, CardAnimationsLoopWithoutEndInsideTheCardAndAboveItsName) {
    // The card's 1024-pixel square about the origin, in world units; its lower third carries
    // the world's name, drawn over the animation.
    constexpr float kHalf = 5.12f;
    // The bottom edge plus a third of the height: -5.12 + 10.24 / 3 is about -1.71, so nothing may
    // show below that.
    constexpr float kNameTop = -kHalf + 2.0f * kHalf / 3.0f;
    int cards = 0;
    for (const Shipped& s : LoadShipped()) {
        if (!s.skeleton || !EndsWith(s.name, "_card")) continue;
        SCOPED_TRACE(s.name);
        ++cards;
        const SkeletonData& data = s.skeleton->Data();
        const SkeletonData::Animation& a = *s.skeleton->DefaultAnimation();
        EXPECT_EQ(data.repeatCount, 0) << "the card loops it while it is centred";
        // With no end to the repeats, the last pose has to run straight into the first.
        EXPECT_LT(PoseGap(data, PoseAt(*s.skeleton, a.name, 0), PoseAt(*s.skeleton, a.name, a.duration)), 1e-3f)
            << a.name << " loops without a jump";

        // Indexed like data.parts, so a slot's part number finds its points. They are gathered
        // once, before the time steps, because the pictures stay the same while only their
        // placement changes.
        std::vector<std::vector<Vector2>> ends;
        for (std::size_t p = 0; p < data.parts.size(); ++p)
            ends.push_back(RowEnds(*s.skeleton->PartTexture(static_cast<int>(p))));
        // The bounds start at the origin, which lies inside all four limits, so the starting
        // values cannot cause a failure themselves.
        float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
        // Takes 61 samples with both ends included; an animation of 6 seconds is looked at every
        // 0.1 seconds.
        for (int step = 0; step <= 60; ++step) {
            const SkeletonPose pose = PoseAt(*s.skeleton, a.name, a.duration * static_cast<float>(step) / 60.0f);
            for (std::size_t slot = 0; slot < data.slots.size(); ++slot) {
                // A slot that is clear at this moment may lie outside the card, for instance while
                // it waits to come in.
                if (pose.SlotColors()[slot].a < 0.01f) continue;
                const SkeletonData::Slot& shown = data.slots[slot];
                const Vector2 size = s.skeleton->PartSize(shown.part);
                const Affine2& place = pose.BoneToSkeleton()[shown.bone];
                for (const Vector2 end : ends[shown.part]) {
                    // Turns a point of the picture into an offset from the slot's pivot in units,
                    // then places it with the bone. With the pivot at 0.5 and a part 2 units wide,
                    // a point at 0.95 lies 0.9 units to the right of the bone before the bone's
                    // own placement applies.
                    const Vector2 p = place.Apply({(end.x - shown.pivot.x) * size.x, (end.y - shown.pivot.y) * size.y});
                    left = std::min(left, p.x);
                    right = std::max(right, p.x);
                    bottom = std::min(bottom, p.y);
                    top = std::max(top, p.y);
                }
            }
        }
        EXPECT_GE(left, -kHalf);
        EXPECT_LE(right, kHalf);
        EXPECT_LE(top, kHalf);
        // The lower limit is the top of the name's third, about -1.71, and not the card's edge at
        // -5.12 as on the other sides.
        EXPECT_GE(bottom, kNameTop) << "the name's third of the card stays clear";
    }
    EXPECT_GE(cards, 2);
}

}  // namespace
}  // namespace quodra
