// A host that walks through the programs with its message loop on its main
// thread, then closes the instance and quits: nothing of the plug-in may stay
// in that loop and keep the host from ending.
#include "HostProcess.h"

#include <gtest/gtest.h>

namespace
{
// The last program of the bank the bundle ships (presets/factory/Factory.json).
const char* const lastFactoryProgram = "Factory / Mastering/Warm Vari-Mu";

// Far beyond the walk's 13 × 150 ms, also under Wine and the sanitizers: only a
// host whose message loop does not end gets near it.
constexpr int hangGuardSeconds = 90;
} // namespace

TEST (HostProgramCycle, QuitsOnceEveryProgramWasSelectedAndTheInstanceIsGone)
{
    const auto run = HostProcess::run ("cycle-programs", {}, {}, hangGuardSeconds);

    // The result is printed before the loop is asked to quit: a host that
    // hangs after it is killed at the guard and fails on its exit code.
    ASSERT_TRUE (HostProcess::succeeded (run));

    const auto* programs = run.json["programs"].getArray();
    ASSERT_NE (programs, nullptr);
    ASSERT_GT (programs->size(), 1);
    EXPECT_EQ ((int) run.json["selected"], programs->size());
    EXPECT_EQ (programs->getLast().toString(), lastFactoryProgram);

    // Every change reached the plug-in: the last one is its current preset.
    EXPECT_EQ (run.json["namedAtEnd"].toString(), lastFactoryProgram);
}
