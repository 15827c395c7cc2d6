/*
 * Finds the coarsest LOD that claims a vertex, starting from the chunk's own and raising it for
 * each coarser neighbour whose border band contains the position.
 */
#include "Render/VoxelChunkNeighbourLOD.h"

int32 GetNeighbourLOD(const uint8 (&NeighbourLODs)[27], const uint32 ChunkLOD, const int32 ChunkSize, const int32 X, const int32 Y, const int32 Z)
{
	const int32 Position[3] = {X, Y, Z};

	int64 Result = ChunkLOD;
	for (int32 Index = 0; Index < 27; Index++)
	{
		if (Index == 13)
		{
			continue;
		}
		const int64 Level = NeighbourLODs[Index];
		if (Level <= Result)
		{
			continue;
		}
		// Level > Result >= ChunkLOD, so the exponent is at least 0; past 62 every coordinate is inside.
		const int64 Exponent = FMath::Min<int64>(Level - int64(ChunkLOD) - 1, 62);
		// Two levels coarser gives width 2: with ChunkSize 32, positions 0 and 1 or 31 and 32.
		const int64 Width = int64(1) << Exponent;
		// Index counts X fastest, so 13 is the chunk itself; an axis with offset 0 sets no
		// condition.
		const int32 Offsets[3] = {Index % 3 - 1, Index / 3 % 3 - 1, Index / 9 - 1};

		bool bClaims = true;
		for (int32 Axis = 0; Axis < 3 && bClaims; Axis++)
		{
			if (Offsets[Axis] < 0)
			{
				bClaims = Position[Axis] < Width;
			}
			else if (Offsets[Axis] > 0)
			{
				bClaims = Position[Axis] > int64(ChunkSize) - Width;
			}
		}
		if (bClaims)
		{
			Result = Level;
		}
	}
	return int32(Result);
}
