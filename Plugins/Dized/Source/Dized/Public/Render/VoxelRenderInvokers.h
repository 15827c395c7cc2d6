#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashSet.h"
#include "Singletons/VoxelWorldSingleton.h"
#include "Tasks/VoxelFuture.h"
#include "Tasks/VoxelSpinLock.h"

class FVoxelAABBTree;
class FVoxelDependency;
class FVoxelDependencyCollector;
class UVoxelCameraInvokerComponent;
class UVoxelLODVolumeComponent;
struct FVoxelRenderSubsystem;
struct FVoxelWorldConfig;

// Where a voxel world must be detailed: camera invokers (points) and LOD volumes (spheres or boxes
// forcing a minimum LOD), gathered per world by FVoxelRenderInvokersManager and published to each
// render subsystem through its FVoxelRenderInvokersView as an immutable snapshot in LOD-0 chunk
// units.
//
//     const TSharedRef<FVoxelRenderInvokersManager> Manager = FVoxelRenderInvokersManager::Get(World);
//     const TSharedRef<FVoxelRenderInvokersView> View = Manager->CreateView(Subsystem);   // game thread
//     FVoxelDependencyCollector Collector(FName(TEXT("FVoxelRenderSubsystem Invokers")));
//     View->GetInvokers(Collector).Then(EVoxelTaskThread::Background, [](const TSharedRef<FVoxelRenderInvokers>& Invokers) {...});
//
// Positions are rounded to the components' precisions first, so that small movements publish
// nothing; a snapshot equal to the last one invalidates nothing.

// The change-detection record of one enabled LOD volume.
struct FVoxelLODVolumeRecord
{
	// World-local, rounded to PositionPrecision.
	double PositionX = 0.0;
	double PositionY = 0.0;
	double PositionZ = 0.0;
	// Boxes only, rounded to RotationPrecision.
	double Pitch = 0.0;
	double Yaw = 0.0;
	double Roll = 0.0;
	int32 MinLOD = 0;
	int32 Type = 0;
	// Scaled by the component's relative scale.
	double SphereRadius = 0.0;
	double BoxExtentX = 0.0;
	double BoxExtentY = 0.0;
	double BoxExtentZ = 0.0;

	// Every field exactly: a NaN never equals.
	[[nodiscard]] bool operator==(const FVoxelLODVolumeRecord& Other) const;
};

// One LOD volume of a snapshot, in LOD-0 chunk units.
struct FVoxelRenderLODVolume
{
	FVector Center = FVector::ZeroVector;
	// Spheres; SphereRadius / VoxelSize / ChunkSize in single precision.
	double Radius = 0.0;
	// Boxes: turns an offset from the centre into the box's own frame.
	FQuat Rotation = FQuat::Identity;
	// Boxes: half size.
	FVector Extent = FVector::ZeroVector;
	// The absolute values of Rotation's matrix in the upper-left 3 x 3; the identity elsewhere.
	FMatrix AbsRotation = FMatrix::Identity;
	int32 Type = 0;
	int32 MinLOD = 0;

	[[nodiscard]] bool operator==(const FVoxelRenderLODVolume& Other) const;
};

// The published snapshot, shared and immutable.
struct FVoxelRenderInvokers
{
	TArray<FVector> Points;
	TArray<FVoxelRenderLODVolume> LODVolumes;
	// Over the volumes' bounds rounded outward to float, payload the volume index.
	TSharedPtr<const FVoxelAABBTree> Tree;

	// Whether a LOD volume asks for more detail than the chunk's LOD; OutLOD the finest asked.
	[[nodiscard]] bool GetRequiredLOD(const struct FVoxelRenderChunkKey& Key, int32& OutLOD) const;

	// Builds the tree from the volumes.
	[[nodiscard]] static TSharedRef<FVoxelRenderInvokers> Make(TArray<FVector> Points, TArray<FVoxelRenderLODVolume> LODVolumes);
};

// One per render subsystem, carried from state to state while the world configuration allows.
class FVoxelRenderInvokersView : public TSharedFromThis<FVoxelRenderInvokersView>
{
public:
	bool bUseCameraAsInvoker = false;
	float CameraInvokerPositionPrecision = 0.0f;
	int32 VoxelSize = 1;
	int32 ChunkSize = 32;
	FTransform LocalToWorld;
	TSharedRef<FVoxelDependency> Dependency;
	FVoxelFuture PendingUpdate;
	TArray<FVector> LastCameraPoints;
	TArray<FVoxelLODVolumeRecord> LastLODVolumes;

	explicit FVoxelRenderInvokersView(const FVoxelWorldConfig& Config);

	// Any thread: adds Dependency to the collector; the snapshot, once the first update published it.
	[[nodiscard]] TVoxelFuture<FVoxelRenderInvokers> GetInvokers(FVoxelDependencyCollector& Collector);
	// Game thread: rounds the invokers and publishes them when a rounded record changed.
	void Update(UWorld* World, const TVoxelHashSet<UVoxelLODVolumeComponent*>& LODVolumes, const TVoxelHashSet<UVoxelCameraInvokerComponent*>& CameraInvokers);

	// The published snapshot, or null.
	[[nodiscard]] TSharedPtr<FVoxelRenderInvokers> GetPublishedInvokers() const;

private:
	mutable FVoxelSpinLock InvokersLock;
	TSharedPtr<FVoxelRenderInvokers> Invokers;

	void Publish(const FVoxelPromise& Promise, TArray<FVector> Points, TArray<FVoxelRenderLODVolume> Volumes);
};

// Per world ("FVoxelRenderInvokersManager" in the world singleton registry); game thread.
class FVoxelRenderInvokersManager : public FVoxelWorldSingleton
{
public:
	TVoxelHashSet<UVoxelLODVolumeComponent*> LODVolumes;
	TVoxelHashSet<UVoxelCameraInvokerComponent*> CameraInvokers;
	TArray<TWeakPtr<FVoxelRenderInvokersView>> Views;

	[[nodiscard]] static TSharedRef<FVoxelRenderInvokersManager> Get(UWorld& World);

	// A view of the subsystem's world configuration, updated once at once.
	[[nodiscard]] TSharedRef<FVoxelRenderInvokersView> CreateView(const FVoxelRenderSubsystem& RenderSubsystem);
	// The same from the configuration alone.
	[[nodiscard]] TSharedRef<FVoxelRenderInvokersView> CreateView(const FVoxelWorldConfig& Config);

	void Tick() override;
	void AddReferencedObjects(FReferenceCollector& Collector) override;

	// Same camera settings, voxel and chunk sizes, and world transform within 1e-4.
	[[nodiscard]] static bool CanReuseView(const FVoxelRenderSubsystem& OldSubsystem, const FVoxelRenderSubsystem& NewSubsystem);
	[[nodiscard]] static bool CanReuseView(const FVoxelWorldConfig& OldConfig, const FVoxelWorldConfig& NewConfig);
};
