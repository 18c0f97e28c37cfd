// A shake of a transform's local position or local scale. Over its duration it visits
// `vibrato` random offsets (each within strength of the start, the next one roughly
// opposite the last, off by up to `randomness` degrees) and comes back; the start value
// is read when its delay ends and restored exactly when it completes, however it is
// eased. Shakes move in the xy-plane; a z strength adds an independent random z offset.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/tween/TweenNode.h"
#include "platform/tween/TweenOptions.h"

#include <vector>

namespace quodra {

enum class ShakeProperty { LocalPosition, LocalScale };

class ShakeTween final : public TweenNode {
public:
    ShakeTween(Transform& transform, ShakeProperty property, float durationSeconds, const ShakeSettings& settings);

protected:
    void CaptureStart() override;
    void Render(double cycleTime, std::int64_t cycle) override;

private:
    static ShakeSettings Checked(ShakeSettings settings);
    Vector3 Read() const;
    void Write(Vector3 value) const;

    Ref<GameObject> m_owner;
    ShakeProperty m_property;
    ShakeSettings m_settings;
    Vector3 m_origin;
    std::vector<Vector3> m_offsets;  // the path, starting and ending at no offset
};

}  // namespace quodra
