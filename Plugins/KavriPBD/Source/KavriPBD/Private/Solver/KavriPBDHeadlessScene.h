#pragma once

#include "CoreMinimal.h"

namespace KavriPBD
{
	/**
	 * The headless program's fluid scene, until worlds own solvers: after the engine starts it
	 * makes a solver, steps it each frame with a block of fluid emitted over the first frames into
	 * a box, and prints every 60 frames the live count, the density error and the settle events.
	 * Called from the module's start-up; game thread.
	 */
	void RegisterHeadlessScene();
}
