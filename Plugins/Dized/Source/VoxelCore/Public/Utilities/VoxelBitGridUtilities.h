#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelBitArray.h"
#include "Math/VoxelIntBox.h"

// Queries on bit arrays and the split of a 3D bit grid into boxes.
//
// 	FVoxelBitArray Solid = ...; // bit x + SizeX * (y + SizeY * z)
// 	const TArray<FVoxelIntBox> Boxes = FVoxelUtilities::MergeBitsIntoBoxes(Solid, FIntVector(SizeX, SizeY, SizeZ));
//
// Plain functions: no locks; the caller owns the array for the length of the call.
namespace FVoxelUtilities
{
	// Greedy split of the set bits of a grid into disjoint boxes (max exclusive) that cover them exactly.
	// Cells are scanned x outermost, z innermost; each box grows along X, then Y, then Z. Bits is
	// consumed: every bit of an emitted box except its minimum corner is cleared. A grid size whose
	// product does not match Bits.Num() gives no boxes and leaves Bits alone.
	[[nodiscard]] TArray<FVoxelIntBox> MergeBitsIntoBoxes(FVoxelBitArray& Bits, const FIntVector& Size);

	// Whether every bit equals bValue (true for an empty array).
	[[nodiscard]] bool AllEqual(const FVoxelBitArray& Bits, bool bValue);

	// The number of set bits.
	[[nodiscard]] int32 CountSetBits(const FVoxelBitArray& Bits);
}
