#pragma once

// The voxel world actor (AVoxelWorld) and its root component: the level object that carries every
// terrain setting and owns the runtime that computes and renders it. Game thread.

#include "CoreMinimal.h"
#include "Engine/DisplacementFadeRange.h"
#include "GameFramework/Actor.h"
#include "Components/SceneComponent.h"
#include "Invokers/VoxelLODQuality.h"
#include "PhysicsEngine/BodyInstance.h"
#include "Serialization/BulkData.h"
#include "Templates/SubclassOf.h"
#include "World/VoxelComponentSettings.h"
#include "World/VoxelWorldEvent.h"
#include "VoxelWorld.generated.h"

class FVoxelWorldRuntime;
class URuntimeVirtualTexture;
class UVoxelLayerStack;
class UVoxelFloatMetadata;
class UVoxelMegaMaterial;

UENUM(BlueprintType)
enum class EVoxelRenderChunkSize : uint8
{
	Size32,
	Size64,
	Size128,
	Size256,
};

// The root of a voxel world: what characters stand on.
UCLASS()
class UVoxelWorldRootComponent : public UPrimitiveComponent
{
	GENERATED_BODY()
};

// The level actor of a voxel terrain: it carries every setting and owns the runtime that
// computes the terrain's states.
//
//     AVoxelWorld* VoxelWorld = World->SpawnActor<AVoxelWorld>();   // begin play creates the runtime
//     if (VoxelWorld->IsVoxelWorldReady()) {...}                    // the first state is rendered
//
// By default begin play blocks until the first state is rendered, at most 60 seconds (after
// which it reports and returns). Everything here runs on the game thread.
UCLASS()
class AVoxelWorld : public AActor
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	int32 VoxelSize = 100;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVoxelLODQuality LODQuality;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	double QualityExponent = 1.0;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	TObjectPtr<UVoxelMegaMaterial> MegaMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	TObjectPtr<UVoxelLayerStack> LayerStack;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bEnableNanite = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bUseCameraAsInvoker = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config", AdvancedDisplay)
	bool bCreateRuntimeOnBeginPlay = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config", AdvancedDisplay)
	bool bWaitOnBeginPlay = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config", AdvancedDisplay)
	bool bWaitForPCG = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config", AdvancedDisplay)
	bool bLimitMaxLOD = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config", AdvancedDisplay)
	int32 MaxLOD = 30;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config", AdvancedDisplay)
	int32 MaxBackgroundTasks = 256;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config", AdvancedDisplay)
	bool bDisableCameraInvokerInEditor = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config", AdvancedDisplay)
	float CameraInvokerPositionPrecision = 100.0f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Collision")
	bool bDoubleSidedCollision = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Collision")
	bool bGenerateOverlapEvents = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Collision")
	FBodyInstance VisibilityCollision;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Collision")
	int32 CollisionChunkSize = 32;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Collision")
	FBodyInstance InvokerCollision;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Collision")
	bool bOverrideCollisionVoxelSize = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Collision")
	int32 CollisionVoxelSize = 100;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Collision")
	bool bWarnAboutMissingInvokers = true;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Navigation")
	bool bEnableNavigation = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Navigation", AdvancedDisplay)
	int32 NavigationChunkSize = 32;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Navigation", AdvancedDisplay)
	int32 MaxAdditionalNavigationChunks = 256;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Navigation")
	bool bGenerateNavigationInsideNavMeshBounds = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Navigation")
	bool bOnlyGenerateNavigationInEditor = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Navigation")
	bool bOverrideNavigationVoxelSize = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Navigation")
	int32 NavigationVoxelSize = 100;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Navigation", AdvancedDisplay)
	TSubclassOf<USceneComponent> NavigationMeshComponent;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	bool bEnableTessellation = true;
	UPROPERTY(EditAnywhere, Category = "Rendering")
	bool bEnableDisplacementFade = false;
	UPROPERTY(EditAnywhere, Category = "Rendering")
	FDisplacementFadeRange DisplacementFade;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering", AdvancedDisplay)
	int32 NaniteMaxTessellationLOD = 2;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering", AdvancedDisplay)
	int32 NanitePositionPrecision = 6;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering", AdvancedDisplay)
	bool bCompressNaniteVertices = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering", AdvancedDisplay)
	bool bUseNaniteBuilder = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	bool bEnableLumen = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	bool bEnableRaytracing = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	bool bGenerateMeshDistanceFields = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	TArray<TObjectPtr<URuntimeVirtualTexture>> RuntimeVirtualTextures;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	TObjectPtr<UVoxelFloatMetadata> BlockinessMetadata;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering", AdvancedDisplay)
	int32 RaytracingMaxLOD = 10;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering", AdvancedDisplay)
	int32 MeshDistanceFieldMaxLOD = 0;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering", AdvancedDisplay)
	float MeshDistanceFieldBias = 0.5f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering", AdvancedDisplay)
	int32 MeshDistanceFieldBricksPerChunk = 4;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering", AdvancedDisplay)
	FVoxelComponentSettings ComponentSettings;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering", AdvancedDisplay)
	EVoxelRenderChunkSize RenderChunkSize = EVoxelRenderChunkSize::Size32;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering", AdvancedDisplay)
	bool bCacheTextureStreaming = false;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Scatter")
	bool bRenderScatterActors = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Scatter")
	bool bUseCameraAsScatterInvoker = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Scatter", AdvancedDisplay)
	bool bDisableCameraScatterInvokerInEditor = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Scatter", AdvancedDisplay)
	float CameraScatterInvokerPositionPrecision = 100.0f;

	// Set while the runtime creates a generated component for this actor.
	uint8 bCreatingComponent = 0;

	// The most begin play waits for the first rendered state, in seconds: 60 (tests shorten it).
	static double BeginPlayWaitTimeout;

	AVoxelWorld();

	UFUNCTION(BlueprintPure, Category = "Voxel")
	bool IsRuntimeCreated() const;
	// The runtime has a rendered state.
	UFUNCTION(BlueprintPure, Category = "Voxel")
	bool IsVoxelWorldReady() const;
	UFUNCTION(BlueprintPure, Category = "Voxel")
	bool IsProcessingNewState() const;
	// 1 unless a new state computes.
	UFUNCTION(BlueprintPure, Category = "Voxel")
	float GetProgress() const;
	UFUNCTION(BlueprintPure, Category = "Voxel")
	int32 GetNumPendingTasks() const;

	UFUNCTION(BlueprintCallable, Category = "Voxel")
	void CreateRuntime();
	UFUNCTION(BlueprintCallable, Category = "Voxel")
	void DestroyRuntime();

	// Called after each later creation or destruction (not at once).
	UFUNCTION(BlueprintCallable, Category = "Voxel")
	void BindOnRuntimeCreated(const FOnVoxelWorldEvent& Delegate);
	UFUNCTION(BlueprintCallable, Category = "Voxel")
	void BindOnRuntimeDestroyed(const FOnVoxelWorldEvent& Delegate);
	// Need a runtime: without one they report and drop the delegate.
	UFUNCTION(BlueprintCallable, Category = "Voxel")
	void OnInvalidated(const FOnVoxelWorldEvent& Delegate);
	UFUNCTION(BlueprintCallable, Category = "Voxel")
	void OnNextStateRendered(const FOnVoxelWorldEvent& Delegate);

	TSharedPtr<FVoxelWorldRuntime> GetRuntime() const
	{
		return Runtime;
	}

	void PostLoad() override;
	void BeginDestroy() override;
	void Serialize(FArchive& Ar) override;
	void BeginPlay() override;
	void EndPlay(EEndPlayReason::Type EndPlayReason) override;
	void ApplyWorldOffset(const FVector& InOffset, bool bWorldShift) override;
	void Destroyed() override;

	static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
	TSharedPtr<FVoxelWorldRuntime> Runtime;
	FVoxelWorldEventList OnRuntimeCreated;
	FVoxelWorldEventList OnRuntimeDestroyed;
	// Read only by the loader of saves older than version 2, and dropped at once.
	FByteBulkData LegacyBulkData;

	// Ticks the runtime until its first state is rendered, the runtime is gone, or the time-out.
	void WaitForFirstState();
};
