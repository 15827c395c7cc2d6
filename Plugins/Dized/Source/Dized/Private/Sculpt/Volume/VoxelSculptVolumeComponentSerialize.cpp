// The stored form of a volume sculpt component: its properties, then a size-prefixed block
// holding the sculpt data inline unless they live in an external asset.

#include "Sculpt/Volume/VoxelSculptVolumeComponent.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Sculpt/VoxelSculptSavePayload.h"
#include "Sculpt/VoxelSculptObjectReferences.h"
#include "Messages/VoxelMessage.h"
#include "Startup/DizedCustomVersions.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "Utilities/VoxelSerializationSizeScope.h"

namespace
{
	constexpr int32 ExternalAssetFlagVersion = 4;
}

void UVoxelSculptVolumeComponent::Serialize(FArchive& Ar)
{
	const bool bIsDefault = HasAnyFlags(RF_ClassDefaultObject);
	const AVoxelSculptVolume* Actor = Cast<AVoxelSculptVolume>(GetOuter());
	const TSharedPtr<FVoxelSculptVolumeLocalOwner> Local =
		Actor && !Actor->HasAnyFlags(RF_ClassDefaultObject) && Actor->SculptDataOwner
		? Actor->SculptDataOwner->AsLocalOwner()
		: nullptr;

	if (!bIsDefault && !ExternalAsset && Local)
	{
		FVoxelSculptObjectReferences::AddToAssets<FVoxelSculptVolumeData>(Local->Data, ReferencedAssets);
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
		bool bInAsset = ExternalAsset != nullptr;
		Ar << bInAsset;
		if (Ar.IsError() || bInAsset)
		{
			return;
		}
	}
	if (!Local)
	{
		return;
	}

	if (Ar.IsLoading())
	{
		const TSharedRef<FVoxelSculptVolumeData> Root = MakeShared<FVoxelSculptVolumeData>();
		Root->Serialize(Ar);
		if (Ar.IsError())
		{
			// The sculpt keeps what it has.
			return;
		}
		Local->SetSculptData(FVoxelBulkPtr::Create(Root), MakeShared<FVoxelNullBulkLoader>());
		return;
	}

	// Chunks streamed from an asset earlier would be written as garbage: load them first, and
	// fail the level's save rather than store a sculpt that cannot be read back.
	if (Local->Data.IsNull() || !FVoxelSculptSaveUtilities::LoadFully(Local->Data, *Local->GetBulkLoader()))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Failed to save: some sculpt chunks could not be loaded"), Actor);
		Ar.SetError();
		return;
	}
	Local->Data.GetValue()->Serialize(Ar);
}
