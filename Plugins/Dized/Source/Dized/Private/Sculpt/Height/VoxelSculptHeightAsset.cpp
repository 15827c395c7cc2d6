#include "Sculpt/Height/VoxelSculptHeightAsset.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/VoxelSculptObjectReferences.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/VoxelBulkStorage.h"
#include "Startup/DizedCustomVersions.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "Utilities/VoxelSerializationSizeScope.h"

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

	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		return;
	}
	Storage = MakeShared<FVoxelBulkPayloadStorage>();
	Data = FVoxelBulkPtr::Create(MakeShared<FVoxelSculptHeightData>());
}

void UVoxelSculptHeightAsset::Serialize(FArchive& Ar)
{
	if (Ar.IsSaving() && !Data.IsNull())
	{
		FVoxelSculptObjectReferences::AddToAssets<FVoxelSculptHeightData>(Data, ReferencedAssets);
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

	if (bStreamed)
	{
		if (!Storage)
		{
			Storage = MakeShared<FVoxelBulkPayloadStorage>();
		}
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
			const TSharedRef<FVoxelBulkData> Root = FVoxelBulkPtr::CreateUnloaded(FVoxelSculptHeightData::StaticStruct(), RootHash).LoadSync(*Storage);
			if (Root->HasLoadFailed())
			{
				// The previous data stay: the storage does not hold this root.
				Ar.SetError();
				return;
			}
			Data = FVoxelBulkPtr::Create(Root);
		}
		return;
	}

	if (Ar.IsLoading())
	{
		const TSharedRef<FVoxelSculptHeightData> Root = MakeShared<FVoxelSculptHeightData>();
		if (Version < RelativeHeightsInRootVersion)
		{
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
}
