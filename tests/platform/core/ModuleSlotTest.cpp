#include "platform/core/ModuleSlot.h"

#include "Probe.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::Journal;
using Lines = std::vector<std::string>;

// A module that writes its life to a journal and says what it could still find as it went.
template <int N>
class Tracked {
public:
    Tracked(Runtime& runtime, Journal& journal) : m_runtime(runtime), m_journal(journal) {
        m_journal.Add("M" + std::to_string(N) + ".made");
    }
    ~Tracked() {
        std::string seen;
        if (m_runtime.Find<Tracked<1>>()) seen += " sees M1";
        if (m_runtime.Find<Tracked<2>>()) seen += " sees M2";
        if (m_runtime.Find<Tracked<3>>()) seen += " sees M3";
        m_journal.Add("M" + std::to_string(N) + ".gone" + seen);
    }

private:
    Runtime& m_runtime;
    Journal& m_journal;
};

// A module that works every frame and may take itself out from its own step.
class Stepper {
public:
    explicit Stepper(Runtime& runtime, int* steps) : m_runtime(runtime), m_steps(steps) {
        runtime.AddSystem(FramePhase::Input, [this] { Step(); }, this);
        runtime.AddSystem(FramePhase::Input, [this] { ++*m_steps; }, this);
    }
    bool quit = false;

private:
    void Step() {
        ++*m_steps;
        if (quit) {
            m_runtime.Uninstall<Stepper>();
            *m_steps += 100;  // still whole after uninstalling itself
        }
    }

    Runtime& m_runtime;
    int* m_steps;
};

struct Plain {
    int value = 0;
};

TEST(ModuleSlotTest, ModulesGoAfterTheScenesNewestFirstAndEachStillFindsTheOlderOnes) {
    Journal journal;
    {
        testing::TestRuntime runtime;
        runtime->Install<Tracked<1>>(journal);
        runtime->Install<Tracked<2>>(journal);
        runtime->Install<Tracked<3>>(journal);
        testing::AddProbed(journal, "S");
        journal.Take();
    }
    EXPECT_EQ(journal.Take(), (Lines{"S.OnDisable", "S.OnDestroy", "M3.gone sees M1 sees M2", "M2.gone sees M1",
                                     "M1.gone"}));
}

TEST(ModuleSlotTest, InstallReplacesTheOldModuleAndFindOrInstallKeepsIt) {
    Journal journal;
    testing::TestRuntime runtime;
    testing::TestRuntime other;
    EXPECT_EQ(runtime->Find<Plain>(), nullptr);

    Plain& plain = runtime->Install<Plain>(Plain{7});
    EXPECT_EQ(&runtime->FindOrInstall<Plain>(), &plain);
    EXPECT_EQ(runtime->Find<Plain>()->value, 7);
    EXPECT_EQ(other->Find<Plain>(), nullptr);  // each runtime has its own

    runtime->Install<Tracked<1>>(journal);
    runtime->Install<Tracked<1>>(journal);
    EXPECT_EQ(journal.Take(), (Lines{"M1.made", "M1.gone", "M1.made"}));
    runtime->Uninstall<Tracked<1>>();
    EXPECT_EQ(journal.Take(), Lines{"M1.gone"});  // at once outside a frame
    runtime->Uninstall<Tracked<1>>();             // none: nothing happens
    EXPECT_EQ(runtime->Find<Tracked<1>>(), nullptr);
}

TEST(ModuleSlotTest, AModuleUninstalledByItsOwnStepLivesToTheFrameEndAndStepsNoMore) {
    testing::TestRuntime runtime;
    int steps = 0;
    Stepper& stepper = runtime->Install<Stepper>(&steps);
    runtime.Step();
    EXPECT_EQ(steps, 2);

    stepper.quit = true;
    runtime.Step();
    // Its second step, later in the same phase, is not called.
    EXPECT_EQ(steps, 103);
    EXPECT_EQ(runtime->Find<Stepper>(), nullptr);
    runtime.Step();
    EXPECT_EQ(steps, 103);
}

}  // namespace
}  // namespace quodra
