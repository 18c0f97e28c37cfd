// A component with plain values for tweens to move (as a widget's alpha, colour or
// size would be), counting every write, and tween builders over its fields.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"

namespace quodra::testing {

class Swatch : public Component {
public:
    float alpha = 1.0f;
    Color color = Color::White();
    Vector2 size;
    int writes = 0;
};

inline Swatch* MakeSwatch(const char* name = "Swatch", Transform* parent = nullptr) {
    return GameObject::Create(name, parent)->AddComponent<Swatch>();
}

inline Tween FadeTo(Swatch* s, float to, float seconds) {
    return Tween::To(
        s, [s] { return s->alpha; },
        [s](float a) {
            s->alpha = a;
            ++s->writes;
        },
        to, seconds);
}

inline Tween ColorTo(Swatch* s, Color to, float seconds) {
    return Tween::To(
        s, [s] { return s->color; },
        [s](Color c) {
            s->color = c;
            ++s->writes;
        },
        to, seconds);
}

inline Tween SizeTo(Swatch* s, Vector2 to, float seconds) {
    return Tween::To(
        s, [s] { return s->size; },
        [s](Vector2 v) {
            s->size = v;
            ++s->writes;
        },
        to, seconds);
}

}  // namespace quodra::testing
