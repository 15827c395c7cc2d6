/*
 * Stores a height sculpt as an asset: one bulk pointer to the root, replaced as a whole. Serialize
 * lets the parent class handle the object first, then reads or writes the root in a versioned
 * block. SetData tells listeners about each new root.
 */
#include "Sculpt/Height/VoxelSculptHeightAsset.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/VoxelSculptAssetSerialization.h"
#include "Sculpt/VoxelSculptObjectReferences.h"

namespace
{
	constexpr int32 StreamingFlagVersion = 9;
	constexpr int32 RelativeHeightsInRootVersion = 9;
}

void UVoxelSculptHeightAsset::SetData(const FVoxelBulkPtr& NewData)
{
	Modify();
	Data = NewData;
	OnChanged.Broadcast(NewData);
}

void UVoxelSculptHeightAsset::PostInitProperties()
{
	Super::PostInitProperties();
	FVoxelSculptAssetSerialization::InitializeData<FVoxelSculptHeightData>(*this);
}

void UVoxelSculptHeightAsset::Serialize(FArchive& Ar)
{
	if (Ar.IsSaving())
	{
		// Gathered before Super::Serialize, so that the list is current when the parent class
		// writes the object.
		FVoxelSculptObjectReferences::AddToAssets<FVoxelSculptHeightData>(Data, ReferencedAssets);
	}

	Super::Serialize(Ar);
	// The previous data stay when the storage does not hold a streamed root.
	FVoxelSculptAssetSerialization::SerializeBlock<FVoxelSculptHeightData>(*this, Ar, StreamingFlagVersion, nullptr, [&](const int32 Version)
	{
		if (Ar.IsLoading())
		{
			const TSharedRef<FVoxelSculptHeightData> Root = MakeShared<FVoxelSculptHeightData>();
			if (Version < RelativeHeightsInRootVersion)
			{
				// Before version 9 the relative flag lived on the asset, not in the root, so the
				// root must be told before it reads. A version 8 block takes this path, a version
				// 9 block does not.
				Root->LegacyRelativeHeights = bRelativeHeight;
			}
			Root->Serialize(Ar);
			if (Ar.IsError())
			{
				return;
			}
			Data = FVoxelBulkPtr::Create(Root);
			return;
		}

		const TSharedPtr<FVoxelBulkData> Root = Data.GetValue();
		if (!Root)
		{
			// A root that is not loaded cannot be written inline.
			Ar.SetError();
			return;
		}
		FVoxelSculptHeightData& HeightRoot = static_cast<FVoxelSculptHeightData&>(*Root);
		if (Version < RelativeHeightsInRootVersion)
		{
			HeightRoot.LegacyRelativeHeights = bRelativeHeight;
		}
		HeightRoot.Serialize(Ar);
	});
}
