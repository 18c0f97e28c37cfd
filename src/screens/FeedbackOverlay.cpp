/*
 * Plays each message as one timeline kept in m_tween. Start hides the box by scale and alpha and
 * sets it below its place; Show stops the previous run, sets the text and builds entrance, hold
 * and exit. Missing parts cost the animation or the text, but the callback still comes at the
 * usual time.
 */
#include "screens/FeedbackOverlay.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <utility>

namespace quodra {
namespace {

// The entrance ends with the dimming, 0.1 + 0.5 = 0.6 s, after the box at 0.05 + 0.5 = 0.55 s; the
// exit takes 0.25 + 0.25 = 0.5 s. Keep EntranceSeconds and ExitSeconds equal to these sums when
// changing a value.
constexpr float kPopupDelay = 0.05f;       // seconds before the box moves
constexpr float kPopupInSeconds = 0.5f;    // grow and fade in
constexpr float kPopupRiseSeconds = 0.2f;  // slide up to its place
constexpr float kPopupStartY = -20.0f;     // canvas units below its place
constexpr float kDimAt = 0.1f;             // seconds from the start
constexpr float kDimSeconds = 0.5f;
constexpr float kOutSeconds = 0.25f;  // background first, then the box

// The functions hold the Ref and test it, so a group destroyed during the run is skipped.
Tween Fade(const Ref<CanvasGroup>& group, float to, float seconds) {
    return Tween::To(
        group.Get(), [group] { return group ? group->Alpha() : 0.0f; },
        [group](float alpha) {
            if (group) group->SetAlpha(alpha);
        },
        to, seconds);
}

}  // namespace

void FeedbackOverlay::Start() {
    if (!m_popup) {
        Log::Warning("FeedbackOverlay on '" + Name() + "' has no popup; its messages only wait");
        return;
    }
    m_popup->SetAlpha(0.0f);
    Transform& box = m_popup->GetTransform();
    box.SetLocalScale({0.0f, 0.0f, 0.0f});
    box.SetLocalPosition({0.0f, kPopupStartY, 0.0f});
}

void FeedbackOverlay::Show(const std::string& text, float time, std::function<void()> onComplete) {
    // The old run has to stop first, or two timelines would move the same box.
    m_tween.Kill(false);
    m_tween = {};

    // The negated comparison also catches NaN, for which every comparison is false; infinity
    // passes it and needs the second test.
    if (!(time >= 0.0f) || !std::isfinite(time)) {
        Log::Warning("FeedbackOverlay on '" + Name() + "': display time " + NumberText(time) +
                     " is not a number of seconds; the message is shown for 0 s");
        time = 0.0f;
    }
    if (m_label)
        m_label->SetText(text);
    else
        Log::Warning("FeedbackOverlay on '" + Name() + "' has no label; \"" + text + "\" is not shown");

    Timeline run = Tween::Timeline(this);
    if (!m_popup || !m_background) {
        // Callers chain on the callback, so it still comes when the message would end.
        Log::Warning("FeedbackOverlay on '" + Name() + "' has no " + (m_popup ? "background" : "popup") +
                     "; the message is not animated");
        run.AppendInterval(EntranceSeconds + time + ExitSeconds);
    } else {
        Transform& box = m_popup->GetTransform();
        // With a time of 2 s, the hold runs from 0.6 to 2.6 s, the background is gone at 2.85 s
        // and the box at 3.1 s.
        run.AppendInterval(kPopupDelay)
            .Append(Tween::Scale(box, 1.0f, kPopupInSeconds))
            .Join(Fade(m_popup, 1.0f, kPopupInSeconds))
            .Join(Tween::MoveLocalY(box, 0.0f, kPopupRiseSeconds))
            .Insert(kDimAt, Fade(m_background, 1.0f, kDimSeconds).From(0.0f))
            .AppendInterval(time)
            .Append(Fade(m_background, 0.0f, kOutSeconds))
            .Append(Tween::Scale(box, 0.0f, kOutSeconds))
            .Join(Fade(m_popup, 0.0f, kOutSeconds));
    }
    if (onComplete) run.OnComplete(std::move(onComplete));
    m_tween = run;
}

}  // namespace quodra
