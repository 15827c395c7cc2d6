#include "Sculpt/Volume/VoxelSculptVolumeAsset.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/VoxelSculptSavePayload.h"
#include "Sculpt/VoxelSculptObjectReferences.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/VoxelBulkStorage.h"
#include "Startup/DizedCustomVersions.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "Utilities/VoxelSerializationSizeScope.h"

namespace
{
	constexpr int32 StreamingFlagVersion = 6;
}

void UVoxelSculptVolumeAsset::SetData(const FVoxelBulkPtr& NewData)
{
	Modify();
	Data = NewData;
	OnDataChanged.Broadcast(NewData);
}

void UVoxelSculptVolumeAsset::PostInitProperties()
{
	Super::PostInitProperties();

	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		return;
	}
	Storage = MakeShared<FVoxelBulkPayloadStorage>();
	Data = FVoxelBulkPtr::Create(MakeShared<FVoxelSculptVolumeData>());
}

void UVoxelSculptVolumeAsset::Serialize(FArchive& Ar)
{
	if (Ar.IsSaving())
	{
		FVoxelSculptObjectReferences::AddToAssets<FVoxelSculptVolumeData>(Data, ReferencedAssets);
	}

	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		return;
	}
	const int32 Version = Ar.CustomVer(FDizedCustomVersion::GUID);

	FVoxelSerializationSizeScope SizeScope(Ar);

	bool bStreamed = false;
	if (Version >= StreamingFlagVersion)
	{
		bStreamed = bEnableStreaming;
		Ar << bStreamed;
	}
	if (Ar.IsError())
	{
		return;
	}
	if (!Storage)
	{
		Storage = MakeShared<FVoxelBulkPayloadStorage>();
	}

	if (bStreamed)
	{
		if (Ar.IsSaving())
		{
			const FVoxelBulkPtr Roots[] = {Data};
			if (!Storage->Save(Roots, int64(FMath::Max(MaxWastedMB, 0)) * 1048576))
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0} failed to save, see log for more info"), this);
			}
		}
		FVoxelBulkHash RootHash = Data.GetHash();
		Ar << RootHash;
		Storage->Serialize(Ar, this);
		if (Ar.IsLoading())
		{
			if (Ar.IsError() || RootHash.IsNull())
			{
				Ar.SetError();
				return;
			}
			const TSharedRef<FVoxelBulkData> Root = FVoxelBulkPtr::CreateUnloaded(FVoxelSculptVolumeData::StaticStruct(), RootHash).LoadSync(*Storage);
			if (Root->HasLoadFailed())
			{
				// The storage does not hold this root: the asset keeps the data it had.
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0} failed to load its sculpt data"), this);
				Ar.SetError();
				return;
			}
			Data = FVoxelBulkPtr::Create(Root);
		}
		return;
	}

	if (Ar.IsLoading())
	{
		const TSharedRef<FVoxelSculptVolumeData> Root = MakeShared<FVoxelSculptVolumeData>();
		Root->Serialize(Ar);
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
}
