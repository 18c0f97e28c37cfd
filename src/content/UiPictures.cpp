/*
 * Reads the named pictures into a map and looks them up by name.
 */
#include "content/UiPictures.h"

#include "content/ContentReader.h"

#include <nlohmann/json.hpp>

namespace quodra {

const PictureRef* UiPictures::Find(std::string_view name) const {
    const auto it = m_pictures.find(name);
    // Points into the map, so the result is valid only while the list lives.
    return it == m_pictures.end() ? nullptr : &it->second;
}

std::shared_ptr<const UiPictures> UiPictures::Read(const nlohmann::json& document, ContentReader& reader) {
    auto list = std::make_shared<UiPictures>();
    for (const auto& [name, value] : reader.Object(document, "pictures").items())
        list->m_pictures.emplace(name, reader.PictureValue(value, name));
    return list;
}

}  // namespace quodra
