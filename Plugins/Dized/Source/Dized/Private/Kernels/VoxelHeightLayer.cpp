/*
 * Turns a layer's heights into signed vertical distances, sample Z minus height, for a dense grid
 * or a sparse list of points. Samples whose height is void keep the distance already in the
 * output, while those with a height but out of range are overwritten with void. Both kernels share
 * KeepInRange and work on W lanes at a time.
 */
#include "VoxelKernelSimd.h"
#include "VoxelKernelSteps.h"
#include "VoxelHeightLayerKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	using namespace VoxelKernels;

	// D where |D| < MaxDistance (ordered: NaN fails), else void.
	VOXEL_LANE_INLINE FFloatV KeepInRange(const FFloatV Distance, const FFloatV MaxDistance)
	{
		const FIntV bInRange = Abs(Distance) < MaxDistance;
		// All bits set is a NaN, used here as void. The limit is exclusive: with MaxDistance 100,
		// a distance of 100 becomes void.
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
	for (int32 Y = Box.MinY; Y < Box.MaxY; Y++)
	{
		const float* RowHeights = Heights + (Y - Box.MinY) * SizeX;
		ForEachStep(SizeX, [&](const int32 X, const int32 Count)
		{
			const FFloatV Height = LoadLanes<FFloatV>(RowHeights + X, Count);
			FIntV Write = ~IsVoid(Height);
			if (Count != W)
			{
				// The lanes past the end of the row must not be written, as they would land on
				// neighbouring samples.
				Write &= ActiveLanes(0, Count);
			}
			if (!AnyBits(Write))
			{
				return;
			}
			// Relative to the grid's origin, in double once per column.
			const FFloatV Relative = ToFloat(ToDouble(Height) - StartZ);
			// Distances is addressed by absolute grid indices, whereas Heights starts at the box
			// minimum.
			float* Column = Distances + (Box.MinX + X) + Y * Query.StrideY;
			for (int32 Z = Box.MinZ; Z < Box.MaxZ; Z++)
			{
				// With Start.Z 1000, Step 100 and height 1250, Relative is 250, so Z = 2 gives -50
				// and Z = 3 gives 50.
				const FFloatV Distance = (FFloatV{} + float(Z) * Query.Step) - Relative;
				StoreMasked(Column + Z * Query.StrideZ, KeepInRange(Distance, MaxDistanceV), Write);
			}
		});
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
			// Heights is indexed by output slot, unlike Query.Z, which is read by position in the
			// query. Unused lanes get void, so the write mask drops them.
			Height[Lane] = Lane < Count ? Heights[Slots[Lane]] : VoidValue();
		}
		const FIntV Write = ~IsVoid(Height);
		if (!AnyBits(Write))
		{
			return;
		}
		// Subtracted in double before narrowing, so large coordinates do not cost the small
		// difference its precision.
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
