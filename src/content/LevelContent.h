// Everything one level plays with, loaded on demand: the chip, the coloured, white,
// dotted and decoration pictures, the line images of the dot-to-dot mission, the
// waypoints, the jigsaw cutting and the level's own finale animation.
//
// Checked when read: one more waypoint than line images, a square coloured picture and
// a white picture whose alpha marks the area to paint.
#pragma once

#include "content/AnimationTemplate.h"
#include "content/ContentRef.h"
#include "content/LevelTemplateHelper.h"
#include "content/PuzzleCuttingTypes.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace quodra {

class ContentReader;
class Sprite;

class LevelContent {
public:
    static constexpr std::string_view kType = "LevelContent";

    const std::shared_ptr<Sprite>& ChipImage() const { return m_chipImage; }
    const std::shared_ptr<Sprite>& ColorImage() const { return m_colorImage; }
    const std::shared_ptr<Sprite>& WhiteImage() const { return m_whiteImage; }
    const std::shared_ptr<Sprite>& DottedImage() const { return m_dottedImage; }
    const std::shared_ptr<Sprite>& DecorationImage() const { return m_decorationImage; }  // may be null
    // Line k joins waypoint k and waypoint k + 1.
    const std::vector<std::shared_ptr<Sprite>>& LineImages() const { return m_lineImages; }
    const LevelTemplateHelper& LevelTemplate() const { return m_levelTemplate; }
    PuzzleCuttingTypes PuzzleCuttingType() const { return m_puzzleCuttingType; }
    const std::optional<ContentRef<AnimationTemplate>>& EndAnimation() const { return m_endAnimation; }

    static std::shared_ptr<const LevelContent> Read(const nlohmann::json& document, ContentReader& reader);

private:
    LevelContent() = default;
    void CheckPictures(const ContentReader& reader) const;

    std::shared_ptr<Sprite> m_chipImage;
    std::shared_ptr<Sprite> m_colorImage;
    std::shared_ptr<Sprite> m_whiteImage;
    std::shared_ptr<Sprite> m_dottedImage;
    std::shared_ptr<Sprite> m_decorationImage;
    std::vector<std::shared_ptr<Sprite>> m_lineImages;
    std::optional<ContentRef<AnimationTemplate>> m_endAnimation;
    LevelTemplateHelper m_levelTemplate{{}};
    PuzzleCuttingTypes m_puzzleCuttingType = PuzzleCuttingTypes::SixPiecePortrait;
};

}  // namespace quodra
