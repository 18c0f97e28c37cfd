// Shared set-up of the view tests: a runtime reading identifier lists from a temporary
// folder, its UiSystem, one canvas, builders of views that run their creation step the
// way a loading scene does (configured first, then activated), and a journal of what
// the views did, stamped with frame numbers.
#pragma once

#include "frame/BaseView.h"
#include "frame/UIView.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Animation.h"
#include "platform/ui/AnimationClip.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <any>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace quodra {

inline void PrintTo(const Vector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }

}  // namespace quodra

namespace quodra::testing {

using Journal = std::vector<std::string>;

inline std::string Describe(const std::any& parameters) {
    if (!parameters.has_value()) return "none";
    if (const std::string* text = std::any_cast<std::string>(&parameters)) return *text;
    if (const int* number = std::any_cast<int>(&parameters)) return std::to_string(*number);
    return "?";
}

// A view as the game's screens are: it opens with Open and then its open clip, and
// journals every Open, Close, open and close.
class JournalView : public BaseView {
public:
    Journal* journal = nullptr;
    int initializeCalls = 0;
    bool groupHiddenAtInitialize = false;
    std::string lastParameters;

    void Open(std::any parameters) override {
        lastParameters = Describe(parameters);
        Write("Open(" + lastParameters + ")");
        UIView::Open(std::move(parameters));
    }
    void Close() override {
        Write("Close");
        UIView::Close();
    }
    const std::any& Parameters() const { return m_parameters; }

    void Write(const std::string& what) {
        if (journal) journal->push_back(Id() + "." + what + "@" + std::to_string(Time::FrameCount()));
    }

protected:
    void Initialize() override {
        ++initializeCalls;
        // Initialize runs before the view hides itself.
        groupHiddenAtInitialize = m_Group && m_Group->Alpha() == 0.0f;
    }
};

// Clips of a given length whose end event is the one a view listens to.
inline std::shared_ptr<AnimationClip> EndClip(const std::string& name, double length, const std::string& event) {
    const std::string json = "{\"length\": " + std::to_string(length) +
                             ", \"curves\": [{\"property\": \"localScale\", \"keys\": [[0, 0.5], [" +
                             std::to_string(length) + ", 1]]}], \"events\": [{\"time\": " + std::to_string(length) +
                             ", \"name\": \"" + event + "\"}]}";
    return AnimationClip::FromJson(json, name + ".json", name);
}

class ViewScene {
public:
    static constexpr const char* kViewIds =
        R"({"Ids": ["menu", "game", "success", "failed", "message", "settings", "levelSelection", "age_gate"]})";
    static constexpr const char* kStateIds = R"({"Ids": ["menu", "game", "success", "failed", "levelSelection"]})";

    explicit ViewScene(bool writeViewIds = true, bool makeCanvas = true) {
        if (writeViewIds) dir.Write("ViewIds.json", kViewIds);
        dir.Write("StateIds.json", kStateIds);
        if (makeCanvas) canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    }

    // A view under parent (the canvas when null), placed off centre, with a canvas group
    // and an Animation holding "open" and "close" clips of 0.2 s; setup runs before the
    // object is activated, so before the creation step.
    template <class V = JournalView>
    V& MakeView(const std::string& id, std::type_identity_t<std::function<void(V&)>> setup = {},
                Transform* parent = nullptr) {
        GameObject* object = GameObject::Create("View " + id, parent ? parent : &canvas->GetTransform());
        object->SetActive(false);
        RectTransform& rect = RectTransform::Of(*object);
        rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        rect.SetSizeDelta({0.0f, 0.0f});
        rect.SetAnchoredPosition({40.0f, -30.0f});
        object->AddComponent<CanvasGroup>();
        Animation* animation = object->AddComponent<Animation>();
        V* view = object->AddComponent<V>();
        view->m_viewId = id;
        view->m_openAnimation = EndClip("open", 0.2, "OnOpenAnimationFinished");
        view->m_closeAnimation = EndClip("close", 0.2, "OnCloseAnimationFinished");
        animation->AddClip(view->m_openAnimation);
        animation->AddClip(view->m_closeAnimation);
        if constexpr (std::is_base_of_v<JournalView, V>) view->journal = &journal;
        if (setup) setup(*view);
        object->SetActive(true);
        return *view;
    }

    // Journals the view's opened and closed events.
    void Watch(UIView& view) {
        view.OnViewOpened.Subscribe([this, &view] { Note(view, "opened"); });
        view.OnViewClosed.Subscribe([this, &view] { Note(view, "closed"); });
    }

    void Note(const UIView& view, const std::string& what) {
        journal.push_back(view.Id() + "." + what + "@" + std::to_string(Time::FrameCount()));
    }

    // Frames of dt until the condition holds; false if it does not within the limit.
    bool StepUntil(const std::function<bool()>& condition, int limit = 600, double dt = 1.0 / 60.0) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            runtime.Step(1, dt);
        }
        return condition();
    }

    static float Alpha(const UIView& view) { return view.GetComponent<CanvasGroup>()->Alpha(); }
    static bool Interactable(const UIView& view) { return view.GetComponent<CanvasGroup>()->Interactable(); }
    static bool BlocksInput(const UIView& view) { return view.GetComponent<CanvasGroup>()->BlocksRaycasts(); }
    static bool Active(const UIView& view) { return view.GetGameObject().ActiveSelf(); }

    TempDir dir;
    TestRuntime runtime{dir.Path()};
    UiSystem& ui = runtime->Install<UiSystem>();
    Canvas* canvas = nullptr;
    Journal journal;
};

}  // namespace quodra::testing
