/*
 * Turns JSON fields into checked values: the required getters go through Field, then test type and
 * range, and end in Fail on a mismatch. Pictures pass through PictureValue, and SpriteValue also
 * records the GUID and, once textures are at hand, creates the sprite. Between calls the reader
 * keeps just the asset name, the recorded GUIDs and a borrowed texture map. JSON references it
 * returns point into the caller's document and last no longer than it does.
 */
#include "content/ContentReader.h"

#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace quodra {
namespace {

// Accepts only the 36-character form, hex digits in groups of 8-4-4-4-12. Braces or missing dashes
// are refused; either letter case passes.
bool IsGuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters because isxdigit is undefined for negative values, which a plain char
        // may hold for non-ASCII bytes.
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// Gives a GUID one spelling, so the same asset written in two letter cases is collected and looked
// up as one.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

ContentReader::ContentReader(std::string assetName) : m_assetName(std::move(assetName)) {}

// Only the address of the map is kept, so the map must outlive the reader.
ContentReader::ContentReader(std::string assetName, const Textures& textures)
    : m_assetName(std::move(assetName)), m_textures(&textures) {}

void ContentReader::Fail(const std::string& reason) const { throw ContentError(m_assetName + ": " + reason); }

// A null counts as absent, and a value that is no object simply has no fields; nothing is thrown
// here.
bool ContentReader::Present(const nlohmann::json& obj, std::string_view field) const {
    if (!obj.is_object()) return false;
    const auto it = obj.find(field);
    return it != obj.end() && !it->is_null();
}

// Stricter than Present: a field that is absent or null throws, as does a parent that is no
// object.
const nlohmann::json& ContentReader::Field(const nlohmann::json& obj, std::string_view field) {
    if (!obj.is_object()) Fail("expected an object holding '" + std::string(field) + "'");
    const auto it = obj.find(field);
    if (it == obj.end() || it->is_null()) Fail("the field '" + std::string(field) + "' is missing");
    return *it;
}

const nlohmann::json& ContentReader::Object(const nlohmann::json& obj, std::string_view field) {
    const nlohmann::json& value = Field(obj, field);
    if (!value.is_object()) Fail("the field '" + std::string(field) + "' must be an object");
    return value;
}

const nlohmann::json& ContentReader::Array(const nlohmann::json& obj, std::string_view field) {
    const nlohmann::json& value = Field(obj, field);
    if (!value.is_array()) Fail("the field '" + std::string(field) + "' must be an array");
    return value;
}

std::string ContentReader::String(const nlohmann::json& obj, std::string_view field) {
    const nlohmann::json& value = Field(obj, field);
    if (!value.is_string()) Fail("the field '" + std::string(field) + "' must be a text");
    return value.get<std::string>();
}

float ContentReader::Number(const nlohmann::json& obj, std::string_view field) {
    const nlohmann::json& value = Field(obj, field);
    if (!value.is_number()) Fail("the field '" + std::string(field) + "' must be a number");
    const double number = value.get<double>();
    // Checked as a double before narrowing. The bound is inclusive: 1e9 passes, 1.1e9 is refused.
    if (!std::isfinite(number) || std::abs(number) > 1e9) Fail("the field '" + std::string(field) + "' is out of range");
    return static_cast<float>(number);
}

Color ContentReader::ColorValue(const nlohmann::json& obj, std::string_view field) {
    const nlohmann::json& value = Field(obj, field);
    // All four parts are required, so [1, 0, 0] without alpha is refused.
    if (!value.is_array() || value.size() != 4 ||
        !std::all_of(value.begin(), value.end(), [](const nlohmann::json& c) { return c.is_number(); }))
        Fail("the field '" + std::string(field) + "' must be a colour [r, g, b, a]");
    float c[4];
    for (int i = 0; i < 4; ++i) {
        c[i] = value[static_cast<std::size_t>(i)].get<float>();
        // Written as "not inside the range" so that NaN, which fails every comparison, is refused
        // too. A part of 1.2 fails; 0 and 1 pass.
        if (!(c[i] >= 0.0f && c[i] <= 1.0f)) Fail("the colour '" + std::string(field) + "' has a part outside 0 to 1");
    }
    return Color{c[0], c[1], c[2], c[3]};
}

Vector2 ContentReader::Point(const nlohmann::json& value, std::string_view what) {
    // The array and size tests must come first: indexing a const JSON array past its end is
    // undefined.
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        Fail(std::string(what) + " must be a point [x, y]");
    const double x = value[0].get<double>(), y = value[1].get<double>();
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e6 || std::abs(y) > 1e6)
        Fail(std::string(what) + " is out of range");
    return {static_cast<float>(x), static_cast<float>(y)};
}

std::string ContentReader::Guid(const nlohmann::json& value, std::string_view what) {
    // The type is tested first because get<std::string> on another kind throws the JSON library's
    // own exception, which callers catching ContentError would miss.
    if (!value.is_string() || !IsGuid(value.get<std::string>()))
        Fail("'" + std::string(what) + "' must be an asset GUID");
    return Lower(value.get<std::string>());
}

// Takes two forms: a bare GUID text, or an object with texture and, if wanted, pixelsPerUnit and
// pivot. What is left out keeps 100 pixels per unit and PictureRef's own pivot.
PictureRef ContentReader::PictureValue(const nlohmann::json& value, std::string_view what) {
    PictureRef picture;
    picture.pixelsPerUnit = kDefaultPixelsPerUnit;
    if (value.is_object()) {
        picture.texture = Guid(Field(value, "texture"), std::string(what) + ".texture");
        if (Present(value, "pixelsPerUnit")) {
            picture.pixelsPerUnit = Number(value, "pixelsPerUnit");
            if (picture.pixelsPerUnit <= 0.0f)
                Fail("the picture '" + std::string(what) + "' needs pixelsPerUnit above 0");
        }
        // Present guards the lookup, since [] with a missing key on a const object is undefined.
        if (Present(value, "pivot")) picture.pivot = Point(value["pivot"], std::string(what) + ".pivot");
    } else {
        picture.texture = Guid(value, what);
    }
    return picture;
}

PictureRef ContentReader::PictureField(const nlohmann::json& obj, std::string_view field) {
    return PictureValue(Field(obj, field), field);
}

std::optional<PictureRef> ContentReader::OptionalPictureField(const nlohmann::json& obj, std::string_view field) {
    // Only absence gives none; a field that is there but malformed still throws.
    if (!Present(obj, field)) return std::nullopt;
    return PictureValue(obj.at(std::string(field)), field);
}

std::shared_ptr<Sprite> ContentReader::SpriteValue(const nlohmann::json& value, std::string_view what) {
    const PictureRef picture = PictureValue(value, what);
    const std::string& guid = picture.texture;
    // Recorded before the texture test below, so the collecting pass learns the GUID even though
    // it returns null. The search keeps one entry per picture, which ContentLoader relies on to
    // count results and pair its releases.
    if (std::find(m_textureGuids.begin(), m_textureGuids.end(), guid) == m_textureGuids.end())
        m_textureGuids.push_back(guid);
    if (!m_textures) return nullptr;
    const auto it = m_textures->find(guid);
    // Reached when a build names a picture it did not name while collecting, so a type's Read must
    // ask for the same pictures in both passes.
    if (it == m_textures->end() || !it->second) Fail("the picture '" + std::string(what) + "' was not loaded");
    return Sprite::Create(it->second, TextureRect::Whole(it->second), picture.pivot, picture.pixelsPerUnit);
}

std::shared_ptr<Sprite> ContentReader::SpriteField(const nlohmann::json& obj, std::string_view field) {
    return SpriteValue(Field(obj, field), field);
}

std::shared_ptr<Sprite> ContentReader::OptionalSpriteField(const nlohmann::json& obj, std::string_view field) {
    // Null stands for an absent field but also for any sprite in the collecting pass; Building()
    // tells the passes apart.
    return Present(obj, field) ? SpriteValue(obj.at(std::string(field)), field) : nullptr;
}

}  // namespace quodra
