// Shared set-up of the skeletal animation tests: skeletons written as JSON in the test,
// each part a plain picture of a chosen size and colour.
#pragma once

#include "platform/anim/AnimationTemplate.h"
#include "platform/anim/SkeletonReader.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quodra::testing {

struct PartPicture {
    int width = 10;   // pixels
    int height = 10;  // pixels
    Color color = Color::White();
};

// Null (and a test failure) when the JSON is refused.
inline std::shared_ptr<const AnimationTemplate> MakeSkeleton(const nlohmann::json& document,
                                                             const std::map<std::string, PartPicture>& pictures = {},
                                                             const std::string& name = "test") {
    SkeletonReader::Result read = SkeletonReader::Read(document, ".png");
    if (!read.Ok()) {
        ADD_FAILURE() << "skeleton refused: " << read.Error();
        return nullptr;
    }
    std::vector<std::shared_ptr<Texture>> textures;
    for (const SkeletonData::Part& part : read.data->parts) {
        const auto it = pictures.find(part.file);
        const PartPicture picture = it == pictures.end() ? PartPicture{} : it->second;
        auto texture = Texture::Create(picture.width, picture.height, picture.color);
        texture->SetSmooth(false);
        textures.push_back(std::move(texture));
    }
    std::string error;
    auto skeleton = AnimationTemplate::Create(name, std::move(*read.data), std::move(textures), error);
    if (!skeleton) ADD_FAILURE() << error;
    return skeleton;
}

// A root bone and an "arm" bone 100 design pixels (1 unit) to its right, one slot on the
// arm, and the given animations.
inline nlohmann::json ArmSkeleton(std::vector<nlohmann::json> animations) {
    return {{"version", 1},
            {"bones", {{{"name", "root"}}, {{"name", "arm"}, {"parent", "root"}, {"x", 100}}}},
            {"slots", {{{"name", "arm"}, {"bone", "arm"}, {"part", "arm.png"}}}},
            {"animations", std::move(animations)}};
}

}  // namespace quodra::testing
