/*
 * Pins the contract of the object pool. Creating the pool builds each template object and the
 * requested number of idle copies; GetObject hands out an idle copy or builds a new one, and
 * PoolObject takes it back. Each kind has a list that starts with its first template object,
 * followed by what is idle, oldest first, and an object that is out is in no list. The pool reads
 * PoolIds.json when it is created, so the file has to be there by then. Names, hook records and
 * object counts show which path an object took.
 */
#include "frame/Pool.h"

#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using Names = std::vector<std::string>;

// Records its hooks with what it could see of its object at the time.
class RecordingPoolable : public Poolable {
public:
    // The list of calls is borrowed and shared by the copies of a test, so their hooks appear in
    // one common order.
    RecordingPoolable(std::string poolId, Names* calls) : Poolable(std::move(poolId)), m_calls(calls) {}

    void PoolInit() override { Record("Init"); }
    void PoolRelease() override { Record("Release"); }

protected:
    void Awake() override { Record("Awake"); }

private:
    // Writes one line such as "Init Dot 0 active top" for an active object without a parent, or
    // "Release Dot 0 inactive" for an idle one under the pool. Comparing these lines checks both
    // the order of the hooks and the state in which each ran.
    void Record(const std::string& hook) {
        const GameObject& object = GetGameObject();
        m_calls->push_back(hook + " " + object.Name() + (object.ActiveInHierarchy() ? " active" : " inactive") +
                           (GetTransform().Parent() ? "" : " top"));
    }

    Names* m_calls;
};

Names NamesOf(const std::vector<Poolable*>& list) {
    Names out;
    // A destroyed entry reads as null but keeps its place in the list, so it gets a placeholder
    // here and the positions stay comparable.
    for (Poolable* p : list) out.push_back(p ? p->Name() : "<destroyed>");
    return out;
}

class PoolTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the runtime already exists when the file is written.
    // That is early enough, because the pool reads the file only when MakePool creates it.
    PoolTest() { dir.Write("PoolIds.json", R"({"Ids": ["child_Dot", "child_Star"]})"); }

    // Named templateName as a template; the factory names what it builds builtName.
    Template MakeTemplate(std::string templateName, std::string builtName, std::string poolId,
                          Vector3 localPosition = {}) {
        // Copies the arguments, since the template calls this factory after MakeTemplate has
        // returned. It also holds the fixture pointer for the calls list, so a template must not
        // be used after its fixture is gone.
        return Template(std::move(templateName), [=, this](Transform* parent) {
            GameObject* root = GameObject::Create(builtName, parent);
            root->GetTransform().SetLocalPosition(localPosition);
            // A child object, so that a test can tell a copy of the whole tree from a copy of the
            // root alone.
            GameObject::Create("Sprite", &root->GetTransform());
            root->AddComponent<RecordingPoolable>(poolId, &calls);
            return root;
        });
    }

    Pool& MakePool(std::vector<PoolItem> items) {
        // The pool fills itself during AddComponent; its lists can be checked without stepping a
        // frame.
        pool = GameObject::Create("Pool")->AddComponent<Pool>(std::move(items));
        return *pool;
    }

    // The template is called Dot but its factory names objects fresh_dot, so a name tells the
    // origin: "Dot 0" was made up front, "fresh_dot 0" on demand.
    Pool& MakeDotPool(int amount) { return MakePool({{MakeTemplate("Dot", "fresh_dot", "child_Dot"), amount}}); }

    // Must stay above the runtime: members are built in the order they are declared, and the
    // runtime takes its path from this one.
    testing::TempDir dir;
    testing::TestRuntime runtime{dir.Path()};
    Names calls;
    Pool* pool = nullptr;
};

TEST_F(PoolTest, UpFrontCopiesFollowTheTemplateObjectAsInactiveChildrenOfThePool) {
    LogCapture log;
    Pool& p = MakeDotPool(3);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(p.IsRegistered("child_Dot"));
    EXPECT_FALSE(p.IsRegistered("child_Star"));

    const std::vector<Poolable*> list = p.PooledObjects("child_Dot");
    // The template object comes first and has no number; the copies are numbered from 0 behind it.
    EXPECT_EQ(NamesOf(list), (Names{"Dot", "Dot 0", "Dot 1", "Dot 2"}));
    EXPECT_EQ(p.GetTemplate("child_Dot"), list[0]);
    for (Poolable* entry : list) {
        EXPECT_FALSE(entry->GetGameObject().ActiveSelf()) << entry->Name();
        EXPECT_TRUE(entry->GetTransform().IsChildOf(p.GetTransform())) << entry->Name();
        EXPECT_NE(entry->GetTransform().Find("Sprite"), nullptr) << "the whole tree is copied";
    }
    // Starts at 1 because only the copies have to be direct children of the pool. For the template
    // object it is enough to be somewhere below it.
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_EQ(list[i]->GetTransform().Parent(), &p.GetTransform());
    // Idle copies never woke up; each was released once on the way in.
    EXPECT_EQ(calls, (Names{"Release Dot 0 inactive", "Release Dot 1 inactive", "Release Dot 2 inactive"}));
}

TEST_F(PoolTest, HandsOutIdleCopiesOldestFirstThenNewCopiesCountedAcrossKinds) {
    Pool& p = MakePool({{MakeTemplate("Dot", "fresh_dot", "child_Dot"), 3},
                        {MakeTemplate("Star", "fresh_star", "child_Star"), 0}});
    Names handedOut;
    // Checks what holds for each object on its way out, idle or newly built: active, without a
    // parent and of the requested kind.
    auto take = [&](std::string_view id) {
        Poolable* copy = p.GetObject(id);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->GetGameObject().ActiveSelf());
        EXPECT_EQ(copy->GetTransform().Parent(), nullptr);
        EXPECT_EQ(copy->GetPoolId(), id);
        handedOut.push_back(copy->Name());
    };
    for (int i = 0; i < 4; ++i) take("child_Dot");
    take("child_Star");
    take("child_Dot");
    // Three idle copies go first, then new ones are built. New copies draw on one counter for the
    // whole pool, separate from the up-front numbers: the fourth dot gets 0, the star 1 and the
    // next dot 2.
    EXPECT_EQ(handedOut, (Names{"Dot 0", "Dot 1", "Dot 2", "fresh_dot 0", "fresh_star 1", "fresh_dot 2"}));
    EXPECT_EQ(NamesOf(p.PooledObjects("child_Dot")), Names{"Dot"});  // handed-out copies are in no list
    EXPECT_EQ(NamesOf(p.PooledObjects("child_Star")), Names{"Star"});
}

TEST_F(PoolTest, OnlyPooledTakesAnIdleCopyButNeverBuildsOne) {
    Pool& p = MakeDotPool(1);
    LogCapture log;
    Poolable* idle = p.GetObject("child_Dot", true);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->Name(), "Dot 0");

    // A null result alone would not show that nothing was built and thrown away, so the number of
    // objects is compared too.
    const std::size_t objects = runtime->ObjectCount();
    EXPECT_EQ(p.GetObject("child_Dot", true), nullptr);
    EXPECT_EQ(runtime->ObjectCount(), objects);
    EXPECT_TRUE(log.Entries().empty());

    // The counter was not used up by the refusal.
    Poolable* fresh = p.GetObject("child_Dot");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Name(), "fresh_dot 0");
}

TEST_F(PoolTest, GivenBackCopiesJoinTheEndAndTheOldestIdleCopyComesOutFirst) {
    Pool& p = MakeDotPool(2);
    // A Ref turns false once its object is destroyed, so later checks through it also show that
    // the copy is still alive.
    Ref<Poolable> first = p.GetObject("child_Dot");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Name(), "Dot 0");

    p.PoolObject(first.Get());
    // With Dot 0 out, the list was Dot, Dot 1. The returned copy goes to the end, so Dot 1 is the
    // next one out and Dot 0 follows it.
    EXPECT_EQ(NamesOf(p.PooledObjects("child_Dot")), (Names{"Dot", "Dot 1", "Dot 0"}));
    EXPECT_FALSE(first->GetGameObject().ActiveSelf());
    EXPECT_EQ(first->GetTransform().Parent(), &p.GetTransform());

    EXPECT_EQ(p.GetObject("child_Dot")->Name(), "Dot 1");
    EXPECT_EQ(p.GetObject("child_Dot"), first.Get());
    // Both copies are out by now, so the third request has to build.
    EXPECT_EQ(p.GetObject("child_Dot")->Name(), "fresh_dot 0");
}

TEST_F(PoolTest, GivingTheSameCopyBackTwiceOrTheTemplateObjectChangesNothing) {
    Pool& p = MakeDotPool(1);
    Poolable* copy = p.GetObject("child_Dot");
    calls.clear();
    p.PoolObject(copy);
    p.PoolObject(copy);
    p.PoolObject(p.GetTemplate("child_Dot"));
    EXPECT_EQ(NamesOf(p.PooledObjects("child_Dot")), (Names{"Dot", "Dot 0"}));
    // Only the first return counts. The second finds the copy already in the list, and the
    // template object has been in it from the start, so neither is added or released again.
    EXPECT_EQ(calls, Names{"Release Dot 0 active top"});
}

TEST_F(PoolTest, CopiesOfUnknownKindsAreDestroyedAtOnceWhenGivenBack) {
    Pool& p = MakeDotPool(2);
    // child_Star is listed in PoolIds.json, but this pool has no template for it, so the pool does
    // not know the kind.
    Ref<Poolable> stray = GameObject::Create("Stray")->AddComponent<Poolable>("child_Star");
    Ref<Poolable> handedOut = p.GetObject("child_Dot");
    // Forgets the kind while one of its copies is out, which makes that copy as unknown as the
    // stray one.
    p.DestroyPool("child_Dot");

    LogCapture log;
    p.PoolObject(stray.Get());
    p.PoolObject(handedOut.Get());
    EXPECT_FALSE(stray);  // no frame has ended
    EXPECT_FALSE(handedOut);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(PoolTest, DestroyPoolRemovesTheIdleCopiesOnlyAndForgetsTheKind) {
    Pool& p = MakeDotPool(3);
    Ref<Poolable> handedOut = p.GetObject("child_Dot");
    Ref<Poolable> templateObject = p.GetTemplate("child_Dot");
    std::vector<Ref<Poolable>> idle;
    // Refs are taken before the kind is destroyed, since plain pointers could not be asked
    // afterwards whether their objects still exist.
    for (Poolable* entry : p.PooledObjects("child_Dot")) idle.emplace_back(entry);

    p.DestroyPool("child_Dot");
    // One of the three copies is out, so the list held the template object at 0 and two idle
    // copies at 1 and 2. Only those two go; the template object and the copy in use stay.
    EXPECT_FALSE(idle[1]);
    EXPECT_FALSE(idle[2]);
    EXPECT_TRUE(templateObject);
    EXPECT_TRUE(handedOut);
    EXPECT_TRUE(handedOut->GetGameObject().ActiveSelf());
    EXPECT_FALSE(p.IsRegistered("child_Dot"));
    EXPECT_TRUE(p.PooledObjects("child_Dot").empty());

    LogCapture log;
    // The template object still exists, but with the kind forgotten the pool no longer builds from
    // it.
    EXPECT_EQ(p.GetObject("child_Dot"), nullptr);
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Info, "child_Dot type is not registered in pool"}}));
    p.DestroyPool("child_Dot");  // a second time: nothing to do
    EXPECT_TRUE(templateObject);
}

TEST_F(PoolTest, UnknownIdsLogOneInformationLineAndGiveNothing) {
    Pool& p = MakeDotPool(1);
    struct Case {
        const char* what;
        std::function<Poolable*()> call;
        std::string message;
    };
    // The message puts the id in front of a fixed text, so an empty id leaves a line that starts
    // with a space. Ids are matched with case, as Child_Dot shows.
    const Case cases[] = {
        {"GetTemplate", [&] { return p.GetTemplate("child_Star"); }, "child_Star type is not registered in pool"},
        {"GetObject", [&] { return p.GetObject("child_Star"); }, "child_Star type is not registered in pool"},
        {"onlyPooled", [&] { return p.GetObject("child_Star", true); }, "child_Star type is not registered in pool"},
        {"case matters", [&] { return p.GetObject("Child_Dot"); }, "Child_Dot type is not registered in pool"},
        {"empty id", [&] { return p.GetObject(""); }, " type is not registered in pool"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const std::size_t objects = runtime->ObjectCount();
        EXPECT_EQ(c.call(), nullptr) << c.what;
        EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Info, c.message}})) << c.what;
        EXPECT_EQ(runtime->ObjectCount(), objects) << c.what;
    }
    // The refused calls have neither taken the idle Dot 0 nor changed the order of the list.
    EXPECT_EQ(NamesOf(p.PooledObjects("child_Dot")), (Names{"Dot", "Dot 0"}));
}

TEST_F(PoolTest, HooksRunInOrderWithTheCopyActiveAtTheTopLevel) {
    Pool& p = MakeDotPool(1);
    // Drops the Release line that Dot 0 got while the pool was being filled.
    calls.clear();
    Poolable* idle = p.GetObject("child_Dot");
    Poolable* fresh = p.GetObject("child_Dot");
    p.PoolObject(idle);
    p.PoolObject(fresh);
    // Dot 0 was given back before fresh_dot 0, so it is the older idle copy and comes out again,
    // with PoolInit but no second Awake.
    p.GetObject("child_Dot");
    EXPECT_EQ(calls, (Names{
                         "Awake Dot 0 active top",  // woken when first handed out, before PoolInit
                         "Init Dot 0 active top",
                         "Awake fresh_dot 0 active top",
                         "Init fresh_dot 0 active top",
                         "Release Dot 0 active top",  // before it is deactivated and moved
                         "Release fresh_dot 0 active top",
                         "Init Dot 0 active top",  // Awake ran once only
                     }));
}

TEST_F(PoolTest, HandingOutKeepsTheWorldPlacementAndGivingBackTheLocalOne) {
    Pool& p = MakePool({{MakeTemplate("Dot", "fresh_dot", "child_Dot", {5, 0}), 1}});
    // Moved only after filling, so the idle copy moves along as a child: its local (5, 0) now lies
    // at (105, 50) in the world.
    p.GetTransform().SetLocalPosition({100, 50});

    Poolable* idle = p.GetObject("child_Dot");
    // Leaving the pool keeps the world position, so the copy does not jump when it loses its
    // parent.
    EXPECT_EQ(idle->GetTransform().Position(), (Vector3{105, 50}));
    // Built on demand: where the template puts a top-level object.
    Poolable* fresh = p.GetObject("child_Dot");
    EXPECT_EQ(fresh->GetTransform().Position(), (Vector3{5, 0}));

    idle->GetTransform().SetLocalPosition({7, 7});
    p.PoolObject(idle);
    // Going back keeps the local numbers instead: (7, 7) stays (7, 7) and under the pool at (100,
    // 50) becomes (107, 57) in the world. A copy handed out again therefore appears at a place
    // that depends on the pool's own.
    EXPECT_EQ(idle->GetTransform().LocalPosition(), (Vector3{7, 7}));
    EXPECT_EQ(idle->GetTransform().Position(), (Vector3{107, 57}));
}

TEST_F(PoolTest, ASecondTemplateOfAKnownKindJoinsAfterTheExistingEntries) {
    Pool& p = MakePool({{MakeTemplate("Round", "fresh_round", "child_Dot"), 1},
                        {MakeTemplate("Square", "fresh_square", "child_Dot"), 1}});
    // Both templates report the same id and share one list, each template object followed by its
    // own copy.
    EXPECT_EQ(NamesOf(p.PooledObjects("child_Dot")), (Names{"Round", "Round 0", "Square", "Square 0"}));
    Names handedOut;
    for (int i = 0; i < 4; ++i) handedOut.push_back(p.GetObject("child_Dot")->Name());
    // New copies are always built from entry 0.
    EXPECT_EQ(handedOut, (Names{"Round 0", "Square", "Square 0", "fresh_round 0"}));
}

TEST_F(PoolTest, AKindThatNamesItsOwnIdIsPooledUnderIt) {
    // Passes one id to the base class but reports another through GetPoolId. The pool has to go by
    // GetPoolId both when filling and when taking an object back.
    struct Star : Poolable {
        Star() : Poolable("child_Dot") {}
        std::string GetPoolId() const override { return "child_Star"; }
    };
    Pool& p = MakePool({{Template("Star", [](Transform* parent) {
                             GameObject* root = GameObject::Create("Star", parent);
                             root->AddComponent<Star>();
                             return root;
                         }),
                         1}});
    EXPECT_FALSE(p.IsRegistered("child_Dot"));
    EXPECT_EQ(NamesOf(p.PooledObjects("child_Star")), (Names{"Star", "Star 0"}));
    Poolable* star = p.GetObject("child_Star");
    p.PoolObject(star);
    EXPECT_EQ(NamesOf(p.PooledObjects("child_Star")), (Names{"Star", "Star 0"}));
}

TEST_F(PoolTest, IdleCopiesDestroyedElsewhereAreSkipped) {
    Pool& p = MakeDotPool(2);
    // Entry 1 is Dot 0. Destroying it outside the pool leaves an empty place in the list, since
    // the pool is not told.
    DestroyImmediate(&p.PooledObjects("child_Dot")[1]->GetGameObject());
    EXPECT_EQ(NamesOf(p.PooledObjects("child_Dot")), (Names{"Dot", "<destroyed>", "Dot 1"}));
    EXPECT_EQ(p.GetObject("child_Dot")->Name(), "Dot 1");
    // What remains is the template object and perhaps the empty place, and neither counts as idle.
    EXPECT_EQ(p.GetObject("child_Dot", true), nullptr);
}

TEST(PoolBadConfiguration, BadTemplatesAndAmountsAreReportedAndSkipped) {
    testing::TempDir dir;
    dir.Write("PoolIds.json", R"({"Ids": ["child_Dot"]})");
    Names calls;
    // Builds two objects, a root and its child, which the object count at the end relies on.
    Template dot("Dot", [&](Transform* parent) {
        GameObject* root = GameObject::Create("Dot", parent);
        GameObject::Create("Sprite", &root->GetTransform());
        root->AddComponent<RecordingPoolable>("child_Dot", &calls);
        return root;
    });
    Template plain("Plain", [](Transform* parent) { return GameObject::Create("Plain", parent); });
    struct Case {
        const char* what;
        PoolItem item;
        std::vector<LogEntry> log;
        Names list;
    };
    const Case cases[] = {
        {"empty template", {Template(), 2},
         {{LogLevel::Error, "[Pool] Template '' built no object; it cannot be pooled"}}, {}},
        {"no Poolable", {plain, 2},
         {{LogLevel::Error, "[Pool] Template 'Plain' has no Poolable on its root; it cannot be pooled"}}, {}},
        {"negative amount", {dot, -1},
         {{LogLevel::Warning, "[Pool] Amount -1 of 'child_Dot' is negative; no copies made"}}, {"Dot"}},
    };
    for (const Case& c : cases) {
        // A new runtime for each case, so the count starts afresh and one case leaves nothing for
        // the next.
        testing::TestRuntime runtime(dir.Path());
        LogCapture log;
        Pool* pool = GameObject::Create("Pool")->AddComponent<Pool>(std::vector<PoolItem>{c.item});
        EXPECT_EQ(log.Entries(), c.log) << c.what;
        EXPECT_EQ(NamesOf(pool->PooledObjects("child_Dot")), c.list) << c.what;
        // The pool, its storage and each template object with its child: nothing
        // half-built is left behind.
        EXPECT_EQ(runtime->ObjectCount(), 2 + 2 * c.list.size()) << c.what;
    }
}

TEST(PoolWithoutIds, LogsTheMissingListOnceAndBuildsNoPool) {
    testing::TempDir empty;
    testing::TestRuntime runtime(empty.Path());
    Names calls;
    Template dot("Dot", [&](Transform* parent) {
        GameObject* root = GameObject::Create("Dot", parent);
        root->AddComponent<RecordingPoolable>("child_Dot", &calls);
        return root;
    });
    LogCapture log;
    Pool* pool = GameObject::Create("Pool")->AddComponent<Pool>(std::vector<PoolItem>{{dot, 3}});
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Error, "PoolIds file not found in Resources"}}));
    EXPECT_FALSE(pool->IsRegistered("child_Dot"));
    // Only the object that carries the pool exists: without the id list not even the template
    // object or the storage is made, although three copies were asked for.
    EXPECT_EQ(runtime->ObjectCount(), 1u);
    // The pool is still registered as the instance, so callers find one that knows no kinds and
    // not a null pointer.
    EXPECT_EQ(Pool::Instance(), pool);
}

TEST(PoolIdsShipped, HoldTheDotKind) {
    testing::TestRuntime runtime;
    std::shared_ptr<PoolIds> ids = IdList::Load<PoolIds>();
    ASSERT_TRUE(ids);
    // A PoolIds built in code is empty, so this id can only come from the shipped file.
    EXPECT_TRUE(ids->Exists("child_Dot"));
}

}  // namespace
}  // namespace quodra
