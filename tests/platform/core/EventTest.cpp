/*
 * Checks how an Event keeps and calls its handlers. Handlers are subscribed as plain callables, as
 * an object with a method, or as a callable tied to an owner, and they note their calls in a list
 * whose order and content are compared. Much of the attention goes to changes made while a raise
 * is running: removal, addition, clearing and the destruction of a subscriber. The later tests use
 * components in a TestRuntime to show that a destroyed owner's handlers are dropped without an
 * Unsubscribe.
 */
#include "platform/core/Event.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace quodra {
namespace {

using Calls = std::vector<int>;

TEST(EventTest, RaisingWithoutSubscribersDoesNothing) {
    Event<int> event;
    EXPECT_FALSE(event.HasSubscribers());
    event.Raise(1);
    event.Unsubscribe(EventToken{7});  // unknown tokens are ignored
    EXPECT_EQ(event.SubscriberCount(), 0u);
}

TEST(EventTest, HandlersAreCalledInSubscriptionOrderWithTheArguments) {
    Event<int, const std::string&> event;
    std::vector<std::string> calls;
    for (const char* name : {"a", "b", "c"})
        event.Subscribe([&calls, name](int n, const std::string& s) { calls.push_back(name + s + std::to_string(n)); });
    event.Raise(3, ":");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:3", "b:3", "c:3"}));
}

TEST(EventTest, UnsubscribeByTokenRemovesOnlyThatHandler) {
    Event<> event;
    Calls calls;
    event.Subscribe([&] { calls.push_back(0); });
    const EventToken middle = event.Subscribe([&] { calls.push_back(1); });
    event.Subscribe([&] { calls.push_back(2); });
    event.Unsubscribe(middle);
    // The token is already spent; using it again must not remove one of the two remaining
    // handlers.
    event.Unsubscribe(middle);
    event.Raise();
    EXPECT_EQ(calls, (Calls{0, 2}));
    EXPECT_EQ(event.SubscriberCount(), 2u);
}

// Four handlers, 0..3, each writing its number. During the first raise handler
// `remover` unsubscribes handler `removed`.
struct RemovalCase {
    const char* name;
    int remover;
    int removed;
    Calls firstRaise;
    Calls secondRaise;
    // gtest finds this by argument lookup and prints the case's name instead of the raw bytes of
    // the struct.
    friend void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }
};

class EventRemovalDuringRaiseTest : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(EventRemovalDuringRaiseTest, RemovedHandlerIsNotCalledLaterInThatRaise) {
    const RemovalCase& c = GetParam();
    Event<> event;
    Calls calls;
    // Captured by reference and filled while subscribing. The handlers read it only during Raise,
    // when all four tokens are in place.
    std::array<EventToken, 4> tokens{};
    // Limits the removal to the first raise, so the second one shows only its lasting effect.
    bool removeNow = true;
    for (int i = 0; i < 4; ++i)
        tokens[static_cast<std::size_t>(i)] = event.Subscribe([&, i] {
            calls.push_back(i);
            if (i == c.remover && removeNow) {
                removeNow = false;
                event.Unsubscribe(tokens[static_cast<std::size_t>(c.removed)]);
            }
        });
    event.Raise();
    EXPECT_EQ(calls, c.firstRaise);
    calls.clear();
    event.Raise();
    EXPECT_EQ(calls, c.secondRaise);
}

// A handler that has not run yet is skipped at once: when 1 removes 2, the first raise gives 0, 1,
// 3. One that has already run only goes missing next time: when 2 removes 0, the first raise still
// shows all four and the second gives 1, 2, 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventRemovalDuringRaiseTest,
    ::testing::Values(RemovalCase{"Itself", 1, 1, {0, 1, 2, 3}, {0, 2, 3}},
                      RemovalCase{"TheNextOne", 1, 2, {0, 1, 3}, {0, 1, 3}},
                      RemovalCase{"TheLastOne", 0, 3, {0, 1, 2}, {0, 1, 2}},
                      RemovalCase{"AnEarlierOne", 2, 0, {0, 1, 2, 3}, {1, 2, 3}}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

TEST(EventTest, HandlerAddedDuringARaiseIsCalledFromTheNextRaiseOn) {
    Event<> event;
    Calls calls;
    bool added = false;
    event.Subscribe([&] {
        calls.push_back(0);
        // Without the flag, handler 0 would subscribe another handler in each raise, and the
        // second raise could not be told from a wrong one.
        if (!added) {
            added = true;
            event.Subscribe([&] { calls.push_back(1); });
        }
    });
    event.Raise();
    EXPECT_EQ(calls, (Calls{0}));
    event.Raise();
    EXPECT_EQ(calls, (Calls{0, 0, 1}));
}

TEST(EventTest, ClearDuringARaiseStopsTheRest) {
    Event<> event;
    Calls calls;
    event.Subscribe([&] {
        calls.push_back(0);
        // Handler 1 is still to come in this raise and must not run. The second raise then finds
        // no handlers, so the list stays at a single 0.
        event.Clear();
    });
    event.Subscribe([&] { calls.push_back(1); });
    event.Raise();
    event.Raise();
    EXPECT_EQ(calls, (Calls{0}));
    EXPECT_FALSE(event.HasSubscribers());
}

// Notes each call as a number that tells object, method and argument apart: for id 1 and value 5,
// OnValue adds 105, OnOther -105 and OnVirtual 1005. It keeps a reference to the list, which must
// outlive it.
class Listener {
public:
    explicit Listener(Calls& calls, int id) : m_calls(calls), m_id(id) {}
    void OnValue(int value) { m_calls.push_back(m_id * 100 + value); }
    void OnOther(int value) { m_calls.push_back(-(m_id * 100 + value)); }
    virtual void OnVirtual(int value) { m_calls.push_back(m_id * 1000 + value); }
    virtual ~Listener() = default;

private:
    Calls& m_calls;
    int m_id;
};

TEST(EventTest, MemberHandlersUnsubscribeByObjectAndMethod) {
    Event<int> event;
    Calls calls;
    Listener a(calls, 1);
    Listener b(calls, 2);
    event.Subscribe(&a, &Listener::OnValue);
    event.Subscribe(&a, &Listener::OnOther);
    event.Subscribe(&b, &Listener::OnValue);
    event.Subscribe(&a, &Listener::OnVirtual);
    event.Raise(5);
    EXPECT_EQ(calls, (Calls{105, -105, 205, 1005}));

    // Neither another object's same method nor the same object's other method goes.
    event.Unsubscribe(&a, &Listener::OnValue);
    event.Unsubscribe(&a, &Listener::OnVirtual);
    calls.clear();
    event.Raise(7);
    EXPECT_EQ(calls, (Calls{-107, 207}));
}

TEST(EventTest, SameHandlerSubscribedTwiceIsCalledTwiceAndOneUnsubscribeRemovesOne) {
    Event<int> event;
    Calls calls;
    Listener a(calls, 1);
    Listener b(calls, 2);
    event.Subscribe(&a, &Listener::OnValue);
    event.Subscribe(&b, &Listener::OnValue);
    event.Subscribe(&a, &Listener::OnValue);
    event.Raise(1);
    // The two subscriptions of a stand on either side of b, so the order after one removal shows
    // which of them went: 102, 202 means the later one, while 202, 102 would mean the earlier.
    EXPECT_EQ(calls, (Calls{101, 201, 101}));

    event.Unsubscribe(&a, &Listener::OnValue);  // the most recent subscription goes
    calls.clear();
    event.Raise(2);
    EXPECT_EQ(calls, (Calls{102, 202}));

    event.Unsubscribe(&a, &Listener::OnValue);
    event.Unsubscribe(&a, &Listener::OnValue);  // nothing left to remove
    calls.clear();
    event.Raise(3);
    EXPECT_EQ(calls, (Calls{203}));
}

TEST(EventTest, MemberHandlerUnsubscribingItselfDuringARaise) {
    struct SelfRemover {
        Event<>* event;
        Calls* calls;
        void Handle() {
            calls->push_back(1);
            // Removes the handler that is running at this moment. The lambda subscribed after it
            // must still be called in the same raise, hence 1, 2 and then only 2.
            event->Unsubscribe(this, &SelfRemover::Handle);
        }
    };
    Event<> event;
    Calls calls;
    SelfRemover remover{&event, &calls};
    event.Subscribe(&remover, &SelfRemover::Handle);
    event.Subscribe([&] { calls.push_back(2); });
    event.Raise();
    event.Raise();
    EXPECT_EQ(calls, (Calls{1, 2, 2}));
}

TEST(EventTest, HandlerMayDestroyTheCapturesOfItselfByUnsubscribing) {
    // The handler's own state must stay valid to the end of its call.
    Event<> event;
    std::vector<std::string> seen;
    // Declared before the lambda, which captures it by reference, because Subscribe returns the
    // token only after the lambda has been built.
    EventToken token = 0;
    // 64 characters are more than common string implementations store inside the object, so the
    // text lives on the heap and reading it after it was freed is likely to show.
    token = event.Subscribe([&, text = std::string(64, 'x')] {
        event.Unsubscribe(token);
        // Reads the capture after the unsubscription; the event may not destroy the handler before
        // this call has returned.
        seen.push_back(text);
    });
    event.Raise();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::string(64, 'x'));
}

// A listener that subscribes when it wakes and, like a careless screen, never unsubscribes.
class Careless : public Component {
public:
    Careless(Event<int>& event, std::vector<std::string>& heard) : m_event(event), m_heard(heard) {}
    void Hear(int n) { m_heard.push_back(Name() + ":" + std::to_string(n)); }

protected:
    // Passing this as the subscriber lets the event tell later that the component has been
    // destroyed. The tests raise right after AddComponent, so they rely on Awake having run by
    // then.
    void Awake() override { m_event.Subscribe(this, &Careless::Hear); }

private:
    Event<int>& m_event;
    std::vector<std::string>& m_heard;
};

Careless* AddCareless(const char* name, Event<int>& event, std::vector<std::string>& heard) {
    return GameObject::Create(name)->AddComponent<Careless>(event, heard);
}

TEST(EventTest, ADestroyedSubscriberIsSkippedAndDroppedEvenWhenItNeverUnsubscribed) {
    Event<int> event;  // outlives the runtime, as a class-wide event does
    std::vector<std::string> heard;
    {
        testing::TestRuntime runtime;
        Careless* gone = AddCareless("gone", event, heard);
        AddCareless("stays", event, heard);
        // The first argument names the owner. The lambda itself holds a raw pointer, so being
        // skipped once that owner is destroyed is what keeps it from using a dead component.
        event.Subscribe(gone, [gone, &heard](int n) { heard.push_back(gone->Name() + " lambda:" + std::to_string(n)); });
        event.Raise(1);
        Destroy(&gone->GetGameObject());
        runtime.Step();  // its memory is freed at the frame's end
        event.Raise(2);
        // Both subscriptions of the destroyed component are gone from the count, its method and
        // its lambda; only the one of "stays" is left.
        EXPECT_EQ(event.SubscriberCount(), 1u);
    }
    event.Raise(3);  // every object is gone with the runtime
    EXPECT_EQ(heard, (std::vector<std::string>{"gone:1", "stays:1", "gone lambda:1", "stays:2"}));
    EXPECT_FALSE(event.HasSubscribers());
}

TEST(EventTest, ASubscriberDestroyedByAnEarlierHandlerIsNotCalledInThatRaise) {
    testing::TestRuntime runtime;
    Event<int> event;
    std::vector<std::string> heard;
    Careless* first = AddCareless("first", event, heard);
    Careless* second = AddCareless("second", event, heard);
    // Holds a Ref and not a raw pointer, because this handler runs again in the second raise, when
    // its target is already gone and the test for it must fail.
    event.Subscribe(first, [target = Ref<Careless>(second)](int) {
        if (target) DestroyImmediate(&target->GetGameObject());
    });
    // Subscribed after the destroying lambda: the second listener comes later in the raise.
    event.Unsubscribe(second, &Careless::Hear);
    event.Subscribe(second, &Careless::Hear);
    event.Raise(1);
    runtime.Step();
    event.Raise(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"first:1", "first:2"}));
}

TEST(EventTest, UnsubscribingByHandStillStopsALiveSubscriberAtOnce) {
    testing::TestRuntime runtime;
    Event<int> event;
    std::vector<std::string> heard;
    Careless* listener = AddCareless("a", event, heard);
    event.Raise(1);
    event.Unsubscribe(listener, &Careless::Hear);
    event.Unsubscribe(listener, &Careless::Hear);  // nothing left: ignored
    event.Raise(2);
    // No frame was stepped between the raises: an unsubscription by hand does not wait for the
    // frame's end.
    EXPECT_EQ(heard, std::vector<std::string>{"a:1"});
    EXPECT_EQ(event.SubscriberCount(), 0u);
}

}  // namespace
}  // namespace quodra
