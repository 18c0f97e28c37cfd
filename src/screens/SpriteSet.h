// A few of the screens' own pictures loaded as sprites for the templates that stamp them
// on many copies (the level tiles, the download card). Loaded once when the set is made
// and held while it lives; a sprite reads as null until it is in.
#pragma once

#include <functional>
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
    // Calls then with the sprite once it is in: at once when it is, else when its load
    // ends (on the main thread). Never for a name not in the set or a picture that fails
    // to load, nor once the set is gone.
    void WhenLoaded(const std::string& name, std::function<void(std::shared_ptr<const Sprite>)> then);

private:
    struct Slot {
        std::string texture;
        std::shared_ptr<const Sprite> sprite;
        std::vector<std::function<void(std::shared_ptr<const Sprite>)>> waiting;
    };
    std::map<std::string, std::shared_ptr<Slot>> m_slots;
};

}  // namespace quodra
