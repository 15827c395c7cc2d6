#pragma once

#include "CoreTypes.h"

// Waits on the game thread that give up after a time limit (a state that does not settle, a first
// state that does not come) count themselves here when they give up; the launcher prints the count
// at exit, so that a run whose waits only ended by timing out is not taken for a clean one.
//
//     while (!IsDone() && FPlatformTime::Seconds() - Start < Timeout) { ... }
//     if (!IsDone()) { FTimedWaits::CountTimeout(); }
struct FTimedWaits
{
	static void CountTimeout();
	// The waits that gave up since the process started.
	static int32 GetNumTimeouts();
};
