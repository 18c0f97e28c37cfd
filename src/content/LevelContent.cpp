/*
 * Turns a level's JSON document into a LevelContent. Read first collects the pictures, waypoints
 * and cutting type, then checks the rules that span several fields, and looks at pixels last and
 * only when the reader is building. Each broken rule goes to the reader's Fail with a message
 * naming the values at fault.
 */
#include "content/LevelContent.h"

#include "content/ContentReader.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

#include <nlohmann/json.hpp>

namespace quodra {
namespace {

PuzzleCuttingTypes ReadCuttingType(const nlohmann::json& document, ContentReader& reader) {
    if (!reader.Present(document, "puzzleCuttingType")) reader.Fail("the field 'puzzleCuttingType' is missing");
    const nlohmann::json& value = document.at("puzzleCuttingType");
    std::optional<PuzzleCuttingTypes> type;
    // Accepts the name or the stored number: "FivePieceLandscapeTop" and 4 give the same type. A
    // value of another JSON kind, such as 4.0, leaves the type empty and is refused.
    if (value.is_string()) type = PuzzleCuttingTypeFromName(value.get<std::string>());
    if (value.is_number_integer()) type = PuzzleCuttingTypeFromValue(value.get<std::int64_t>());
    if (!type) reader.Fail("'puzzleCuttingType' " + value.dump() + " is not a cutting type");
    // Relies on Fail not returning when the type is empty.
    return *type;
}

bool AnyOpaquePixel(const Texture& texture) {
    const std::vector<std::uint8_t>& rgba = texture.Rgba();
    // Alpha is the fourth byte of each pixel, so two pixels are tested at bytes 3 and 7. One alpha
    // of 1 is enough; an empty buffer counts as transparent.
    for (std::size_t at = 3; at < rgba.size(); at += 4)
        if (rgba[at] != 0) return true;
    return false;
}

}  // namespace

std::shared_ptr<const LevelContent> LevelContent::Read(const nlohmann::json& document, ContentReader& reader) {
    // Plain new, since make_shared cannot reach the private constructor.
    std::shared_ptr<LevelContent> content(new LevelContent());
    content->m_chipImage = reader.SpriteField(document, "chipImage");
    content->m_colorImage = reader.SpriteField(document, "colorImage");
    content->m_whiteImage = reader.SpriteField(document, "whiteImage");
    content->m_dottedImage = reader.SpriteField(document, "dottedImage");
    content->m_decorationImage = reader.OptionalSpriteField(document, "decorationImage");
    const nlohmann::json& lines = reader.Array(document, "lineImages");
    for (std::size_t i = 0; i < lines.size(); ++i)
        content->m_lineImages.push_back(reader.SpriteValue(lines[i], "lineImages[" + std::to_string(i) + "]"));
    content->m_endAnimation = reader.OptionalRef<AnimationTemplate>(document, "endAnimation");

    const nlohmann::json& waypoints = reader.Array(reader.Object(document, "levelTemplate"), "waypoints");
    std::vector<Vector2> points;
    for (std::size_t i = 0; i < waypoints.size(); ++i)
        points.push_back(reader.Point(waypoints[i], "waypoint " + std::to_string(i)));
    content->m_levelTemplate = LevelTemplateHelper(std::move(points));
    content->m_puzzleCuttingType = ReadCuttingType(document, reader);

    const std::size_t lineCount = content->m_lineImages.size();
    if (lineCount == 0) reader.Fail("a level needs at least one line image");
    // Line k joins waypoints k and k + 1, so four line images need five waypoints; a closed
    // outline repeats its first point at the end.
    if (content->m_levelTemplate.Waypoints().size() != lineCount + 1)
        reader.Fail("it has " + std::to_string(content->m_levelTemplate.Waypoints().size()) + " waypoints and " +
                    std::to_string(lineCount) + " line images; a level needs one more waypoint than line images");
    // Comes after the sprite fields are filled, because CheckPictures dereferences the coloured
    // and white pictures and their textures.
    if (reader.Building()) content->CheckPictures(reader);
    return content;
}

void LevelContent::CheckPictures(const ContentReader& reader) const {
    const Texture& color = *m_colorImage->GetTexture();
    if (color.Width() != color.Height())
        reader.Fail("the coloured picture is " + std::to_string(color.Width()) + "x" + std::to_string(color.Height()) +
                    " pixels; it must be square");
    if (!AnyOpaquePixel(*m_whiteImage->GetTexture()))
        reader.Fail("the white picture is transparent everywhere; its alpha must mark the area to paint");
}

}  // namespace quodra
