#pragma once

#include "CoreMinimal.h"
#include "Sculpt/VoxelSculptActorBase.h"
#include "Tasks/VoxelFuture.h"
#include "VoxelSculptHeight.generated.h"

class FVoxelDependency;
class FVoxelSculptHeightRuntime;
class FVoxelHeightSculptPreviousChunkCache;
class UVoxelSculptHeightComponent;
struct FVoxelHeightModifier;

// The actor of one height sculpt: its root component places the sculpt stamp, the actor holds
// the data behind it through a runtime (local, or server and client when replicated).
//
//     AVoxelSculptHeight* Sculpt = World->SpawnActor<AVoxelSculptHeight>();
//     Sculpt->ApplyModifier(MakeShared<FVoxelFlattenHeightModifier>(...))
//         .Then(EVoxelTaskThread::GameThread, [] { /* the edit is shown */ });
//
// Edits run one at a time in call order; each future completes once its edit is shown or
// dropped. Game thread only.
UCLASS()
class AVoxelSculptHeight : public AVoxelSculptActorBase
{
	GENERATED_BODY()

public:
	AVoxelSculptHeight();

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bReplicateSculptData = false;

	UPROPERTY(VisibleAnywhere, Instanced, Category = "Config")
	TObjectPtr<UVoxelSculptHeightComponent> Component;

	TSharedPtr<FVoxelHeightSculptPreviousChunkCache> PreviousChunkCache;
	TSharedPtr<FVoxelDependency> Dependency;
	TSharedPtr<FVoxelSculptHeightRuntime> Runtime;
	TFunction<void()> ShutdownAction;

	FVoxelFuture ApplyModifier(const TSharedRef<const FVoxelHeightModifier>& Modifier);

	void PostInitProperties() override;
	void BeginDestroy() override;
	void BeginPlay() override;
	void EndPlay(EEndPlayReason::Type EndPlayReason) override;
	void Destroyed() override;
	void ClearCache() override;
};
