#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelChunkedArray.h"

class FVoxelMaterialRef;
class FVoxelWorldRuntime;
class UClass;
class UPrimitiveComponent;
class USceneComponent;
class UVoxelCollisionComponent;
class UVoxelMeshComponent;
class UVoxelNaniteComponent;
class UVoxelStaticMeshCollisionComponent;
struct FVoxelRenderChunkData;
struct FVoxelRenderChunkKey;
struct FVoxelRenderSubsystem;
struct FVoxelWorldConfig;

// One pass of handing the world's pooled components to the render records of a state, on the
// game thread when the state renders. Components of destroyed records and of kinds a record no
// longer needs go to a free list per class, records take theirs from it before new ones are made,
// and what is left is emptied and returned to the world runtime at the end of the pass.
//
//     FVoxelRenderComponentUpdater Updater(Runtime, Config, Subsystem);
//     Updater.ReleaseChunkComponents(Subsystem.ChunkDataToDestroy);
//     Updater.UpdateChunkComponents(Subsystem.ChunkDataToApply);
//     Updater.ReturnUnusedComponents();
//
// The three calls in that order; the updater lives on the stack for one pass. Components are
// never destroyed here. Per record the kinds are handled collision, static-mesh collision
// (editor worlds only), Nanite, mesh; a kind whose component cannot be had skips the record's
// later kinds for this pass.
class FVoxelRenderComponentUpdater
{
public:
	// Components returned to the runtime per call.
	static constexpr int32 ReturnBatchSize = 2048;

	FVoxelRenderComponentUpdater(FVoxelWorldRuntime& Runtime, const FVoxelWorldConfig& Config, FVoxelRenderSubsystem& Subsystem);

	void ReleaseChunkComponents(const TVoxelChunkedArray<TSharedPtr<FVoxelRenderChunkData>>& RecordsToDestroy);
	void UpdateChunkComponents(const TVoxelChunkedArray<TSharedPtr<FVoxelRenderChunkData>>& RecordsToApply);
	void ReturnUnusedComponents();

	// Places a chunk mesh in cell units: translation Key × ChunkSize × VoxelSize (in doubles),
	// uniform scale 2^LOD × VoxelSize.
	static FTransform GetChunkTransform(const FVoxelRenderChunkKey& Key, int32 ChunkSize, int32 VoxelSize);

	// The mega-material's Nanite target for a chunk of this level of detail: world-position
	// offset above the world's tessellation limit, displacement at or below it.
	const TSharedPtr<FVoxelMaterialRef>& GetNaniteMaterial(int32 LOD) const;

private:
	enum EKind
	{
		Kind_Mesh,
		Kind_Nanite,
		Kind_Collision,
		Kind_StaticMeshCollision,
		Kind_Num,
	};
	struct FUpdate
	{
		USceneComponent* Component = nullptr;
		FVoxelRenderChunkData* Record = nullptr;
	};

	FVoxelWorldRuntime& Runtime;
	const FVoxelWorldConfig& Config;
	FVoxelRenderSubsystem& Subsystem;

	// Taken from the back: the component freed last is the one still warm in the renderer.
	TArray<USceneComponent*> Pools[Kind_Num];
	TVoxelChunkedArray<FUpdate, 1024 * sizeof(FUpdate)> Updates[Kind_Num];

	static UClass* GetClass(EKind Kind);
	// False when no component could be had for a needed kind.
	bool UpdateKind(EKind Kind, bool bNeeded, FVoxelRenderChunkData& Record);
	FTransform GetChunkTransform(const FVoxelRenderChunkData& Record) const;
};
