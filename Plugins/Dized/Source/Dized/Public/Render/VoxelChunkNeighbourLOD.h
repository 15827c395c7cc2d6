#pragma once

#include "CoreMinimal.h"

// The level of detail at which a chunk's vertex is evaluated so that chunks of different levels
// meet without cracks: near a face, edge or corner shared with a coarser neighbour, the vertex
// takes the coarsest claiming neighbour's level. Pure; any thread.
//
//     uint8 Levels[27];   // the 3x3x3 block around the chunk, (dx + 1) + 3 (dy + 1) + 9 (dz + 1)
//     const int32 LOD = GetNeighbourLOD(Levels, ChunkLOD, ChunkSize, X, Y, Z);
//
// A neighbour L levels above the chunk claims a band 2^(L - ChunkLOD - 1) cells wide along each
// axis it is offset on (strictly below it on the low side, strictly above ChunkSize minus it on the
// high side). Entry 13, the chunk itself, is not read.
int32 GetNeighbourLOD(const uint8 (&NeighbourLODs)[27], uint32 ChunkLOD, int32 ChunkSize, int32 X, int32 Y, int32 Z);
