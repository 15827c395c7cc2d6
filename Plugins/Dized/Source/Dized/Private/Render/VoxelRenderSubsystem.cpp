/*
 * Carries the voxel world's render data from one state to the next and turns the chunk tree into
 * component updates. LoadFromPrevious takes over what still fits the new configuration, and
 * Initialize then creates whatever is missing, so it has to run second. Compute settles on the
 * game area and queues RunPass in the background, which refines the tree, launches meshing and
 * lists the chunk data. The work meets the game thread again in Render, which consumes the two
 * queues ChunkDataToApply and ChunkDataToDestroy. Resources that are replaced stay referenced
 * until Render has switched the components over.
 */
#include "Render/VoxelRenderSubsystem.h"

#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Layers/VoxelLayers.h"
#include "Layers/VoxelLayerStack.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Objects/VoxelMaterialRef.h"
#include "Render/VoxelRenderChunkData.h"
#include "Render/VoxelRenderComponentUpdater.h"
#include "Render/VoxelRenderChunkBalancer.h"
#include "Render/VoxelRenderChunkTree.h"
#include "Render/VoxelRenderInvokers.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Render/VoxelMegaMaterialTexturePool.h"
#include "Render/VoxelNaniteMaterialSelection.h"
#include "Startup/DizedConsoleVariables.h"
#include "Utilities/VoxelBodyInstanceUtilities.h"
#include "Render/VoxelDebugDrawer.h"
#include "World/VoxelState.h"
#include "World/VoxelWorldConfig.h"

namespace
{
	// Tells whether chunks built under A can still be drawn under B; a single difference makes
	// LoadFromPrevious discard the tree. LocalToWorld is not compared, so moving the world alone
	// keeps its chunks. A new setting that changes the chunks' content has to be added here, or
	// stale chunks survive the change.
	bool SameRenderConfig(const FVoxelWorldConfig& A, const FVoxelWorldConfig& B)
	{
		return A.FeatureLevel == B.FeatureLevel &&
			A.VoxelSize == B.VoxelSize &&
			A.RenderChunkSize == B.RenderChunkSize &&
			A.MegaMaterialProxy == B.MegaMaterialProxy &&
			A.LayerStack == B.LayerStack &&
			A.bEnableNanite == B.bEnableNanite &&
			A.MaxLOD == B.MaxLOD &&
			FVoxelUtilities::BodyInstanceCollisionEqual(A.VisibilityCollision, B.VisibilityCollision) &&
			A.NaniteMaxTessellationLOD == B.NaniteMaxTessellationLOD &&
			FMath::IsNearlyEqual(A.DisplacementFade.StartSizePixels, B.DisplacementFade.StartSizePixels, 1e-8f) &&
			FMath::IsNearlyEqual(A.DisplacementFade.EndSizePixels, B.DisplacementFade.EndSizePixels, 1e-8f) &&
			A.NanitePositionPrecision == B.NanitePositionPrecision &&
			A.bCompressNaniteVertices == B.bCompressNaniteVertices &&
			A.bUseNaniteBuilder == B.bUseNaniteBuilder &&
			A.bEnableLumen == B.bEnableLumen &&
			A.bEnableRaytracing == B.bEnableRaytracing &&
			A.bGenerateMeshDistanceFields == B.bGenerateMeshDistanceFields &&
			A.RuntimeVirtualTextures == B.RuntimeVirtualTextures &&
			A.BlockinessMetadataIndex == B.BlockinessMetadataIndex &&
			A.RaytracingMaxLOD == B.RaytracingMaxLOD &&
			A.MeshDistanceFieldMaxLOD == B.MeshDistanceFieldMaxLOD &&
			A.MeshDistanceFieldBias == B.MeshDistanceFieldBias &&
			A.MeshDistanceFieldBricksPerChunk == B.MeshDistanceFieldBricksPerChunk &&
			A.ComponentSettings == B.ComponentSettings;
	}
}

FVoxelRenderSubsystem::FVoxelRenderSubsystem() = default;
FVoxelRenderSubsystem::~FVoxelRenderSubsystem() = default;

// InPrevious must be the render subsystem of the preceding state, as the cast is unchecked.
// Previous loses its pools, selection and tree, while its configuration, layer and materials
// remain readable for the comparisons below.
void FVoxelRenderSubsystem::LoadFromPrevious(FVoxelSubsystem& InPrevious)
{
	check(IsInGameThread());
	FVoxelRenderSubsystem& Previous = static_cast<FVoxelRenderSubsystem&>(InPrevious);

	MegaMaterialPools = MoveTemp(Previous.MegaMaterialPools);
	// A second reference to the same pools: if MegaMaterialPools is reset further down, this one
	// keeps them alive until the end of Render.
	PreviousMegaMaterialPools = MegaMaterialPools;
	Previous.MegaMaterialPools.Reset();

	NaniteMaterialSelection = MoveTemp(Previous.NaniteMaterialSelection);
	PreviousNaniteMaterialSelection = NaniteMaterialSelection;
	Previous.NaniteMaterialSelection.Reset();

	// Copied, not moved, so Previous still has its view when CanReuseView is asked about the pair.
	InvokersView = Previous.InvokersView;

	ChunkTree = MoveTemp(Previous.ChunkTree);
	Previous.ChunkTree.Reset();

	const FVoxelWorldConfig& OldConfig = Previous.GetConfig();
	const FVoxelWorldConfig& NewConfig = GetConfig();
	// The stack's layers can change while the stack stays: the meshed layer is compared itself.
	if (!SameRenderConfig(OldConfig, NewConfig) || !(Previous.RenderLayer == FVoxelWeakStackLayer::GetTopLayer(NewConfig.LayerStack)))
	{
		// The old chunks' data lands in this state's ChunkDataToDestroy, so their components are
		// released in this state's Render and not here.
		DiscardChunkTree();
		NaniteMaterialSelection.Reset();
	}

	if (InvokersView && !FVoxelRenderInvokersManager::CanReuseView(Previous, *this))
	{
		InvokersView.Reset();
	}

	if (OldConfig.MegaMaterialProxy == NewConfig.MegaMaterialProxy)
	{
		for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Materials)); Index++)
		{
			// Only candidates: Initialize still drops an instance whose parent is no longer the
			// target's material.
			Materials[Index] = Previous.Materials[Index];
		}
	}
	// Blocks and tables follow the proxy's metadata slots: another material needs other pools. The
	// previous ones stay alive until this state renders.
	if (OldConfig.MegaMaterialProxy != NewConfig.MegaMaterialProxy)
	{
		MegaMaterialPools.Reset();
	}
}

// Creates only what LoadFromPrevious did not hand over, so the null tests below decide between
// reuse and creation. Without a previous state, everything is created here.
void FVoxelRenderSubsystem::Initialize()
{
	check(IsInGameThread());
	// Kept as a member for two readers: UpdateBoundsToGenerate queries its bounds, and the next
	// state compares it to see whether the meshed layer changed.
	RenderLayer = FVoxelWeakStackLayer::GetTopLayer(GetConfig().LayerStack);
	if (!MegaMaterialPools)
	{
		const TSharedPtr<const FVoxelMegaMaterialProxy>& Proxy = GetConfig().MegaMaterialProxy;
		MegaMaterialPools = MakeShared<FVoxelMegaMaterialTexturePools>(Proxy ? *Proxy : *FVoxelMegaMaterialProxy::GetDefault());
	}
	if (GetConfig().bEnableNanite && !NaniteMaterialSelection)
	{
		const TSharedPtr<const FVoxelMegaMaterialProxy>& Proxy = GetConfig().MegaMaterialProxy;
		NaniteMaterialSelection = MakeShared<FVoxelNaniteMaterialSelection>(Proxy ? Proxy.ToSharedRef() : FVoxelMegaMaterialProxy::GetDefault());
	}
	if (!InvokersView)
	{
		// Without a world the view stays null, UpdateBoundsToGenerate then returns false and the
		// state draws no chunks.
		UWorld* World = Cast<UWorld>(GetConfig().World.Resolve());
		if (World)
		{
			InvokersView = FVoxelRenderInvokersManager::Get(*World)->CreateView(*this);
		}
	}
	// The view's lists change on the game thread: read them here, not on the pass's worker.
	bViewHasInvokers = InvokersView && (InvokersView->LastCameraPoints.Num() > 0 || InvokersView->LastLODVolumes.Num() > 0);

	// One dynamic instance per target, kept across states while its parent stays the target's
	// material: the pools bind their textures to these instances, the components draw with them.
	const TSharedPtr<const FVoxelMegaMaterialProxy>& Proxy = GetConfig().MegaMaterialProxy;
	const FVoxelMegaMaterialProxy& MegaMaterial = Proxy ? *Proxy : *FVoxelMegaMaterialProxy::GetDefault();
	for (int32 Target = 0; Target < int32(UE_ARRAY_COUNT(Materials)); Target++)
	{
		UMaterialInterface* Parent = Cast<UMaterialInterface>(MegaMaterial.GetTargetMaterial(EVoxelMegaMaterialTarget(Target)).Resolve());
		if (Materials[Target])
		{
			const UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(Materials[Target]->GetMaterial());
			// An entry that holds the default material fails the cast as well and is simply made
			// again below.
			if (!Instance || Instance->GetParent() != Parent)
			{
				Materials[Target].Reset();
			}
		}
		if (!Materials[Target])
		{
			// Without a parent the reference falls back to the engine's default surface material.
			UMaterialInstanceDynamic* Instance = Parent ? UMaterialInstanceDynamic::Create(Parent, GetTransientPackage()) : nullptr;
			Materials[Target] = FVoxelMaterialRef::Make(Instance);
		}
	}
}

// Returns before the pass has run: the last step only chains RunPass to the invokers' future.
void FVoxelRenderSubsystem::Compute()
{
	if (ChunkTree)
	{
		const bool bShowInvalidated = GVoxelRenderShowInvalidatedChunks.load(std::memory_order_relaxed);
		const FVoxelWorldConfig& Config = GetConfig();
		for (const auto& Element : ChunkTree->Chunks)
		{
			FVoxelRenderChunk& Chunk = *Element.Value;
			// Refreshed for every chunk before the tree is refined; a chunk without a tracker
			// counts as up to date.
			Chunk.bInvalidated = Chunk.DependencyTracker && Chunk.DependencyTracker->IsInvalidated();
			if (bShowInvalidated && Chunk.bInvalidated)
			{
				// Keys count in LOD 0 chunks. With 32 voxels per chunk and a voxel size of 100,
				// Scale is 3200; a LOD 2 chunk at X = 4 has Size 4 and its box runs from 12800 to
				// 25600 on X.
				const double Scale = double(Config.RenderChunkSize) * Config.VoxelSize;
				const double Size = double(int64(1) << Chunk.Key.LOD);
				const FVector Min(Chunk.Key.X, Chunk.Key.Y, Chunk.Key.Z);
				FVoxelDebugDrawer(Config.World)
					.LifeTime(0.5f)
					.Color(FLinearColor(1.0f, 0.0f, 0.0f, 1.0f))
					.DrawBox(FVoxelBox(Min * Scale, (Min + Size) * Scale), Config.LocalToWorld);
			}
		}
	}

	// False means there is no view, no invoker or no bounds. The chunks of an earlier state must
	// then go away, hence the discard.
	if (!UpdateBoundsToGenerate())
	{
		DiscardChunkTree();
		// Nothing draws: the pass still maps the default material of the surface types without a layer.
		if (GetConfig().bEnableNanite && NaniteMaterialSelection)
		{
			NaniteMaterialSelection->SetChunkMeshes({});
		}
		return;
	}

	FVoxelDependencyCollector Collector(FName(TEXT("FVoxelRenderSubsystem Invokers")));
	const TVoxelFuture<FVoxelRenderInvokers> InvokersFuture = InvokersView->GetInvokers(Collector);
	InvokersTracker = CreateDependencyTracker(Collector);

	TVoxelPromise<FVoxelRenderInvokers> Invokers;
	InvokersFuture.ForwardTo(Invokers);

	// Stays open until RunPass has started the follow-up work and sets it as its last step.
	const FVoxelPromise Promise;
	Invokers.GetFuture().Then(EVoxelTaskThread::Background, [this, Promise](const TSharedRef<FVoxelRenderInvokers>& Snapshot)
	{
		RunPass(Snapshot, Promise);
	});
}

// Decides whether there is anything to render. When it returns true, ChunkTree is set and its root
// fits the bounds, which RunPass relies on as it dereferences the tree unchecked.
bool FVoxelRenderSubsystem::UpdateBoundsToGenerate()
{
	if (!InvokersView)
	{
		return false;
	}
	if (!bViewHasInvokers)
	{
		// Nothing to refine around, but the first invoker to come must start a state: the view's
		// dependency is tracked all the same.
		FVoxelDependencyCollector Collector(FName(TEXT("FVoxelRenderSubsystem Invokers")));
		Collector.AddDependency(*InvokersView->Dependency);
		InvokersTracker = CreateDependencyTracker(Collector);
		return false;
	}

	FVoxelDependencyCollector Collector(FName(TEXT("FVoxelRenderSubsystem BoundsToGenerate")));
	BoundsToGenerate = GetLayers()->GetBounds(RenderLayer, Collector);
	// Tracked before the test below, so a layer that has no bounds yet is still watched for
	// gaining some.
	BoundsToGenerateTracker = CreateDependencyTracker(Collector);

	if (!BoundsToGenerate.IsSet())
	{
		return false;
	}

	const FVoxelWorldConfig& Config = GetConfig();
	const int32 RootLOD = FVoxelRenderChunkTree::ComputeRootLOD(BoundsToGenerate.GetValue(), Config.VoxelSize, Config.RenderChunkSize);
	// Bounds may move or grow without costing the existing chunks, as long as they still need the
	// same root LOD.
	if (ChunkTree && ChunkTree->RootLOD == RootLOD)
	{
		return true;
	}
	// Has to come before the assignment: overwriting the pointer directly would drop the chunk
	// data without queueing it, and Render would not release its components.
	DiscardChunkTree();
	ChunkTree = MakeShared<FVoxelRenderChunkTree>(RootLOD);
	return true;
}

// Works on a background thread, on a tree no longer touched by Compute. The calls run strictly in
// turn, since they all change or read the same tree.
void FVoxelRenderSubsystem::RunPass(const TSharedRef<FVoxelRenderInvokers>& Invokers, const FVoxelPromise& Promise)
{
	FVoxelRenderChunkTree& Tree = *ChunkTree;
	const FVoxelRenderChunkTreeSettings Settings = FVoxelRenderChunkTreeSettings::Make(GetConfig());
	Tree.ApplyQuality(Settings, *Invokers);
	Tree.LimitPendingChunks(Settings, *Invokers);
	Tree.RefineChunks(Settings, *Invokers);
	Tree.ApplyLODVolumes(*Invokers);
	{
		// The scope ends the balancer before the chunks are collected, so its result is copied
		// into the tree while it still exists.
		FVoxelRenderChunkBalancer Balancer(Tree, Settings);
		Balancer.CheckLeaves();
		Balancer.CheckNewChunks();
		Tree.bMaxRenderChunksReached = Balancer.IsMaxRenderChunksReached();
	}
	Tree.CollectChunksToRender(*this);

	const FVoxelFuture Meshing = LaunchMeshing();

	// Stands for the chunk data being listed. It is created before Promise is set, so at least one
	// of the two stays open until then.
	const FVoxelPromise DataPromise;
	const auto BuildData = [this, DataPromise]
	{
		// Resources come from later stages: once the records are listed, nothing else waits.
		const FVoxelFuture Data = BuildChunkData();
		const auto AfterData = [this, DataPromise]
		{
			if (GetConfig().bEnableNanite)
			{
				// The selection gets a promise of its own, so DataPromise is set below without
				// waiting for that task.
				const FVoxelPromise NanitePromise;
				Dized::AsyncTask(EVoxelTaskThread::Background, [this, NanitePromise]
				{
					UpdateNaniteSelection();
					NanitePromise.Set();
				});
			}
			DataPromise.Set();
		};
		if (Data.IsComplete())
		{
			AfterData();
			return;
		}
		Data.Then(EVoxelTaskThread::Inline, AfterData);
	};
	// Both branches run BuildData as a background task, after meshing; a future that is already
	// complete just needs no continuation.
	if (Meshing.IsComplete())
	{
		Dized::AsyncTask(EVoxelTaskThread::Background, BuildData);
	}
	else
	{
		Meshing.Then(EVoxelTaskThread::Background, BuildData);
	}
	Promise.Set();
}

// Applies the finished pass on the game thread. Pools and selection are ticked first because the
// components updated afterwards draw with them.
void FVoxelRenderSubsystem::Render(FVoxelWorldRuntime& Runtime)
{
	check(IsInGameThread());
	// Once per update: what the pass allocated reaches the textures, and the instances sample the
	// (possibly grown) textures, before any component of this state draws.
	if (MegaMaterialPools)
	{
		MegaMaterialPools->Tick();
		BindPoolsToMaterials();
	}
	if (NaniteMaterialSelection)
	{
		NaniteMaterialSelection->Tick(*this, GetConfig().LocalToWorld);
	}
	{
		// The updater still reads ChunkDataToDestroy, so that list may be moved away only after
		// this block.
		FVoxelRenderComponentUpdater Updater(Runtime, GetConfig(), *this);
		Updater.ReleaseChunkComponents(ChunkDataToDestroy);
		Updater.UpdateChunkComponents(ChunkDataToApply);
		Updater.ReturnUnusedComponents();
	}
	ChunkDataToApply.Reset();

	if (ChunkDataToDestroy.Num() > 0)
	{
		// The shared holder carries the references into the task, so dropping them, and freeing
		// data nobody else holds, happens off the game thread.
		TSharedRef<TVoxelChunkedArray<TSharedPtr<FVoxelRenderChunkData>>> Holder = MakeShared<TVoxelChunkedArray<TSharedPtr<FVoxelRenderChunkData>>>(MoveTemp(ChunkDataToDestroy));
		ChunkDataToDestroy.Reset();
		// The state's context is gone once it renders: the release runs on the current one.
		const FVoxelPromise Released;
		Dized::AsyncTask(EVoxelTaskThread::Background, [Holder, Released]
		{
			Holder->Reset();
			Released.Set();
		});
	}
	// The components now use this state's resources, so the ones kept from the previous state can
	// go.
	PreviousMegaMaterialPools.Reset();
	PreviousNaniteMaterialSelection.Reset();
}

// Needs MegaMaterialPools to be set; Render tests that before calling.
void FVoxelRenderSubsystem::BindPoolsToMaterials() const
{
	for (const TSharedPtr<FVoxelMaterialRef>& Material : Materials)
	{
		// Entries without a target material hold the engine's default material, which takes no
		// parameters.
		if (Material)
		{
			MegaMaterialPools->BindToMaterial(Cast<UMaterialInstanceDynamic>(Material->GetMaterial()));
		}
	}
}

void FVoxelRenderSubsystem::AddReferencedObjects(FReferenceCollector& Collector)
{
	FVoxelSubsystem::AddReferencedObjects(Collector);
	// The previous pools are reported too, as they live on until Render. If the pools were carried
	// over, both pointers name one object, which is then just reported twice.
	for (const TSharedPtr<FVoxelMegaMaterialTexturePools>& Pools : {MegaMaterialPools, PreviousMegaMaterialPools})
	{
		if (Pools)
		{
			Pools->AddReferencedObjects(Collector);
		}
	}
}

// Empties the tree through the destroy queue, so Render can release the components of its chunks.
// Does nothing when there is no tree.
void FVoxelRenderSubsystem::DiscardChunkTree()
{
	if (!ChunkTree)
	{
		return;
	}
	for (const auto& Element : ChunkTree->Chunks)
	{
		if (Element.Value->ChunkData)
		{
			QueueChunkDataToDestroy(MoveTemp(Element.Value->ChunkData));
			// The queue copies the pointer from a const reference, so this reset is what ends the
			// chunk's own hold on the data.
			Element.Value->ChunkData.Reset();
		}
	}
	ChunkTree.Reset();
}

void FVoxelRenderSubsystem::QueueChunkDataToDestroy(const TSharedPtr<FVoxelRenderChunkData>& ChunkData)
{
	ChunkDataToDestroy.Add(ChunkData);
}

void FVoxelRenderSubsystem::QueueChunkDataToApply(const TSharedPtr<FVoxelRenderChunkData>& ChunkData)
{
	ChunkDataToApply.Add(ChunkData);
}

// Replaces the selection's chunk set with the build tasks of the chunks to render. It runs after
// BuildChunkData because it reads each chunk's ChunkData; chunks without a Nanite task are
// skipped, and an empty set is passed on as well.
void FVoxelRenderSubsystem::UpdateNaniteSelection()
{
	if (!NaniteMaterialSelection || !ChunkTree)
	{
		return;
	}
	FVoxelNaniteMaterialSelection::FChunkSet Tasks;
	for (const FVoxelRenderChunkKey& Key : ChunkTree->ChunksToRender)
	{
		const TSharedPtr<FVoxelRenderChunk>* Chunk = ChunkTree->Chunks.Find(Key);
		if (Chunk && *Chunk && (*Chunk)->ChunkData && (*Chunk)->ChunkData->NaniteBuildTask)
		{
			Tasks.Add((*Chunk)->ChunkData->NaniteBuildTask);
		}
	}
	NaniteMaterialSelection->SetChunkMeshes(MoveTemp(Tasks));
}

int32 FVoxelRenderSubsystem::GetEffectiveMaxLOD() const
{
	// The configuration already holds the largest int32 when the world does not limit it.
	return GetConfig().MaxLOD;
}
