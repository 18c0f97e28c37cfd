// Two channels of float samples (-1 to 1) at the baker's sample rate: what the renderers
// produce, the loudness stage adjusts and the encoder writes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace quodra::bake {

struct StereoBuffer {
    std::vector<float> left;
    std::vector<float> right;

    std::size_t Frames() const { return left.size(); }
    void Resize(std::size_t frames) {
        left.resize(frames, 0.0f);
        right.resize(frames, 0.0f);
    }
    // Adds other into this one, its first frame at frame offset (growing this as needed).
    void MixIn(const StereoBuffer& other, std::size_t offset) {
        if (offset + other.Frames() > Frames()) Resize(offset + other.Frames());
        for (std::size_t i = 0; i < other.Frames(); ++i) {
            left[offset + i] += other.left[i];
            right[offset + i] += other.right[i];
        }
    }
    float Peak() const {
        float peak = 0.0f;
        for (std::size_t i = 0; i < Frames(); ++i) peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
        return peak;
    }
};

}  // namespace quodra::bake
