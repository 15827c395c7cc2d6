/*
 * Converts between a stamp's space and the space of the stamps it queries. Positions go forward in
 * double precision by scale, rotation and translation, written to separate query arrays. Queried
 * heights and distances come back by the inverse operations, in float and in place, so each result
 * array must be converted exactly once. Void values pass through with their bits unchanged.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelSamplePreviousStampsNodesKernels.h"

using namespace VOXEL_KERNEL_NAMESPACE;
using namespace VoxelKernels;

// Where the target fuses, the first product of each sum of two products enters it unrounded.

extern "C" void VOXEL_KERNEL_VARIANT(VoxelSamplePreviousStampsNodes_TransformHeightPositions)(
	const FVoxelHeightTransform& Transform, const double* StampX, const double* StampY, double* QueryX, double* QueryY, const int32 Num)
{
	const FDoubleV ScaleX = Splat(Transform.ScaleX);
	const FDoubleV ScaleY = Splat(Transform.ScaleY);
	const FDoubleV Cos = Splat(Transform.RotationCos);
	const FDoubleV Sin = Splat(Transform.RotationSin);
	const FDoubleV TranslationX = Splat(Transform.TranslationX);
	const FDoubleV TranslationY = Splat(Transform.TranslationY);
	ForEachStep(Num, [&](const int32 Index, const int32 Count)
	{
		// Scaling precedes rotation. With both scales 2, a quarter turn (Cos 0, Sin 1) and
		// translation (10, 0), the point (1, 0) gives A = 2 and B = 0, hence the query position
		// (10, 2).
		const FDoubleV A = LoadDoubles(StampX + Index, Count) * ScaleX;
		const FDoubleV B = LoadDoubles(StampY + Index, Count) * ScaleY;
		StoreDoubles(QueryX + Index, MulAdd(A, Cos, -(B * Sin)) + TranslationX, Count);
		StoreDoubles(QueryY + Index, TranslationY + MulAdd(A, Sin, B * Cos), Count);
	});
}

// StampX and StampY are the positions before TransformHeightPositions, not its output, because the
// tilt is subtracted in stamp space.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelSamplePreviousStampsNodes_TransformHeights)(
	const FVoxelHeightTransform& Transform, const double* StampX, const double* StampY, float* Heights, const int32 Num)
{
	const FFloatV SlopeX = FFloatV{} + Transform.SlopeX;
	const FFloatV SlopeY = FFloatV{} + Transform.SlopeY;
	const FFloatV ScaleZ = FFloatV{} + Transform.ScaleZ;
	const FFloatV TranslationZ = FFloatV{} + Transform.TranslationZ;
	ForEachStep(Num, [&](const int32 Index, const int32 Count)
	{
		// The tilt uses the positions' nearest floats.
		const FFloatV X = ToFloat(LoadDoubles(StampX + Index, Count));
		const FFloatV Y = ToFloat(LoadDoubles(StampY + Index, Count));
		const FFloatV Height = LoadLanes<FFloatV>(Heights + Index, Count);
		// The translation is removed before the scale, and the tilt last. A height of 500 with
		// TranslationZ 100 and ScaleZ 2 gives 200; a SlopeX of 0.5 at X = 100 then takes off 50,
		// leaving 150.
		const FFloatV Result = (Height - TranslationZ) / ScaleZ - MulAdd(SlopeX, X, SlopeY * Y);
		// A void height has no other NaN to meet here, but keep its bits whatever the arithmetic does.
		StoreLanes(Heights + Index, Select(IsVoid(Height), Height, Result), Count);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelSamplePreviousStampsNodes_TransformVolumePositions)(
	const FVoxelVolumeTransform& Transform, const double* StampX, const double* StampY, const double* StampZ,
	double* QueryX, double* QueryY, double* QueryZ, const int32 Num)
{
	const FDoubleV ScaleX = Splat(Transform.Scale.X);
	const FDoubleV ScaleY = Splat(Transform.Scale.Y);
	const FDoubleV ScaleZ = Splat(Transform.Scale.Z);
	// The rotation formula below holds for a unit quaternion and nothing here normalises it;
	// another length would distort the positions.
	const FDoubleV QX = Splat(Transform.Rotation.X);
	const FDoubleV QY = Splat(Transform.Rotation.Y);
	const FDoubleV QZ = Splat(Transform.Rotation.Z);
	const FDoubleV QW = Splat(Transform.Rotation.W);
	const FDoubleV TranslationX = Splat(Transform.Translation.X);
	const FDoubleV TranslationY = Splat(Transform.Translation.Y);
	const FDoubleV TranslationZ = Splat(Transform.Translation.Z);
	const FDoubleV Two = Splat(2.0);
	ForEachStep(Num, [&](const int32 Index, const int32 Count)
	{
		// Scale applies along the stamp's own axes before the rotation. For a quarter turn about
		// Z, with QZ and QW both 0.7071, the scaled point (1, 0, 0) gives t = (0, 1.4142, 0) and
		// rotates to (0, 1, 0).
		const FDoubleV PX = LoadDoubles(StampX + Index, Count) * ScaleX;
		const FDoubleV PY = LoadDoubles(StampY + Index, Count) * ScaleY;
		const FDoubleV PZ = LoadDoubles(StampZ + Index, Count) * ScaleZ;
		// t = 2 (q x p); q' = p + w t + q x t.
		const FDoubleV TX = Two * MulAdd(QY, PZ, -(QZ * PY));
		const FDoubleV TY = Two * MulAdd(QZ, PX, -(QX * PZ));
		const FDoubleV TZ = Two * MulAdd(QX, PY, -(QY * PX));
		StoreDoubles(QueryX + Index, (MulAdd(QW, TX, PX) + MulAdd(QY, TZ, -(QZ * TY))) + TranslationX, Count);
		StoreDoubles(QueryY + Index, (MulAdd(QW, TY, PY) + MulAdd(QZ, TX, -(QX * TZ))) + TranslationY, Count);
		StoreDoubles(QueryZ + Index, (MulAdd(QW, TZ, PZ) + MulAdd(QX, TY, -(QY * TX))) + TranslationZ, Count);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelSamplePreviousStampsNodes_TransformDistances)(
	const FVoxelVolumeTransform& Transform, float* Distances, const int32 Num)
{
	const FFloatV MaxScale = FFloatV{} + Transform.MaxScale;
	ForEachStep(Num, [&](const int32 Index, const int32 Count)
	{
		const FFloatV Distance = LoadLanes<FFloatV>(Distances + Index, Count);
		// A distance carries no direction, so one divisor serves the three axes: at MaxScale 4 a
		// distance of 100 becomes 25.
		StoreLanes(Distances + Index, Select(IsVoid(Distance), Distance, Distance / MaxScale), Count);
	});
}
