/*
 * Stores a volume sculpt in an asset and tells listeners when it is replaced. Saving and loading
 * go through a shared block helper, with the lambda in Serialize reading or writing the chunks
 * inline.
 */
#include "Sculpt/Volume/VoxelSculptVolumeAsset.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/VoxelSculptAssetSerialization.h"
#include "Sculpt/VoxelSculptSavePayload.h"
#include "Sculpt/VoxelSculptObjectReferences.h"

namespace
{
	constexpr int32 StreamingFlagVersion = 6;
}

void UVoxelSculptVolumeAsset::SetData(const FVoxelBulkPtr& NewData)
{
	// Modify comes before the assignment so that undo records the old state.
	Modify();
	Data = NewData;
	OnDataChanged.Broadcast(NewData);
}

void UVoxelSculptVolumeAsset::PostInitProperties()
{
	Super::PostInitProperties();
	FVoxelSculptAssetSerialization::InitializeData<FVoxelSculptVolumeData>(*this);
}

void UVoxelSculptVolumeAsset::Serialize(FArchive& Ar)
{
	if (Ar.IsSaving())
	{
		// Collected before Super::Serialize, so the reference list is current when the base class
		// saves.
		FVoxelSculptObjectReferences::AddToAssets<FVoxelSculptVolumeData>(Data, ReferencedAssets);
	}

	Super::Serialize(Ar);
	FVoxelSculptAssetSerialization::SerializeBlock<FVoxelSculptVolumeData>(*this, Ar, StreamingFlagVersion, TEXT("{0} failed to load its sculpt data"), [&](int32)
	{
		if (Ar.IsLoading())
		{
			const TSharedRef<FVoxelSculptVolumeData> Root = MakeShared<FVoxelSculptVolumeData>();
			Root->Serialize(Ar);
			// A failed read leaves Data as it was, since it is only assigned from a fully read
			// root.
			if (Ar.IsError())
			{
				return;
			}
			Data = FVoxelBulkPtr::Create(Root);
			return;
		}

		// Chunks streamed earlier would be written as garbage: an inline write needs all of them.
		if (Data.IsNull() || !FVoxelSculptSaveUtilities::LoadFully(Data, *Storage))
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0} failed to save: some sculpt chunks could not be loaded"), this);
			Ar.SetError();
			return;
		}
		Data.GetValue()->Serialize(Ar);
	});
}
