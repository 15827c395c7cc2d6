#include "Kernels/VoxelComputeNodeFrame.h"
#include "Kernels/VoxelKernelTrigonometry.h"
#include "Kernels/VoxelComputeNodeTrigonometryKernels.h"

#include <bit>
#include <math.h>

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	using namespace Trigonometry;

	constexpr uint32 FourOverPiBits = 0x3FA2F983;
	constexpr uint32 MinusQuarterPiBits = 0xBF490FDB;
	// r T(r^2) approximates tan r and K(r^2) / r cot r on |r| <= pi / 4; innermost coefficient first, the
	// constant 1 of both added by the last step.
	constexpr uint32 TangentBits[] = {0x3C19EB85, 0x3B4B75F2, 0x3CC835C5, 0x3D5AC2F6, 0x3E0896F3, 0x3EAAAA6F};
	constexpr uint32 CotangentBits[] = {0x35C76710, 0xB7EFF5E9, 0xB95898B4, 0xBB0ACE41, 0xBCB60AEA, 0xBEAAAAAB};

	// The double kernels use the single-precision constants, widened exactly.
	constexpr double RadiansPerDegree = double(std::bit_cast<float>(RadiansPerDegreeBits));
	constexpr double DegreesPerRadianValue = double(std::bit_cast<float>(DegreesPerRadianBits));
	constexpr double HalfPi = double(std::bit_cast<float>(HalfPiBits));
	constexpr double Pi = double(std::bit_cast<float>(PiBits));

	// Reduced by single-precision multiples of pi / 4 from |x|, so the poles sit at odd multiples of the
	// single-precision pi / 2 (where the cotangent form divides by -0). Each form runs only for the steps
	// that have a lane needing it.
	VOXEL_LANE_INLINE FFloatV Tan(const FFloatV X)
	{
		const FFloatV One = Splat(1.0f);
		const FFloatV MinusQuarterPi = FloatFromBits(MinusQuarterPiBits);
		const FFloatV A = Max(-X, X);
		const FFloatV Octants = Floor(A * FloatFromBits(FourOverPiBits));
		const FIntV Q = TruncToInt(Octants);
		FFloatV R = MulAdd(Octants, MinusQuarterPi, A);
		R = Select((Q << 31) >> 31, R + MinusQuarterPi, R);
		const FFloatV Z = R * R;
		// Octants 1 and 2 (mod 4) take -cot r.
		const FIntV Cotangent = (((Q + 1) & 2) << 30) >> 31;
		FFloatV Result = {};
		if (AnyBits(~Cotangent))
		{
			Result = MulAdd(Horner(Z, TangentBits), Z, One) * R;
		}
		if (AnyBits(Cotangent))
		{
			Result = Select(Cotangent, MulAdd(Horner(Z, CotangentBits), Z, One) / -R, Result);
		}
		return FlipSign(Result, (X < FFloatV{}) & int32(0x80000000u));
	}

	// The compute nodes take the refits of the shared polynomials, which leave the other kernels' results as they are.
	VOXEL_LANE_INLINE FSinCos SineCosine(const FFloatV V)
	{
		return SinCos<UnbiasedCosineBits>(V);
	}

	VOXEL_LANE_INLINE FFloatV ArcTangent(const FFloatV V)
	{
		return Atan<UnbiasedArcTangentBits>(V);
	}

	VOXEL_LANE_INLINE FFloatV ArcTangent2(const FFloatV Y, const FFloatV X)
	{
		return Atan2<UnbiasedArcTangentBits>(Y, X);
	}

	VOXEL_LANE_INLINE FFloatV ArcSine(const FFloatV V)
	{
		return Asin<UnbiasedArcSineBits>(V);
	}

	VOXEL_LANE_INLINE FFloatV ArcCosine(const FFloatV V)
	{
		return FloatFromBits(HalfPiBits) - ArcSine(V);
	}

	// The out-of-domain NaN goes in last, so no product or difference can touch it.
	VOXEL_LANE_INLINE FFloatV OutOfDomain(const FFloatV V, const FFloatV Result)
	{
		return Select(Abs(V) > 1.0f, FloatFromBits(QuietNaNBits), Result);
	}

	VOXEL_LANE_INLINE FDoubleH SqrtLanes(const FDoubleH Value)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return (FDoubleH)_mm_sqrt_pd((__m128d)Value);
#else
		return (FDoubleH)_mm256_sqrt_pd((__m256d)Value);
#endif
	}

	VOXEL_LANE_INLINE FDoubleH FloorLanes(const FDoubleH Value)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return (FDoubleH)_mm_floor_pd((__m128d)Value);
#else
		return (FDoubleH)_mm256_floor_pd((__m256d)Value);
#endif
	}

	template <typename FOp>
	VOXEL_LANE_INLINE void Float1(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num, FOp&& Op)
	{
		RunComputeNode<TNodeOutputs<float>, TNodeInputs<float>>(Inputs, Outputs, Num, Op);
	}

	template <typename FOp>
	VOXEL_LANE_INLINE void Float2(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num, FOp&& Op)
	{
		RunComputeNode<TNodeOutputs<float>, TNodeInputs<float, float>>(Inputs, Outputs, Num, Op);
	}

	template <typename FOp>
	VOXEL_LANE_INLINE void Double1(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num, FOp&& Op)
	{
		RunComputeNode<TNodeOutputs<double>, TNodeInputs<double>>(Inputs, Outputs, Num, Op);
	}

	// The library is called once per element below Num, in index order, and for nothing past it. Element by
	// element, straight from the arrays: the call costs far more than any staging through vectors would save,
	// and each element is read before it is written, so an output may still be a varying input's array.
	template <typename FOp>
	VOXEL_LANE_INLINE void Library1(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num, FOp&& Op)
	{
		if (Num <= 0)
		{
			return;
		}
		const double* const A = static_cast<const double*>(Inputs[0].Data);
		const int64 MaskA = IsConstantFlag(Inputs[0].bIsConstant) ? 0 : -1;
		double* const Out = static_cast<double*>(Outputs[0]);
		for (int64 Index = 0; Index < Num; Index++)
		{
			Out[Index] = Op(A[Index & MaskA]);
		}
	}

	template <typename FOp>
	VOXEL_LANE_INLINE void Library2(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num, FOp&& Op)
	{
		if (Num <= 0)
		{
			return;
		}
		const double* const A = static_cast<const double*>(Inputs[0].Data);
		const double* const B = static_cast<const double*>(Inputs[1].Data);
		const int64 MaskA = IsConstantFlag(Inputs[0].bIsConstant) ? 0 : -1;
		const int64 MaskB = IsConstantFlag(Inputs[1].bIsConstant) ? 0 : -1;
		double* const Out = static_cast<double*>(Outputs[0]);
		for (int64 Index = 0; Index < Num; Index++)
		{
			Out[Index] = Op(A[Index & MaskA], B[Index & MaskB]);
		}
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

#define VOXEL_TRIGONOMETRY_KERNEL(Node) \
	extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_VoxelComputeNode_##Node)(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)

// Sine and cosine: one reduction by the single-precision pi / 2, then the quadrant picks form and sign.

VOXEL_TRIGONOMETRY_KERNEL(Sin_Float)
{
	Float1(Inputs, Outputs, Num, [](const FFloatV V) VOXEL_LANE_LAMBDA { return SineCosine(V).Sin; });
}

VOXEL_TRIGONOMETRY_KERNEL(SinDegrees_Float)
{
	Float1(Inputs, Outputs, Num, [](const FFloatV V) VOXEL_LANE_LAMBDA { return SineCosine(V * FloatFromBits(RadiansPerDegreeBits)).Sin; });
}

VOXEL_TRIGONOMETRY_KERNEL(Cos_Float)
{
	Float1(Inputs, Outputs, Num, [](const FFloatV V) VOXEL_LANE_LAMBDA { return SineCosine(V).Cos; });
}

VOXEL_TRIGONOMETRY_KERNEL(CosDegrees_Float)
{
	Float1(Inputs, Outputs, Num, [](const FFloatV V) VOXEL_LANE_LAMBDA { return SineCosine(V * FloatFromBits(RadiansPerDegreeBits)).Cos; });
}

VOXEL_TRIGONOMETRY_KERNEL(Tan_Float)
{
	Float1(Inputs, Outputs, Num, [](const FFloatV V) VOXEL_LANE_LAMBDA { return Tan(V); });
}

VOXEL_TRIGONOMETRY_KERNEL(TanDegrees_Float)
{
	Float1(Inputs, Outputs, Num, [](const FFloatV V) VOXEL_LANE_LAMBDA { return Tan(V * FloatFromBits(RadiansPerDegreeBits)); });
}

VOXEL_TRIGONOMETRY_KERNEL(Sin_Double)
{
	Library1(Inputs, Outputs, Num, [](const double V) { return sin(V); });
}

VOXEL_TRIGONOMETRY_KERNEL(SinDegrees_Double)
{
	Library1(Inputs, Outputs, Num, [](const double V) { return sin(V * RadiansPerDegree); });
}

VOXEL_TRIGONOMETRY_KERNEL(Cos_Double)
{
	Library1(Inputs, Outputs, Num, [](const double V) { return cos(V); });
}

VOXEL_TRIGONOMETRY_KERNEL(CosDegrees_Double)
{
	Library1(Inputs, Outputs, Num, [](const double V) { return cos(V * RadiansPerDegree); });
}

VOXEL_TRIGONOMETRY_KERNEL(Tan_Double)
{
	Library1(Inputs, Outputs, Num, [](const double V) { return tan(V); });
}

VOXEL_TRIGONOMETRY_KERNEL(TanDegrees_Double)
{
	Library1(Inputs, Outputs, Num, [](const double V) { return tan(V * RadiansPerDegree); });
}

// Angle conversions and pi: one rounded product, or the constant.

VOXEL_TRIGONOMETRY_KERNEL(DegreesToRadians_Float)
{
	Float1(Inputs, Outputs, Num, [](const FFloatV A) VOXEL_LANE_LAMBDA { return A * FloatFromBits(RadiansPerDegreeBits); });
}

VOXEL_TRIGONOMETRY_KERNEL(DegreesToRadians_Double)
{
	Double1(Inputs, Outputs, Num, [](const FDoubleH A) VOXEL_LANE_LAMBDA { return A * RadiansPerDegree; });
}

VOXEL_TRIGONOMETRY_KERNEL(RadiansToDegrees_Float)
{
	Float1(Inputs, Outputs, Num, [](const FFloatV A) VOXEL_LANE_LAMBDA { return A * FloatFromBits(DegreesPerRadianBits); });
}

VOXEL_TRIGONOMETRY_KERNEL(RadiansToDegrees_Double)
{
	Double1(Inputs, Outputs, Num, [](const FDoubleH A) VOXEL_LANE_LAMBDA { return A * DegreesPerRadianValue; });
}

VOXEL_TRIGONOMETRY_KERNEL(GetPI_Float)
{
	RunComputeNode<TNodeOutputs<float>, TNodeInputs<>>(Inputs, Outputs, Num, []() VOXEL_LANE_LAMBDA { return FloatFromBits(PiBits); });
}

VOXEL_TRIGONOMETRY_KERNEL(GetPI_Double)
{
	RunComputeNode<TNodeOutputs<double>, TNodeInputs<>>(Inputs, Outputs, Num, []() VOXEL_LANE_LAMBDA { return Broadcast<FDoubleH>(Pi); });
}

// Arc sine and arc cosine: the cosine is the single-precision pi / 2 minus the arc sine.

VOXEL_TRIGONOMETRY_KERNEL(Asin_Float)
{
	Float1(Inputs, Outputs, Num, [](const FFloatV V) VOXEL_LANE_LAMBDA { return ArcSine(V); });
}

VOXEL_TRIGONOMETRY_KERNEL(AsinDegrees_Float)
{
	Float1(Inputs, Outputs, Num, [](const FFloatV V) VOXEL_LANE_LAMBDA { return OutOfDomain(V, ArcSine(V) * DegreesPerRadian()); });
}

VOXEL_TRIGONOMETRY_KERNEL(Acos_Float)
{
	Float1(Inputs, Outputs, Num, [](const FFloatV V) VOXEL_LANE_LAMBDA { return OutOfDomain(V, ArcCosine(V)); });
}

VOXEL_TRIGONOMETRY_KERNEL(AcosDegrees_Float)
{
	Float1(Inputs, Outputs, Num, [](const FFloatV V) VOXEL_LANE_LAMBDA { return OutOfDomain(V, ArcCosine(V) * DegreesPerRadian()); });
}

VOXEL_TRIGONOMETRY_KERNEL(Asin_Double)
{
	Library1(Inputs, Outputs, Num, [](const double V) { return asin(V); });
}

VOXEL_TRIGONOMETRY_KERNEL(AsinDegrees_Double)
{
	Library1(Inputs, Outputs, Num, [](const double V) { return asin(V) * DegreesPerRadianValue; });
}

VOXEL_TRIGONOMETRY_KERNEL(Acos_Double)
{
	Library1(Inputs, Outputs, Num, [](const double V) { return HalfPi - asin(V); });
}

VOXEL_TRIGONOMETRY_KERNEL(AcosDegrees_Double)
{
	Library1(Inputs, Outputs, Num, [](const double V) { return (HalfPi - asin(V)) * DegreesPerRadianValue; });
}

// Arc tangents: Atan2 adds +-pi to the arc tangent of Y / X for a negative X.

VOXEL_TRIGONOMETRY_KERNEL(Atan_Float)
{
	Float1(Inputs, Outputs, Num, [](const FFloatV V) VOXEL_LANE_LAMBDA { return ArcTangent(V); });
}

VOXEL_TRIGONOMETRY_KERNEL(AtanDegrees_Float)
{
	Float1(Inputs, Outputs, Num, [](const FFloatV V) VOXEL_LANE_LAMBDA { return ArcTangent(V) * DegreesPerRadian(); });
}

VOXEL_TRIGONOMETRY_KERNEL(Atan2_Float)
{
	Float2(Inputs, Outputs, Num, [](const FFloatV Y, const FFloatV X) VOXEL_LANE_LAMBDA { return ArcTangent2(Y, X); });
}

VOXEL_TRIGONOMETRY_KERNEL(Atan2Degrees_Float)
{
	Float2(Inputs, Outputs, Num, [](const FFloatV Y, const FFloatV X) VOXEL_LANE_LAMBDA { return ArcTangent2(Y, X) * DegreesPerRadian(); });
}

VOXEL_TRIGONOMETRY_KERNEL(Atan_Double)
{
	Library1(Inputs, Outputs, Num, [](const double V) { return atan(V); });
}

VOXEL_TRIGONOMETRY_KERNEL(AtanDegrees_Double)
{
	Library1(Inputs, Outputs, Num, [](const double V) { return atan(V) * DegreesPerRadianValue; });
}

VOXEL_TRIGONOMETRY_KERNEL(Atan2_Double)
{
	Library2(Inputs, Outputs, Num, [](const double Y, const double X) { return atan2(Y, X); });
}

VOXEL_TRIGONOMETRY_KERNEL(Atan2Degrees_Double)
{
	Library2(Inputs, Outputs, Num, [](const double Y, const double X) { return atan2(Y, X) * DegreesPerRadianValue; });
}

// Power, square root and fraction.

// Two whole steps at a time, their logarithms and exponentials interleaved: one step alone leaves the
// processor waiting on its chain of multiply-adds. The rest, up to one step and the partial one, as usual.
VOXEL_TRIGONOMETRY_KERNEL(Power_Float)
{
	if (Num <= 0)
	{
		return;
	}
	const TInputStream<float, W> Base(static_cast<const float*>(Inputs[0].Data), Inputs[0].bIsConstant, Num);
	const TInputStream<float, W> Exponent(static_cast<const float*>(Inputs[1].Data), Inputs[1].bIsConstant, Num);
	float* const Out = static_cast<float*>(Outputs[0]);
	const int64 Pairs = Num / (2 * W) * (2 * W);
	for (int64 Index = 0; Index < Pairs; Index += 2 * W)
	{
		const FFloatV Bases[2] = {Base.Load<FFloatV>(Index, W), Base.Load<FFloatV>(Index + W, W)};
		const FFloatV Exponents[2] = {Exponent.Load<FFloatV>(Index, W), Exponent.Load<FFloatV>(Index + W, W)};
		FFloatV Results[2];
		PowAbsEach(Bases, Exponents, Results);
		StoreU(Out + Index, Results[0]);
		StoreU(Out + Index + W, Results[1]);
	}
	ForEachStep<W>(int32(Num - Pairs), [&](const int64 Offset, const int32 Count) VOXEL_LANE_LAMBDA
	{
		const int64 Index = Pairs + Offset;
		StoreStep(Out, Index, Count, PowAbs(Base.Load<FFloatV>(Index, Count), Exponent.Load<FFloatV>(Index, Count)));
	});
}

VOXEL_TRIGONOMETRY_KERNEL(Power_Double)
{
	Library2(Inputs, Outputs, Num, [](const double Base, const double Exponent) { return pow(__builtin_fabs(Base), Exponent); });
}

VOXEL_TRIGONOMETRY_KERNEL(Sqrt_Float)
{
	Float1(Inputs, Outputs, Num, [](const FFloatV V) VOXEL_LANE_LAMBDA { return Sqrt(V); });
}

VOXEL_TRIGONOMETRY_KERNEL(Sqrt_Double)
{
	Double1(Inputs, Outputs, Num, [](const FDoubleH V) VOXEL_LANE_LAMBDA { return SqrtLanes(V); });
}

VOXEL_TRIGONOMETRY_KERNEL(Frac_Float)
{
	Float1(Inputs, Outputs, Num, [](const FFloatV V) VOXEL_LANE_LAMBDA { return V - Floor(V); });
}

VOXEL_TRIGONOMETRY_KERNEL(Frac_Double)
{
	Double1(Inputs, Outputs, Num, [](const FDoubleH V) VOXEL_LANE_LAMBDA { return V - FloorLanes(V); });
}
