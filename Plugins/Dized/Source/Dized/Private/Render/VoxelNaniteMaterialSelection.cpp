/*
 * Runs a compute pass over Nanite's shading mask, giving the shader a table from render index to
 * the shading bin of the matching layer material. On the game thread, SetChunkMeshes gathers the
 * surface types of the chunks and Tick sends them, with the transform and the selection material,
 * to the binding through a render command. The registry pins the live bindings in BeginFrame, has
 * them add their passes for a view, and releases them in EndFrame. A binding takes over its
 * pending update when it next renders, and builds the table later, when the graph executes the
 * pass. Console variables switch the pass off or select a debug mode, two of which have an
 * on-screen legend.
 */
#include "Render/VoxelNaniteMaterialSelection.h"

#include "Engine/Engine.h"
#include "HAL/IConsoleManager.h"
#include "MaterialShared.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Misc/App.h"
#include "Objects/VoxelMaterialRef.h"
#include "PrimitiveUniformShaderParameters.h"
#include "Render/VoxelChunkNaniteBuildTask.h"
#include "Render/VoxelMaterialSelectionCS.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Render/VoxelMegaMaterialTarget.h"
#include "Render/VoxelMegaMaterialTexturePool.h"
#include "Render/VoxelNaniteMaterialSelectionRegistry.h"
#include "Render/VoxelRenderSubsystem.h"
#include "RenderGraphBuilder.h"
#include "RenderResource.h"
#include "Rendering/NaniteStreaming.h"
#include "RenderingThread.h"
#include "SceneInterface.h"
#include "SceneUniformBuffer.h"
#include "SceneView.h"
#include "Startup/VoxelConsoleVariableHelper.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/Package.h"
#include "Utilities/VoxelCoreUtilities.h"
#include "World/VoxelWorldConfig.h"

#include <atomic>

// Atomic because the render thread reads it while the console can change it from the game thread.
std::atomic<bool> GVoxelMegaMaterialDisableMaterialSelection = false;
std::atomic<int32> GVoxelMegaMaterialDebugMode = 0;

namespace
{
	const TCHAR* const WorldGridMaterialPath = TEXT("/Dized/Default/VoxelWorldGridMaterial.VoxelWorldGridMaterial");

	FAutoConsoleVariableRef CVarDisableMaterialSelection(
		TEXT("voxel.MegaMaterial.DisableMaterialSelection"),
		GVoxelMegaMaterialDisableMaterialSelection,
		TEXT("Disable the voxel nanite material selection pass"));

	FAutoConsoleVariableRef CVarDebugMode(
		TEXT("voxel.MegaMaterial.DebugMode"),
		GVoxelMegaMaterialDebugMode,
		TEXT("1: shows the number of layers queried per pixel\n")
		TEXT("2: shows the number of neighbors queried per pixel to enable DDX/DDY\n")
		TEXT("3: shows dither bias"));

	// The values at the last change callback: only a real change of the debug mode rebuilds the
	// worlds, since the mode switches their Nanite flag.
	bool GCachedDisableMaterialSelection = false;
	int32 GCachedDebugMode = 0;

	struct FLegendLine
	{
		// Stored explicitly because it differs from the array index: the layer legend starts at 1,
		// the neighbor legend at 0.
		int32 Number;
		FLinearColor Color;
	};

	const FLegendLine LayersLegend[] = {
		{1, FLinearColor(0.f, 1.f, 0.f, 1.f)},
		{2, FLinearColor(0.f, 1.f, 1.f, 1.f)},
		{3, FLinearColor(1.f, 1.f, 0.f, 1.f)},
		{4, FLinearColor(1.f, 0.5f, 0.f, 1.f)},
		{5, FLinearColor(1.f, 0.f, 0.f, 1.f)},
		{6, FLinearColor(1.f, 0.f, 1.f, 1.f)},
		{7, FLinearColor(0.5f, 0.f, 1.f, 1.f)},
		{8, FLinearColor(0.f, 0.f, 1.f, 1.f)},
	};
	const FLegendLine NeighborsLegend[] = {
		{0, FLinearColor(0.f, 1.f, 0.f, 1.f)},
		{1, FLinearColor(1.f, 1.f, 0.f, 1.f)},
		{2, FLinearColor(1.f, 0.f, 0.f, 1.f)},
		{3, FLinearColor(1.f, 0.f, 1.f, 1.f)},
	};


	// Compares with the cached mode because the callback can come without a change of mode. Going
	// from 0 to 2 broadcasts one refresh, and another callback at 2 returns early. Toggling the
	// selection pass needs no refresh, since RenderMaterialSelection reads that flag whenever it
	// runs.
	void OnConsoleVariablesChanged()
	{
		GCachedDisableMaterialSelection = GVoxelMegaMaterialDisableMaterialSelection.load();
		const int32 DebugMode = GVoxelMegaMaterialDebugMode.load();
		if (DebugMode == GCachedDebugMode)
		{
			return;
		}
		GCachedDebugMode = DebugMode;
		FVoxelUtilities::BroadcastRefreshAll();
	}

	void SendLegend(const TConstArrayView<FLegendLine> Lines, const int32 Mode, const TCHAR* Suffix)
	{
		// Shown for two frames: visible while the mode is on, gone right after it is turned off.
		const float TimeToDisplay = float(2.0 * FApp::GetDeltaTime());
		for (int32 Index = 0; Index < Lines.Num(); Index++)
		{
			// A fixed key per line makes a new message replace the previous one; otherwise a tick
			// would stack another copy of the legend.
			GEngine->AddOnScreenDebugMessage(GetVoxelMegaMaterialDebugLegendKey(Mode, Index), TimeToDisplay, Lines[Index].Color.ToFColor(true),
				FString::Printf(TEXT("%d"), Lines[Index].Number) + Suffix, true, FVector2D(1.0, 1.0));
		}
	}

	void TickDebugLegend()
	{
		// SendLegend uses GEngine without testing it.
		if (!GEngine)
		{
			return;
		}
		switch (GVoxelMegaMaterialDebugMode.load(std::memory_order_relaxed))
		{
		case 1:
			SendLegend(LayersLegend, 1, TEXT(" layers queried"));
			break;
		case 2:
			SendLegend(NeighborsLegend, 2, TEXT(" neighbors queried"));
			break;
		// Mode 3 also ends up here, as it has no legend.
		default:
			break;
		}
	}

	// The comma expression drops the result of Register and yields true, which gives static
	// initialization a variable to run the call for.
	[[maybe_unused]] const bool GMaterialSelectionVariablesRegistered = (FVoxelConsoleVariableHelper::Register(
		[] { OnConsoleVariablesChanged(); },
		[] { TickDebugLegend(); }), true);

	// Calling Get here creates the registry during static initialization, before a binding needs
	// it.
	[[maybe_unused]] FVoxelSingleton* GVoxelNaniteMaterialSelectionRegistry = &FVoxelNaniteMaterialSelectionRegistry::Get();

	// Makes sure the default-constructed surface type is in the list, so that the default material
	// gets its table entry. Applying it to its own result adds nothing, which is why
	// SetChunkMeshes and RenderMaterialSelection can both call it.
	TArray<FVoxelSurfaceType> SortedWithZero(TArray<FVoxelSurfaceType> SurfaceTypes)
	{
		if (!SurfaceTypes.Contains(FVoxelSurfaceType()))
		{
			SurfaceTypes.Add(FVoxelSurfaceType());
		}
		SurfaceTypes.Sort();
		return SurfaceTypes;
	}
}

uint64 GetVoxelMegaMaterialDebugLegendKey(const int32 Mode, const int32 Line)
{
	// "VoxMS" then the mode and the line: far from the small keys game code tends to use.
	return 0x566F784D53000000ULL | (uint64(uint8(Mode)) << 8) | uint64(uint8(Line));
}

// The primitive parameters the selection material reads for the world; released on the render
// thread, the request going through the game thread as for every render resource.
class FVoxelNanitePrimitiveUniformBuffer : public FRenderResource
{
public:
	// Kept next to the buffer because DispatchMaterialSelection hands a copy of these values to
	// the shader.
	FPrimitiveUniformShaderParameters Parameters;
	TUniformBufferRef<FPrimitiveUniformShaderParameters> UniformBuffer;

	// Parameters must be filled in before this runs. The buffer is not updated afterwards, so a
	// new transform needs a new object.
	void InitRHI(FRHICommandListBase& RHICmdList) override
	{
		UniformBuffer = TUniformBufferRef<FPrimitiveUniformShaderParameters>::CreateUniformBufferImmediate(Parameters, UniformBuffer_MultiFrame);
	}
	void ReleaseRHI() override
	{
		UniformBuffer = {};
	}

	static TSharedRef<FVoxelNanitePrimitiveUniformBuffer> Make(const FPrimitiveUniformShaderParameters& InParameters)
	{
		FVoxelNanitePrimitiveUniformBuffer* Buffer = new FVoxelNanitePrimitiveUniformBuffer();
		Buffer->Parameters = InParameters;
		// The last reference can go away on a thread other than the render thread, so the deleter
		// defers the work. Release and delete share one render command because the engine requires
		// a resource to be released before it is destroyed.
		return TSharedRef<FVoxelNanitePrimitiveUniformBuffer>(Buffer, [](FVoxelNanitePrimitiveUniformBuffer* Resource)
		{
			const auto Release = [Resource]
			{
				ENQUEUE_RENDER_COMMAND(FVoxelReleaseNanitePrimitiveUniformBuffer)([Resource](FRHICommandListImmediate&)
				{
					Resource->ReleaseResource();
					delete Resource;
				});
			};
			if (IsInGameThread())
			{
				Release();
				return;
			}
			FVoxelUtilities::LaunchEngineAsyncTask(ENamedThreads::GameThread, Release);
		});
	}
};

///////////////////////////////////////////////////////////////////////////////

FVoxelNaniteMaterialSelectionRegistry& FVoxelNaniteMaterialSelectionRegistry::Get()
{
	// Made at start-up, deleted with the other singletons at unload.
	static FVoxelNaniteMaterialSelectionRegistry* Registry = new FVoxelNaniteMaterialSelectionRegistry();
	return *Registry;
}

// The list holds weak pointers, so registering does not extend a binding's life; expired entries
// are removed in BeginFrame.
void FVoxelNaniteMaterialSelectionRegistry::Add(const TSharedRef<FVoxelNaniteMaterialBinding>& Binding)
{
	FVoxelScopeLock ScopeLock(Lock);
	Bindings.Add(Binding);
}

void FVoxelNaniteMaterialSelectionRegistry::BeginFrame()
{
	FVoxelScopeLock ScopeLock(Lock);
	for (int32 Index = 0; Index < Bindings.Num();)
	{
		TSharedPtr<FVoxelNaniteMaterialBinding> Binding = Bindings[Index].Pin();
		if (Binding)
		{
			// Appends without clearing first, so EndFrame has to run before the next BeginFrame;
			// otherwise a binding would be listed, and rendered, twice.
			FrameBindings.Add(MoveTemp(Binding));
			Index++;
			continue;
		}
		// The index stays where it is because the last entry moves into the freed slot. With A, B,
		// C and B expired, C lands at index 1 and is tested next.
		Bindings.RemoveAtSwap(Index);
	}
}

// A binding whose owner let go during the frame may be destroyed here, once its last reference is
// dropped.
void FVoxelNaniteMaterialSelectionRegistry::EndFrame()
{
	FrameBindings.Reset();
}

// Works on the references pinned in BeginFrame, so the lock is not held while passes are built and
// a binding cannot expire between two views.
void FVoxelNaniteMaterialSelectionRegistry::ExtensionCallback9(FRDGBuilder& GraphBuilder, FSceneView& View, bool bDepthBufferIsPopulated)
{
	for (const TSharedPtr<FVoxelNaniteMaterialBinding>& Binding : FrameBindings)
	{
		Binding->RenderMaterialSelection(GraphBuilder, View);
	}
}

int32 FVoxelNaniteMaterialSelectionRegistry::NumRegistered_Debug() const
{
	FVoxelScopeLock ScopeLock(Lock);
	return Bindings.Num();
}

///////////////////////////////////////////////////////////////////////////////

FVoxelNaniteMaterialBinding::FVoxelNaniteMaterialBinding(const TSharedRef<const FVoxelMegaMaterialProxy>& InProxy)
	: Proxy(InProxy)
{
}

FVoxelNaniteMaterialBinding::~FVoxelNaniteMaterialBinding() = default;

// Creates the material instances on the game thread, then registers the binding as the last step,
// so the render thread cannot find it with a half-filled map.
TSharedRef<FVoxelNaniteMaterialBinding> FVoxelNaniteMaterialBinding::Create(const TSharedRef<const FVoxelMegaMaterialProxy>& Proxy)
{
	check(IsInGameThread());
	const TSharedRef<FVoxelNaniteMaterialBinding> Binding = MakeShared<FVoxelNaniteMaterialBinding>(Proxy);

	// Without the grid material the reference falls back to the engine's default surface material.
	UMaterialInterface* GridMaterial = LoadObject<UMaterialInterface>(nullptr, WorldGridMaterialPath);
	Binding->DefaultMaterial = FVoxelMaterialRef::Make(GridMaterial ? UMaterialInstanceDynamic::Create(GridMaterial, GetTransientPackage()) : nullptr);

	for (const auto& Element : Proxy->GetIndexToMaterialInstance())
	{
		const uint8 RenderIndex = Element.Key.Index;
		// Several keys can share one render index. The first one met supplies the material and the
		// others are skipped, so an index has a single instance.
		if (Binding->IndexToMaterial.Contains(RenderIndex))
		{
			continue;
		}
		UMaterialInterface* Parent = Cast<UMaterialInterface>(Element.Value.Resolve());
		Binding->IndexToMaterial.Add(RenderIndex, FVoxelMaterialRef::Make(Parent ? UMaterialInstanceDynamic::Create(Parent, GetTransientPackage()) : nullptr).ToSharedPtr());
	}

	FVoxelNaniteMaterialSelectionRegistry::Get().Add(Binding);
	return Binding;
}

// Called while the render graph is being built. If an input is missing it returns without adding a
// pass, which leaves the shading mask as the renderer wrote it.
void FVoxelNaniteMaterialBinding::RenderMaterialSelection(FRDGBuilder& GraphBuilder, const FSceneView& View)
{
	// Updates are whole states, and a newer one overwrites an older one still waiting: after two
	// ticks without a render, just the second is applied. This comes before the disable test so
	// that the state is current when the pass is turned back on.
	if (PendingUpdate)
	{
		// Forces a rebuild from the new transform further down; otherwise the pass would keep
		// using the old one.
		PrimitiveUniformBuffer.Reset();
		SelectionMaterial = PendingUpdate->SelectionMaterial;
		LocalToWorld = PendingUpdate->LocalToWorld;
		SurfaceTypes = PendingUpdate->SurfaceTypes;
		WorldId = PendingUpdate->WorldId;
		PendingUpdate.Reset();
	}

	// SetChunkMeshes leaves at least the default type in its list, even for no chunks, so an empty
	// list means that no such update has arrived yet.
	if (SurfaceTypes.Num() == 0 || GVoxelMegaMaterialDisableMaterialSelection.load(std::memory_order_relaxed))
	{
		return;
	}
	SurfaceTypes = SortedWithZero(MoveTemp(SurfaceTypes));

	// Before the renderer made its Nanite targets, or without Nanite, there is nothing to rewrite.
	const FRDGTextureRef VisBuffer64 = GraphBuilder.FindTexture(TEXT("Nanite.VisBuffer64"));
	const FRDGTextureRef ShadingMask = GraphBuilder.FindTexture(TEXT("Nanite.ShadingMask"));
	if (!VisBuffer64 || !ShadingMask)
	{
		return;
	}
	const FRDGBufferRef VisibleClusters = GraphBuilder.FindBuffer(TEXT("Nanite.VisibleClustersSWHW"));
	if (!VisibleClusters)
	{
		return;
	}
	const FRDGBufferRef AssemblyTransforms = Nanite::IsAssemblySupportEnabled()
		? GraphBuilder.FindBuffer(TEXT("Nanite.AssemblyTransforms"))
		: GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(48, 1), TEXT("Nanite.DefaultAssemblyTransforms"));
	if (!AssemblyTransforms)
	{
		return;
	}

	// Built on first use after an update, then reused by further views until the next update
	// resets it.
	if (!PrimitiveUniformBuffer)
	{
		// Serves as both the current and the previous transform, so the pass sees no motion even
		// when the world moves.
		const FMatrix Matrix = LocalToWorld.ToMatrixWithScale();
		PrimitiveUniformBuffer = FVoxelNanitePrimitiveUniformBuffer::Make(FPrimitiveUniformShaderParametersBuilder{}
			.Defaults()
			.LocalToWorld(Matrix)
			.PreviousLocalToWorld(Matrix)
			.ActorWorldPosition(LocalToWorld.GetTranslation())
			.Build());
		PrimitiveUniformBuffer->InitResource(GraphBuilder.RHICmdList);
	}

	// Allocated by the graph, so it still exists when the lambda reads it during execution, after
	// this function has returned.
	FVoxelNaniteMaterialSelectionPassParameters* Parameters = GraphBuilder.AllocParameters<FVoxelNaniteMaterialSelectionPassParameters>();
	Parameters->VisBuffer64 = VisBuffer64;
	// Declaring the mask as a writable view lets the graph order this pass after the mask's
	// producers and before its later readers.
	Parameters->ShadingMask = GraphBuilder.CreateUAV(ShadingMask);
	Parameters->ClusterPageData = Nanite::GetClusterPageDataSRV(GraphBuilder);
	Parameters->VisibleClustersSWHW = GraphBuilder.CreateSRV(VisibleClusters);
	Parameters->AssemblyTransforms = GraphBuilder.CreateSRV(AssemblyTransforms);
	Parameters->SceneUniformBuffer = GetSceneUniformBufferRef(GraphBuilder, View);

	const FIntPoint Extent = ShadingMask->Desc.Extent;
	// The lambda runs when the graph executes. It captures the view by reference, so the view must
	// live until then.
	GraphBuilder.AddPass(
		RDG_EVENT_NAME("VoxelNaniteMaterialSelection"),
		Parameters,
		ERDGPassFlags::Compute,
		[WeakBinding = AsWeak(), &View, Extent, Parameters](FRHIComputeCommandList& RHICmdList)
		{
			// The weak capture means a graph awaiting execution does not keep the binding alive;
			// if the binding has gone, the mask is left alone.
			const TSharedPtr<FVoxelNaniteMaterialBinding> Binding = WeakBinding.Pin();
			if (!Binding)
			{
				return;
			}
			Binding->DispatchMaterialSelection(View, Extent, *Parameters, RHICmdList);
		});
}

// Builds the table during execution rather than in RenderMaterialSelection, reading the base pass
// pipelines as they are at that moment. Without a usable material or shader it returns before
// touching the mask.
void FVoxelNaniteMaterialBinding::DispatchMaterialSelection(const FSceneView& View, const FIntPoint ShadingMaskExtent,
	const FVoxelNaniteMaterialSelectionPassParameters& PassParameters, FRHIComputeCommandList& RHICmdList)
{
	const UMaterialInterface* Material = SelectionMaterial ? SelectionMaterial->GetMaterial() : nullptr;
	const FMaterialRenderProxy* MaterialProxy = Material ? Material->GetRenderProxy() : nullptr;
	if (!MaterialProxy)
	{
		return;
	}
	const FMaterialRenderProxy* FallbackProxy = nullptr;
	const FMaterial& MaterialResource = MaterialProxy->GetMaterialWithFallback(View.GetFeatureLevel(), FallbackProxy);
	const FMaterialShaderMap* ShaderMap = MaterialResource.GetRenderingThreadShaderMap();
	const FVoxelMaterialSelectionCS* Shader = ShaderMap ? ShaderMap->GetShader<FVoxelMaterialSelectionCS>(0) : nullptr;
	if (!Shader)
	{
		return;
	}

	FVoxelMaterialSelectionParameters Parameters;
	// An index that finds no bin below must read as having none, rather than as bin 0, which could
	// belong to another material.
	for (FUintVector4& Entry : Parameters.RenderIndexToShadingBin)
	{
		Entry = FUintVector4(FVoxelMaterialSelectionParameters::NoShadingBin, FVoxelMaterialSelectionParameters::NoShadingBin,
			FVoxelMaterialSelectionParameters::NoShadingBin, FVoxelMaterialSelectionParameters::NoShadingBin);
	}
	Parameters.VisBuffer64 = PassParameters.VisBuffer64;
	Parameters.ShadingMask = PassParameters.ShadingMask;
	Parameters.UniqueId = uint32(WorldId);

	// A later pipeline drawing the same material replaces an earlier one's bin.
	TMap<const FMaterialRenderProxy*, uint16> ProxyToShadingBin;
	if (View.Family && View.Family->Scene)
	{
		const FNaniteShadingPipelines& Pipelines = View.Family->Scene->GetNaniteShadingPipelines(ENaniteMeshPass::BasePass);
		for (int32 Index = 0; Index < Pipelines.Pipelines.Num(); Index++)
		{
			if (Pipelines.IsInSet(Index))
			{
				ProxyToShadingBin.Add(Pipelines.Pipelines[Index].MaterialProxy, Pipelines.Pipelines[Index].ShadingBin);
			}
		}
	}

	// The choice must match UVoxelNaniteComponent::SetBuildTask, which fills the mesh slots from a
	// binding of this kind: index 0 takes the default material and other indices go through
	// IndexToMaterial.
	for (const FVoxelSurfaceType SurfaceType : SurfaceTypes)
	{
		const uint8 RenderIndex = Proxy->GetRenderIndex(SurfaceType);
		const TSharedPtr<FVoxelMaterialRef>* LayerMaterial = RenderIndex == 0 ? &DefaultMaterial : IndexToMaterial.Find(RenderIndex);
		if (!LayerMaterial || !LayerMaterial->IsValid() || !(*LayerMaterial)->GetMaterial())
		{
			continue;
		}
		// Pipelines are matched by the address of the render proxy, so this works only if the
		// chunks draw with these very material instances. A layer that no pipeline draws finds
		// nothing and keeps its NoShadingBin entry.
		const uint16* ShadingBin = ProxyToShadingBin.Find((*LayerMaterial)->GetMaterial()->GetRenderProxy());
		// The table holds 128 entries: higher render indices keep the engine's own shading.
		if (ShadingBin && RenderIndex < FVoxelMaterialSelectionParameters::NumRenderIndices)
		{
			// Index 127 is the last that gets here; 128 would lie past the end of the table.
			Parameters.SetShadingBin(RenderIndex, *ShadingBin);
		}
	}

	RHICmdList.SetComputeShader(FVoxelMaterialSelectionCS::GetStaticType().Name, 0);
	if (View.ViewUniformBuffer.IsValid())
	{
		// The parameters are handed over as shared copies, so they stay valid independently of the
		// view, the graph and the locals of this function.
		RHICmdList.SetComputeShaderParameters(TEXT("View"), std::shared_ptr<const void>(std::make_shared<const FViewUniformShaderParameters>(*View.ViewUniformBuffer.GetContents())));
	}
	if (PassParameters.SceneUniformBuffer)
	{
		RHICmdList.SetComputeShaderParameters(TEXT("Scene"), std::make_shared<const FSceneUniformParameters>(*PassParameters.SceneUniformBuffer->GetParameters()));
	}
	if (PrimitiveUniformBuffer)
	{
		RHICmdList.SetComputeShaderParameters(TEXT("Primitive"), std::make_shared<const FPrimitiveUniformShaderParameters>(PrimitiveUniformBuffer->Parameters));
	}
	const TUniformBufferRef<FVoxelMaterialSelectionParameters> UniformBuffer =
		TUniformBufferRef<FVoxelMaterialSelectionParameters>::CreateUniformBufferImmediate(Parameters, UniformBuffer_SingleDraw);
	RHICmdList.SetComputeShaderParameters(TEXT("MaterialSelectionParameters"), std::make_shared<const FVoxelMaterialSelectionParameters>(*UniformBuffer.GetContents()));
	// The material's own parameters for this view, from the proxy that actually draws.
	RHICmdList.SetComputeShaderParameters(TEXT("Material"), std::make_shared<const FMaterialRenderProxy* const>(FallbackProxy));
	RHICmdList.SetComputeShaderParameters(TEXT("VoxelNaniteMaterialSelectionPass"), std::make_shared<const FVoxelNaniteMaterialSelectionPassParameters>(PassParameters));
	// The cluster pages are read over the whole streaming pool.
	RHICmdList.SetComputeShaderParameters(TEXT("ClusterPageDataBytes"), std::make_shared<const uint64>(Nanite::GetStreamingPoolSizeBytes()));

	// Rounding up covers the partial groups at the right and bottom edges. With a group size of 8,
	// for example, a width of 1921 would take 241 groups, where plain division would leave the
	// last column out.
	const int32 GroupSize = FVoxelMaterialSelectionCS::ThreadGroupSize;
	RHICmdList.DispatchComputeShader(
		uint32(FMath::DivideAndRoundUp(ShadingMaskExtent.X, GroupSize)),
		uint32(FMath::DivideAndRoundUp(ShadingMaskExtent.Y, GroupSize)),
		1);
}

///////////////////////////////////////////////////////////////////////////////

FVoxelNaniteMaterialSelection::FVoxelNaniteMaterialSelection(const TSharedRef<const FVoxelMegaMaterialProxy>& Proxy)
	: Binding(FVoxelNaniteMaterialBinding::Create(Proxy))
{
}

FVoxelNaniteMaterialSelection::~FVoxelNaniteMaterialSelection() = default;

// Replaces the previous chunks instead of adding to them, and keeps references to their build
// tasks. The render thread learns of the new surface types with the next Tick.
void FVoxelNaniteMaterialSelection::SetChunkMeshes(FChunkSet InChunkSet)
{
	ChunkSet = MoveTemp(InChunkSet);

	// Removes duplicates across chunks: types A, B in one and B, C in another give three entries.
	TVoxelHashSet<FVoxelSurfaceType> Union;
	for (const TSharedPtr<FVoxelChunkNaniteBuildTask>& Task : ChunkSet)
	{
		if (!Task)
		{
			continue;
		}
		for (const FVoxelSurfaceType SurfaceType : Task->Mesh->SurfaceTypes)
		{
			Union.Add(SurfaceType);
		}
	}
	TArray<FVoxelSurfaceType> NewSurfaceTypes;
	// The extra place is for the default type, which SortedWithZero may add.
	NewSurfaceTypes.Reserve(Union.Num() + 1);
	for (const FVoxelSurfaceType SurfaceType : Union)
	{
		NewSurfaceTypes.Add(SurfaceType);
	}
	SurfaceTypes = SortedWithZero(MoveTemp(NewSurfaceTypes));
}

// Sends the complete state on each call instead of the differences, so an update overwritten
// before it was rendered loses nothing.
void FVoxelNaniteMaterialSelection::Tick(const FVoxelRenderSubsystem& RenderSubsystem, const FTransform& LocalToWorld)
{
	check(IsInGameThread());
	// The default instance draws the grid, which reads no pool.
	if (RenderSubsystem.MegaMaterialPools)
	{
		// The render thread looks up the same map without a lock. That relies on the map staying
		// unchanged once Create has registered the binding.
		for (const auto& Element : Binding->IndexToMaterial)
		{
			if (Element.Value)
			{
				RenderSubsystem.MegaMaterialPools->BindToMaterial(Cast<UMaterialInstanceDynamic>(Element.Value->GetMaterial()));
			}
		}
	}

	const TSharedRef<FVoxelNaniteMaterialSelectionUpdate> Update = MakeShared<FVoxelNaniteMaterialSelectionUpdate>();
	Update->SelectionMaterial = RenderSubsystem.Materials[int32(EVoxelMegaMaterialTarget::NaniteMaterialSelection)];
	Update->LocalToWorld = LocalToWorld;
	// A copy, so a later SetChunkMeshes on the game thread cannot change the array while the
	// render thread uses it.
	Update->SurfaceTypes = SurfaceTypes;
	Update->WorldId = int32(RenderSubsystem.GetConfig().WorldId);

	// The command can run after this object is gone, hence the weak pointer. It just stores the
	// update; RenderMaterialSelection applies it, so both steps happen on the render thread and
	// need no lock.
	ENQUEUE_RENDER_COMMAND(FVoxelNaniteMaterialSelectionUpdate)([WeakBinding = TWeakPtr<FVoxelNaniteMaterialBinding>(Binding), Update](FRHICommandListImmediate&)
	{
		if (const TSharedPtr<FVoxelNaniteMaterialBinding> PinnedBinding = WeakBinding.Pin())
		{
			PinnedBinding->PendingUpdate = Update;
		}
	});
}
