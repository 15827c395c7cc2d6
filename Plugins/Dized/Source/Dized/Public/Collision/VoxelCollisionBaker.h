#pragma once

// A level actor that gives a fixed sphere of a voxel layer collision without any voxel world:
// it meshes every collision chunk within Radius of itself, attaches one collision component
// per chunk and keeps the chunk data in its "Data" subobject, saved with the level.
//
//     AVoxelCollisionBaker* Baker = World->SpawnActor<AVoxelCollisionBaker>();
//     Baker->Layer = FVoxelStackLayer(Stack, VolumeLayer);
//     Baker->bGenerate = true;      // each tick (editor viewports too) bakes what changed
//
// Game thread. While bGenerate is set a tick starts an update, shows its progress and applies
// its chunks once it has finished; later ticks recompute only chunks whose dependencies changed
// or that the moved sphere newly covers. Begin play brings saved chunks up to date and applies
// them, blocking until done. Chunk components sit at K x ChunkSize x VoxelSize in world space,
// wherever the baker stands.

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Components/SceneComponent.h"
#include "Containers/VoxelHashMap.h"
#include "Layers/VoxelStackLayer.h"
#include "PhysicsEngine/BodyInstance.h"
#include "VoxelCollisionBaker.generated.h"

class FVoxelCollisionBakerState;
struct FVoxelCollisionChunk;
class UVoxelCollisionComponent;

// Bounds of the baked sphere; no collision of its own.
UCLASS()
class UVoxelCollisionBakerRootComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	UVoxelCollisionBakerRootComponent();

	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	void Serialize(FArchive& Ar) override;
};

UCLASS()
class UVoxelCollisionBakerData : public UObject
{
	GENERATED_BODY()

public:
	TSharedPtr<FVoxelCollisionBakerState> State;

	void Serialize(FArchive& Ar) override;
};

UCLASS()
class AVoxelCollisionBaker : public AActor
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, Category = "Config")
	float Radius = 1000.f;

	UPROPERTY(EditAnywhere, Category = "Config")
	int32 VoxelSize = 100;

	UPROPERTY(EditAnywhere, Category = "Config")
	int32 ChunkSize = 32;

	UPROPERTY(EditAnywhere, Category = "Config")
	FVoxelStackLayer Layer;

	UPROPERTY(EditAnywhere, Category = "Config")
	FBodyInstance Collision;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bDoubleSidedCollision = false;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bGenerateOverlapEvents = false;

	UPROPERTY(EditAnywhere, Transient, DuplicateTransient, Category = "Config")
	bool bGenerate = false;

	AVoxelCollisionBaker();

	void PostLoad() override;
	void BeginDestroy() override;
	void Destroyed() override;
	void Serialize(FArchive& Ar) override;
	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;
	bool ShouldTickIfViewportsOnly() const override
	{
		return true;
	}

	UVoxelCollisionBakerData* GetData() const
	{
		return Data;
	}
	// The component of every applied chunk.
	const TMap<FIntVector, TWeakObjectPtr<UVoxelCollisionComponent>>& GetComponents() const
	{
		return Components;
	}

	// Gives every chunk with a collider a component at its place, reusing the components of
	// chunks gone; destroys what is left over.
	void ApplyChunks(const TVoxelHashMap<FIntVector, TSharedPtr<FVoxelCollisionChunk>>& Chunks);
	// Cancels and drops the running bake, if any; applied components stay until the next apply.
	void DropState();
	// DropState on every baker but the class defaults: what "voxel.RefreshAll" does to bakes, so
	// that the next tick bakes again from the current terrain.
	static void DropAllStates();

private:
	UPROPERTY()
	TObjectPtr<UVoxelCollisionBakerData> Data;

	TMap<FIntVector, TWeakObjectPtr<UVoxelCollisionComponent>> Components;
};
