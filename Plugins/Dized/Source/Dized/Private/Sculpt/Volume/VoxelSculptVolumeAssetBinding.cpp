// How a local volume sculpt owner follows the sculpt asset its component names: the sculpt moves
// into an empty asset, a full one replaces it, and edits outside game worlds are stored back.

#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeAsset.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Height/VoxelEmptyBulkLoader.h"
#include "Sculpt/VoxelSculptSavePayload.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/VoxelBulkStorage.h"
#include "Engine/World.h"

void FVoxelSculptVolumeLocalOwner::BindAsset(UVoxelSculptVolumeAsset* NewAsset)
{
	if (FVoxelObjectPtr(NewAsset) == Asset)
	{
		return;
	}
	Reset();
	AssetBinding = MakeShared<int32>(0);
	Asset = FVoxelObjectPtr(NewAsset);

	if (!NewAsset)
	{
		// Chunks that did not load stay readable through the loader that has them.
		if (FVoxelSculptSaveUtilities::LoadFully(Data, *Loader))
		{
			Loader = MakeShared<FVoxelNullBulkLoader>();
		}
		else
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: some sculpt chunks could not be loaded; they are kept where they were stored"), Actor.Resolve());
		}
		SetData(Data);
		return;
	}

	const TSharedPtr<FVoxelBulkData> AssetRoot = NewAsset->Data.GetValue();
	if (!AssetRoot || static_cast<const FVoxelSculptVolumeData&>(*AssetRoot).Chunks.Num() == 0)
	{
		// An empty asset takes the sculpt over.
		if (FVoxelSculptSaveUtilities::LoadFully(Data, *Loader))
		{
			NewAsset->SetData(Data);
		}
		else
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: some sculpt chunks could not be loaded; {1} is left empty"), Actor.Resolve(), NewAsset);
		}
	}

	if (NewAsset->Storage)
	{
		Loader = NewAsset->Storage.ToSharedRef();
	}
	SetData(NewAsset->Data);

	NewAsset->OnDataChanged.AddLambda([WeakThis = WeakOwner, WeakBinding = TWeakPtr<int32>(AssetBinding)](const FVoxelBulkPtr& NewRoot)
	{
		const TSharedPtr<FVoxelSculptVolumeDataOwner> This = WeakThis.Pin();
		if (This && WeakBinding.IsValid())
		{
			This->SetData(NewRoot);
		}
	});
}

void FVoxelSculptVolumeLocalOwner::WriteToAsset(const FVoxelBulkPtr& NewData) const
{
	UVoxelSculptVolumeAsset* BoundAsset = Cast<UVoxelSculptVolumeAsset>(Asset.Resolve());
	const AVoxelSculptVolume* SculptActor = Cast<AVoxelSculptVolume>(Actor.Resolve());
	if (!BoundAsset || !SculptActor)
	{
		return;
	}
	// In game and play-in-editor worlds the asset on disk stays as it was authored.
	const UWorld* World = SculptActor->GetWorld();
	if (!World || World->IsGameWorld())
	{
		return;
	}
	BoundAsset->SetData(NewData);
}
