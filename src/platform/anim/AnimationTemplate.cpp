/*
 * Builds and reads the asset that pairs skeleton data with its pictures. Create checks the
 * pictures before the private constructor runs, and the constructor works out each part's world
 * size once. The lookups then hand out pointers into the stored data.
 */
#include "platform/anim/AnimationTemplate.h"

#include "platform/render/Texture.h"

#include <utility>

namespace quodra {

std::shared_ptr<const AnimationTemplate> AnimationTemplate::Create(std::string name, SkeletonData data,
                                                                   std::vector<std::shared_ptr<Texture>> partTextures,
                                                                   std::string& error) {
    // Textures are matched to parts by index, and PartTexture and PartSize index without a check,
    // so the counts must agree.
    if (partTextures.size() != data.parts.size()) {
        error = "the skeleton has " + std::to_string(data.parts.size()) + " parts but " +
                std::to_string(partTextures.size()) + " pictures were given";
        return nullptr;
    }
    for (std::size_t i = 0; i < partTextures.size(); ++i)
        if (!partTextures[i] || partTextures[i]->Width() < 1 || partTextures[i]->Height() < 1) {
            error = "part \"" + data.parts[i].file + "\" has no picture";
            return nullptr;
        }
    return std::shared_ptr<const AnimationTemplate>(
        new AnimationTemplate(std::move(name), std::move(data), std::move(partTextures)));
}

AnimationTemplate::AnimationTemplate(std::string name, SkeletonData data,
                                     std::vector<std::shared_ptr<Texture>> textures)
    : m_name(std::move(name)), m_data(std::move(data)), m_textures(std::move(textures)) {
    // A picture 300 pixels wide with imageScale 2 and pixelsPerUnit 100 is 300 / 200 = 1.5 units
    // wide.
    const float pixelsPerUnit = m_data.imageScale * m_data.pixelsPerUnit;
    for (const std::shared_ptr<Texture>& texture : m_textures)
        m_sizes.push_back({texture->Width() / pixelsPerUnit, texture->Height() / pixelsPerUnit});
}

std::vector<std::string> AnimationTemplate::AnimationNames() const {
    std::vector<std::string> names;
    names.reserve(m_data.animations.size());
    for (const SkeletonData::Animation& animation : m_data.animations) names.push_back(animation.name);
    return names;
}

const SkeletonData::Animation* AnimationTemplate::FindAnimation(std::string_view name) const {
    const int index = m_data.FindAnimation(name);
    // The pointer leads into m_data, so it is valid for as long as the template lives; callers
    // must hold the template while they use it.
    return index >= 0 ? &m_data.animations[index] : nullptr;
}

const SkeletonData::Animation* AnimationTemplate::DefaultAnimation() const {
    return m_data.defaultAnimation >= 0 ? &m_data.animations[m_data.defaultAnimation] : nullptr;
}

}  // namespace quodra
