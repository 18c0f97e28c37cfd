/*
 * Keeps one current view and swaps it in two steps: OpenView records the request and asks the
 * current view to close, then OnCurrentViewClosed calls OpenView again with nothing current.
 * m_nextViewId and m_nextViewParameters carry the request between the two. Only a view opened
 * through OpenView has its closed event followed, so additive views bypass this path. State
 * changes enter through the first matching link.
 */
#include "frame/UIManager.h"

#include "frame/StateManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <utility>

namespace quodra {

void UIManager::Awake() {
    SingletonMB<UIManager>::Awake();
    if (!m_targetCanvas) m_targetCanvas = FindObjectOfType<Canvas>();
    if (!m_targetCanvas) Log::Warning("Target Canvas not Specified for UIManager and no canvas found in scene");
    m_ids = IdList::Load<ViewIds>();  // logs its own error when missing
    // Without the list no views are collected and no states are followed, and GetView finds
    // nothing.
    if (!m_ids) return;
    if (Canvas* canvas = m_targetCanvas.Get())
        for (UIView* view : canvas->GetGameObject().GetComponentsInChildren<UIView>(true)) m_views.emplace_back(view);
    if (StateManager* states = StateManager::Instance()) {
        states->OnStateChanged.Subscribe(this, &UIManager::OnStateChanged);
        m_stateManager = states;
    }
}

void UIManager::OnDestroy() {
    // Both subscriptions are undone through Refs, since the view or the state manager may be gone
    // already.
    if (UIView* current = m_currentView.Get()) current->OnViewClosed.Unsubscribe(this, &UIManager::OnCurrentViewClosed);
    if (StateManager* states = m_stateManager.Get()) states->OnStateChanged.Unsubscribe(this, &UIManager::OnStateChanged);
    m_currentView.Reset();
    m_stateManager.Reset();
}

void UIManager::OpenView(const std::string& viewId, std::any parameters) {
    if (UIView* current = m_currentView.Get(); current && current->Id() == viewId) return;
    // An unknown view must not close the current one: the child would be left with no
    // screen at all.
    if (m_currentView && !GetView(viewId)) {
        Log::Warning("Unknown view : " + viewId);
        return;
    }
    m_nextViewId = viewId;
    m_nextViewParameters = std::move(parameters);
    if (m_currentView) {
        // The opening continues in OnCurrentViewClosed once the view reports closed.
        CloseCurrentView();
        return;
    }
    UIView* view = GetView(viewId);
    m_currentView = view;
    if (!view) {
        Log::Warning("Unknown view : " + viewId);
        return;
    }
    view->OnViewClosed.Subscribe(this, &UIManager::OnCurrentViewClosed);
    // Cleared before Open, so that when this view later closes with nothing requested, no next
    // view is found.
    m_nextViewId.reset();
    // Moved out so that the manager keeps nothing the view was given.
    view->Open(std::exchange(m_nextViewParameters, std::any()));
}

void UIManager::CloseCurrentView() {
    if (UIView* current = m_currentView.Get()) current->Close();
}

void UIManager::OnCurrentViewClosed() {
    // Balances the Subscribe made in OpenView, and must precede the reset, which loses the view.
    if (UIView* current = m_currentView.Get()) current->OnViewClosed.Unsubscribe(this, &UIManager::OnCurrentViewClosed);
    // Must be empty before the OpenView call below, which would otherwise ask for a close again.
    m_currentView.Reset();
    if (!m_nextViewId) return;
    // Copied because OpenView assigns and resets m_nextViewId while working with its argument.
    const std::string next = *m_nextViewId;
    OpenView(next, std::exchange(m_nextViewParameters, std::any()));
}

void UIManager::OpenViewAdditive(const std::string& viewId, std::any parameters) {
    UIView* view = FindOrWarn(viewId);
    if (view && !view->IsOpened()) view->Open(std::move(parameters));
}

void UIManager::CloseView(const std::string& viewId) {
    UIView* view = FindOrWarn(viewId);
    if (view && view->IsOpened()) view->Close();
}

UIView* UIManager::GetView(const std::string& id) const {
    if (!m_ids || !m_ids->Exists(id)) return nullptr;
    for (const Ref<UIView>& view : m_views)
        if (view && view->Id() == id) return view.Get();
    return nullptr;
}

UIView* UIManager::FindOrWarn(const std::string& viewId) const {
    UIView* view = GetView(viewId);
    if (!view) Log::Warning("Unknown view : " + viewId);
    return view;
}

void UIManager::OnStateChanged(const std::string& stateId) {
    for (const StateToViewLink& link : m_autolinkedViews) {
        if (link.State != stateId) continue;
        if (m_ids && m_ids->Exists(link.View)) {
            const std::string view = link.View;
            OpenView(view);
        }
        // The first matching link ends the search even if its view is not in the ViewIds list; a
        // second link for the same state is not tried.
        return;
    }
}

}  // namespace quodra
