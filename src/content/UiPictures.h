// The screens' own pictures (buttons and the like), as the baker lists them: each by its
// name (the file name of its SVG under content/ui, without ".svg"), named but not loaded;
// a screen loads the pictures it shows.
//
//   {"pictures": {"<name>": <picture>, ...}}
#pragma once

#include "content/PictureRef.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace quodra {

class ContentReader;

class UiPictures {
public:
    static constexpr std::string_view kType = "UiPictures";
    // The GUID the baker gives the list (derived from its name, "ui").
    static constexpr std::string_view kGuid = "64da288b-a4e0-8d55-bc65-45ec262d31d1";

    // Null when the list has no picture of that name.
    const PictureRef* Find(std::string_view name) const;
    const std::map<std::string, PictureRef, std::less<>>& All() const { return m_pictures; }

    // Refused: no "pictures" object, or an entry that is not a picture.
    static std::shared_ptr<const UiPictures> Read(const nlohmann::json& document, ContentReader& reader);

private:
    std::map<std::string, PictureRef, std::less<>> m_pictures;
};

}  // namespace quodra
