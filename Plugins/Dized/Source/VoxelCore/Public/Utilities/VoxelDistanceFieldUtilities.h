#pragma once

#include "CoreMinimal.h"
#include "Containers/ArrayView.h"

// Signed Euclidean distance fields by jump flooding, in cell units. Input: a dense grid of signed
// values (negative inside, non-negative outside), cell (x, y, z) at x + SizeX * (y + SizeY * z).
// Cells next to a sign change become seeds at the exact crossing point; the seeds spread in
// passes of halving step; each cell then measures its distance to the seed it kept.
//
// 	TArray<float> Distances = ...; // SizeX * SizeY * SizeZ values
// 	FVoxelDistanceFieldUtilities::JumpFlood(Size, Distances);
//
// A grid without any sign change has no seed: every distance becomes the bit pattern 0xFFFFFFFF
// (a NaN). The caller waits for the whole computation (one task per Z slice per phase); only the
// release of the scratch memory finishes later, on a background task. Grids of more than
// 0x3FFFFFFF cells (counted in 64 bits) are refused silently, leaving every output as it was;
// a Distances view of the wrong length, a negative size, or a grid beyond what the kernels
// address (2^29 cells) is refused with an error.
namespace FVoxelDistanceFieldUtilities
{
	void JumpFlood(const FIntVector& Size, TArrayView<float> Distances);

	// Also leaves in X, Y, Z the closest surface point of every cell (the no-seed pattern when none).
	void JumpFloodWithClosestPoints(const FIntVector& Size, TArrayView<float> Distances, TArray<float>& OutClosestX, TArray<float>& OutClosestY, TArray<float>& OutClosestZ);

	// The steps of the passes: 2^(N-1) down to 1, N = floor(log2(largest size)), at least one pass.
	[[nodiscard]] TArray<int32> GetJumpFloodSteps(const FIntVector& Size);
}
