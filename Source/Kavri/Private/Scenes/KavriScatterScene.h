#pragma once

#include "CoreMinimal.h"
#include "Engine/StaticMesh.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelOutputNode.h"
#include "PinTypes/VoxelSeed.h"
#include "Scatter/VoxelPointSet.h"
#include "KavriScatterScene.generated.h"

class UWorld;
class AVoxelWorld;
class USceneComponent;

// The headless run's scatter, with -Scatter: one more height graph stamp on the default stack's
// height layer (Height 100 + 0.1 X, HeightRange [-2000, 2000], Bounds +-51,200), placed before the
// voxel world begins play. Once its first state is rendered, the 3 x 3 chunks of 32 m around the
// origin are evaluated on voxel tasks through CachePoints(GeneratePoints(that layer, D 400, Grid,
// Looseness 0.5, seed 7), ChunkSize 32), and each prints its key, count and a 64-bit hash of its
// ids and positions; then the same from the cache (a second evaluation, every chunk a hit), the
// counts with Looseness 0, and the first evaluation again on a fresh cache at one worker thread.
// Each pass starts when the previous one has finished, whatever the frame.
//
// The same run also scatters cubes through the world's own scatter: once the voxel world has
// settled after the run's last terrain change, an AVoxelScatterActor is placed whose graph ends in a ScatterMesh (one
// layer, ChunkSize 32, NumChunks 1) fed by the same cached points at Looseness 0, each given the
// cube as "Mesh", with a scatter invoker on an actor and the camera invoker off. Actor and invoker
// stand at (0, -12,800, 0), on the slope alone: the run's other scenes reshape the terrain near
// the origin and would take cubes out of the chunks there. When a rendered state shows all the
// chunks, each chunk key prints its instance count (81 in each of the 9 on the slope's level); then the
// invoker moves 3200 on X, and once the new chunks are shown the run prints how many chunks were
// kept, made and released and a hash of every instance transform in chunk key order. Every step
// waits on what it needs (a settled world, the chunks rendered), never on a frame count. Game
// thread.
struct FKavriScatterScene
{
	// Before the voxel world is spawned; nothing without -Scatter.
	static void SpawnStamp(UWorld& World);
	// Once per frame, after the run recorded the states rendered so far.
	static void Tick(UWorld& World, AVoxelWorld* VoxelWorld, int32 Frame, int32 RenderedState);
	// What the run calls the stamp a query listed, or empty when it is not this one.
	static FString DescribeStamp(const USceneComponent* StampComponent);
	static void Reset();
};

// Where the scene reads the points of a scatter graph.
USTRUCT()
struct FKavriScatterSceneOutputNode : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
};

// The scene's seed as a uniform value: a graph stores a seed pin's default as text, which hashes.
USTRUCT()
struct FKavriScatterSceneSeedNode : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY()
	int32 Seed = 0;

	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelSeed>(), TEXT("Seed"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

// The points it is given, each with the cube as its "Mesh".
USTRUCT()
struct FKavriScatterSceneCubeNode : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY()
	TObjectPtr<UStaticMesh> Mesh;

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
