/*
 * Turns one height per column or point into signed vertical distances, position minus height,
 * positive above the surface. The dense kernel covers a box with packed heights; the sparse one
 * follows a point list, optionally through output slots. Both subtract in double before narrowing
 * to float, and both pass results through KeepInRange. Void heights leave their output untouched,
 * whereas a real height too far away overwrites it with void.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelHeightLayerKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	using namespace VoxelKernels;

	// D where |D| < MaxDistance (ordered: NaN fails), else void.
	VOXEL_LANE_INLINE FFloatV KeepInRange(const FFloatV Distance, const FFloatV MaxDistance)
	{
		const FIntV bInRange = Abs(Distance) < MaxDistance;
		// The cast reinterprets bits: -1 in every lane is all bits set, a NaN pattern, not the
		// number -1.0.
		return Select(bInRange, Distance, (FFloatV)(FIntV{} - 1));
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;
using namespace VoxelKernels;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelHeightLayer_HeightToVolume_Dense)(
	const FVoxelVolumeBulkQuery& Query, const float* Heights, const float MaxDistance)
{
	const FIntBox3 Box = Query.Indices;
	const int32 SizeY = Box.MaxY - Box.MinY;
	if (SizeY <= 0 || Box.MinZ >= Box.MaxZ)
	{
		return;
	}
	const int32 SizeX = Box.MaxX - Box.MinX;
	const FFloatV MaxDistanceV = FFloatV{} + MaxDistance;
	const FDoubleV StartZ = Splat(Query.Start.Z);
	float* const Distances = Query.Distances;
	// A row goes in runs of up to MaxRunSteps steps: each column's height is converted once, then every
	// layer of the run is written as one contiguous stretch instead of one step per layer and column.
	constexpr int32 MaxRunSteps = 8;
	for (int32 Y = Box.MinY; Y < Box.MaxY; Y++)
	{
		// Heights is packed to the box, while Distances uses absolute grid indices: with MinX 4,
		// MaxX 20 and MinY 2, row 3 reads from Heights + 16 but writes from 4 + 3 * StrideY.
		const float* RowHeights = Heights + (Y - Box.MinY) * SizeX;
		float* Row = Distances + Box.MinX + Y * Query.StrideY;
		for (int32 RunStart = 0; RunStart < SizeX; RunStart += MaxRunSteps * W)
		{
			FFloatV Relative[MaxRunSteps];
			FIntV Write[MaxRunSteps];
			int32 NumSteps = 0;
			bool bAnyWrite = false;
			ForEachStep(SizeX - RunStart < MaxRunSteps * W ? SizeX - RunStart : MaxRunSteps * W, [&](const int32 X, const int32 Count)
			{
				const FFloatV Height = LoadLanes<FFloatV>(RowHeights + RunStart + X, Count);
				FIntV StepWrite = ~IsVoid(Height);
				if (Count != W)
				{
					StepWrite &= ActiveLanes(0, Count);
				}
				// Relative to the grid's origin, in double once per column.
				Relative[NumSteps] = ToFloat(ToDouble(Height) - StartZ);
				Write[NumSteps] = StepWrite;
				bAnyWrite |= AnyBits(StepWrite);
				NumSteps++;
			});
			if (!bAnyWrite)
			{
				// Nothing in this run can be written on any layer, so the whole Z loop is skipped.
				continue;
			}
			for (int32 Z = Box.MinZ; Z < Box.MaxZ; Z++)
			{
				// Start.Z is left out because Relative already has it removed: start 1000, height
				// 1003, step 1 and layer 5 give 5 - 3 = 2.
				const FFloatV Layer = FFloatV{} + float(Z) * Query.Step;
				float* Run = Row + RunStart + Z * Query.StrideZ;
				for (int32 Step = 0; Step < NumSteps; Step++)
				{
					const uint32 Lanes = MoveMask(Write[Step]);
					// All W lanes write, so a plain store will do; otherwise the masked store
					// preserves void columns and whatever lies past the row's end.
					if (Lanes == (1u << W) - 1)
					{
						StoreU(Run + Step * W, KeepInRange(Layer - Relative[Step], MaxDistanceV));
					}
					else if (Lanes != 0)
					{
						StoreMasked(Run + Step * W, KeepInRange(Layer - Relative[Step], MaxDistanceV), Write[Step]);
					}
				}
			}
		}
	}
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelHeightLayer_HeightToVolume_Sparse)(
	const FVoxelVolumeSparseQuery& Query, const float* Heights, const float MaxDistance)
{
	const FFloatV MaxDistanceV = FFloatV{} + MaxDistance;
	ForEachStep(Query.Num, [&](const int32 Index, const int32 Count)
	{
		int32 Slots[W];
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			Slots[Lane] = Lane < Count ? (Query.OutputIndices ? Query.OutputIndices[Index + Lane] : Index + Lane) : 0;
		}
		FFloatV Height;
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			// Padding lanes become void, which clears them in Write without a separate active-lane
			// mask.
			Height[Lane] = Lane < Count ? Heights[Slots[Lane]] : VoidValue();
		}
		const FIntV Write = ~IsVoid(Height);
		if (!AnyBits(Write))
		{
			return;
		}
		const FFloatV Distance = ToFloat(LoadDoubles(Query.Z + Index, Count) - ToDouble(Height));
		const FFloatV Result = KeepInRange(Distance, MaxDistanceV);
		for (int32 Lane = 0; Lane < Count; Lane++)
		{
			if (Write[Lane])
			{
				Query.Distances[Slots[Lane]] = Result[Lane];
			}
		}
	});
}
