// Builders for the pieces every scene repeats: the world camera, a screen canvas, a UI
// element filling its parent, and the game's outlined, gradient-filled labels. They
// create and configure; the scene builder places and binds.
#pragma once

#include "platform/core/Color.h"
#include "platform/core/GameObject.h"
#include "platform/core/Vector.h"

#include <string>

namespace quodra {

class BaseView;
class Button;
class RectTransform;
class GameObject;
class Spinner;
class UiPictures;
class Text;
class Transform;

namespace scenes {

// The camera that shows the world, cleared to the background colour.
GameObject& CreateMainCamera(Color background);

// A root canvas scaled from the reference resolution, drawn in sorting order.
GameObject& CreateCanvas(const std::string& name, int sortingOrder = 0);

// A UI element stretched over its parent's whole rect.
GameObject& CreateFilling(const std::string& name, Transform& parent);

// Gives an element a size (reference pixels) at a place of its parent: anchor and pivot at
// `anchor` (0-1 in the parent's rect), moved by `offset`.
RectTransform& PlaceRect(GameObject& object, Vector2 anchor, Vector2 size, Vector2 offset = {});

struct LabelStyle {
    std::string font = "ComicNeue-Bold.otf";
    int size = 64;                    // reference pixels
    Color top = Color::White();       // gradient from top to bottom
    Color bottom = Color::White();
    float outline = 0.0f;             // reference pixels; 0 draws none
    Color outlineColor = Color::Black();
};

// A centred label filling its parent, styled as the game's titles and buttons are.
Text& CreateLabel(const std::string& name, Transform& parent, const std::string& text, const LabelStyle& style);

// A screen: a panel filling the canvas with a canvas group (its fades) and an Animation
// playing the view's open and close clips (resources under clips/), the view component
// of type V on it with its id.
template <class V>
V& CreateView(const std::string& name, Transform& canvas, const char* viewId, const std::string& openClip = "view_open",
              const std::string& closeClip = "view_close");

// The part of CreateView that is not a template.
GameObject& CreateViewPanel(const std::string& name, Transform& canvas);
void SetViewClips(BaseView& view, const char* viewId, const std::string& openClip, const std::string& closeClip);

struct ButtonPlace {
    Vector2 corner{0.5f, 0.5f};  // anchor and pivot, in the parent's rect (0-1)
    Vector2 offset;              // reference pixels from that corner
    float side = 190.0f;         // reference pixels: easy for a small finger
};

// A round picture button with press feedback, its picture one of the screens' own (named
// as in content/ui); a missing picture is warned about and the button stays bare.
Button& CreateRoundButton(const std::string& name, Transform& parent, const ButtonPlace& place,
                          const UiPictures* pictures, const std::string& picture);

// The full-screen loading spinner over a dimmed screen that takes every tap meanwhile:
// hidden until toggled on. A ring of dots fading round, drawn at run time.
Spinner& CreateSpinner(const std::string& name, Transform& parent);

template <class V>
V& CreateView(const std::string& name, Transform& canvas, const char* viewId, const std::string& openClip,
              const std::string& closeClip) {
    V* view = CreateViewPanel(name, canvas).template AddComponent<V>();
    SetViewClips(*view, viewId, openClip, closeClip);
    return *view;
}

}  // namespace scenes
}  // namespace quodra
