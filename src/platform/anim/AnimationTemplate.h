// A skeletal animation asset as loaded: the checked skeleton data and the picture of each
// part. Immutable once made, so one copy serves every object that plays it, on any
// thread; the content model names it (worlds, environments, finales) and SkeletonLoader
// makes it from a "Skeleton" asset.
#pragma once

#include "platform/anim/SkeletonData.h"
#include "platform/core/Vector.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class Texture;

class AnimationTemplate {
public:
    // One texture per part of data, in the order of data.parts. Null, with the reason in
    // `error`, when a texture is missing or empty.
    static std::shared_ptr<const AnimationTemplate> Create(std::string name, SkeletonData data,
                                                           std::vector<std::shared_ptr<Texture>> partTextures,
                                                           std::string& error);

    const std::string& Name() const { return m_name; }
    const SkeletonData& Data() const { return m_data; }

    const std::shared_ptr<Texture>& PartTexture(int part) const { return m_textures[part]; }
    // The part's picture in world units (its pixels / imageScale / pixelsPerUnit).
    Vector2 PartSize(int part) const { return m_sizes[part]; }

    // In the authored order.
    std::vector<std::string> AnimationNames() const;
    // Null when no animation has that name.
    const SkeletonData::Animation* FindAnimation(std::string_view name) const;
    // Null when the skeleton has no animation.
    const SkeletonData::Animation* DefaultAnimation() const;

private:
    AnimationTemplate(std::string name, SkeletonData data, std::vector<std::shared_ptr<Texture>> textures);

    std::string m_name;
    SkeletonData m_data;
    std::vector<std::shared_ptr<Texture>> m_textures;
    std::vector<Vector2> m_sizes;
};

}  // namespace quodra
