#pragma once

#include "CoreMinimal.h"

// The headless run's rendering, with "-Render": rendering is turned on before the game world
// opens, so the voxel world's states carry a render subsystem and mesh the terrain around the
// walker, who gets a camera invoker. Each rendered state prints its pass: the leaves listed, the
// chunks meshed (and how many were empty), their triangles and the mean and longest generation
// time per chunk. Before exit it prints whether the last state meshed nothing and whether the
// walker's chunk is a leaf of LOD 0, and the passes printed against what was built in all; states
// that other scenes' exit work renders after that are not printed. Without the switch it does
// nothing. Game thread.
struct FKavriRenderRun
{
	static void Register();
	static void Unregister();
};
