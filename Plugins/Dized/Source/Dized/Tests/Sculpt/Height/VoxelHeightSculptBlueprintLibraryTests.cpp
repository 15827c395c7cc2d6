// The height sculpt Blueprint libraries on a sculpt actor in a game world: edits in call order,
// clearing, saves and their empty results.

#include "TestGameThread.h"
#include "Sculpt/Height/VoxelHeightSculptBlueprintLibrary.h"
#include "Sculpt/Height/VoxelHeightSculptStamp.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightComponent.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Engine/World.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/UObjectGlobals.h"
#include "Query/VoxelQuery.h"
#include "Stamps/VoxelStampManager.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "SculptHeightTerrainTestUtilities.h"

#include <gtest/gtest.h>

namespace
{
	// Gives each test a game world of its own with one sculpt actor over flat ground, on a stack
	// with a single height layer. Tests edit through the libraries, then read back either what the
	// sculpt stores (GetHash, GetHeight) or what the layer answers once sculpt and ground are
	// blended (SampleWorld).
	class FHeightSculptLibraryTest : public testing::Test
	{
	protected:
		// Raw pointers in a class the garbage collector does not know: by themselves they keep
		// nothing alive.
		UWorld* World = nullptr;
		AVoxelSculptHeight* Sculpt = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		UVoxelHeightLayer* Layer = nullptr;

		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_TRUE(World);
			Sculpt = World->SpawnActor<AVoxelSculptHeight>();
			ASSERT_TRUE(Sculpt && Sculpt->Component);
			FVoxelHeightSculptStamp* Stamp = Sculpt->Component->GetSculptStamp().GetStamp<FVoxelHeightSculptStamp>();
			ASSERT_TRUE(Stamp);
			Stack = NewObject<UVoxelLayerStack>();
			Layer = NewObject<UVoxelHeightLayer>();
			// The stack has to list the layer: a stamp whose StackOverride lacks its Layer finds
			// no stack layer to work on.
			Stack->HeightLayers.Add(Layer);
			Stamp->Layer = Layer;
			Stamp->StackOverride = Stack;
			// World heights stored as they are: the ground at 0 does not enter the values.
			Stamp->bStoreRelativeHeights = false;
			SculptHeightTest::RegisterFlatTerrain(*World, Layer);
			FVoxelTaskContext::FlushGameThreadTasks();
		}
		void TearDown() override
		{
			// The world goes first, then the tasks still queued on the game thread run, and the
			// collection comes last, when the destroyed objects can be reclaimed. The false
			// matches the one given to CreateWorld.
			World->DestroyWorld(false);
			FVoxelTaskContext::FlushGameThreadTasks();
			CollectGarbage();
		}

		// The world's heights at Points, as the layer answers them now.
		TArray<float> SampleWorld(const TArray<FVector2D>& Points) const
		{
			// Stamp changes may still be pending here; without the flush the sample could show the
			// ground as it was before the last edit.
			FVoxelStampManager::Get(*World).FlushPendingStamps();
			const TSharedRef<FVoxelLayers> Layers = FVoxelLayers::Get(World);
			// LOD 0 with the null collector: the result is a snapshot that tracks nothing, so a
			// caller waiting for a change has to sample again.
			const FVoxelQuery Query(0, *Layers, *FVoxelSurfaceTypeTable::Get(), FVoxelDependencyCollector::Null);
			FVoxelDoubleVector2DBuffer Positions;
			Positions.Allocate(Points.Num());
			for (int32 Index = 0; Index < Points.Num(); Index++)
			{
				Positions.X.Edit(Index) = Points[Index].X;
				Positions.Y.Edit(Index) = Points[Index].Y;
			}
			const FVoxelFloatBuffer Heights = Query.SampleHeightLayer(FVoxelWeakStackLayer(FVoxelStackLayer(Stack, Layer)), Positions);
			TArray<float> Result;
			for (int32 Index = 0; Index < Points.Num(); Index++)
			{
				Result.Add(Heights[Index]);
			}
			return Result;
		}
		FVoxelBulkHash GetHash() const
		{
			return Sculpt->Runtime ? Sculpt->Runtime->Data.GetHash() : FVoxelBulkHash();
		}
		// The stored height at cell (X, Y) of the sculpt, NaN where none.
		float GetHeight(const int32 X, const int32 Y) const
		{
			using namespace FVoxelSculptHeightUtilities;
			// Walks from the root through far and mid to the near chunk. A missing link leaves the
			// next pointer null and ends in NaN, which fails an EXPECT_NEAR instead of passing by
			// accident. Runtime must exist before the call.
			const TSharedPtr<FVoxelBulkData> Value = Sculpt->Runtime->Data.GetValue();
			// The shift rounds down and the mask below wraps, so negative cells work too: X = -1
			// gives key -1 and local 15. Cell (8, 8) is in tile (0, 0) at index 8 * 16 + 8 = 136.
			const FIntPoint NearKey(X >> 4, Y >> 4);
			const FIntPoint MidKey = GetParentKey(NearKey);
			const FVoxelBulkPtr* Far = static_cast<const FVoxelSculptHeightData&>(*Value).FarChunks.Find(GetParentKey(MidKey));
			const FVoxelBulkPtr* Mid = Far ? static_cast<const FVoxelHeightFarChunk&>(*Far->GetValue()).Children.Find(GetChildIndex(MidKey)) : nullptr;
			const FVoxelBulkPtr* Near = Mid ? static_cast<const FVoxelHeightMidChunk&>(*Mid->GetValue()).Children.Find(GetChildIndex(NearKey)) : nullptr;
			const FVoxelHeightNearChunk* Chunk = Near ? static_cast<const FVoxelHeightNearChunk*>(Near->GetValue().Get()) : nullptr;
			return Chunk && Chunk->Tile.Heights ? DecodeHeight(*Chunk->Tile.Heights, (Y & 15) * 16 + (X & 15)) : NAN;
		}
	};
}

TEST(VoxelHeightSculptBlueprintLibraryTest, InvalidArgumentsGiveEmptyResults)
{
	const FVoxelHeightSculptSave Invalid;
	EXPECT_EQ(UVoxelHeightSculptBlueprintLibrary::GetSaveSize(Invalid), 0);
	EXPECT_FALSE(UVoxelHeightSculptBlueprintLibrary::IsCompressedSave(Invalid));
	EXPECT_FALSE(UVoxelHeightSculptBlueprintLibrary::IsValidSave(Invalid));

	FVoxelHeightSculptSave Save;
	// Unlike Invalid, this save already holds a data object; it still has to be invalid after a
	// GetSave on a null sculpt.
	Save.Data = MakeShared<FVoxelHeightSculptSaveData>();
	EXPECT_FALSE(UVoxelHeightSculptBlueprintLibrary::K2_GetSave(Save, nullptr, true).IsValid());
	EXPECT_FALSE(UVoxelHeightSculptBlueprintLibrary::IsValidSave(Save));
	EXPECT_FALSE(UVoxelHeightSculptBlueprintLibrary::LoadFromSave(nullptr, Save).IsValid());
	EXPECT_FALSE(UVoxelHeightSculptBlueprintLibrary::Flatten(nullptr, FVector2D(0, 0), 1.f, 0.f, EVoxelLevelToolType::Both, 0.f, FVoxelToolBrush()).IsValid());
	EXPECT_FALSE(UVoxelHeightSculptBlueprintLibrary::ApplyModifier(nullptr, MakeShared<FVoxelSmoothHeightModifier>()).IsValid());
}

TEST_F(FHeightSculptLibraryTest, EditsApplyInCallOrder)
{
	// Flatten to 10, then raise by 2: 12 only in that order.
	const FVoxelFuture First = UVoxelHeightSculptBlueprintLibrary::Flatten(Sculpt, FVector2D(800, 800), 300.f, 0.f, EVoxelLevelToolType::Both, 10.f, FVoxelToolBrush());
	// Without falloff the raise does not weaken between the centre of the brush and its edge.
	FVoxelToolBrush Hard;
	Hard.CircularBrushData.Falloff.Amount = 0.f;
	const FVoxelFuture Second = UVoxelHeightSculptBlueprintLibrary::SculptHeight(Sculpt, FVector2D(800, 800), 300.f, 2.f / 30.f, EVoxelSculptMode::Add, Hard);
	// The second edit was issued without waiting for the first. The predicate flushes game thread
	// tasks on each try, so that work the edits hand back to this thread can finish.
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { FVoxelTaskContext::FlushGameThreadTasks(); return First.IsComplete() && Second.IsComplete(); }));
	// World (800, 800) is cell (8, 8), at 100 units a cell. Raising first would end at 10 and
	// losing the flatten at 2, both outside the tolerance of 1.
	EXPECT_NEAR(GetHeight(8, 8), 12.f, 1.f);
}

TEST_F(FHeightSculptLibraryTest, SavesLoadBackAndClearingMatchesAnEmptyAsset)
{
	UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::Flatten(Sculpt, FVector2D(800, 800), 300.f, 0.f, EVoxelLevelToolType::Both, 40.f, FVoxelToolBrush());
	// No future is waited for: the BlueprintOnly edit has to be applied when it returns, or this
	// would be the hash from before it.
	const FVoxelBulkHash Edited = GetHash();
	EXPECT_NEAR(GetHeight(8, 8), 40.f, 1.f);

	FVoxelHeightSculptSave Save;
	UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::GetSave(Save, Sculpt, true);
	ASSERT_TRUE(UVoxelHeightSculptBlueprintLibrary::IsValidSave(Save));
	EXPECT_TRUE(UVoxelHeightSculptBlueprintLibrary::IsCompressedSave(Save));
	EXPECT_GT(UVoxelHeightSculptBlueprintLibrary::GetSaveSize(Save), 0);

	UVoxelHeightSculptBlueprintLibrary::ClearSculptData(Sculpt);
	const FVoxelBulkHash Cleared = GetHash();
	EXPECT_NE(Cleared, Edited);
	UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::LoadFromSave(Sculpt, Save);
	// The hash stands for the whole contents, so this covers every tile of the sculpt and not just
	// one sampled cell.
	EXPECT_EQ(GetHash(), Edited);

	// No asset clears the sculpt as ClearSculptData does.
	UVoxelHeightSculptBlueprintLibrary::SetSculptAsset(Sculpt, nullptr);
	EXPECT_EQ(GetHash(), Cleared);
}

// Raising the ground at the centre edits whole tiles; where the brush does not reach, the ground
// stays where it was, whether the sculpt stores heights relative to it or as they are.
TEST_F(FHeightSculptLibraryTest, GroundOutsideTheBrushStaysInEditedTiles)
{
	for (const bool bRelative : {true, false})
	{
		SCOPED_TRACE(bRelative ? "relative" : "absolute");
		// The second pass must not start from tiles that the first one stored in the other mode.
		UVoxelHeightSculptBlueprintLibrary::ClearSculptData(Sculpt);
		Sculpt->Component->GetSculptStamp().GetStamp<FVoxelHeightSculptStamp>()->bStoreRelativeHeights = bRelative;
		const FVoxelFuture Edit = UVoxelHeightSculptBlueprintLibrary::SculptHeight(Sculpt, FVector2D(0, 0), 1000.f, 1.f, EVoxelSculptMode::Add, FVoxelToolBrush());
		ASSERT_TRUE(FTestGameThread::PumpUntil([&] { FVoxelTaskContext::FlushGameThreadTasks(); return Edit.IsComplete(); }));

		// (0, 1200) lies in a tile the edit wrote, outside the brush; (0, 1600) inside the sculpt's
		// bounds, in a tile it did not write.
		TArray<float> Heights;
		ASSERT_TRUE(FTestGameThread::PumpUntil([&]
		{
			FVoxelTaskContext::FlushGameThreadTasks();
			// At 100 units a cell the brush reaches 10 cells. Y = 1200 is cell 12, still in the
			// tile of cells 0 to 15; Y = 1600 is cell 16, the first of the next tile.
			Heights = SampleWorld({FVector2D(0, 0), FVector2D(0, 1200), FVector2D(0, 1600), FVector2D(3000, 3000)});
			// The layer may show the edit later than its future completes, so sampling repeats
			// until the centre has risen. The other three heights come from that same sample.
			return Heights[0] > 1.f;
		}));
		// Compared exactly: even one rounding step from packing the heights would count as moved
		// ground.
		EXPECT_EQ(Heights[1], 0.f);
		EXPECT_EQ(Heights[2], 0.f);
		EXPECT_EQ(Heights[3], 0.f);
	}
}
