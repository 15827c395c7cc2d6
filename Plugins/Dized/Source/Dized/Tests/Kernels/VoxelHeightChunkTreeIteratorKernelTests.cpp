/*
 * Checks the bulk height chunk-tree iterator kernel, target by target, against a scalar model that
 * walks the same box one point at a time. Reference has to run before Run, because its result
 * fixes the exact length of the arrays handed to the kernel. ExpectSame then compares outputs,
 * chunk pointers and the number of tree lookups, so the cache policy is tested along with the
 * results. Further tests hold the kernel to literal values for flags, fractions, record order,
 * index wrapping, empty boxes and cache eviction.
 */
#include "ChunkTreeIteratorReference.h"
#include "ChunkTrees/VoxelHeightChunkTree.h"
#include "Kernels/VoxelHeightChunkTreeIteratorKernels.h"
#include "WorldKernelTestUtilities.h"

using namespace VoxelKernels;

namespace
{
	// Holds the kernel's variants; Get(GetParam()) picks the one for the target that the current
	// test instance runs on.
	const auto Iterator = VOXEL_TEST_KERNEL(VoxelHeightChunkTreeIterator_CreateIterator_Bulk);

	// Parallel arrays with one entry per point, except Chunks: it packs one, two or four pointers
	// per point with no separators, so it can only be split again by reading Flags in step.
	struct FIteration
	{
		std::vector<uint8> Flags;
		std::vector<int32> Indices;
		std::vector<float> AlphaX;
		std::vector<float> AlphaY;
		std::vector<int32> X;
		std::vector<int32> Y;
		std::vector<const void*> Chunks;
		int64 NumLookups = 0;
	};

	using ChunkTreeReference::ToInt;

	// Point by point, with a first-in-first-out cache of Lanes slots.
	FIteration Reference(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& T, const double LocalOffset, const FVoxelHeightChunkTree& Tree, const int32 Lanes)
	{
		FIteration Out;
		auto Find = [&Tree](const std::array<int32, 2>& Key) { return FVoxelHeightChunkTree::FindChunk(&Tree, Key[0], Key[1]); };
		ChunkTreeReference::TFifoChunkCache<2, decltype(Find)> Cache(Lanes, Find);
		auto Resolve = [&Cache](const int32 KX, const int32 KY) { return Cache.Resolve({KX, KY}); };
		// The box is half-open and walked row by row: (2, 3) to (7, 5) gives 5 * 2 = 10 points.
		// The order decides both the output positions and which cache slots get replaced.
		for (int32 Y = Query.Indices.MinY; Y < Query.Indices.MaxY; Y++)
		{
			for (int32 X = Query.Indices.MinX; X < Query.Indices.MaxX; X++)
			{
				// Computed unsigned so that a large stride or a negative coordinate wraps; the
				// same sum in int32 would be undefined on overflow.
				Out.Indices.push_back(int32(uint32(X) + uint32(Y) * uint32(Query.StrideY)));
				// Positions come from the index in double each time instead of adding Step
				// repeatedly, so no rounding error builds up along a row.
				const double DX = (Query.Start.X + double(Query.Step) * X) - T.TranslationX;
				const double DY = (Query.Start.Y + double(Query.Step) * Y) - T.TranslationY;
				// Undoes the stamp's transform: translation is already removed, then the inverse
				// rotation, then the division by scale. LocalOffset comes last and so is in local
				// units, unaffected by scale.
				const double LX = (double(T.RotationCos) * DX + double(T.RotationSin) * DY) / double(T.ScaleX) + LocalOffset;
				const double LY = (double(T.RotationCos) * DY - double(T.RotationSin) * DX) / double(T.ScaleY) + LocalOffset;
				const int32 FX = ToInt(std::floor(LX));
				const int32 CX = ToInt(std::ceil(LX));
				const int32 FY = ToInt(std::floor(LY));
				const int32 CY = ToInt(std::ceil(LY));
				// Bits 1 and 2 say that floor and ceiling lie in different chunks along X and Y;
				// bits 4 and 8 say that the coordinate is not whole. For LX = 15.5 the cells 15
				// and 16 give chunks 0 and 1, hence 1 + 4; 14.5 gives only 4, and 16.0 gives 0.
				const int32 Flags = ((FX >> 4) != (CX >> 4)) + 2 * ((FY >> 4) != (CY >> 4)) + 4 * (FX != CX) + 8 * (FY != CY);
				Out.Flags.push_back(uint8(Flags));
				// The subtraction is done in double and only then narrowed, so a fraction just
				// below 1 can round up to exactly 1.0f while X stays on the lower cell.
				Out.AlphaX.push_back(float(LX - double(FX)));
				Out.AlphaY.push_back(float(LY - double(FY)));
				Out.X.push_back(FX);
				Out.Y.push_back(FY);
				// A chunk spans 16 cells per axis. The shift rounds down for negative cells too:
				// -1 and -16 give key -1, where a division by 16 would give 0 for -1.
				Out.Chunks.push_back(Resolve(FX >> 4, FY >> 4));
				// The neighbours follow in the order X, Y, diagonal. The order matters twice: it
				// is the layout of the packed records, and it decides which key a cache miss
				// evicts.
				if (Flags & 1)
				{
					Out.Chunks.push_back(Resolve((FX >> 4) + 1, FY >> 4));
				}
				if (Flags & 2)
				{
					Out.Chunks.push_back(Resolve(FX >> 4, (FY >> 4) + 1));
				}
				if ((Flags & 3) == 3)
				{
					Out.Chunks.push_back(Resolve((FX >> 4) + 1, (FY >> 4) + 1));
				}
			}
		}
		Out.NumLookups = Cache.NumLookups;
		return Out;
	}

	FVoxelHeightBulkQuery MakeQuery(const int32 MinX, const int32 MinY, const int32 MaxX, const int32 MaxY, const double StartX, const double StartY,
		const float Step, const int32 StrideY)
	{
		FVoxelHeightBulkQuery Query{};
		Query.Indices = {MinX, MinY, MaxX, MaxY};
		Query.Start = {StartX, StartY};
		Query.Step = Step;
		Query.StrideY = StrideY;
		return Query;
	}

	FVoxelHeightTransform Identity()
	{
		// The scales are divisors in the local position, so an identity has to set them to 1.
		FVoxelHeightTransform Transform{};
		Transform.ScaleX = 1.0f;
		Transform.ScaleY = 1.0f;
		Transform.RotationCos = 1.0f;
		return Transform;
	}

	class VoxelHeightChunkTreeIteratorKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		// Runs the variant on arrays exactly as long as the reference's results, so any write past them faults.
		FIteration Run(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Transform, const double LocalOffset,
			const FVoxelHeightChunkTree& Tree, const FIteration& Expected)
		{
			const int32 Num = int32(Expected.Flags.size());
			TVoxelGuardedArray<uint8> Flags(Num);
			TVoxelGuardedArray<int32> Indices(Num);
			TVoxelGuardedArray<float> AlphaX(Num);
			TVoxelGuardedArray<float> AlphaY(Num);
			TVoxelGuardedArray<int32> X(Num);
			TVoxelGuardedArray<int32> Y(Num);
			TVoxelGuardedArray<const void*> Chunks(int32(Expected.Chunks.size()));
			// Starts at a value no valid run returns, so a count that was not written is noticed.
			int32 NumChunks = -1;
			// The reference has already searched this same tree, and one tree serves many runs, so
			// only the counter's growth during the kernel call is compared.
			const int64 LookupsBefore = Tree.GetNumLookups();
			Iterator.Get(GetParam())(Query, Transform, LocalOffset, &Tree, Flags.GetData(), Indices.GetData(), AlphaX.GetData(), AlphaY.GetData(),
				X.GetData(), Y.GetData(), Chunks.GetData(), &NumChunks);
			FIteration Out;
			Out.Flags.assign(Flags.GetData(), Flags.GetData() + Num);
			Out.Indices.assign(Indices.GetData(), Indices.GetData() + Num);
			Out.AlphaX.assign(AlphaX.GetData(), AlphaX.GetData() + Num);
			Out.AlphaY.assign(AlphaY.GetData(), AlphaY.GetData() + Num);
			Out.X.assign(X.GetData(), X.GetData() + Num);
			Out.Y.assign(Y.GetData(), Y.GetData() + Num);
			EXPECT_EQ(NumChunks, int32(Expected.Chunks.size()));
			// The check above does not stop the test, so the count is clamped: a wrong one, or -1,
			// must not make this copy read outside the array.
			Out.Chunks.assign(Chunks.GetData(), Chunks.GetData() + std::min<int32>(std::max(NumChunks, 0), Chunks.Num()));
			Out.NumLookups = Tree.GetNumLookups() - LookupsBefore;
			return Out;
		}

		void ExpectSame(const FIteration& Actual, const FIteration& Expected)
		{
			EXPECT_EQ(Actual.Flags, Expected.Flags);
			EXPECT_EQ(Actual.Indices, Expected.Indices);
			EXPECT_EQ(Actual.X, Expected.X);
			EXPECT_EQ(Actual.Y, Expected.Y);
			// Fatal, because the comparison below reads both buffers with the actual length.
			ASSERT_EQ(Actual.AlphaX.size(), Expected.AlphaX.size());
			// Fractions can be NaN, which is unequal to itself, so plain vector equality as used
			// for the integers would reject matching results.
			ExpectKernelArraysMatch(Actual.AlphaX.data(), Expected.AlphaX.data(), int32(Actual.AlphaX.size()), 0, "AlphaX");
			ExpectKernelArraysMatch(Actual.AlphaY.data(), Expected.AlphaY.data(), int32(Actual.AlphaY.size()), 0, "AlphaY");
			EXPECT_EQ(Actual.Chunks, Expected.Chunks);
			EXPECT_EQ(Actual.NumLookups, Expected.NumLookups);
		}
	};
}

INSTANTIATE_TEST_SUITE_P(Targets, VoxelHeightChunkTreeIteratorKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);

TEST_P(VoxelHeightChunkTreeIteratorKernelTest, MatchesReference)
{
	std::mt19937 Random(97);
	// Every other chunk key of a region holds a chunk; the others answer null.
	FVoxelHeightChunkTree Tree;
	// Only the addresses matter: a distinct one per key shows when the wrong key was looked up.
	static int32 Chunks[64 * 64];
	for (int32 KY = -32; KY < 32; KY++)
	{
		for (int32 KX = -32; KX < 32; KX++)
		{
			// Keys whose sum is a multiple of three stay empty, so about two in three hold a
			// chunk: (1, 0) does, (1, 2) does not.
			if ((KX + KY) % 3 != 0)
			{
				Tree.SetChunk(KX, KY, &Chunks[(KY + 32) * 64 + KX + 32]);
			}
		}
	}
	// Rows shorter than, equal to and just past one group of lanes, then longer ones, to exercise
	// partial groups at a row's end.
	const int32 Widths[] = {1, 2, 3, Lanes() - 1, Lanes(), Lanes() + 1, 13, 37};
	for (const int32 Width : Widths)
	{
		for (int32 Trial = 0; Trial < 6; Trial++)
		{
			// Slightly more than a full turn, so both signs of sine and cosine occur.
			const float Angle = std::uniform_real_distribution<float>(-3.2f, 3.2f)(Random);
			FVoxelHeightTransform Transform{};
			Transform.ScaleX = std::uniform_real_distribution<float>(0.2f, 3.0f)(Random);
			Transform.ScaleY = std::uniform_real_distribution<float>(0.2f, 3.0f)(Random);
			Transform.RotationCos = std::cos(Angle);
			Transform.RotationSin = std::sin(Angle);
			Transform.TranslationX = std::uniform_real_distribution<double>(-100.0, 100.0)(Random);
			Transform.TranslationY = std::uniform_real_distribution<double>(-100.0, 100.0)(Random);
			const int32 MinX = int32(Random() % 41) - 20;
			const int32 MinY = int32(Random() % 41) - 20;
			// The step depends on Trial % 2 and the offset on Trial % 3, so six trials pair both
			// steps with both offsets.
			const FVoxelHeightBulkQuery Query = MakeQuery(MinX, MinY, MinX + Width, MinY + 3, -37.5, 12.25, Trial % 2 ? 2.0f : 0.75f, 1000);
			const double LocalOffset = Trial % 3 == 0 ? -0.5 : 0.0;
			const FIteration Expected = Reference(Query, Transform, LocalOffset, Tree, Lanes());
			SCOPED_TRACE(testing::Message() << "width " << Width << ", trial " << Trial);
			ExpectSame(Run(Query, Transform, LocalOffset, Tree, Expected), Expected);
		}
	}

	// Non-finite inputs: a zero scale and a NaN translation.
	FVoxelHeightTransform Broken = Identity();
	Broken.ScaleX = 0.0f;
	Broken.TranslationY = std::nan("");
	const FVoxelHeightBulkQuery Query = MakeQuery(-3, 0, 6, 2, 0.0, 0.0, 1.0f, 9);
	const FIteration Expected = Reference(Query, Broken, 0.0, Tree, Lanes());
	ExpectSame(Run(Query, Broken, 0.0, Tree, Expected), Expected);
	// The NaN translation reaches X as well, since even a zero sine times NaN is NaN. Floor and
	// ceiling then both convert to INT32_MIN, so no flag is set.
	EXPECT_EQ(Expected.X[1], INT32_MIN);
	EXPECT_EQ(Expected.Flags[1], 0);
}

TEST_P(VoxelHeightChunkTreeIteratorKernelTest, FlagsFractionsAndRecordOrder)
{
	FVoxelHeightChunkTree Tree;
	int32 Samples[4] = {};
	// Key (0, 1) gets no chunk, so the corner case at (15.5, 15.5) must record a null in third
	// place instead of skipping it.
	Tree.SetChunk(0, 0, &Samples[0]);
	Tree.SetChunk(1, 0, &Samples[1]);
	Tree.SetChunk(1, 1, &Samples[3]);
	struct FCase
	{
		double LocalX;
		double LocalY;
		uint8 Flags;
		float AlphaX;
		int32 X;
		std::vector<const void*> Chunks;
	};
	const FCase Cases[] = {
		{3.0, 2.0, 0, 0.0f, 3, {&Samples[0]}},                              // whole: no neighbour
		{15.5, 2.0, 1 + 4, 0.5f, 15, {&Samples[0], &Samples[1]}},          // next chunk along X
		{-0.25, 2.0, 1 + 4, 0.75f, -1, {nullptr, &Samples[0]}},            // chunk -1, then 0
		{-16.0, 2.0, 0, 0.0f, -16, {nullptr}},
		{15.5, 15.5, 15, 0.5f, 15, {&Samples[0], &Samples[1], nullptr, &Samples[3]}}, // (K, K), (K+1, K), (K, K+1), (K+1, K+1)
		{3.0 - std::ldexp(1.0, -30), 2.0, 4, 1.0f, 2, {&Samples[0]}},    // the float nearest the fraction is 1
	};
	for (const FCase& Case : Cases)
	{
		// Identity transform, Step 1: the local position is the start.
		const FVoxelHeightBulkQuery Query = MakeQuery(0, 0, 1, 1, Case.LocalX, Case.LocalY, 1.0f, 0);
		const FIteration Expected = Reference(Query, Identity(), 0.0, Tree, Lanes());
		const FIteration Actual = Run(Query, Identity(), 0.0, Tree, Expected);
		// Compared with literals; Expected only sizes the arrays here, so a mistake shared by
		// kernel and reference would still show.
		EXPECT_EQ(Actual.Flags[0], Case.Flags) << Case.LocalX;
		EXPECT_EQ(Actual.AlphaX[0], Case.AlphaX) << Case.LocalX;
		EXPECT_EQ(Actual.X[0], Case.X) << Case.LocalX;
		EXPECT_EQ(Actual.Chunks, Case.Chunks) << Case.LocalX;
	}

	// Absolute indices, wrapping: Min (2, 3), StrideY 10 gives 32 first; a huge stride wraps.
	const FVoxelHeightBulkQuery Strided = MakeQuery(2, 3, 7, 5, 0.0, 0.0, 1.0f, 10);
	FIteration Expected = Reference(Strided, Identity(), 0.0, Tree, Lanes());
	EXPECT_EQ(Run(Strided, Identity(), 0.0, Tree, Expected).Indices[0], 32);
	const FVoxelHeightBulkQuery Wrapping = MakeQuery(0, 3, 5, 4, 0.0, 0.0, 1.0f, 1 << 30);
	Expected = Reference(Wrapping, Identity(), 0.0, Tree, Lanes());
	// 1 + 3 * 2^30 = 3221225473 does not fit int32 and wraps to -1073741823.
	EXPECT_EQ(Run(Wrapping, Identity(), 0.0, Tree, Expected).Indices[1], int32(1u + 3u * (1u << 30)));
}

TEST_P(VoxelHeightChunkTreeIteratorKernelTest, EmptyBoxesWriteOnlyTheCount)
{
	FVoxelHeightChunkTree Tree;
	TVoxelGuardedArray<uint8> Nothing(0);
	// In turn: no rows, no columns, and a maximum below the minimum, which must count as empty and
	// not as a negative width.
	for (const FVoxelHeightBulkQuery& Query : {MakeQuery(0, 4, 5, 4, 0, 0, 1, 5), MakeQuery(5, 0, 5, 3, 0, 0, 1, 5), MakeQuery(5, 0, 2, 3, 0, 0, 1, 5)})
	{
		int32 NumChunks = -1;
		Iterator.Get(GetParam())(Query, Identity(), 0.0, &Tree, Nothing.GetData(), (int32*)Nothing.GetData(), (float*)Nothing.GetData(),
			(float*)Nothing.GetData(), (int32*)Nothing.GetData(), (int32*)Nothing.GetData(), (const void**)Nothing.GetData(), &NumChunks);
		EXPECT_EQ(NumChunks, 0);
	}
	EXPECT_EQ(Tree.GetNumLookups(), 0);
}

TEST_P(VoxelHeightChunkTreeIteratorKernelTest, CacheHasOneSlotPerLaneFirstInFirstOut)
{
	// Step 16 along a row: chunk keys 0, 1, ... per point; a huge ScaleY keeps every row in chunk row 0.
	// Two rows of Width points request keys 0 to Width - 1 twice.
	FVoxelHeightTransform Transform = Identity();
	// Row 1 lands at Y = 16 / 1e9, still in chunk row 0, and X is a multiple of 16 and whole, so
	// each point asks for exactly one key.
	Transform.ScaleY = 1e9f;
	struct FCase
	{
		int32 Width;
		int64 LookupsSse4;
		int64 LookupsWide;
	};
	// Eviction cascades once the keys outnumber the slots. With four slots and width 5, key 4
	// replaces key 0; the second row then asks for 0, which replaces 1 just before 1 is needed,
	// and so on: 10 misses. Width 9 does the same to eight slots, giving 18.
	const FCase Cases[] = {
		{4, 4, 4},   // four keys fit the four slots of _sse4
		{5, 10, 5},  // a fifth pushes the first out: every key of the second row misses again
		{8, 16, 8},
		{9, 18, 18},
	};
	for (const bool bWithChunks : {true, false})
	{
		FVoxelHeightChunkTree Tree;
		int32 Samples[16] = {};
		if (bWithChunks)
		{
			for (int32 Key = 0; Key < 16; Key++)
			{
				Tree.SetChunk(Key, 0, &Samples[Key]);
			}
		}
		for (const FCase& Case : Cases)
		{
			const FVoxelHeightBulkQuery Query = MakeQuery(0, 0, Case.Width, 2, 0.0, 0.0, 16.0f, Case.Width);
			const FIteration Expected = Reference(Query, Transform, 0.0, Tree, Lanes());
			// The counts assume a cache that starts empty on each call: with slots kept from width
			// 4, the first row of width 5 would hit on keys 0 to 3.
			const FIteration Actual = Run(Query, Transform, 0.0, Tree, Expected);
			ExpectSame(Actual, Expected);
			// Null answers are remembered as well.
			EXPECT_EQ(Actual.NumLookups, Lanes() == 4 ? Case.LookupsSse4 : Case.LookupsWide) << Case.Width << " chunks " << bWithChunks;
		}
	}
}
