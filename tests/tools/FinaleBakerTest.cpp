// Finales made from the level's own picture: the marking of parts and its refusals, the
// parts composed at rest against the coloured picture (and a picture whose parts are split
// wrongly failing that check), every motion from rest to rest in 2-4 s without a jump, and
// wheels that turn about their own centre. The fixture is a cart: a body, a head, two wheels.
#include "BakeError.h"
#include "BakerTestSupport.h"
#include "FinaleBaker.h"
#include "FinaleChoreography.h"
#include "LevelPicture.h"
#include "PictureBaker.h"
#include "PictureRig.h"
#include "platform/anim/SkeletonPose.h"
#include "platform/anim/SkeletonReader.h"
#include "platform/core/WholeFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quodra::bake {
namespace {

namespace fs = std::filesystem;

fs::path FinaleFixture(const std::string& name) { return testing::Fixtures() / "finales" / (name + ".svg"); }
std::string CartText() { return WholeFile::ReadText(FinaleFixture("cart")).value(); }

// Changes the first occurrence only. When from is not in the text the calling test fails and the
// text comes back unchanged, so an edit to the fixture cannot quietly turn a case into a run on
// the plain cart.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The name opens the message of a refusal, which is why the marking test expects "cart.svg: " in
// front.
LevelPicture Picture(const std::string& text, const std::string& name = "cart.svg") {
    return LevelPicture::FromText(text, name);
}

// The skeleton is written out as JSON text and parsed again, so the poses under test come from
// what the reader makes of it, not from the baker's own objects. A failed read gives an empty
// skeleton, which the callers notice when they ask for its animation.
SkeletonData ReadSkeleton(const BakedFinale& finale) {
    const SkeletonReader::Result read = SkeletonReader::Read(nlohmann::json::parse(finale.skeleton.dump()), ".png");
    EXPECT_TRUE(read.Ok()) << read.Error();
    return read.Ok() ? *read.data : SkeletonData{};
}

// Largest gap between two poses in where each slot's bone puts it (world units; a whole
// turn counts as none, as it looks the same).
float PoseGap(const SkeletonData& data, const SkeletonPose& a, const SkeletonPose& b) {
    // One number covers both the turn and scale entries and the shift. At scale 1 a turn of 30
    // degrees from rest changes an entry by sin 30 = 0.5, as much as a shift of half a world unit.
    float gap = 0.0f;
    for (const SkeletonData::Slot& slot : data.slots) {
        const Affine2& p = a.BoneToSkeleton()[slot.bone];
        const Affine2& q = b.BoneToSkeleton()[slot.bone];
        gap = std::max({gap, std::fabs(p.a - q.a), std::fabs(p.b - q.b), std::fabs(p.c - q.c), std::fabs(p.d - q.d),
                        std::fabs(p.tx - q.tx), std::fabs(p.ty - q.ty)});
    }
    return gap;
}

TEST(FinaleBakerTest, TheMarkingGivesEachPartItsRoleJointParentAndLayer) {
    const std::string text = Replaced(CartText(), "data-role=\"head\" data-pivot=\"680 390\"",
                                      "data-role=\"head\" data-pivot=\"680 390\" data-z=\"behind\"");
    // The pivot 664 705 belongs to the front wheel, so this hangs one wheel on the other and shows
    // that a parent may be another part, not just the body.
    const std::optional<PictureRig> rig = PictureRig::Read(Picture(
        Replaced(text, "data-pivot=\"664 705\"", "data-pivot=\"664 705\" data-parent=\"wheelBack\"")));
    ASSERT_TRUE(rig.has_value());
    EXPECT_EQ(rig->Motion(), FinaleMotion::Drive);
    // The body is not counted: the three are the head and the two wheels, in the order the checks
    // below index them.
    ASSERT_EQ(rig->Parts().size(), 3u);
    const RigPart& head = rig->Parts()[0];
    EXPECT_EQ(head.name, "head");
    EXPECT_EQ(head.role, PartRole::Head);
    EXPECT_DOUBLE_EQ(head.pivot.x, 680.0);
    EXPECT_DOUBLE_EQ(head.pivot.y, 390.0);
    // The head's group names no data-parent, so this is the default.
    EXPECT_EQ(head.parent, "body");
    EXPECT_TRUE(head.behind);
    EXPECT_EQ(rig->Parts()[2].name, "wheelFront");
    EXPECT_EQ(rig->Parts()[2].role, PartRole::Wheel);
    EXPECT_EQ(rig->Parts()[2].parent, "wheelBack");
    EXPECT_FALSE(rig->Parts()[2].behind);

    EXPECT_FALSE(PictureRig::Read(LevelPicture::Read(testing::FixtureLevel("square"))).has_value())
        << "a picture without data-finale has no finale of its own";
}

TEST(FinaleBakerTest, BadMarkingIsRefusedNamingThePart) {
    // Each case makes one change to a cart that is otherwise accepted, so the refusal can be put
    // down to that change.
    struct Case {
        const char* what;
        std::string from, to;  // the change to the cart
        std::string element, reason;
    };
    // The whole opening tag with its role and pivot is matched, which picks the group in the
    // colour layer; the group holding a part's lines carries data-part alone.
    const std::string colourHead = "<g data-part=\"head\" data-role=\"head\" data-pivot=\"680 390\">";
    // The edits keep the markup well formed. For the part named twice, the first head is closed at
    // once as an empty group and the second takes over the old content and closing tag. For lines
    // without colour, the bare tag of wheelBack matches its line group, so renaming that to
    // "spare" leaves the coloured wheel as it was.
    const Case cases[] = {
        {"an unknown motion", "data-finale=\"drive\"", "data-finale=\"dance\"", "svg data-finale",
         "\"dance\" is none of hop, wiggle, wave, drive, flap, swim"},
        {"an unknown role", "data-role=\"head\"", "data-role=\"nose\"", "<g data-part=\"head\">",
         "data-role \"nose\" is none of"},
        {"no role", "data-role=\"head\" ", "", "<g data-part=\"head\">", "data-role is missing"},
        {"a pivot outside the picture", "data-pivot=\"680 390\"", "data-pivot=\"680 1100\"", "<g data-part=\"head\">",
         "outside the picture"},
        {"a pivot of one number", "data-pivot=\"680 390\"", "data-pivot=\"680\"", "<g data-part=\"head\">",
         "not two numbers"},
        {"an unknown parent", "data-pivot=\"680 390\"", "data-pivot=\"680 390\" data-parent=\"neck\"",
         "<g data-part=\"head\">", "data-parent \"neck\" is no part"},
        {"a part hung on itself", "data-pivot=\"680 390\"", "data-pivot=\"680 390\" data-parent=\"head\"",
         "<g data-part=\"head\">", "come back to \"head\""},
        {"an unknown layer", "data-pivot=\"680 390\"", "data-pivot=\"680 390\" data-z=\"under\"",
         "<g data-part=\"head\">", "neither \"behind\" nor \"front\""},
        {"a part named twice", colourHead, colourHead + "</g>" + colourHead, "<g data-part=\"head\">",
         "a second part of this name in <g id=\"colour\">"},
        {"a part inside a part", "data-pivot=\"360 705\">",
         "data-pivot=\"360 705\"><g data-part=\"hub\" data-role=\"other\" data-pivot=\"360 705\"></g>",
         "<g data-part=\"hub\">", "inside the part \"wheelBack\""},
        {"lines of a part without colour", "<g data-part=\"wheelBack\">", "<g data-part=\"spare\">",
         "<g data-part=\"spare\">", "no group in colour"},
        {"a part named body", "data-part=\"head\" data-role", "data-part=\"body\" data-role", "<g data-part=\"body\">",
         "everything outside the parts"},
        {"parts without a motion", " data-finale=\"drive\"", "", "<g data-part=\"head\">", "no data-finale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Reaching the next line means the marking was accepted, which fails the case; the
            // loop still goes on to the others.
            PictureRig::Read(Picture(Replaced(CartText(), c.from, c.to)));
            ADD_FAILURE() << "accepted";
        } catch (const BakeError& error) {
            const std::string message = error.what();
            const std::string head = "cart.svg: " + c.element + ": ";
            // A search backwards from position 0 can match nowhere but at the start, so this
            // demands that the message begins with the file and the element.
            EXPECT_EQ(message.rfind(head, 0), 0u) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
    // A cycle through two parts.
    std::string cycle =
        Replaced(CartText(), "data-pivot=\"680 390\"", "data-pivot=\"680 390\" data-parent=\"wheelBack\"");
    // Head hangs on wheelBack and wheelBack on head. Neither names itself, so comparing a part
    // with its direct parent would not find this; the chain has to be followed.
    cycle = Replaced(cycle, "data-pivot=\"360 705\"", "data-pivot=\"360 705\" data-parent=\"head\"");
    EXPECT_THROW(PictureRig::Read(Picture(cycle)), BakeError);
}

TEST(FinaleBakerTest, ThePartsAtRestGiveBackTheColouredPicture) {
    const LevelPictures baked = PictureBaker::Bake(LevelPicture::Read(FinaleFixture("cart")));
    ASSERT_TRUE(baked.finale.has_value());
    const BakedFinale& finale = *baked.finale;
    std::vector<std::string> order;
    for (const FinalePart& part : finale.parts) order.push_back(part.name);
    // The body, which the marking does not list as a part, is baked as one too and comes ahead of
    // the three marked ones.
    EXPECT_EQ(order, (std::vector<std::string>{"body", "head", "wheelBack", "wheelFront"}));
    const RestDifference difference = FinaleBaker::CompareAtRest(finale, baked.color);
    // Guards the next check: a nearly empty picture would differ hardly anywhere and pass without
    // showing anything.
    EXPECT_GT(difference.opaque, 100000);
    // A quarter of the threshold, so the cart has to stay well inside the limit rather than just
    // under it.
    EXPECT_LT(difference.Share(), FinaleBaker::kRestThreshold / 4) << difference.differing << " pixels differ";

    // Each part is trimmed to what shows of it: a wheel is its disc and rim.
    for (const FinalePart& part : finale.parts)
        if (part.name == "wheelFront") {
            // The pivot (664, 705) is the wheel's centre, 85 the disc's radius and 8 what the rim
            // adds: left 664 - 93 = 571, top 705 - 93 = 612, width 2 * 93 = 186.
            EXPECT_NEAR(part.left, 664 - 85 - 8, 1);
            EXPECT_NEAR(part.top, 705 - 85 - 8, 1);
            EXPECT_NEAR(part.image.width, 2 * (85 + 8), 2);
        }
}

TEST(FinaleBakerTest, PartsThatHideAnotherPartsLinesFailTheRestCheck) {
    const fs::path file = FinaleFixture("cart-crossed");
    try {
        // Nothing here calls CompareAtRest: baking has to make the comparison itself and throw.
        PictureBaker::Bake(LevelPicture::Read(file));
        ADD_FAILURE() << "the crossed cart was baked";
    } catch (const BakeError& error) {
        const std::string message = error.what();
        // The picture was read from disk, so the message opens with the full path and not with a
        // bare name as in the marking test.
        EXPECT_EQ(message.rfind(file.string() + ": svg data-finale: the parts composed at rest differ", 0), 0u)
            << message;
        // The quoted name is left open at its end, so either wheel will do.
        EXPECT_NE(message.find("mostly where \"wheel"), std::string::npos) << "it names where: " << message;
    }
}

TEST(FinaleBakerTest, EveryMotionGoesFromRestToRestIn2To4Seconds) {
    using Channel = FinaleChoreography::Channel;
    // Each motion is checked twice: first its table of keys alone, then the skeleton baked from it
    // on the cart. A motion added to the enum has to be added to this list to be covered.
    for (const FinaleMotion motion : {FinaleMotion::Hop, FinaleMotion::Wiggle, FinaleMotion::Wave,
                                      FinaleMotion::Drive, FinaleMotion::Flap, FinaleMotion::Swim}) {
        SCOPED_TRACE(PictureRig::MotionName(motion));
        const FinaleChoreography::Motion& table = FinaleChoreography::Of(motion);
        EXPECT_GE(table.duration, 2.0);
        EXPECT_LE(table.duration, 4.0);
        for (const FinaleChoreography::Move& move : table.moves) {
            // With fewer than two keys, first and last would be the same key and the loop over
            // neighbours would check nothing.
            ASSERT_GE(move.keys.size(), 2u);
            // Scale multiplies, so it rests at 1; the other channels are offsets and rest at 0.
            const double rest = move.channel == Channel::Scale ? 1.0 : 0.0;
            const FinaleChoreography::Key& first = move.keys.front();
            const FinaleChoreography::Key& last = move.keys.back();
            EXPECT_EQ(first.time, 0.0);
            EXPECT_DOUBLE_EQ(last.time, table.duration);
            EXPECT_EQ(first.a, rest);
            // A turn may end away from its starting number as long as the picture looks the same:
            // 720 leaves 0 and passes, 710 leaves 350 and fails. A backward -720 leaves -0.0,
            // which compares equal to 0.0.
            if (move.channel == Channel::Rotate) EXPECT_EQ(std::fmod(last.a, 360.0), 0.0) << "whole turns only";
            else EXPECT_EQ(last.a, rest);
            if (move.channel != Channel::Rotate) {
                EXPECT_EQ(first.b, rest);
                EXPECT_EQ(last.b, rest);
            }
            for (std::size_t k = 1; k < move.keys.size(); ++k) {
                // Two keys at the same time would be a jump that the check on stepped curves does
                // not see.
                EXPECT_GT(move.keys[k].time, move.keys[k - 1].time);
                // The one jump allowed: a vehicle crossing over while out of sight on both sides.
                if (std::string(move.keys[k - 1].curve) == "stepped")
                    EXPECT_TRUE(std::fabs(move.keys[k - 1].a) >= FinaleChoreography::kDriveReach &&
                                std::fabs(move.keys[k].a) >= FinaleChoreography::kDriveReach);
            }
        }

        // Baked on the cart: the pose at both ends is the rest pose.
        const std::string named = std::string("data-finale=\"") + PictureRig::MotionName(motion) + "\"";
        // For Drive this puts the same text back; the other motions run on the cart's head and
        // wheels as they are.
        const std::string text = Replaced(CartText(), "data-finale=\"drive\"", named);
        const LevelPictures baked = PictureBaker::Bake(Picture(text));
        ASSERT_TRUE(baked.finale.has_value());
        const SkeletonData data = ReadSkeleton(*baked.finale);
        ASSERT_EQ(data.animations.size(), 1u);
        const SkeletonData::Animation& celebrate = data.animations[0];
        EXPECT_EQ(celebrate.name, "Celebrate");
        EXPECT_EQ(data.repeatCount, 1);
        // The rest pose is built without the animation, so it is an independent measure for both
        // ends. Wheels that end on whole turns still match it, because PoseGap compares matrices
        // and not angles.
        SkeletonPose rest, start, end;
        rest.Reset(data);
        start.Apply(data, &celebrate, 0.0f);
        end.Apply(data, &celebrate, celebrate.duration);
        EXPECT_LT(PoseGap(data, start, rest), 1e-3f);
        EXPECT_LT(PoseGap(data, end, rest), 1e-3f);
        // Nothing leaps between frames while in sight.
        SkeletonPose before = start;
        // For a motion of 2 to 4 s, 240 steps are 8 to 17 ms apart, about a displayed frame or
        // finer.
        for (int step = 1; step <= 240; ++step) {
            SkeletonPose now;
            now.Apply(data, &celebrate, celebrate.duration * static_cast<float>(step) / 240.0f);
            // The reach is in pixels and poses are in world units, hence the division. The tenth
            // taken off allows for samples that fall a little short of the far point just before
            // or after the crossing.
            const float reach = static_cast<float>(FinaleChoreography::kDriveReach / data.pixelsPerUnit) * 0.9f;
            const bool outOfSight = std::fabs(now.BoneToSkeleton()[0].tx) > reach &&
                                    std::fabs(before.BoneToSkeleton()[0].tx) > reach;
            // The exemption needs both samples out of sight, so a leap that starts or ends in view
            // is still measured.
            if (!outOfSight) EXPECT_LT(PoseGap(data, before, now), 0.6f) << "at step " << step;
            before = now;
        }
    }
}

TEST(FinaleBakerTest, WheelsTurnAboutTheirOwnCentre) {
    const LevelPictures baked = PictureBaker::Bake(LevelPicture::Read(FinaleFixture("cart")));
    ASSERT_TRUE(baked.finale.has_value());
    const SkeletonData data = ReadSkeleton(*baked.finale);
    const SkeletonData::Animation& drive = data.animations.at(0);
    for (const char* name : {"wheelBack", "wheelFront"}) {
        SCOPED_TRACE(name);
        // Checked before the cast below, which would turn a negative result into a huge index.
        const int s = data.FindSlot(name);
        ASSERT_GE(s, 0);
        const SkeletonData::Slot& slot = data.slots[static_cast<std::size_t>(s)];
        const int body = data.FindBone("body");
        const FinalePart* part = nullptr;
        // The pointer refers into baked, which lives until the end of the test.
        for (const FinalePart& p : baked.finale->parts)
            if (p.name == name) part = &p;
        ASSERT_NE(part, nullptr);
        // The wheel's disc centre, from the slot's pivot, in the wheel bone's space (world units).
        const float w = static_cast<float>(part->image.width) / data.pixelsPerUnit;
        const float h = static_cast<float>(part->image.height) / data.pixelsPerUnit;
        // The pivot is a fraction of the image. At 0.5 the centre lies on the bone itself; at 0.25
        // on an image 2 units wide it lies (0.5 - 0.25) * 2 = 0.5 units along x.
        const Vector2 centre{(0.5f - slot.pivot.x) * w, (0.5f - slot.pivot.y) * h};
        SkeletonPose rest;
        rest.Reset(data);
        // Going through the inverse of the body's matrix takes out the cart's own travel and tilt.
        // In skeleton space the centre moves with the drive, and a wheel sliding on the body could
        // not be told from that.
        const Vector2 restInBody =
            rest.BoneToSkeleton()[body].Inverse()->Apply(rest.BoneToSkeleton()[slot.bone].Apply(centre));
        float turned = 0.0f;
        for (float t = 0.0f; t <= drive.duration; t += 0.05f) {
            SkeletonPose pose;
            pose.Apply(data, &drive, t);
            // The centre stays where it sits on the body while the wheel turns around it.
            const Vector2 inBody =
                pose.BoneToSkeleton()[body].Inverse()->Apply(pose.BoneToSkeleton()[slot.bone].Apply(centre));
            EXPECT_NEAR(inBody.x, restInBody.x, 0.02f) << "at " << t << " s";
            EXPECT_NEAR(inBody.y, restInBody.y, 0.02f) << "at " << t << " s";
            // Taken from the local pose, where the angle keeps counting past a full turn; the
            // matrices used above look the same after 360 degrees.
            turned = std::max(turned, std::fabs(pose.Local()[slot.bone].rotation));
        }
        // Without this, a wheel that stood still would pass the checks on its centre.
        EXPECT_GT(turned, 360.0f) << "it spins while driving";
    }
}

}  // namespace
}  // namespace quodra::bake
