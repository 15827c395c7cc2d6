#include "TextureKernelReference.h"
#include "Kernels/VoxelTextureFunctionLibraryKernels.h"

using namespace TextureReference;

namespace
{
	template <typename T>
	float Normalize(const float Value)
	{
		if constexpr (sizeof(T) == 1)
		{
			return Value / 255.0f;
		}
		else if constexpr (sizeof(T) == 2)
		{
			return Value / 65535.0f;
		}
		else
		{
			return Value;
		}
	}

	// One call of a kernel, sample by sample; Lanes sets the groups in which bicubic picks its order.
	template <bool bFused, typename T>
	std::vector<float> Reference(const EFilter Filter, const T* Data, const float* PositionX, const float* PositionY, const bool bConstantX,
		const bool bConstantY, const int32 Num, const float Scale, const int32 SizeX, const int32 SizeY, const int32 Lanes)
	{
		std::vector<float> Out(size_t(std::max(Num, 0)));
		if (SizeX <= 0 || SizeY <= 0)
		{
			std::fill(Out.begin(), Out.end(), std::numeric_limits<float>::quiet_NaN());
			return Out;
		}
		const FSetup S = Setup(Scale, SizeX, SizeY);
		auto Texel = [&](const int32 X, const int32 Y) { return float(Data[X + SizeX * Y]); };
		// Every stencil first: a bicubic sample's order depends on the rest of its group.
		const FSamplePoints Points = SamplePoints(S, PositionX, PositionY, bConstantX, bConstantY, Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			const auto [U, V] = Points.Coordinates[size_t(Index)];
			const bool bInteriorGroup = Filter == EFilter::Bicubic && GroupIsInterior(Points.Stencils, Index, Lanes);
			Out[size_t(Index)] = Normalize<T>(FilterSample<bFused>(Filter, S, U, V, Points.Stencils[size_t(Index)], bInteriorGroup, Texel));
		}
		return Out;
	}

	template <typename T>
	using TTextureKernel = void(float*, const T*, const float*, const float*, bool, bool, int32, float, int32, int32);

	template <typename T>
	struct TFilterKernels
	{
		EFilter Filter;
		TVoxelKernel<TTextureKernel<T>> Kernel;
	};

	const TFilterKernels<uint8> Uint8Kernels[] = {
		{EFilter::Nearest, VOXEL_TEST_KERNEL(VoxelTextureFunctionLibrary_SampleNearest_uint8)},
		{EFilter::Bilinear, VOXEL_TEST_KERNEL(VoxelTextureFunctionLibrary_SampleBilinear_uint8)},
		{EFilter::Bicubic, VOXEL_TEST_KERNEL(VoxelTextureFunctionLibrary_SampleBicubic_uint8)},
	};
	const TFilterKernels<uint16> Uint16Kernels[] = {
		{EFilter::Nearest, VOXEL_TEST_KERNEL(VoxelTextureFunctionLibrary_SampleNearest_uint16)},
		{EFilter::Bilinear, VOXEL_TEST_KERNEL(VoxelTextureFunctionLibrary_SampleBilinear_uint16)},
		{EFilter::Bicubic, VOXEL_TEST_KERNEL(VoxelTextureFunctionLibrary_SampleBicubic_uint16)},
	};
	const TFilterKernels<float> FloatKernels[] = {
		{EFilter::Nearest, VOXEL_TEST_KERNEL(VoxelTextureFunctionLibrary_SampleNearest_float)},
		{EFilter::Bilinear, VOXEL_TEST_KERNEL(VoxelTextureFunctionLibrary_SampleBilinear_float)},
		{EFilter::Bicubic, VOXEL_TEST_KERNEL(VoxelTextureFunctionLibrary_SampleBicubic_float)},
	};

	template <typename T>
	const TVoxelKernel<TTextureKernel<T>>& KernelOf(const EFilter Filter)
	{
		if constexpr (sizeof(T) == 1)
		{
			return Uint8Kernels[int32(Filter)].Kernel;
		}
		else if constexpr (sizeof(T) == 2)
		{
			return Uint16Kernels[int32(Filter)].Kernel;
		}
		else
		{
			return FloatKernels[int32(Filter)].Kernel;
		}
	}

	template <typename T>
	std::vector<T> RandomTexels(std::mt19937& Random, const int32 Num)
	{
		std::vector<T> Texels(static_cast<size_t>(Num));
		for (T& Texel : Texels)
		{
			if constexpr (std::is_same_v<T, float>)
			{
				Texel = std::uniform_real_distribution<float>(-10.0f, 10.0f)(Random);
			}
			else
			{
				Texel = T(Random());
			}
		}
		return Texels;
	}

	class VoxelTextureFunctionLibraryKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		template <typename T>
		std::vector<float> Run(const EFilter Filter, const std::vector<T>& Texels, const std::vector<float>& X, const std::vector<float>& Y,
			const float Scale, const int32 SizeX, const int32 SizeY)
		{
			auto Data = TVoxelGuardedArray<T>::From(Texels);
			auto PX = TVoxelGuardedArray<float>::From(X);
			auto PY = TVoxelGuardedArray<float>::From(Y);
			TVoxelGuardedArray<float> Out(int32(X.size()));
			KernelOf<T>(Filter).Get(GetParam())(Out.GetData(), Data.GetData(), PX.GetData(), PY.GetData(), false, false, int32(X.size()), Scale, SizeX, SizeY);
			return std::vector<float>(Out.GetData(), Out.GetData() + X.size());
		}

		template <typename T>
		void CompareWithReference(std::mt19937& Random, const int32 SizeX, const int32 SizeY)
		{
			const std::vector<T> Texels = RandomTexels<T>(Random, SizeX * SizeY);
			auto Data = TVoxelGuardedArray<T>::From(Texels);
			const float Scale = 16.0f;
			int32 Batch = 0;
			for (const int32 Num : KernelTestCounts(Lanes()))
			{
				const int32 N = std::max(Num, 0);
				ForEachPositionBatch(Random, Num, Scale, Batch, [&](const int32 Flags, const bool bConstantX, const bool bConstantY, const TVoxelGuardedArray<float>& PX, const TVoxelGuardedArray<float>& PY)
				{
					for (const EFilter Filter : {EFilter::Nearest, EFilter::Bilinear, EFilter::Bicubic})
					{
						TVoxelGuardedArray<float> Out(N);
						KernelOf<T>(Filter).Get(GetParam())(Out.GetData(), Data.GetData(), PX.GetData(), PY.GetData(), bConstantX, bConstantY, Num, Scale, SizeX, SizeY);
						const std::vector<float> Expected = IsFused()
							? Reference<true>(Filter, Texels.data(), PX.GetData(), PY.GetData(), bConstantX, bConstantY, Num, Scale, SizeX, SizeY, Lanes())
							: Reference<false>(Filter, Texels.data(), PX.GetData(), PY.GetData(), bConstantX, bConstantY, Num, Scale, SizeX, SizeY, Lanes());
						SCOPED_TRACE(testing::Message() << "filter " << int32(Filter) << ", size " << SizeX << " x " << SizeY << ", Num " << Num << ", flags " << Flags);
						ExpectKernelArraysMatch(Out.GetData(), Expected.data(), N, 0, "OutValue");
					}
				});
			}
		}
	};
}

INSTANTIATE_TEST_SUITE_P(Targets, VoxelTextureFunctionLibraryKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);

TEST_P(VoxelTextureFunctionLibraryKernelTest, EveryFilterAndTexelTypeMatchesReference)
{
	std::mt19937 Random(71);
	const std::pair<int32, int32> Sizes[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {8, 8}, {16, 8}, {6, 5}, {8, 6}, {1, 4}};
	for (const auto& [SizeX, SizeY] : Sizes)
	{
		CompareWithReference<uint8>(Random, SizeX, SizeY);
		CompareWithReference<uint16>(Random, SizeX, SizeY);
		CompareWithReference<float>(Random, SizeX, SizeY);
	}
}

TEST_P(VoxelTextureFunctionLibraryKernelTest, NearestAddressing)
{
	// Texel i of a width-8 row (or any width) holds i, so the result names the column read.
	struct FCase
	{
		int32 SizeX;
		int32 SizeY;
		float Scale;
		float X;
		float Column;
	};
	const FCase Cases[] = {
		{8, 8, 8.0f, 0.5f, 0},   // ties to even
		{8, 8, 8.0f, 1.5f, 2},
		{8, 8, 8.0f, 2.5f, 2},
		{8, 8, 8.0f, -0.5f, 0},
		{8, 8, 8.0f, -1.5f, 6},  // -2 wraps by the mask
		{8, 8, 8.0f, 7.5f, 0},   // rounds to 8, the first column again
		{8, 8, 8.0f, 6.5f, 6},
		{3, 3, 3.0f, -1.0f, 2},  // remainder form
		{3, 3, 3.0f, -4.0f, 2},
		{3, 3, 3.0f, 7.0f, 1},
		{3, 3, 3.0f, -3.0f, 0},
		{4, 3, 4.0f, -1.0f, 3},  // one axis not a power of two: remainders on both, same columns
		{10, 1, 3.0f, 0.45f, 1}, // factor 3.3333333 first: 1.4999999, not 1.5
		{4, 4, -4.0f, 1.0f, 3},  // a negative scale mirrors
		{8, 8, 8.0f, std::nanf(""), 0}, // -2^31 on a power-of-two axis
		{3, 3, 3.0f, std::nanf(""), 1}, // (S - 2^31 mod S) mod S
		{5, 5, 5.0f, 3.0e9f, 2},
		{8, 8, 0.0f, 5.0f, 0},   // Scale 0: infinite coordinate, -2^31
		{3, 3, 0.0f, 0.0f, 1},   // Scale 0 at position 0: NaN
	};
	for (const FCase& Case : Cases)
	{
		std::vector<float> Texels(size_t(Case.SizeX * Case.SizeY));
		for (int32 Index = 0; Index < int32(Texels.size()); Index++)
		{
			Texels[size_t(Index)] = float(Index % Case.SizeX);
		}
		const std::vector<float> Out = Run<float>(EFilter::Nearest, Texels, {Case.X}, {0.0f}, Case.Scale, Case.SizeX, Case.SizeY);
		EXPECT_EQ(Out[0], Case.Column) << Case.SizeX << " x " << Case.SizeY << ", Scale " << Case.Scale << ", X " << Case.X;
	}
}

TEST_P(VoxelTextureFunctionLibraryKernelTest, TexelValues)
{
	// True quotients, not products by a reciprocal; float texels pass bit for bit.
	const std::vector<float> Origin = {0.0f};
	EXPECT_EQ(Run<uint8>(EFilter::Nearest, {3}, Origin, Origin, 1.0f, 1, 1)[0], 0.0117647061f);
	EXPECT_EQ(Run<uint8>(EFilter::Nearest, {255}, Origin, Origin, 1.0f, 1, 1)[0], 1.0f);
	EXPECT_EQ(Run<uint16>(EFilter::Nearest, {65535}, Origin, Origin, 1.0f, 1, 1)[0], 1.0f);
	EXPECT_EQ(Run<uint16>(EFilter::Nearest, {32768}, Origin, Origin, 1.0f, 1, 1)[0], 32768.0f / 65535.0f);
	for (const uint32 Bits : {0x7FC12345u, 0x80000000u, 0xFFFFFFFFu, 0x00000001u})
	{
		const float Texel = FloatFromBits(Bits);
		EXPECT_EQ(BitsOf32(Run<float>(EFilter::Nearest, {Texel}, Origin, Origin, 1.0f, 1, 1)[0]), Bits);
	}

	// Bilinear on an 8-bit 2 x 2 of rows (0, 255), factor 1: exactly 0.25 on either side of column 0.
	const std::vector<uint8> Ramp = {0, 255, 0, 255};
	const std::vector<float> Out = Run<uint8>(EFilter::Bilinear, Ramp, {0.25f, -0.25f, -1e-9f}, {0.0f, 0.0f, 0.0f}, 2.0f, 2, 2);
	EXPECT_EQ(Out[0], 0.25f);
	EXPECT_EQ(Out[1], 0.25f);
	EXPECT_EQ(Out[2], 0.0f); // weight rounds to 1: column 0 exactly
	EXPECT_EQ(Run<uint8>(EFilter::Bilinear, {10, 20, 30}, {2.5f}, {0.0f}, 3.0f, 3, 1)[0], 20.0f / 255.0f);
	EXPECT_EQ(Run<uint8>(EFilter::Bilinear, {10, 20, 30, 40}, {-0.25f}, {0.0f}, 4.0f, 4, 1)[0], 17.5f / 255.0f);

	// Bicubic is not clamped: 0, 1, 1, 0 at 1.5 overshoots to 1.125 (every row wraps onto row 0).
	EXPECT_EQ(Run<float>(EFilter::Bicubic, {0.0f, 1.0f, 1.0f, 0.0f}, {1.5f}, {0.0f}, 4.0f, 4, 1)[0], 1.125f);
	// Wrap across the edge: columns 5, 0, 1, 2 of c + 6 r.
	std::vector<float> Ramp65(30);
	for (int32 Index = 0; Index < 30; Index++)
	{
		Ramp65[size_t(Index)] = float(Index % 6 + 6 * (Index / 6));
	}
	EXPECT_EQ(Run<float>(EFilter::Bicubic, Ramp65, {0.5f}, {0.0f}, 6.0f, 6, 5)[0], 0.125f);
	// A finite coordinate of 2^31 or more takes the centre column 2^31 mod 3 = 2.
	EXPECT_EQ(Run<float>(EFilter::Bicubic, {0.0f, 1.0f, 2.0f}, {3.0e9f}, {0.0f}, 3.0f, 3, 1)[0], 2.0f);
	EXPECT_EQ(Run<float>(EFilter::Bicubic, {5.0f, 1.0f, 2.0f, 3.0f}, {3.0e9f}, {0.0f}, 4.0f, 4, 1)[0], 5.0f);
	// NaN and Scale 0 give NaN from the filters.
	EXPECT_TRUE(std::isnan(Run<uint8>(EFilter::Bicubic, Ramp, {1.0f}, {0.0f}, 0.0f, 2, 2)[0]));
	EXPECT_TRUE(std::isnan(Run<uint8>(EFilter::Bilinear, Ramp, {std::nanf("")}, {0.0f}, 2.0f, 2, 2)[0]));
}

TEST_P(VoxelTextureFunctionLibraryKernelTest, BicubicOrderIsChosenPerGroup)
{
	// Column 2 of an 8 x 8 texture at 255: u = 3.5 undershoots to -0.0625. At v = 1.3 the interior order
	// rounds to -0.0624999925, so a group in which one sample sits at the border (v = -0.5) is all -0.0625.
	std::vector<uint8> Texels(64);
	for (int32 Index = 0; Index < 64; Index++)
	{
		Texels[size_t(Index)] = Index % 8 == 2 ? 255 : 0;
	}
	std::vector<float> X(8, 3.5f);
	std::vector<float> Y(8, 1.3f);
	Y[7] = -0.5f;
	const std::vector<float> Out = Run<uint8>(EFilter::Bicubic, Texels, X, Y, 8.0f, 8, 8);
	for (int32 Index = 0; Index < 7; Index++)
	{
		const bool bInteriorGroup = Lanes() == 4 && Index < 4;
		if (!IsFused())
		{
			EXPECT_EQ(Out[size_t(Index)], bInteriorGroup ? -0.0624999925f : -0.0625f) << Index;
		}
		else
		{
			EXPECT_NEAR(Out[size_t(Index)], -0.0625f, 1e-7f) << Index;
		}
	}
}

TEST_P(VoxelTextureFunctionLibraryKernelTest, EmptyTextureReadsNothingAndGivesNaN)
{
	// The texel pointer is an inaccessible page: a size of 0 or less must not reach the wrap.
	TVoxelGuardedArray<uint8> NoTexels(0);
	const float Positions[] = {0.0f, 1.0f, 2.5f, -3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f};
	for (const auto& [SizeX, SizeY] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-4, 4}, std::pair{0, 0}})
	{
		for (const auto& Entry : Uint8Kernels)
		{
			TVoxelGuardedArray<float> Out(9);
			Entry.Kernel.Get(GetParam())(Out.GetData(), NoTexels.GetData(), Positions, Positions, false, false, 9, 8.0f, SizeX, SizeY);
			for (int32 Index = 0; Index < 9; Index++)
			{
				EXPECT_TRUE(std::isnan(Out[Index])) << Entry.Kernel.Name << " " << SizeX << " x " << SizeY;
			}
		}
	}
}
