#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelShapeFunctionLibraryKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	using namespace VoxelKernels;

	// A constant input is read once per call, a varying one per step.
	struct FDoubleInput
	{
		const double* Data;
		bool bConstant;
		FDoubleV Constant;

		explicit FDoubleInput(const FVoxelDoubleBuffer& Buffer)
			: Data(Buffer.Data)
			, bConstant(FlagBit(Buffer.bIsConstant))
			, Constant(bConstant ? Splat(Buffer.Data[0]) : Splat(0.0))
		{
		}

		VOXEL_LANE_MEMBER FDoubleV Load(const int32 Index, const int32 Count) const
		{
			return bConstant ? Constant : LoadDoubles(Data + Index, Count);
		}
	};

	// (X² + Y²) + Z², each square after the first fused into the sum where the target fuses.
	VOXEL_LANE_INLINE FDoubleV SumOfSquares(const FDoubleV X, const FDoubleV Y, const FDoubleV Z)
	{
		return MulAdd(Z, Z, MulAdd(Y, Y, X * X));
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;
using namespace VoxelKernels;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelShapeFunctionLibrary_MakeSphere)(
	const FVoxelDoubleVectorBuffer& Position, const FVoxelDoubleBuffer& Radius, float* Distances, const int32 Num)
{
	if (Num <= 0)
	{
		return;
	}
	const FDoubleInput X(Position.X);
	const FDoubleInput Y(Position.Y);
	const FDoubleInput Z(Position.Z);
	const FDoubleInput R(Radius);
	ForEachStep(Num, [&](const int32 Index, const int32 Count)
	{
		const FDoubleV Distance = Sqrt(SumOfSquares(X.Load(Index, Count), Y.Load(Index, Count), Z.Load(Index, Count))) - R.Load(Index, Count);
		StoreLanes(Distances + Index, ToFloat(Distance), Count);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelShapeFunctionLibrary_MakeCube)(
	const FVoxelDoubleVectorBuffer& Position, const FVoxelDoubleVectorBuffer& Size,
	const FVoxelDoubleBuffer& Roundness, float* Distances, const int32 Num)
{
	if (Num <= 0)
	{
		return;
	}
	const FDoubleInput PX(Position.X);
	const FDoubleInput PY(Position.Y);
	const FDoubleInput PZ(Position.Z);
	const FDoubleInput SX(Size.X);
	const FDoubleInput SY(Size.Y);
	const FDoubleInput SZ(Size.Z);
	const FDoubleInput K(Roundness);
	const FDoubleV Zero = Splat(0.0);
	const FDoubleV Half = Splat(0.5);
	ForEachStep(Num, [&](const int32 Index, const int32 Count)
	{
		// A negative or NaN size counts as 0.
		const FDoubleV HX = Max(SX.Load(Index, Count), Zero) * Half;
		const FDoubleV HY = Max(SY.Load(Index, Count), Zero) * Half;
		const FDoubleV HZ = Max(SZ.Load(Index, Count), Zero) * Half;
		// The rounding radius is a fraction of the smallest half extent, taken in float.
		const FDoubleV Smallest = ToDouble(Min(ToFloat(HX), Min(ToFloat(HY), ToFloat(HZ))));
		const FDoubleV R = K.Load(Index, Count) * Smallest;
		const FDoubleV QX = (Abs(PX.Load(Index, Count)) - HX) + R;
		const FDoubleV QY = (Abs(PY.Load(Index, Count)) - HY) + R;
		const FDoubleV QZ = (Abs(PZ.Load(Index, Count)) - HZ) + R;
		const FDoubleV Outer = Sqrt(SumOfSquares(Max(QX, Zero), Max(QY, Zero), Max(QZ, Zero)));
		// Negative only inside the shrunk box; formed in float.
		const FFloatV Inner = Min(FFloatV{}, Max(ToFloat(QX), Max(ToFloat(QY), ToFloat(QZ))));
		StoreLanes(Distances + Index, ToFloat((Outer + ToDouble(Inner)) - R), Count);
	});
}
