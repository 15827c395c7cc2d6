#pragma once

// How height and volume sculpt data list the objects they refer to: a parent chunk lists those
// of its loaded children and its own tiles', the garbage collector is told of the live ones, and
// a sculpt asset or component lists them all before it is saved, so that saving it keeps
// references to them too.
//
//     void FMyMidChunk::CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const
//     {
//         FVoxelSculptObjectReferences::CollectFromChildren<FMyNearChunk>(Children, Objects);
//         TileList.CollectReferencedObjects(Objects);
//     }
//     void FMyMidChunk::AddReferencedObjects(FReferenceCollector& Collector)
//     {
//         FVoxelSculptObjectReferences::AddLive(*this, Collector);
//     }
//     if (Ar.IsSaving())
//     {
//         FVoxelSculptObjectReferences::AddToAssets<FMySculptRoot>(Data, ReferencedAssets);
//     }

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Serialization/VoxelBulkData.h"
#include "UObject/GCObject.h"

namespace FVoxelSculptObjectReferences
{
	// The objects the loaded children refer to, into Objects; children not loaded list nothing.
	template<typename ChildType, typename ChildrenType>
	void CollectFromChildren(const ChildrenType& Children, TSet<FVoxelObjectPtr>& Objects)
	{
		for (const typename ChildrenType::FEntry& Entry : Children)
		{
			if (const TSharedPtr<FVoxelBulkData> Value = Entry.Child.GetValue())
			{
				static_cast<const ChildType&>(*Value).CollectReferencedObjects(Objects);
			}
		}
	}

	// The live objects of Record.CollectReferencedObjects, to the collector.
	template<typename RecordType>
	void AddLive(const RecordType& Record, FReferenceCollector& Collector)
	{
		TSet<FVoxelObjectPtr> Objects;
		Record.CollectReferencedObjects(Objects);
		for (const FVoxelObjectPtr& Ptr : Objects)
		{
			if (UObject* Object = Ptr.Resolve())
			{
				Collector.AddReferencedObject(Object);
			}
		}
	}

	// The resolved objects the loaded chunks under Data refer to, into ReferencedAssets. Chunks
	// that are not loaded list nothing; a Data that is null or not loaded adds nothing.
	template<typename RootType>
	void AddToAssets(const FVoxelBulkPtr& Data, TSet<TObjectPtr<UObject>>& ReferencedAssets)
	{
		const TSharedPtr<FVoxelBulkData> Root = Data.GetValue();
		if (!Root)
		{
			return;
		}
		TSet<FVoxelObjectPtr> Objects;
		static_cast<const RootType&>(*Root).CollectReferencedObjects(Objects);
		for (const FVoxelObjectPtr& Object : Objects)
		{
			if (UObject* Resolved = Object.Resolve())
			{
				ReferencedAssets.Add(Resolved);
			}
		}
	}
}
