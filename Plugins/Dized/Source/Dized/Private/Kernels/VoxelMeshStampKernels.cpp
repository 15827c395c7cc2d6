/*
 * Blends a mesh's sampled distance grid into stored volume distances, and the mesh's per-voxel
 * metadata into float, colour or normal outputs, W points at a time. Points are made relative to
 * the stamp's translation in double, rounded to float, taken to grid voxels by FMeshStamp and
 * sampled; FMeshBlend then merges the sample with the stored value and reports the stamp's share.
 * ApplySparse can save that share per query point, and the metadata kernels read weights in the
 * same layout, so they can run after it on the same query. Lane masks decide throughout which
 * elements are read and written.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelKernelOctahedron.h"
#include "Kernels/VoxelMeshGridSampling.h"
#include "Kernels/VoxelMeshStampKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	using namespace VoxelKernels;
	using namespace MeshGridSampling;

	// Everything a call's points share: the placement, the grid, and the conversion to world units.
	struct FMeshStamp
	{
		FMeshPlacement Placement;
		FMeshGrid Grid;
		// Borrowed, not copied: the grid samples must stay alive as long as the stamp is used.
		const float* Distances;
		bool bUseTricubic;
		FFloatV VoxelSize;
		FFloatV MaxScale;
		FFloatV MaxDistance;

		// The scalars are added to a zero vector to fill every lane once per call, so the per-step
		// code does no broadcasting for them.
		FMeshStamp(const FVoxelVolumeTransform& Transform, const bool bInUseTricubic, const int3& Size, const float InVoxelSize,
			const float3& Origin, const float* InDistances)
			: Placement(Transform)
			, Grid(Size, InVoxelSize, Origin)
			, Distances(InDistances)
			, bUseTricubic(FlagBit(bInUseTricubic))
			, VoxelSize(FFloatV{} + InVoxelSize)
			, MaxScale(FFloatV{} + Transform.MaxScale)
			, MaxDistance(FFloatV{} + Transform.BoundsExtension)
		{
		}

		// Offsets from the translation, already rounded to float, to grid voxels.
		VOXEL_LANE_MEMBER FMeshVector ToGrid(const FFloatV PX, const FFloatV PY, const FFloatV PZ) const
		{
			return Grid.ToGrid(Placement.ToLocal(PX, PY, PZ));
		}

		// World distances; InReach loses the lanes farther than MaxDistance (an ordered test: a NaN stays) and
		// the void ones: a void sample in the stencil carries its bits through to the distance, and a stamp
		// that has no distance there must leave the element alone in every mode, Override included.
		VOXEL_LANE_MEMBER FFloatV SampleDistance(const FMeshVector& G, FIntV& InReach) const
		{
			// The sample is in voxels, so it is scaled twice: a sample of 2 with voxel size 5 and
			// MaxScale 3 gives 30 world units. With a BoundsExtension of 20 that lane is dropped.
			const FFloatV Dist = (Grid.SampleDistance<EMeshOutside::AddDistance>(G, Distances, bUseTricubic, InReach) * VoxelSize) * MaxScale;
			// Lanes are only ever cleared here, so the caller must pass InReach with its valid
			// lanes already set. The test is one-sided: negative distances pass however large they
			// are.
			InReach &= ~((Dist > MaxDistance) | IsVoid(Dist));
			return Dist;
		}
	};

	// The blend of a stamp distance D into stored values V, and the stamp's share in it.
	struct FMeshBlend
	{
		// Held as an integer and compared in Blend; any value other than Override, Subtractive or
		// Intersect takes the smooth minimum path.
		int32 BlendMode;
		bool bApplyOnVoid;
		float Smoothness;
		// An unordered test: a NaN smoothness divides.
		bool bSmooth;

		FMeshBlend(const EVoxelVolumeBlendMode InBlendMode, const bool bInApplyOnVoid, const float InSmoothness)
			: BlendMode(int32(InBlendMode))
			, bApplyOnVoid(FlagBit(bInApplyOnVoid))
			, Smoothness(InSmoothness)
			, bSmooth(!(InSmoothness == 0.0f))
		{
		}

		// OutWrite: the lanes whose element takes the result (a void V only where the mode fills it).
		VOXEL_LANE_MEMBER FFloatV Blend(const FFloatV D, const FFloatV V, FFloatV& OutAlpha, FIntV& OutWrite) const
		{
			const FFloatV Zero = {};
			const FFloatV One = Zero + 1.0f;
			const FIntV bVoid = IsVoid(V);
			// Override ignores V, so it fills void elements even when bApplyOnVoid is false.
			// OutWrite covers all lanes, which is why callers must still combine it with their own
			// reach mask.
			if (BlendMode == int32(EVoxelVolumeBlendMode::Override))
			{
				OutAlpha = One;
				OutWrite = FIntV{} - 1;
				return D;
			}
			const bool bSubtractive = BlendMode == int32(EVoxelVolumeBlendMode::Subtractive);
			const bool bIntersect = BlendMode == int32(EVoxelVolumeBlendMode::Intersect);
			// X is the signed gap between the stamp's term and V. Subtractive uses the negated
			// distance, since removing the mesh amounts to a maximum of V and -D.
			const FFloatV X = bSubtractive ? -D - V : D - V;
			// With zero smoothness the division is replaced by a hard -1 or 1, giving a weight of
			// exactly 0 or 1. On a tie X is 0 and S is 1, so Intersect and Subtractive take the
			// stamp while the minimum path keeps V.
			const FFloatV S = bSmooth ? X / Smoothness : Select(X < 0.0f, Zero - 1.0f, One);
			const FFloatV Half = Zero + 0.5f;
			// Max with 0 first, so a NaN weight becomes 0.
			const FFloatV H = Min(Max(bSubtractive || bIntersect ? MulAdd(S, Half, Half) : MulAdd(S, -Half, Half), Zero), One);
			const FFloatV OneMinusH = One - H;
			// The term KH * (1 - H) rounds the seam. It is largest at H = 0.5 and vanishes at 0
			// and 1, so far from the seam the result is a plain minimum or maximum.
			const FFloatV KH = H * Smoothness;
			FFloatV Out;
			if (bSubtractive)
			{
				// Smooth maximum of V and -D. With D = -3, V = 1 and Smoothness 4, S is 0.5 and H
				// is 0.75, so the mix is 0.25 + 2.25 = 2.5 and the added 0.75 gives 3.25, just
				// above the hard maximum of 3.
				Out = MulAdd(KH, OneMinusH, MulAdd(V, OneMinusH, -(D * H)));
			}
			else
			{
				const FFloatV Mix = MulAdd(D, H, V * OneMinusH);
				// Intersect adds the seam term for a smooth maximum, the other path subtracts it
				// for a smooth minimum. With D = 2, V = 4 and Smoothness 4, the minimum path has H
				// = 0.75, a mix of 2.5 and a result of 1.75; Intersect has H = 0.25, a mix of 3.5
				// and a result of 4.25.
				Out = bIntersect ? MulAdd(KH, OneMinusH, Mix) : MulAdd(-KH, OneMinusH, Mix);
			}
			OutAlpha = H;
			OutWrite = FIntV{} - 1;
			if (AnyBits(bVoid))
			{
				// Intersect never fills a void element, whatever the flag says. An unfilled lane
				// gets share 0 as well as no write, so metadata weighted by that share leaves it
				// alone too.
				const bool bFill = !bIntersect && bApplyOnVoid;
				Out = Select(bVoid, bSubtractive ? -D : D, Out);
				OutAlpha = Select(bVoid, bFill ? One : Zero, OutAlpha);
				OutWrite = bFill ? OutWrite : ~bVoid;
			}
			return Out;
		}
	};

	VOXEL_LANE_INLINE void ApplyGrid(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Transform, const FMeshStamp& Stamp,
		const FMeshBlend& Blend)
	{
		const FIntBox3 Box = Query.Indices;
		// The maxima are exclusive. Returning here also keeps a zero or negative X count from
		// reaching ForEachStep.
		if (Box.MinZ >= Box.MaxZ || Box.MinY >= Box.MaxY || Box.MinX >= Box.MaxX)
		{
			return;
		}
		const double Step = Query.Step;
		const FDoubleV StepV = Splat(Step);
		const FDoubleV StartX = Splat(Query.Start.X);
		const FDoubleV TranslationX = Splat(Transform.Translation.X);
		for (int32 Z = Box.MinZ; Z < Box.MaxZ; Z++)
		{
			// The subtraction happens in double and only the small difference is rounded to float.
			// With Start 1000000, Step 100, Z = 3 and Translation 1000250 the result is 50, with
			// no precision lost to the large coordinates.
			const FFloatV PZ = FFloatV{} + float(MulAdd(double(Z), Step, Query.Start.Z) - Transform.Translation.Z);
			for (int32 Y = Box.MinY; Y < Box.MaxY; Y++)
			{
				const FFloatV PY = FFloatV{} + float(MulAdd(double(Y), Step, Query.Start.Y) - Transform.Translation.Y);
				// Row is addressed with absolute box indices, not offsets from the box minimum,
				// and neighbours in X are adjacent in memory.
				float* Row = Query.Distances + Y * Query.StrideY + Z * Query.StrideZ;
				ForEachStep(Box.MaxX - Box.MinX, [&](const int32 Offset, const int32 Count) VOXEL_LANE_LAMBDA
				{
					const int32 X = Box.MinX + Offset;
					const FFloatV PX = ToFloat(MulAdd(ToDouble(LaneIndices() + X), StepV, StartX) - TranslationX);
					// The last step of a row may hold fewer than W points; its surplus lanes start
					// inactive so that they cannot touch elements past the box.
					FIntV Active = Count == W ? FIntV{} - 1 : ActiveLanes(0, Count);
					const FFloatV D = Stamp.SampleDistance(Stamp.ToGrid(PX, PY, PZ), Active);
					if (!AnyBits(Active))
					{
						// Leaves the lambda only, so the row continues with its next step.
						return;
					}
					const FFloatV V = LoadMasked(Row + X, Active);
					FFloatV Alpha;
					FIntV Write;
					const FFloatV Out = Blend.Blend(D, V, Alpha, Write);
					// Both masks are needed: Active drops surplus, distant and void-sample lanes,
					// and Write drops void elements the mode does not fill.
					StoreMasked(Row + X, Out, Active & Write);
				});
			}
		}
	}

	// Alphas is indexed by query point, while distances go through OutputIndices when those are
	// given. Query.Distances is read even when bWriteDistances is false, because the share depends
	// on the stored value.
	VOXEL_LANE_INLINE void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform, float* Alphas,
		const bool bWriteDistances, const bool bWriteAlphas, const FMeshStamp& Stamp, const FMeshBlend& Blend)
	{
		const FDoubleV TranslationX = Splat(Transform.Translation.X);
		const FDoubleV TranslationY = Splat(Transform.Translation.Y);
		const FDoubleV TranslationZ = Splat(Transform.Translation.Z);
		ForEachStep(Query.Num, [&](const int32 Index, const int32 Count) VOXEL_LANE_LAMBDA
		{
			const FFloatV PX = ToFloat(LoadDoubles(Query.X + Index, Count) - TranslationX);
			const FFloatV PY = ToFloat(LoadDoubles(Query.Y + Index, Count) - TranslationY);
			const FFloatV PZ = ToFloat(LoadDoubles(Query.Z + Index, Count) - TranslationZ);
			FIntV InReach = Count == W ? FIntV{} - 1 : ActiveLanes(0, Count);
			const FFloatV D = Stamp.SampleDistance(Stamp.ToGrid(PX, PY, PZ), InReach);
			// Starts at 0 so that a step with no lane in reach still overwrites its old weights
			// when alphas are requested.
			FFloatV Alpha = {};
			if (AnyBits(InReach))
			{
				// Every lane reads its slot before any lane writes. Without output indices the slots are the
				// step's own run of elements; with them, only the lanes in reach read their index.
				const int32* OutputIndices = Query.OutputIndices;
				FIntV Slots = {};
				FFloatV V;
				if (OutputIndices)
				{
					Slots = GatherLanes(OutputIndices + Index, LaneIndices(), InReach);
					V = GatherLanes(Query.Distances, Slots, InReach);
				}
				else
				{
					V = LoadMasked(Query.Distances + Index, InReach);
				}
				FFloatV LaneAlpha;
				FIntV Write;
				const FFloatV Out = Blend.Blend(D, V, LaneAlpha, Write);
				// Blend computes a share for every lane; those out of reach are reset to 0 here,
				// which makes the metadata walk skip them.
				Alpha = Select(InReach, LaneAlpha, FFloatV{});
				if (bWriteDistances)
				{
					const FIntV Stored = InReach & Write;
					if (OutputIndices)
					{
						ScatterLanes(Query.Distances, Slots, Out, Stored);
					}
					else
					{
						StoreMasked(Query.Distances + Index, Out, Stored);
					}
				}
			}
			if (bWriteAlphas)
			{
				StoreLanes(Alphas + Index, Alpha, Count);
			}
		});
	}

	// The metadata walk: for each step of points with a nonzero weight (NaN included), their cells and
	// output slots. Points of weight 0 read nothing but their weight.
	template <typename FBody>
	VOXEL_LANE_INLINE void ForEachWeightedStep(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform, const float* Alphas,
		const FMeshGrid& Grid, FBody&& Body)
	{
		const FMeshPlacement Placement(Transform);
		ForEachStep(Query.Num, [&](const int32 Index, const int32 Count) VOXEL_LANE_LAMBDA
		{
			const FFloatV Alpha = LoadLanes<FFloatV>(Alphas + Index, Count);
			FIntV Active = Alpha != 0.0f;
			if (Count != W)
			{
				Active &= ActiveLanes(0, Count);
			}
			if (!AnyBits(Active))
			{
				return;
			}
			FFloatV PX = {};
			FFloatV PY = {};
			FFloatV PZ = {};
			// Coordinates are fetched lane by lane for active points only. Inactive lanes keep 0,
			// so the conversions below still run on defined positions.
			for (int32 Lane = 0; Lane < W; Lane++)
			{
				if (Active[Lane])
				{
					PX[Lane] = float(Query.X[Index + Lane] - Placement.TranslationX);
					PY[Lane] = float(Query.Y[Index + Lane] - Placement.TranslationY);
					PZ[Lane] = float(Query.Z[Index + Lane] - Placement.TranslationZ);
				}
			}
			// Without output indices, Slots also numbers the surplus lanes: a last step at Index
			// 16 with 3 points still has slot 19 in lane 3. A body must therefore mask every
			// access with Active.
			const FIntV Slots = Query.OutputIndices ? GatherLanes(Query.OutputIndices + Index, LaneIndices(), Active) : LaneIndices() + Index;
			// Clamp comes before Locate because a weighted point may lie outside the grid, within
			// the stamp's extension.
			const FMeshCell Cell = Grid.Locate(Grid.Clamp(Grid.ToGrid(Placement.ToLocal(PX, PY, PZ))));
			FIntV Corners[8];
			Grid.CornerIndices(Cell, Corners);
			Body(Cell, Corners, Active, Alpha, Slots);
		});
	}

	// Old * (1 - a) + S * a: the product with the sample rounded, the other fused where the target fuses.
	VOXEL_LANE_INLINE void BlendChannel(float* Out, const float* Values, const FMeshCell& Cell, const FIntV (&Entries)[8], const FIntV Active,
		const FFloatV Alpha, const FIntV Slots)
	{
		// Values are fetched for the eight cell corners and interpolated before blending. With Old
		// = 2, S = 10 and a weight of 0.25 the stored result is 1.5 + 2.5 = 4.
		FFloatV Corner[8];
		for (int32 Index = 0; Index < 8; Index++)
		{
			Corner[Index] = GatherLanes(Values, Entries[Index], Active);
		}
		const FFloatV S = FMeshGrid::Interpolate(Cell, Corner);
		const FFloatV Old = GatherLanes(Out, Slots, Active);
		ScatterLanes(Out, Slots, MulAdd(Old, 1.0f - Alpha, S * Alpha), Active);
	}

	// Metadata is reached in two steps: a corner's grid index selects an element of
	// MetadataIndices, and that element is the index into the value arrays.
	VOXEL_LANE_INLINE void GatherEntries(const int32* MetadataIndices, const FIntV (&Corners)[8], const FIntV Active, FIntV (&OutEntries)[8])
	{
		for (int32 Index = 0; Index < 8; Index++)
		{
			OutEntries[Index] = GatherLanes(MetadataIndices, Corners[Index], Active);
		}
	}

}
}

using namespace VOXEL_KERNEL_NAMESPACE;
using namespace VoxelKernels;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelMeshStamp_ApplyGrid)(
	const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Transform, const EVoxelVolumeBlendMode BlendMode, const bool bApplyOnVoid,
	const float Smoothness, const bool bUseTricubic, const int3& Size, const float VoxelSize, const float3& Origin, const float* MeshDistances)
{
	// The stamp and blend settings are built once for the whole call. The share that Blend reports
	// is not returned on this path.
	ApplyGrid(Query, Transform, FMeshStamp(Transform, bUseTricubic, Size, VoxelSize, Origin, MeshDistances),
		FMeshBlend(BlendMode, bApplyOnVoid, Smoothness));
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelMeshStamp_ApplySparse)(
	const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform, float* Alphas, const bool bWriteDistances,
	const bool bWriteAlphas, const EVoxelVolumeBlendMode BlendMode, const bool bApplyOnVoid, const float Smoothness, const bool bUseTricubic,
	const int3& Size, const float VoxelSize, const float3& Origin, const float* MeshDistances)
{
	ApplySparse(Query, Transform, Alphas, FlagBit(bWriteDistances), FlagBit(bWriteAlphas),
		FMeshStamp(Transform, bUseTricubic, Size, VoxelSize, Origin, MeshDistances), FMeshBlend(BlendMode, bApplyOnVoid, Smoothness));
}

// Alphas must hold one weight per query point, in query order; OutValues is addressed by output
// slot instead.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelMeshStamp_ApplyMetadata_Float)(
	const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform, float* OutValues, const float* Alphas, const int3& Size,
	const float VoxelSize, const float3& Origin, const int32* MetadataIndices, const float* Values)
{
	const FMeshGrid Grid(Size, VoxelSize, Origin);
	ForEachWeightedStep(Query, Transform, Alphas, Grid,
		[&](const FMeshCell& Cell, const FIntV (&Corners)[8], const FIntV Active, const FFloatV Alpha, const FIntV Slots)
	{
		FIntV Entries[8];
		GatherEntries(MetadataIndices, Corners, Active, Entries);
		BlendChannel(OutValues, Values, Cell, Entries, Active, Alpha, Slots);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelMeshStamp_ApplyMetadata_LinearColor)(
	const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform, float* OutR, float* OutG, float* OutB, float* OutA,
	const float* Alphas, const int3& Size, const float VoxelSize, const float3& Origin, const int32* MetadataIndices, const float* ValuesR,
	const float* ValuesG, const float* ValuesB, const float* ValuesA)
{
	const FMeshGrid Grid(Size, VoxelSize, Origin);
	// The fourth channel is blended by the stamp's weight like the other three; it does not act as
	// a weight itself.
	ForEachWeightedStep(Query, Transform, Alphas, Grid,
		[&](const FMeshCell& Cell, const FIntV (&Corners)[8], const FIntV Active, const FFloatV Alpha, const FIntV Slots)
	{
		// One lookup for the four channels; each is written before the next is read.
		FIntV Entries[8];
		GatherEntries(MetadataIndices, Corners, Active, Entries);
		BlendChannel(OutR, ValuesR, Cell, Entries, Active, Alpha, Slots);
		BlendChannel(OutG, ValuesG, Cell, Entries, Active, Alpha, Slots);
		BlendChannel(OutB, ValuesB, Cell, Entries, Active, Alpha, Slots);
		BlendChannel(OutA, ValuesA, Cell, Entries, Active, Alpha, Slots);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelMeshStamp_ApplyMetadata_Normal)(
	const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform, FVoxelOctahedron* OutNormals, const float* Alphas,
	const int3& Size, const float VoxelSize, const float3& Origin, const int32* MetadataIndices, const FVoxelOctahedron* Normals)
{
	const FMeshGrid Grid(Size, VoxelSize, Origin);
	ForEachWeightedStep(Query, Transform, Alphas, Grid,
		[&](const FMeshCell& Cell, const FIntV (&Corners)[8], const FIntV Active, const FFloatV Alpha, const FIntV Slots)
	{
		FIntV Entries[8];
		GatherEntries(MetadataIndices, Corners, Active, Entries);
		const FMeshVector N = InterpolateNormals<true>(Cell, Entries, Normals, Active);
		const FMeshVector E = UnpackLanes(OutNormals, Slots, Active);
		const FFloatV OneMinusAlpha = 1.0f - Alpha;
		// Not normalised: the encoding divides by |x| + |y| + |z|, and a blend that cancels to zero packs to (0, 0).
		const FUInt16V Packed = EncodeOctahedrons(MulAdd(E.X, OneMinusAlpha, N.X * Alpha), MulAdd(E.Y, OneMinusAlpha, N.Y * Alpha),
			MulAdd(E.Z, OneMinusAlpha, N.Z * Alpha));
		// Old normals were unpacked for the whole step before this loop writes. Each 16-bit lane
		// splits into low byte first, then high byte: 0x80FF stores 0xFF and 0x80. If two active
		// lanes share a slot, the higher lane's result remains.
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			if (Active[Lane])
			{
				OutNormals[Slots[Lane]] = FVoxelOctahedron{uint8(Packed[Lane] & 0xFF), uint8(Packed[Lane] >> 8)};
			}
		}
	});
}
