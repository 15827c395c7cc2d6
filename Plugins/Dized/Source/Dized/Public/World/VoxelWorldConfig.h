#pragma once

#include "CoreMinimal.h"
#include "Engine/DisplacementFadeRange.h"
#include "Invokers/VoxelLODQuality.h"
#include "Math/TransformCalculus2D.h"
#include "Objects/VoxelObjectPtr.h"
#include "PhysicsEngine/BodyInstance.h"
#include "UObject/WeakObjectPtr.h"
#include "World/VoxelComponentSettings.h"

class AVoxelWorld;
class FVoxelMegaMaterialProxy;
class URuntimeVirtualTexture;
class UWorld;

// What a state needs of a voxel world actor and its world, sanitised: sizes clamped, overrides
// resolved, features the platform cannot do switched off. The runtime builds one every tick it
// considers a new state and compares it with the current state's; any difference starts one.
//
//     FVoxelWorldConfig Config;
//     Config.Build(*World, *VoxelWorld);             // game thread; reuses Config's storage
//     if (!(Config == *State->Config)) {...}         // a new state is needed
//
// Build reports a non-unit scale of the actor (the configuration is still used as built).
struct FVoxelWorldConfig
{
	FVoxelObjectPtr World;
	uint32 WorldId = 0;
	FVoxelObjectPtr VoxelWorld;
	bool bIsEditorWorld = false;
	bool bUseCameraAsInvoker = false;
	float CameraInvokerPositionPrecision = 0.0f;
	int32 FeatureLevel = 0;
	FTransform LocalToWorld;
	FTransform2d LocalToWorld2D;
	int32 VoxelSize = 1;
	int32 RenderChunkSize = 32;
	FVoxelLODQuality LODQuality;
	double QualityExponent = 1.0;
	TSharedPtr<const FVoxelMegaMaterialProxy> MegaMaterialProxy;
	FVoxelObjectPtr LayerStack;
	bool bEnableNanite = false;
	int32 MaxLOD = 0;
	int32 MaxBackgroundTasks = 0;
	FBodyInstance VisibilityCollision;
	int32 CollisionChunkSize = 1;
	FBodyInstance InvokerCollision;
	bool bDoubleSidedCollision = false;
	bool bGenerateOverlapEvents = false;
	int32 CollisionVoxelSize = 1;
	bool bEnableNavigation = false;
	int32 NavigationChunkSize = 1;
	int32 MaxAdditionalNavigationChunks = 0;
	bool bGenerateNavigationInsideNavMeshBounds = false;
	bool bOnlyGenerateNavigationInEditor = false;
	int32 NavigationVoxelSize = 1;
	FVoxelObjectPtr NavigationMeshComponent;
	int32 NaniteMaxTessellationLOD = -1;
	FDisplacementFadeRange DisplacementFade;
	int32 NanitePositionPrecision = 0;
	bool bCompressNaniteVertices = false;
	bool bUseNaniteBuilder = false;
	bool bEnableLumen = false;
	bool bEnableRaytracing = false;
	bool bGenerateMeshDistanceFields = false;
	TArray<TWeakObjectPtr<URuntimeVirtualTexture>> RuntimeVirtualTextures;
	int32 BlockinessMetadataIndex = -1;
	int32 RaytracingMaxLOD = 0;
	int32 MeshDistanceFieldMaxLOD = 0;
	float MeshDistanceFieldBias = 0.0f;
	int32 MeshDistanceFieldBricksPerChunk = 0;
	FVoxelComponentSettings ComponentSettings;
	bool bCacheTextureStreaming = false;
	bool bRenderScatterActors = false;
	bool bUseCameraAsScatterInvoker = false;
	float CameraScatterInvokerPositionPrecision = 0.0f;

	FVoxelWorldConfig() = default;
	FVoxelWorldConfig(UWorld& InWorld, AVoxelWorld& InVoxelWorld)
	{
		Build(InWorld, InVoxelWorld);
	}

	// Refills every field in place (no allocation once the arrays have their size).
	void Build(UWorld& InWorld, AVoxelWorld& InVoxelWorld);

	// In field order, answering at the first difference; World, WorldId, the actor, the editor
	// flag and LocalToWorld2D take no part. The transform compares within 1e-4, the displacement
	// fade within 1e-8, other floats exactly.
	bool operator==(const FVoxelWorldConfig& Other) const;

	// Ids 0 to 255, one per live voxel world actor; the 257th live actor shares id 0.
	static uint32 GetWorldIndex(const AVoxelWorld& VoxelWorld);
};
