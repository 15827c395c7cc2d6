/*
 * Binds voxel render chunk records to the engine components that draw them or collide, and
 * recycles those components through one pool per kind. ReleaseChunkComponents moves the components
 * of dropped records into the pools, UpdateChunkComponents takes from the pools before it asks the
 * runtime for new ones, and ReturnUnusedComponents hands the leftovers back to the runtime. Run in
 * that order, a chunk that goes away can supply the component of one that appears. These three run
 * on the game thread and share the pools and the per-kind update lists, so none of them takes a
 * lock.
 */
#include "Render/VoxelRenderComponentUpdater.h"

#include "Collision/VoxelCollisionComponent.h"
#include "Render/VoxelMeshComponent.h"
#include "Render/VoxelMeshRenderData.h"
#include "Render/VoxelNaniteComponent.h"
#include "Render/VoxelNaniteMaterialSelection.h"
#include "Render/VoxelVertexFactory.h"
#include "Render/VoxelRenderChunkData.h"
#include "Render/VoxelRenderSubsystem.h"
#include "RenderingThread.h"
#include "Utilities/VoxelRenderUtilities.h"
#include "World/VoxelWorldConfig.h"
#include "World/VoxelWorldRuntime.h"

namespace
{
	// Kind is an EKind value or a loop index below Kind_Num, so the case numbers must stay in step
	// with that enum. The result is a reference into the record: callers assign through it to bind
	// or clear the record's component.
	FVoxelObjectPtr& GetHandle(FVoxelRenderChunkData& Record, const int32 Kind)
	{
		switch (Kind)
		{
		case 0: return Record.MeshComponent;
		case 1: return Record.NaniteComponent;
		case 2: return Record.CollisionComponent;
		default: return Record.StaticMeshCollisionComponent;
		}
	}

	// Targets of the mega-material (see EVoxelMegaMaterialTarget).
	constexpr int32 NonNaniteMaterialIndex = 0;
	constexpr int32 NaniteWPOMaterialIndex = 1;
	constexpr int32 NaniteDisplacementMaterialIndex = 2;
	constexpr int32 LumenMaterialIndex = 4;
}

FVoxelRenderComponentUpdater::FVoxelRenderComponentUpdater(FVoxelWorldRuntime& InRuntime, const FVoxelWorldConfig& InConfig, FVoxelRenderSubsystem& InSubsystem)
	: Runtime(InRuntime)
	, Config(InConfig)
	, Subsystem(InSubsystem)
{
}

UClass* FVoxelRenderComponentUpdater::GetClass(const EKind Kind)
{
	switch (Kind)
	{
	case Kind_Mesh: return UVoxelMeshComponent::StaticClass();
	case Kind_Nanite: return UVoxelNaniteComponent::StaticClass();
	case Kind_Collision: return UVoxelCollisionComponent::StaticClass();
	default: return UVoxelStaticMeshCollisionComponent::StaticClass();
	}
}

FTransform FVoxelRenderComponentUpdater::GetChunkTransform(const FVoxelRenderChunkKey& Key, const int32 ChunkSize, const int32 VoxelSize)
{
	// The factors are widened before the product, so far-away keys cannot overflow int32. Key
	// positions count LOD 0 chunks at every level, so only the scale depends on the LOD. With
	// ChunkSize 32 and VoxelSize 100, key (2, 0, -1) at LOD 3 lands at (6400, 0, -3200) with scale
	// 8 * 100 = 800.
	const double ChunkWorldSize = double(ChunkSize) * double(VoxelSize);
	const FVector Translation(double(Key.X) * ChunkWorldSize, double(Key.Y) * ChunkWorldSize, double(Key.Z) * ChunkWorldSize);
	const double Scale = FMath::Pow(2.0, double(Key.LOD)) * double(VoxelSize);
	return FTransform(FQuat::Identity, Translation, FVector(Scale));
}

// The limit itself still tessellates: with NaniteMaxTessellationLOD at 2, LOD 2 gets the
// displacement material and LOD 3 the world-position-offset one.
const TSharedPtr<FVoxelMaterialRef>& FVoxelRenderComponentUpdater::GetNaniteMaterial(const int32 LOD) const
{
	// Without tessellation the limit is -1: every level uses world-position offset.
	return Subsystem.Materials[LOD > Config.NaniteMaxTessellationLOD ? NaniteWPOMaterialIndex : NaniteDisplacementMaterialIndex];
}

FTransform FVoxelRenderComponentUpdater::GetChunkTransform(const FVoxelRenderChunkData& Record) const
{
	return GetChunkTransform(Record.Key, Config.RenderChunkSize, Config.VoxelSize);
}

void FVoxelRenderComponentUpdater::ReleaseChunkComponents(const TVoxelChunkedArray<TSharedPtr<FVoxelRenderChunkData>>& RecordsToDestroy)
{
	check(IsInGameThread());
	for (const TSharedPtr<FVoxelRenderChunkData>& Record : RecordsToDestroy)
	{
		if (!Record)
		{
			continue;
		}
		for (int32 Kind = 0; Kind < Kind_Num; Kind++)
		{
			FVoxelObjectPtr& Handle = GetHandle(*Record, Kind);
			if (USceneComponent* Component = Cast<USceneComponent>(Handle.Resolve()))
			{
				// Pooled with its old content still set. UpdateKind may give it to another record,
				// whose data then replaces that content; what stays in the pool is cleared in
				// ReturnUnusedComponents.
				Pools[Kind].Add(Component);
			}
			// The record is released off the game thread: it must not keep pointing at a
			// component another record now owns.
			Handle = {};
		}
	}
}

// Makes the record's handle match bNeeded and queues the component for the apply loops. A kind
// that is not needed gives its component back to the pool and counts as success; false means only
// that no component could be created. A record that already has a live component keeps it and is
// queued again, so its new data is applied in place.
bool FVoxelRenderComponentUpdater::UpdateKind(const EKind Kind, const bool bNeeded, FVoxelRenderChunkData& Record)
{
	FVoxelObjectPtr& Handle = GetHandle(Record, Kind);
	USceneComponent* Component = Cast<USceneComponent>(Handle.Resolve());
	if (!bNeeded)
	{
		if (Component)
		{
			Pools[Kind].Add(Component);
		}
		Handle = {};
		return true;
	}
	if (!Component)
	{
		while (!Component && Pools[Kind].Num() > 0)
		{
			// A pooled component may have been destroyed with its actor since it was pooled.
			USceneComponent* Pooled = Pools[Kind].Pop(EAllowShrinking::No);
			if (IsValid(Pooled))
			{
				Component = Pooled;
			}
		}
		if (!Component)
		{
			Component = Runtime.CreateComponent(GetClass(Kind));
		}
		if (!Component)
		{
			return false;
		}
		Handle = Component;
	}
	// Holds a raw pointer to the record. It stays valid because the caller's array owns the
	// records for the whole call, and the lists are emptied before UpdateChunkComponents returns.
	Updates[Kind].Add(FUpdate{Component, &Record});
	return true;
}

void FVoxelRenderComponentUpdater::UpdateChunkComponents(const TVoxelChunkedArray<TSharedPtr<FVoxelRenderChunkData>>& RecordsToApply)
{
	check(IsInGameThread());
	// The static mesh collision kind exists only in editor worlds. In a game world it is requested
	// as not needed, which also clears its handle.
	const bool bIsGameWorld = !Config.bIsEditorWorld;

	for (const TSharedPtr<FVoxelRenderChunkData>& RecordPtr : RecordsToApply)
	{
		if (!RecordPtr)
		{
			continue;
		}
		FVoxelRenderChunkData& Record = *RecordPtr;
		const bool bHasCollider = Record.Collider.IsValid();
		// The order is the one the updates are applied in: a kind that fails skips the rest.
		if (!UpdateKind(Kind_Collision, bHasCollider, Record) ||
			!UpdateKind(Kind_StaticMeshCollision, !bIsGameWorld && bHasCollider, Record) ||
			!UpdateKind(Kind_Nanite, Record.NaniteBuildTask.IsValid(), Record) ||
			!UpdateKind(Kind_Mesh, Record.MeshRenderData.IsValid(), Record))
		{
			// Updates queued before the failure are still applied. If the Nanite component cannot
			// be created, the chunk still gets its collider, while its mesh handle stays as it
			// was.
			continue;
		}
	}

	for (const FUpdate& Update : Updates[Kind_Collision])
	{
		UVoxelCollisionComponent* Component = CastChecked<UVoxelCollisionComponent>(Update.Component);
		Component->SetCollider(Update.Record->Collider, Config.VisibilityCollision, Config.bDoubleSidedCollision, Config.bGenerateOverlapEvents, GetChunkTransform(*Update.Record));
	}
	for (const FUpdate& Update : Updates[Kind_StaticMeshCollision])
	{
		UVoxelStaticMeshCollisionComponent* Component = CastChecked<UVoxelStaticMeshCollisionComponent>(Update.Component);
		Component->SetRelativeTransform(GetChunkTransform(*Update.Record), false, nullptr, ETeleportType::None);
		Component->SetBodyInstance(Config.VisibilityCollision);
		Component->SetCollider(Update.Record->Collider, Config.bDoubleSidedCollision, Config.bGenerateOverlapEvents);
		Component->BodyInstance.SetObjectType(ECC_WorldStatic);
	}
	for (const FUpdate& Update : Updates[Kind_Nanite])
	{
		UVoxelNaniteComponent* Component = CastChecked<UVoxelNaniteComponent>(Update.Component);
		const FVoxelRenderChunkData& Record = *Update.Record;
		Config.ComponentSettings.ApplyToComponent(*Component);
		Component->SetNaniteMaterial(GetNaniteMaterial(Record.Key.LOD));
		// Before the build task: the proxy it makes scales displacement by the chunk's scale.
		Component->SetRelativeTransform(GetChunkTransform(Record), false, nullptr, ETeleportType::None);
		if (Subsystem.NaniteMaterialSelection)
		{
			Component->SetBuildTask(Record.NaniteBuildTask, Config, *Subsystem.NaniteMaterialSelection->Binding);
		}
		else
		{
			Component->SetBuildTask(Record.NaniteBuildTask, Config, nullptr, {});
		}
		// Comes after the move: a pooled component last stood at another chunk's place, and that
		// jump must not be taken for motion.
		FVoxelUtilities::ResetPreviousLocalToWorld(*Component);
	}

	const TSharedPtr<FVoxelMaterialRef>& Material = Subsystem.Materials[NonNaniteMaterialIndex];
	const TSharedPtr<FVoxelMaterialRef>& LumenMaterial = Subsystem.Materials[LumenMaterialIndex];
	for (const FUpdate& Update : Updates[Kind_Mesh])
	{
		UVoxelMeshComponent* Component = CastChecked<UVoxelMeshComponent>(Update.Component);
		FVoxelRenderChunkData& Record = *Update.Record;
		const TSharedRef<FVoxelMeshRenderData> RenderData = Record.MeshRenderData.ToSharedRef();

		// The lambda holds a shared reference, so the render data outlives this frame's game
		// thread work. Render commands run in the order they are queued, so queuing this one
		// before SetRenderData puts the factory's initialization ahead of whatever that call
		// queues.
		ENQUEUE_RENDER_COMMAND(InitVoxelMeshVertexFactory)([RenderData](FRHICommandListImmediate& RHICmdList)
		{
			// Set even when there is no vertex factory: the flag records that this command has
			// run.
			RenderData->bVertexFactoryInitialized = true;
			if (RenderData->VertexFactory)
			{
				RenderData->VertexFactory->InitResource(RHICmdList);
			}
		});
		Config.ComponentSettings.ApplyToComponent(*Component);
		Record.Material = Material;
		Component->SetRelativeTransform(GetChunkTransform(Record), false, nullptr, ETeleportType::None);
		Component->SetRenderData(RenderData, Material, LumenMaterial, Config.bCacheTextureStreaming);
		FVoxelUtilities::ResetPreviousLocalToWorld(*Component);
	}
	for (int32 Kind = 0; Kind < Kind_Num; Kind++)
	{
		Updates[Kind].Reset();
	}
}

void FVoxelRenderComponentUpdater::ReturnUnusedComponents()
{
	check(IsInGameThread());
	for (int32 Kind = 0; Kind < Kind_Num; Kind++)
	{
		TArray<USceneComponent*>& Pool = Pools[Kind];
		// A component can reach the pool twice (its record destroyed while another record of the
		// same pass dropped it): return it once.
		TSet<USceneComponent*> Seen;
		TArray<USceneComponent*> Batch;
		Batch.Reserve(FMath::Min(Pool.Num(), ReturnBatchSize));
		// Sends the gathered components to the runtime in one call. If ReturnBatchSize were 100, a
		// pool of 250 would go back as 100, 100 and 50, the last by the call after the loop.
		const auto Flush = [&]
		{
			if (Batch.Num() > 0)
			{
				Runtime.RemoveComponents(GetClass(EKind(Kind)), Batch);
				Batch.Reset();
			}
		};
		for (USceneComponent* Component : Pool)
		{
			if (!IsValid(Component) || Seen.Contains(Component))
			{
				continue;
			}
			Seen.Add(Component);
			// Drops the render data, build task or collider first, so an idle component does not
			// keep a chunk's data alive. Kind is the pool's index, which is what makes the checked
			// casts hold.
			switch (Kind)
			{
			case Kind_Mesh: CastChecked<UVoxelMeshComponent>(Component)->ClearRenderData(); break;
			case Kind_Nanite: CastChecked<UVoxelNaniteComponent>(Component)->ClearBuildTask(); break;
			case Kind_Collision: CastChecked<UVoxelCollisionComponent>(Component)->ClearCollider(); break;
			default: CastChecked<UVoxelStaticMeshCollisionComponent>(Component)->SetCollider(nullptr, false, false); break;
			}
			Batch.Add(Component);
			if (Batch.Num() == ReturnBatchSize)
			{
				Flush();
			}
		}
		Flush();
		Pool.Reset();
	}
}
