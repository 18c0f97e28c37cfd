// One card of a CarouselView, on the root of the view's cell template: it shows whichever
// item the view binds it to and poses itself for its place along the strip. A view makes
// its cells once and re-binds them to other items as the strip moves, so a cell keeps
// nothing of an item beyond what UpdateContent gives it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <memory>

namespace quodra {

template <class TItem, class TContext>
class CarouselView;

template <class TItem, class TContext>
class CarouselCell : public Component {
public:
    // The item shown, -1 when none (hidden).
    int Index() const { return m_index; }
    // The view's, shared by all its cells (set before Initialize).
    std::shared_ptr<TContext> Context() const { return m_context; }

    // Once, right after the cell is made.
    virtual void Initialize() {}
    // When the cell is bound to another item, and on the view's refreshes.
    virtual void UpdateContent(const TItem& item) = 0;
    // Each time the view places its cells: 0..1 along the strip, 0.5 the centre.
    virtual void UpdatePosition(float position) = 0;
    // Default: activates or deactivates the cell's object.
    virtual void SetVisible(bool visible) {
        m_visible = visible;
        GetGameObject().SetActive(visible);
    }
    // As the view last showed or hid it.
    bool IsVisible() const { return m_visible; }

private:
    friend class CarouselView<TItem, TContext>;

    // Whatever SetVisible an override does, IsVisible follows the view.
    void Show(bool visible) {
        m_visible = visible;
        SetVisible(visible);
    }

    int m_index = -1;
    std::shared_ptr<TContext> m_context;
    bool m_visible = true;  // a new cell's object is active
};

}  // namespace quodra
