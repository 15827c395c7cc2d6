#pragma once

// An asset holding volume sculpt data outside the level, inline or streamed from bulk storage;
// UVoxelSculptVolumeAsset below says how sculpts bind to it.

#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"
#include "UObject/Object.h"
#include "Serialization/VoxelBulkData.h"
#include "VoxelSculptVolumeAsset.generated.h"

class FVoxelBulkPayloadStorage;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnVoxelSculptVolumeAssetDataChanged, const FVoxelBulkPtr&);

// Volume sculpt data stored in their own asset: inline in the package, or as a bulk storage of
// blobs whose chunks are read on demand (bEnableStreaming). Sculpt components that name it as
// their ExternalAsset show its data and follow every change broadcast through OnDataChanged.
//
//     Asset->SetData(NewRoot);                   // marks the package dirty, tells every bound sculpt
//     Owner->BindAsset(Asset);                   // the owner reads through Asset->Storage from now on
//
// Game thread only, but for Serialize. A streamed asset loads only its root; its chunks stay
// unloaded until a view or an edit loads them through Storage. Writing the asset inline loads
// every chunk first and fails the save (archive error, reported) when one does not load.
UCLASS()
class UVoxelSculptVolumeAsset : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, Category = "Config")
	bool bEnableStreaming = false;

	// A streamed save compacts the payload once unreachable blobs reach this many MiB.
	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	int32 MaxWastedMB = 10;

	// Grows on every save with the objects the data refer to; never shrinks.
	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	TSet<TObjectPtr<UObject>> ReferencedAssets;

	FOnVoxelSculptVolumeAssetDataChanged OnDataChanged;
	TSharedPtr<FVoxelBulkPayloadStorage> Storage;
	FVoxelBulkPtr Data;

	void SetData(const FVoxelBulkPtr& NewData);

	void PostInitProperties() override;
	void Serialize(FArchive& Ar) override;
};
