#pragma once

// What the height and the volume sculpt assets do alike with their data: an empty storage and root
// on creation, and the block they store after their reflected properties, whose inline root each
// kind reads and writes itself:
//
//     void UMySculptAsset::Serialize(FArchive& Ar)
//     {
//         Super::Serialize(Ar);
//         FVoxelSculptAssetSerialization::SerializeBlock<FMyRoot>(*this, Ar, 6, nullptr, [&](const int32 Version) { ... });
//     }
//
// The asset has bEnableStreaming, MaxWastedMB, Storage and Data. Serialize runs on the thread that
// loads or saves the asset; the rest on the game thread.

#include "CoreMinimal.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/VoxelBulkData.h"
#include "Serialization/VoxelBulkStorage.h"
#include "Startup/DizedCustomVersions.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "Utilities/VoxelSerializationSizeScope.h"

namespace FVoxelSculptAssetSerialization
{
	// After the engine's PostInitProperties: a new empty storage and root, but for the class
	// default object.
	template <typename RootType, typename AssetType>
	void InitializeData(AssetType& Asset)
	{
		if (Asset.HasAnyFlags(RF_ClassDefaultObject))
		{
			return;
		}
		Asset.Storage = MakeShared<FVoxelBulkPayloadStorage>();
		Asset.Data = FVoxelBulkPtr::Create(MakeShared<RootType>());
	}

	// The size-prefixed block after the reflected properties (nothing for the class default
	// object): from StreamingFlagVersion on, whether the data are streamed; streamed, the root's
	// hash and the storage, the root alone read back at once; otherwise SerializeInline(Version)
	// reads or writes the root inline. A streamed root the storage does not hold is an archive
	// error that keeps the previous data, reported with LoadFailedMessage when it is set.
	template <typename RootType, typename AssetType, typename SerializeInlineType>
	void SerializeBlock(AssetType& Asset, FArchive& Ar, const int32 StreamingFlagVersion, const TCHAR* LoadFailedMessage, SerializeInlineType&& SerializeInline)
	{
		FVoxelUtilities::UsingVoxelCustomVersion(Ar);
		if (Asset.HasAnyFlags(RF_ClassDefaultObject))
		{
			return;
		}
		const int32 Version = Ar.CustomVer(FDizedCustomVersion::GUID);

		FVoxelSerializationSizeScope SizeScope(Ar);

		bool bStreamed = false;
		if (Version >= StreamingFlagVersion)
		{
			bStreamed = Asset.bEnableStreaming;
			Ar << bStreamed;
		}
		if (Ar.IsError())
		{
			return;
		}
		if (!Asset.Storage)
		{
			Asset.Storage = MakeShared<FVoxelBulkPayloadStorage>();
		}
		if (!bStreamed)
		{
			SerializeInline(Version);
			return;
		}

		if (Ar.IsSaving())
		{
			const FVoxelBulkPtr Roots[] = {Asset.Data};
			if (!Asset.Storage->Save(Roots, int64(FMath::Max(Asset.MaxWastedMB, 0)) * 1048576))
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0} failed to save, see log for more info"), &Asset);
			}
		}
		FVoxelBulkHash RootHash = Asset.Data.GetHash();
		Ar << RootHash;
		Asset.Storage->Serialize(Ar, &Asset);
		if (!Ar.IsLoading())
		{
			return;
		}
		if (Ar.IsError() || RootHash.IsNull())
		{
			Ar.SetError();
			return;
		}
		const TSharedRef<FVoxelBulkData> Root = FVoxelBulkPtr::CreateUnloaded(RootType::StaticStruct(), RootHash).LoadSync(*Asset.Storage);
		if (Root->HasLoadFailed())
		{
			if (LoadFailedMessage)
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, LoadFailedMessage, &Asset);
			}
			Ar.SetError();
			return;
		}
		Asset.Data = FVoxelBulkPtr::Create(Root);
	}
}
