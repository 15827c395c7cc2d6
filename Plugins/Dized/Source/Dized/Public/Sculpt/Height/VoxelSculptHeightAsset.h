#pragma once

// An asset holding height sculpt data outside the level, inline or streamed from bulk storage, for
// sculpts shared by several levels or too large to load at once.

#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"
#include "UObject/Object.h"
#include "Serialization/VoxelBulkData.h"
#include "VoxelSculptHeightAsset.generated.h"

class FVoxelBulkPayloadStorage;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnVoxelSculptHeightAssetChanged, const FVoxelBulkPtr&);

// Height sculpt data stored in their own asset: inline, or as a bulk storage of blobs whose
// chunks are read on demand (bEnableStreaming). Sculpt components that name it show its data
// and follow every change broadcast through OnChanged. Game thread only, but for Serialize.
UCLASS()
class UVoxelSculptHeightAsset : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, Category = "Config")
	bool bEnableStreaming = false;

	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	int32 MaxWastedMB = 10;

	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	TSet<TObjectPtr<UObject>> ReferencedAssets;

	// Read only from data saved before the roots carried it.
	UPROPERTY()
	bool bRelativeHeight = false;

	FOnVoxelSculptHeightAssetChanged OnChanged;
	TSharedPtr<FVoxelBulkPayloadStorage> Storage;
	FVoxelBulkPtr Data;

	// Marks the asset modified, replaces its root and tells every bound sculpt.
	void SetData(const FVoxelBulkPtr& NewData);

	void PostInitProperties() override;
	void Serialize(FArchive& Ar) override;
};
