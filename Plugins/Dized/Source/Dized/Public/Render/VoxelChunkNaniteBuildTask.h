#pragma once

#include "CoreMinimal.h"
#include "Mesher/VoxelChunkMesh.h"
#include "Objects/VoxelObjectPtr.h"
#include "Tasks/VoxelFuture.h"
#include "World/VoxelSubsystem.h"

class FReferenceCollector;
class FStaticMeshRenderData;
class FVoxelChunkMaterialData;
class UStaticMesh;
struct FVoxelRenderSubsystem;

// The Nanite form of one render chunk: a transient static mesh built from the chunk mesh on a
// worker, created on the game thread and handed out once the renderer has registered its
// Nanite resources.
//
//     FVoxelChunkNaniteBuildTask::Create(Subsystem, Mesh, MaterialData, NeighborLODs)
//         .Then(EVoxelTaskThread::Inline, [](const TSharedRef<TSharedPtr<FVoxelChunkNaniteBuildTask>>& Task)
//         {
//             // *Task is null when no Nanite mesh could be made (no vertices)
//         });
//
// The task owns its static mesh: the render chunk's record, a Nanite component and every proxy
// drawing the mesh hold the task, and the last one to let go releases the mesh's render
// resources on the render thread before the mesh is dropped on the game thread. The subsystem
// reports the mesh to the garbage collector while the task lives.
class FVoxelChunkNaniteBuildTask final
	: public IVoxelSubsystemReferencer
	, public TSharedFromThis<FVoxelChunkNaniteBuildTask>
{
public:
	// Null inside: no Nanite mesh.
	using FResult = TSharedPtr<FVoxelChunkNaniteBuildTask>;

	const TSharedRef<const FVoxelChunkMesh> Mesh;
	const TSharedPtr<const FVoxelChunkMaterialData> MaterialData;
	const FVoxelChunkNeighborLODs NeighborLODs;

	// Game thread; null until the game-thread step made it.
	UStaticMesh* StaticMesh = nullptr;
	FVoxelObjectPtr WeakStaticMesh;

	// Any thread (a worker in the render pass).
	[[nodiscard]] static TVoxelFuture<FResult> Create(
		FVoxelRenderSubsystem& Subsystem,
		const TSharedRef<const FVoxelChunkMesh>& Mesh,
		const TSharedPtr<const FVoxelChunkMaterialData>& MaterialData,
		const FVoxelChunkNeighborLODs& NeighborLODs);

	~FVoxelChunkNaniteBuildTask() override;

	//~ IVoxelSubsystemReferencer
	void AddReferencedObjects(FReferenceCollector& Collector) override;

	// The static-mesh render data of a chunk mesh with the section and material layout the Nanite
	// component expects: slot 0 the Nanite material, slot 1 the default material, then one slot
	// per surface type. Null without vertices. Any thread.
	[[nodiscard]] static TUniquePtr<FStaticMeshRenderData> BuildRenderData(
		const FVoxelChunkMesh& Mesh,
		const FVoxelChunkNeighborLODs& NeighborLODs,
		int32 ChunkIndex,
		int32 NanitePositionPrecision,
		bool bCompressNaniteVertices,
		int32 WorldId);

	// N surface types give N + 2 slots.
	[[nodiscard]] static int32 GetNumMaterialSlots(const FVoxelChunkMesh& Mesh)
	{
		return Mesh.SurfaceTypes.Num() + 2;
	}

private:
	FVoxelChunkNaniteBuildTask(
		const TSharedRef<const FVoxelChunkMesh>& Mesh,
		const TSharedPtr<const FVoxelChunkMaterialData>& MaterialData,
		const FVoxelChunkNeighborLODs& NeighborLODs);

	[[nodiscard]] TVoxelFuture<FResult> Build(FVoxelRenderSubsystem& Subsystem);
	void FinishOnGameThread(TUniquePtr<FStaticMeshRenderData> RenderData, const TVoxelPromise<FResult>& Promise);
};
