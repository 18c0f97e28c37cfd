/*
 * Drives an image's fill from two numbers: SetValue moves the destination, Update brings the
 * current value closer each frame, and Repaint copies the current value to the image. Awake finds
 * the parts by child name and zeroes both numbers, so a value set before it is lost. Parts that
 * were not found are skipped at each use, so an incomplete gauge still keeps its numbers.
 */
#include "services/Gauge.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/ChildPath.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quodra {
namespace {

template <class T>
T* ChildComponent(const Transform& root, const char* child) {
    Transform* found = ChildPath::Find(root, child);
    return found ? found->GetGameObject().GetComponent<T>() : nullptr;
}

}  // namespace

void Gauge::Awake() {
    m_background = ChildComponent<Image>(GetTransform(), "frontGauge");
    m_progress = ChildComponent<Image>(GetTransform(), "contentGauge");
    m_startLabel = ChildComponent<Text>(GetTransform(), "startText");
    m_goalLabel = ChildComponent<Text>(GetTransform(), "goalText");
    if (!m_background) Log::Warning("[Gauge] '" + Name() + "' has no child \"frontGauge\" with an Image");
    if (!m_progress) Log::Warning("[Gauge] '" + Name() + "' has no child \"contentGauge\" with an Image");
    m_destinationValue = 0.0f;
    m_currentValue = 0.0f;
    Repaint();
}

void Gauge::SetValue(float ratio, bool instant) {
    // NaN would never settle; it counts as empty.
    m_destinationValue = std::isnan(ratio) ? 0.0f : std::clamp(ratio, 0.0f, 1.0f);
    // Without instant this repaint shows the old fill; later Updates move it.
    if (instant) m_currentValue = m_destinationValue;
    Repaint();
}

void Gauge::Reset() {
    m_destinationValue = 0.0f;
    m_currentValue = 0.0f;
    Repaint();
}

void Gauge::Update() {
    if (m_currentValue == m_destinationValue) return;
    // With an easing of 0.15, a fill going from 0 to 1 reads 0.15, then 0.2775, then about 0.386.
    // The share is per frame, so a higher frame rate fills faster.
    const float next = m_currentValue + (m_destinationValue - m_currentValue) * m_easing;
    // Once the step is below float precision the fill would stop short for ever.
    m_currentValue = next == m_currentValue || std::isnan(next) ? m_destinationValue : next;
    Repaint();
}

void Gauge::Repaint() {
    if (m_progress) m_progress->SetFillAmount(m_currentValue);
}

void Gauge::SetColors(Color background, Color progress, Color labels) {
    if (m_background) m_background->SetColor(background);
    if (m_progress) m_progress->SetColor(progress);
    if (m_startLabel) m_startLabel->SetColor(labels);
    if (m_goalLabel) m_goalLabel->SetColor(labels);
}

void Gauge::SetLevel(int level) {
    if (m_startLabel) m_startLabel->SetText(FormatLevel(level));
    // Widened so that the largest level does not overflow.
    if (m_goalLabel) m_goalLabel->SetText(FormatLevel(static_cast<long long>(level) + 1));
}

std::string Gauge::FormatLevel(long long level) {
    const std::string text = std::to_string(level);
    // Counts characters, not digits: 7 becomes "07", while 12 and -3 stay as they are.
    return text.size() == 1 ? "0" + text : text;
}

}  // namespace quodra
