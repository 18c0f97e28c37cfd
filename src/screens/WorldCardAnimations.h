// The world cards' skeletal animations, loaded once for all the cards of a carousel and
// held until the carousel goes. A card asks for its world's animation and is answered at
// once when it is in, else when its load ends (a failed load answers nothing, after a
// warning).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quodra {

class AnimationTemplate;

class WorldCardAnimations {
public:
    using Answer = std::function<void(const std::shared_ptr<const AnimationTemplate>&)>;

    WorldCardAnimations() = default;
    WorldCardAnimations(const WorldCardAnimations&) = delete;
    WorldCardAnimations& operator=(const WorldCardAnimations&) = delete;
    ~WorldCardAnimations();

    void Get(const std::string& guid, Answer answer);
    // Gives every load back; answers still due are dropped.
    void ReleaseAll();

private:
    struct Entry {
        std::shared_ptr<const AnimationTemplate> animation;
        std::vector<Answer> waiting;
        bool done = false;
    };

    std::map<std::string, std::shared_ptr<Entry>> m_entries;
};

}  // namespace quodra
