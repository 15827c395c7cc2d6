/*
 * Checks the vector kernels in two ways on every target the suite is instantiated for. Scalar
 * reference formulas are run against the kernels on generated inputs, so the rounding order of a
 * whole kernel is pinned down element by element. Worked values then fix the edge cases by hand:
 * signed zeros, squares that underflow or overflow, infinities and NaN. Results depend on whether
 * the target fuses multiply and add, so the references take that as a flag and the worked values
 * ask IsFused(). The last test hands kernels an unreadable buffer for the components they ignore.
 */
#include "Kernels/VoxelComputeNodeVectorKernels.h"
#include "VoxelComputeNodeKernelTest.h"
#include "References/VoxelKernelReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

using VoxelKernelReference::Fma;
using VoxelKernelReference::FromBits;

namespace
{
	// Adds nothing to the base fixture; the separate type gives these tests their own suite name
	// and their own instantiation over the targets.
	class FVectorKernelTest : public FComputeNodeKernelTest
	{
	};

	// The vector formulas one element at a time: the Y product rounded alone, X and then Z added with one
	// rounding each where fused; a cross term keeps its first product exact where fused.
	template <typename T>
	T Squared(const bool bFused, const T X, const T Y)
	{
		// X and Y are not interchangeable here: when fused, X * X enters exactly while Y * Y has
		// already been rounded, so swapping them can change the last bit.
		return Fma(bFused, X, X, Y * Y);
	}

	// Builds on the two-component sum, which fixes the order as (X + Y) + Z. Adding Y and Z first
	// would round differently.
	template <typename T>
	T Squared(const bool bFused, const T X, const T Y, const T Z)
	{
		return Fma(bFused, Z, Z, Squared(bFused, X, Y));
	}

	// Computes A * B - C * D. When both products are equal the unfused result is +0, while the
	// fused one is what rounding C * D lost, so which product comes first matters to callers.
	template <typename T>
	T Cross(const bool bFused, const T A, const T B, const T C, const T D)
	{
		return Fma(bFused, A, B, -(C * D));
	}

	// Writes three components to Out. A squared length of exactly zero yields the up vector (0, 0,
	// 1) instead of a division by zero.
	template <typename T>
	void Normalized3(const bool bFused, const T X, const T Y, const T Z, T* Out)
	{
		const T S = Squared(bFused, X, Y, Z);
		// Tests the squared length, not the components, so (2^-75, 0, 0) in float also lands here:
		// its square 2^-150 rounds to 0. A NaN compares unequal and goes on to the scaling below,
		// which spreads it to all three components.
		if (S == T(0))
		{
			Out[0] = T(0);
			Out[1] = T(0);
			Out[2] = T(1);
			return;
		}
		// One rounded reciprocal is shared by the three products. Dividing each component by the
		// length would round differently: in double, 3 * (1 / 5) is 0.6000000000000001 but 3 / 5
		// is 0.6. An infinite S makes R zero, so finite components become 0 and infinite ones NaN.
		const T R = T(1) / std::sqrt(S);
		Out[0] = X * R;
		Out[1] = Y * R;
		Out[2] = Z * R;
	}

	// The single-precision constants, widened for the double kernels.
	constexpr float HalfPi = 1.5707963705062866f;
	// HalfPi lies about 4.37e-8 above the real half pi. The float path absorbs that, but in double
	// it leaves about 4.37e-8 * 57.3 = 2.5e-6 degrees on a flat surface, which SlopeWorkedValues
	// expects.
	constexpr float DegreesPerRadian = 57.2957763671875f;

	// Angle in degrees between the normal and straight up, found as half pi minus the arc sine of
	// the normalised Z. With b3D false, Z is not read.
	template <typename T>
	T SlopeReference(const bool bFused, const bool b3D, const T X, const T Y, const T Z)
	{
		T N;
		if (b3D)
		{
			T Normal[3];
			Normalized3(bFused, X, Y, Z, Normal);
			N = Normal[2];
		}
		else
		{
			// The 2D form takes Z as 1, so the sum under the root is at least 1 and no zero-length
			// case is needed. The 1 is added after the two squares have been summed and rounded.
			N = T(1) / std::sqrt(Squared(bFused, X, Y) + T(1));
		}
		// In float the arc sine comes from the reference that follows the fused flag, because its
		// rounding is part of the expected result. The double form uses the standard library and
		// has no such dependence.
		if constexpr (std::is_same_v<T, float>)
		{
			return (HalfPi - VoxelKernelReference::Asin(bFused, N)) * DegreesPerRadian;
		}
		else
		{
			return (double(HalfPi) - std::asin(N)) * double(DegreesPerRadian);
		}
	}

	// Ordinary values with zeros, infinities, NaN and the magnitudes where squares underflow or overflow.
	template <typename T>
	T VectorInput(std::mt19937& Random, int32)
	{
		// In float, 2^-75 squares to zero, 2^-74 to the subnormal 2^-148 and 2^64 to infinity. In
		// double, 1e-155 squares to a subnormal and 1e200 overflows.
		static const T Extremes[] = {T(std::ldexp(1.0, -75)), T(std::ldexp(1.0, -74)), T(std::ldexp(1.0, 64)), T(1e-20), T(1e30), T(-0.0), T(1e-155), T(1e200)};
		if (Random() % 12 == 0)
		{
			// The modulus has to match the number of entries in Extremes.
			return Extremes[Random() % 8];
		}
		return Number<T>(Random);
	}

	// Runs one kernel against Reference on the given target. Reference receives the fused flag,
	// the NumIn components of one element and room for NumOut results; inputs and outputs share
	// the type T.
	template <typename T, int32 NumIn, int32 NumOut = 1>
	void CheckVector(const char* Name, const TVoxelKernel<FComputeNodeKernel>& Kernel, std::function<void(bool, const T*, T*)> Reference, const EVoxelKernelTarget Target)
	{
		auto Case = NodeCases<T, T, NumIn, NumOut>(Name, Kernel, Reference, VectorInput<T>);
		// Which NaN a NaN result carries is not settled.
		Case.bExactNaN = false;
		CheckElementwiseKernel(Case, Target);
	}

	// The horizontal double kernels compute on the components rounded to single precision.
	float Single(const double Value)
	{
		// Rounding happens before any arithmetic: 2^24 + 1 becomes 2^24, and 1e39 becomes
		// infinity.
		return float(Value);
	}
}

TEST_P(FVectorKernelTest, EveryKernelMatchesItsDefinition)
{
// Each use expands to a float and a double check from one formula. The body sees the fused flag as
// F, inputs as I, outputs as O and the element type as T, which many bodies leave unused. It is
// variadic so that commas between statements or arguments in the body survive the preprocessor.
#define VOXEL_CHECK_VECTOR(Node, NumIn, NumOut, ...) \
	CheckVector<float, NumIn, NumOut>(#Node "_Float", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_##Node##_Float), \
		[](const bool F, const float* I, float* O) { typedef float T [[maybe_unused]]; __VA_ARGS__; }, GetParam()); \
	CheckVector<double, NumIn, NumOut>(#Node "_Double", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_##Node##_Double), \
		[](const bool F, const double* I, double* O) { typedef double T [[maybe_unused]]; __VA_ARGS__; }, GetParam());

	// Inputs hold all components of the first vector, then all of the second. In these formulas
	// the last Fma argument is the product that gets rounded alone, so the order of the operands
	// is part of what is checked. Distances round each difference, second point minus first,
	// before squaring it.
	VOXEL_CHECK_VECTOR(DotProduct_2D, 4, 1, O[0] = Fma(F, I[0], I[2], I[1] * I[3]))
	VOXEL_CHECK_VECTOR(DotProduct_3D, 6, 1, O[0] = Fma(F, I[2], I[5], Fma(F, I[0], I[3], I[1] * I[4])))
	VOXEL_CHECK_VECTOR(CrossProduct_2D, 4, 1, O[0] = Cross(F, I[0], I[3], I[1], I[2]))
	VOXEL_CHECK_VECTOR(CrossProduct_3D, 6, 3, O[0] = Cross(F, I[1], I[5], I[2], I[4]); O[1] = Cross(F, I[2], I[3], I[0], I[5]); O[2] = Cross(F, I[0], I[4], I[1], I[3]))
	VOXEL_CHECK_VECTOR(Length_2D, 2, 1, O[0] = std::sqrt(Squared(F, I[0], I[1])))
	VOXEL_CHECK_VECTOR(Length_3D, 3, 1, O[0] = std::sqrt(Squared(F, I[0], I[1], I[2])))
	VOXEL_CHECK_VECTOR(Distance_2D, 4, 1, O[0] = std::sqrt(Squared(F, I[2] - I[0], I[3] - I[1])))
	VOXEL_CHECK_VECTOR(Distance_3D, 6, 1, O[0] = std::sqrt(Squared(F, I[3] - I[0], I[4] - I[1], I[5] - I[2])))
	VOXEL_CHECK_VECTOR(Normalize_2D, 2, 2, const T R = T(1) / std::sqrt(Squared(F, I[0], I[1])); O[0] = I[0] * R; O[1] = I[1] * R)
	VOXEL_CHECK_VECTOR(Normalize_3D, 3, 3, Normalized3(F, I[0], I[1], I[2], O))
	VOXEL_CHECK_VECTOR(NormalToSlope_2D, 2, 1, O[0] = SlopeReference<T>(F, false, I[0], I[1], T(1)))
	VOXEL_CHECK_VECTOR(NormalToSlope_3D, 3, 1, O[0] = SlopeReference<T>(F, true, I[0], I[1], I[2]))
#undef VOXEL_CHECK_VECTOR

	// The horizontal kernels: Z is there but never read; the Double forms work in single precision.
	CheckVector<float, 3>("LengthXY_3D_Float", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_LengthXY_3D_Float),
		[](const bool F, const float* I, float* O) { O[0] = std::sqrt(Squared(F, I[0], I[1])); }, GetParam());
	// Squares and root are taken in float and only the root is widened, so 1e20 gives infinity
	// here although its square fits easily in a double.
	CheckVector<double, 3>("LengthXY_3D_Double", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_LengthXY_3D_Double),
		[](const bool F, const double* I, double* O) { O[0] = double(std::sqrt(Squared(F, Single(I[0]), Single(I[1])))); }, GetParam());
	CheckVector<float, 6>("Distance2D_3D_Float", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Distance2D_3D_Float),
		[](const bool F, const float* I, float* O) { O[0] = std::sqrt(Squared(F, I[3] - I[0], I[4] - I[1])); }, GetParam());
	CheckVector<double, 6>("Distance2D_3D_Double", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Distance2D_3D_Double),
		[](const bool F, const double* I, double* O)
		{
			// Each coordinate is narrowed before the subtraction. Narrowing the difference instead
			// would give 1 rather than 0 for the points 2^24 and 2^24 + 1.
			O[0] = double(std::sqrt(Squared(F, Single(I[3]) - Single(I[0]), Single(I[4]) - Single(I[1]))));
		}, GetParam());
}

TEST_P(FVectorKernelTest, ProductsWorkedValues)
{
	// X squared is 1 + 2^-11 + 2^-24. Floats near 1 are 2^-23 apart, so the last term is a tie and
	// rounds away; the fused cancellation below recovers exactly that 2^-24.
	const float X = 1.0f + std::ldexp(1.0f, -12);
	const float Tiny = std::ldexp(1.0f, -12);
	const auto Dot2F = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_DotProduct_2D_Float);
	const auto Dot3F = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_DotProduct_3D_Float);
	EXPECT_EQ(Call<float>(Dot2F, 1, Constant(3.0f), Constant(4.0f), Constant(5.0f), Constant(6.0f))[0], 39.0f);
	EXPECT_EQ(Call<double>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_DotProduct_3D_Double), 1, Constant(1.0), Constant(2.0), Constant(3.0), Constant(4.0),
		Constant(5.0), Constant(6.0))[0], 32.0);
	// (X + Y) + Z: 1 + 2^-24 + 2^-24 rounds to 1 twice, never to 1 + 2^-23.
	EXPECT_EQ(Call<float>(Dot3F, 1, Constant(1.0f), Constant(Tiny), Constant(Tiny), Constant(1.0f), Constant(Tiny), Constant(Tiny))[0], 1.0f);
	const double TinyD = std::ldexp(1.0, -27);
	EXPECT_EQ(Call<double>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_DotProduct_3D_Double), 1, Constant(1.0), Constant(TinyD), Constant(TinyD), Constant(1.0),
		Constant(TinyD), Constant(TinyD))[0], 1.0);
	// Cancellation shows the fused product: the rounding error of the Y product.
	EXPECT_EQ(Call<float>(Dot2F, 1, Varying<float>({X}), Varying<float>({X}), Varying<float>({X}), Varying<float>({-X}))[0], IsFused() ? std::ldexp(1.0f, -24) : 0.0f);
	// Opposite infinite products: NaN unfused, -inf where the X product enters exactly.
	const float P64 = std::ldexp(1.0f, 64);
	// 2^64 squared is 2^128, just past the float range. The Y product is therefore -inf on every
	// target, and only an X product rounded by itself becomes the +inf that turns the sum into
	// NaN.
	const float Overflow = Call<float>(Dot2F, 1, Varying<float>({P64}), Varying<float>({P64}), Varying<float>({P64}), Varying<float>({-P64}))[0];
	if (IsFused())
	{
		EXPECT_EQ(Overflow, -std::numeric_limits<float>::infinity());
	}
	else
	{
		EXPECT_TRUE(std::isnan(Overflow));
	}
	// Both products are -0 and their sum stays -0. The bits are compared because == treats the two
	// zeros as equal.
	EXPECT_EQ(BitsOf(Call<float>(Dot2F, 1, Constant(-0.0f), Constant(-0.0f), Constant(1.0f), Constant(1.0f))[0]), BitsOf(-0.0f));

	// Cross products: V1 = V2 gives exactly +0 unfused and the first product's rounding error fused.
	const auto Cross3F = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_CrossProduct_3D_Float);
	const auto Same = CallMany<float, 3>(Cross3F, 1, Constant(0.1f), Constant(0.3f), Constant(0.7f), Constant(0.1f), Constant(0.3f), Constant(0.7f));
	const float Expected[3] = {IsFused() ? -3.5762788e-09f : 0.0f, IsFused() ? -4.4703485e-10f : 0.0f, IsFused() ? 4.4703485e-10f : 0.0f};
	for (int32 Component = 0; Component < 3; Component++)
	{
		EXPECT_FLOAT_EQ(Same[Component][0], Expected[Component]) << Component;
		// The approximate comparison above accepts +0 for -0, so the sign is checked on its own.
		EXPECT_EQ(std::signbit(Same[Component][0]), std::signbit(Expected[Component])) << Component;
	}
	// Infinity times zero: (inf, 0, 0) x (0, 1, 0) = (0, NaN, inf).
	const float Inf = std::numeric_limits<float>::infinity();
	const auto InfCross = CallMany<float, 3>(Cross3F, 1, Constant(Inf), Constant(0.0f), Constant(0.0f), Constant(0.0f), Constant(1.0f), Constant(0.0f));
	EXPECT_EQ(InfCross[0][0], 0.0f);
	// The Y component subtracts inf * 0, which is NaN.
	EXPECT_TRUE(std::isnan(InfCross[1][0]));
	EXPECT_EQ(InfCross[2][0], Inf);
	// The 2D result is the Z of the 3D one, bit for bit.
	const std::vector<float> A = {0.1f, 0.3f, -7.5f, 1e20f}, B = {0.3f, 0.1f, 2.25f, 1e20f};
	const auto Cross2 = Call<float>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_CrossProduct_2D_Float), 4, Varying(A), Varying(B), Varying(B), Varying(A));
	const auto Cross3Z = CallMany<float, 3>(Cross3F, 4, Varying(A), Varying(B), Varying<float>({0, 0, 0, 0}), Varying(B), Varying(A), Varying<float>({0, 0, 0, 0}));
	for (int32 Index = 0; Index < 4; Index++)
	{
		// Compared as bits because the last pair, 1e20 squared minus 1e20 squared, is NaN when
		// unfused, and a NaN would fail a comparison by value.
		EXPECT_EQ(BitsOf(Cross2[Index]), BitsOf(Cross3Z[2][Index])) << Index;
	}
}

TEST_P(FVectorKernelTest, LengthsAndDistancesWorkedValues)
{
	const float Inf = std::numeric_limits<float>::infinity();
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const auto Length2F = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Length_2D_Float);
	// By column: 2^64 squares past the float range, 2^-75 squares to zero, and 2^-63 squares to
	// 2^-126, the smallest normal float, so its root comes back exact.
	EXPECT_EQ(Call<float>(Length2F, 7, Varying<float>({3, -3, 0, -0.0f, std::ldexp(1.0f, 64), std::ldexp(1.0f, -75), std::ldexp(1.0f, -63)}),
		Varying<float>({4, -4, 0, -0.0f, 0, 0, 0})), (std::vector<float>{5, 5, 0, 0, Inf, 0, std::ldexp(1.0f, -63)}));
	EXPECT_EQ(BitsOf(Call<float>(Length2F, 1, Constant(-0.0f), Constant(-0.0f))[0]), 0u);
	// Infinity paired with NaN gives NaN, unlike std::hypot, which returns infinity for it.
	const auto Special = Call<float>(Length2F, 3, Varying<float>({Inf, -Inf, NaN}), Varying<float>({NaN, 1, 0}));
	EXPECT_TRUE(std::isnan(Special[0]));
	EXPECT_EQ(Special[1], Inf);
	EXPECT_TRUE(std::isnan(Special[2]));
	// 2^64 overflowed in float but is exact in double; there the limit is 2^512, whose square is
	// 2^1024.
	EXPECT_EQ(Call<double>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Length_2D_Double), 2, Varying<double>({std::ldexp(1.0, 64), std::ldexp(1.0, 512)}),
		Constant(0.0)), (std::vector<double>{std::ldexp(1.0, 64), std::numeric_limits<double>::infinity()}));
	EXPECT_EQ(Call<double>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Length_3D_Double), 1, Constant(3.0), Constant(4.0), Constant(12.0))[0], 13.0);

	// The horizontal double length: single precision, widened.
	const auto LengthXYD = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_LengthXY_3D_Double);
	// 0.1 comes back as the nearest float widened, 1e20 overflows when squared, 1e-30 underflows
	// to zero, and the NaN in Z leaves the 3-4-5 result alone.
	EXPECT_EQ(Call<double>(LengthXYD, 4, Varying<double>({0.1, 1e20, 1e-30, 3}), Varying<double>({0, 0, 0, 4}), Varying<double>({0, 0, 0, std::nan("")})),
		(std::vector<double>{0.10000000149011612, std::numeric_limits<double>::infinity(), 0.0, 5.0}));

	const auto Distance2D3DD = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Distance2D_3D_Double);
	const double P24 = std::ldexp(1.0, 24);
	EXPECT_EQ(Call<double>(Distance2D3DD, 4, Varying<double>({P24, 0, 0, 1}), Varying<double>({0, 0, 0, 2}), Constant(0.0), Varying<double>({P24 + 1, 0.1, 1e-30, 4}),
		Varying<double>({0, 0, 0, 6}), Constant(std::nan(""))), (std::vector<double>{0.0, 0.10000000149011612, 0.0, 5.0}));
	// Both coordinates narrow to infinity, so even two identical points give inf - inf, a NaN.
	EXPECT_TRUE(std::isnan(Call<double>(Distance2D3DD, 1, Constant(1e39), Constant(0.0), Constant(0.0), Constant(1e39), Constant(0.0), Constant(0.0))[0]));
	// The plain double distance keeps full precision: the gap of 1 at 2^24 survives, and 6e38, too
	// large for a float, stays finite.
	EXPECT_EQ(Call<double>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Distance_2D_Double), 2, Varying<double>({P24, -3e38}), Constant(0.0),
		Varying<double>({P24 + 1, 3e38}), Constant(0.0)), (std::vector<double>{1.0, 6e38}));
	// The difference itself overflows here, 6e38 being above the largest float, before anything is
	// squared.
	EXPECT_EQ(Call<float>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Distance_2D_Float), 2, Varying<float>({-3e38f, 1}), Varying<float>({0, 2}),
		Varying<float>({3e38f, 4}), Varying<float>({0, 6})), (std::vector<float>{Inf, 5}));
	EXPECT_EQ(Call<float>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Distance_3D_Float), 1, Constant(1.0f), Constant(2.0f), Constant(3.0f), Constant(4.0f),
		Constant(6.0f), Constant(15.0f))[0], 13.0f);
	// Equal infinities subtract to NaN and opposite ones to infinity. In the third column both
	// differences are -0, and squaring makes them +0, hence the check for all-zero bits.
	const auto SamePoint = Call<float>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Distance_2D_Float), 3, Varying<float>({Inf, -Inf, 0}), Constant(0.0f),
		Varying<float>({Inf, Inf, -0.0f}), Constant(-0.0f));
	EXPECT_TRUE(std::isnan(SamePoint[0]));
	EXPECT_EQ(SamePoint[1], Inf);
	EXPECT_EQ(BitsOf(SamePoint[2]), 0u);
}

TEST_P(FVectorKernelTest, NormalizeWorkedValues)
{
	const auto Normalize2F = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Normalize_2D_Float);
	const auto Normalize3F = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Normalize_3D_Float);
	const auto Normalize2D = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Normalize_2D_Double);
	const auto Normalize3D = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Normalize_3D_Double);
	// Scaled by the reciprocal of the length, never divided by it.
	const auto F = CallMany<float, 2>(Normalize2F, 2, Varying<float>({3, -0.0f}), Varying<float>({4, 2}));
	EXPECT_EQ(F[0][0], 0.6000000238418579f);
	EXPECT_EQ(F[1][0], 0.800000011920929f);
	// Multiplying by a positive reciprocal keeps the sign of a zero component.
	EXPECT_EQ(BitsOf(F[0][1]), BitsOf(-0.0f));
	EXPECT_EQ(F[1][1], 1.0f);
	const auto D = CallMany<double, 2>(Normalize2D, 1, Constant(3.0), Constant(4.0));
	// Dividing 3 by 5 directly would give 0.6, so this value tells the two methods apart.
	EXPECT_EQ(D[0][0], 0.6000000000000001);
	EXPECT_EQ(D[1][0], 0.8);
	const auto D3 = CallMany<double, 3>(Normalize3D, 1, Constant(1.0), Constant(2.0), Constant(2.0));
	EXPECT_EQ(D3[0][0], 0.3333333333333333);
	EXPECT_EQ(D3[1][0], 0.6666666666666666);

	// Zero length: straight up in 3D, whatever the zeros' signs or an underflowing square; NaN in 2D.
	const float P75 = std::ldexp(1.0f, -75);
	// The first four columns have a squared length of exactly zero, including 2^-75 and 1e-30
	// whose squares underflow. The fifth, 2^-74, squares to the nonzero 2^-148 and so normalises
	// to (1, 0, 0).
	const auto Up = CallMany<float, 3>(Normalize3F, 5, Varying<float>({0, -0.0f, P75, 0, std::ldexp(1.0f, -74)}), Constant(0.0f),
		Varying<float>({0, -0.0f, 0, 1e-30f, 0}));
	for (int32 Index = 0; Index < 4; Index++)
	{
		EXPECT_EQ(BitsOf(Up[0][Index]), 0u) << Index;
		EXPECT_EQ(BitsOf(Up[1][Index]), 0u) << Index;
		EXPECT_EQ(Up[2][Index], 1.0f) << Index;
	}
	EXPECT_EQ(Up[0][4], 1.0f);
	EXPECT_EQ(Up[2][4], 0.0f);
	// The 2D form has no fallback: the reciprocal is infinite, so a zero component becomes 0 * inf
	// = NaN and the tiny nonzero one becomes infinity.
	const auto Flat = CallMany<float, 2>(Normalize2F, 2, Varying<float>({0, P75}), Constant(0.0f));
	EXPECT_TRUE(std::isnan(Flat[0][0]) && std::isnan(Flat[1][0]));
	EXPECT_EQ(Flat[0][1], std::numeric_limits<float>::infinity());
	EXPECT_TRUE(std::isnan(Flat[1][1]));
	// Overflowing squares give zeros, not straight up; subnormal squares a result longer than 1.
	const auto Big = CallMany<float, 3>(Normalize3F, 2, Varying<float>({std::ldexp(1.0f, 64), 0}), Constant(0.0f), Varying<float>({0, 1e-20f}));
	EXPECT_EQ(Big[0][0], 0.0f);
	EXPECT_EQ(Big[2][0], 0.0f);
	// 1e-40 is subnormal and keeps about 17 significant bits instead of 24. The stored square is
	// slightly too small, which makes the reciprocal slightly too large.
	EXPECT_EQ(Big[2][1], 1.0000026226043701f);
	EXPECT_EQ((CallMany<double, 3>(Normalize3D, 1, Constant(0.0), Constant(0.0), Constant(1e-155))[2][0]), 1.0000000000000016);
	// No overflow or underflow is involved here; rounding the root, the reciprocal and the product
	// is enough to miss 1.
	EXPECT_EQ((CallMany<double, 2>(Normalize2D, 1, Constant(1e30), Constant(0.0))[0][0]), 0.9999999999999999);
	// A NaN never counts as zero length.
	const auto NaN3 = CallMany<float, 3>(Normalize3F, 1, Constant(std::numeric_limits<float>::quiet_NaN()), Constant(0.0f), Constant(0.0f));
	EXPECT_TRUE(std::isnan(NaN3[0][0]) && std::isnan(NaN3[1][0]) && std::isnan(NaN3[2][0]));
}

TEST_P(FVectorKernelTest, SlopeWorkedValues)
{
	const float Inf = std::numeric_limits<float>::infinity();
	const float P64 = std::ldexp(1.0f, 64);
	// Exactly 0, 90 and 180 in single precision, whatever the other coefficients of the arc sine.
	const auto Slope3F = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_NormalToSlope_3D_Float);
	// X, Y, Z and Expected are read by column. The pair 2^64 and 2^64 - 2^40 straddles overflow:
	// the first has an infinite squared length, so its Z scales to 0 and gives 90; the second, the
	// next float below, still squares to a finite value and gives 0.
	const std::vector<float> X = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, std::ldexp(1.0f, -75), std::ldexp(1.0f, -74), 0, 0, Inf};
	const std::vector<float> Y = {0, 0, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0, 0, 0, 0};
	const std::vector<float> Z = {1, 5, 0, -0.0f, -1, 0, 0, P64, -P64, P64 - std::ldexp(1.0f, 40), 0, 0, 1e-30f, 1e-20f, 1};
	const std::vector<float> Slopes = Call<float>(Slope3F, int32(X.size()), Varying(X), Varying(Y), Varying(Z));
	const float Expected[] = {0, 0, 0, 0, 180, 90, 90, 90, 90, 0, 0, 90, 0, -1, 90};
	for (size_t Index = 0; Index < X.size(); Index++)
	{
		// Real slopes run from 0 to 180, so -1 can serve as the marker for an expected NaN.
		if (Expected[Index] < 0)
		{
			// A subnormal squared length normalises past 1: the out-of-range NaN.
			EXPECT_EQ(BitsOf(Slopes[Index]), 0x7FC00000u) << Index;
		}
		else
		{
			EXPECT_EQ(Slopes[Index], Expected[Index]) << "(" << X[Index] << ", " << Y[Index] << ", " << Z[Index] << ")";
		}
	}
	const auto Slope2F = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_NormalToSlope_2D_Float);
	const std::vector<float> Flat = Call<float>(Slope2F, 3, Varying<float>({0, 1, -1}), Constant(0.0f));
	EXPECT_EQ(Flat[0], 0.0f);
	// The 2D form implies Z = 1, so gradients of 1 and -1 must match the 3D normal (1, 0, 1)
	// exactly; comparing the kernels avoids a rounded constant.
	const float Diagonal = Call<float>(Slope3F, 1, Constant(1.0f), Constant(0.0f), Constant(1.0f))[0];
	EXPECT_EQ(Flat[1], Diagonal);
	EXPECT_EQ(Flat[2], Diagonal);
	// The squared length is infinite, so the scale is 0 and Z becomes inf * 0, a NaN. In the next
	// check infinity is only in X, so the normalised Z is a plain 0 and the slope is 90.
	EXPECT_TRUE(std::isnan(Call<float>(Slope3F, 1, Constant(0.0f), Constant(0.0f), Constant(Inf))[0]));
	EXPECT_EQ(Call<float>(Slope2F, 1, Constant(Inf), Constant(0.0f))[0], 90.0f);

	// Double: the single-precision half pi and degree factor keep it off 0, 90 and 180.
	const auto Slope3D = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_NormalToSlope_3D_Double);
	// The second column is the zero vector, which counts as straight up and matches the first. In
	// the sixth, 2^512 squares to infinity, so Z scales to 0 and the slope equals that of a
	// horizontal normal.
	EXPECT_EQ(Call<double>(Slope3D, 7, Varying<double>({0, 0, 1, 0, 1, 0, 1}), Constant(0.0), Varying<double>({1, 0, 0, -1, 1, std::ldexp(1.0, 512), 0})),
		(std::vector<double>{2.5044780297539797e-06, 2.5044780297539797e-06, 89.999997562918, 179.99999262135796, 45.00000003369802, 89.999997562918, 89.999997562918}));
	EXPECT_EQ(Call<double>(VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_NormalToSlope_2D_Double), 1, Constant(0.0), Constant(0.0))[0], 2.5044780297539797e-06);
	// 1e-155 normalises to 1.0000000000000016, outside the domain of the arc sine.
	EXPECT_TRUE(std::isnan(Call<double>(Slope3D, 1, Constant(0.0), Constant(0.0), Constant(1e-155))[0]));
}

// The components a kernel never reads may be any record at all: an invalid address, any flag byte.
TEST_P(FVectorKernelTest, UnreadComponentsAreNeverTouched)
{
	// A low address that is normally unmapped, so a kernel that loads from it crashes instead of
	// passing unnoticed.
	const void* const Invalid = reinterpret_cast<const void*>(uintptr_t(16));
	for (const uint8 Flag : {uint8(0), uint8(0xFF)})
	{
		// Eleven elements are no multiple of 4 or 8, so a kernel working in blocks of those sizes
		// also has to handle a remainder. The checks at indices 8 and 10 fall past the first eight
		// elements.
		const std::vector<float> X = {3, 1, 0, 1, 3, 1, 0, 1, 3, 1, 0}, Y = {4, 0, 0, 1, 4, 0, 0, 1, 4, 0, 0};
		const int32 Num = int32(X.size());
		float LengthOut[11];
		const FVoxelInputBuffer LengthInputs[] = {{X.data(), 0}, {Y.data(), 0}, {Invalid, Flag}};
		void* const LengthOutputs[] = {LengthOut};
		// Calls the kernel on raw buffer records, because the Constant and Varying helpers take
		// values and could not describe a bad address.
		VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_LengthXY_3D_Float).Get(GetParam())(LengthInputs, LengthOutputs, Num);
		EXPECT_EQ(LengthOut[0], 5.0f);
		EXPECT_EQ(LengthOut[10], 0.0f);

		const std::vector<double> XD(X.begin(), X.end()), YD(Y.begin(), Y.end()), Zero(11, 0.0);
		double DistanceOut[11];
		// Records 2 and 5 are the Z of the first and second point. The first point is the origin,
		// so the expected distances are simply the lengths of (X, Y).
		const FVoxelInputBuffer DistanceInputs[] = {{Zero.data(), 0}, {Zero.data(), 0}, {Invalid, Flag}, {XD.data(), 0}, {YD.data(), 0}, {Invalid, Flag}};
		void* const DistanceOutputs[] = {DistanceOut};
		VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_Distance2D_3D_Double).Get(GetParam())(DistanceInputs, DistanceOutputs, Num);
		EXPECT_EQ(DistanceOut[0], 5.0);
		EXPECT_EQ(DistanceOut[8], 5.0);
	}
}

// Runs each test above once per target; GetParam() returns that target and KernelTargetName
// supplies the readable suffix.
INSTANTIATE_TEST_SUITE_P(Targets, FVectorKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
