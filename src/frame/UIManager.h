// Switches the screens. One view is current: OpenView closes it (a plain fade-out) and
// opens the requested view once the current one has reported closed. Views can also be
// opened and closed additively, over the current one, without touching it. The view
// linked to a game state opens when the game enters that state.
//
// States: no current view; current view open; current view closing with a next view
// pending. A new OpenView while closing replaces the pending view and asks the closing
// view to close again.
//
// Created with the scene: finds the canvas, loads the ViewIds list, collects every view
// under the canvas (inactive ones included) and follows the StateManager.
#pragma once

#include "frame/IdList.h"
#include "base/SingletonMB.h"
#include "frame/StateToViewLink.h"
#include "frame/UIView.h"
#include "platform/core/Ref.h"
#include "platform/ui/Canvas.h"

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quodra {

class StateManager;

class UIManager : public SingletonMB<UIManager> {
public:
    // Configuration.
    Ref<Canvas> m_targetCanvas;  // when empty, the first canvas of the loaded scenes
    std::vector<StateToViewLink> m_autolinkedViews;  // the first link of a state counts

    // Makes viewId the current view and opens it with parameters, after closing the
    // current one. Nothing happens when viewId is already current (its parameters are
    // dropped). An unknown id logs "Unknown view : <id>" and leaves no current view.
    void OpenView(const std::string& viewId, std::any parameters = {});
    // Asks the current view to close; it stays current until it reports closed.
    void CloseCurrentView();
    // Opens a view over the current one, unless it is open already. The manager does
    // not follow its close.
    void OpenViewAdditive(const std::string& viewId, std::any parameters = {});
    // Closes an open view (no code of the game needs it; views close themselves).
    void CloseView(const std::string& viewId);
    // Null when id is not in the ViewIds list, whatever the views' ids; otherwise the
    // first collected view with that id, or null.
    UIView* GetView(const std::string& id) const;

    // The view opened with OpenView and not yet reported closed, or null.
    UIView* CurrentView() const { return m_currentView.Get(); }
    // The collected views, in hierarchy order (destroyed ones read as null).
    const std::vector<Ref<UIView>>& Views() const { return m_views; }

protected:
    void Awake() override;
    void OnDestroy() override;

    // The current view's closed event: opens the pending next view, if any.
    virtual void OnCurrentViewClosed();
    // Opens the view of the first link of the state entered.
    virtual void OnStateChanged(const std::string& stateId);

    std::vector<Ref<UIView>> m_views;
    Ref<UIView> m_currentView;
    std::optional<std::string> m_nextViewId;
    std::any m_nextViewParameters;
    std::shared_ptr<ViewIds> m_ids;

private:
    // The view of an id, or null after the "Unknown view" warning.
    UIView* FindOrWarn(const std::string& viewId) const;

    Ref<StateManager> m_stateManager;  // the one subscribed to
};

}  // namespace quodra
