#pragma once

#include "CoreMinimal.h"

// The headless run's Blueprint sculpting, with "-SculptTool": once the voxel world is there, a
// volume sculpt actor is added on the first volume layer of the world's stack and, each step on a
// frame of its own and each through the synchronous Blueprint-only functions, it sculpts a sphere
// of radius 1000 at the walker, takes a compressed save and clears the data, then loads the save.
// After each step it prints the sculpt's data hash and the distance the volume layer gives at the
// sphere's centre (inside matter, the terrain's own, inside matter again); the save step also
// prints the save's size, and the load step whether the hash is again the sphere's. Without the
// switch it does nothing. Game thread.
struct FKavriSculptToolScene
{
	static void Register();
	static void Unregister();
};
