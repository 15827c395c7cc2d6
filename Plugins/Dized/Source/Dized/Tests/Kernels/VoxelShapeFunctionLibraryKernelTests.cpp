/*
 * Checks the sphere and rounded-box distance kernels against scalar references and against
 * distances worked out by hand. Each input is a buffer that is either constant (one value for all
 * elements) or varying, and the tests cover mixtures of both. FInput owns the storage behind such
 * a buffer, while Sphere1 and Cube1 wrap a single evaluation with constant inputs. The references
 * work in double and narrow the result to float at the end, except where the box picks a minimum
 * or maximum in float.
 */
#include "Kernels/VoxelShapeFunctionLibraryKernels.h"
#include "WorldKernelTestUtilities.h"

using namespace VoxelKernels;

namespace
{
	template <bool bFused>
	double RefSumOfSquares(const double X, const double Y, const double Z)
	{
		// The sum starts from the rounded X * X and adds Y, then Z. Another order would round
		// differently and no longer match exactly.
		return RefMulAdd<bFused>(Z, Z, RefMulAdd<bFused>(Y, Y, X * X));
	}

	template <bool bFused>
	float RefSphere(const double X, const double Y, const double Z, const double R)
	{
		return float(std::sqrt(RefSumOfSquares<bFused>(X, Y, Z)) - R);
	}

	// A NaN gives 0 here because the comparison is false.
	double MaxZero(const double Value) { return Value > 0.0 ? Value : 0.0; }
	// Min and Max return B when either argument is NaN or both are equal, so the argument order in
	// the nested calls below matters.
	float Min(const float A, const float B) { return A < B ? A : B; }
	float Max(const float A, const float B) { return A > B ? A : B; }

	template <bool bFused>
	float RefCube(const double PX, const double PY, const double PZ, const double SX, const double SY, const double SZ, const double K)
	{
		// Half extents, with negative sizes counted as 0.
		const double HX = MaxZero(SX) * 0.5;
		const double HY = MaxZero(SY) * 0.5;
		const double HZ = MaxZero(SZ) * 0.5;
		// The smallest half extent is chosen among floats, then widened again; K is the fraction
		// of it used as the rounding radius R.
		const double M = double(Min(float(HX), Min(float(HY), float(HZ))));
		const double R = K * M;
		const double QX = (std::fabs(PX) - HX) + R;
		const double QY = (std::fabs(PY) - HY) + R;
		const double QZ = (std::fabs(PZ) - HZ) + R;
		// L is the distance outside the box shrunk by R, and N the negative depth inside it. For a
		// cube of size 1000 with K = 1 and P = (600, 600, 600), each Q is 600 - 500 + 500 = 600, L
		// is 1039.23 and N is 0, so the result is 539.23.
		const double L = std::sqrt(RefSumOfSquares<bFused>(MaxZero(QX), MaxZero(QY), MaxZero(QZ)));
		const double N = double(Min(0.0f, Max(float(QX), Max(float(QY), float(QZ)))));
		return float((L + N) - R);
	}

	const auto Sphere = VOXEL_TEST_KERNEL(VoxelShapeFunctionLibrary_MakeSphere);
	const auto Cube = VOXEL_TEST_KERNEL(VoxelShapeFunctionLibrary_MakeCube);

	// One input: constant (one value, at the end of its page) or varying.
	struct FInput
	{
		// Values must stay declared before Buffer: members are initialised in declaration order,
		// and Buffer takes its pointer from Values.
		TVoxelGuardedArray<double> Values;
		FVoxelDoubleBuffer Buffer;

		FInput(std::mt19937& Random, const int32 Num, const bool bConstant, const double Min, const double Max)
			: Values(TVoxelGuardedArray<double>::From(RandomDoubles(Random, bConstant ? 1 : Num, Min, Max)))
			, Buffer{bConstant, Values.GetData()}
		{
		}

		double operator[](const int32 Index) const { return Buffer.bIsConstant ? Values[0] : Values[Index]; }
	};

	class VoxelShapeFunctionLibraryKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		float Sphere1(const double X, const double Y, const double Z, const double R)
		{
			// The buffers point at this function's own parameters, which live until the call
			// returns.
			const FVoxelDoubleVectorBuffer Position{{true, &X}, {true, &Y}, {true, &Z}};
			const FVoxelDoubleBuffer Radius{true, &R};
			float Out = 0.0f;
			Sphere.Get(GetParam())(Position, Radius, &Out, 1);
			return Out;
		}

		float Cube1(const double X, const double Y, const double Z, const double SX, const double SY, const double SZ, const double K)
		{
			const FVoxelDoubleVectorBuffer Position{{true, &X}, {true, &Y}, {true, &Z}};
			const FVoxelDoubleVectorBuffer Size{{true, &SX}, {true, &SY}, {true, &SZ}};
			const FVoxelDoubleBuffer Roundness{true, &K};
			float Out = 0.0f;
			Cube.Get(GetParam())(Position, Size, Roundness, &Out, 1);
			return Out;
		}
	};
}

TEST_P(VoxelShapeFunctionLibraryKernelTest, WorkedDistances)
{
	EXPECT_EQ(Sphere1(3, 4, 0, 5), 0.0f);
	EXPECT_EQ(Sphere1(0, 0, 0, 1000), -1000.0f);
	EXPECT_EQ(Sphere1(3, 4, 0, 0), 5.0f);
	EXPECT_EQ(Sphere1(3, 4, 0, -2), 7.0f); // a negative radius is not clamped
	EXPECT_TRUE(std::isnan(Sphere1(std::nan(""), 4, 0, 5)));
	EXPECT_TRUE(std::isnan(Sphere1(3, 4, 0, std::nan(""))));

	struct FCase
	{
		double P[3];
		double S[3];
		double K;
		float Expected;
	};
	// Fourth from last row: half extents 500, 100, 500 give M = 100 and R = 50. Q is (-450, -50,
	// -450), so L = 0, N = -50 and the distance is -50 - 50 = -100.
	const FCase Cases[] = {
		{{0, 0, 0}, {1000, 1000, 1000}, 0, -500.0f},
		{{600, 0, 0}, {1000, 1000, 1000}, 0, 100.0f},
		{{-600, 0, 0}, {1000, 1000, 1000}, 0, 100.0f},
		{{600, 600, 0}, {1000, 1000, 1000}, 0, 141.42136f},
		{{600, 600, 600}, {1000, 1000, 1000}, 0, 173.20508f},
		{{0, 0, 0}, {1000, 1000, 1000}, 1, -500.0f}, // Roundness 1: a sphere of radius 500
		{{1000, 0, 0}, {1000, 1000, 1000}, 1, 500.0f},
		{{600, 600, 600}, {1000, 1000, 1000}, 1, 539.23047f},
		{{0, 0, 0}, {1000, 200, 1000}, 0.5, -100.0f}, // rounding radius 50 of the smallest half extent
		{{0, 0, 0}, {-1000, 1000, 1000}, 0, 0.0f}, // a negative size counts as 0
		{{10, 0, 0}, {-1000, 1000, 1000}, 0, 10.0f},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_NEAR(Cube1(Case.P[0], Case.P[1], Case.P[2], Case.S[0], Case.S[1], Case.S[2], Case.K), Case.Expected, 1e-4f)
			<< Case.P[0] << " " << Case.P[1] << " " << Case.P[2] << " size " << Case.S[0] << " roundness " << Case.K;
	}
}

TEST_P(VoxelShapeFunctionLibraryKernelTest, EveryConstantCombinationMatchesReference)
{
	std::mt19937 Random(17);
	for (const int32 Num : KernelTestCounts(Lanes()))
	{
		const int32 N = std::max(Num, 0);
		// Bit i of Constants makes input i constant: X, Y, Z, then radius or size X, Y, Z, roundness.
		for (uint32 Constants = 0; Constants < 128; Constants += (Num > 20 ? 37 : 5))
		{
			// Mask 37 has bits 0, 2 and 5 set, so X, Z and size Z are constant. Counts above 20
			// try only the masks 0, 37, 74 and 111; smaller ones step by 5.
			const auto IsConstant = [&](const int32 Input) { return (Constants >> Input & 1) != 0; };
			FInput X(Random, N, IsConstant(0), -1500, 1500);
			FInput Y(Random, N, IsConstant(1), -1500, 1500);
			FInput Z(Random, N, IsConstant(2), -1500, 1500);
			// This input is both the sphere's radius and the box's size X. Its range dips below
			// zero because the sphere uses a negative value as it is and the box clamps it.
			FInput SX(Random, N, IsConstant(3), -100, 2000);
			FInput SY(Random, N, IsConstant(4), 0, 2000);
			FInput SZ(Random, N, IsConstant(5), 0, 2000);
			FInput K(Random, N, IsConstant(6), 0, 1);
			const FVoxelDoubleVectorBuffer Position{X.Buffer, Y.Buffer, Z.Buffer};
			const FVoxelDoubleVectorBuffer Size{SX.Buffer, SY.Buffer, SZ.Buffer};

			TVoxelGuardedArray<float> Out(N);
			if (N == 0)
			{
				Out.MakeReadOnly();
			}
			std::vector<float> Expected(static_cast<size_t>(N));
			Sphere.Get(GetParam())(Position, SX.Buffer, Out.GetData(), Num);
			for (int32 Index = 0; Index < N; Index++)
			{
				Expected[size_t(Index)] = IsFused() ? RefSphere<true>(X[Index], Y[Index], Z[Index], SX[Index]) : RefSphere<false>(X[Index], Y[Index], Z[Index], SX[Index]);
			}
			ExpectKernelArraysMatch(Out.GetData(), Expected.data(), N, 0, "Sphere");

			// Writes over the sphere results in Out, so they have to be compared first.
			Cube.Get(GetParam())(Position, Size, K.Buffer, Out.GetData(), Num);
			for (int32 Index = 0; Index < N; Index++)
			{
				Expected[size_t(Index)] = IsFused()
					? RefCube<true>(X[Index], Y[Index], Z[Index], SX[Index], SY[Index], SZ[Index], K[Index])
					: RefCube<false>(X[Index], Y[Index], Z[Index], SX[Index], SY[Index], SZ[Index], K[Index]);
			}
			ExpectKernelArraysMatch(Out.GetData(), Expected.data(), N, 0, "Cube");
		}
	}
}

TEST_P(VoxelShapeFunctionLibraryKernelTest, ConstantFlagTestsBitZeroOnly)
{
	// A flag byte of 2 is "not constant": the kernel must read the second element.
	const double Xs[] = {3.0, 6.0};
	const double Zero = 0.0;
	const double Radius = 0.0;
	FVoxelDoubleBuffer X{false, Xs};
	const uint8 Two = 2;
	// Assigning 2 to a bool would store true, so the byte is copied in. Bit zero of 2 is clear; a
	// kernel testing for nonzero would return 3 for both elements.
	std::memcpy(&X.bIsConstant, &Two, 1);
	const FVoxelDoubleVectorBuffer Position{X, {true, &Zero}, {true, &Zero}};
	float Out[2] = {};
	Sphere.Get(GetParam())(Position, {true, &Radius}, Out, 2);
	EXPECT_EQ(Out[0], 3.0f);
	EXPECT_EQ(Out[1], 6.0f);
}

INSTANTIATE_TEST_SUITE_P(AllTargets, VoxelShapeFunctionLibraryKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
