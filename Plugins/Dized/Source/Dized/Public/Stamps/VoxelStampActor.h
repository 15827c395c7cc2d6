#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Stamps/VoxelStampRef.h"
#include "VoxelStampActor.generated.h"

class UVoxelStampComponent;

// An actor whose root is a stamp component named "Stamp": the usual way to place one stamp.
//
//     AVoxelStampActor* Actor = World->SpawnActor<AVoxelStampActor>();
//     Actor->SetStamp(FVoxelStampRef(MyStamp));
//     Actor->SetActorLocation(FVector(500, 0, 0));   // the stamp follows
//
// Game thread only.
UCLASS()
class AVoxelStampActor : public AActor
{
	GENERATED_BODY()

public:
	AVoxelStampActor();

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bAutoUpdateLabel = true;

	// Cut to its first 200 characters on load.
	UPROPERTY(EditAnywhere, Category = "Config")
	FString LabelPrefix;

	UVoxelStampComponent* GetStampComponent() const
	{
		return StampComponent;
	}

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp")
	FVoxelStampRef GetStamp() const;

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	FVoxelStampRef SetStamp(const FVoxelStampRef& NewStamp);
	void SetStamp(const FVoxelStamp& NewStamp);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp")
	void UpdateStamp();

	void PostLoad() override;

	static constexpr int32 MaxLabelPrefixLength = 200;

private:
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly, Instanced, Category = "Config", meta = (AllowPrivateAccess = "true"))
	TObjectPtr<UVoxelStampComponent> StampComponent;
};
