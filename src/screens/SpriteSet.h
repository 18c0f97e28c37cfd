// A few of the screens' own pictures loaded as sprites for the templates that stamp them
// on many copies (the level tiles, the download card). Loaded once when the set is made
// and held while it lives; a sprite reads as null until it is in.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quodra {

class Sprite;
class UiPictures;

class SpriteSet {
public:
    // Names not in the list are warned about and read as null.
    SpriteSet(const UiPictures* pictures, const std::vector<std::string>& names);
    SpriteSet(const SpriteSet&) = delete;
    SpriteSet& operator=(const SpriteSet&) = delete;
    ~SpriteSet();

    std::shared_ptr<const Sprite> Get(const std::string& name) const;

private:
    struct Slot {
        std::string texture;
        std::shared_ptr<const Sprite> sprite;
    };
    std::map<std::string, std::shared_ptr<Slot>> m_slots;
};

}  // namespace quodra
