/*
 * Checks what a popup plays, reports and writes when it is opened, closed or given texts. The rig
 * hangs it under a panel and subscribes to both completion events, so a journal entry records the
 * animator's state at the moment an event is raised. The tests step no frames, so the expected
 * entries have to come from inside the calls themselves. Rigs without an animator or labels show
 * that both parts are optional, and a derived popup shows that opening can be overridden.
 */
#include "services/PopUp.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/AnimationClip.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Text.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quodra {
namespace {

// A popup under a panel, with its animator, labels and a journal of its events.
struct PopUpRig {
    // Declared first because members are built in order: the initializers below already create
    // game objects and need a running runtime.
    testing::TestRuntime runtime;
    GameObject* panel = GameObject::Create("Panel");
    GameObject* object = GameObject::Create("PopUp", &panel->GetTransform());
    Animator* animator = nullptr;
    Text* title = nullptr;
    Text* message = nullptr;
    PopUp* popUp = nullptr;
    std::vector<std::string> journal;

    explicit PopUpRig(bool withAnimator = true, bool withLabels = true) {
        if (withAnimator) {
            animator = object->AddComponent<Animator>();
            animator->AddState("appearPopUp", std::make_shared<AnimationClip>("appear", 0.3));
            animator->AddState("disappearPopUp", std::make_shared<AnimationClip>("disappear", 0.3));
        }
        if (withLabels) {
            title = GameObject::Create("Title", &object->GetTransform())->AddComponent<Text>();
            message = GameObject::Create("Text", &object->GetTransform())->AddComponent<Text>();
        }
        // The popup goes on last, so its animator and labels are in place whenever it looks for
        // them.
        popUp = object->AddComponent<PopUp>();
        // Both handlers capture this rig, so it has to stay where it was built for as long as the
        // popup can raise events.
        popUp->OnOpenComplete.Subscribe([this] { journal.push_back("opened " + State()); });
        popUp->OnCloseComplete.Subscribe([this] { journal.push_back("closed " + State()); });
    }
    // The dash stands for a rig without an animator. It differs from the empty name that an
    // animator gives before it has entered a state.
    std::string State() const { return animator ? animator->CurrentState() : "-"; }
};

TEST(PopUpTest, OpenAndClosePlayTheirStatesAndReportAtOnce) {
    PopUpRig rig;
    rig.popUp->Open();
    EXPECT_EQ(rig.journal, (std::vector<std::string>{"opened appearPopUp"}));
    rig.popUp->Close();
    EXPECT_EQ(rig.journal, (std::vector<std::string>{"opened appearPopUp", "closed disappearPopUp"}));
}

TEST(PopUpTest, TheCloseButtonCloses) {
    PopUpRig rig;
    rig.popUp->OnCloseButtonCliked();
    EXPECT_EQ(rig.journal, (std::vector<std::string>{"closed disappearPopUp"}));
}

TEST(PopUpTest, OpeningOutsideTheSceneOnlyReports) {
    PopUpRig rig;
    // Hides the popup through its parent. Open then skips the appear state, which leaves the state
    // name empty in the first journal entry, but still reports.
    rig.panel->SetActive(false);
    rig.popUp->Open();
    rig.popUp->Close();  // closing plays even while hidden
    EXPECT_EQ(rig.journal, (std::vector<std::string>{"opened ", "closed disappearPopUp"}));
}

TEST(PopUpTest, WithoutAnAnimatorItStillReports) {
    PopUpRig rig(/*withAnimator=*/false);
    rig.popUp->Open();
    rig.popUp->Close();
    EXPECT_EQ(rig.journal, (std::vector<std::string>{"opened -", "closed -"}));
}

TEST(PopUpTest, TitleAndMessageGoToTheirLabels) {
    PopUpRig rig;
    rig.popUp->SetTitle("Well done!");
    rig.popUp->SetMessage("Every piece is in place.");
    EXPECT_EQ(rig.title->GetText(), "Well done!");
    EXPECT_EQ(rig.message->GetText(), "Every piece is in place.");
}

TEST(PopUpTest, WithoutLabelsTextsAreDroppedQuietly) {
    // Captures from before the rig exists, so a complaint made while the popup is being added
    // would also fail the test.
    LogCapture log;
    PopUpRig rig(/*withAnimator=*/true, /*withLabels=*/false);
    // A label deeper down is not the popup's.
    GameObject* deep = GameObject::Create("Frame", &rig.object->GetTransform());
    Text* nested = GameObject::Create("Title", &deep->GetTransform())->AddComponent<Text>();
    rig.popUp->SetTitle("Hello");
    rig.popUp->SetMessage("World");
    EXPECT_EQ(nested->GetText(), "");
    EXPECT_TRUE(log.Entries().empty());
}

// A popup that changes how it opens, as derived popups do.
class CountingPopUp : public PopUp {
public:
    int opens = 0;
    void Open() override {
        ++opens;
        PopUp::Open();
    }
};

TEST(PopUpTest, DerivedPopUpsOverrideOpen) {
    testing::TestRuntime runtime;
    auto* popUp = GameObject::Create("PopUp")->AddComponent<CountingPopUp>();
    int reported = 0;
    popUp->OnOpenComplete.Subscribe([&reported] { ++reported; });
    // Called through the base type, so the count rises only if Open is dispatched virtually. The
    // report then shows that the override reached the base behaviour.
    static_cast<PopUp*>(popUp)->Open();
    EXPECT_EQ(popUp->opens, 1);
    EXPECT_EQ(reported, 1);
}

}  // namespace
}  // namespace quodra
