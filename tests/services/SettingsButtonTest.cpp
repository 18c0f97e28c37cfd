/*
 * Checks that a tap on the settings button opens the "settings" view over the current one, and
 * that the button listens only while its object is active. The fixture writes the view ids and
 * builds a canvas with two views that count their opens; the tests add the UIManager and the
 * button themselves, so one can leave the manager out. Taps are simulated by raising the click
 * event, without any input or layout. Missing parts have to end in a warning.
 */
#include "services/SettingsButton.h"

#include "frame/UIManager.h"
#include "frame/UIView.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

namespace quodra {
namespace {

// Counts its opens and keeps what they were given.
class CountingView : public UIView {
public:
    int opens = 0;
    // Starts as true, so finding it false proves that Open ran and was given an empty value.
    bool hadParameters = true;
    void Open(std::any parameters) override {
        ++opens;
        // Read before the move below, which hands the value on to the base class.
        hadParameters = parameters.has_value();
        UIView::Open(std::move(parameters));
    }
};

class SettingsButtonTest : public ::testing::Test {
protected:
    SettingsButtonTest() {
        dir.Write("ViewIds.json", R"({"Ids": ["menu", "settings"]})");
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        menu = MakeView("menu");
        settings = MakeView("settings");
    }

    CountingView* MakeView(const std::string& id) {
        GameObject* object = GameObject::Create(id, &canvas->GetTransform());
        // Kept inactive while it is put together, so the canvas group and the id are there by the
        // time the view is activated.
        object->SetActive(false);
        object->AddComponent<CanvasGroup>();
        CountingView* view = object->AddComponent<CountingView>();
        view->m_viewId = id;
        object->SetActive(true);
        return view;
    }

    UIManager& MakeManager() { return *GameObject::Create("UI")->AddComponent<UIManager>(); }

    // A button with the settings button on it, under the canvas.
    Button& MakeButton() {
        GameObject* object = GameObject::Create("Settings", &canvas->GetTransform());
        Button* button = object->AddComponent<Button>();
        object->AddComponent<SettingsButton>();
        return *button;
    }

    // The order matters: the runtime takes its path from the folder, so the folder has to be built
    // first and destroyed last.
    testing::TempDir dir;
    testing::TestRuntime runtime{dir.Path()};
    Canvas* canvas = nullptr;
    CountingView* menu = nullptr;
    CountingView* settings = nullptr;
};

TEST_F(SettingsButtonTest, ATapOpensSettingsOverTheCurrentView) {
    UIManager& ui = MakeManager();
    ui.OpenView("menu");
    Button& button = MakeButton();
    LogCapture log;
    button.OnClick.Raise();
    EXPECT_EQ(settings->opens, 1);
    EXPECT_FALSE(settings->hadParameters);
    EXPECT_EQ(ui.CurrentView(), menu);
    EXPECT_TRUE(menu->IsOpened());
    runtime.Step(40);
    // Makes sure the view has finished opening and takes input, so that the second tap meets a
    // fully open view.
    ASSERT_TRUE(settings->GetComponent<CanvasGroup>()->Interactable());
    button.OnClick.Raise();  // already open: not restarted
    EXPECT_EQ(settings->opens, 1);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SettingsButtonTest, ListensOnlyWhileActive) {
    MakeManager();
    Button& button = MakeButton();
    GameObject& object = button.GetGameObject();
    EXPECT_EQ(button.OnClick.SubscriberCount(), 1u);
    object.SetActive(false);
    EXPECT_EQ(button.OnClick.SubscriberCount(), 0u);
    button.OnClick.Raise();
    EXPECT_EQ(settings->opens, 0);
    // Switching on again must not add to an old subscription: with two of them the count would be
    // 2, and one tap would call the handler twice.
    object.SetActive(true);
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_EQ(button.OnClick.SubscriberCount(), 1u);
    button.OnClick.Raise();
    EXPECT_EQ(settings->opens, 1);
}

TEST_F(SettingsButtonTest, MissingPartsAreReported) {
    LogCapture log;
    Button& button = MakeButton();  // no UIManager in the scene
    button.OnClick.Raise();
    // This warning needs no tap: it comes from adding the component to an object without a Button,
    // whereas the missing manager is noticed when the tap arrives.
    GameObject::Create("Bare")->AddComponent<SettingsButton>();
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              (std::vector<std::string>{"SettingsButton on 'Settings': no UIManager to open the view \"settings\"",
                                        "SettingsButton on 'Bare' has no Button; it cannot be tapped"}));
    EXPECT_EQ(settings->opens, 0);
}

}  // namespace
}  // namespace quodra
