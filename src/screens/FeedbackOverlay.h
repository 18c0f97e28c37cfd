// A short message popup over a dimmed background: the box grows and fades in while the
// background darkens, the message stays for a while, then both fade away.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/tween/Timeline.h"

#include <functional>
#include <string>

namespace quodra {

class CanvasGroup;
class Text;

class FeedbackOverlay : public Component {
public:
    // Shows text for `time` seconds between the entrance and the exit; the whole run
    // lasts EntranceSeconds + time + ExitSeconds. onComplete (may be empty) is called once
    // when it ends. A run still going is stopped without its callback.
    void Show(const std::string& text, float time, std::function<void()> onComplete);

    // The running (or last) timeline.
    const Timeline& Run() const { return m_tween; }

    static constexpr float EntranceSeconds = 0.6f;
    static constexpr float ExitSeconds = 0.5f;

    // Configuration.
    Ref<CanvasGroup> m_popup;       // the message box
    Ref<Text> m_label;              // the message
    Ref<CanvasGroup> m_background;  // the dimmed background

protected:
    void Start() override;

private:
    Timeline m_tween;
};

}  // namespace quodra
