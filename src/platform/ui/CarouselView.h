// The cards of a horizontal carousel: a list of items shown through a few cells that are
// re-bound as the strip moves. A derived view gives the cell template and, in Initialize,
// wires its CarouselScroller (OnValueChanged to UpdatePosition) and its context.
//
// Item i stands at m_scrollOffset + (i - position) x m_cellInterval along the strip (0-1);
// looping, (i - position) is the representative modulo the count nearest 0, so no item
// shows twice (CarouselLayout). Cells are made from the template as they are first
// needed, at most ceil(1 / m_cellInterval) + 1 and never more than the item count, and
// never destroyed. At each placing:
// - a cell keeps its item while that item stays in view: UpdateContent only when a
//   cell's item changes (and on Refresh and UpdateContents);
// - every visible cell gets UpdatePosition; a cell with no item in view is hidden;
// - the visible cells are ordered last among the container's children, the one nearest
//   m_scrollOffset last (drawn on top) and the farthest first.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/core/Template.h"
#include "platform/ui/CarouselCell.h"
#include "platform/ui/CarouselLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quodra {

template <class TItem, class TContext>
class CarouselView : public Component {
public:
    using Cell = CarouselCell<TItem, TContext>;

    float m_cellInterval = 0.25f;   // normalised distance between neighbouring cells; above 0
    float m_scrollOffset = 0.5f;    // where the item at the scroller's position stands, 0-1
    bool m_loop = false;            // as the scroller's
    Ref<Transform> m_cellContainer; // parent of the cells; empty: this object

    const std::vector<TItem>& ItemsSource() const { return m_items; }
    // Made with the view, shared with its cells.
    std::shared_ptr<TContext> Context() const { return m_context; }

protected:
    // Once, before the first cell is made or at Start, whichever comes first (derived
    // views wire their scroller and context here; call the base first).
    virtual void Initialize() {}
    // A template whose root carries a component derived from CarouselCell<TItem, TContext>.
    virtual const Template& CellTemplate() const = 0;

    // A new list: places the cells again and refreshes every visible one.
    void UpdateContents(std::vector<TItem> items) {
        m_items = std::move(items);
        Place(true);
    }
    // UpdateContent on every visible cell, with its item.
    void Refresh() {
        for (const Ref<Cell>& cell : m_cells)
            if (cell && cell->IsVisible() && cell->m_index >= 0 && cell->m_index < int(m_items.size()))
                cell->UpdateContent(m_items[cell->m_index]);
    }
    // Places the cells for a scroller position (items).
    void UpdatePosition(float position) {
        m_position = position;
        Place(false);
    }
    // The cells made so far, in the order they were made.
    std::vector<Ref<Cell>> Cells() const { return m_cells; }

    // Derived views that need Start call this one first.
    void Start() override { EnsureInitialized(); }

private:
    void EnsureInitialized() {
        if (m_initialized) return;
        m_initialized = true;
        Initialize();
    }

    void Place(bool refresh) {
        // Initialize may wire a scroller that places the cells at once; this placing
        // then starts from what that left.
        if (!m_items.empty()) EnsureInitialized();
        std::erase_if(m_cells, [](const Ref<Cell>& cell) { return !cell; });
        const CarouselLayout layout{m_cellInterval, m_scrollOffset, m_loop};
        const int count = static_cast<int>(m_items.size());
        const std::vector<CarouselPlace> visible = layout.Visible(count, m_position);

        // Cells whose item stays in view keep it; the others are free to take new ones.
        std::vector<Cell*> placed(visible.size(), nullptr);
        std::vector<Cell*> free;
        for (const Ref<Cell>& ref : m_cells) {
            Cell* cell = ref.Get();
            const auto it = std::find_if(visible.begin(), visible.end(),
                                         [cell](const CarouselPlace& p) { return p.index == cell->m_index; });
            if (it != visible.end() && !placed[it - visible.begin()])
                placed[it - visible.begin()] = cell;
            else
                free.push_back(cell);
        }
        std::size_t nextFree = 0;
        for (std::size_t i = 0; i < visible.size(); ++i) {
            Cell* cell = placed[i];
            const bool rebound = cell == nullptr;
            if (rebound) {
                cell = nextFree < free.size() ? free[nextFree++] : MakeCell(layout.CellCount(count));
                if (!cell) continue;
                placed[i] = cell;
                cell->m_index = visible[i].index;
            }
            // Shown before its content, so the content may start routines on it.
            if (!cell->IsVisible()) cell->Show(true);
            if (rebound || refresh) cell->UpdateContent(m_items[visible[i].index]);
            cell->UpdatePosition(visible[i].place);
        }
        for (std::size_t i = nextFree; i < free.size(); ++i) {
            free[i]->m_index = -1;
            if (free[i]->IsVisible()) free[i]->Show(false);
        }
        Order(visible, placed);
    }

    // The nearest cell to the offset last among the siblings, so it draws on top.
    void Order(const std::vector<CarouselPlace>& visible, const std::vector<Cell*>& placed) const {
        std::vector<std::pair<float, Cell*>> byDistance;
        for (std::size_t i = 0; i < visible.size(); ++i)
            if (placed[i])
                byDistance.emplace_back(std::fabs(visible[i].place - m_scrollOffset), placed[i]);
        std::stable_sort(byDistance.begin(), byDistance.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [distance, cell] : byDistance) cell->GetTransform().SetAsLastSibling();
    }

    Cell* MakeCell(int limit) {
        if (m_templateFailed || static_cast<int>(m_cells.size()) >= limit) return nullptr;
        Transform* parent = m_cellContainer ? m_cellContainer.Get() : &GetTransform();
        const Template& cellTemplate = CellTemplate();
        GameObject* object = cellTemplate.Instantiate(parent);
        Cell* cell = object ? object->GetComponent<Cell>() : nullptr;
        if (!cell) {
            // Every later cell would fail the same way: say it once.
            m_templateFailed = true;
            Log::Error("CarouselView '" + Name() + "': template '" + cellTemplate.Name() +
                       "' makes no object with a cell of this view's item type");
            Destroy(object);
            return nullptr;
        }
        cell->m_context = m_context;
        m_cells.push_back(cell);
        cell->Initialize();
        return cell;
    }

    std::vector<TItem> m_items;
    std::shared_ptr<TContext> m_context = std::make_shared<TContext>();
    std::vector<Ref<Cell>> m_cells;
    float m_position = 0.0f;  // items, as the scroller last reported it
    bool m_initialized = false;
    bool m_templateFailed = false;
};

}  // namespace quodra
