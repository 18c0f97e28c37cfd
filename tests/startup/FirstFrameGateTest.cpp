/*
 * Builds a small scene in a test runtime and checks the order in which a gate lets the objects it
 * holds wake. The test components and the gate's callback all write to one shared log, each line
 * carrying the frame it was written in. The test steps the runtime and compares the whole log, so
 * an extra, missing or misplaced line fails it.
 */
#include "startup/FirstFrameGate.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quodra {
namespace {

// Notes the frame in which it woke.
class Waker : public Component {
public:
    explicit Waker(std::vector<std::string>& log) : m_log(log) {}

protected:
    void Awake() override { m_log.push_back(Name() + " awake in frame " + std::to_string(Clock())); }
    void Start() override { m_log.push_back(Name() + " started in frame " + std::to_string(Clock())); }

private:
    std::uint64_t Clock() const { return GetGameObject().GetRuntime().Clock().frame; }
    std::vector<std::string>& m_log;
};

TEST(FirstFrameGateTest, HeldObjectsWakeOnlyAfterTheFirstFrameOfTheirScene) {
    testing::TestRuntime runtime;
    std::vector<std::string> log;
    Ref<GameObject> gate;
    runtime->RegisterScene("Scene", [&log, &gate, &runtime] {
        GameObject* title = GameObject::Create("title");
        title->AddComponent<Waker>(log);
        GameObject* services = GameObject::Create("services");
        services->AddComponent<Waker>(log);
        GameObject* gone = GameObject::Create("gone");
        gate = GameObject::Create("Gate");
        // The list mixes a live object, one destroyed a few lines below and a null, so the gate
        // has to pass over the last two and still wake the first.
        gate->AddComponent<FirstFrameGate>(std::vector<GameObject*>{services, gone, nullptr}, [&log, &runtime] {
            log.push_back("prepared in frame " + std::to_string(runtime->Clock().frame));
        });
        DestroyImmediate(gone);  // a held object may go before the gate opens
    });
    runtime->LoadScene("Scene");
    runtime.Step();  // the first frame: drawn and presented without the services
    EXPECT_EQ(log, (std::vector<std::string>{"title awake in frame 0", "title started in frame 1"}));
    // Cleared so that the next comparison sees only what came after the first frame.
    log.clear();
    // Frame 2 runs the callback and then wakes the services; their start follows in frame 3, the
    // same gap of one frame as the title's 0 and 1.
    runtime.Step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"prepared in frame 2", "services awake in frame 2",
                                             "services started in frame 3"}));
    EXPECT_FALSE(gate);  // its work done
}

}  // namespace
}  // namespace quodra
