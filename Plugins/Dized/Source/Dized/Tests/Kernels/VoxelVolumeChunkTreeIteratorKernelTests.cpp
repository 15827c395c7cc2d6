/*
 * Runs the bulk chunk tree iterator kernel on each kernel target and compares its output with a
 * scalar reference written out sample by sample. A test builds a tree, a query and a transform,
 * calls Reference first, passes its result to Run, which sizes the kernel's output buffers from
 * it, and hands both to ExpectSame. The comparison covers the number of tree lookups as well as
 * the arrays, so the kernel's chunk cache has to hit and miss exactly as the reference cache does.
 * Further tests pin literal flags, record order, empty boxes and lookup counts, so that an error
 * shared by kernel and reference still shows.
 */
#include "ChunkTreeIteratorReference.h"
#include "ChunkTrees/VoxelVolumeChunkTree.h"
#include "Kernels/VoxelVolumeChunkTreeIteratorKernels.h"
#include "WorldKernelTestUtilities.h"

#include <array>

using namespace VoxelKernels;

namespace
{
	const auto Iterator = VOXEL_TEST_KERNEL(VoxelVolumeChunkTreeIterator_CreateIterator_Bulk);

	// The output of one pass over a query box, from the reference or from the kernel. All arrays
	// but Chunks hold one entry per sample, X fastest, then Y, then Z. Chunks is packed: a sample
	// owns 1, 2, 4 or 8 consecutive records, and only its flags tell how many.
	struct FIteration
	{
		// Bits 0 to 2 mark the axes on which floor and ceiling lie in different chunks, bits 3 to
		// 5 the axes with a fractional coordinate. X = 7.5 sets 1 + 8, X = 6.5 only 8.
		std::vector<uint8> Flags;
		std::vector<int32> Indices;
		std::vector<float> Alpha[3];
		std::vector<int32> Cell[3];
		std::vector<const void*> Chunks;
		// Tree searches made, which are the cache misses and not the records written.
		int64 NumLookups = 0;
	};

	using ChunkTreeReference::ToInt;

	// Lanes is the number of cache slots, so the expected lookup count depends on the target while
	// the other outputs do not.
	FIteration Reference(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& T, const double LocalOffset, const FVoxelVolumeChunkTree& Tree, const int32 Lanes)
	{
		FIteration Out;
		using FKey = std::array<int32, 3>;
		auto Find = [&Tree](const FKey& Key) { return FVoxelVolumeChunkTree::FindChunk(&Tree, Key[0], Key[1], Key[2]); };
		// Lives outside the loops because chunks found in one row must still be cached in the
		// next.
		ChunkTreeReference::TFifoChunkCache<3, decltype(Find)> Cache(Lanes, Find);
		auto Resolve = [&Cache](const FKey& Key) { return Cache.Resolve(Key); };
		const double QX = T.Rotation.X;
		const double QY = T.Rotation.Y;
		const double QZ = T.Rotation.Z;
		const double QW = T.Rotation.W;
		const double Step = Query.Step;
		for (int32 Z = Query.Indices.MinZ; Z < Query.Indices.MaxZ; Z++)
		{
			for (int32 Y = Query.Indices.MinY; Y < Query.Indices.MaxY; Y++)
			{
				for (int32 X = Query.Indices.MinX; X < Query.Indices.MaxX; X++)
				{
					// Unsigned arithmetic wraps where a signed product of index and stride would
					// be undefined on overflow. The index is absolute, not relative to the box
					// minimum.
					Out.Indices.push_back(int32(uint32(X) + uint32(Y) * uint32(Query.StrideY) + uint32(Z) * uint32(Query.StrideZ)));
					const double DX = (Query.Start.X + Step * X) - T.Translation.X;
					const double DY = (Query.Start.Y + Step * Y) - T.Translation.Y;
					const double DZ = (Query.Start.Z + Step * Z) - T.Translation.Z;
					// T is twice the cross product of the negated quaternion vector and D, so the
					// sum below applies the inverse rotation. The order is fixed: remove
					// translation, undo rotation, divide by scale, add the offset. The grouping of
					// the terms matters too, since it decides the rounding.
					const double TX = 2.0 * (QZ * DY - QY * DZ);
					const double TY = 2.0 * (QX * DZ - QZ * DX);
					const double TZ = 2.0 * (QY * DX - QX * DY);
					const double Local[3] = {
						((DX + QW * TX) + (QZ * TY - QY * TZ)) / double(T.Scale.X) + LocalOffset,
						((DY + QW * TY) + (QX * TZ - QZ * TX)) / double(T.Scale.Y) + LocalOffset,
						((DZ + QW * TZ) + (QY * TX - QX * TY)) / double(T.Scale.Z) + LocalOffset,
					};
					int32 Flags = 0;
					FKey Key;
					for (int32 Axis = 0; Axis < 3; Axis++)
					{
						// The shift by 3 rounds down for negative cells as well: at -0.5 the floor
						// -1 lies in chunk -1 and the ceiling 0 in chunk 0, so the axis crosses. A
						// whole coordinate such as 8.0 has equal floor and ceiling and sets
						// neither bit.
						const int32 F = ToInt(std::floor(Local[Axis]));
						const int32 C = ToInt(std::ceil(Local[Axis]));
						Flags |= ((F >> 3) != (C >> 3) ? 1 << Axis : 0) | (F != C ? 8 << Axis : 0);
						// The subtraction is done in double and narrowed last, so the fraction can
						// round up to 1: 2.99999999999 gives cell 2 and alpha 1.0f.
						Out.Alpha[Axis].push_back(float(Local[Axis] - double(F)));
						Out.Cell[Axis].push_back(F);
						Key[size_t(Axis)] = F >> 3;
					}
					Out.Flags.push_back(uint8(Flags));
					for (int32 K = 0; K < 8; K++)
					{
						// Accepts corner K only if its bits are all among the crossed axes. Chunk
						// flags 5 (X and Z) give K = 0, 1, 4, 5, while 0 leaves just K = 0, the
						// sample's own chunk.
						if ((K & ~Flags & 7) == 0)
						{
							Out.Chunks.push_back(Resolve({Key[0] + (K & 1), Key[1] + ((K >> 1) & 1), Key[2] + ((K >> 2) & 1)}));
						}
					}
				}
			}
		}
		Out.NumLookups = Cache.NumLookups;
		return Out;
	}

	FVoxelVolumeBulkQuery MakeQuery(const FIntBox3 Indices, const double3 Start, const float Step, const int32 StrideY, const int32 StrideZ)
	{
		FVoxelVolumeBulkQuery Query{};
		Query.Indices = Indices;
		Query.Start = Start;
		Query.Step = Step;
		Query.StrideY = StrideY;
		Query.StrideZ = StrideZ;
		return Query;
	}

	// Zero initialisation leaves no translation, but scale and W must be 1: Reference divides by
	// the scale.
	FVoxelVolumeTransform Identity()
	{
		FVoxelVolumeTransform Transform{};
		Transform.Scale = {1.0f, 1.0f, 1.0f};
		Transform.Rotation = {0.0f, 0.0f, 0.0f, 1.0f};
		return Transform;
	}

	class VoxelVolumeChunkTreeIteratorKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		// Expected fixes the buffer sizes, so Reference has to run before this. The guarded arrays
		// have no spare room for additional samples or records.
		FIteration Run(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Transform, const double LocalOffset,
			const FVoxelVolumeChunkTree& Tree, const FIteration& Expected)
		{
			const int32 Num = int32(Expected.Flags.size());
			TVoxelGuardedArray<uint8> Flags(Num);
			TVoxelGuardedArray<int32> Indices(Num);
			TVoxelGuardedArray<float> Alpha[3] = {TVoxelGuardedArray<float>(Num), TVoxelGuardedArray<float>(Num), TVoxelGuardedArray<float>(Num)};
			TVoxelGuardedArray<int32> Cell[3] = {TVoxelGuardedArray<int32>(Num), TVoxelGuardedArray<int32>(Num), TVoxelGuardedArray<int32>(Num)};
			TVoxelGuardedArray<const void*> Chunks(int32(Expected.Chunks.size()));
			// Starts at a value no correct run produces, so a kernel that leaves the count
			// unwritten fails the check below.
			int32 NumChunks = -1;
			// The tree's counter runs on across calls, so only the difference belongs to this one.
			const int64 LookupsBefore = Tree.GetNumLookups();
			Iterator.Get(GetParam())(Query, Transform, LocalOffset, &Tree, Flags.GetData(), Indices.GetData(), Alpha[0].GetData(), Alpha[1].GetData(),
				Alpha[2].GetData(), Cell[0].GetData(), Cell[1].GetData(), Cell[2].GetData(), Chunks.GetData(), &NumChunks);
			FIteration Out;
			Out.Flags.assign(Flags.GetData(), Flags.GetData() + Num);
			Out.Indices.assign(Indices.GetData(), Indices.GetData() + Num);
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				Out.Alpha[Axis].assign(Alpha[Axis].GetData(), Alpha[Axis].GetData() + Num);
				Out.Cell[Axis].assign(Cell[Axis].GetData(), Cell[Axis].GetData() + Num);
			}
			EXPECT_EQ(NumChunks, int32(Expected.Chunks.size()));
			// Clamped to the buffer, so that a wrong count is reported above without reading
			// outside the array.
			Out.Chunks.assign(Chunks.GetData(), Chunks.GetData() + std::min<int32>(std::max(NumChunks, 0), Chunks.Num()));
			Out.NumLookups = Tree.GetNumLookups() - LookupsBefore;
			return Out;
		}

		void ExpectSame(const FIteration& Actual, const FIteration& Expected)
		{
			EXPECT_EQ(Actual.Flags, Expected.Flags);
			EXPECT_EQ(Actual.Indices, Expected.Indices);
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				EXPECT_EQ(Actual.Cell[Axis], Expected.Cell[Axis]) << Axis;
				// Must stop here on a mismatch, because the next call reads both arrays through
				// raw pointers with the length of Actual.
				ASSERT_EQ(Actual.Alpha[Axis].size(), Expected.Alpha[Axis].size());
				ExpectKernelArraysMatch(Actual.Alpha[Axis].data(), Expected.Alpha[Axis].data(), int32(Actual.Alpha[Axis].size()), 0, "Alpha");
			}
			EXPECT_EQ(Actual.Chunks, Expected.Chunks);
			EXPECT_EQ(Actual.NumLookups, Expected.NumLookups);
		}
	};
}

INSTANTIATE_TEST_SUITE_P(Targets, VoxelVolumeChunkTreeIteratorKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);

TEST_P(VoxelVolumeChunkTreeIteratorKernelTest, MatchesReference)
{
	std::mt19937 Random(101);
	FVoxelVolumeChunkTree Tree;
	static int32 Chunks[16 * 16 * 16];
	for (int32 KZ = -8; KZ < 8; KZ++)
	{
		for (int32 KY = -8; KY < 8; KY++)
		{
			for (int32 KX = -8; KX < 8; KX++)
			{
				// Leaves gaps in the tree so that keys without a chunk are exercised too. The
				// remainder of a negative multiple of 3 is also 0, so the pattern continues across
				// the origin.
				if ((KX + 2 * KY + KZ) % 3 != 0)
				{
					// Adding 8 maps keys -8 to 7 onto 0 to 15, giving each key its own address.
					// Only the address matters; the integers are not read here.
					Tree.SetChunk(KX, KY, KZ, &Chunks[((KZ + 8) * 16 + KY + 8) * 16 + KX + 8]);
				}
			}
		}
	}
	// Rows just below, at and just above the lane count cover partial, full and spilling groups.
	for (const int32 Width : {1, 2, 3, Lanes() - 1, Lanes(), Lanes() + 1, 13})
	{
		for (int32 Trial = 0; Trial < 4; Trial++)
		{
			std::uniform_real_distribution<float> Unit(-1.0f, 1.0f);
			float4 Q{Unit(Random), Unit(Random), Unit(Random), Unit(Random)};
			// The inverse rotation in Reference holds only for a unit quaternion.
			const float Length = std::sqrt(Q.X * Q.X + Q.Y * Q.Y + Q.Z * Q.Z + Q.W * Q.W);
			Q = {Q.X / Length, Q.Y / Length, Q.Z / Length, Q.W / Length};
			FVoxelVolumeTransform Transform{};
			// Scales keep away from 0 because they are divisors, and the negative Z range covers a
			// mirrored axis.
			Transform.Scale = {std::uniform_real_distribution<float>(0.3f, 3.0f)(Random), std::uniform_real_distribution<float>(0.3f, 3.0f)(Random),
				std::uniform_real_distribution<float>(-3.0f, -0.3f)(Random)};
			Transform.Rotation = Q;
			Transform.Translation = {RandomDoubles(Random, 1, -40, 40)[0], RandomDoubles(Random, 1, -40, 40)[0], RandomDoubles(Random, 1, -40, 40)[0]};
			const int32 MinX = int32(Random() % 21) - 10;
			// Maxima are exclusive: three rows by two slices, so 6 * Width samples.
			const FVoxelVolumeBulkQuery Query = MakeQuery({MinX, -2, 3, MinX + Width, 1, 5}, {-7.5, 3.25, 11.0}, Trial % 2 ? 1.5f : 0.5f, 100, 10000);
			const double LocalOffset = Trial % 2 ? -0.5 : 0.0;
			const FIteration Expected = Reference(Query, Transform, LocalOffset, Tree, Lanes());
			SCOPED_TRACE(testing::Message() << "width " << Width << ", trial " << Trial);
			ExpectSame(Run(Query, Transform, LocalOffset, Tree, Expected), Expected);
		}
	}
}

TEST_P(VoxelVolumeChunkTreeIteratorKernelTest, FlagsFractionsAndRecordOrder)
{
	FVoxelVolumeChunkTree Tree;
	int32 Samples[8] = {};
	// Chunks at keys (0 or 1, 1 or 2, -1 or 0): Samples[k] for corner k of the (7.5, 15.5, -0.5) cell.
	for (int32 K = 0; K < 8; K++)
	{
		Tree.SetChunk(K & 1, 1 + ((K >> 1) & 1), -1 + ((K >> 2) & 1), &Samples[K]);
	}
	struct FCase
	{
		double3 Local;
		uint8 Flags;
		float AlphaX;
		int32 NumRecords;
	};
	// The transform is the identity, so Local is the sample's coordinate itself. For (7.5, 15.5,
	// -0.5) the cells 7|8, 15|16 and -1|0 straddle a chunk border on all axes, giving 7 + 56 = 63
	// and eight records.
	const FCase Cases[] = {
		{{7.0, 8.0, 0.0}, 0, 0.0f, 1},
		{{7.5, 8.0, 0.0}, 1 + 8, 0.5f, 2},
		{{6.5, 8.0, 0.0}, 8, 0.5f, 1},
		{{-0.5, 8.0, 0.0}, 1 + 8, 0.5f, 2},
		{{8.0, 8.0, 0.0}, 0, 0.0f, 1},
		{{7.5, 15.5, -0.5}, 63, 0.5f, 8},
		{{2.99999999999, 8.0, 0.0}, 8, 1.0f, 1},
	};
	for (const FCase& Case : Cases)
	{
		const FVoxelVolumeBulkQuery Query = MakeQuery({0, 0, 0, 1, 1, 1}, Case.Local, 1.0f, 0, 0);
		const FIteration Expected = Reference(Query, Identity(), 0.0, Tree, Lanes());
		const FIteration Actual = Run(Query, Identity(), 0.0, Tree, Expected);
		ExpectSame(Actual, Expected);
		EXPECT_EQ(Actual.Flags[0], Case.Flags) << Case.Local.X;
		EXPECT_EQ(Actual.Alpha[0][0], Case.AlphaX) << Case.Local.X;
		EXPECT_EQ(int32(Actual.Chunks.size()), Case.NumRecords) << Case.Local.X;
	}
	const FVoxelVolumeBulkQuery Corner = MakeQuery({0, 0, 0, 1, 1, 1}, {7.5, 15.5, -0.5}, 1.0f, 0, 0);
	const FIteration All = Run(Corner, Identity(), 0.0, Tree, Reference(Corner, Identity(), 0.0, Tree, Lanes()));
	for (int32 K = 0; K < 8; K++)
	{
		// With all axes crossed, record K is corner K: X in bit 0, Y in bit 1, Z in bit 2.
		EXPECT_EQ(All.Chunks[size_t(K)], &Samples[K]) << K;
	}

	// Absolute indices: Min (2, 3, 4), strides 10 and 100 give 432 first.
	const FVoxelVolumeBulkQuery Strided = MakeQuery({2, 3, 4, 4, 5, 6}, {0, 0, 0}, 1.0f, 10, 100);
	EXPECT_EQ(Run(Strided, Identity(), 0.0, Tree, Reference(Strided, Identity(), 0.0, Tree, Lanes())).Indices[0], 432);

	// LocalOffset 0.5 on the identity: every fraction 0.5, flags 8 + 16 + 32, chunk flags where the cell is 7 mod 8.
	const FVoxelVolumeBulkQuery Block = MakeQuery({5, 6, 7, 10, 9, 9}, {0, 0, 0}, 1.0f, 16, 256);
	const FIteration Offset = Run(Block, Identity(), 0.5, Tree, Reference(Block, Identity(), 0.5, Tree, Lanes()));
	for (size_t Index = 0; Index < Offset.Flags.size(); Index++)
	{
		EXPECT_EQ(Offset.Alpha[0][Index], 0.5f);
		EXPECT_EQ(Offset.Flags[Index] & 56, 56);
		// Along X the box covers cells 5 to 9, and only cell 7 has its ceiling in the next chunk.
		EXPECT_EQ((Offset.Flags[Index] & 1) != 0, (Offset.Cell[0][Index] & 7) == 7);
	}
}

TEST_P(VoxelVolumeChunkTreeIteratorKernelTest, EmptyBoxesWriteOnlyTheCount)
{
	FVoxelVolumeChunkTree Tree;
	TVoxelGuardedArray<uint8> Nothing(0);
	// Empty along Z, Y and X in turn, then a box whose maximum X lies below its minimum.
	const FIntBox3 Boxes[] = {{0, 0, 3, 4, 4, 3}, {0, 2, 0, 4, 2, 4}, {4, 0, 0, 4, 4, 4}, {4, 0, 0, 1, 4, 4}};
	for (const FIntBox3& Box : Boxes)
	{
		int32 NumChunks = -1;
		// One zero-length buffer stands behind all array outputs, since none may be written for an
		// empty box.
		float* NoFloats = (float*)Nothing.GetData();
		int32* NoInts = (int32*)Nothing.GetData();
		Iterator.Get(GetParam())(MakeQuery(Box, {0, 0, 0}, 1.0f, 4, 16), Identity(), 0.0, &Tree, Nothing.GetData(), NoInts, NoFloats, NoFloats, NoFloats,
			NoInts, NoInts, NoInts, (const void**)Nothing.GetData(), &NumChunks);
		EXPECT_EQ(NumChunks, 0);
	}
	EXPECT_EQ(Tree.GetNumLookups(), 0);
}

TEST_P(VoxelVolumeChunkTreeIteratorKernelTest, CacheHasOneSlotPerLaneFirstInFirstOut)
{
	// Step 8 along X: one chunk key per point; two rows request keys 0 to Width - 1 twice (a huge ScaleY keeps
	// both rows in chunk row 0). Three points in one chunk cost one lookup.
	FVoxelVolumeTransform Transform = Identity();
	Transform.Scale.Y = 1e9f;
	struct FCase
	{
		int32 Width;
		float Step;
		int64 LookupsSse4;
		int64 LookupsWide;
	};
	// First in, first out is harsh on a row one key too long: with 4 slots and 5 keys, key 4
	// evicts 0, then the second row's 0 evicts 1, and so on, so all 10 requests miss. Eight slots
	// hold the five keys and need 5 lookups, but 9 keys defeat them the same way, giving 18.
	const FCase Cases[] = {
		{3, 1.0f, 1, 1},
		{4, 8.0f, 4, 4},
		{5, 8.0f, 10, 5},
		{8, 8.0f, 16, 8},
		{9, 8.0f, 18, 18},
	};
	// The same counts are expected from an empty tree, so a key without a chunk must occupy a
	// cache slot like any other.
	for (const bool bWithChunks : {true, false})
	{
		FVoxelVolumeChunkTree Tree;
		int32 Samples[16] = {};
		if (bWithChunks)
		{
			for (int32 Key = 0; Key < 16; Key++)
			{
				Tree.SetChunk(Key, 0, 0, &Samples[Key]);
			}
		}
		for (const FCase& Case : Cases)
		{
			// Starting at 0.25 keeps floor and ceiling of X in one chunk, so each point requests a
			// single key.
			const FVoxelVolumeBulkQuery Query = MakeQuery({0, 0, 0, Case.Width, 2, 1}, {0.25, 0, 0}, Case.Step, Case.Width, 0);
			const FIteration Expected = Reference(Query, Transform, 0.0, Tree, Lanes());
			const FIteration Actual = Run(Query, Transform, 0.0, Tree, Expected);
			ExpectSame(Actual, Expected);
			EXPECT_EQ(Actual.NumLookups, Lanes() == 4 ? Case.LookupsSse4 : Case.LookupsWide) << Case.Width << " chunks " << bWithChunks;
		}
	}
}
