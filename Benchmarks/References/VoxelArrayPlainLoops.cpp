// Built once per kernel target by Benchmarks/CMakeLists.txt, with KAVRI_PLAIN_LOOPS set to the target's
// namespace. Plain code only: what vectorising these loops gives is the compiler's own doing.
#include "VoxelArrayPlainLoops.h"

#include <cmath>

namespace KAVRI_PLAIN_LOOPS
{
	void GetMinMaxFloat(const float* Values, const int32 Num, float* OutMin, float* OutMax)
	{
		float Min = Values[0];
		float Max = Values[0];
		for (int32 Index = 0; Index < Num; Index++)
		{
			Min = Values[Index] < Min ? Values[Index] : Min;
			Max = Values[Index] > Max ? Values[Index] : Max;
		}
		*OutMin = Min;
		*OutMax = Max;
	}

	// Without an early exit, the form the compiler vectorises: the benchmark's arrays are all equal, so
	// the kernel reads every element too.
	bool AllEqualUInt32(const uint32* Values, const int32 Num, const uint32 Value)
	{
		uint32 Differences = 0;
		for (int32 Index = 0; Index < Num; Index++)
		{
			Differences |= Values[Index] ^ Value;
		}
		return Differences == 0;
	}

	void MakeOctahedronsSoa(const float* X, const float* Y, const float* Z, VoxelKernels::FVoxelOctahedron* Out, const int32 Num)
	{
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float L2 = (X[Index] * X[Index] + Y[Index] * Y[Index]) + Z[Index] * Z[Index];
			const float S = L2 != 0.0f ? 1.0f / std::sqrt(L2) : 0.0f;
			const float NX = X[Index] * S;
			const float NY = Y[Index] * S;
			const float NZ = L2 != 0.0f ? Z[Index] * S : 1.0f;
			const float L1 = (std::fabs(NX) + std::fabs(NY)) + std::fabs(NZ);
			const float PX = NX / L1;
			const float PY = NY / L1;
			const float FoldedX = (1.0f - std::fabs(PY)) * (PX >= 0.0f ? 1.0f : -1.0f);
			const float FoldedY = (1.0f - std::fabs(PX)) * (PY >= 0.0f ? 1.0f : -1.0f);
			const float QX = NZ <= 0.0f ? FoldedX : PX;
			const float QY = NZ <= 0.0f ? FoldedY : PY;
			const float ScaledX = std::floor((QX * 0.5f + 0.5f) * 255.998992919921875f);
			const float ScaledY = std::floor((QY * 0.5f + 0.5f) * 255.998992919921875f);
			Out[Index].X = !(ScaledX > 0.0f) ? 0 : ScaledX > 255.0f ? 255 : uint8(ScaledX);
			Out[Index].Y = !(ScaledY > 0.0f) ? 0 : ScaledY > 255.0f ? 255 : uint8(ScaledY);
		}
	}
}
