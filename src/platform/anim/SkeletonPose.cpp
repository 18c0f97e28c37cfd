/*
 * Builds a pose in two passes: local values first, then the maps to skeleton space. Apply starts
 * from the rest values, lays the animation's tracks over them with Sample, and then multiplies
 * each bone's placement onto its parent's map. The three vectors are refilled on each call, so
 * nothing of an earlier pose remains.
 */
#include "platform/anim/SkeletonPose.h"

#include <algorithm>

namespace quodra {
namespace {

float Mix(float a, float b, float t) { return a + (b - a) * t; }
Vector2 Mix(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
Color Mix(const Color& a, const Color& b, float t) { return Color::Lerp(a, b, t); }

}  // namespace

template <class T>
T SkeletonPose::Sample(const std::vector<SkeletonData::Key<T>>& keys, float seconds) {
    if (keys.empty()) return T{};
    if (!(seconds > keys.front().time)) return keys.front().value;  // also NaN
    if (seconds >= keys.back().time) return keys.back().value;
    // The first key after `seconds`; the one before it starts the span.
    const auto next = std::upper_bound(keys.begin(), keys.end(), seconds,
                                       [](float s, const SkeletonData::Key<T>& k) { return s < k.time; });
    const auto& from = *(next - 1);
    const auto& to = *next;
    const float t = (seconds - from.time) / (to.time - from.time);
    return Mix(from.value, to.value, from.curve.Apply(t));
}

// The template's body is in this file, so other files can link only to these three types.
template float SkeletonPose::Sample(const std::vector<SkeletonData::Key<float>>&, float);
template Vector2 SkeletonPose::Sample(const std::vector<SkeletonData::Key<Vector2>>&, float);
template Color SkeletonPose::Sample(const std::vector<SkeletonData::Key<Color>>&, float);

void SkeletonPose::Apply(const SkeletonData& data, const SkeletonData::Animation* animation, float seconds) {
    m_local.resize(data.bones.size());
    for (std::size_t i = 0; i < data.bones.size(); ++i) m_local[i] = data.bones[i].rest;
    m_colors.resize(data.slots.size());
    for (std::size_t i = 0; i < data.slots.size(); ++i) m_colors[i] = data.slots[i].color;

    if (animation) {
        for (const SkeletonData::BoneTrack& track : animation->bones) {
            if (track.bone < 0 || static_cast<std::size_t>(track.bone) >= m_local.size()) continue;
            SkeletonData::BonePose& pose = m_local[track.bone];
            // Bone tracks are relative to the rest pose: rotation 30 with a key of 15 gives 45,
            // and scales multiply. Slot colours below replace the slot's own.
            if (!track.rotate.empty()) pose.rotation += Sample(track.rotate, seconds);
            if (!track.translate.empty()) pose.position += Sample(track.translate, seconds);
            if (!track.scale.empty()) {
                const Vector2 s = Sample(track.scale, seconds);
                pose.scale = {pose.scale.x * s.x, pose.scale.y * s.y};
            }
        }
        for (const SkeletonData::SlotTrack& track : animation->slots) {
            if (track.slot < 0 || static_cast<std::size_t>(track.slot) >= m_colors.size()) continue;
            if (!track.color.empty()) m_colors[track.slot] = Sample(track.color, seconds);
        }
    }

    m_world.assign(data.bones.size(), Affine2::Identity());
    // boneOrder puts parents first; otherwise a child would be multiplied onto a parent map that
    // is still the identity.
    for (int b : data.boneOrder) {
        if (b < 0 || static_cast<std::size_t>(b) >= m_local.size()) continue;
        const SkeletonData::BonePose& p = m_local[b];
        const Affine2 local =
            Affine2::Translation(p.position) * Affine2::Rotation(p.rotation) * Affine2::Scale(p.scale);
        const int parent = data.bones[b].parent;
        m_world[b] = parent >= 0 ? m_world[parent] * local : local;
    }
}

}  // namespace quodra
