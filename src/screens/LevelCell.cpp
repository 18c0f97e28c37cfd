/*
 * Dresses one grid button from the player's saved progress and passes its taps on with the cell's
 * index.
 */
#include "screens/LevelCell.h"

#include "content/Level.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "storage/Player.h"

namespace quodra {

void LevelCell::Setup(const std::string& worldID, const std::shared_ptr<const Level>& level, int cellIndex,
                      std::function<void(int)> onClickCallback) {
    // Without a level the cell keeps its previous look and handler.
    if (!level) return;
    m_completed = Player::HasCompletedLevel(worldID, level->ID());
    if (m_background) m_background->SetSprite(m_completed ? m_completeBG_SP : m_normalBG_SP);
    if (m_icon) {
        m_icon->SetSprite(m_completed ? level->CompleteIcon() : level->WhiteIcon());
        // The native size follows the sprite, so it is set after it.
        m_icon->SetNativeSize();
    }
    if (m_lines) m_lines->SetActive(!m_completed);
    if (m_shinyEffect) m_shinyEffect->SetActive(m_completed);
    if (!m_button) return;
    // Cleared first, or a repeated Setup would report one tap twice.
    m_button->OnClick.Clear();
    m_button->OnClick.Subscribe(this, [onClickCallback = std::move(onClickCallback), cellIndex] {
        if (onClickCallback) onClickCallback(cellIndex);
    });
}

}  // namespace quodra
