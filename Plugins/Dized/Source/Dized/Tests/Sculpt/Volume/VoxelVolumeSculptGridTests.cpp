// One volume modifier application: the edited chunk box, what is written back and in which form,
// and the edits that are refused.

#include "VoxelVolumeSculptTestUtilities.h"
#include "Sculpt/SculptVolumeTestUtilities.h"
#include "Math/ScaleMatrix.h"
#include "Metadata/VoxelMetadata.h"
#include "Buffers/VoxelStructBuffers.h"

#include <gtest/gtest.h>

using namespace VolumeSculptApplyTest;

namespace
{
	// A map returns its keys in no order a test can rely on. Sorting by Z, then Y, then X gives
	// the order in which KeysOfCube builds its keys, so the two arrays match exactly when the key
	// sets do.
	TArray<FIntVector> SortedKeys(const TMap<FIntVector, TSharedRef<const FVoxelVolumeNearChunk>>& Chunks)
	{
		TArray<FIntVector> Keys;
		Chunks.GetKeys(Keys);
		Keys.Sort([](const FIntVector& A, const FIntVector& B)
		{
			return A.Z != B.Z ? A.Z < B.Z : A.Y != B.Y ? A.Y < B.Y : A.X < B.X;
		});
		return Keys;
	}

	// Max is exclusive and X runs fastest: for -1 and 1 the keys start at (-1, -1, -1), go on with
	// (0, -1, -1) and end at (0, 0, 0), eight in all.
	TArray<FIntVector> KeysOfCube(const int32 Min, const int32 Max)
	{
		TArray<FIntVector> Keys;
		for (int32 Z = Min; Z < Max; Z++)
		{
			for (int32 Y = Min; Y < Max; Y++)
			{
				for (int32 X = Min; X < Max; X++)
				{
					Keys.Add(FIntVector(X, Y, Z));
				}
			}
		}
		return Keys;
	}
}

TEST(VoxelVolumeSculptGridTest, UnitBoundsEditTheTwoInteriorChunksPerAxisOfA32CubedGrid)
{
	FVoxelIntBox ChunkBox;
	// A chunk is 8 voxels wide, so bounds of -1 to 1 touch chunks -1 and 0 on each axis. One
	// border chunk at either end widens that to -2 up to an exclusive 2: four chunks, or 32
	// voxels.
	ASSERT_TRUE(FVoxelVolumeSculptUtilities::GetChunkBox(FMatrix::Identity, FVoxelBox(FVector(-1.), FVector(1.)), ChunkBox));
	EXPECT_EQ(ChunkBox.Min, FIntVector(-2));
	EXPECT_EQ(ChunkBox.Max, FIntVector(2));

	// The modifier writes the border too: only the interior may reach the data.
	const TSharedRef<FFillRuntime> Runtime = MakeShared<FFillRuntime>(FVoxelBox(FVector(-1.), FVector(1.)), 0.5f);
	const TSharedRef<FVoxelSculptVolumeData> NewData = Apply(MakeShared<FVoxelSculptVolumeData>(), MakeContext(false), Runtime);
	EXPECT_EQ(Runtime->SeenSize, FIntVector(32));
	EXPECT_EQ(Runtime->SeenChunkMin, FIntVector(-2));
	// The writable range is in grid voxels, counted from data voxel -16. Leaving out one border
	// chunk of 8 at each end gives 8 to 24, which is data voxels -8 to 8.
	EXPECT_EQ(Runtime->SeenWritable.Min, FIntVector(8));
	EXPECT_EQ(Runtime->SeenWritable.Max, FIntVector(24));
	EXPECT_TRUE(Runtime->bAllNaNBefore) << "over void the previous distances are NaN";
	EXPECT_EQ(SortedKeys(GetNearChunks(NewData)), KeysOfCube(-1, 1));
	EXPECT_EQ(NewData->Bounds.Min, FIntVector(-8));
	EXPECT_EQ(NewData->Bounds.Max, FIntVector(8));
}

TEST(VoxelVolumeSculptGridTest, BorderChunksKeepTheirContentAcrossEdits)
{
	// A first edit stores chunks -2 ... 1; a second, one chunk further, has them as its border.
	const TSharedRef<FVoxelSculptVolumeData> First = Apply(
		MakeShared<FVoxelSculptVolumeData>(), MakeContext(false),
		MakeShared<FFillRuntime>(FVoxelBox(FVector(-9.), FVector(9.)), 0.5f));
	// Before holds shared references, so the first edit's chunks stay alive through the second
	// one. A rewritten chunk therefore cannot land at an old address, which the pointer
	// comparisons below depend on.
	const auto Before = GetNearChunks(First);
	ASSERT_EQ(SortedKeys(Before), KeysOfCube(-2, 2));

	const TSharedRef<FVoxelSculptVolumeData> Second = Apply(
		First, MakeContext(false),
		MakeShared<FFillRuntime>(FVoxelBox(FVector(-1.), FVector(1.)), 4.5f));
	const auto After = GetNearChunks(Second);
	for (const auto& It : Before)
	{
		// All three components must lie in -1 ... 0, which makes 8 of the 64 chunks interior.
		// Chunk (-2, 0, 0) is border although two of its components are in range.
		const bool bInterior = It.Key.GetMin() >= -1 && It.Key.GetMax() <= 0;
		ASSERT_TRUE(After.Contains(It.Key));
		// At sample 0 the old surface gave -8.5 for Key.Z -1 and -0.5 for Key.Z 0; the new one
		// gives -12.5 and -4.5. The tolerance of 0.1 leaves room for packing and still tells the
		// two edits apart.
		if (bInterior)
		{
			EXPECT_NE(&*After[It.Key], &*It.Value) << "interior chunk rewritten";
			// Sample 0 lies at data height Key.Z * 8, the new surface at 4.5.
			EXPECT_NEAR(FVoxelSculptPackedValues::Get(*After[It.Key]->TileList.GetPacked(), 0), float(It.Key.Z * 8) - 4.5f, 0.1f);
		}
		else
		{
			// Equal addresses prove more than equal contents: the chunk was carried over as it is,
			// not unpacked and packed again.
			EXPECT_EQ(&*After[It.Key], &*It.Value) << "border chunk shared, unchanged";
		}
	}
}

TEST(VoxelVolumeSculptGridTest, MovableDistancesStoreFloatPairsElsePacked)
{
	for (const bool bStoreMovableDistances : {false, true})
	{
		SCOPED_TRACE(bStoreMovableDistances ? "movable" : "packed");
		const TSharedRef<FVoxelSculptVolumeData> NewData = Apply(
			MakeShared<FVoxelSculptVolumeData>(), MakeContext(bStoreMovableDistances),
			MakeShared<FFillRuntime>(FVoxelBox(FVector(-1.), FVector(1.)), 0.5f));
		const auto Chunks = GetNearChunks(NewData);
		ASSERT_EQ(Chunks.Num(), 8);
		for (const auto& It : Chunks)
		{
			const FVoxelSculptTileList& TileList = It.Value->TileList;
			// Exactly one of the two forms may be present, so both getters are checked against the
			// flag in both passes.
			EXPECT_EQ(TileList.GetPacked() != nullptr, !bStoreMovableDistances);
			EXPECT_EQ(TileList.GetFloatDistances() != nullptr, bStoreMovableDistances);
			const FVoxelVolumeSculptFloatDistances* Pair = TileList.GetFloatDistances();
			// In the packed pass Pair is null and this check is skipped. Only chunk 0 is looked
			// at, because its sample 0 lies at height 0, half a voxel under the surface at 0.5.
			if (Pair && It.Key == FIntVector(0))
			{
				// Over void the pair is the distance itself and its negation.
				EXPECT_NEAR(Pair->AddDistances[0], -0.5f, 1e-4f);
				EXPECT_NEAR(Pair->RemoveDistances[0], 0.5f, 1e-4f);
			}
		}
	}
}

TEST(VoxelVolumeSculptGridTest, SphereOverVoidGivesItsSignedDistance)
{
	const TSharedRef<FVoxelSphereVolumeModifier> Sphere = MakeShared<FVoxelSphereVolumeModifier>();
	Sphere->Center = FVector(0.);
	// The radius is in world units and stored distances are in voxels: at 100 units per voxel, 300
	// becomes 3.
	Sphere->Radius = 300.f;
	// 100 world units per data voxel.
	const FMatrix VoxelToWorld = FScaleMatrix(FVector(100.));
	const TSharedRef<FVoxelSculptVolumeData> NewData = Apply(
		MakeShared<FVoxelSculptVolumeData>(), MakeContext(false, VoxelToWorld), Sphere->MakeRuntime().ToSharedRef());
	const auto Chunks = GetNearChunks(NewData);
	// Indexing a TMap with a missing key is a fatal check, so the chunk's presence is asserted
	// first and a failure ends only this test.
	ASSERT_TRUE(Chunks.Contains(FIntVector(0)));
	const FVoxelSculptPackedValues* Packed = Chunks[FIntVector(0)]->TileList.GetPacked();
	ASSERT_TRUE(Packed);
	// Voxel (0, 0, 0) is the centre: -3 voxels; voxel (5, 0, 0) is 2 voxels outside.
	EXPECT_NEAR(FVoxelSculptPackedValues::Get(*Packed, 0), -3.f, 0.2f);
	// X runs fastest in a chunk, so index 5 is voxel (5, 0, 0), and 5 - 3 = 2.
	EXPECT_NEAR(FVoxelSculptPackedValues::Get(*Packed, 5), 2.f, 0.2f);
}

TEST(VoxelVolumeSculptGridTest, RefusedEditsLeaveTheDataAndSayWhy)
{
	const TSharedRef<FVoxelSculptVolumeData> Base = Apply(
		MakeShared<FVoxelSculptVolumeData>(), MakeContext(false),
		MakeShared<FFillRuntime>(FVoxelBox(FVector(-1.), FVector(1.)), 0.5f));

	// The same far chunk, known by hash only, with a loader that has no bytes.
	const TSharedRef<FVoxelSculptVolumeData> Unloadable = MakeShared<FVoxelSculptVolumeData>();
	// The keys are copied and only the chunks behind them are replaced, so an edit at the same
	// place has to load a chunk and cannot take the area for void.
	for (const auto& Entry : Base->Chunks)
	{
		FVoxelBulkHash Missing;
		Missing.Word0 = 0x1234;
		Missing.Word1 = 0x5678;
		Unloadable->Chunks.Add(Entry.Key, FVoxelBulkPtr::CreateUnloaded(FVoxelVolumeFarChunk::StaticStruct(), Missing));
	}
	ASSERT_TRUE(Unloadable->Chunks.SortAndRebuild());

	struct FCase
	{
		const char* Name;
		TSharedRef<const FVoxelSculptVolumeData> Data;
		FMatrix VoxelToWorld;
		FVoxelBox Bounds;
		const TCHAR* Message;
	};
	// A matrix of scale 0 maps every voxel to one point and has no inverse. Bounds of 600 round
	// out to 75 chunks, plus one border chunk 76, on each side of the origin: 1216 voxels per
	// axis, about 1.8 billion in all. Bounds with a NaN are refused with the same message as
	// bounds that are too large.
	const FCase Cases[] = {
		{"scale 0", Base, FMatrix(FPlane(0, 0, 0, 0), FPlane(0, 0, 0, 0), FPlane(0, 0, 0, 0), FPlane(0, 0, 0, 1)), FVoxelBox(FVector(-1.), FVector(1.)), TEXT("scale of zero")},
		{"over 0x3fffffff voxels", Base, FMatrix::Identity, FVoxelBox(FVector(-600.), FVector(600.)), TEXT("more than 1073741823 voxels")},
		{"not finite", Base, FMatrix::Identity, FVoxelBox(FVector(-1.), FVector(NAN)), TEXT("more than 1073741823 voxels")},
		{"chunk failed to load", Unloadable, FMatrix::Identity, FVoxelBox(FVector(-1.), FVector(1.)), TEXT("failed to load")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// Each case gets its own log, so a message from an earlier case cannot satisfy a later
		// one.
		FMessageLog Log;
		const TSharedRef<FFillRuntime> Runtime = MakeShared<FFillRuntime>(Case.Bounds, 7.f);
		const TSharedRef<FVoxelSculptVolumeData> Result = Apply(Case.Data, MakeContext(false, Case.VoxelToWorld), Runtime);
		EXPECT_EQ(&*Result, &*Case.Data) << "the data itself comes back";
		EXPECT_EQ(Runtime->SeenSize, FIntVector::ZeroValue) << "the modifier never ran";
		EXPECT_TRUE(Log.Contains(Case.Message));
	}

	// The limit is on the aligned grid: 1008 voxels a side (126 chunks) pass, 1024 do not.
	FVoxelIntBox ChunkBox;
	// 491 / 8 rounds up to 62 chunks, plus a border chunk 63, so 126 per axis. 500 / 8 rounds up
	// to 63, then 64, so 128 chunks or 1024 voxels, and 1024 cubed is 1073741824, one over the
	// limit.
	EXPECT_TRUE(FVoxelVolumeSculptUtilities::GetChunkBox(FMatrix::Identity, FVoxelBox(FVector(-491.), FVector(491.)), ChunkBox));
	EXPECT_FALSE(FVoxelVolumeSculptUtilities::GetChunkBox(FMatrix::Identity, FVoxelBox(FVector(-500.), FVector(500.)), ChunkBox));
}

TEST(VoxelVolumeSculptGridTest, SmoothMergeRules)
{
	using FVoxelVolumeModifierUtilities::SmoothMerge;
	struct FCase
	{
		float Existing;
		float Shape;
		float K;
		EVoxelSculptMode Mode;
		float Expected;
	};
	// A NaN existing distance is void, so the shape stands alone, negated for Remove. With K at 0
	// the merge is a plain minimum or maximum; in the last row K = 2 lowers 1 by 2 / 4 to 0.5.
	const FCase Cases[] = {
		{NAN, 2.f, 0.f, EVoxelSculptMode::Add, 2.f},
		{NAN, 2.f, 0.f, EVoxelSculptMode::Remove, -2.f},
		{5.f, 2.f, 0.f, EVoxelSculptMode::Add, 2.f},    // hard union: the minimum
		{-5.f, 2.f, 0.f, EVoxelSculptMode::Add, -5.f},
		{-5.f, 2.f, 0.f, EVoxelSculptMode::Remove, -2.f}, // hard subtraction: max(f, -s)
		{2.f, 2.f, 0.f, EVoxelSculptMode::Add, 2.f},    // 0 / 0: the shape
		{1.f, 1.f, 2.f, EVoxelSculptMode::Add, 0.5f},   // t = 0.5: f - k / 4
	};
	for (const FCase& Case : Cases)
	{
		// A NaN never compares equal here, so the row with equal distances and K = 0 also fails if
		// the division 0 / 0 leaks into the result.
		EXPECT_FLOAT_EQ(SmoothMerge(Case.Existing, Case.Shape, Case.K, Case.Mode), Case.Expected)
			<< Case.Existing << " " << Case.Shape << " " << Case.K;
	}
}

TEST(VoxelVolumeSculptGridTest, APartlyLoadedTreeGivesTheRootOfTheWholeOne)
{
	// A first edit fills near keys -2 ... 1; a second edits keys 4 and 5 along X, in the same mid
	// chunks, so those are rebuilt from children the second edit's box does not hold.
	const TSharedRef<FVoxelSculptVolumeData> First = Apply(
		MakeShared<FVoxelSculptVolumeData>(), MakeContext(false),
		MakeShared<FFillRuntime>(FVoxelBox(FVector(-1.), FVector(1.)), 0.5f));
	const FVoxelBulkPtr FirstPtr = FVoxelBulkPtr::Create(First);
	// X from 38 to 42 crosses the chunk border at 40, so near chunks 4 and 5 are written. A mid
	// chunk spans 8 near chunks, so keys 0 ... 7 share one, and key 0 from the first edit lies
	// outside this edit's box.
	const FVoxelBox SecondBounds(FVector(38., -1., -1.), FVector(42., 1., 1.));
	const TSharedRef<FVoxelSculptVolumeData> Whole = Apply(First, MakeContext(false), MakeShared<FFillRuntime>(SecondBounds, 2.5f));
	// A refused edit returns its input, and two refused edits would have equal hashes. This check
	// and the one on Partial rule that out.
	ASSERT_NE(&*Whole, &*First);

	// The same version read back from bytes, every chunk known by hash until it is loaded, as on
	// a client that has sampled nothing yet.
	const TSharedRef<SculptVolumeTest::FMemoryLoader> Loader = MakeShared<SculptVolumeTest::FMemoryLoader>();
	Loader->AddTree(FirstPtr);
	const FVoxelBulkPtr Unloaded = SculptVolumeTest::MakeUnloadedCopy(FirstPtr);
	ASSERT_EQ(Unloaded.GetHash(), FirstPtr.GetHash());
	const TSharedRef<const FVoxelSculptVolumeData> UnloadedRoot = StaticCastSharedRef<const FVoxelSculptVolumeData>(Unloaded.GetValue().ToSharedRef());
	// The root itself is loaded and its chunks are not. Without this precondition the test would
	// only repeat the fully loaded case.
	ASSERT_FALSE(UnloadedRoot->Chunks.GetEntries()[0].Chunk.IsLoaded());

	FMessageLog Log;
	const TSharedRef<FVoxelSculptVolumeData> Partial = Apply(UnloadedRoot, MakeContext(false), MakeShared<FFillRuntime>(SecondBounds, 2.5f), Loader);
	ASSERT_NE(&*Partial, &*UnloadedRoot) << "the edit was made";
	EXPECT_TRUE(Log.Messages.IsEmpty());
	// Equal root hashes mean equal trees. Had a sibling that was not loaded been taken for absent,
	// the mid and far chunks above it would differ, and so would the root.
	EXPECT_EQ(FVoxelBulkPtr::Create(Partial).GetHash(), FVoxelBulkPtr::Create(Whole).GetHash());
}

TEST(VoxelVolumeSculptGridTest, ColourMetadataIsSampledOtherTypesAreReportedAndKept)
{
	const FVoxelMetadataRef Tint = SculptHeightTest::NewChannel<UVoxelLinearColorMetadata>();
	const FVoxelMetadataRef Normal = SculptHeightTest::NewChannel<UVoxelNormalMetadata>();

	// Near chunk 0 holds a tint at alpha 1 and a normal channel, no distances.
	float Alphas[512];
	for (float& Alpha : Alphas)
	{
		Alpha = 1.f;
	}
	const TSharedRef<FVoxelBuffer> Colours = Tint.MakeDefaultBuffer(512);
	FVoxelLinearColorBuffer& Colour = static_cast<FVoxelLinearColorBuffer&>(*Colours);
	// Blue varies along X, so a probe that reads the wrong column is noticed: voxel X = 3 must
	// give 3 / 8.
	for (int32 Index = 0; Index < 512; Index++)
	{
		Colour.R.Edit(Index) = 0.25f;
		Colour.G.Edit(Index) = 0.5f;
		Colour.B.Edit(Index) = float(Index & 7) / 8.f;
		Colour.A.Edit(Index) = 1.f;
	}
	FVoxelSculptTileList TileList;
	const TRefCountPtr<const FVoxelSculptMetadataTile> TintTile = FVoxelSculptMetadataTile::Build(Alphas, *Colours, Tint, FIntVector(0), FIntVector(8));
	ASSERT_TRUE(TintTile.IsValid());
	// The raw pointer stays usable after the tile list takes its reference below, because Root
	// keeps the tile alive. The last check compares against it.
	FVoxelSculptMetadataTile* NormalTile = new FVoxelSculptMetadataTile();
	FMemory::Memset(NormalTile->Alpha, 255, 512);
	NormalTile->Values = Normal.MakeDefaultBuffer(512);
	TileList.Metadata.Add({Tint, TintTile});
	TileList.Metadata.Add({Normal, TRefCountPtr<const FVoxelSculptMetadataTile>(NormalTile)});
	const FVoxelBulkPtr Root = SculptVolumeTest::MakeRoot({{FIntVector(0), TileList}});

	// Without a surface nearby each voxel reads its own position: voxel (3, 3, 3) is sample
	// 3 + 24 + 192 of the chunk.
	class FProbe : public FFillRuntime
	{
	public:
		FVoxelMetadataRef Tint;
		FVoxelMetadataRef Normal;
		// The starting values are ones the checks reject, so a probe that never ran cannot pass.
		// They are mutable because Apply is const.
		mutable bool bHasNormal = true;
		mutable float Alpha = -1.f;
		mutable FLinearColor Value;

		FProbe(const FVoxelMetadataRef& Tint, const FVoxelMetadataRef& Normal)
			: FFillRuntime(FVoxelBox(FVector(-1.), FVector(1.)), 0.5f)
			, Tint(Tint)
			, Normal(Normal)
		{
		}
		void Apply(const FVoxelVolumeModifierContext& Context) const override
		{
			FVoxelVolumeSculptGrid& Grid = Context.Grid;
			// The grid is read before the base class fills it, so what is recorded is the state
			// sampled from the stored chunks.
			bHasNormal = Grid.Metadata.Find(Normal) != nullptr;
			if (const FVoxelVolumeSculptGrid::FMetadataChannel* Channel = Grid.Metadata.Find(Tint))
			{
				// ChunkMin is -2 here, so data voxel 3 is grid voxel 3 + 16 = 19 on each axis, and
				// grid voxel 0 is data voxel -16.
				const int32 Probe = Grid.GetIndex(3 - Grid.ChunkMin.X * 8, 3 - Grid.ChunkMin.Y * 8, 3 - Grid.ChunkMin.Z * 8);
				const FVoxelLinearColorBuffer& Values = static_cast<const FVoxelLinearColorBuffer&>(*Channel->Values);
				Alpha = Channel->Alphas[Probe];
				Value = FLinearColor(Values.R[Probe], Values.G[Probe], Values.B[Probe], Values.A[Probe]);
				// Chunk -1 has no tint: its voxels keep alpha 0.
				EXPECT_EQ(Channel->Alphas[Grid.GetIndex(0, 0, 0)], 0.f);
			}
			FFillRuntime::Apply(Context);
		}
	};
	const TSharedRef<FProbe> Probe = MakeShared<FProbe>(Tint, Normal);
	FMessageLog Log;
	const TSharedRef<FVoxelSculptVolumeData> Result = Apply(StaticCastSharedRef<FVoxelSculptVolumeData>(Root.GetValue().ToSharedRef()), MakeContext(false), Probe);
	EXPECT_NEAR(Probe->Alpha, 1.f, 1e-3f);
	EXPECT_NEAR(Probe->Value.R, 0.25f, 1e-3f);
	EXPECT_NEAR(Probe->Value.G, 0.5f, 1e-3f);
	EXPECT_NEAR(Probe->Value.B, 3.f / 8.f, 1e-2f);
	EXPECT_FALSE(Probe->bHasNormal);
	// One message in all: the normal channel is reported once for the whole edit, not per chunk or
	// voxel, and the tint not at all.
	ASSERT_EQ(Log.Messages.Num(), 1);
	EXPECT_TRUE(Log.Contains(TEXT("Unsupport metadata type for sculpting: ")));

	// Neither channel was written: both tiles stay as they were.
	const auto Chunks = GetNearChunks(Result);
	ASSERT_TRUE(Chunks.Contains(FIntVector(0)));
	const FVoxelSculptTileList& After = Chunks[FIntVector(0)]->TileList;
	// The modifier did not list either channel in the grid's MetadataRefs, so the new chunk must
	// hold the very same tiles, even for the type that could not be sampled.
	EXPECT_EQ(After.FindMetadata(Tint), TintTile.GetReference());
	EXPECT_EQ(After.FindMetadata(Normal), NormalTile);
}
