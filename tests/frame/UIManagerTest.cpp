/*
 * Checks how UIManager finds views under a canvas, switches between them and follows state
 * changes. The fixture supplies a StateManager and three journalling views; each test then makes
 * its own manager, requests views directly or through state links, steps frames until the fades
 * finish, and compares the journal. A switch closes the current view first and opens the requested
 * one when the close is reported, so CurrentView changes late. Additive views open beside the
 * current one without becoming it. The setup tests at the end build their own scenes to vary the
 * canvas and the id list.
 */
#include "frame/UIManager.h"

#include "ViewScene.h"
#include "frame/StateManager.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::Journal;
using testing::JournalView;
using testing::ViewScene;

constexpr double kDt = 0.05;  // fades of 0.5 s: ten frames, then one more to report

// The lines of a journal that start with one of the prefixes, without their frames.
Journal Lines(const Journal& journal, std::initializer_list<const char*> prefixes = {""}) {
    // Journal entries have the form "text@frame", so "menu.Open(first)@12" comes out as
    // "menu.Open(first)". The default empty prefix matches every line. Leaving the inner loop at
    // the first match keeps a line from being added twice when two prefixes fit it.
    Journal out;
    for (const std::string& line : journal)
        for (const char* prefix : prefixes)
            if (line.starts_with(prefix)) {
                out.push_back(line.substr(0, line.find('@')));
                break;
            }
    return out;
}

// Compares the whole text before the '@', not a prefix, and gives the frame of the first match:
// "menu.closed@17" yields 17 for "menu.closed". A missing entry yields -1, which cannot equal a
// real frame number in the comparisons below.
int FrameOf(const Journal& journal, const std::string& entry) {
    for (const std::string& line : journal)
        if (line.substr(0, line.find('@')) == entry) return std::stoi(line.substr(line.find('@') + 1));
    return -1;
}

UIManager& MakeManager(std::vector<StateToViewLink> links = {}, Canvas* target = nullptr) {
    GameObject* object = GameObject::Create("UI");
    // The object stays inactive while the links and the canvas are filled in, so the manager
    // starts up with its configuration complete when the object is activated. Any log entries from
    // that startup appear inside this function, which is why tests that check them create their
    // LogCapture before calling it.
    object->SetActive(false);
    UIManager* manager = object->AddComponent<UIManager>();
    manager->m_autolinkedViews = std::move(links);
    manager->m_targetCanvas = target;
    object->SetActive(true);
    return *manager;
}

std::vector<std::string> IdsOf(const UIManager& manager) {
    std::vector<std::string> ids;
    for (const Ref<UIView>& view : manager.Views()) ids.push_back(view ? view->Id() : "<gone>");
    return ids;
}

class UIManagerTest : public ::testing::Test {
protected:
    // The state manager and the views exist, and one frame has passed, before a test makes its
    // UIManager. The manager collects views when it starts, so views added later by a test must
    // also come before MakeManager.
    UIManagerTest() {
        states = GameObject::Create("States")->AddComponent<StateManager>();
        for (const char* id : {"menu", "game", "settings"}) {
            JournalView& view = scene.MakeView(id);
            scene.Watch(view);
            views.push_back(&view);
        }
        scene.runtime.Step(1, kDt);
    }

    JournalView& View(const std::string& id) {
        for (JournalView* view : views)
            if (view->Id() == id) return *view;
        // The function returns a reference, so a mistyped id has to throw; there is no null to
        // give back.
        throw std::runtime_error("no view " + id);
    }

    // A closed view must be inactive and an opened one interactable. A fading view is neither,
    // because it counts as opened but does not take input yet. A switch has no settled moment in
    // its middle either: the next view opens in the same frame in which the old one reports
    // closed.
    bool Settled() {
        return std::all_of(views.begin(), views.end(), [](JournalView* v) {
            return !v->IsOpened() ? !ViewScene::Active(*v) : ViewScene::Interactable(*v);
        });
    }
    // Allows 200 frames of 0.05 s, ten seconds of stepping, far more than the 22 frames a full
    // switch takes. ASSERT_TRUE returns from this function only, so after a timeout the test is
    // marked failed but its body carries on.
    void Settle() { ASSERT_TRUE(scene.StepUntil([&] { return Settled(); }, 200, kDt)); }

    ViewScene scene;
    StateManager* states = nullptr;
    std::vector<JournalView*> views;
};

TEST_F(UIManagerTest, OpeningTheCurrentViewAgainDoesNothing) {
    UIManager& ui = MakeManager({{"menu", "menu"}});
    ui.OpenView("menu", std::string("first"));
    ui.OpenView("menu", std::string("second"));
    // The first state arriving after the scene's own request finds the view current.
    states->ChangeState("menu");
    Settle();
    ui.OpenView("menu", std::string("third"));
    // Thirty frames are longer than a complete close and reopen (22), so a wrongly accepted third
    // request would have reached the journal by now.
    scene.runtime.Step(30, kDt);
    EXPECT_EQ(Lines(scene.journal), (Journal{"menu.Open(first)", "menu.opened"}));
    EXPECT_EQ(ui.CurrentView(), &View("menu"));
    EXPECT_EQ(View("menu").lastParameters, "first");
}

TEST_F(UIManagerTest, SwitchingFadesTheCurrentViewOutThenOpensTheNextWithItsParameters) {
    UIManager& ui = MakeManager();
    ui.OpenView("menu");
    Settle();
    scene.journal.clear();
    // Frame numbers are compared relative to this one, since settling the first view has already
    // used up some frames.
    const int start = static_cast<int>(Time::FrameCount());

    ui.OpenView("game", std::string("level 3"));
    EXPECT_EQ(ui.CurrentView(), &View("menu"));  // until it reports closed
    // Input is cut off with the request itself, before the fade has run, so the outgoing view
    // cannot be used during a switch.
    EXPECT_FALSE(ViewScene::BlocksInput(View("menu")));
    Settle();

    EXPECT_EQ(Lines(scene.journal), (Journal{"menu.Close", "menu.closed", "game.Open(level 3)", "game.opened"}));
    // With 0.05 s frames a 0.5 s fade needs ten frames and one more to report, so menu closes at
    // start + 11. The game view opens in that same frame and spends another eleven, which gives
    // start + 22.
    EXPECT_EQ(FrameOf(scene.journal, "menu.closed"), start + 11);
    EXPECT_EQ(FrameOf(scene.journal, "game.Open(level 3)"), start + 11);
    EXPECT_EQ(FrameOf(scene.journal, "game.opened"), start + 22);
    // The plain fade: the close clip never played.
    EXPECT_EQ(std::any_cast<std::string>(View("game").Parameters()), "level 3");
    EXPECT_EQ(ui.CurrentView(), &View("game"));
    EXPECT_FALSE(View("menu").IsOpened());
}

TEST_F(UIManagerTest, TheCloseClipOfAViewClosedByTheManagerDoesNotPlay) {
    UIManager& ui = MakeManager();
    ui.OpenView("menu");
    Settle();
    ui.OpenView("game");
    Animation& clips = *View("menu").GetComponent<Animation>();
    bool closeClipPlayed = false;
    while (View("menu").IsOpened()) {
        // Sampled before every step until the view closes, and the flag is never reset, so a clip
        // seen playing in a single sampled frame is enough to fail the test.
        closeClipPlayed = closeClipPlayed || clips.IsPlaying("close");
        scene.runtime.Step(1, kDt);
    }
    EXPECT_FALSE(closeClipPlayed);
}

TEST_F(UIManagerTest, OnlyTheLastRequestMadeWhileClosingOpens) {
    UIManager& ui = MakeManager();
    ui.OpenView("menu");
    Settle();
    scene.journal.clear();
    ui.OpenView("game", std::string("g"));
    scene.runtime.Step(3, kDt);
    // Replaces game as the view waiting to open. It also calls Close on menu again, hence the two
    // "menu.Close" entries, but the close is still reported once. Five frames pass in total, well
    // inside the eleven the close takes.
    ui.OpenView("settings", std::string("s"));
    scene.runtime.Step(2, kDt);
    ui.OpenView("menu", std::string("m"));  // the closing view itself: ignored
    Settle();
    EXPECT_EQ(Lines(scene.journal),
              (Journal{"menu.Close", "menu.Close", "menu.closed", "settings.Open(s)", "settings.opened"}));
    EXPECT_EQ(ui.CurrentView(), &View("settings"));
}

TEST_F(UIManagerTest, AdditiveViewsOpenOverTheCurrentOneWithoutRestarting) {
    UIManager& ui = MakeManager();
    ui.OpenView("menu");
    Settle();
    ui.OpenViewAdditive("settings", std::string("x"));
    Settle();
    // Both views are already open, so neither call may restart a fade or replace parameters. The
    // single step gives a restarted fade the chance to show as an alpha below 1.
    ui.OpenViewAdditive("settings", std::string("y"));
    ui.OpenViewAdditive("menu");
    scene.runtime.Step(1, kDt);
    EXPECT_EQ(ViewScene::Alpha(View("settings")), 1.0f);
    EXPECT_EQ(View("settings").lastParameters, "x");
    EXPECT_EQ(ui.CurrentView(), &View("menu"));
    EXPECT_TRUE(ViewScene::Interactable(View("menu")));

    // The manager does not follow an additive view's close.
    View("settings").Close();
    Settle();
    EXPECT_EQ(ui.CurrentView(), &View("menu"));
    ui.OpenView("game");
    Settle();
    // Prefixes are case-sensitive: "menu.Close" picks the call and leaves out the later
    // "menu.closed" report. Each view named here must appear opened once, which also proves that
    // the repeated additive requests did nothing.
    EXPECT_EQ(Lines(scene.journal, {"settings.Open", "menu.Open", "game.Open", "menu.Close"}),
              (Journal{"menu.Open(none)", "settings.Open(x)", "menu.Close", "game.Open(none)"}));
    EXPECT_EQ(ui.CurrentView(), &View("game"));
}

TEST_F(UIManagerTest, CloseViewClosesOnlyAnOpenView) {
    UIManager& ui = MakeManager();
    ui.OpenViewAdditive("settings");
    Settle();
    ui.CloseView("settings");
    Settle();
    // Neither call may reach a view: settings has finished closing and menu was never opened. A
    // forwarded call would add a second "settings.Close" or a "menu.Close" to the journal.
    ui.CloseView("settings");
    ui.CloseView("menu");
    scene.runtime.Step(30, kDt);
    EXPECT_EQ(Lines(scene.journal), (Journal{"settings.Open(none)", "settings.opened", "settings.Close", "settings.closed"}));
}

TEST_F(UIManagerTest, UnknownViewsAreReportedAndNothingHappens) {
    // "popup" is a view under the canvas whose id is not in the list; "success" is in
    // the list without a view; ids are case-sensitive.
    JournalView& popup = scene.MakeView("popup");
    UIManager& ui = MakeManager();
    struct Case {
        const char* op;
        std::function<void(UIManager&, const std::string&)> call;
    };
    // The three operations share one lookup contract, so each runs against the same bad ids and
    // must give the same single warning.
    const Case ops[] = {
        {"OpenView", [](UIManager& m, const std::string& id) { m.OpenView(id); }},
        {"OpenViewAdditive", [](UIManager& m, const std::string& id) { m.OpenViewAdditive(id); }},
        {"CloseView", [](UIManager& m, const std::string& id) { m.CloseView(id); }},
    };
    for (const Case& op : ops)
        for (const std::string id : {"popup", "success", "Menu", ""}) {
            SCOPED_TRACE(std::string(op.op) + " " + id);
            LogCapture log;
            op.call(ui, id);
            EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Warning, "Unknown view : " + id}}));
            EXPECT_EQ(ui.CurrentView(), nullptr);
        }
    scene.runtime.Step(30, kDt);
    EXPECT_TRUE(scene.journal.empty());
    EXPECT_FALSE(popup.IsOpened());
}

TEST_F(UIManagerTest, AnUnknownViewLeavesTheCurrentViewOpen) {
    UIManager& ui = MakeManager();
    ui.OpenView("menu");
    Settle();
    scene.journal.clear();
    for (const std::string id : {"success", "Game"}) {
        LogCapture log;
        // The lookup has to fail before the current view is asked to close. In the other order the
        // journal would contain "menu.Close" and the screen would end up empty.
        ui.OpenView(id);
        EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Warning, "Unknown view : " + id}}));
    }
    scene.runtime.Step(30, kDt);
    EXPECT_TRUE(scene.journal.empty());
    EXPECT_EQ(ui.CurrentView(), &View("menu"));
    EXPECT_TRUE(View("menu").IsOpened());
    // A later known view still switches as usual.
    ui.OpenView("game");
    Settle();
    EXPECT_EQ(ui.CurrentView(), &View("game"));
}

TEST_F(UIManagerTest, GetViewNeedsTheIdInTheListAndGivesTheFirstMatch) {
    // Created after the fixture's own game view, so it comes later in the search and must lose to
    // it.
    JournalView& second = scene.MakeView("game");
    scene.MakeView("popup");
    UIManager& ui = MakeManager();
    EXPECT_EQ(ui.GetView("menu"), &View("menu"));
    EXPECT_EQ(ui.GetView("game"), &View("game"));
    EXPECT_NE(ui.GetView("game"), &second);
    EXPECT_EQ(ui.GetView("popup"), nullptr);
    EXPECT_EQ(ui.GetView("success"), nullptr);
    EXPECT_EQ(ui.GetView("Game"), nullptr);
}

TEST_F(UIManagerTest, DestroyedManagerLetsGoOfTheStatesAndTheCurrentView) {
    UIManager& ui = MakeManager({{"game", "game"}});
    EXPECT_EQ(states->OnStateChanged.SubscriberCount(), 1u);
    ui.OpenView("menu");
    Settle();
    // The manager need not be the only subscriber to this event, so the check below looks for a
    // drop of one and not for zero.
    const std::size_t watchers = View("menu").OnViewClosed.SubscriberCount();
    // The ui reference dangles from here on; the rest of the test touches only the states, the
    // scene and the views.
    DestroyImmediate(&ui.GetGameObject());
    EXPECT_EQ(states->OnStateChanged.SubscriberCount(), 0u);
    EXPECT_EQ(View("menu").OnViewClosed.SubscriberCount(), watchers - 1);
    scene.journal.clear();
    // The game state is linked to the game view, so a manager still listening would open it.
    // Closing menu likewise tests the other subscription, and the journal must show the close
    // alone.
    states->ChangeState("game");
    View("menu").Close();
    Settle();
    EXPECT_EQ(Lines(scene.journal), (Journal{"menu.Close", "menu.closed"}));
}

// One state change and the Open entries it should cause; an empty list means that the state opens
// nothing.
struct LinkCase {
    const char* name;
    const char* state;
    Journal opens;
};

// GoogleTest finds this overload by its name and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

// UIManagerTest already derives from ::testing::Test, so the parameter is mixed in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class UIManagerLinkTest : public UIManagerTest, public ::testing::WithParamInterface<LinkCase> {};

// Only the first link for a state counts. The game state opens game although a later link says
// menu, and success stops at "popup" without falling back to its menu link. A link naming an id
// outside the list is passed over without a warning, unlike a direct OpenView call.
TEST_P(UIManagerLinkTest, TheFirstLinkOfTheStateDecidesSilently) {
    const LinkCase& c = GetParam();
    UIManager& ui = MakeManager({
        {"menu", "menu"},
        {"game", "game"},
        {"game", "menu"},
        {"success", "popup"},  // not a view id: the state opens nothing
        {"success", "menu"},
        {"failed", "Game"},
    });
    LogCapture log;
    states->ChangeState(c.state);
    scene.runtime.Step(30, kDt);
    EXPECT_EQ(Lines(scene.journal, {"menu.Open", "game.Open", "settings.Open"}), c.opens);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(ui.CurrentView() != nullptr, !c.opens.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, UIManagerLinkTest,
                         ::testing::Values(LinkCase{"Linked", "menu", {"menu.Open(none)"}},
                                           LinkCase{"FirstOfTwoLinks", "game", {"game.Open(none)"}},
                                           LinkCase{"FirstLinkNamesNoView", "success", {}},
                                           LinkCase{"ViewIdsAreCaseSensitive", "failed", {}},
                                           LinkCase{"NoLink", "levelSelection", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UIManagerSetupTest, CollectsEveryViewUnderTheTargetCanvasInHierarchyOrder) {
    struct Case {
        const char* name;
        bool targetTheSecondCanvas;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"FirstCanvasFound", false, {"menu", "settings", "game"}},
        {"ConfiguredCanvas", true, {"levelSelection"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewScene scene;
        scene.MakeView("menu");
        GameObject* group = GameObject::Create("Group", &scene.canvas->GetTransform());
        // settings hangs under a group that is then switched off, and sits between menu and game.
        // The expected order therefore shows that the search descends into children before moving
        // on to siblings, and that inactive objects are included.
        scene.MakeView("settings", {}, &group->GetTransform());
        group->SetActive(false);
        scene.MakeView("game");
        Canvas* second = GameObject::Create("Second")->AddComponent<Canvas>();
        scene.MakeView("levelSelection", {}, &second->GetTransform());

        LogCapture log;
        UIManager& ui = MakeManager({}, c.targetTheSecondCanvas ? second : nullptr);
        EXPECT_EQ(IdsOf(ui), c.ids);
        EXPECT_TRUE(log.Entries().empty());
    }
}

TEST(UIManagerSetupTest, WithoutACanvasThereAreNoViews) {
    ViewScene scene(/*writeViewIds=*/true, /*makeCanvas=*/false);
    StateManager* states = GameObject::Create("States")->AddComponent<StateManager>();
    LogCapture log;
    UIManager& ui = MakeManager({{"menu", "menu"}});
    EXPECT_TRUE(ui.Views().empty());
    // The manager still follows states without a canvas. The link names a listed id, so it reaches
    // the lookup and produces the second warning, unlike links to unlisted ids.
    states->ChangeState("menu");
    EXPECT_EQ(log.Entries(),
              (std::vector<LogEntry>{{LogLevel::Warning, "Target Canvas not Specified for UIManager and no canvas found in scene"},
                                     {LogLevel::Warning, "Unknown view : menu"}}));
}

TEST(UIManagerSetupTest, WithoutViewIdsNothingOpensAndStatesAreNotFollowed) {
    ViewScene scene(/*writeViewIds=*/false);
    StateManager* states = GameObject::Create("States")->AddComponent<StateManager>();
    JournalView& menu = scene.MakeView("menu");
    LogCapture log;
    UIManager& ui = MakeManager({{"menu", "menu"}});
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Error, "ViewIds file not found in Resources"}}));
    EXPECT_TRUE(ui.Views().empty());
    // Without the id list the manager does not subscribe at all, so the menu link can never fire.
    EXPECT_EQ(states->OnStateChanged.SubscriberCount(), 0u);
    EXPECT_EQ(ui.GetView("menu"), nullptr);
    log.Clear();
    ui.OpenView("menu");
    EXPECT_EQ(log.Messages(LogLevel::Warning), std::vector<std::string>{"Unknown view : menu"});
    EXPECT_FALSE(menu.IsOpened());
}

}  // namespace
}  // namespace quodra
