// Reads the fields of one content data asset (JSON) into the content model. It runs
// twice over the same document: first to collect the pictures the asset uses (their
// GUIDs, so they can be loaded), then with those pictures at hand to build the objects.
// Every problem throws a ContentError that names the asset, the field and the reason.
#pragma once

#include "content/ContentError.h"
#include "content/ContentRef.h"
#include "content/PictureRef.h"
#include "platform/core/Color.h"
#include "platform/core/Vector.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class Sprite;
class Texture;

class ContentReader {
public:
    using Textures = std::map<std::string, std::shared_ptr<Texture>, std::less<>>;

    static constexpr float kDefaultPixelsPerUnit = 100.0f;

    // Collecting pass: no pictures yet, sprites read as null.
    explicit ContentReader(std::string assetName);
    // Building pass: every picture collected before, by GUID.
    ContentReader(std::string assetName, const Textures& textures);

    bool Building() const { return m_textures != nullptr; }
    const std::string& AssetName() const { return m_assetName; }
    // The pictures named so far, each once, in the order met.
    const std::vector<std::string>& TextureGuids() const { return m_textureGuids; }

    // Each reads obj[field], which must be there (or may be absent/null for Optional*).
    const nlohmann::json& Object(const nlohmann::json& obj, std::string_view field);
    const nlohmann::json& Array(const nlohmann::json& obj, std::string_view field);
    std::string String(const nlohmann::json& obj, std::string_view field);
    float Number(const nlohmann::json& obj, std::string_view field);
    Color ColorValue(const nlohmann::json& obj, std::string_view field);
    Vector2 Point(const nlohmann::json& value, std::string_view what);
    std::shared_ptr<Sprite> SpriteValue(const nlohmann::json& value, std::string_view what);
    std::shared_ptr<Sprite> SpriteField(const nlohmann::json& obj, std::string_view field);
    std::shared_ptr<Sprite> OptionalSpriteField(const nlohmann::json& obj, std::string_view field);
    // A picture named but not loaded: it is not among the pictures collected for the asset.
    PictureRef PictureValue(const nlohmann::json& value, std::string_view what);
    PictureRef PictureField(const nlohmann::json& obj, std::string_view field);
    std::optional<PictureRef> OptionalPictureField(const nlohmann::json& obj, std::string_view field);
    std::string Guid(const nlohmann::json& value, std::string_view what);

    template <class T>
    ContentRef<T> Ref(const nlohmann::json& obj, std::string_view field) {
        return ContentRef<T>(Guid(Field(obj, field), field));
    }
    template <class T>
    std::optional<ContentRef<T>> OptionalRef(const nlohmann::json& obj, std::string_view field) {
        if (!Present(obj, field)) return std::nullopt;
        return Ref<T>(obj, field);
    }

    bool Present(const nlohmann::json& obj, std::string_view field) const;
    // Throws a ContentError: "<asset>: <reason>".
    [[noreturn]] void Fail(const std::string& reason) const;

private:
    const nlohmann::json& Field(const nlohmann::json& obj, std::string_view field);

    std::string m_assetName;
    const Textures* m_textures = nullptr;
    std::vector<std::string> m_textureGuids;
};

}  // namespace quodra
