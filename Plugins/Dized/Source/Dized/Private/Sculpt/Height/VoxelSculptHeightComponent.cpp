/*
 * Links the sculpt actor to its stamp and stores the sculpt with the component when no external
 * asset holds it. The stamp is made on demand and pointed at the actor on each access, which also
 * binds the asset to the local runtime. Serialize writes a flag for where the data live, then the
 * root itself if it is inline. The component's own data are those of the actor's local runtime, so
 * without one no root is read or written.
 */
#include "Sculpt/Height/VoxelSculptHeightComponent.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightAsset.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"
#include "Sculpt/Height/VoxelHeightSculptStamp.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Sculpt/Height/VoxelHeightSculptSave.h"
#include "Sculpt/VoxelSculptObjectReferences.h"
#include "Startup/DizedCustomVersions.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "Utilities/VoxelSerializationSizeScope.h"

namespace
{
	constexpr int32 ExternalAssetFlagVersion = 4;
	constexpr int32 RelativeHeightsInRootVersion = 9;
}

FVoxelStampRef UVoxelSculptHeightComponent::GetSculptStamp()
{
	if (!PrivateStamp.IsValid())
	{
		PrivateStamp = FVoxelStampRef(FVoxelHeightSculptStamp());
	}
	if (FVoxelHeightSculptStamp* Stamp = PrivateStamp.GetStamp<FVoxelHeightSculptStamp>())
	{
		// Set on each call, not just at creation, so the stamp follows the current outer. The
		// class default object gets no actor.
		Stamp->SculptActor = FVoxelObjectPtr(HasAnyFlags(RF_ClassDefaultObject) ? nullptr : GetOuter());
	}
	if (const AVoxelSculptHeight* Actor = Cast<AVoxelSculptHeight>(GetOuter()))
	{
		if (Actor->Runtime)
		{
			if (const TSharedPtr<FVoxelSculptHeightLocalRuntime> Local = Actor->Runtime->GetLocal())
			{
				Local->BindAsset(ExternalAsset);
			}
		}
	}
	return PrivateStamp;
}

FVoxelStampRef UVoxelSculptHeightComponent::GetStamp() const
{
	// The const getter goes through the same path, so it too can create the stamp and bind the
	// asset.
	return const_cast<UVoxelSculptHeightComponent*>(this)->GetSculptStamp();
}

void UVoxelSculptHeightComponent::Serialize(FArchive& Ar)
{
	const bool bIsDefault = HasAnyFlags(RF_ClassDefaultObject);
	const AVoxelSculptHeight* Actor = Cast<AVoxelSculptHeight>(GetOuter());
	const TSharedPtr<FVoxelSculptHeightLocalRuntime> Local = Actor && Actor->Runtime ? Actor->Runtime->GetLocal() : nullptr;

	// Done before Super::Serialize so that the parent class writes an up-to-date list. With an
	// external asset, the references belong to that asset.
	if (!bIsDefault && !ExternalAsset && Local && Ar.IsSaving())
	{
		FVoxelSculptObjectReferences::AddToAssets<FVoxelSculptHeightData>(Local->Data, ReferencedAssets);
	}

	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
	if (bIsDefault)
	{
		return;
	}
	const int32 Version = Ar.CustomVer(FDizedCustomVersion::GUID);

	FVoxelSerializationSizeScope SizeScope(Ar);

	if (Version >= ExternalAssetFlagVersion)
	{
		// When loading, the stored flag replaces the value computed here. The branch below thus
		// follows the layout of the archive, even if the asset could not be found.
		bool bInAsset = ExternalAsset != nullptr;
		Ar << bInAsset;
		if (Ar.IsError())
		{
			return;
		}
		if (bInAsset)
		{
			if (Version < RelativeHeightsInRootVersion && ExternalAsset)
			{
				if (FVoxelHeightSculptStamp* Stamp = GetSculptStamp().GetStamp<FVoxelHeightSculptStamp>())
				{
					// Before version 9 the flag was kept on the asset; it is carried over to the
					// stamp, which uses it from then on.
					Stamp->bStoreRelativeHeights = ExternalAsset->bRelativeHeight;
				}
			}
			return;
		}
	}
	if (!Local)
	{
		return;
	}

	bool bLegacyRelative = false;
	if (Version < RelativeHeightsInRootVersion)
	{
		// Older inline data do not say whether heights are relative, so the stamp's flag is read
		// here and handed to the root before it serializes.
		if (const FVoxelHeightSculptStamp* Stamp = GetSculptStamp().GetStamp<FVoxelHeightSculptStamp>())
		{
			bLegacyRelative = Stamp->bStoreRelativeHeights;
		}
	}

	if (Ar.IsLoading())
	{
		const TSharedRef<FVoxelSculptHeightData> Root = MakeShared<FVoxelSculptHeightData>();
		if (Version < RelativeHeightsInRootVersion)
		{
			Root->LegacyRelativeHeights = bLegacyRelative;
		}
		Root->Serialize(Ar);
		if (Ar.IsError())
		{
			// The sculpt keeps what it has.
			return;
		}
		// Inline data were loaded in full before they were written, so there is nothing left to
		// stream and an empty loader is enough.
		Local->SetSculptData(FVoxelBulkPtr::Create(Root), MakeShared<FVoxelEmptyBulkLoader>());
		return;
	}

	// Chunks streamed from an asset earlier would be written as garbage: load them first.
	const TSharedPtr<FVoxelBulkData> Root = FVoxelHeightSculptUtilities::LoadFully(Local->Data, *Local->GetBulkLoader()) ? Local->Data.GetValue() : nullptr;
	if (!Root)
	{
		// A root that cannot be loaded in full fails the save instead of leaving chunks out of it.
		Ar.SetError();
		return;
	}
	FVoxelSculptHeightData& HeightRoot = static_cast<FVoxelSculptHeightData&>(*Root);
	if (Version < RelativeHeightsInRootVersion)
	{
		HeightRoot.LegacyRelativeHeights = bLegacyRelative;
	}
	HeightRoot.Serialize(Ar);
}
