/*
 * Builds volume sculpt roots from the bottom up, and actors that hold them. Near chunks are packed
 * from plain floats, grouped under their mid and far keys, and each level is built from the one
 * below until a root can be wrapped as a bulk pointer. That pointer is what the actor helper hands
 * to its data owner. One more root holds a far chunk that has a hash but no value, for tests where
 * loading has to fail.
 */
#pragma once

#include "SculptHeightActorTestUtilities.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"

// Volume sculpt roots and actors for the save, asset, component and legacy tests.
namespace VolumeSculptSaveTest
{
	using SculptHeightTest::FMessageLog;
	using SculptHeightTest::PumpUntilComplete;

	// A near chunk of packed distances Base + 0.01 i.
	inline FVoxelBulkPtr MakeNearPtr(const float Base)
	{
		// 512 is 8 * 8 * 8, the size packed below. Values climb from Base to Base + 5.11, so a
		// Base of -3 gives a chunk that crosses zero (-3 to 2.11), while 2.5 and 40 stay positive.
		float Values[512];
		for (int32 Index = 0; Index < 512; Index++)
		{
			Values[Index] = Base + 0.01f * Index;
		}
		const TSharedRef<FVoxelVolumeNearChunk> Near = MakeShared<FVoxelVolumeNearChunk>();
		Near->TileList.Values = FVoxelSculptPackedValues::Pack(Values, FIntVector::ZeroValue, FIntVector(8), 0.5f);
		return FVoxelBulkPtr::Create(Near);
	}

	// A root holding the given near chunks, with only the mid and far chunks above them.
	inline FVoxelBulkPtr MakeVolumeRoot(const TArray<TPair<FIntVector, FVoxelBulkPtr>>& Nears)
	{
		using namespace FVoxelVolumeChunk;
		TMap<FIntVector, TMap<FIntVector, FVoxelVolumeBulkPtrIndexedArray>> FarToMids;
		for (const TPair<FIntVector, FVoxelBulkPtr>& Near : Nears)
		{
			const FIntVector MidKey = GetParentKey(Near.Key);
			// Both lookups create an entry only when it is absent, so near chunks with the same
			// mid parent gather in one array instead of replacing each other.
			FarToMids.FindOrAdd(GetParentKey(MidKey)).FindOrAdd(MidKey).Add(Near.Value, GetChildIndex(Near.Key));
		}
		const TSharedRef<FVoxelSculptVolumeData> Root = MakeShared<FVoxelSculptVolumeData>();
		for (TPair<FIntVector, TMap<FIntVector, FVoxelVolumeBulkPtrIndexedArray>>& Far : FarToMids)
		{
			FVoxelVolumeBulkPtrIndexedArray Mids;
			for (TPair<FIntVector, FVoxelVolumeBulkPtrIndexedArray>& Mid : Far.Value)
			{
				// The child array is rebuilt once all its children are in and before the parent is
				// built from it; the far level below keeps the same order.
				EXPECT_TRUE(Mid.Value.Rebuild());
				Mids.Add(BuildFromChildren(Mid.Value, EVoxelVolumeChunkLevel::Mid, 0.5f), GetChildIndex(Mid.Key));
			}
			EXPECT_TRUE(Mids.Rebuild());
			Root->Chunks.Add(Far.Key, BuildFromChildren(Mids, EVoxelVolumeChunkLevel::Far, 0.5f));
		}
		EXPECT_TRUE(Root->Chunks.SortAndRebuild());
		Root->ComputeBounds();
		return FVoxelBulkPtr::Create(Root);
	}

	inline FVoxelBulkPtr MakeTestRoot()
	{
		return MakeVolumeRoot({
			{FIntVector(0, 0, 0), MakeNearPtr(-3.f)},
			{FIntVector(1, 0, 0), MakeNearPtr(2.5f)},
			{FIntVector(-9, 70, 3), MakeNearPtr(40.f)},
		});
	}

	inline const FVoxelSculptVolumeData& GetVolumeRoot(const FVoxelBulkPtr& Ptr)
	{
		// The cast is unchecked: Ptr must hold an FVoxelSculptVolumeData.
		return static_cast<const FVoxelSculptVolumeData&>(*Ptr.GetValue());
	}

	inline AVoxelSculptVolume* NewVolumeSculpt(const FVoxelBulkPtr& Root = {}, const TSharedRef<FVoxelBulkLoader>& Loader = MakeShared<FVoxelNullBulkLoader>())
	{
		AVoxelSculptVolume* Actor = NewObject<AVoxelSculptVolume>();
		// With a null root the data owner is left as construction made it, and Loader goes unused.
		if (!Root.IsNull())
		{
			Actor->SculptDataOwner->SetSculptData(Root, Loader);
		}
		return Actor;
	}

	// A root whose one far chunk is known by hash only, and no loader that has it.
	inline FVoxelBulkPtr MakeUnloadableVolumeRoot()
	{
		const TSharedRef<FVoxelSculptVolumeData> Root = MakeShared<FVoxelSculptVolumeData>();
		FVoxelBulkHash Missing;
		Missing.Word0 = 0x1234;
		Missing.Word1 = 0x5678;
		Root->Chunks.Add(FIntVector(0, 0, 0), FVoxelBulkPtr::CreateUnloaded(FVoxelVolumeFarChunk::StaticStruct(), Missing));
		Root->Chunks.SortAndRebuild();
		Root->ComputeBounds();
		return FVoxelBulkPtr::Create(Root);
	}
}
