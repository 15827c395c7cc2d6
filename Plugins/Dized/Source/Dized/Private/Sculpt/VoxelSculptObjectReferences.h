#pragma once

// What a sculpt asset or component lists before it is saved: the objects its data refer to, so
// that saving it keeps references to them too.
//
//     if (Ar.IsSaving())
//     {
//         FVoxelSculptAssetReferences::Add<FMySculptRoot>(Data, ReferencedAssets);
//     }

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Serialization/VoxelBulkData.h"

namespace FVoxelSculptAssetReferences
{
	// The resolved objects the loaded chunks under Data refer to, into ReferencedAssets. Chunks
	// that are not loaded list nothing; a Data that is null or not loaded adds nothing.
	template<typename RootType>
	void Add(const FVoxelBulkPtr& Data, TSet<TObjectPtr<UObject>>& ReferencedAssets)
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
