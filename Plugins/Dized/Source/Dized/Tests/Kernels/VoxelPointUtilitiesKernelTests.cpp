/*
 * Checks the kernel that hashes 64-bit point ids into 32-bit seeds against a scalar form of the
 * same hash, over many counts per target, and pins one value that can be followed by hand.
 */
#include "Kernels/VoxelPointUtilitiesKernels.h"
#include "WorldKernelTestUtilities.h"

namespace
{
	uint32 RefFmix32(uint32 H)
	{
		H ^= H >> 16;
		H *= 0x85EBCA6Bu;
		H ^= H >> 13;
		H *= 0xC2B2AE35u;
		H ^= H >> 16;
		return H;
	}

	uint64 RefFmix64(uint64 K)
	{
		K ^= K >> 33;
		K *= 0xFF51AFD7ED558CCDull;
		K ^= K >> 33;
		K *= 0xC4CEB9FE1A85EC53ull;
		K ^= K >> 33;
		return K;
	}

	// The 64-bit mix comes first so that the high half of Id influences the low 32 bits, the only
	// ones kept by the cast.
	uint32 RefSeed(const uint64 Id, const uint32 Seed)
	{
		return RefFmix32(uint32(RefFmix64(Id)) ^ (Seed * 0x6D261E7Fu + 0xECAA0261u));
	}

	const auto PointIdToSeed = VOXEL_TEST_KERNEL(VoxelPointUtilities_PointIdToSeed);

	class VoxelPointUtilitiesKernelTest : public FVoxelKernelTargetTest
	{
	};
}

TEST_P(VoxelPointUtilitiesKernelTest, MatchesReferenceAtEveryCount)
{
	std::mt19937_64 Random(29);
	for (const int32 Num : KernelTestCounts(Lanes()))
	{
		const int32 N = std::max(Num, 0);
		std::vector<uint64> Ids(static_cast<size_t>(N));
		for (uint64& Id : Ids)
		{
			Id = Random();
		}
		if (N > 2)
		{
			Ids[0] = 0;
			Ids[1] = ~0ull;
			Ids[2] = 0xFFFFFFFF00000000ull; // only the high half set: it still reaches the seed
		}
		auto In = TVoxelGuardedArray<uint64>::From(Ids);
		TVoxelGuardedArray<uint32> Out(N);
		if (N == 0)
		{
			// With nothing to write, Out is locked so that a stray store is caught.
			Out.MakeReadOnly();
		}
		for (const uint32 Seed : {0u, 1u, 0xDEADBEEFu})
		{
			PointIdToSeed.Get(GetParam())(In.GetData(), Seed, Out.GetData(), Num);
			for (int32 Index = 0; Index < N; Index++)
			{
				ASSERT_EQ(Out[Index], RefSeed(Ids[size_t(Index)], Seed)) << "element " << Index << " of " << Num;
			}
		}
	}
}

TEST_P(VoxelPointUtilitiesKernelTest, IdentifierZeroGivesTheMixedSeed)
{
	const uint64 Zero = 0;
	uint32 Out = 0;
	PointIdToSeed.Get(GetParam())(&Zero, 0, &Out, 1);
	// Id 0 passes through RefFmix64 as 0 and seed 0 cancels the product, leaving only the added
	// constant to be mixed.
	EXPECT_EQ(Out, RefFmix32(0xECAA0261u));
}

INSTANTIATE_TEST_SUITE_P(AllTargets, VoxelPointUtilitiesKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
