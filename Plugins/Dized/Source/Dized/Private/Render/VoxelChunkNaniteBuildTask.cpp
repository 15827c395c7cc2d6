#include "Render/VoxelChunkNaniteBuildTask.h"

#include "Engine/StaticMesh.h"
#include "Render/VoxelChunkMaterialData.h"
#include "Render/VoxelNaniteUtilities.h"
#include "Render/VoxelRenderSubsystem.h"
#include "RenderingThread.h"
#include "StaticMeshResources.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/GCObject.h"
#include "Utilities/VoxelThreadUtilities.h"
#include "World/VoxelWorldConfig.h"

namespace
{
	// What a subsystem outside any world state (tools, tests) builds with.
	constexpr int32 DefaultNanitePositionPrecision = 4;

	// The texture streamer reads these densities for every slot: one texel per hundredth of a UV.
	constexpr float LocalUVDensity = 100.f;

	// Render resources first, then a render-thread step, then the render data: nothing the
	// renderer still reads is freed under it.
	void DestroyStaticMesh(const FVoxelObjectPtr WeakStaticMesh)
	{
		check(IsInGameThread());
		UStaticMesh* StaticMesh = Cast<UStaticMesh>(WeakStaticMesh.Resolve());
		if (!StaticMesh)
		{
			return;
		}
		StaticMesh->ReleaseResources();
		if (!GVoxelGlobalTaskContext)
		{
			// Module shutdown: no task runs any more, wait for the renderer here.
			FlushRenderingCommands();
			StaticMesh->SetRenderData(nullptr);
			StaticMesh->MarkAsGarbage();
			return;
		}
		GVoxelGlobalTaskContext->Dispatch(EVoxelTaskThread::RenderThread, [WeakStaticMesh]
		{
			// Back without reading the global context again: this step does not rely on it being
			// there still.
			FVoxelUtilities::RunOnGameThread([WeakStaticMesh]
			{
				UStaticMesh* Mesh = Cast<UStaticMesh>(WeakStaticMesh.Resolve());
				if (!Mesh)
				{
					return;
				}
				Mesh->SetRenderData(nullptr);
				Mesh->MarkAsGarbage();
			});
		});
	}
}

FVoxelChunkNaniteBuildTask::FVoxelChunkNaniteBuildTask(
	const TSharedRef<const FVoxelChunkMesh>& InMesh,
	const TSharedPtr<const FVoxelChunkMaterialData>& InMaterialData,
	const FVoxelChunkNeighborLODs& InNeighborLODs)
	: Mesh(InMesh)
	, MaterialData(InMaterialData)
	, NeighborLODs(InNeighborLODs)
{
}

FVoxelChunkNaniteBuildTask::~FVoxelChunkNaniteBuildTask()
{
	// The last holder may be a proxy deleted on the render thread, or a worker's record.
	if (WeakStaticMesh.IsNull())
	{
		return;
	}
	FVoxelUtilities::RunOnGameThread([Weak = WeakStaticMesh]
	{
		DestroyStaticMesh(Weak);
	});
}

TVoxelFuture<FVoxelChunkNaniteBuildTask::FResult> FVoxelChunkNaniteBuildTask::Create(
	FVoxelRenderSubsystem& Subsystem,
	const TSharedRef<const FVoxelChunkMesh>& Mesh,
	const TSharedPtr<const FVoxelChunkMaterialData>& MaterialData,
	const FVoxelChunkNeighborLODs& NeighborLODs)
{
	const TSharedRef<FVoxelChunkNaniteBuildTask> Task = MakeShareable(new FVoxelChunkNaniteBuildTask(Mesh, MaterialData, NeighborLODs));
	Subsystem.AddReferencer(TWeakPtr<IVoxelSubsystemReferencer>(StaticCastSharedRef<IVoxelSubsystemReferencer>(Task)));
	return Task->Build(Subsystem);
}

void FVoxelChunkNaniteBuildTask::AddReferencedObjects(FReferenceCollector& Collector)
{
	Collector.AddReferencedObject(StaticMesh);
}

TUniquePtr<FStaticMeshRenderData> FVoxelChunkNaniteBuildTask::BuildRenderData(
	const FVoxelChunkMesh& Mesh,
	const FVoxelChunkNeighborLODs& NeighborLODs,
	const int32 ChunkIndex,
	const int32 NanitePositionPrecision,
	const bool bCompressNaniteVertices,
	const int32 WorldId)
{
	const TArray<FVector3f> Positions = Mesh.GetTransitionedVertices(NeighborLODs);

	FVoxelNaniteMesh Input;
	// Valid indices are never negative: the bits are the same.
	Input.Indices = TConstArrayView<uint32>(reinterpret_cast<const uint32*>(Mesh.Indices.GetData()), Mesh.Indices.Num());
	Input.Positions = Positions;
	Input.Normals = Mesh.Normals;
	Input.PositionPrecision = NanitePositionPrecision;
	Input.bCompressVertices = bCompressNaniteVertices;
	// The selection pass finds the world's pixels by these two.
	Input.BlockHeader0 = WorldId;
	Input.BlockHeader1 = ChunkIndex;

	TUniquePtr<FStaticMeshRenderData> RenderData = FVoxelUtilities::CreateStaticMeshRenderData(Input);
	if (!RenderData || RenderData->LODResources.Num() == 0)
	{
		return nullptr;
	}

	// Nanite draws everything: the sections only name the slots, one per material.
	TArray<FStaticMeshSection>& Sections = RenderData->LODResources[0]->Sections;
	Sections.Reset();
	for (int32 Index = 0; Index < GetNumMaterialSlots(Mesh); Index++)
	{
		FStaticMeshSection& Section = Sections.AddDefaulted_GetRef();
		Section.MaterialIndex = Index;
		Section.FirstIndex = 0;
		Section.NumTriangles = 0;
		Section.MinVertexIndex = 0;
		Section.MaxVertexIndex = 0;
		Section.bEnableCollision = false;
		Section.bCastShadow = true;
		Section.bVisibleInRayTracing = true;
		Section.bAffectDistanceFieldLighting = true;
	}
	return RenderData;
}

TVoxelFuture<FVoxelChunkNaniteBuildTask::FResult> FVoxelChunkNaniteBuildTask::Build(FVoxelRenderSubsystem& Subsystem)
{
	int32 NanitePositionPrecision = DefaultNanitePositionPrecision;
	bool bCompressNaniteVertices = true;
	int32 WorldId = 0;
	if (Subsystem.State)
	{
		const FVoxelWorldConfig& Config = Subsystem.GetConfig();
		NanitePositionPrecision = Config.NanitePositionPrecision;
		bCompressNaniteVertices = Config.bCompressNaniteVertices;
		WorldId = int32(Config.WorldId);
	}
	const int32 ChunkIndex = MaterialData ? MaterialData->ChunkIndex : 0;

	TUniquePtr<FStaticMeshRenderData> RenderData = BuildRenderData(*Mesh, NeighborLODs, ChunkIndex, NanitePositionPrecision, bCompressNaniteVertices, WorldId);
	if (!RenderData)
	{
		return TVoxelFuture<FResult>(MakeShared<FResult>());
	}

	const TVoxelPromise<FResult> Promise;
	if (IsInGameThread())
	{
		FinishOnGameThread(MoveTemp(RenderData), Promise);
		return Promise.GetFuture();
	}
	const TSharedRef<TUniquePtr<FStaticMeshRenderData>> Holder = MakeShared<TUniquePtr<FStaticMeshRenderData>>(MoveTemp(RenderData));
	Dized::AsyncTask(EVoxelTaskThread::GameThread, [This = AsShared(), Holder, Promise]
	{
		This->FinishOnGameThread(MoveTemp(*Holder), Promise);
	});
	return Promise.GetFuture();
}

void FVoxelChunkNaniteBuildTask::FinishOnGameThread(TUniquePtr<FStaticMeshRenderData> RenderData, const TVoxelPromise<FResult>& Promise)
{
	check(IsInGameThread());
	const FBoxSphereBounds Bounds = RenderData ? RenderData->Bounds : FBoxSphereBounds(ForceInit);
	StaticMesh = FVoxelUtilities::CreateStaticMesh(MoveTemp(RenderData));
	if (!StaticMesh)
	{
		Promise.Set(MakeShared<FResult>());
		return;
	}
	WeakStaticMesh = StaticMesh;
	StaticMesh->SetExtendedBounds(Bounds);

	TArray<FStaticMaterial>& Materials = StaticMesh->GetStaticMaterials();
	Materials.Reset();
	for (int32 Index = 0; Index < GetNumMaterialSlots(*Mesh); Index++)
	{
		FStaticMaterial& Material = Materials.AddDefaulted_GetRef();
		Material.UVChannelData.bInitialized = true;
		for (float& Density : Material.UVChannelData.LocalUVDensities)
		{
			Density = LocalUVDensity;
		}
	}

	// After the registration InitResources enqueued: a task handed out before it would be drawn
	// with resources the renderer does not know.
	const Nanite::FResources* Resources = StaticMesh->GetRenderData()->NaniteResourcesPtr.Get();
	ENQUEUE_RENDER_COMMAND(CompleteVoxelChunkNaniteBuild)([This = AsShared(), Resources, Promise](FRHICommandListImmediate&)
	{
		Promise.Set(MakeShared<FResult>(Resources && Resources->IsRegistered() ? FResult(This) : FResult()));
	});
}
