#pragma once

#include "CoreMinimal.h"

// The most calls of one graph function node that may be under way at once in an evaluation, so
// that a graph calling itself stops instead of recursing without end. The console variable
// "voxel.graphs.MaxRecursionDepth" sets it (16 by default); callers read it before each call:
//
//     if (NumCallsUnderWay >= GVoxelMaxRecursionDepth) { /* "{0}: Max recursion depth reached" */ }
extern VOXELGRAPH_API int32 GVoxelMaxRecursionDepth;
