/*
 * Pins how a view opens and closes through animation clips. An event at the end of a clip names a
 * handler on the view, which runs the completion given to OpenAnimated or begins the closing. A
 * close goes through a fixed order: clip, Close, fade, closed, completion. The tests follow it in
 * the scene's journal, where an entry reads like menu.Close@ followed by the frame. A view without
 * clips still opens and closes, and logs a warning.
 */
#include "frame/BaseView.h"

#include "ViewScene.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::EndClip;
using testing::JournalView;
using testing::ViewScene;

// The view must have an Animation, as the pointer is dereferenced without a null check.
Animation& AnimationOf(const UIView& view) { return *view.GetComponent<Animation>(); }

// A view opened the way the game's screens open: Open, then the open clip.
JournalView& OpenedView(ViewScene& scene, const std::string& id = "menu") {
    JournalView& view = scene.MakeView(id);
    scene.Watch(view);
    view.Open({});
    view.OpenAnimated(nullptr);
    // The fade-in and the open clip are separate, so both must be over before a test starts from
    // here. Clearing the journal then drops what the opening noted.
    EXPECT_TRUE(scene.StepUntil([&] { return ViewScene::Interactable(view) && !AnimationOf(view).IsPlaying(); }));
    scene.journal.clear();
    return view;
}

TEST(BaseViewTest, OpenClipCallsItsCompletionOnceAtItsEndEvent) {
    ViewScene scene;
    JournalView& view = scene.MakeView("menu");
    view.Open({});
    int completions = 0;
    view.OpenAnimated([&] { ++completions; });
    EXPECT_TRUE(AnimationOf(view).IsPlaying("open"));
    scene.runtime.Step(11);  // 0.183 s of the 0.2 s clip
    EXPECT_EQ(completions, 0);
    // 13 steps in all are 0.217 s, just beyond the end of the clip.
    scene.runtime.Step(2);
    EXPECT_EQ(completions, 1);

    // The completion was cleared: the clip's end event alone calls nothing.
    AnimationOf(view).Play("open");
    // 20 steps are 0.33 s, enough for the whole clip and its end event to pass again.
    scene.runtime.Step(20);
    EXPECT_EQ(completions, 1);
}

TEST(BaseViewTest, CloseClipThenFadeThenCompletionAfterTheViewHasClosed) {
    ViewScene scene;
    JournalView& view = OpenedView(scene);
    bool activeAtCompletion = true;
    bool openedAtCompletion = true;
    // The state is copied inside the callback, because looking later could not show that the view
    // was already closed when the completion ran.
    view.CloseAnimated([&] {
        scene.Note(view, "completion");
        activeAtCompletion = ViewScene::Active(view);
        openedAtCompletion = view.IsOpened();
    });
    EXPECT_TRUE(AnimationOf(view).IsPlaying("close"));
    scene.runtime.Step(11);
    // The fade-out waits for the clip's end.
    EXPECT_EQ(ViewScene::Alpha(view), 1.0f);
    EXPECT_TRUE(ViewScene::Interactable(view));
    EXPECT_TRUE(scene.journal.empty());

    scene.runtime.Step(2);
    ASSERT_EQ(scene.journal.size(), 1u);
    EXPECT_TRUE(scene.journal[0].starts_with("menu.Close@"));
    EXPECT_FALSE(ViewScene::Interactable(view));

    ASSERT_TRUE(scene.StepUntil([&] { return scene.journal.size() >= 3; }));
    // Takes the tail from the @ of the closed line and expects the same tail on the completion, so
    // both fall in one frame and in this order. Entry 0 is compared with itself, as its start was
    // checked above and its frame is an earlier matter.
    const std::string frame = scene.journal[1].substr(scene.journal[1].find('@'));
    EXPECT_EQ(scene.journal, (testing::Journal{scene.journal[0], "menu.closed" + frame, "menu.completion" + frame}));
    EXPECT_FALSE(activeAtCompletion);
    EXPECT_FALSE(openedAtCompletion);
}

TEST(BaseViewTest, EndEventsAreReachedByNameFromAnyClip) {
    ViewScene scene;
    JournalView& view = OpenedView(scene);
    LogCapture log;
    // The view does not know this clip as its close clip, yet the event carries the name of the
    // close handler, so playing it starts a close.
    auto wave = EndClip("wave", 0.1, "OnCloseAnimationFinished");
    AnimationOf(view).AddClip(wave);
    AnimationOf(view).Play("wave");
    // 8 steps are 0.133 s, past the 0.1 s end of the clip.
    scene.runtime.Step(8);
    ASSERT_FALSE(scene.journal.empty());
    EXPECT_TRUE(scene.journal[0].starts_with("menu.Close@"));
    EXPECT_TRUE(log.Entries().empty());  // no "has no handler" line
}

TEST(BaseViewTest, ClipsMissingFromThePlayerAreAddedToIt) {
    ViewScene scene;
    JournalView& view = scene.MakeView("menu", [](JournalView& v) {
        // Only the view's field is set; the Animation is not given the clip. Playing it by name
        // works because the view adds it to the player.
        v.m_openAnimation = EndClip("appear", 0.1, "OnOpenAnimationFinished");
    });
    view.Open({});
    bool done = false;
    view.OpenAnimated([&] { done = true; });
    EXPECT_TRUE(AnimationOf(view).IsPlaying("appear"));
    scene.runtime.Step(8);
    EXPECT_TRUE(done);
}

TEST(BaseViewTest, WithoutClipsTheViewStillOpensAndClosesAndSaysWhy) {
    struct Case {
        const char* name;
        bool withAnimation;
        std::vector<std::string> creationWarnings;
        std::vector<std::string> useWarnings;
    };
    const Case cases[] = {
        {"NoAnimation", false, {"View 'menu' on 'Bare' has no Animation; it opens and closes without clips"}, {}},
        {"NoClips", true, {}, {"View 'menu' has no open clip", "View 'menu' has no close clip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewScene scene;
        LogCapture log;
        GameObject* object = GameObject::Create("Bare", &scene.canvas->GetTransform());
        // The object stays inactive while it is put together, so the view wakes only after its id
        // is set. The creation warning can then name the view as 'menu'.
        object->SetActive(false);
        object->AddComponent<CanvasGroup>();
        if (c.withAnimation) object->AddComponent<Animation>();
        JournalView* view = object->AddComponent<JournalView>();
        view->m_viewId = "menu";
        object->SetActive(true);
        EXPECT_EQ(log.Messages(LogLevel::Warning), c.creationWarnings);
        log.Clear();

        view->Open({});
        bool opened = false;
        view->OpenAnimated([&] { opened = true; });
        // With no clip to wait for, the completion has run by the time OpenAnimated returns.
        // Closing still has its fade, so that completion is waited for below.
        EXPECT_TRUE(opened);
        ASSERT_TRUE(scene.StepUntil([&] { return ViewScene::Interactable(*view); }));
        bool closed = false;
        view->CloseAnimated([&] { closed = true; });
        EXPECT_TRUE(scene.StepUntil([&] { return closed; }));
        EXPECT_FALSE(object->ActiveSelf());
        // One warning for each clip that was asked for. Without an Animation, creation has already
        // given the reason and use adds nothing.
        EXPECT_EQ(log.Messages(LogLevel::Warning), c.useWarnings);
    }
}

}  // namespace
}  // namespace quodra
