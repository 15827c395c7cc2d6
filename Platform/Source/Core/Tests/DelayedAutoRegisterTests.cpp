/*
 * Checks callbacks that are registered for a startup phase and held back until that phase runs.
 * The helpers append numbers to one shared list, whose contents show which callbacks ran and in
 * what order. Phase state belongs to the process and is not reset, so the test needs a process
 * where the phase has not yet run.
 */
#include "Misc/DelayedAutoRegister.h"
#include "TestSkips.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
	std::vector<int32>& Calls()
	{
		// A function-local static is built on first use, so a callback can append to it whatever
		// the order of static initialisation.
		static std::vector<int32> Entries;
		return Entries;
	}

	// Registered at static initialisation, as engine code registers.
	FDelayedAutoRegisterHelper GFirst(EDelayedRegisterRunPhase::ObjectSystemReady, [] { Calls().push_back(1); });
	FDelayedAutoRegisterHelper GSecond(EDelayedRegisterRunPhase::ObjectSystemReady, [] { Calls().push_back(2); });
	FDelayedAutoRegisterHelper GOtherPhase(EDelayedRegisterRunPhase::EndOfEngineInit, [] { Calls().push_back(9); });
}

TEST(FDelayedAutoRegisterTest, RunsPerPhaseInRegistrationOrderAndLateRegistrationsRunAtOnce)
{
	EXPECT_EQ(int32(EDelayedRegisterRunPhase::DeviceProfileManagerReady), 9);
	if (FDelayedAutoRegisterHelper::HasPhaseRun(EDelayedRegisterRunPhase::ObjectSystemReady))
	{
		// The phases run once per process, and have run in this one.
		RunThisTestInAProcessOfItsOwn();
		return;
	}
	EXPECT_FALSE(FDelayedAutoRegisterHelper::HasPhaseRun(EDelayedRegisterRunPhase::ObjectSystemReady));
	EXPECT_TRUE(Calls().empty()) << "nothing runs before its phase";

	FDelayedAutoRegisterHelper::RunCallbacks(EDelayedRegisterRunPhase::ObjectSystemReady);
	// The 9 is absent because its callback waits for a different phase.
	EXPECT_EQ(Calls(), (std::vector<int32>{1, 2}));
	EXPECT_TRUE(FDelayedAutoRegisterHelper::HasPhaseRun(EDelayedRegisterRunPhase::ObjectSystemReady));

	FDelayedAutoRegisterHelper::RunCallbacks(EDelayedRegisterRunPhase::ObjectSystemReady);
	EXPECT_EQ(Calls(), (std::vector<int32>{1, 2})) << "a phase runs its registrations once";

	FDelayedAutoRegisterHelper Late(EDelayedRegisterRunPhase::ObjectSystemReady, [] { Calls().push_back(3); });
	EXPECT_EQ(Calls(), (std::vector<int32>{1, 2, 3})) << "a registration for a phase that has run runs at once";

	FDelayedAutoRegisterHelper::RunCallbacks(EDelayedRegisterRunPhase::EndOfEngineInit);
	EXPECT_EQ(Calls().back(), 9);

	// Bad input is refused without running anything.
	FDelayedAutoRegisterHelper::RunCallbacks(EDelayedRegisterRunPhase::NumPhases);
	FDelayedAutoRegisterHelper Invalid(EDelayedRegisterRunPhase::NumPhases, [] { Calls().push_back(-1); });
	// The four entries are 1, 2, 3 and 9; the callback with -1 was not run.
	EXPECT_EQ(Calls().size(), 4u);
}
