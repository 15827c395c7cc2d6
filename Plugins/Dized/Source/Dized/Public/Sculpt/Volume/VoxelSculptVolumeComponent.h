#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"
#include "Stamps/VoxelStampComponentBase.h"
#include "Sculpt/Volume/VoxelVolumeSculptStamp.h"
#include "VoxelSculptVolumeComponent.generated.h"

class UVoxelSculptVolumeAsset;

// The root component of a volume sculpt actor: it places the sculpt stamp and stores the sculpt
// data with the level, unless they live in ExternalAsset.
UCLASS()
class UVoxelSculptVolumeComponent : public UVoxelStampComponentBase
{
	GENERATED_BODY()

public:
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly, Category = "Config")
	TObjectPtr<UVoxelSculptVolumeAsset> ExternalAsset;

	// Objects the data refer to (surface types, metadata), kept loaded with the level.
	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	TSet<TObjectPtr<UObject>> ReferencedAssets;

	// The stamp, made on first use; writes its SculptActor and binds a local owner to ExternalAsset.
	FVoxelVolumeSculptStampRef GetSculptStamp();

	// The stored form (with the sculpt data serialization).
	void Serialize(FArchive& Ar) override;
	FVoxelStampRef GetStamp() const override;

private:
	UPROPERTY(EditAnywhere, Category = "Config")
	FVoxelVolumeSculptStampRef PrivateStamp;
};
