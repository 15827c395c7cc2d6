#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"
#include "Sculpt/VoxelSculptActorBase.h"
#include "Sculpt/Volume/VoxelVolumeSculptStamp.h"
#include "VoxelSculptVolume.generated.h"

class FVoxelDependency;
class FVoxelSculptVolumeDataOwner;
class FVoxelVolumeSculptPreviousCache;
class UVoxelSculptVolumeComponent;
struct FVoxelVolumeSculptContext;

// The actor of one volume sculpt: its root component places the sculpt stamp, its data owner holds
// the data behind it (local, or server and client when replicated).
//
//     AVoxelSculptVolume* Sculpt = World->SpawnActor<AVoxelSculptVolume>();
//     Sculpt->SculptDataOwner->ApplyModifier(MakeShared<FVoxelSphereVolumeModifier>(Sphere))
//         .Then(EVoxelTaskThread::GameThread, [] { /* the edit is shown */ });
//
// Edits run one at a time in call order. Game thread only.
UCLASS()
class AVoxelSculptVolume : public AVoxelSculptActorBase
{
	GENERATED_BODY()

public:
	AVoxelSculptVolume();

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bReplicateSculptData = false;

private:
	UPROPERTY(VisibleAnywhere, Instanced, Category = "Config")
	TObjectPtr<UVoxelSculptVolumeComponent> Component;

public:
	// Distances of the layers below, per near chunk; replaced when the sculpt moves.
	TSharedPtr<FVoxelVolumeSculptPreviousCache> PreviousCache;
	TSharedPtr<FVoxelDependency> Dependency;
	TSharedPtr<FVoxelSculptVolumeDataOwner> SculptDataOwner;
	// Set on servers of a replicated actor: unregisters the server owner.
	TFunction<void()> Cleanup;

	UVoxelSculptVolumeComponent* GetComponent() const
	{
		return Component;
	}

	UFUNCTION(BlueprintPure, Category = "Dized|Sculpt")
	FVoxelVolumeSculptStampRef GetStamp() const;

	// Unset without a world or when the layer checks fail (they report why).
	TOptional<FVoxelVolumeSculptContext> GetSculptContext();

	void PostInitProperties() override;
	void BeginPlay() override;
	void EndPlay(EEndPlayReason::Type EndPlayReason) override;
	void Destroyed() override;
	void BeginDestroy() override;
	void ClearCache() override;

private:
	void RunCleanup();
};
