#pragma once

#include "CoreMinimal.h"
#include "Stamps/VoxelStampComponentBase.h"
#include "VoxelSculptHeightComponent.generated.h"

class UVoxelSculptHeightAsset;

// The root component of a height sculpt actor: it places the sculpt stamp and stores the
// sculpt data with the level, unless they live in ExternalAsset.
UCLASS(Config = Engine)
class UVoxelSculptHeightComponent : public UVoxelStampComponentBase
{
	GENERATED_BODY()

public:
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly, Category = "Config")
	TObjectPtr<UVoxelSculptHeightAsset> ExternalAsset;

	// Objects the data refer to (surface types, metadata), kept loaded with the level.
	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	TSet<TObjectPtr<UObject>> ReferencedAssets;

	// The stamp, made on first use; binds a local runtime to ExternalAsset.
	FVoxelStampRef GetSculptStamp();

	void Serialize(FArchive& Ar) override;
	FVoxelStampRef GetStamp() const override;

private:
	UPROPERTY()
	FVoxelStampRef PrivateStamp;

	friend class FVoxelSculptHeightRuntime;
};
