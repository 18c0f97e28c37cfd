/*
 * Sends loader requests through a static event and records which listeners hear them. The
 * listeners subscribe when enabled and unsubscribe when disabled, so activating, deactivating and
 * destroying their objects decides who is reached. The event outlives every runtime, which is why
 * the test ends with no subscriber left.
 */
#include "startup/Broadcaster.h"

#include "platform/core/GameObject.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quodra {
namespace {

// Listens as the main scene's controller does: only while it is active.
class LoaderListener : public Component {
public:
    explicit LoaderListener(std::vector<std::string>& heard, std::string name)
        : m_heard(heard), m_name(std::move(name)) {}

protected:
    void OnEnable() override { Broadcaster::OnToggleLoaderRequested.Subscribe(this, &LoaderListener::ToggleLoader); }
    // Must name the same object and method as the subscription, or the event would go on calling a
    // listener that is inactive or freed.
    void OnDisable() override { Broadcaster::OnToggleLoaderRequested.Unsubscribe(this, &LoaderListener::ToggleLoader); }

private:
    void ToggleLoader(bool display) { m_heard.push_back(m_name + (display ? " show" : " hide")); }

    // Shared by both listeners, so one list shows the order across them. The vector must outlive
    // the components.
    std::vector<std::string>& m_heard;
    std::string m_name;
};

TEST(BroadcasterTest, RequestsReachTheListenersThatAreActiveInOrder) {
    testing::TestRuntime runtime;
    // Before any listener: nothing to reach, nothing breaks.
    Broadcaster::RequestToggleLoader(true);
    EXPECT_FALSE(Broadcaster::OnToggleLoaderRequested.HasSubscribers());

    std::vector<std::string> heard;
    GameObject* main = GameObject::Create("Main");
    main->AddComponent<LoaderListener>(heard, "main");
    GameObject* other = GameObject::Create("Other");
    other->AddComponent<LoaderListener>(heard, "other");
    runtime.Step();
    Broadcaster::RequestToggleLoader(true);
    Broadcaster::RequestToggleLoader(false);
    // Each request reaches both listeners, in the order they subscribed, before the next one is
    // sent.
    EXPECT_EQ(heard, (std::vector<std::string>{"main show", "other show", "main hide", "other hide"}));

    heard.clear();
    main->SetActive(false);
    Broadcaster::RequestToggleLoader(true);
    EXPECT_EQ(heard, std::vector<std::string>{"other show"});

    heard.clear();
    main->SetActive(true);
    DestroyImmediate(other);
    Broadcaster::RequestToggleLoader(false);
    EXPECT_EQ(heard, std::vector<std::string>{"main hide"});

    heard.clear();
    // Destroying an active object disables its components first, and that is what removes the
    // subscription.
    DestroyImmediate(main);
    Broadcaster::RequestToggleLoader(true);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(Broadcaster::OnToggleLoaderRequested.HasSubscribers());
}

}  // namespace
}  // namespace quodra
