#include "Kernels/VoxelComputeNodeRandomKernels.h"
#include "VoxelComputeNodeKernelTest.h"
#include "References/VoxelKernelReference.h"

#include <gtest/gtest.h>

using VoxelKernelReference::FromBits;

namespace
{
	uint32 AsBits(const float Value)
	{
		return uint32(BitsOf(Value));
	}

	// The seed hashes and the range draw, one element at a time.
	uint32 Murmur(const uint32 A)
	{
		return VoxelKernelReference::MurmurHash32(A);
	}

	uint32 Murmur(const uint32 A, const uint32 B)
	{
		return Murmur(A ^ (B * 0x6D261E7Fu + 0xECAA0261u));
	}

	float Draw(const bool bFused, const uint32 Seed, const float Min, const float Max)
	{
		const float U = FromBits((Seed >> 9) | 0x3F800000u) - 1.0f;
		return VoxelKernelReference::Fma(bFused, U, Max - Min, Min);
	}

	void RandomVector(const bool bFused, const uint32* In, float* Out)
	{
		const float MinX = FromBits(In[0]), MaxX = FromBits(In[1]), MinY = FromBits(In[2]), MaxY = FromBits(In[3]);
		const float MinZ = FromBits(In[4]), MaxZ = FromBits(In[5]);
		const uint32 Seed = In[7];
		float X = 0.0f, Y = 0.0f, Z = 0.0f;
		switch (In[6])
		{
		case 0:
			X = Y = Z = Draw(bFused, Seed, MinX, MaxX);
			break;
		case 1:
			X = Draw(bFused, Murmur(Seed, 0), MinX, MaxX);
			Y = Draw(bFused, Murmur(Seed, 1), MinY, MaxY);
			Z = Draw(bFused, Murmur(Seed, 2), MinZ, MaxZ);
			break;
		case 2:
			X = Y = Draw(bFused, Murmur(Seed, 0), MinX, MaxX);
			Z = Draw(bFused, Murmur(Seed, 1), MinZ, MaxZ);
			break;
		default:
			break;
		}
		Out[0] = X;
		Out[1] = Y;
		Out[2] = Z;
	}

	void RandomRotator(const bool bFused, const uint32* In, float* Out)
	{
		const uint32 Seed = In[6];
		const float Pitch = Draw(bFused, Murmur(Seed, 0), FromBits(In[2]), FromBits(In[3]));
		const float Yaw = Draw(bFused, Murmur(Seed, 1), FromBits(In[4]), FromBits(In[5]));
		const float Roll = Draw(bFused, Murmur(Seed, 2), FromBits(In[0]), FromBits(In[1]));
		VoxelKernelReference::QuaternionFromEuler(bFused, Pitch, Yaw, Roll, Out);
	}

	// Seeds: small ones (below 512 the draw is Min), equal top bits, and any 32 bits.
	uint32 SomeSeed(std::mt19937& Random)
	{
		switch (Random() % 4)
		{
		case 0: return Random() % 1024;
		case 1: return 0xFFFFFE00u | (Random() % 512);
		default: return Random();
		}
	}

	uint32 SomeBound(std::mt19937& Random, const float Range)
	{
		return AsBits(VoxelElementwiseTest::SpecialOrUniform(Random, Range));
	}

	class FRandomKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		// One element through a kernel whose inputs are all 4-byte values, each its own one-element constant.
		std::vector<float> CallOne(const TVoxelKernel<FComputeNodeKernel>& Kernel, const std::vector<uint32>& In, const int32 NumOut, const int32 ByteInput = -1)
		{
			std::vector<FVoxelInputBuffer> Buffers;
			std::vector<uint8> Bytes(In.size());
			for (size_t Input = 0; Input < In.size(); Input++)
			{
				Bytes[Input] = uint8(In[Input]);
				Buffers.push_back({int32(Input) == ByteInput ? static_cast<const void*>(&Bytes[Input]) : static_cast<const void*>(&In[Input]), 1});
			}
			std::vector<float> Out(static_cast<size_t>(NumOut));
			std::vector<void*> Outputs;
			for (float& Value : Out)
			{
				Outputs.push_back(&Value);
			}
			Kernel.Get(GetParam())(Buffers.data(), Outputs.data(), 1);
			return Out;
		}
	};
}

// Inputs are 4-byte patterns (float bounds, seeds) but for the Type byte; outputs are floats, any NaN matching any NaN.
TEST_P(FRandomKernelTest, KernelsMatchTheirReferences)
{
	const auto Check = [&](const auto& Case) { CheckElementwiseKernel(AnyNaN(Case), GetParam()); };

	Check(NodeCase<uint32, float, 3>("RandFloat", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_RandFloat),
		[](const bool bFused, const uint32* In) { return Draw(bFused, In[0], FromBits(In[1]), FromBits(In[2])); },
		[](std::mt19937& Random, const int32 Input) { return Input == 0 ? SomeSeed(Random) : SomeBound(Random, 100.0f); }));

	// Types mix element by element, with a few outside the enumeration.
	Check(NodeCases<uint32, float, 8, 3>("RandomVector", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_RandomVector), RandomVector,
		[](std::mt19937& Random, const int32 Input)
		{
			static const uint32 Types[] = {0, 1, 2, 0, 1, 2, 3, 255};
			return Input == 6 ? Types[Random() % 8] : Input == 7 ? SomeSeed(Random) : SomeBound(Random, 100.0f);
		}, 6));

	Check(NodeCases<uint32, float, 7, 4>("RandomRotator", VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_RandomRotator), RandomRotator,
		[](std::mt19937& Random, const int32 Input) { return Input == 6 ? SomeSeed(Random) : SomeBound(Random, 1000.0f); }));
}

TEST_P(FRandomKernelTest, DrawsAndHashes)
{
	const auto RandFloat = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_RandFloat);
	const auto Vector = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_RandomVector);
	// Below 512 the unit value is 0: exactly Min, also for a range given upside down.
	for (const uint32 Seed : {0u, 1u, 511u})
	{
		EXPECT_EQ(CallOne(RandFloat, {Seed, AsBits(-3.25f), AsBits(7.5f)}, 1)[0], -3.25f) << Seed;
		EXPECT_EQ(CallOne(RandFloat, {Seed, AsBits(7.5f), AsBits(-3.25f)}, 1)[0], 7.5f) << Seed;
		EXPECT_EQ(CallOne(Vector, {AsBits(2.0f), AsBits(3.0f), 0, 0, 0, 0, 0, Seed}, 3, 6), (std::vector<float>{2.0f, 2.0f, 2.0f})) << Seed;
	}
	// 512 is the first seed that moves: U = 2^-23.
	EXPECT_EQ(CallOne(RandFloat, {512u, AsBits(0.0f), AsBits(8388608.0f)}, 1)[0], 1.0f);
	// The largest seed stays below Max.
	EXPECT_LT(CallOne(RandFloat, {0xFFFFFFFFu, AsBits(0.0f), AsBits(1.0f)}, 1)[0], 1.0f);
	// A difference that overflows: NaN below 512 (0 * inf), infinite above.
	EXPECT_TRUE(std::isnan(CallOne(RandFloat, {5u, AsBits(-3e38f), AsBits(3e38f)}, 1)[0]));
	EXPECT_TRUE(std::isinf(CallOne(RandFloat, {0x80000000u, AsBits(-3e38f), AsBits(3e38f)}, 1)[0]));

	// A zero seed hashes to MurmurHash32(0xECAA0261), not to 0: Free does not give the minimums.
	const std::vector<float> Free = CallOne(Vector, {AsBits(0.0f), AsBits(1.0f), AsBits(0.0f), AsBits(1.0f), AsBits(0.0f), AsBits(1.0f), 1, 0}, 3, 6);
	EXPECT_EQ(BitsOf(Free[0]), BitsOf(FromBits((Murmur(0xECAA0261u) >> 9) | 0x3F800000u) - 1.0f));
	EXPECT_NE(Free[0], 0.0f);
	EXPECT_NE(Free[0], Free[1]);
	EXPECT_NE(Free[1], Free[2]);
	// LockXY: Y copies X and ignores RangeY; Z comes from hash 1, so it is Free's Y in the same range.
	const std::vector<float> Locked = CallOne(Vector, {AsBits(0.0f), AsBits(1.0f), AsBits(50.0f), AsBits(60.0f), AsBits(0.0f), AsBits(1.0f), 2, 0}, 3, 6);
	EXPECT_EQ(BitsOf(Locked[0]), BitsOf(Free[0]));
	EXPECT_EQ(BitsOf(Locked[1]), BitsOf(Free[0]));
	EXPECT_EQ(BitsOf(Locked[2]), BitsOf(Free[1]));
	// Types from 3 on give the zero vector.
	EXPECT_EQ(CallOne(Vector, {AsBits(1.0f), AsBits(2.0f), AsBits(1.0f), AsBits(2.0f), AsBits(1.0f), AsBits(2.0f), 3, 12345}, 3, 6), (std::vector<float>{0.0f, 0.0f, 0.0f}));
	EXPECT_EQ(Murmur(0u), 0u);
	EXPECT_EQ(0u * 0x6D261E7Fu + 0xECAA0261u, 0xECAA0261u);
	EXPECT_EQ(1u * 0x6D261E7Fu + 0xECAA0261u, 0x59D020E0u);
	EXPECT_EQ(2u * 0x6D261E7Fu + 0xECAA0261u, 0xC6F63F5Fu);
}

TEST_P(FRandomKernelTest, RotatorWorkedValues)
{
	const auto Rotator = VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_RandomRotator);
	// Inputs: Roll, Pitch, Yaw as Min and Max each, then Seed.
	const auto Call = [&](const float Roll, const float Pitch, const float Yaw, const uint32 Seed)
	{
		return CallOne(Rotator, {AsBits(Roll), AsBits(Roll), AsBits(Pitch), AsBits(Pitch), AsBits(Yaw), AsBits(Yaw), Seed}, 4);
	};
	const std::vector<float> Identity = Call(0.0f, 0.0f, 0.0f, 77);
	EXPECT_EQ(BitsOf(Identity[0]), BitsOf(0.0f));
	EXPECT_EQ(BitsOf(Identity[1]), BitsOf(-0.0f));
	EXPECT_EQ(BitsOf(Identity[2]), BitsOf(0.0f));
	EXPECT_EQ(Identity[3], 1.0f);
	EXPECT_EQ(Call(0.0f, 0.0f, 180.0f, 5), (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f}));
	EXPECT_EQ(Call(0.0f, 0.0f, 360.0f, 5), Identity);

	const std::vector<float> Pitch = Call(0.0f, 90.0f, 0.0f, 9);
	EXPECT_EQ(Pitch[0], 0.0f);
	EXPECT_EQ(Pitch[1], -0.70710677f);
	EXPECT_EQ(Pitch[2], 0.0f);
	EXPECT_EQ(Pitch[3], IsFused() ? 0.70710677f : 0.70710671f);
	const std::vector<float> Roll = Call(90.0f, 0.0f, 0.0f, 9);
	EXPECT_EQ(Roll[0], -0.70710677f);
	EXPECT_EQ(BitsOf(Roll[1]), BitsOf(-0.0f));
	EXPECT_EQ(Roll[2], 0.0f);

	// Seed 0, every range [0, 360]: each angle has its own hash, so the three differ.
	const std::vector<float> Full = CallOne(Rotator, {0, AsBits(360.0f), 0, AsBits(360.0f), 0, AsBits(360.0f), 0}, 4);
	const float Expected[] = {-0.1570227f, -0.4811971f, 0.8521135f, 0.1330244f};
	for (int32 Component = 0; Component < 4; Component++)
	{
		EXPECT_NEAR(Full[Component], Expected[Component], 2e-7f) << Component;
	}
	// A NaN bound in one range makes the whole rotation NaN.
	const std::vector<float> Void = CallOne(Rotator, {0, 0, AsBits(std::numeric_limits<float>::quiet_NaN()), 0, 0, 0, 3}, 4);
	for (const float Component : Void)
	{
		EXPECT_TRUE(std::isnan(Component));
	}
}

INSTANTIATE_TEST_SUITE_P(Targets, FRandomKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
