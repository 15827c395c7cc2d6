/*
 * Checks the lattice noise, cellular noise and seed-mixing kernels bit by bit or to a small
 * tolerance, on each kernel target. Worked values pin down the scalar reference and the kernels;
 * the differential tests then compare the two over generated inputs, counts and constant flags. A
 * kernel divides the position by the feature scale, evaluates a base noise and multiplies by the
 * amplitude, and it takes its inputs as untyped buffers whose order the helpers here must
 * reproduce. Expected bits depend on how a target fuses multiply-adds, so many rows apply to some
 * variants alone. The entry-point tests overwrite a cached processor level that later calls share,
 * and must put it back.
 */
#include "Kernels/VoxelComputeNodeNoiseKernels.h"
#include "Kernels/VoxelKernelDispatch.h"
#include "VoxelComputeNodeKernelTest.h"
#include "References/VoxelNoiseReference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <thread>

// Makes this kernel file's cached processor level visible here, so that the entry-point tests near
// the end can read and replace it.
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelComputeNodeNoise)

using VoxelKernelReference::FromBits;
namespace Ref = VoxelNoiseReference;

namespace
{
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const float Infinity = std::numeric_limits<float>::infinity();

	// The placements each target's noises fuse with; the entry point follows this machine's variant.
	Ref::FFusing FusingOf(const EVoxelKernelTarget Target)
	{
		switch (ResolveKernelTarget(Target))
		{
		// The three results line up with the three Expected columns of the compute-node rows:
		// unfused, AVX2, AVX-512.
		case EVoxelKernelTarget::Avx512Skx: return Ref::UniformFusing;
		case EVoxelKernelTarget::Avx2: return Ref::LayeredFusing;
		default: return Ref::Unfused;
		}
	}

	// Pairs a kernel with the scalar function it has to match and with the facts needed to lay out
	// its inputs.
	struct FNoiseKernelInfo
	{
		const char* Name;
		TVoxelKernel<FComputeNodeKernel> Kernel;
		// Also places the later inputs: after the position come the amplitude at index Dimensions
		// and the feature scale at Dimensions + 1.
		int32 Dimensions;
		// Adds a jitter input between the feature scale and the seed, which moves the seed one
		// place on.
		bool bCellular;
		// The base at the scaled position; Jitter is ignored by the non-cellular ones.
		float (*Base)(const Ref::FFusing& F, uint32 Seed, const float* P, float Jitter);
	};

	// The tests name kernels by their position in this table, through bare numbers and an enum, so
	// the order is fixed: 4 is 2D simplex, 6 and 7 are cellular. Index is not checked.
	const FNoiseKernelInfo& NoiseKernel(const int32 Index)
	{
		static const FNoiseKernelInfo Kernels[] = {
			{"ValueNoise2D", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_ValueNoise2D), 2, false,
				[](const Ref::FFusing& F, uint32 S, const float* P, float) { return Ref::Value2D(F, S, P[0], P[1]); }},
			{"ValueNoise3D", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_ValueNoise3D), 3, false,
				[](const Ref::FFusing& F, uint32 S, const float* P, float) { return Ref::Value3D(F, S, P[0], P[1], P[2]); }},
			{"PerlinNoise2D", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_PerlinNoise2D), 2, false,
				[](const Ref::FFusing& F, uint32 S, const float* P, float) { return Ref::Perlin2D(F, S, P[0], P[1]); }},
			{"PerlinNoise3D", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_PerlinNoise3D), 3, false,
				[](const Ref::FFusing& F, uint32 S, const float* P, float) { return Ref::Perlin3D(F, S, P[0], P[1], P[2]); }},
			{"SimplexNoise2D", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_SimplexNoise2D), 2, false,
				[](const Ref::FFusing& F, uint32 S, const float* P, float) { return Ref::Simplex2D(F, S, P[0], P[1]); }},
			{"SimplexNoise3D", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_SimplexNoise3D), 3, false,
				[](const Ref::FFusing& F, uint32 S, const float* P, float) { return Ref::Simplex3D(F, S, P[0], P[1], P[2]); }},
			{"CellularNoise2D", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_CellularNoise2D), 2, true,
				[](const Ref::FFusing& F, uint32 S, const float* P, float J) { return Ref::Cellular2D(F, S, P[0], P[1], J); }},
			{"CellularNoise3D", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_CellularNoise3D), 3, true,
				[](const Ref::FFusing& F, uint32 S, const float* P, float J) { return Ref::Cellular3D(F, S, P[0], P[1], P[2], J); }},
		};
		return Kernels[Index];
	}
	// Must equal the length of the table above, since the loops use it as their bound.
	constexpr int32 NumNoiseKernels = 8;

	// Calls a noise kernel through the same untyped buffers as a compute node, for one position or
	// many, on the target under test.
	class FNoiseKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		// One element: the kernel's Value for a position, seed and the node's other inputs, all constant.
		float Noise(const FNoiseKernelInfo& Info, const uint32 Seed, const std::vector<float>& Position,
			const float FeatureScale = 1.0f, const float Amplitude = 1.0f, const float Jitter = 1.0f)
		{
			// A single seed is flagged constant by Evaluate, while the position goes in as a
			// per-element buffer of length 1.
			return Evaluate(Info, std::vector<uint32>{Seed}, {Position}, FeatureScale, Amplitude, Jitter)[0];
		}

		// Num = Positions.size() elements on guarded pages; the seeds are one per element or one constant.
		std::vector<float> Evaluate(const FNoiseKernelInfo& Info, const std::vector<uint32>& Seeds, const std::vector<std::vector<float>>& Positions,
			const float FeatureScale = 1.0f, const float Amplitude = 1.0f, const float Jitter = 1.0f)
		{
			const int32 Num = int32(Positions.size());
			std::vector<TVoxelGuardedArray<float>> Floats;
			// Inputs holds pointers into these arrays, so the vector must not reallocate while
			// they are added. At most three axes and three constants are pushed, which makes 6.
			Floats.reserve(8);
			std::vector<FVoxelInputBuffer> Inputs;
			for (int32 Axis = 0; Axis < Info.Dimensions; Axis++)
			{
				// Turns the list of positions into one array per axis. Components beyond the
				// kernel's dimensions are not read, so 3D positions can be handed to a 2D kernel.
				std::vector<float> Component;
				for (const std::vector<float>& Position : Positions)
				{
					Component.push_back(Position[Axis]);
				}
				Floats.push_back(TVoxelGuardedArray<float>::From(Component));
				Inputs.push_back({Floats.back().GetData(), 0});
			}
			// Amplitude comes before the feature scale, the reverse of this method's parameters.
			// Both are floats in untyped buffers, so no compiler error would reveal a swap.
			std::vector<float> Constants{Amplitude, FeatureScale};
			if (Info.bCellular)
			{
				Constants.push_back(Jitter);
			}
			for (const float Constant : Constants)
			{
				Floats.push_back(TVoxelGuardedArray<float>::From(std::vector<float>{Constant}));
				Inputs.push_back({Floats.back().GetData(), 1});
			}
			const TVoxelGuardedArray<uint32> SeedArray = TVoxelGuardedArray<uint32>::From(Seeds);
			// One seed is flagged as constant; otherwise Seeds needs an entry for each position.
			Inputs.push_back({SeedArray.GetData(), uint8(Seeds.size() == 1 ? 1 : 0)});
			TVoxelGuardedArray<float> Out(Num);
			void* const Outputs[] = {Out.GetData()};
			Info.Kernel.Get(GetParam())(Inputs.data(), Outputs, Num);
			return std::vector<float>(Out.GetData(), Out.GetData() + Num);
		}

		Ref::FFusing Fusing() const { return FusingOf(GetParam()); }
	};

	// The differential harness on a noise kernel whose inputs are floats but for the seed (input SeedInput),
	// which the harness generates as floats holding integers and the kernel gets as 32-bit words. Any NaN
	// matches any NaN.
	template <int32 NumIn, int32 NumOut>
	void CheckNoiseKernel(const char* Name, const TVoxelKernel<FComputeNodeKernel>& Kernel, const int32 SeedInput,
		std::function<void(const float* In, float* Out)> Reference, std::function<float(std::mt19937&, int32)> Generate, const EVoxelKernelTarget Target, const uint32 RandomSeed)
	{
		// The harness's own fused flag is dropped here: the noise references carry finer fusing
		// choices, which the callers capture in Reference.
		CheckElementwiseKernel(AnyNaN(NodeCases<float, float, NumIn, NumOut>(Name, Kernel,
			[Reference](bool, const float* In, float* Out) { Reference(In, Out); }, Generate, -1, SeedInput)), Target, RandomSeed);
	}

	// Seeds arrive as floats holding integers, small ones and ones spread over the whole 32-bit range.
	float SeedAsFloat(std::mt19937& Random)
	{
		// Small seeds run from -1000 to 999 and convert exactly. Large ones stay within about 1e9
		// either way, where floats can be 64 apart; the rounded value still fits an int32, so
		// kernel and reference convert it back to the same seed.
		return Random() % 2 ? float(int32(Random() % 2000) - 1000) : float(int32(Random() % 2000000000u) - 1000000000);
	}

	// A worked value: of the unfused variants only, or of all of them.
	struct FWorkedValue
	{
		int32 Kernel;
		uint32 Seed;
		std::vector<float> Position;
		// Kept as bits so that the comparison is exact and tells 0 from -0.
		uint32 Bits;
		// Rows worked out for the layered noise, whose unfused variants give exactly these bits.
		bool bUnfusedOnly = true;
	};

	// Lets a decimal fill a field of bits. Nine significant digits are enough to identify one
	// float, so such a row is as strict as a hexadecimal one.
	uint32 Bits32(const float Value)
	{
		return uint32(BitsOf(Value));
	}

	// Compares representations, not values: 0 and -0 differ, and a NaN would need the same bits.
	// The message prints both as numbers.
	void ExpectBits(const float Actual, const uint32 Expected, const std::string& What)
	{
		EXPECT_EQ(BitsOf(Actual), Expected) << What << ": got " << Actual << ", expected " << FromBits(Expected);
	}

	std::string Describe(const char* Name, const uint32 Seed, const std::vector<float>& Position)
	{
		// The seed is printed as signed, so uint32(-7) reads as -7.
		std::string Text = std::string(Name) + " seed " + std::to_string(int32(Seed)) + " at (";
		for (const float Component : Position)
		{
			Text += std::to_string(Component) + " ";
		}
		return Text + ")";
	}
}

// ---------------------------------------------------------------------------------------------------------------
// The lattice, through the reference the kernels are compared with

TEST(VoxelNoiseLattice, WorkedCornersGiveTheirHashesGradientsAndValues)
{
	// One corner of the lattice with its expected hash, gradient choice, gradient product and
	// value. An Offset[0] of 0 skips the check of Dot, and a NaN Value skips that of the value.
	struct FRow
	{
		uint32 Seed;
		int32 Corner[3];
		int32 Dimensions;
		uint32 Hash;
		uint32 Selector;
		float Offset[3];
		float Dot;
		float Value;
	};
	const FRow Rows[] = {
		{1, {0, 0, 0}, 2, 0x27D4EB2D, 4, {0.25f, 0.5f, 0}, 1.45710683f, 0.311185271f},
		{0, {1, 1, 0}, 2, 0xF8E6A934, 1, {0.25f, 0.5f, 0}, -0.103553414f, -0.376591831f},
		{12345, {-3, 7, 0}, 2, 0x92AA09BB, 7, {0.25f, -0.5f, 0}, 0.957106829f, -0.105689451f},
		{0, {1, 1, 1}, 3, 0xA6CAA70F, 10, {0.25f, 0.5f, -0.125f}, 0.625f, -0.0578376018f},
		{12345, {-3, 7, 2}, 3, 0x841D9A25, 14, {0.25f, -0.5f, 0.75f}, -0.75f, 0.701347649f},
		// Seed 0 at (1, 0): key 0x1DDE90C9, key^2 * multiplier 0x0E9A38BD; gradient (R, -1).
		{0, {1, 0, 0}, 2, 0x147BF655, 2, {1, 1, 0}, FromBits(0x401A827A) - 1.0f, 0.114081472f},
		{0, {0, 1, 0}, 2, 0x12C0D289, 0, {0, 0, 0}, 0.0f, 0.669675946f},
		{0, {0, 0, 1}, 3, 0x6C938343, 4, {0, 0, 0}, 0.0f, NaN},
	};
	for (const FRow& Row : Rows)
	{
		// Each coordinate is multiplied by its own prime in wrapping unsigned arithmetic, so
		// negative corners such as -3 are well defined. Seed 1 at the origin leaves the key at 1.
		uint32 Key = Row.Seed ^ uint32(Row.Corner[0]) * Ref::PrimeX ^ uint32(Row.Corner[1]) * Ref::PrimeY;
		// A third coordinate of 0 would leave the key unchanged, so a 2D corner has the same key
		// as the 3D corner at z = 0.
		if (Row.Dimensions == 3)
		{
			Key ^= uint32(Row.Corner[2]) * Ref::PrimeZ;
		}
		const uint32 Hash = Ref::LatticeHash(Key);
		EXPECT_EQ(Hash, Row.Hash) << Row.Seed;
		// The low three bits choose among 8 gradients in 2D, the low four among 16 cases in 3D.
		EXPECT_EQ(Ref::Selector(Hash) & (Row.Dimensions == 2 ? 7u : 15u), Row.Selector) << Row.Seed;
		// The fourth row has selector 10, whose product is y - z: 0.5 + 0.125 = 0.625.
		const float Dot = Row.Dimensions == 2 ? Ref::GradientDot2D(Ref::Unfused, Hash, Row.Offset[0], Row.Offset[1])
			: Ref::GradientDot3D(Hash, Row.Offset[0], Row.Offset[1], Row.Offset[2]);
		if (Row.Offset[0] != 0.0f)
		{
			EXPECT_EQ(Dot, Row.Dot) << Row.Seed;
		}
		if (!std::isnan(Row.Value))
		{
			EXPECT_EQ(Ref::LatticeValue(Key), Row.Value) << std::hex << Key;
		}
	}

	// Hash fields: (1, 0) seed 0 gives 63061 and 5243 in 2D, 597, 765 and 327 in 3D; seed 1 at the origin 813, 314, 637.
	EXPECT_EQ(0x147BF655u & 0xFFFF, 63061u);
	EXPECT_EQ(0x147BF655u >> 16, 5243u);
	// Places three 10-bit fields side by side in one decimal number, so a single comparison checks
	// them all: 597, 765 and 327 read as 597765327.
	EXPECT_EQ((0x147BF655u & 1023) * 1000000 + ((0x147BF655u >> 10) & 1023) * 1000 + ((0x147BF655u >> 20) & 1023), 597765327u);
	EXPECT_EQ((0x27D4EB2Du & 1023) * 1000000 + ((0x27D4EB2Du >> 10) & 1023) * 1000 + ((0x27D4EB2Du >> 20) & 1023), 813314637u);
}

// These are the symmetries of a square modulo 2^32: k and -k have the same square, and (k +
// 2^31)^2 adds 2^32 * k + 2^62, which vanishes. Corners whose keys are related in this way share a
// value.
TEST(VoxelNoiseLattice, ValuesIgnoreTheKeysSignAndBit31AndReachBothEnds)
{
	for (const uint32 Key : {0x12345678u, 0x6B13C7B5u, 0xDEADBEEFu, 1u})
	{
		const float Value = Ref::LatticeValue(Key);
		EXPECT_EQ(Ref::LatticeValue(0u - Key), Value);
		EXPECT_EQ(Ref::LatticeValue(Key ^ 0x80000000u), Value);
		EXPECT_EQ(Ref::LatticeValue((0u - Key) ^ 0x80000000u), Value);
	}
	// Compared as bits, since a plain comparison would also accept -0.
	EXPECT_EQ(BitsOf(Ref::LatticeValue(0)), 0u);
	EXPECT_EQ(Ref::LatticeValue(0x6B13C7B5u), 1.0f);
	EXPECT_EQ(Ref::LatticeValue(0x6845F3D5u), -1.0f);
}

// An x86 float-to-int conversion gives 0x80000000 for NaN and for values outside the int32 range,
// where a plain C++ cast is undefined. The reference has to reproduce that for the kernels to
// match it.
TEST(VoxelNoiseLattice, IndicesOfHugeAndNonFiniteCoordinatesAreIntMin)
{
	for (const float C : {3.0e9f, -3.0e9f, Infinity, -Infinity, NaN, 1e20f})
	{
		EXPECT_EQ(Ref::LatticeIndex(std::floor(C)), int32(0x80000000u)) << C;
		// An odd multiplier keeps 2^31 at 2^31 modulo 2^32, so such a coordinate changes just the
		// top bit of the key.
		EXPECT_EQ(uint32(Ref::LatticeIndex(std::floor(C))) * Ref::PrimeX, 0x80000000u);
	}
	EXPECT_EQ(Ref::LatticeIndex(std::floor(-1e-10f)), -1);
	// Just below a lattice line the fraction rounds up to exactly 1, so the interpolation has to
	// accept the closed range from 0 to 1.
	EXPECT_EQ(-1e-10f - std::floor(-1e-10f), 1.0f);
	EXPECT_EQ(Ref::LatticeIndex(std::floor(1e9f)), 1000000000);
	// The line after 2147483647 is reached by the wrapping addition, and is that of -2147483648.
	EXPECT_EQ(2147483647u * Ref::PrimeX + Ref::PrimeX, 0x80000000u * Ref::PrimeX);
	// 3D gradients 12 and 14 take v from x, 13 and 15 from z; the unpicked NaN offset stays out.
	const auto HashWithSelector = [](const uint32 Selector)
	{
		// Searches upwards for the first hash that gives the wanted selector. It needs a Selector
		// of at most 15, since the masked value cannot reach a larger one and the loop has no
		// other end.
		for (uint32 Hash = 0;; Hash++)
		{
			if ((Ref::Selector(Hash) & 15) == Selector)
			{
				return Hash;
			}
		}
	};
	// y + x = 3 + 2 = 5, and the next line is y - x = 1. A formula that multiplied the unused z by
	// 0 would give NaN here.
	EXPECT_EQ(Ref::GradientDot3D(HashWithSelector(12), 2.0f, 3.0f, NaN), 5.0f);
	EXPECT_EQ(Ref::GradientDot3D(HashWithSelector(14), 2.0f, 3.0f, NaN), 1.0f);
	EXPECT_EQ(Ref::GradientDot3D(HashWithSelector(13), NaN, 3.0f, 5.0f), 2.0f);
	// Selector 3 gives -x - y, and -0 - 0 is -0, which is why bits are compared.
	EXPECT_EQ(BitsOf(Ref::GradientDot3D(HashWithSelector(3), 0.0f, 0.0f, 1.0f)), 0x80000000u);
}

// ---------------------------------------------------------------------------------------------------------------
// The bases, through the compute-node kernels at feature scale 1 and amplitude 1 (which change no bit)

TEST_P(FNoiseKernelTest, BasesGiveTheWorkedValues)
{
	// Used as indices for NoiseKernel, so the names must follow the order of its table.
	enum { Value2, Value3, Perlin2, Perlin3, Simplex2, Simplex3, Cellular2, Cellular3 };
	const std::vector<FWorkedValue> Rows = {
		// Perlin 2D, seed 0 at (0.25, 0.5) and the other rows of the Perlin table.
		{Perlin2, 0, {0, 0}, 0x3DA22257},
		{Perlin2, 0, {0.25f, 0.5f}, 0x3E9D5A42},
		{Perlin2, 1, {0.25f, 0.5f}, 0x3E643586},
		{Perlin2, 12345, {-3.7f, 7.25f}, 0xBE67E239},
		{Perlin2, uint32(-1), {100.5f, -42.125f}, 0x3E9CE8DF},
		{Perlin2, 1, {1000.3f, 0.7f}, 0x3F025FD5},
		{Perlin2, 777, {-0.0490246005f, -0.0211261064f}, 0x00000000, false}, // a lattice point, for every seed
		{Perlin3, 0, {0.25f, 0.5f, 0.75f}, 0xBDD818B3},
		{Perlin3, 1, {10.5f, -3.25f, 0.125f}, 0x3F0023E0},
		{Perlin3, 12345, {-3.3f, 7.1f, 2.9f}, 0x3D8B27AD},
		{Perlin3, uint32(-1), {1000.7f, -2000.3f, 0.01f}, 0xBDFBA1A4},
		{Simplex2, 0, {3.5f, -0.75f}, 0xBF6BE1EF},
		{Simplex2, 0, {1, 1}, 0xBE8F7A7D},
		{Simplex2, 12345, {1, 1}, 0xBF11C6DF},
		{Simplex2, uint32(-7), {1, 1}, 0xBE7187F0},
		{Simplex2, 0, {0.5f, 0.5f}, 0x3E262840},
		{Simplex2, 12345, {0.5f, 0.5f}, 0xBEC891C9},
		{Simplex2, uint32(-7), {0.5f, 0.5f}, 0xBE262840},
		{Simplex2, 0, {1000.25f, -333.5f}, 0xBEBAF901},
		{Simplex2, 12345, {1000.25f, -333.5f}, 0x3E9E0248},
		{Simplex2, uint32(-7), {1000.25f, -333.5f}, 0x3E226571},
		{Simplex3, 0, {3.5f, -0.75f, 1}, 0xBD931FD0},
		{Simplex3, 0, {0.25f, 0.5f, 0.7f}, 0xBE112195},
		{Simplex3, 12345, {0.25f, 0.5f, 0.7f}, 0x3E348BD9},
		{Simplex3, uint32(-7), {0.25f, 0.5f, 0.7f}, 0xBCE0253D},
		{Simplex3, 0, {-20.5f, 7.25f, -0.375f}, 0x3DD7A3E9},
		{Simplex3, 12345, {-20.5f, 7.25f, -0.375f}, 0x3D518117},
		{Simplex3, uint32(-7), {-20.5f, 7.25f, -0.375f}, 0x3E9C1554},
		{Simplex3, 0, {1000.25f, -333.5f, 42.125f}, 0xBE15FA4F},
		{Simplex3, 12345, {1000.25f, -333.5f, 42.125f}, 0xBD9F2B51},
		{Simplex3, uint32(-7), {1000.25f, -333.5f, 42.125f}, 0x3E1E3AC8},
		{Simplex3, 0, {1, 2, 3}, 0x00000000, false},
		{Value2, 0, {0, 0}, Bits32(0.00166901271f)},
		{Value2, 1, {0, 0}, Bits32(0.310239792f)},
		{Value2, 12345, {0.5f, 0.5f}, Bits32(-0.135586053f)},
		{Value2, 12345, {10.25f, -3.75f}, Bits32(0.482132971f)},
		{Value3, 0, {0, 0, 0}, Bits32(0.00822528638f)},
		{Value3, 12345, {0.5f, 0.5f, 0.5f}, Bits32(0.139462501f)},
		{Value3, 12345, {10.25f, -3.75f, 7.125f}, Bits32(-0.0842433795f)},
	};
	for (const FWorkedValue& Row : Rows)
	{
		// Fused targets round these rows differently in the last bits; the loop below covers them
		// through the reference.
		if (Row.bUnfusedOnly && IsFused())
		{
			continue;
		}
		const FNoiseKernelInfo& Info = NoiseKernel(Row.Kernel);
		ExpectBits(Noise(Info, Row.Seed, Row.Position), Row.Bits, Describe(Info.Name, Row.Seed, Row.Position));
	}
	// Every row, fused or not, is what the reference gives for this target's roundings.
	for (const FWorkedValue& Row : Rows)
	{
		const FNoiseKernelInfo& Info = NoiseKernel(Row.Kernel);
		// The final 0 is the jitter, which does not matter because the table has no cellular row.
		ExpectBits(Noise(Info, Row.Seed, Row.Position), BitsOf(Info.Base(Fusing(), Row.Seed, Row.Position.data(), 0)), Describe(Info.Name, Row.Seed, Row.Position));
	}
}

TEST_P(FNoiseKernelTest, ShapedBasesMatchTheirTables)
{
	// Billowy 2|n| - 1 and ridged 2(1 - |n|) - 1: ridged is not exactly minus billowy, 1 - |n| rounds first.
	struct FRow
	{
		int32 Kernel;
		uint32 Seed;
		std::vector<float> Position;
		uint32 Billowy;
		uint32 Ridged;
	};
	// Traced for value noise at the origin: n = 0.00166901271, so billowy is 2n - 1 =
	// -0.996661961, while 1 - n is rounded before it is doubled and ridged comes out as
	// 0.996662021.
	const FRow Rows[] = {
		{2, 1, {0.25f, 0.5f}, 0xBF0DE53D, 0x3F0DE53C},
		{2, uint32(-1), {100.5f, -42.125f}, 0xBEC62E42, 0x3EC62E40},
		{2, 777, {-0.0490246005f, -0.0211261064f}, 0xBF800000, 0x3F800000},
		{5, 0, {0.25f, 0.5f, 0.7f}, 0xBF376F36, 0x3F376F36},
		{0, 0, {0, 0}, Bits32(-0.996661961f), Bits32(0.996662021f)},
		{1, 12345, {10.25f, -3.75f, 7.125f}, Bits32(-0.831513226f), Bits32(0.831513286f)},
	};
	for (const FRow& Row : Rows)
	{
		// The rows hold for unfused rounding alone, so a fused target leaves at the first one and
		// checks nothing here.
		if (IsFused())
		{
			break;
		}
		const FNoiseKernelInfo& Info = NoiseKernel(Row.Kernel);
		const float N = Noise(Info, Row.Seed, Row.Position);
		// The kernel supplies the base value and the reference does the shaping, so this checks
		// the two formulas on real noise values.
		ExpectBits(Ref::Billowy(N), Row.Billowy, Describe(Info.Name, Row.Seed, Row.Position) + " billowy");
		ExpectBits(Ref::Ridged(N), Row.Ridged, Describe(Info.Name, Row.Seed, Row.Position) + " ridged");
	}
}

// With jitter 0 the feature points sit on the lattice points themselves, so the result is the
// distance to the nearest lattice point and the seed has no influence.
TEST_P(FNoiseKernelTest, CellularDistancesWithoutJitterIgnoreTheSeed)
{
	const FNoiseKernelInfo& Cellular2 = NoiseKernel(6);
	const FNoiseKernelInfo& Cellular3 = NoiseKernel(7);
	for (const uint32 Seed : {0u, 1u, 12345u, 0xFFFFFFFFu})
	{
		// The nearest corner is 0.5 away on both axes: sqrt(0.5) = 0.70710677, which is
		// 0x3F3504F3.
		ExpectBits(Noise(Cellular2, Seed, {0.5f, 0.5f}, 1, 1, 0), 0x3F3504F3, "cell middle");
		ExpectBits(Noise(Cellular2, Seed, {-0.5f, -1.5f}, 1, 1, 0), 0x3F3504F3, "cell middle");
		ExpectBits(Noise(Cellular2, Seed, {0.25f, 0}, 1, 1, 0), Bits32(0.25f), "quarter");
		ExpectBits(Noise(Cellular2, Seed, {-0.25f, 0}, 1, 1, 0), Bits32(0.25f), "negative quarter");
		ExpectBits(Noise(Cellular2, Seed, {3, -7}, 1, 1, 0), 0, "lattice point");
		ExpectBits(Noise(Cellular3, Seed, {0.5f, 0.5f, 0.5f}, 1, 1, 0), Bits32(0.8660254f), "cube middle");
		// 50 / 100 = 0.5 is the cell middle again, and the amplitude of 2 doubles 0.7071 to
		// 1.4142. The feature scale does not multiply the result.
		ExpectBits(Noise(Cellular2, Seed, {50, 50}, 100, 2, 0), Bits32(1.4142135f), "scaled");
		ExpectBits(Noise(Cellular3, Seed, {50, 50, 50}, 100, 2, 0), Bits32(1.7320508f), "scaled");
	}
}

// ---------------------------------------------------------------------------------------------------------------
// The compute-node kernels: the node's division and amplitude around the base

TEST_P(FNoiseKernelTest, ComputeNodesGiveTheWorkedValues)
{
	struct FRow
	{
		int32 Kernel;
		uint32 Seed;
		std::vector<float> Position;
		float FeatureScale;
		float Amplitude;
		float Jitter;
		// The unfused variants, AVX2, AVX-512.
		float Expected[3];
	};
	// Rows that scale or mirror a position agree with each other: (6, 2) at scale 20 is (0.3,
	// 0.1), whose 0.607088745 doubles to 1.21417749, and (6, 2) at -20 gives the same as (-6, -2)
	// at 20.
	const FRow Rows[] = {
		{0, 0, {0, 0}, 1, 1, 0, {0.00166901271f, 0.00166901259f, 0.00166901259f}},
		{0, 0, {0.5f, 0.5f}, 1, 1, 0, {0.067767024f, 0.067767024f, 0.067767024f}},
		{0, 1337, {10, -3}, 4, 2, 0, {0.20665589f, 0.206655905f, 0.20665589f}},
		{0, 0, {100, 200}, 100, 1, 0, {-0.00492394902f, -0.00492394809f, -0.00492394855f}},
		{0, 0, {3e9f, 0}, 1, 1, 0, {0.000884025358f, 0.000884025358f, 0.000884025358f}},
		{1, 0, {0, 0, 0}, 1, 1, 0, {0.00822528638f, 0.00822528638f, 0.00822528638f}},
		{1, 1337, {10, -3, 7}, 4, 2, 0, {-0.393230975f, -0.393230945f, -0.393230945f}},
		{4, 0, {1, 0}, 1, 1, 0, {0.346708685f, 0.346708685f, 0.346708685f}},
		{4, 0, {5, 7}, 1, 1, 0, {0.722852767f, 0.722852767f, 0.722852767f}},
		{4, 42, {-2.5f, 3.75f}, 1, 1, 0, {-0.411016613f, -0.411016613f, -0.411016613f}},
		{4, 0, {0.3f, 0.1f}, 1, 1, 0, {0.607088745f, 0.607088685f, 0.607088685f}},
		{4, 1, {0.3f, 0.1f}, 1, 1, 0, {0.455099493f, 0.455099493f, 0.455099493f}},
		{4, 0, {0.25f, 0.25f}, 1, 1, 0, {0.712148488f, 0.712148488f, 0.712148488f}},
		{4, 0, {6, 2}, 20, 2, 0, {1.21417749f, 1.21417737f, 1.21417737f}},
		{4, 0, {6, 2}, -20, 2, 0, {-1.48114014f, -1.48114002f, -1.48114002f}},
		{4, 0, {-6, -2}, 20, 2, 0, {-1.48114014f, -1.48114002f, -1.48114002f}},
		{4, 0, {1e30f, 1}, 1, 1, 0, {0.637757897f, 0.637757897f, 0.637757897f}},
		{5, 0, {0.3f, 0.1f, 0.7f}, 1, 1, 0, {-0.171236277f, -0.171236277f, -0.171236277f}},
		{5, 1, {0.3f, 0.1f, 0.7f}, 1, 1, 0, {0.139091f, 0.139091f, 0.139091f}},
		{5, 42, {-2.5f, 3.75f, 1.5f}, 1, 1, 0, {0.121159069f, 0.121159069f, 0.121159069f}},
		{5, 0, {1, 0, 0}, 1, 1, 0, {2.19908802e-08f, 2.19908802e-08f, 2.19908802e-08f}},
		{5, 0, {0.25f, 0.25f, 0.25f}, 1, 1, 0, {-0.166291729f, -0.166291729f, -0.166291729f}},
		{5, 0, {5, 7, -3}, 1, 1, 0, {0, 0, 0}},
		{5, 9, {3e9f, 0.5f, 0.5f}, 1, 1, 0, {0, 0, 0}},
		{6, 0, {0.3f, 0.7f}, 1, 1, 1, {0.17998874f, 0.17998874f, 0.17998874f}},
		{6, 0, {10.2f, 3.3f}, 1, 1, 1, {0.1366151f, 0.1366151f, 0.1366151f}},
		{6, 0, {-5.6f, 7.9f}, 1, 1, 1, {0.66127157f, 0.66127157f, 0.66127157f}},
		{6, 0, {0, 0}, 1, 1, 1, {0.24999999f, 0.24999999f, 0.24999999f}},
		{6, 1337, {0.3f, 0.7f}, 1, 1, 1, {0.6607303f, 0.6607303f, 0.6607303f}},
		{7, 0, {0.3f, 0.7f, 0.1f}, 1, 1, 1, {0.31912377f, 0.31912377f, 0.31912377f}},
		{7, 0, {10.2f, 3.3f, -4.4f}, 1, 1, 1, {0.46298197f, 0.46298197f, 0.46298197f}},
		{7, 1337, {0.3f, 0.7f, 0.1f}, 1, 1, 1, {0.52009225f, 0.52009225f, 0.52009225f}},
	};
	const Ref::FFusing F = Fusing();
	// Picks the expected column from the fusing itself and not from the target, so a target that
	// resolves to another variant still gets the right one.
	const int32 Column = !F.bFused ? 0 : F.bFirstLerpRoundsFar ? 1 : 2;
	for (const FRow& Row : Rows)
	{
		const FNoiseKernelInfo& Info = NoiseKernel(Row.Kernel);
		const float Value = Noise(Info, Row.Seed, Row.Position, Row.FeatureScale, Row.Amplitude, Row.Jitter);
		const std::string What = Describe(Info.Name, Row.Seed, Row.Position) + " / " + std::to_string(Row.FeatureScale);
		// Simplex and cellular rows are given to nine digits or less: within an ulp of the decimal.
		if (Row.Kernel >= 4)
		{
			// The tolerance is relative, so an expected value of 0 leaves no margin and the noise
			// must be exactly 0.
			EXPECT_NEAR(Value, Row.Expected[Column], std::fabs(Row.Expected[Column]) * 1.2e-7f) << What;
		}
		else
		{
			ExpectBits(Value, BitsOf(Row.Expected[Column]), What);
		}
	}

	// Six-digit Perlin values, the same in every variant.
	struct FPerlinRow
	{
		int32 Kernel;
		uint32 Seed;
		std::vector<float> Position;
		float FeatureScale;
		float Amplitude;
		float Expected;
	};
	// A feature scale of Infinity sends (5, -7) to the origin, so that row repeats the value at
	// (0, 0); (10, 20) at scale 10 repeats (1, 2) in the same way.
	const FPerlinRow PerlinRows[] = {
		{2, 0, {0, 0}, 1, 1, 0.0791671f}, {2, 0, {0.5f, 0.5f}, 1, 1, 0.168174f}, {2, 0, {1, 2}, 1, 1, -0.0821005f},
		{2, 0, {-0.5f, 0.25f}, 1, 1, -0.722756f}, {2, 1, {0, 0}, 1, 1, 0.0572692f}, {2, 0, {10, 20}, 10, 1, -0.0821005f},
		{2, 0, {0.5f, 0.5f}, -1, 1, -0.231567f}, {2, 0, {-0.5f, -0.5f}, 1, 1, -0.231567f}, {2, 0, {0.5f, 0.5f}, 1, 2, 0.336349f},
		{2, 0, {3e9f, 0.5f}, 1, 1, -0.0106777f}, {2, 0, {-3e9f, 0.5f}, 1, 1, -0.0106777f}, {2, 0, {5, -7}, Infinity, 1, 0.0791671f},
		{3, 0, {0, 0, 0}, 1, 1, 0.0643137f}, {3, 0, {0.5f, 0.5f, 0.5f}, 1, 1, 0.0910640f}, {3, 0, {1, 2, 3}, 1, 1, 0.109578f},
		{3, 0, {0.25f, 0.5f, 0.75f}, 1, 1, -0.105516f}, {3, 1, {0, 0, 0}, 1, 1, 0.109808f}, {3, 0, {10, 20, 30}, 10, 1, 0.109578f},
		{3, 0, {0.5f, 0.5f, 0.5f}, -1, 1, -0.416660f}, {3, 0, {3e9f, 0.5f, 0.5f}, 1, 1, -0.0284982f}, {3, 0, {-3e9f, 0.5f, 0.5f}, 1, 1, -0.0284982f},
	};
	for (const FPerlinRow& Row : PerlinRows)
	{
		const FNoiseKernelInfo& Info = NoiseKernel(Row.Kernel);
		// Six decimals are off by up to 5e-7, which leaves 1e-7 for the different roundings of the
		// variants.
		EXPECT_NEAR(Noise(Info, Row.Seed, Row.Position, Row.FeatureScale, Row.Amplitude), Row.Expected, 6e-7f) << Describe(Info.Name, Row.Seed, Row.Position);
	}
	// The offset lattice's points give 0 for any seed.
	for (const uint32 Seed : {0u, 5u, 0xFFFFFFFFu})
	{
		// The Perlin lattice is shifted, so these coordinates land on its points while (0, 0) does
		// not. The simplex kernels below have a lattice point at the origin itself.
		EXPECT_EQ(Noise(NoiseKernel(2), Seed, {-0.0490246005f, -0.0211261064f}), 0.0f);
		EXPECT_EQ(Noise(NoiseKernel(3), Seed, {-0.0490246005f, -0.0211261064f, -0.0640317723f}), 0.0f);
		EXPECT_EQ(Noise(NoiseKernel(4), Seed, {0, 0}), 0.0f);
		EXPECT_EQ(Noise(NoiseKernel(5), Seed, {0, 0, 0}), 0.0f);
	}
}

TEST_P(FNoiseKernelTest, NonFiniteInputsGiveNaNAndHugeCoordinatesShareACell)
{
	for (int32 Index = 0; Index < NumNoiseKernels; Index++)
	{
		const FNoiseKernelInfo& Info = NoiseKernel(Index);
		const std::vector<float> Origin(size_t(Info.Dimensions), 0.0f);
		std::vector<float> Position(size_t(Info.Dimensions), 0.5f);
		// The two scale-0 checks reach NaN by different routes: 0 / 0 at the origin is NaN at
		// once, while 0.5 / 0 is an infinite coordinate.
		EXPECT_TRUE(std::isnan(Noise(Info, 0, Origin, 0.0f))) << Info.Name << ": feature scale 0 at the origin";
		EXPECT_TRUE(std::isnan(Noise(Info, 0, Position, 0.0f))) << Info.Name << ": feature scale 0";
		EXPECT_TRUE(std::isnan(Noise(Info, 0, Position, NaN))) << Info.Name;
		for (const float Bad : {NaN, Infinity, -Infinity})
		{
			Position[0] = Bad;
			EXPECT_TRUE(std::isnan(Noise(Info, 0, Position))) << Info.Name << " at " << Bad;
		}
		if (Info.bCellular)
		{
			// The loop above leaves -Infinity in the first coordinate, which would make the jitter
			// checks give NaN for the wrong reason.
			Position[0] = 0.5f;
			EXPECT_TRUE(std::isnan(Noise(Info, 0, Position, 1, 1, NaN))) << Info.Name << ": NaN jitter";
			// Infinite jitter pushes the feature points infinitely far away, so the distance is
			// infinite and not NaN, and the next line shows that the amplitude's sign carries
			// over.
			EXPECT_EQ(Noise(Info, 0, Position, 1, 1, Infinity), Infinity) << Info.Name << ": infinite jitter";
			EXPECT_EQ(Noise(Info, 0, Position, 1, -2, Infinity), -Infinity) << Info.Name;
		}
		// Beyond 2^31 on an axis every coordinate sits in cell -2147483648 with fraction 0 (2D simplex excepted:
		// its offsets come from the unskewed position).
		if (Index != 4)
		{
			Position[0] = 3e9f;
			const float Reference = Noise(Info, 5, Position);
			for (const float Huge : {5e9f, 1e20f, -3e9f, -1e20f})
			{
				Position[0] = Huge;
				EXPECT_EQ(Noise(Info, 5, Position), Reference) << Info.Name << " at " << Huge;
			}
		}
	}
	// Amplitude 0 gives a signed zero; a negative feature scale mirrors the position.
	EXPECT_EQ(BitsOf(Noise(NoiseKernel(2), 0, {-0.5f, 0.25f}, 1, 0)), 0x80000000u);
	// Dividing (0.5, 0.5) by -1 gives exactly (-0.5, -0.5), so both calls must return the same
	// bits.
	EXPECT_EQ(BitsOf(Noise(NoiseKernel(0), 0, {-0.5f, -0.5f})), BitsOf(Noise(NoiseKernel(0), 0, {0.5f, 0.5f}, -1)));
}

TEST_P(FNoiseKernelTest, EveryKernelMatchesTheReferenceOnEveryCountAndConstantMix)
{
	const Ref::FFusing F = Fusing();
	for (int32 Index = 0; Index < NumNoiseKernels; Index++)
	{
		const FNoiseKernelInfo& Info = NoiseKernel(Index);
		const int32 D = Info.Dimensions;
		// Input layout: position, amplitude at D, feature scale at D + 1, jitter for the cellular
		// kernels, and the seed last. For 3D cellular noise the jitter is input 5 and the seed is
		// input 6.
		const int32 SeedInput = D + 2 + (Info.bCellular ? 1 : 0);
		const auto Reference = [Info, D, F](bool, const float* In)
		{
			// A true division per axis, as in the node; multiplying by a reciprocal of the scale
			// would round differently and could end in another cell.
			const float P[3] = {In[0] / In[D + 1], In[1] / In[D + 1], D == 3 ? In[2] / In[D + 1] : 0.0f};
			const float Jitter = Info.bCellular ? In[D + 2] : 0.0f;
			// The seed goes through int32 first, because converting a negative float straight to
			// uint32 is undefined.
			return In[D] * Info.Base(F, uint32(int32(In[Info.bCellular ? D + 3 : D + 2])), P, Jitter);
		};
		const auto Generate = [D, SeedInput](std::mt19937& Random, const int32 Input)
		{
			if (Input == SeedInput)
			{
				return SeedAsFloat(Random);
			}
			if (Input == D + 1)
			{
				// Feature scales: mostly ordinary, sometimes 0, negative, tiny or non-finite.
				return Random() % 4 == 0 ? SpecialOrUniform(Random, 50.0f) : std::uniform_real_distribution<float>(0.25f, 20.0f)(Random);
			}
			if (Input == D + 2 && SeedInput == D + 3)
			{
				// Goes beyond the usual 0 to 1, so that negative jitters and feature points
				// outside their own cell are covered.
				return Random() % 8 == 0 ? SpecialOrUniform(Random, 3.0f) : std::uniform_real_distribution<float>(-1.5f, 1.5f)(Random);
			}
			// One draw in sixteen uses a range of 1e10, far beyond 2^31, to reach the coordinates
			// whose lattice index overflows.
			return Random() % 16 == 0 ? SpecialOrUniform(Random, 1e10f) : SpecialOrUniform(Random, 200.0f);
		};
		// The harness needs the number of inputs as a template argument, but here it is known at
		// run time; the switch below turns one into the other.
		const auto Check = [&]<int32 NumIn>()
		{
			// The last argument seeds the generator, so each kernel gets its own repeatable
			// sequence of inputs.
			CheckNoiseKernel<NumIn, 1>(Info.Name, Info.Kernel, SeedInput, [Reference](const float* In, float* Out) { Out[0] = Reference(false, In); }, Generate, GetParam(), uint32(Index + 1));
		};
		// 5 inputs for plain 2D, 6 for plain 3D and for 2D cellular, 7 for 3D cellular noise.
		switch (SeedInput + 1)
		{
		case 5: Check.template operator()<5>(); break;
		case 6: Check.template operator()<6>(); break;
		default: Check.template operator()<7>(); break;
		}
	}
}

TEST_P(FNoiseKernelTest, ConstantAndRepeatedInputsAgree)
{
	// A constant seed and a buffer of that seed give the same values; so do the per-element positions.
	std::vector<std::vector<float>> Positions;
	std::mt19937 Random(7);
	// Three full vectors and one element over, so the whole-vector loop and the remainder are both
	// compared.
	for (int32 Index = 0; Index < 3 * Lanes() + 1; Index++)
	{
		Positions.push_back({VoxelElementwiseTest::Uniform(Random, 30.0f), VoxelElementwiseTest::Uniform(Random, 30.0f), VoxelElementwiseTest::Uniform(Random, 30.0f)});
	}
	for (int32 Index = 0; Index < NumNoiseKernels; Index++)
	{
		const FNoiseKernelInfo& Info = NoiseKernel(Index);
		const std::vector<float> Constant = Evaluate(Info, {1337u}, Positions, 3.0f, 1.5f, 0.75f);
		const std::vector<float> Repeated = Evaluate(Info, std::vector<uint32>(Positions.size(), 1337u), Positions, 3.0f, 1.5f, 0.75f);
		for (size_t Element = 0; Element < Positions.size(); Element++)
		{
			EXPECT_EQ(BitsOf(Constant[Element]), BitsOf(Repeated[Element])) << Info.Name << " at " << Element;
			// Evaluates the element again by itself: its result must not depend on its place in a
			// vector or on its neighbours.
			EXPECT_EQ(BitsOf(Constant[Element]), BitsOf(Noise(Info, 1337u, Positions[Element], 3.0f, 1.5f, 0.75f))) << Info.Name << " at " << Element;
		}
	}
}

// ---------------------------------------------------------------------------------------------------------------
// Seed mixing

TEST_P(FNoiseKernelTest, MixSeedsHashesTheFirstSeedThenTheMix)
{
	const auto Kernel = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_MixSeeds);
	struct FRow
	{
		uint32 A;
		uint32 B;
		uint32 Expected;
	};
	// (1, 0) and (0, 1) give different results, so the order of the two seeds counts.
	const FRow Rows[] = {
		{0, 0, 0}, {1, 0, 0x2FEF5C8F}, {0, 1, 0x514E28B7}, {1, 1, 0x3D8ED02F}, {1, 2, 0x2E7DCC10}, {0xFFFFFFFF, 0, 0xE2F916B5},
	};
	for (const FRow& Row : Rows)
	{
		const FVoxelInputBuffer Inputs[] = {{&Row.A, 1}, {&Row.B, 1}};
		// No row expects this pattern, so an output that is not written fails.
		uint32 Out = 0xAAAAAAAA;
		void* const Outputs[] = {&Out};
		Kernel.Get(GetParam())(Inputs, Outputs, 1);
		EXPECT_EQ(Out, Row.Expected) << std::hex << Row.A << " " << Row.B;
	}
	// The harness runs on int32 here and the kernel on 32-bit words; the bits are the same, and
	// the reference converts to uint32 before hashing.
	TVoxelElementwiseCase<int32, int32, 2, 1> Case;
	Case.Name = "MixSeeds";
	// Packs the harness's pointers and flags into the untyped buffers that a compute node
	// receives.
	Case.Run = [Kernel](const EVoxelKernelTarget Target, const int32* const* Inputs, const uint8* Flags, int32* const* Outputs, const int32 Num)
	{
		const FVoxelInputBuffer Buffers[] = {{Inputs[0], Flags[0]}, {Inputs[1], Flags[1]}};
		void* const Out[] = {Outputs[0]};
		Kernel.Get(Target)(Buffers, Out, Num);
	};
	Case.Reference = [](bool, const int32* In, int32* Out) { Out[0] = int32(Ref::MurmurHash32(Ref::MurmurHash32(uint32(In[0])) ^ uint32(In[1]))); };
	Case.Generate = [](std::mt19937& Random, int32) { return int32(Random()); };
	CheckElementwiseKernel(Case, GetParam());
}

TEST_P(FNoiseKernelTest, NothingIsTouchedWithoutElements)
{
	for (int32 Index = 0; Index < NumNoiseKernels; Index++)
	{
		// A negative count has to be treated as empty too, not as a large unsigned number.
		for (const int32 Num : {0, -5})
		{
			// With null tables, even reading the first buffer entry would crash, so returning at
			// all is the check.
			NoiseKernel(Index).Kernel.Get(GetParam())(nullptr, nullptr, Num);
		}
	}
	VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_MixSeeds).Get(GetParam())(nullptr, nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FNoiseKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);

// ---------------------------------------------------------------------------------------------------------------
// The file's entry points and cached level

namespace
{
	// Value noise at (100, 200) / 100 tells the three roundings apart: unfused, AVX2 and AVX-512.
	float ValueNoiseThroughEntry()
	{
		// The position becomes (1, 2) after the division. The same input stands in the
		// compute-node rows with its three expected values.
		const float X = 100, Y = 200, Amplitude = 1, FeatureScale = 100;
		const uint32 Seed = 0;
		const FVoxelInputBuffer Inputs[] = {{&X, 1}, {&Y, 1}, {&Amplitude, 1}, {&FeatureScale, 1}, {&Seed, 1}};
		float Out = 0;
		void* const Outputs[] = {&Out};
		// Calls the entry point by name and not through a chosen target, so the cached level
		// decides which variant runs.
		VoxelNode_VoxelComputeNode_ValueNoise2D(Inputs, Outputs, 1);
		return Out;
	}

	// Saves the cached level of the noise kernels and writes it back at the end of the scope. The
	// level is shared by the whole process, so a test that left its own value would change which
	// variant later calls run.
	class FScopedNoiseLevel
	{
	public:
		FScopedNoiseLevel() : Saved(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeNoise).load()) {}
		~FScopedNoiseLevel() { VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeNoise).store(Saved); }

	private:
		int32 Saved;
	};
}

TEST(VoxelNoiseKernelEntry, LevelsFiveAndSixRunAvx2AndEightAndNineAvx512)
{
	// Has to come before the first store, so that the value it saves is the one from before the
	// test.
	FScopedNoiseLevel Restore;
	const int32 Machine = GetMachineKernelLevel();
	for (int32 Level = 2; Level <= 9; Level++)
	{
		// The lowest level that can run the variant: 7 to 9 need 7, 4 to 6 need 4, and 2 and 3
		// need themselves.
		const int32 Needed = Level >= 7 ? 7 : Level >= 4 ? 4 : Level;
		// Forcing a variant the processor lacks would execute an illegal instruction.
		if (Needed > Machine)
		{
			continue;
		}
		VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeNoise).store(Level);
		const float Expected = Level >= 7 ? -0.00492394855f : Level >= 4 ? -0.00492394809f : -0.00492394902f;
		EXPECT_EQ(ValueNoiseThroughEntry(), Expected) << "level " << Level;
	}

	// Unknown (-1) probes on the first call, once, for this file alone; racing first calls all finish alike.
	VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeNoise).store(-1);
	constexpr int32 NumThreads = 8;
	// Holds each thread in a short spin until all have started, so that their first calls overlap
	// as closely as possible.
	std::atomic<int32> Ready{0};
	std::vector<float> Results(NumThreads);
	std::vector<std::thread> Threads;
	for (int32 Thread = 0; Thread < NumThreads; Thread++)
	{
		Threads.emplace_back([&, Thread]
		{
			Ready.fetch_add(1);
			while (Ready.load() < NumThreads)
			{
			}
			// Each thread writes its own element of a vector that is already full size, so no lock
			// is needed; the joins below come before any read.
			Results[Thread] = ValueNoiseThroughEntry();
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	// After the race the cached level must be the machine's own, no longer -1.
	EXPECT_EQ(VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeNoise).load(), Machine);
	for (const float Result : Results)
	{
		EXPECT_EQ(BitsOf(Result), BitsOf(Results[0]));
	}
}

TEST(VoxelNoiseKernelEntryDeathTest, ProcessorWithoutSse42EndsAtTheFirstCall)
{
	// This style runs the child as a fresh process instead of a bare fork, which matters because
	// the preceding test starts threads.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Both lie below 2, the lowest level that the test above runs.
	for (const int32 Level : {1, 0})
	{
		// The store happens in the child process, so the level of this process stays as it was and
		// needs no restoring.
		EXPECT_DEATH(
			{
				VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeNoise).store(Level);
				ValueNoiseThroughEntry();
			},
			"cannot run the voxel kernels")
			<< "level " << Level;
	}
}

// ---------------------------------------------------------------------------------------------------------------
// True-distance cellular noise

namespace
{
	// One evaluation with all its expected outputs. Cell is the nearest feature point and
	// Distances are those to the edges shared with three neighbours, nearest first. Cell,
	// Neighbors and Distances are in input units, multiplied by FeatureScale; Value is the first
	// distance multiplied by Amplitude instead.
	template <int32 D>
	struct TTrueDistanceRow
	{
		uint32 Seed;
		float Position[D];
		float FeatureScale;
		float Amplitude;
		float Jitter;
		float Value;
		float Cell[D];
		float Neighbors[3][D];
		// The distances of the unfused variants and of the fused ones.
		float Distances[2][3];
	};

	// Computes the reference in the kernels' output order: Value, the cell, then for each of three
	// ranks a position and its distance. That makes 1 + D + 3 * (D + 1) values, 12 in 2D and 16 in
	// 3D.
	template <int32 D>
	std::vector<float> TrueDistanceOutputs(const Ref::FFusing& F, const float* In)
	{
		const float Scale = In[D + 1];
		float P[D];
		for (int32 Axis = 0; Axis < D; Axis++)
		{
			P[Axis] = In[Axis] / Scale;
		}
		const Ref::TTrueDistance<D> Cellular = Ref::TrueDistanceCellular<D>(F, uint32(int32(In[D + 3])), P, In[D + 2]);
		// Value takes the unscaled distance, so the feature scale does not change its size; all
		// later outputs are multiplied by Scale.
		std::vector<float> Out{In[D] * Cellular.Distances[0]};
		for (int32 Axis = 0; Axis < D; Axis++)
		{
			Out.push_back(Scale * Cellular.Cell[Axis]);
		}
		for (int32 Rank = 0; Rank < 3; Rank++)
		{
			for (int32 Axis = 0; Axis < D; Axis++)
			{
				Out.push_back(Scale * Cellular.Neighbors[Rank][Axis]);
			}
			Out.push_back(Scale * Cellular.Distances[Rank]);
		}
		return Out;
	}

	// Builds on the noise fixture for its Fusing(), and adds a call that collects the many outputs
	// of the true-distance kernels.
	class FTrueDistanceKernelTest : public FNoiseKernelTest
	{
	protected:
		template <int32 D>
		std::vector<float> Call(const TTrueDistanceRow<D>& Row)
		{
			// Value, D cell coordinates, and three ranks of D + 1 outputs each.
			constexpr int32 NumOut = 4 * D + 4;
			std::vector<float> Values;
			for (int32 Axis = 0; Axis < D; Axis++)
			{
				Values.push_back(Row.Position[Axis]);
			}
			// Same order as for the other noises: amplitude, feature scale, jitter, with the seed
			// added last.
			Values.insert(Values.end(), {Row.Amplitude, Row.FeatureScale, Row.Jitter});
			std::vector<TVoxelGuardedArray<float>> Arrays;
			// Exactly the number pushed below, so that the pointers kept in Inputs survive. Outs
			// is reserved for the same reason.
			Arrays.reserve(D + 3);
			std::vector<FVoxelInputBuffer> Inputs;
			for (const float Value : Values)
			{
				Arrays.push_back(TVoxelGuardedArray<float>::From(std::vector<float>{Value}));
				// Flag 0 marks a per-element buffer even at length 1, so this runs the kernel
				// without constant inputs.
				Inputs.push_back({Arrays.back().GetData(), 0});
			}
			const TVoxelGuardedArray<uint32> Seed = TVoxelGuardedArray<uint32>::From(std::vector<uint32>{Row.Seed});
			Inputs.push_back({Seed.GetData(), 0});
			std::vector<TVoxelGuardedArray<float>> Outs;
			Outs.reserve(NumOut);
			void* Outputs[NumOut];
			for (int32 Output = 0; Output < NumOut; Output++)
			{
				Outs.emplace_back(1);
				Outputs[Output] = Outs.back().GetData();
			}
			const auto Kernel = D == 2 ? VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_TrueDistanceCellularNoise2D) : VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_TrueDistanceCellularNoise3D);
			Kernel.Get(GetParam())(Inputs.data(), Outputs, 1);
			std::vector<float> Result;
			for (const TVoxelGuardedArray<float>& Out : Outs)
			{
				Result.push_back(Out[0]);
			}
			return Result;
		}

		// Output order: Value, Cell, then per rank its position and distance. Signs of zeros count.
		template <int32 D>
		void Expect(const TTrueDistanceRow<D>& Row)
		{
			const std::vector<float> Out = Call(Row);
			std::vector<float> Expected{Row.Value};
			Expected.insert(Expected.end(), Row.Cell, Row.Cell + D);
			for (int32 Rank = 0; Rank < 3; Rank++)
			{
				Expected.insert(Expected.end(), Row.Neighbors[Rank], Row.Neighbors[Rank] + D);
				// Only the distances have a separate fused column; the other outputs share one
				// expectation, within the tolerance below.
				Expected.push_back(Row.Distances[IsFused() ? 1 : 0][Rank]);
			}
			for (size_t Output = 0; Output < Out.size(); Output++)
			{
				const std::string What = "output " + std::to_string(Output) + " at (" + std::to_string(Row.Position[0]) + ", " + std::to_string(Row.Position[1]) + "...)";
				// Allows 4 units in the last place but takes 0 and -0 as equal, so the sign is
				// checked separately on the next line.
				EXPECT_FLOAT_EQ(Out[Output], Expected[Output]) << What;
				EXPECT_EQ(std::signbit(Out[Output]), std::signbit(Expected[Output])) << What;
			}
		}
	};
}

TEST_P(FTrueDistanceKernelTest, WorkedValues2D)
{
	// Half the cell diagonal minus the point's own share: from (0.25, 0.25) to the edge between
	// (0, 0) and (1, 1), the line x + y = 1, it is 0.5 / sqrt(2).
	const float Diagonal = 0.35355338f;
	const TTrueDistanceRow<2> Rows[] = {
		// Without jitter the lattice points are the feature points; equal edges keep the visiting order, x outer.
		{0, {0.25f, 0.25f}, 1, 1, 0, 0.25f, {0, 0}, {{0, 1}, {1, 0}, {1, 1}}, {{0.25f, 0.25f, Diagonal}, {0.25f, 0.25f, Diagonal}}},
		{0, {0.5f, 0.5f}, 1, 1, 0, 0.0f, {0, 0}, {{0, 1}, {1, 0}, {1, 1}}, {{0, 0, 0}, {0, 0, 0}}},
		{7, {-0.25f, -0.25f}, 1, 1, 0, 0.25f, {0, 0}, {{-1, 0}, {0, -1}, {-1, -1}}, {{0.25f, 0.25f, Diagonal}, {0.25f, 0.25f, Diagonal}}},
		// The feature scale scales positions and distances, not Value; a negative one gives negative distances.
		{0, {25, 25}, 100, 2, 0, 0.5f, {0, 0}, {{0, 100}, {100, 0}, {100, 100}}, {{25, 25, 35.355339f}, {25, 25, 35.355339f}}},
		{0, {0.25f, 0.25f}, -1, 1, 0, 0.25f, {-0.0f, -0.0f}, {{1, -0.0f}, {-0.0f, 1}, {1, 1}}, {{-0.25f, -0.25f, -Diagonal}, {-0.25f, -0.25f, -Diagonal}}},
		{0, {0.9f, 0.1f}, 1, 1, 1, 0.31722236f, {1.1850307f, -0.16811787f},
			{{0.15070146f, 0.80052805f}, {-0.17677669f, -0.17677669f}, {1.0806493f, 1.2366341f}},
			{{0.31722236f, 0.39759725f, 0.4158104f}, {0.31722236f, 0.39759722f, 0.4158104f}}},
	};
	for (const TTrueDistanceRow<2>& Row : Rows)
	{
		Expect(Row);
	}

	// Feature scale 0: no candidate gets a finite edge, so Value is Amplitude * 1e9 and the distances 1e9 * 0.
	const std::vector<float> Flat = Call(TTrueDistanceRow<2>{0, {3, 4}, 0, 2, 1, 0, {}, {}, {}});
	// Index 0 is Value, 1 and 2 are the cell, 3 and 4 the first neighbour, 5 its distance. The
	// starting distance of 1e9 survives here and is doubled by the amplitude.
	EXPECT_EQ(Flat[0], 2e9f);
	EXPECT_EQ(Flat[5], 0.0f);
	EXPECT_EQ(Flat[1], 0.0f);
	// A NaN jitter: the cell is NaN, no rank is taken.
	const std::vector<float> Void = Call(TTrueDistanceRow<2>{0, {3, 4}, 2, 3, NaN, 0, {}, {}, {}});
	EXPECT_TRUE(std::isnan(Void[1]));
	// Still 1e9 times the amplitude of 3, and the distance below is 1e9 times the feature scale of
	// 2: the NaN stays in the cell and does not reach these outputs.
	EXPECT_EQ(Void[0], 3e9f);
	EXPECT_EQ(Void[5], 2e9f);
}

TEST_P(FTrueDistanceKernelTest, WorkedValues3D)
{
	// Traced for the third row: 1.25 / 2 = 0.625 lies in the cell of point 1, and the edge towards
	// point 0 is at 0.5. The distance 0.125 is Value as it stands, and 0.25 after scaling by 2;
	// the cell comes out at 2.
	const TTrueDistanceRow<3> Rows[] = {
		{0, {0.25f, 0.25f, 0.25f}, 1, 1, 0, 0.25f, {0, 0, 0}, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {{0.25f, 0.25f, 0.25f}, {0.25f, 0.25f, 0.25f}}},
		{0, {0.5f, 0.5f, 0.5f}, 1, 1, 0, 0.0f, {0, 0, 0}, {{0, 0, 1}, {0, 1, 0}, {0, 1, 1}}, {{0, 0, 0}, {0, 0, 0}}},
		{0, {1.25f, 0.25f, 0.25f}, 2, 1, 0, 0.125f, {2, 0, 0}, {{0, 0, 0}, {0, 0, 2}, {0, 2, 0}}, {{0.25f, 0.70710677f, 0.70710677f}, {0.25f, 0.70710677f, 0.70710677f}}},
		{0, {0.25f, 0.25f, 0.25f}, -1, 2, 0, 0.5f, {-0.0f, -0.0f, -0.0f}, {{1, -0.0f, -0.0f}, {-0.0f, 1, -0.0f}, {-0.0f, -0.0f, 1}},
			{{-0.25f, -0.25f, -0.25f}, {-0.25f, -0.25f, -0.25f}}},
		{0, {0.9f, 0.1f, 0.1f}, 1, 1, 1, 0.3603146f, {1.06577301f, 0.195011318f, -0.14193131f},
			{{0.863386631f, -0.83486104f, 0.12870869f}, {0.888321519f, 0.953078568f, 0.218692243f}, {0.860989869f, -0.112004414f, 1.17501771f}},
			{{0.3603146f, 0.3769877f, 0.4047335f}, {0.3603146f, 0.3769877f, 0.4047335f}}},
	};
	for (const TTrueDistanceRow<3>& Row : Rows)
	{
		Expect(Row);
	}
	// Beyond 2^31 on an axis the lattice coordinate is -2147483648 whatever the sign of the input.
	const std::vector<float> Far = Call(TTrueDistanceRow<3>{3, {3e9f, 0.5f, 0.5f}, 1, 1, 0.5f, 0, {}, {}, {}});
	const std::vector<float> NegativeFar = Call(TTrueDistanceRow<3>{3, {-3e9f, 0.5f, 0.5f}, 1, 1, 0.5f, 0, {}, {}, {}});
	for (size_t Output = 0; Output < Far.size(); Output++)
	{
		// Compared as bits, so that outputs holding NaN can match as well.
		EXPECT_EQ(BitsOf(Far[Output]), BitsOf(NegativeFar[Output])) << Output;
	}
	// The jitter of at most 0.5 is lost in rounding, since neighbouring floats are at least 128
	// apart at 2^31.
	EXPECT_TRUE(Far[1] == -2147483648.0f || Far[1] == 2147483648.0f);
}

TEST_P(FTrueDistanceKernelTest, EveryOutputMatchesTheReferenceOnEveryCountAndConstantMix)
{
	const Ref::FFusing F = Fusing();
	// Returns a generator for the given dimension: the inputs after the position sit at D to D +
	// 3, so the same rules serve both kernels.
	const auto Generate = [](const int32 D)
	{
		return [D](std::mt19937& Random, const int32 Input)
		{
			if (Input == D + 3)
			{
				return SeedAsFloat(Random);
			}
			if (Input == D + 1)
			{
				return Random() % 4 == 0 ? SpecialOrUniform(Random, 50.0f) : std::uniform_real_distribution<float>(0.25f, 20.0f)(Random);
			}
			if (Input == D + 2)
			{
				// Jitters up to 2.5: feature points of two lattice points can then coincide.
				return Random() % 8 == 0 ? SpecialOrUniform(Random, 2.5f) : std::uniform_real_distribution<float>(-1.5f, 1.5f)(Random);
			}
			return Random() % 16 == 0 ? SpecialOrUniform(Random, 1e10f) : SpecialOrUniform(Random, 200.0f);
		};
	};
	// Six inputs with the seed at index 5, and 12 outputs. The copy in the reference relies on
	// TrueDistanceOutputs returning exactly that many values.
	CheckNoiseKernel<6, 12>("TrueDistanceCellularNoise2D", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_TrueDistanceCellularNoise2D), 5,
		[F](const float* In, float* Out)
		{
			const std::vector<float> Values = TrueDistanceOutputs<2>(F, In);
			std::copy(Values.begin(), Values.end(), Out);
		}, Generate(2), GetParam(), 11);
	// One more axis shifts the seed to index 6 and adds four outputs, one coordinate for the cell
	// and one for each rank.
	CheckNoiseKernel<7, 16>("TrueDistanceCellularNoise3D", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_TrueDistanceCellularNoise3D), 6,
		[F](const float* In, float* Out)
		{
			const std::vector<float> Values = TrueDistanceOutputs<3>(F, In);
			std::copy(Values.begin(), Values.end(), Out);
		}, Generate(3), GetParam(), 12);
}

// The derived fixture is a suite of its own and does not take over the base's instantiation, so
// its tests need this line to run. The tests written for FNoiseKernelTest are not repeated by it.
INSTANTIATE_TEST_SUITE_P(Targets, FTrueDistanceKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
