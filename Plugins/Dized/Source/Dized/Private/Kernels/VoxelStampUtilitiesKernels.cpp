/*
 * Converts query positions into the local space of a transform, a group of double-precision lanes
 * at a time, for 2D height queries and 3D volume queries. Each entry point subtracts the
 * translation, then a rotation helper undoes the rotation and divides by the scale, and the
 * results go to one array per axis. Bulk variants derive positions from integer grid indices,
 * while sparse variants load them from arrays. The output arrays must already have room for the
 * whole query.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelStampUtilitiesKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	using namespace VoxelKernels;

	// (dx cos + dy sin) / ScaleX and (dy cos - dx sin) / ScaleY; where the target fuses, the first
	// product of each numerator enters its sum unrounded.
	struct FHeightRotation
	{
		// Each value is repeated in every lane, so one transform serves a whole group. The scales
		// are divisors and must be non-zero for finite results.
		FDoubleV Cos;
		FDoubleV Sin;
		FDoubleV ScaleX;
		FDoubleV ScaleY;

		explicit FHeightRotation(const FVoxelHeightTransform& Transform)
			: Cos(Splat(Transform.RotationCos))
			, Sin(Splat(Transform.RotationSin))
			, ScaleX(Splat(Transform.ScaleX))
			, ScaleY(Splat(Transform.ScaleY))
		{
		}

		VOXEL_LANE_MEMBER void Apply(const FDoubleV DX, const FDoubleV DY, FDoubleV& OutX, FDoubleV& OutY) const
		{
			// With Cos 0, Sin 1 and both scales 2, the offset (4, 2) gives X = (0 + 2) / 2 = 1 and
			// Y = (0 - 4) / 2 = -2.
			OutX = MulAdd(DX, Cos, DY * Sin) / ScaleX;
			OutY = MulAdd(DY, Cos, -(DX * Sin)) / ScaleY;
		}
	};

	// P' = P + w t + t x q with t = 2 (P x q): a rotation by the inverse of (q, w), then the division by
	// the scale. Fused targets fuse the first product of each cross-product component and the w t term.
	struct FVolumeRotation
	{
		// The formula is a pure rotation only for a unit quaternion, and nothing here normalises
		// it.
		FDoubleV QX;
		FDoubleV QY;
		FDoubleV QZ;
		FDoubleV QW;
		FDoubleV ScaleX;
		FDoubleV ScaleY;
		FDoubleV ScaleZ;

		explicit FVolumeRotation(const FVoxelVolumeTransform& Transform)
			: QX(Splat(Transform.Rotation.X))
			, QY(Splat(Transform.Rotation.Y))
			, QZ(Splat(Transform.Rotation.Z))
			, QW(Splat(Transform.Rotation.W))
			, ScaleX(Splat(Transform.Scale.X))
			, ScaleY(Splat(Transform.Scale.Y))
			, ScaleZ(Splat(Transform.Scale.Z))
		{
		}

		VOXEL_LANE_MEMBER void Apply(const FDoubleV PX, const FDoubleV PY, const FDoubleV PZ, FDoubleV& OutX, FDoubleV& OutY, FDoubleV& OutZ) const
		{
			const FDoubleV Two = Splat(2.0);
			// For a quarter turn about Z, q is about (0, 0, 0.707, 0.707). The point (1, 0, 0)
			// then gives t = (0, -1.414, 0), so X is 1 - 1 = 0 and Y is 0.707 * -1.414 = -1.
			const FDoubleV TX = Two * MulAdd(PY, QZ, -(PZ * QY));
			const FDoubleV TY = Two * MulAdd(PZ, QX, -(PX * QZ));
			const FDoubleV TZ = Two * MulAdd(PX, QY, -(PY * QX));
			OutX = (MulAdd(QW, TX, PX) + MulAdd(TY, QZ, -(TZ * QY))) / ScaleX;
			OutY = (MulAdd(QW, TY, PY) + MulAdd(TZ, QX, -(TX * QZ))) / ScaleY;
			OutZ = (MulAdd(QW, TZ, PZ) + MulAdd(TX, QY, -(TY * QX))) / ScaleZ;
		}
	};

	// Grid coordinate Index * Step + Start for the W columns from First.
	VOXEL_LANE_INLINE FDoubleV GridCoordinates(const int32 First, const FDoubleV Step, const FDoubleV Start)
	{
		// Each coordinate comes from its own index, so rounding error does not build up along a
		// row. With First 8, Step 0.5 and Start 100, the lanes hold 104, 104.5 and so on.
		return MulAdd(ToDouble(LaneIndices() + First), Step, Start);
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;
using namespace VoxelKernels;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelStampUtilities_ComputePositions_BulkHeight)(
	const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Transform, double* OutX, double* OutY)
{
	const FIntBox2 Indices = Query.Indices;
	// Max bounds are exclusive, so an equal pair means an empty box and nothing is written.
	if (Indices.MinY >= Indices.MaxY || Indices.MinX >= Indices.MaxX)
	{
		return;
	}
	const int32 SizeX = Indices.MaxX - Indices.MinX;
	const FHeightRotation Rotation(Transform);
	const double Step = Query.Step;
	const FDoubleV StepV = Splat(Step);
	const FDoubleV StartX = Splat(Query.Start.X);
	const FDoubleV TranslationX = Splat(Transform.TranslationX);
	for (int32 Y = Indices.MinY; Y < Indices.MaxY; Y++)
	{
		// The grid coordinate is formed first and the translation taken off after, as for X below.
		// Merging Start and the translation into one constant would round differently.
		const FDoubleV DY = Splat(MulAdd(double(Y), Step, Query.Start.Y) - Transform.TranslationY);
		// Rows are packed from the box minimum: with MinY 5 and SizeX 10, row 7 starts at element
		// 20.
		const int32 RowStart = (Y - Indices.MinY) * SizeX;
		ForEachStep(SizeX, [&](const int32 X, const int32 Count)
		{
			const FDoubleV DX = GridCoordinates(Indices.MinX + X, StepV, StartX) - TranslationX;
			FDoubleV LX;
			FDoubleV LY;
			Rotation.Apply(DX, DY, LX, LY);
			StoreDoubles(OutX + RowStart + X, LX, Count);
			StoreDoubles(OutY + RowStart + X, LY, Count);
		});
	}
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelStampUtilities_ComputePositions_SparseHeight)(
	const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform, double* OutX, double* OutY)
{
	const FHeightRotation Rotation(Transform);
	const FDoubleV TranslationX = Splat(Transform.TranslationX);
	const FDoubleV TranslationY = Splat(Transform.TranslationY);
	// Count limits both the loads and the stores, so a short group stays within the arrays.
	ForEachStep(Query.Num, [&](const int32 Index, const int32 Count)
	{
		const FDoubleV DX = LoadDoubles(Query.X + Index, Count) - TranslationX;
		const FDoubleV DY = LoadDoubles(Query.Y + Index, Count) - TranslationY;
		FDoubleV LX;
		FDoubleV LY;
		Rotation.Apply(DX, DY, LX, LY);
		StoreDoubles(OutX + Index, LX, Count);
		StoreDoubles(OutY + Index, LY, Count);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelStampUtilities_ComputePositions_BulkVolume)(
	const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Transform, double* OutX, double* OutY, double* OutZ)
{
	const FIntBox3 Indices = Query.Indices;
	if (Indices.MinZ >= Indices.MaxZ || Indices.MinY >= Indices.MaxY || Indices.MinX >= Indices.MaxX)
	{
		return;
	}
	const int32 SizeX = Indices.MaxX - Indices.MinX;
	const int32 SizeY = Indices.MaxY - Indices.MinY;
	const FVolumeRotation Rotation(Transform);
	const double Step = Query.Step;
	const FDoubleV StepV = Splat(Step);
	const FDoubleV StartX = Splat(Query.Start.X);
	const FDoubleV TranslationX = Splat(Transform.Translation.X);
	for (int32 Z = Indices.MinZ; Z < Indices.MaxZ; Z++)
	{
		const FDoubleV PZ = Splat(MulAdd(double(Z), Step, Query.Start.Z) - Transform.Translation.Z);
		for (int32 Y = Indices.MinY; Y < Indices.MaxY; Y++)
		{
			const FDoubleV PY = Splat(MulAdd(double(Y), Step, Query.Start.Y) - Transform.Translation.Y);
			// X varies fastest, then Y, then Z. With SizeX 4 and SizeY 3, the row at Z offset 2
			// and Y offset 1 starts at (2 * 3 + 1) * 4 = 28. The index is int32, so the element
			// count of the box must fit in it.
			const int32 RowStart = ((Z - Indices.MinZ) * SizeY + (Y - Indices.MinY)) * SizeX;
			ForEachStep(SizeX, [&](const int32 X, const int32 Count)
			{
				const FDoubleV PX = GridCoordinates(Indices.MinX + X, StepV, StartX) - TranslationX;
				FDoubleV LX;
				FDoubleV LY;
				FDoubleV LZ;
				Rotation.Apply(PX, PY, PZ, LX, LY, LZ);
				StoreDoubles(OutX + RowStart + X, LX, Count);
				StoreDoubles(OutY + RowStart + X, LY, Count);
				StoreDoubles(OutZ + RowStart + X, LZ, Count);
			});
		}
	}
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelStampUtilities_ComputePositions_SparseVolume)(
	const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform, double* OutX, double* OutY, double* OutZ)
{
	const FVolumeRotation Rotation(Transform);
	const FDoubleV TranslationX = Splat(Transform.Translation.X);
	const FDoubleV TranslationY = Splat(Transform.Translation.Y);
	const FDoubleV TranslationZ = Splat(Transform.Translation.Z);
	ForEachStep(Query.Num, [&](const int32 Index, const int32 Count)
	{
		const FDoubleV PX = LoadDoubles(Query.X + Index, Count) - TranslationX;
		const FDoubleV PY = LoadDoubles(Query.Y + Index, Count) - TranslationY;
		const FDoubleV PZ = LoadDoubles(Query.Z + Index, Count) - TranslationZ;
		FDoubleV LX;
		FDoubleV LY;
		FDoubleV LZ;
		Rotation.Apply(PX, PY, PZ, LX, LY, LZ);
		StoreDoubles(OutX + Index, LX, Count);
		StoreDoubles(OutY + Index, LY, Count);
		StoreDoubles(OutZ + Index, LZ, Count);
	});
}
