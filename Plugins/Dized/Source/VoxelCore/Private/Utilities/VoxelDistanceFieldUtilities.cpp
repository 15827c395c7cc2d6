/*
 * Runs a jump flood over a 3D grid of distances, in place, and can also hand back the closest
 * point found for each cell as three float arrays. Both entry points first check the grid, then
 * share one routine that seeds the arrays, runs passes with halving steps and writes the distances
 * last. Kernels work on one Z slice each, in parallel, and every stage waits for all its slices
 * before the next begins. A refused grid leaves the caller's arrays untouched.
 */
#include "Utilities/VoxelDistanceFieldUtilities.h"

#include "Kernels/VoxelDistanceFieldUtilitiesKernels.h"
#include "Utilities/VoxelArrayUtilities.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Tasks/VoxelParallelFor.h"
#include "Tasks/VoxelTaskContext.h"

#include <bit>

namespace
{
	constexpr int64 MaxCells = 0x3FFFFFFF;
	// The kernels address cells with signed 32-bit byte offsets.
	constexpr int64 MaxKernelCells = (int64(1) << 29) - 1;
	// As a float this bit pattern is a NaN, so it never compares equal to anything, itself
	// included; test for it by bits or with an is-NaN check.
	constexpr uint32 NoSeed = 0xFFFFFFFF;

	// Queues one task per Z slice and returns only when all have finished. The wait is what allows
	// Body to be captured by reference, and what lets a later stage read everything the earlier
	// one wrote. Slice is captured by value because the loop moves on while tasks run.
	template <typename FBody>
	void ForEachSlice(const int32 SizeZ, FBody&& Body)
	{
		FVoxelParallelTaskGroup Group;
		for (int32 Slice = 0; Slice < SizeZ; Slice++)
		{
			Group.AddTask([&Body, Slice]
			{
				Body(Slice);
			});
		}
		Group.Wait();
	}

	// Large temporaries are freed off the calling thread, unless asynchronous work is off: then the
	// task would only wait in the game-thread queue.
	void ReleaseLater(TArray<float>&& A, TArray<float>&& B, TArray<float>&& C)
	{
		if (IsVoxelNoAsync())
		{
			A.Empty();
			B.Empty();
			C.Empty();
			return;
		}
		// The arrays are moved, so no cells are copied. The lambda is mutable because emptying its
		// captures changes them.
		Dized::AsyncTask(EVoxelTaskThread::Background, [A = MoveTemp(A), B = MoveTemp(B), C = MoveTemp(C)]() mutable
		{
			A.Empty();
			B.Empty();
			C.Empty();
		});
	}

	// False when the grid is refused; Num is then unset.
	bool CheckGrid(const FIntVector& Size, const TArrayView<float> Distances, int64& OutNum)
	{
		// Checked before multiplying, since two negative sides would give a plausible count: -2 x
		// -2 x 4 is 16.
		if (Size.X < 0 || Size.Y < 0 || Size.Z < 0)
		{
			UE_LOG(LogVoxel, Error, TEXT("JumpFlood: invalid size %d x %d x %d"), Size.X, Size.Y, Size.Z);
			return false;
		}
		// In 64 bits: a product wrapped in 32 bits could pass as a small grid.
		const int64 Num = int64(Size.X) * int64(Size.Y) * int64(Size.Z);
		if (Num > MaxCells)
		{
			return false;
		}
		if (Num > MaxKernelCells)
		{
			UE_LOG(LogVoxel, Error, TEXT("JumpFlood: %lld cells, more than the kernels can address"), static_cast<long long>(Num));
			return false;
		}
		// The kernels get raw pointers and no array length, so the view must match the grid
		// exactly.
		if (Distances.Num() != Num)
		{
			UE_LOG(LogVoxel, Error, TEXT("JumpFlood: %d distances for a grid of %lld cells"), Distances.Num(), static_cast<long long>(Num));
			return false;
		}
		OutNum = Num;
		return true;
	}

	// Expects a size and count that CheckGrid has accepted. The result is in X, Y and Z on return,
	// whatever the number of passes, because each pass ends by swapping its output back into them.
	void Compute(const FIntVector& Size, const TArrayView<float> Distances, const int32 Num, TArray<float>& X, TArray<float>& Y, TArray<float>& Z)
	{
		FVoxelUtilities::ResizeUninitialized(X, Num);
		FVoxelUtilities::ResizeUninitialized(Y, Num);
		FVoxelUtilities::ResizeUninitialized(Z, Num);
		// One zero side is enough to get here, even with slices left to walk; the outputs are then
		// empty arrays.
		if (Num == 0)
		{
			return;
		}

		ForEachSlice(Size.Z, [&](const int32 Slice)
		{
			VoxelDistanceFieldUtilities_JumpFlood_Initialize(Slice, Size.X, Size.Y, Size.Z, Distances.GetData(), X.GetData(), Y.GetData(), Z.GetData());
		});

		TArray<float> ScratchX;
		TArray<float> ScratchY;
		TArray<float> ScratchZ;
		FVoxelUtilities::ResizeUninitialized(ScratchX, Num);
		FVoxelUtilities::ResizeUninitialized(ScratchY, Num);
		FVoxelUtilities::ResizeUninitialized(ScratchZ, Num);
		const float NoSeedValue = std::bit_cast<float>(NoSeed);
		Dized::ParallelFor(Num, [&](const int64 Start, const int64 End)
		{
			for (TArray<float>* Scratch : {&ScratchX, &ScratchY, &ScratchZ})
			{
				FVoxelUtilities::SetAll(MakeArrayView(Scratch->GetData() + Start, int32(End - Start)), NoSeedValue);
			}
		});

		// Passes run strictly one after another, as each reads the grid the previous one produced.
		for (const int32 Step : FVoxelDistanceFieldUtilities::GetJumpFloodSteps(Size))
		{
			ForEachSlice(Size.Z, [&](const int32 Slice)
			{
				// The data pointers are fetched again in each pass, because the swaps below
				// exchange the buffers behind these arrays.
				VoxelDistanceFieldUtilities_JumpFlood_JumpFlood(Slice, Size.X, Size.Y, Size.Z, Step,
					X.GetData(), Y.GetData(), Z.GetData(),
					ScratchX.GetData(), ScratchY.GetData(), ScratchZ.GetData());
			});
			// The pass reads the whole grid, so it writes elsewhere and the two sets trade places.
			Swap(X, ScratchX);
			Swap(Y, ScratchY);
			Swap(Z, ScratchZ);
		}

		// Distances is overwritten only here, after the last swap, from the final closest points.
		ForEachSlice(Size.Z, [&](const int32 Slice)
		{
			VoxelDistanceFieldUtilities_JumpFlood_ComputeDistances(Slice, Size.X, Size.Y, Size.Z, X.GetData(), Y.GetData(), Z.GetData(), Distances.GetData());
		});

		ReleaseLater(MoveTemp(ScratchX), MoveTemp(ScratchY), MoveTemp(ScratchZ));
	}
}

namespace FVoxelDistanceFieldUtilities
{
	// Steps halve down to 1, with as many passes as the rounded-down base-2 logarithm of the
	// longest side. A 100 x 50 x 20 grid has a longest side of 100, so 6 passes: 32, 16, 8, 4, 2,
	// 1. A longest side of 1 or less still gets one pass of step 1.
	TArray<int32> GetJumpFloodSteps(const FIntVector& Size)
	{
		const int32 Largest = FMath::Max3(Size.X, Size.Y, Size.Z);
		const int32 NumPasses = Largest > 1 ? FMath::Max(int32(FMath::FloorLog2(uint32(Largest))), 1) : 1;
		TArray<int32> Steps;
		for (int32 Pass = 0; Pass < NumPasses; Pass++)
		{
			Steps.Add(1 << (NumPasses - 1 - Pass));
		}
		return Steps;
	}

	void JumpFlood(const FIntVector& Size, const TArrayView<float> Distances)
	{
		int64 Num = 0;
		if (!CheckGrid(Size, Distances, Num))
		{
			return;
		}
		TArray<float> X;
		TArray<float> Y;
		TArray<float> Z;
		Compute(Size, Distances, int32(Num), X, Y, Z);
		ReleaseLater(MoveTemp(X), MoveTemp(Y), MoveTemp(Z));
	}

	void JumpFloodWithClosestPoints(const FIntVector& Size, const TArrayView<float> Distances, TArray<float>& OutClosestX, TArray<float>& OutClosestY, TArray<float>& OutClosestZ)
	{
		int64 Num = 0;
		if (!CheckGrid(Size, Distances, Num))
		{
			return;
		}
		Compute(Size, Distances, int32(Num), OutClosestX, OutClosestY, OutClosestZ);
	}
}
