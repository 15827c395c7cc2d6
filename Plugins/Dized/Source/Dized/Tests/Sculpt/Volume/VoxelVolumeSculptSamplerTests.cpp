// How a volume sculpt's chunks become a query's distances and surface types: the interpolation over
// chunk borders, the sample spacing of each level, the gathering of chunks by level of detail and
// their loading.

#include "Query/QueryTestFixture.h"
#include "TestGameThread.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Messages/VoxelMessage.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelVolumeSculptStamp.h"
#include "Sculpt/Volume/VoxelVolumeSculptChunks.h"
#include "Sculpt/SculptChunkLoaderTestUtilities.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Tasks/VoxelTaskContext.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Sculpt/Volume/VoxelVolumeSculptBlend.h"
#include "Sculpt/Volume/VoxelVolumeSculptSampler.h"
#include "Sculpt/Volume/VoxelVolumeSculptTileList.h"
#include "Metadata/VoxelMetadata.h"
#include "VoxelVolumeSculptTestUtilities.h"

#include <atomic>
#include <bit>
#include <gtest/gtest.h>

namespace
{
	using namespace FVoxelVolumeSculptBlend;
	using EMode = EVoxelVolumeBlendMode;

	// Packed with 16 bits, step 1/16 from -1024: every multiple of 1/16 in range is exact.
	TRefCountPtr<const FVoxelSculptValueBlock> PackExact(TFunctionRef<float(int32 X, int32 Y, int32 Z)> Value)
	{
		// A code is (value + 1024) * 16, so 0 is stored as 16384 and 3 as 16432. The largest code,
		// 65535, stands for 3071.9375; values outside that range would wrap in the cast to 16
		// bits.
		FVoxelSculptPackedValues* Packed = new FVoxelSculptPackedValues();
		Packed->NumBits = 16;
		Packed->Min = -1024.f;
		Packed->Scale = 1.f / 16.f;
		Packed->Mask = 0xFFFF;
		Packed->Bits.SetNumZeroed(FVoxelSculptPackedValues::GetNumBytes(16) + 4);
		// The index splits into X in the low three bits, Y in the next three and Z above them, the
		// order in which the samplers read a chunk.
		for (int32 Index = 0; Index < 512; Index++)
		{
			const uint16 Code = uint16(FMath::RoundToInt32((Value(Index & 7, (Index >> 3) & 7, Index >> 6) + 1024.f) * 16.f));
			FMemory::Memcpy(Packed->Bits.GetData() + 2 * Index, &Code, sizeof(Code));
		}
		return TRefCountPtr<const FVoxelSculptValueBlock>(Packed);
	}

	// A pair keeps separate distances for adding and removing, so unlike a packed value it can
	// combine with whatever the query already holds. Both are constant here, so interpolation
	// inside the chunk does not change them.
	TRefCountPtr<const FVoxelSculptValueBlock> MakePair(const float Add, const float Remove)
	{
		FVoxelVolumeSculptFloatDistances* Pair = new FVoxelVolumeSculptFloatDistances();
		for (int32 Index = 0; Index < 512; Index++)
		{
			Pair->AddDistances[Index] = Add;
			Pair->RemoveDistances[Index] = Remove;
		}
		return TRefCountPtr<const FVoxelSculptValueBlock>(Pair);
	}

	struct FArgs
	{
		// The defaults read near chunks (level 2; 1 is mid and 0 is far) at one unit per voxel.
		// The infinite extension means no distance is cut off.
		EMode BlendMode = EMode::Override;
		bool bApplyOnVoid = false;
		int32 Level = 2;
		float Scale = 1.f;
		float BoundsExtension = INFINITY;
	};
}

TEST(VoxelVolumeSculptSamplerKeys, MidAndFarGatherTheChunkBelow)
{
	struct FCase
	{
		int32 Lo, Hi;
		int32 Min[3], Max[3]; // far, mid, near
	};
	// The maximum is inclusive. For 512 to 600, dividing by the chunk widths 512, 64 and 8 and
	// rounding down gives far 1 to 1, mid 8 to 9 and near 64 to 75; far and mid then start one
	// lower, at 0 and 7. For -1 the division already gives -1, so far and mid start at -2.
	const FCase Cases[] = {
		{0, 7, {-1, -1, 0}, {0, 0, 0}},
		{3, 100, {-1, -1, 0}, {0, 1, 12}},
		{-1, 1, {-2, -2, -1}, {0, 0, 0}},
		{512, 600, {0, 7, 64}, {1, 9, 75}},
	};
	for (const FCase& Case : Cases)
	{
		int32 Min[3];
		int32 Max[3];
		FVoxelVolumeSculptSampler::GetKeyRanges(Case.Lo, Case.Hi, Min, Max);
		for (int32 Level = 0; Level < 3; Level++)
		{
			EXPECT_EQ(Min[Level], Case.Min[Level]) << Case.Lo << " " << Case.Hi << " level " << Level;
			EXPECT_EQ(Max[Level], Case.Max[Level]) << Case.Lo << " " << Case.Hi << " level " << Level;
		}
	}
}

class VoxelVolumeSculptSampler : public FQueryTest
{
protected:
	TArray<FVoxelSculptTileList> TileLists;
	TArray<FVoxelVolumeSculptSampler::FChunk> Chunks;

	void AddChunk(const FIntVector& Key, const TRefCountPtr<const FVoxelSculptValueBlock>& Values)
	{
		// Chunks keeps raw pointers into TileLists, so the array must not move once a pointer is
		// taken. Reserving does nothing after the first call, and a test may add at most 64 chunks
		// this way.
		TileLists.Reserve(64);
		FVoxelSculptTileList& TileList = TileLists.AddDefaulted_GetRef();
		TileList.Values = Values;
		Chunks.Add({Key, &TileList});
	}

	// Previous is what the layers below left in the query, with NaN for void. The sampler blends
	// into Distances in place, so a point no chunk reaches returns Previous unchanged.
	TArray<float> Sample(const TArray<FVector>& Points, const FArgs& Args = {}, const float Previous = NAN)
	{
		const FVoxelQuery Query = MakeQuery();
		TArray<float> Distances;
		Distances.Init(Previous, Points.Num());
		const FVoxelVolumeSparseQuery Sparse = FVoxelVolumeSparseQuery::Create(Query, Distances, {}, nullptr, Positions3D(Points), false, {});
		FVoxelVolumeTransform Transform;
		// The extension acts as a cut-off on the scaled distance, not on the stored one.
		Transform.MaxDistance = Args.BoundsExtension;
		FVoxelVolumeSculptSampler::Sample(Chunks, Args.Level, Sparse, Transform, EVoxelStampBehavior::AffectAll, Args.BlendMode, Args.Scale, Args.bApplyOnVoid);
		return Distances;
	}
};

TEST_F(VoxelVolumeSculptSampler, NearSamplesInterpolateTrilinearlyAcrossChunks)
{
	// Linear in every axis, so trilinear interpolation is exact; every value a multiple of 1/16.
	const auto Distance = [](const int32 X, const int32 Y, const int32 Z) { return float(X) * 0.5f + float(Y) * 2.f - float(Z) * 0.25f; };
	// All eight chunks around the corner at voxel 8 are needed: the point (7.5, 7.5, 7.5) takes
	// one sample from each of them.
	for (const FIntVector Key : {FIntVector(0, 0, 0), FIntVector(1, 0, 0), FIntVector(0, 1, 0), FIntVector(1, 1, 0), FIntVector(0, 0, 1), FIntVector(1, 0, 1), FIntVector(0, 1, 1), FIntVector(1, 1, 1)})
	{
		// Each chunk is filled from data coordinates, so the function continues over the borders
		// and a wrong neighbour or offset shows up as a wrong distance.
		AddChunk(Key, PackExact([&](const int32 X, const int32 Y, const int32 Z) { return Distance(Key.X * 8 + X, Key.Y * 8 + Y, Key.Z * 8 + Z); }));
	}
	// The points cover a sample itself, fractions along one and two axes, and borders crossed on
	// one, two and three axes. At (7.5, 7.5, 7.5) the result is 3.75 + 15 - 1.875 = 16.875.
	const TArray<FVector> Points = {{3, 4, 5}, {3.5, 4, 5}, {3, 4.25, 5.75}, {7.5, 7.5, 7.5}, {7.25, 2, 3}, {12, 7.5, 9}};
	const TArray<float> Distances = Sample(Points);
	for (int32 Index = 0; Index < Points.Num(); Index++)
	{
		const FVector& P = Points[Index];
		EXPECT_NEAR(Distances[Index], P.X * 0.5 + P.Y * 2. - P.Z * 0.25, 1e-4) << P.X << " " << P.Y << " " << P.Z;
	}
}

TEST_F(VoxelVolumeSculptSampler, AMissingNeighbourChunkVoidsOnlyUnderIntersect)
{
	// X = 7 is the last sample of this chunk. X = 7.5 also needs sample 8, which belongs to the
	// absent chunk 1, and X = 20 lies in the absent chunk 2.
	AddChunk(FIntVector(0, 0, 0), PackExact([](int32, int32, int32) { return 3.f; }));
	// On a sample the neighbour is not read; between samples of two chunks it is.
	const TArray<FVector> Points = {{7, 1, 1}, {7.5, 1, 1}, {20, 1, 1}};
	{
		FArgs Args;
		Args.BlendMode = EMode::Additive;
		// Additive takes the smaller distance: 3 wins over 10 where the chunk answers, and 10
		// stays wherever a sample is missing.
		const TArray<float> Distances = Sample(Points, Args, 10.f);
		EXPECT_EQ(Distances[0], 3.f);
		EXPECT_EQ(Distances[1], 10.f);
		EXPECT_EQ(Distances[2], 10.f);
	}
	{
		FArgs Args;
		Args.BlendMode = EMode::Intersect;
		// Intersect takes the larger distance, so Previous must be below 3 for the chunk's value
		// to show. Where the sculpt has nothing there is nothing to intersect with, and the result
		// is void.
		const TArray<float> Distances = Sample(Points, Args, -10.f);
		EXPECT_EQ(Distances[0], 3.f);
		EXPECT_TRUE(IsVoid(Distances[1]));
		EXPECT_TRUE(IsVoid(Distances[2]));
	}
}

TEST_F(VoxelVolumeSculptSampler, ScaleAndBoundsExtensionScaleTheStoredDistances)
{
	// Packed 2 at Scale 100 is 200, beyond a bounds extension of 150.
	AddChunk(FIntVector(0, 0, 0), PackExact([](int32, int32, int32) { return 2.f; }));
	AddChunk(FIntVector(1, 0, 0), MakePair(1.f, -0.5f));
	// Query positions are scaled as well: 100 is voxel 1 in the packed chunk and 900 is voxel 9,
	// in the chunk that holds the pair.
	const TArray<FVector> Packed = {{100, 100, 100}};
	const TArray<FVector> Pair = {{900, 100, 100}};
	FArgs Args;
	Args.Scale = 100.f;
	{
		Args.BoundsExtension = INFINITY;
		EXPECT_EQ(Sample(Packed, Args, -20.f)[0], 200.f);
		// 200 is now out of reach, and the blend mode decides what that means: Additive keeps the
		// -20 of the layer below, Override still replaces it, with void.
		Args.BoundsExtension = 150.f;
		Args.BlendMode = EMode::Additive;
		EXPECT_EQ(Sample(Packed, Args, -20.f)[0], -20.f);
		Args.BlendMode = EMode::Override;
		EXPECT_TRUE(IsVoid(Sample(Packed, Args, -20.f)[0]));
	}
	{
		Args.BoundsExtension = INFINITY;
		Args.BlendMode = EMode::Override;
		// The pair scales to 100 and -50. Over -20, the minimum with 100 keeps -20 and the maximum
		// with the negated 50 gives 50. Over void there is nothing to remove from, and the added
		// distance of 100 stands.
		EXPECT_EQ(Sample(Pair, Args, -20.f)[0], 50.f);
		EXPECT_EQ(Sample(Pair, Args, NAN)[0], 100.f);
	}
}

TEST_F(VoxelVolumeSculptSampler, MidSamplesSitAtCellCentresInTheirSpacing)
{
	// Mid sample (i, j, k) stands for the 8-voxel cell [8i, 8i + 8): its centre is 8i + 4.
	AddChunk(FIntVector(0, 0, 0), PackExact([](const int32 X, int32, int32) { return float(X); }));
	FArgs Args;
	Args.Level = 1;
	// Y and Z stay on the first centre, so only X interpolates. 4 and 12 are the centres of
	// samples 0 and 1, and 8 lies halfway: 0.5 * 8 = 4. X = 2 falls between sample 0 and the last
	// sample of chunk -1.
	const TArray<float> Distances = Sample({{4, 4, 4}, {12, 4, 4}, {8, 4, 4}, {2, 4, 4}}, Args, 100.f);
	// Stored in units of 8 voxels.
	EXPECT_EQ(Distances[0], 0.f);
	EXPECT_EQ(Distances[1], 8.f);
	EXPECT_EQ(Distances[2], 4.f);
	// Below the first centre the chunk below is read, and it is absent here.
	EXPECT_EQ(Distances[3], 100.f);
}

namespace
{
	// Every sample holds the same value, so the answer shows which level was read, wherever the
	// point falls between the samples.
	template <typename ChunkType>
	TSharedRef<ChunkType> MakeChunk(const float Value)
	{
		const TSharedRef<ChunkType> Chunk = FVoxelUtilities::MakeSharedStruct<ChunkType>(ChunkType::StaticStruct());
		Chunk->TileList.Values = PackExact([&](int32, int32, int32) { return Value; });
		return Chunk;
	}

	// One near chunk at NearKey storing 1, under a mid chunk storing 2 and a far chunk storing 3
	// (each in units of its own spacing). With bUnloaded*, the chunk is known by hash alone.
	struct FSculpt
	{
		// These pointers are loaded even when the tree refers to the same chunk by hash alone. A
		// test can therefore hand the real chunk to a loader or compare hashes.
		FVoxelBulkPtr Root;
		FVoxelBulkPtr Far;
		FVoxelBulkPtr Mid;
		FVoxelBulkPtr Near;
		TSharedPtr<FVoxelSculptVolumeData> Data;
	};

	// The tree is built from the bottom up, because a parent stores its child's pointer or hash
	// and the child must be complete by then. Near key (4, 4, 4) goes under mid (0, 0, 0) and far
	// (0, 0, 0).
	FSculpt MakeSculpt(const FIntVector& NearKey, const bool bUnloadedMid = false, const bool bUnloadedNear = false)
	{
		FSculpt Sculpt;
		Sculpt.Near = FVoxelBulkPtr::Create(MakeChunk<FVoxelVolumeNearChunk>(1.f));
		const FIntVector MidKey = FVoxelVolumeChunk::GetParentKey(NearKey);
		const TSharedRef<FVoxelVolumeMidChunk> Mid = MakeChunk<FVoxelVolumeMidChunk>(2.f);
		// The unloaded entry carries the hash of the real near chunk, so a loader that stores
		// Sculpt.Near can answer for it.
		Mid->Children.Add(bUnloadedNear ? FVoxelBulkPtr::CreateUnloaded(FVoxelVolumeNearChunk::StaticStruct(), Sculpt.Near.GetHash()) : Sculpt.Near, FVoxelVolumeChunk::GetChildIndex(NearKey));
		EXPECT_TRUE(Mid->Children.Rebuild());
		// The children are rebuilt before the chunk is wrapped, since the hash taken from the
		// wrapper must describe the finished chunk.
		Sculpt.Mid = FVoxelBulkPtr::Create(Mid);
		const TSharedRef<FVoxelVolumeFarChunk> Far = MakeChunk<FVoxelVolumeFarChunk>(3.f);
		Far->Children.Add(bUnloadedMid ? FVoxelBulkPtr::CreateUnloaded(FVoxelVolumeMidChunk::StaticStruct(), Sculpt.Mid.GetHash()) : Sculpt.Mid, FVoxelVolumeChunk::GetChildIndex(MidKey));
		EXPECT_TRUE(Far->Children.Rebuild());
		Sculpt.Far = FVoxelBulkPtr::Create(Far);
		Sculpt.Data = MakeShared<FVoxelSculptVolumeData>();
		Sculpt.Data->Chunks.Add(FVoxelVolumeChunk::GetParentKey(MidKey), Sculpt.Far);
		EXPECT_TRUE(Sculpt.Data->Chunks.SortAndRebuild());
		Sculpt.Data->ComputeBounds();
		Sculpt.Root = FVoxelBulkPtr::Create(Sculpt.Data.ToSharedRef());
		return Sculpt;
	}

}

class VoxelVolumeSculptStampSampling : public FQueryTest
{
protected:
	// Unlike the fixture above, this one lets the sampler gather the chunks from the tree itself.
	// Previous is a value no chunk gives at any level, so -1000 coming back means that nothing was
	// written.
	float SampleData(const FSculpt& Sculpt, const TSharedPtr<FVoxelBulkLoader>& Loader, FVoxelDependencyCollector& Collector, const FVector& Point,
		const int32 Level, const float Previous = -1000.f)
	{
		// The query refers to the layers and does not own them, so they are kept in the fixture's
		// member while it runs.
		Layers = FVoxelLayers::Get(World);
		const FVoxelQuery Query(0, *Layers, *Table, Collector);
		TArray<float> Distances{Previous};
		const FVoxelVolumeSparseQuery Sparse = FVoxelVolumeSparseQuery::Create(Query, Distances, {}, nullptr, Positions3D({Point}), false, {});
		FVoxelVolumeTransform Transform;
		Transform.MaxDistance = INFINITY;
		FVoxelVolumeSculptSampler::SampleSculptData(*Sculpt.Data, Loader, Sparse, Transform, EVoxelStampBehavior::AffectAll,
			EMode::Override, 1.f, false, Level, Sculpt.Root.GetHash());
		return Distances[0];
	}
};

TEST_F(VoxelVolumeSculptStampSampling, EachLevelReadsItsOwnChunks)
{
	// Data voxel 32 is near sample 0 of near chunk 4, a cell centre at mid, far sample 0 exactly.
	const FSculpt Sculpt = MakeSculpt(FIntVector(4, 4, 4));
	const FVector Point(32, 32, 32);
	// Each level stores distances in units of its own spacing of 1, 8 or 64 voxels, which gives 1,
	// 16 and 192. At mid level voxel 32 lies halfway between the centres 28 and 36, and both
	// samples hold 2.
	EXPECT_EQ(SampleData(Sculpt, nullptr, FVoxelDependencyCollector::Null, Point, 2), 1.f);
	EXPECT_EQ(SampleData(Sculpt, nullptr, FVoxelDependencyCollector::Null, Point, 1), 2.f * 8.f);
	EXPECT_EQ(SampleData(Sculpt, nullptr, FVoxelDependencyCollector::Null, Point, 0), 3.f * 64.f);
	// Outside every far chunk: nothing gathered, the query unchanged.
	EXPECT_EQ(SampleData(Sculpt, nullptr, FVoxelDependencyCollector::Null, FVector(5000, 32, 32), 2), -1000.f);
}

TEST_F(VoxelVolumeSculptStampSampling, TheLowestPositionsOfACoarseChunkReadTheChunkBelow)
{
	// Mid chunk (1, 1, 1) and its neighbour below on X, both storing 2: data voxel 65 lies below
	// the first centre of mid chunk 1, so it interpolates with the last sample of mid chunk 0.
	FSculpt Sculpt = MakeSculpt(FIntVector(8, 8, 8));
	// The far chunk is built anew to hold two mid chunks. The same mid pointer goes into both
	// slots, as a child's place comes from its index and not from the chunk.
	const TSharedRef<FVoxelVolumeFarChunk> Far = MakeChunk<FVoxelVolumeFarChunk>(3.f);
	Far->Children.Add(Sculpt.Mid, FVoxelVolumeChunk::GetChildIndex(FIntVector(1, 1, 1)));
	Far->Children.Add(Sculpt.Mid, FVoxelVolumeChunk::GetChildIndex(FIntVector(0, 1, 1)));
	ASSERT_TRUE(Far->Children.Rebuild());
	Sculpt.Data = MakeShared<FVoxelSculptVolumeData>();
	Sculpt.Data->Chunks.Add(FIntVector(0, 0, 0), FVoxelBulkPtr::Create(Far));
	ASSERT_TRUE(Sculpt.Data->Chunks.SortAndRebuild());
	Sculpt.Root = FVoxelBulkPtr::Create(Sculpt.Data.ToSharedRef());
	FVoxelDependencyCollector Collector(TEXT("Test"));
	// 65 lies between centre 60, the last sample of mid chunk 0, and centre 68, the first of mid
	// chunk 1. Both hold 2, so the result is 2 * 8 = 16. If the lower chunk were not gathered, the
	// point would keep -1000. Y and Z sit on a centre and need no neighbour.
	EXPECT_EQ(SampleData(Sculpt, nullptr, Collector, FVector(65, 68, 68), 1), 16.f);
}

TEST_F(VoxelVolumeSculptStampSampling, UnloadedChunksAnswerFromTheLevelAboveAndStreamIn)
{
	const FSculpt Sculpt = MakeSculpt(FIntVector(4, 4, 4), false, true);
	const TSharedRef<FSculptTestChunkLoader> Loader = MakeShared<FSculptTestChunkLoader>();
	// Storing the chunk does not deliver it: the loader answers when CompleteAll is called, so the
	// first query runs while the load is still pending.
	Loader->Store(Sculpt.Near);

	FVoxelDependencyCollector Collector(TEXT("Test"));
	// A near query over an unloaded near chunk is answered from mid.
	EXPECT_EQ(SampleData(Sculpt, Loader, Collector, FVector(32, 32, 32), 2), 16.f);
	// The fallback is only a stand-by answer, so the query must depend on the pending load to be
	// computed again later.
	EXPECT_EQ(Collector.NumDependencies(), 1);
	ASSERT_EQ(Loader->Hints.Num(), 1);
	ASSERT_TRUE(Loader->Hints[0]);
	ASSERT_EQ(Loader->Hints[0]->GetStruct(), FVoxelVolumeNearChunkHint::StaticStruct());
	// The hint carries the root hash and the key at each level, which is the whole path from the
	// root down to the chunk being asked for.
	const FVoxelVolumeNearChunkHint& Hint = static_cast<const FVoxelVolumeNearChunkHint&>(*Loader->Hints[0]);
	EXPECT_EQ(Hint.RootHash, Sculpt.Root.GetHash());
	EXPECT_EQ(Hint.FarKey, FIntVector(0, 0, 0));
	EXPECT_EQ(Hint.MidKey, FIntVector(0, 0, 0));
	EXPECT_EQ(Hint.NearKey, FIntVector(4, 4, 4));

	std::atomic<bool> bInvalidated{false};
	// The tracker has to exist before the load completes, and to stay alive until then; it is what
	// receives the invalidation.
	const TSharedRef<FVoxelDependencyTracker> Tracker = Collector.Finalize(nullptr, [&](const FVoxelInvalidationToken&) { bInvalidated = true; });
	Loader->CompleteAll();
	// The flush is part of the condition because completion passes through game thread tasks,
	// which would otherwise not run while the test waits.
	EXPECT_TRUE(FTestGameThread::PumpUntil([&] { FVoxelTaskContext::FlushGameThreadTasks(); return bInvalidated.load(); }));

	FVoxelDependencyCollector Next(TEXT("Test"));
	EXPECT_EQ(SampleData(Sculpt, Loader, Next, FVector(32, 32, 32), 2), 1.f);
	// With the near chunk loaded nothing is pending any more, so the query gives the exact 1 and
	// depends on nothing.
	EXPECT_EQ(Next.NumDependencies(), 0);

	// An unloaded mid chunk sends a near query to the far level.
	const FSculpt Coarse = MakeSculpt(FIntVector(4, 4, 4), true, false);
	// The near chunk cannot be reached through a mid chunk that is known by hash only. The far
	// chunk answers in its place: 3 * 64 = 192.
	EXPECT_EQ(SampleData(Coarse, MakeShared<FSculptTestChunkLoader>(), FVoxelDependencyCollector::Null, FVector(32, 32, 32), 2), 192.f);
}

TEST_F(VoxelVolumeSculptStampSampling, AChunkLoadedWithoutDataIsAbsentAndAskedOnce)
{
	const FSculpt Sculpt = MakeSculpt(FIntVector(4, 4, 4), false, true);
	// The loader knows nothing.
	const TSharedRef<FSculptTestChunkLoader> Loader = MakeShared<FSculptTestChunkLoader>();
	int32 NumMessages = 0;
	// The consumer takes the messages for as long as it is in scope, so the load error is counted
	// here.
	FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>&) { NumMessages++; });

	FVoxelDependencyCollector First(TEXT("Test"));
	// The result does not matter; this query is only there to start the load.
	SampleData(Sculpt, Loader, First, FVector(32, 32, 32), 2);
	ASSERT_EQ(Loader->Hints.Num(), 1);
	Loader->CompleteAll();
	const FVoxelVolumeMidChunk& Mid = static_cast<const FVoxelVolumeMidChunk&>(*Sculpt.Mid.GetValue());
	// A failed load also ends with IsLoaded true, just without a value. The entry inside the mid
	// chunk is watched because that is the one the sampler reads.
	EXPECT_TRUE(FTestGameThread::PumpUntil([&] { FVoxelTaskContext::FlushGameThreadTasks(); return Mid.Children.GetEntries()[0].Child.IsLoaded(); }));

	// A pending chunk falls back to mid, but a failed one must not: the answer is final, so later
	// passes add no dependency, and the counts after the loop show no further request or message.
	for (int32 Pass = 0; Pass < 3; Pass++)
	{
		FVoxelDependencyCollector Collector(TEXT("Test"));
		// The failed chunk is absent: nothing from near, and no fallback either.
		EXPECT_EQ(SampleData(Sculpt, Loader, Collector, FVector(32, 32, 32), 2), -1000.f) << Pass;
		EXPECT_EQ(Collector.NumDependencies(), 0) << Pass;
	}
	EXPECT_EQ(Loader->Hints.Num(), 1);
	EXPECT_EQ(NumMessages, 1);
}

TEST(VoxelVolumeSculptStampRuntime, IsNeverAnOverrideStamp)
{
	// The sculpt stamp defaults to Override, whose pair rule unites with the layers below: the
	// layer must evaluate them first, as for any stamp that is not an override.
	EXPECT_EQ(FVoxelVolumeSculptStamp().BlendMode, EVoxelVolumeBlendMode::Override);
	const FVoxelVolumeSculptStampRuntime Runtime;
	EXPECT_FALSE(Runtime.IsOverride());
}

TEST_F(VoxelVolumeSculptSampler, PaintedSurfaceTypesBlendByAlpha)
{
	const FVoxelSurfaceType Grass = FVoxelSurfaceType::FromRawValue(2);
	const FVoxelSurfaceType Rock = FVoxelSurfaceType::FromRawValue(4);
	float Alphas[512];
	FVoxelSurfaceTypeBlend Blends[512];
	for (int32 Index = 0; Index < 512; Index++)
	{
		// Columns 0 ... 3 are fully painted and 4 ... 7 not at all, so X = 3.5 interpolates
		// between alpha 1 and 0 and gets 0.5.
		Alphas[Index] = (Index & 7) < 4 ? 1.f : 0.f;
		Blends[Index] = FVoxelSurfaceTypeBlend::FromType(Rock);
	}
	FVoxelSculptTileList& TileList = TileLists.AddDefaulted_GetRef();
	TileList.Surfaces = FVoxelSculptSurfaces::Build(Alphas, Blends, FIntVector(0, 0, 0), FIntVector(8, 8, 8));
	ASSERT_TRUE(TileList.Surfaces.IsValid());
	Chunks.Add({FIntVector(0, 0, 0), &TileList});

	const FVoxelQuery Query = MakeQuery();
	TArray<float> Distances = {1.f, 1.f, 1.f};
	TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
	SurfaceTypes.Init(FVoxelSurfaceTypeBlend::FromType(Grass), 3);
	// The surface types are blended in place, like the distances, so the three Grass entries are
	// both the input and the place where the results are read.
	const FVoxelVolumeSparseQuery Sparse = FVoxelVolumeSparseQuery::Create(Query, Distances, SurfaceTypes, nullptr, Positions3D({{1, 1, 1}, {6, 1, 1}, {3.5, 1, 1}}), true, {});
	FVoxelVolumeTransform Transform;
	Transform.MaxDistance = INFINITY;
	FVoxelVolumeSculptSampler::Sample(Chunks, 2, Sparse, Transform, EVoxelStampBehavior::AffectAll, EMode::Override, 1.f, false);

	// Alpha 255 replaces the surface, alpha 0 leaves it, halfway mixes both; no distances here.
	ASSERT_EQ(SurfaceTypes[0].Num(), 1);
	EXPECT_EQ(SurfaceTypes[0].GetTopLayer().Type, Rock);
	ASSERT_EQ(SurfaceTypes[1].Num(), 1);
	EXPECT_EQ(SurfaceTypes[1].GetTopLayer().Type, Grass);
	EXPECT_EQ(SurfaceTypes[2].Num(), 2);
	EXPECT_EQ(Distances[2], 1.f);
}

namespace
{
	// Fills as FFillRuntime, then paints every writable voxel with one surface type and one
	// metadata value, recording what the grid held at data voxel (3, 3, 3) before.
	class FPaintRuntime : public VolumeSculptApplyTest::FFillRuntime
	{
	public:
		// What to paint is set once by the constructor. The mutable members are written by Apply,
		// which is const, and their starting values of -1 and NaN mean that the grid held nothing
		// to read.
		FVoxelMetadataRef Metadata;
		FVoxelSurfaceType Type;
		float Value = 0.f;
		mutable bool bSawSurfaces = false;
		mutable float SeenSurfaceAlpha = -1.f;
		mutable FVoxelSurfaceTypeBlend SeenBlend;
		mutable float SeenMetadataAlpha = -1.f;
		mutable float SeenMetadataValue = NAN;

		FPaintRuntime(const FVoxelMetadataRef& Metadata, const FVoxelSurfaceType Type, const float Value)
			: FFillRuntime(FVoxelBox(FVector(-1.), FVector(1.)), 0.5f)
			, Metadata(Metadata)
			, Type(Type)
			, Value(Value)
		{
		}

		void Apply(const FVoxelVolumeModifierContext& Context) const override
		{
			FVoxelVolumeSculptGrid& Grid = Context.Grid;
			// The grid must be probed before the fill and the paint below, or the test would read
			// back its own values. Data voxel 3 is turned into a grid voxel by taking off the
			// grid's corner.
			const int32 Probe = Grid.GetIndex(3 - Grid.ChunkMin.X * 8, 3 - Grid.ChunkMin.Y * 8, 3 - Grid.ChunkMin.Z * 8);
			bSawSurfaces = Grid.Surfaces.IsSet();
			if (Grid.Surfaces)
			{
				SeenSurfaceAlpha = Grid.Surfaces->Alphas[Probe];
				SeenBlend = Grid.Surfaces->Blends[Probe];
			}
			if (const FVoxelVolumeSculptGrid::FMetadataChannel* Channel = Grid.Metadata.Find(Metadata))
			{
				SeenMetadataAlpha = Channel->Alphas[Probe];
				SeenMetadataValue = static_cast<const FVoxelFloatBuffer&>(*Channel->Values)[Probe];
			}

			FFillRuntime::Apply(Context);

			// The grid has surfaces only if the stored chunks gave some. New alphas start at zero,
			// so voxels outside the writable box stay unpainted; existing surfaces are kept and
			// painted over.
			if (!Grid.Surfaces)
			{
				FVoxelVolumeSculptGrid::FSurfaces& Surfaces = Grid.Surfaces.Emplace();
				Surfaces.Alphas.SetNumZeroed(Grid.NumVoxels);
				Surfaces.Blends.SetNum(Grid.NumVoxels);
			}
			FVoxelVolumeSculptGrid::FMetadataChannel& Channel = Grid.Metadata.FindOrAdd(Metadata);
			// FindOrAdd returns an empty channel on the first paint, which null Values reveal.
			// Both arrays must cover the whole grid, because the loop indexes them by grid voxel.
			if (!Channel.Values)
			{
				Channel.Alphas.SetNumZeroed(Grid.NumVoxels);
				Channel.Values = Metadata.MakeDefaultBuffer(Grid.NumVoxels);
			}
			FVoxelFloatBuffer& Values = static_cast<FVoxelFloatBuffer&>(*Channel.Values);
			// Context.Bounds is in grid voxels with an exclusive maximum, so it goes straight into
			// GetIndex.
			for (int32 Z = Context.Bounds.Min.Z; Z < Context.Bounds.Max.Z; Z++)
			{
				for (int32 Y = Context.Bounds.Min.Y; Y < Context.Bounds.Max.Y; Y++)
				{
					for (int32 X = Context.Bounds.Min.X; X < Context.Bounds.Max.X; X++)
					{
						const int32 Index = Grid.GetIndex(X, Y, Z);
						Grid.Surfaces->Alphas[Index] = 1.f;
						Grid.Surfaces->Blends[Index] = FVoxelSurfaceTypeBlend::FromType(Type);
						Channel.Alphas[Index] = 1.f;
						Values.Edit(Index) = Value;
					}
				}
			}
			// Writing the arrays is not enough: the flag and the list tell the apply step which of
			// them changed. A channel that is not listed keeps its old tile.
			Grid.bSurfacesModified = 1;
			Grid.MetadataRefs.AddUnique(Metadata);
		}
	};
}

TEST_F(VoxelVolumeSculptSampler, PaintedSurfacesAndMetadataAreStoredSampledByTheNextEditAndRead)
{
	UVoxelFloatMetadata* Wetness = NewObject<UVoxelFloatMetadata>();
	Wetness->Guid = FGuid::NewGuid();
	const FVoxelMetadataRef WetnessRef(Wetness);
	const FVoxelSurfaceType Rock = FVoxelSurfaceType::FromRawValue(4);
	const FVoxelSurfaceType Sand = FVoxelSurfaceType::FromRawValue(6);

	// Over void: nothing to sample yet, the paint creates both.
	const TSharedRef<FPaintRuntime> First = MakeShared<FPaintRuntime>(WetnessRef, Rock, 0.75f);
	const TSharedRef<FVoxelSculptVolumeData> Painted = VolumeSculptApplyTest::Apply(MakeShared<FVoxelSculptVolumeData>(), VolumeSculptApplyTest::MakeContext(false), First);
	// Nothing was stored before, so the grid came without surfaces and without the channel, and
	// the seen alpha is still its starting value.
	EXPECT_FALSE(First->bSawSurfaces);
	EXPECT_EQ(First->SeenMetadataAlpha, -1.f);
	const auto Stored = VolumeSculptApplyTest::GetNearChunks(Painted);
	ASSERT_EQ(Stored.Num(), 8);
	for (const auto& It : Stored)
	{
		EXPECT_TRUE(It.Value->TileList.Surfaces.IsValid());
		EXPECT_NE(It.Value->TileList.FindMetadata(WetnessRef), nullptr);
	}

	// Read back through the sampler: inside the painted chunks Rock and 0.75 replace what the
	// query held; past them (chunk 1) nothing is written.
	for (const auto& It : Stored)
	{
		// The tile lists belong to the chunks in Stored, which therefore has to outlive the
		// sampling.
		Chunks.Add({It.Key, &It.Value->TileList});
	}
	const FVoxelQuery Query = MakeQuery();
	TArray<float> Distances = {1.f, 1.f, 1.f};
	TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
	SurfaceTypes.Init(FVoxelSurfaceTypeBlend::FromType(Sand), 3);
	FVoxelFloatBuffer WetnessValues;
	WetnessValues.Allocate(3);
	// The buffer is set to 0, a value the paint does not use, so that the point past the paint can
	// be told from the two that read 0.75.
	for (int32 Index = 0; Index < 3; Index++)
	{
		WetnessValues.Edit(Index) = 0.f;
	}
	FVoxelMetadataOutputs MetadataOutputs;
	MetadataOutputs.Add(WetnessRef, &WetnessValues);
	// The points lie in chunks (0, 0, 0), (-1, 0, -1) and (2, 0, 0). The edit stored chunks -1 and
	// 0 on each axis, so the third point finds none.
	const FVoxelVolumeSparseQuery Sparse = FVoxelVolumeSparseQuery::Create(Query, Distances, SurfaceTypes, &MetadataOutputs,
		Positions3D({{3, 3, 3}, {-5, 2, -6}, {20, 3, 3}}), true, {WetnessRef});
	FVoxelVolumeTransform Transform;
	Transform.MaxDistance = INFINITY;
	FVoxelVolumeSculptSampler::Sample(Chunks, 2, Sparse, Transform, EVoxelStampBehavior::AffectAll, EMode::Override, 1.f, false);
	for (int32 Index = 0; Index < 2; Index++)
	{
		SCOPED_TRACE(Index);
		ASSERT_EQ(SurfaceTypes[Index].Num(), 1);
		EXPECT_EQ(SurfaceTypes[Index].GetTopLayer().Type, Rock);
		EXPECT_NEAR(WetnessValues[Index], 0.75f, 1e-3f);
	}
	EXPECT_EQ(SurfaceTypes[2].GetTopLayer().Type, Sand);
	EXPECT_EQ(WetnessValues[2], 0.f);

	// The next edit finds the paint in its grid, at the voxel's closest surface point, and
	// replaces it.
	const TSharedRef<FPaintRuntime> Second = MakeShared<FPaintRuntime>(WetnessRef, Sand, 0.25f);
	const TSharedRef<FVoxelSculptVolumeData> Repainted = VolumeSculptApplyTest::Apply(Painted, VolumeSculptApplyTest::MakeContext(false), Second);
	ASSERT_TRUE(Second->bSawSurfaces);
	// Voxel (3, 3, 3) is 2.5 above the surface at 0.5, so the paint is read near (3, 3, 0.5). That
	// point is still inside painted chunk 0, hence the full alpha.
	EXPECT_NEAR(Second->SeenSurfaceAlpha, 1.f, 1e-3f);
	ASSERT_EQ(Second->SeenBlend.Num(), 1);
	EXPECT_EQ(Second->SeenBlend.GetTopLayer().Type, Rock);
	EXPECT_NEAR(Second->SeenMetadataAlpha, 1.f, 1e-3f);
	EXPECT_NEAR(Second->SeenMetadataValue, 0.75f, 1e-3f);
	const auto Restored = VolumeSculptApplyTest::GetNearChunks(Repainted);
	ASSERT_TRUE(Restored.Contains(FIntVector(0)));
	const FVoxelVolumeNearChunk& Near = *Restored[FIntVector(0)];
	ASSERT_EQ(Near.TileList.Metadata.Num(), 1) << "the channel's tile is replaced, not added";
	float Alpha = 0.f;
	FVoxelSurfaceTypeBlend Blend;
	// Sample 0 is data voxel (0, 0, 0), painted by both edits. At full alpha the second replaces
	// the first, so Sand must be on top.
	Near.TileList.Surfaces->Sample(0, Alpha, Blend);
	EXPECT_EQ(Blend.GetTopLayer().Type, Sand);
}
