#pragma once

// How the local owner of height or volume sculpt data follows the sculpt asset its component
// names: the sculpt moves into an empty asset, a full one replaces it, and the owner reads
// through the asset's storage and shows every change the asset broadcasts until it is bound to
// another. Unbinding keeps the data with the level.
//
//     FVoxelSculptAssetBinding::Bind(*this, NewAsset, AsWeak(),
//         [](const FVoxelBulkData& Root) { return static_cast<const FMyRoot&>(Root).Chunks.Num() == 0; },
//         [](UMyAsset& Asset) -> auto& { return Asset.OnChanged; });
//
// The owner has Actor, Data, Loader, Asset, AssetBinding, InFlight, Queue and SetData; the asset
// Data, Storage and SetData. Game thread only.
//
//     FVoxelSculptAssetBinding::Store<AMySculpt, UMyAsset>(*this, NewData); // after each adopted edit

#include "CoreMinimal.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Sculpt/VoxelSculptEditQueue.h"
#include "Sculpt/VoxelSculptSavePayload.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/VoxelBulkStorage.h"
#include "Engine/World.h"

namespace FVoxelSculptAssetBinding
{
	// IsEmptyRoot(Root) says whether a loaded root holds no chunks; GetOnChanged(Asset) is the
	// asset's change delegate. Binding the asset already bound does nothing; any other binding
	// completes the owner's edits unapplied.
	template<typename OwnerType, typename AssetType, typename WeakOwnerType, typename IsEmptyRootType, typename GetOnChangedType>
	void Bind(
		OwnerType& Owner,
		AssetType* NewAsset,
		const WeakOwnerType& WeakOwner,
		IsEmptyRootType&& IsEmptyRoot,
		GetOnChangedType&& GetOnChanged)
	{
		if (FVoxelObjectPtr(NewAsset) == Owner.Asset)
		{
			return;
		}
		FVoxelSculptEditQueue::CompleteAll(Owner.InFlight, Owner.Queue);
		Owner.AssetBinding = MakeShared<int32>(0);
		Owner.Asset = FVoxelObjectPtr(NewAsset);

		if (!NewAsset)
		{
			// Chunks that did not load stay readable through the loader that has them.
			if (FVoxelSculptSaveUtilities::LoadFully(Owner.Data, *Owner.Loader))
			{
				Owner.Loader = MakeShared<FVoxelEmptyBulkLoader>();
			}
			else
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: some sculpt chunks could not be loaded; they are kept where they were stored"), Owner.Actor.Resolve());
			}
			Owner.SetData(Owner.Data);
			return;
		}

		const TSharedPtr<FVoxelBulkData> AssetRoot = NewAsset->Data.GetValue();
		if (!AssetRoot || IsEmptyRoot(*AssetRoot))
		{
			// An empty asset takes the sculpt over.
			if (FVoxelSculptSaveUtilities::LoadFully(Owner.Data, *Owner.Loader))
			{
				NewAsset->SetData(Owner.Data);
			}
			else
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: some sculpt chunks could not be loaded; {1} is left empty"), Owner.Actor.Resolve(), NewAsset);
			}
		}

		if (NewAsset->Storage)
		{
			Owner.Loader = NewAsset->Storage.ToSharedRef();
		}
		Owner.SetData(NewAsset->Data);

		GetOnChanged(*NewAsset).AddLambda([WeakOwner, WeakBinding = TWeakPtr<int32>(Owner.AssetBinding)](const FVoxelBulkPtr& NewRoot)
		{
			const auto This = WeakOwner.Pin();
			if (This && WeakBinding.IsValid())
			{
				This->SetData(NewRoot);
			}
		});
	}

	// In an editor world, stores NewData into the bound asset. In game and play-in-editor worlds
	// the asset on disk stays as it was authored.
	template<typename ActorType, typename AssetType, typename OwnerType>
	void Store(const OwnerType& Owner, const FVoxelBulkPtr& NewData)
	{
		AssetType* BoundAsset = Cast<AssetType>(Owner.Asset.Resolve());
		const ActorType* SculptActor = Cast<ActorType>(Owner.Actor.Resolve());
		if (!BoundAsset || !SculptActor)
		{
			return;
		}
		const UWorld* World = SculptActor->GetWorld();
		if (!World || World->IsGameWorld())
		{
			return;
		}
		BoundAsset->SetData(NewData);
	}
}
