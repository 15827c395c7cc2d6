#pragma once

#include "CoreMinimal.h"

class UWorld;

// The headless run's volume sculpt: a sculpt actor at the origin, sculpting the default stack's
// first volume layer. At frame 10 (a step on Scenes/KavriSceneClock.h) it adds a sphere of radius
// 300 centred at (4000, 4000, 0), off the origin (away from the walker, whose queries it leaves
// alone); once the edit is adopted, within a limit of wall time whatever the frames, it prints the
// root hash, the far, mid and near chunk counts and the sculpted distance the world's volume layer
// gives at the sphere's centre. Game thread.
struct FKavriVolumeSculptScene
{
	// The scene's line before its first step, for a run that ends before it.
	static void ReportNotPlaced();
	// As the run closes: an edit under way is waited for, within its limit, and reported.
	static void Finish(UWorld& World);
	static void Tick(UWorld& World, int32 Frame);
};
