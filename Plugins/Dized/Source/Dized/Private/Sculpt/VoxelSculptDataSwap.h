#pragma once

// The first steps of showing a new root of height or volume sculpt data, which both owners take
// alike before invalidating what changed and updating their stamp:
//
//     FVoxelBulkPtr OldData;
//     AMySculpt* SculptActor = FVoxelSculptDataSwap::Swap<AMySculpt>(*this, NewData, OldData);
//     if (!SculptActor)
//     {
//         return;
//     }
//     const TSharedPtr<const FMyBounds> Changed = FVoxelSculptDataSwap::GetChangedBounds(OldData, NewData, &FMyRoot::GetChangedBounds);
//     // null: the change cannot be bounded, invalidate everything

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"

namespace FVoxelSculptDataSwap
{
	// Makes NewData the owner's Data and returns the sculpt actor the rest of the showing is for:
	// null when there is nothing more to do, as the data are the same by hash, this is not the
	// game thread or the actor is gone.
	template<typename ActorType, typename OwnerType>
	ActorType* Swap(OwnerType& Owner, const FVoxelBulkPtr& NewData, FVoxelBulkPtr& OutOldData)
	{
		if (NewData.GetHash() == Owner.Data.GetHash())
		{
			return nullptr;
		}
		OutOldData = Owner.Data;
		Owner.Data = NewData;

		if (!IsInGameThread())
		{
			return nullptr;
		}
		return Cast<ActorType>(Owner.Actor.Resolve());
	}

	// What changed from OldData to NewData, by GetBounds; null when they are not both loaded roots
	// of RootType, so that the change cannot be bounded.
	template<typename RootType, typename BoundsType>
	TSharedPtr<const BoundsType> GetChangedBounds(
		const FVoxelBulkPtr& OldData,
		const FVoxelBulkPtr& NewData,
		TSharedRef<const BoundsType> (*GetBounds)(const RootType&, const RootType&))
	{
		const TSharedPtr<FVoxelBulkData> OldValue = OldData.GetValue();
		const TSharedPtr<FVoxelBulkData> NewValue = NewData.GetValue();
		const UScriptStruct* RootStruct = RootType::StaticStruct();
		if (!OldValue || !NewValue || OldData.GetStruct() != RootStruct || NewData.GetStruct() != RootStruct)
		{
			return nullptr;
		}
		return GetBounds(static_cast<const RootType&>(*OldValue), static_cast<const RootType&>(*NewValue));
	}
}
