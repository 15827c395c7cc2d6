// The shared kernel trigonometry, called directly in its SSE4 form: the kernels reach only part of its
// domain (no kernel takes an arc sine beyond +-1), so its own rules are checked here. Only the small
// wrappers below are built for that target; the tests themselves keep the baseline flags, so nothing
// the compiler instantiates for them can carry SSE4 code into other files.
#include "CoreTypes.h"
#include "Kernels/VoxelKernelTestUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse4.2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse4.2,popcnt")
#endif
#define VOXEL_KERNEL_TARGET 1
#define VOXEL_KERNEL_SUFFIX _sse4
#include "Kernels/VoxelKernelTrigonometry.h"

namespace
{
	using namespace VoxelKernels_SSE4;

	__attribute__((noinline)) float Sin(const float X)
	{
		return SinCos(Splat(X)).Sin[0];
	}

	__attribute__((noinline)) float Cos(const float X)
	{
		return SinCos(Splat(X)).Cos[0];
	}

	__attribute__((noinline)) float ArcSine(const float X)
	{
		return Asin(Splat(X))[0];
	}

	__attribute__((noinline)) float ArcTangent(const float Y, const float X)
	{
		return Atan2(Splat(Y), Splat(X))[0];
	}

	__attribute__((noinline)) float EulerArcTangent(const float Y, const float X)
	{
		return EulerAtan2(Splat(Y), Splat(X))[0];
	}
}

#undef VOXEL_KERNEL_TARGET
#undef VOXEL_KERNEL_SUFFIX
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace
{
	bool HasTarget()
	{
		return IsKernelTargetSupported(EVoxelKernelTarget::Sse4);
	}
}

TEST(KernelTrigonometryTest, SpecialArguments)
{
	if (!HasTarget())
	{
		KAVRI_SKIP_WITHOUT_CPU_FEATURES(GetKernelTargetInfo(EVoxelKernelTarget::Sse4).Features) << ", which the sse4 variant needs";
	}
	const float HalfPi = 1.5707964f;
	EXPECT_EQ(Sin(HalfPi), 1.0f); // the reduction leaves exactly 0
	EXPECT_EQ(BitsOf(Cos(HalfPi)), 0x80000000u);
	EXPECT_EQ(BitsOf(Sin(0.0f)), 0u);
	EXPECT_EQ(Cos(0.0f), 1.0f);
	EXPECT_TRUE(std::isnan(Sin(std::numeric_limits<float>::infinity())));
	EXPECT_TRUE(std::isnan(Cos(std::numeric_limits<float>::quiet_NaN())));

	EXPECT_EQ(ArcTangent(0.0f, -1.0f), 3.1415927f);
	EXPECT_EQ(ArcTangent(-0.0f, -1.0f), 3.1415927f); // never -pi
	EXPECT_TRUE(std::isnan(ArcTangent(0.0f, 0.0f)));
	EXPECT_EQ(ArcTangent(1.0f, 0.0f), HalfPi);
	EXPECT_EQ(ArcTangent(1.0f, -0.0f), -HalfPi);
	// The Euler extraction alone takes (0, 0) as 0.
	EXPECT_EQ(EulerArcTangent(-0.0f, 0.0f), 0.0f);

	EXPECT_EQ(BitsOf(ArcSine(-0.0f)), 0u);
	EXPECT_EQ(ArcSine(1.0f), HalfPi);
	EXPECT_EQ(BitsOf(ArcSine(1.5f)), 0x7FC00000u);
	EXPECT_EQ(BitsOf(ArcSine(-1.0000001f)), 0x7FC00000u);
	EXPECT_EQ(ArcSine(2e-8f), 0.0f);
}

TEST(KernelTrigonometryTest, AccuracyOverTheirRanges)
{
	if (!HasTarget())
	{
		KAVRI_SKIP_WITHOUT_CPU_FEATURES(GetKernelTargetInfo(EVoxelKernelTarget::Sse4).Features) << ", which the sse4 variant needs";
	}
	double WorstSin = 0, WorstAsin = 0, WorstAtan = 0;
	for (int32 Step = -100000; Step <= 100000; Step++)
	{
		const float X = float(Step) * (3.1415927f / 100000.0f);
		WorstSin = std::max(WorstSin, std::fabs(double(Sin(X)) - std::sin(double(X))));
		WorstSin = std::max(WorstSin, std::fabs(double(Cos(X)) - std::cos(double(X))));
		const float S = float(Step) / 100000.0f;
		WorstAsin = std::max(WorstAsin, std::fabs(double(ArcSine(S)) - std::asin(double(S))));
		const float Y = std::sin(X) * 3.0f;
		const float XX = std::cos(X * 1.37f) * 2.0f;
		WorstAtan = std::max(WorstAtan, std::fabs(double(ArcTangent(Y, XX)) - std::atan2(double(Y), double(XX))));
	}
	EXPECT_LT(WorstSin, 2.5e-7);
	EXPECT_LT(WorstAsin, 2.5e-7);
	EXPECT_LT(WorstAtan, 4e-7);
}
