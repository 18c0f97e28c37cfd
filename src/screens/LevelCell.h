// One button of the level grid: the level's icon, white until the child has finished the
// picture and in colour afterwards, on a plain or a golden tile (dashed lines on one not
// yet finished, sparkles on a finished one).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <functional>
#include <memory>
#include <string>

namespace quodra {

class Button;
class GameObject;
class Image;
class Level;
class Sprite;

class LevelCell : public Component {
public:
    // Configuration, set on the template.
    Ref<Image> m_icon;
    Ref<Button> m_button;
    Ref<Image> m_background;
    Ref<GameObject> m_lines;
    Ref<GameObject> m_shinyEffect;
    std::shared_ptr<const Sprite> m_normalBG_SP;
    std::shared_ptr<const Sprite> m_completeBG_SP;

    void Setup(const std::string& worldID, const std::shared_ptr<const Level>& level, int cellIndex,
               std::function<void(int)> onClickCallback);

    bool Completed() const { return m_completed; }

private:
    bool m_completed = false;
};

}  // namespace quodra
