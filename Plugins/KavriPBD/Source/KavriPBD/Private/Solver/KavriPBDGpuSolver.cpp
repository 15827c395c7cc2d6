/*
 * Owns the GPU state of the solver and drives it frame by frame. EnqueueKavriPBDStep moves the
 * work to the render thread, where new flesh assets are uploaded first and Step then polls
 * readbacks, uploads the frame's lists, alternates flesh and fluid substeps and queues the next
 * readback. Pooled buffers carry the simulation from graph to graph, but their Graph references
 * hold only for the graph that registered them, so UploadFrame and both buffer getters start with
 * EnsureBuffers. Buffer sizes and upload counts follow the sanitized Config.
 */
#include "Solver/KavriPBDGpuSolver.h"

#include "RenderGraphUtils.h"
#include "RenderingThread.h"

DEFINE_LOG_CATEGORY_STATIC(LogKavriPBDSolver, Log, All);

namespace
{
	// The smallest power of two not below the count (1 for 0 or less), cut to 1048576, at least 1024.
	int32 SanitizeGridCells(const int32 Count)
	{
		// A power of two lets the shaders get a cell by masking with the count minus one. 5000
		// becomes 8192; 2000000 doubles up to 2097152 and is cut to 1048576. The 64-bit type lets
		// the doubling pass the largest int32 without overflow.
		uint64 Cells = 1;
		while (Cells < uint64(FMath::Max(Count, 0)))
		{
			Cells *= 2;
		}
		return int32(FMath::Max<uint64>(FMath::Min<uint64>(Cells, 1048576), 1024));
	}

	// Works on its own copy and raises each capacity to a minimum, so no pool ends up with zero
	// elements. Only the grid sizes have an upper limit.
	FKavriPBDSolverConfig Sanitize(FKavriPBDSolverConfig Config)
	{
		Config.MaxFluidParticles = FMath::Max(Config.MaxFluidParticles, 1024);
		Config.FluidGridCells = SanitizeGridCells(Config.FluidGridCells);
		Config.MaxFleshParticles = FMath::Max(Config.MaxFleshParticles, 1024);
		Config.MaxClusters = FMath::Max(Config.MaxClusters, 64);
		Config.FleshGridCells = SanitizeGridCells(Config.FleshGridCells);
		Config.MaxEmitPerStep = FMath::Max(Config.MaxEmitPerStep, 64);
		Config.MaxSettleEventsPerFrame = FMath::Max(Config.MaxSettleEventsPerFrame, 16);
		return Config;
	}

	FRDGBufferDesc StructuredDesc(const uint32 BytesPerElement, const uint32 NumElements)
	{
		return FRDGBufferDesc::CreateStructuredDesc(BytesPerElement, NumElements);
	}

	// One element of 12 bytes holds the three group counts of a dispatch. The indirect usage flag
	// is also what Ensure looks at to choose the clear view's format.
	FRDGBufferDesc IndirectArgsDesc()
	{
		return {12, 1, BUF_DrawIndirect | BUF_ShaderResource | BUF_UnorderedAccess};
	}

	// A per-frame list as a graph buffer; an empty list is one default element, so every view exists.
	template<typename ElementType>
	FRDGBufferRef UploadList(FRDGBuilder& GraphBuilder, const TCHAR* Name, const TArray<ElementType>& List)
	{
		static const ElementType Placeholder{};
		const bool bEmpty = List.IsEmpty();
		const uint32 Num = bEmpty ? 1u : uint32(List.Num());
		return CreateStructuredBuffer(GraphBuilder, Name, sizeof(ElementType), Num, bEmpty ? &Placeholder : List.GetData(), uint64(Num) * sizeof(ElementType));
	}

	// A flesh asset buffer from an upload array, pooled so later graphs keep it.
	template<typename ElementType>
	void UploadAsset(FRDGBuilder& GraphBuilder, FKavriPBDPooledBuffer& Slot, const TCHAR* Name, const TArray<ElementType>& Array, const ElementType& EmptyElement)
	{
		const bool bEmpty = Array.IsEmpty();
		const uint32 Num = bEmpty ? 1u : uint32(Array.Num());
		// The old buffer is dropped instead of reused, since the new array may have another
		// length.
		Slot.Pooled = nullptr;
		FRDGBufferRef Buffer = CreateStructuredBuffer(GraphBuilder, Name, sizeof(ElementType), Num, bEmpty ? &EmptyElement : Array.GetData(), uint64(Num) * sizeof(ElementType));
		// Without the conversion the buffer would end with this graph, and the next frame would
		// find no asset.
		Slot.Pooled = GraphBuilder.ConvertToExternalBuffer(Buffer);
		Slot.Desc = Buffer ? Buffer->Desc : FRDGBufferDesc();
		Slot.Graph = Buffer;
		// The contents have just been uploaded; a pending clear would wipe them.
		Slot.bNeedsClear = false;
	}
}

// Keeps the pooled buffer, and with it the simulation state, while stride, count and usage match;
// otherwise it takes another one and the old contents are gone. The returned reference belongs to
// this graph builder, so the call is needed again in every graph.
FRDGBufferRef FKavriPBDPooledBuffer::Ensure(FRDGBuilder& GraphBuilder, const FRDGBufferDesc& InDesc, const TCHAR* Name)
{
	if (!Pooled || Desc.BytesPerElement != InDesc.BytesPerElement || Desc.NumElements != InDesc.NumElements || Desc.Usage != InDesc.Usage)
	{
		Desc = InDesc;
		Pooled = FRDGBufferPool::Get().FindFreeBuffer(InDesc, Name);
		bNeedsClear = true;
	}
	Graph = GraphBuilder.RegisterExternalBuffer(Pooled, Name);
	// Cleared once per allocation, not per frame. The indirect argument buffer is not a structured
	// one, so its view has to name a format.
	if (bNeedsClear && Graph)
	{
		// A pooled buffer may come back with another owner's bytes; it starts as zeros.
		AddClearUAVPass(GraphBuilder, GraphBuilder.CreateUAV(Graph, (Desc.Usage & BUF_DrawIndirect) ? PF_R32_UINT : PF_Unknown), 0);
		bNeedsClear = false;
	}
	return Graph;
}

// Allocates nothing and checks no size: a slot without a pooled buffer gives null, which
// EnsureAsset uses to tell whether an upload has happened.
FRDGBufferRef FKavriPBDPooledBuffer::Register(FRDGBuilder& GraphBuilder, const TCHAR* Name)
{
	Graph = Pooled ? GraphBuilder.RegisterExternalBuffer(Pooled, Name) : nullptr;
	return Graph;
}

void FKavriPBDGrid::EnsureBuffers(FRDGBuilder& GraphBuilder)
{
	const uint32 NumBlocks = GetNumBlocks();
	// A buffer needs at least one element, even for a grid without items.
	const uint32 Items = FMath::Max(NumItems, 1u);
	CellCount.Ensure(GraphBuilder, StructuredDesc(4, NumCells), TEXT("KavriPBD.Grid.CellCount"));
	CellStart.Ensure(GraphBuilder, StructuredDesc(4, NumCells), TEXT("KavriPBD.Grid.CellStart"));
	BlockSums.Ensure(GraphBuilder, StructuredDesc(4, NumBlocks), TEXT("KavriPBD.Grid.BlockSums"));
	BlockSumsScanned.Ensure(GraphBuilder, StructuredDesc(4, NumBlocks), TEXT("KavriPBD.Grid.BlockSumsScanned"));
	// Scratch fills the shader slots of an absent index list or count buffer, and takes the sum
	// output of the block-level scan.
	Scratch.Ensure(GraphBuilder, StructuredDesc(4, 16), TEXT("KavriPBD.Grid.Scratch"));
	ItemHash.Ensure(GraphBuilder, StructuredDesc(4, Items), TEXT("KavriPBD.Grid.ItemHash"));
	ItemRank.Ensure(GraphBuilder, StructuredDesc(4, Items), TEXT("KavriPBD.Grid.ItemRank"));
	Sorted.Ensure(GraphBuilder, StructuredDesc(4, Items), TEXT("KavriPBD.Grid.Sorted"));
}

FKavriPBDGpuSolver::FKavriPBDGpuSolver(const FKavriPBDSolverConfig& InConfig)
	: Config(Sanitize(InConfig))
{
	// The grids copy the sanitized values, not InConfig, because their masks rely on a power of
	// two. The pool buffers themselves wait for EnsureBuffers, which needs a graph.
	FluidGrid.NumCells = uint32(Config.FluidGridCells);
	FluidGrid.NumItems = uint32(Config.MaxFluidParticles);
	FleshGrid.NumCells = uint32(Config.FleshGridCells);
	FleshGrid.NumItems = uint32(Config.MaxFleshParticles);
	for (int32 Index = 0; Index < KavriPBD::ReadbackRingSize; ++Index)
	{
		ReadbackRing.Add(MakeUnique<FKavriPBDReadbackSlot>());
	}
}

// The members release everything: the readback ring, the held distance field, every pooled
// buffer, and the queues free the items the game thread did not drain with their nodes.
FKavriPBDGpuSolver::~FKavriPBDGpuSolver() = default;

// Registers every pooled buffer with the given graph, allocating and zeroing only those that are
// new or changed in size. The simulation pools are sized by the Config limits, not by the live
// counts, so an upload with more particles does not reallocate them and lose their state.
void FKavriPBDGpuSolver::EnsureBuffers(FRDGBuilder& GraphBuilder)
{
	const uint32 N = uint32(Config.MaxFluidParticles);
	FluidPos.Ensure(GraphBuilder, StructuredDesc(16, N), TEXT("KavriPBD.FluidPos"));
	FluidVelA.Ensure(GraphBuilder, StructuredDesc(16, N), TEXT("KavriPBD.FluidVelA"));
	FluidVelB.Ensure(GraphBuilder, StructuredDesc(16, N), TEXT("KavriPBD.FluidVelB"));
	FluidPred.Ensure(GraphBuilder, StructuredDesc(16, N), TEXT("KavriPBD.FluidPred"));
	FluidDelta.Ensure(GraphBuilder, StructuredDesc(16, N), TEXT("KavriPBD.FluidDelta"));
	FluidOmega.Ensure(GraphBuilder, StructuredDesc(16, N), TEXT("KavriPBD.FluidOmega"));
	FluidLambda.Ensure(GraphBuilder, StructuredDesc(4, N), TEXT("KavriPBD.FluidLambda"));
	FluidInfo.Ensure(GraphBuilder, StructuredDesc(4, N), TEXT("KavriPBD.FluidInfo"));
	FluidActiveList.Ensure(GraphBuilder, StructuredDesc(4, N), TEXT("KavriPBD.FluidActiveList"));
	FluidFreeList.Ensure(GraphBuilder, StructuredDesc(4, N), TEXT("KavriPBD.FluidFreeList"));
	FluidStepCounters.Ensure(GraphBuilder, StructuredDesc(4, 4), TEXT("KavriPBD.FluidStepCounters"));
	FluidEventCounter.Ensure(GraphBuilder, StructuredDesc(4, 4), TEXT("KavriPBD.FluidEventCounter"));
	FluidEvents.Ensure(GraphBuilder, StructuredDesc(sizeof(FPBDSettleEvent), uint32(Config.MaxSettleEventsPerFrame)), TEXT("KavriPBD.FluidEvents"));
	FluidIndirectArgs.Ensure(GraphBuilder, IndirectArgsDesc(), TEXT("KavriPBD.FluidIndirectArgs"));
	FluidGrid.EnsureBuffers(GraphBuilder);
	FleshGrid.EnsureBuffers(GraphBuilder);

	const uint32 M = uint32(Config.MaxFleshParticles);
	const uint32 C = uint32(Config.MaxClusters);
	FleshPos.Ensure(GraphBuilder, StructuredDesc(16, M), TEXT("KavriPBD.FleshPos"));
	FleshVel.Ensure(GraphBuilder, StructuredDesc(16, M), TEXT("KavriPBD.FleshVel"));
	FleshPred.Ensure(GraphBuilder, StructuredDesc(16, M), TEXT("KavriPBD.FleshPred"));
	FleshMorphedRest.Ensure(GraphBuilder, StructuredDesc(16, M), TEXT("KavriPBD.FleshMorphedRest"));
	FleshTarget.Ensure(GraphBuilder, StructuredDesc(16, M), TEXT("KavriPBD.FleshTarget"));
	ClusterRest.Ensure(GraphBuilder, StructuredDesc(16, C), TEXT("KavriPBD.ClusterRest"));
	// Four elements per cluster here and six in ClusterXform: 64 clusters take 256 and 384.
	ClusterState.Ensure(GraphBuilder, StructuredDesc(16, 4 * C), TEXT("KavriPBD.ClusterState"));
	ClusterXform.Ensure(GraphBuilder, StructuredDesc(16, 6 * C), TEXT("KavriPBD.ClusterXform"));

	// Until the first upload each asset buffer is a one-element placeholder of zeros.
	auto EnsureAsset = [&GraphBuilder](FKavriPBDPooledBuffer& Slot, const uint32 BytesPerElement, const TCHAR* Name)
	{
		// Registering comes first because Ensure compares sizes: asked for one element, it would
		// replace an uploaded buffer of any other length with a zeroed one.
		if (!Slot.Register(GraphBuilder, Name))
		{
			Slot.Ensure(GraphBuilder, StructuredDesc(BytesPerElement, 1), Name);
		}
	};
	EnsureAsset(FleshRest, 16, TEXT("KavriPBD.FleshRest"));
	EnsureAsset(FleshSkinIdx, 16, TEXT("KavriPBD.FleshSkinIdx"));
	EnsureAsset(FleshSkinW, 16, TEXT("KavriPBD.FleshSkinW"));
	EnsureAsset(FleshParams, 16, TEXT("KavriPBD.FleshParams"));
	EnsureAsset(FleshParams2, 16, TEXT("KavriPBD.FleshParams2"));
	EnsureAsset(FleshInfo, 4, TEXT("KavriPBD.FleshInfo"));
	EnsureAsset(FleshIgnore, 16, TEXT("KavriPBD.FleshIgnore"));
	EnsureAsset(FleshPCStart, 4, TEXT("KavriPBD.FleshPCStart"));
	EnsureAsset(FleshPCCount, 4, TEXT("KavriPBD.FleshPCCount"));
	EnsureAsset(FleshPCList, 4, TEXT("KavriPBD.FleshPCList"));
	EnsureAsset(FleshMorphDeltas, 16, TEXT("KavriPBD.FleshMorphDeltas"));
	EnsureAsset(ClusterPStart, 4, TEXT("KavriPBD.ClusterPStart"));
	EnsureAsset(ClusterPCount, 4, TEXT("KavriPBD.ClusterPCount"));
	EnsureAsset(ClusterPList, 4, TEXT("KavriPBD.ClusterPList"));
	EnsureAsset(ClusterParams, 16, TEXT("KavriPBD.ClusterParams"));
	EnsureAsset(ClusterParams2, 16, TEXT("KavriPBD.ClusterParams2"));
	EnsureAsset(BindClusters, 16, TEXT("KavriPBD.BindClusters"));
	EnsureAsset(BindWeights, 16, TEXT("KavriPBD.BindWeights"));
	EnsureAsset(BindRestPos, 16, TEXT("KavriPBD.BindRestPos"));
	bBuffersCreated = true;
}

// Replaces all flesh assets together, so the index lists and the arrays they refer to come from
// the same upload. It has to precede Step if that step is to use them.
void FKavriPBDGpuSolver::UploadFleshAssets(FRDGBuilder& GraphBuilder, const FKavriPBDFleshUpload& Upload)
{
	// Counts above the pool limits are cut, as the state buffers hold no more: 5000 particles with
	// a limit of 4096 give 4096.
	NumFleshParticles = int32(FMath::Min(uint32(Upload.NumFleshParticles), uint32(Config.MaxFleshParticles)));
	NumClusters = int32(FMath::Min(uint32(Upload.NumClusters), uint32(Config.MaxClusters)));
	// UploadAsset deduces one element type from both the array and its empty value, so the types
	// must match exactly; that is why signed and unsigned vectors both appear.
	const FVector4f EmptyFloat4(0.f, 0.f, 0.f, 1.f);
	const FUintVector4 EmptyUint4(0, 0, 0, 0);
	const FIntVector4 EmptyInt4(0, 0, 0, 0);
	const uint32 EmptyUint = 0;
	UploadAsset(GraphBuilder, FleshRest, TEXT("KavriPBD.FleshRest"), Upload.FleshRest, EmptyFloat4);
	UploadAsset(GraphBuilder, FleshSkinIdx, TEXT("KavriPBD.FleshSkinIdx"), Upload.FleshSkinIdx, EmptyUint4);
	UploadAsset(GraphBuilder, FleshSkinW, TEXT("KavriPBD.FleshSkinW"), Upload.FleshSkinW, EmptyFloat4);
	UploadAsset(GraphBuilder, FleshParams, TEXT("KavriPBD.FleshParams"), Upload.FleshParams, EmptyFloat4);
	UploadAsset(GraphBuilder, FleshParams2, TEXT("KavriPBD.FleshParams2"), Upload.FleshParams2, EmptyFloat4);
	UploadAsset(GraphBuilder, FleshInfo, TEXT("KavriPBD.FleshInfo"), Upload.FleshInfo, EmptyUint);
	UploadAsset(GraphBuilder, FleshIgnore, TEXT("KavriPBD.FleshIgnore"), Upload.FleshIgnore, EmptyUint4);
	UploadAsset(GraphBuilder, FleshPCStart, TEXT("KavriPBD.FleshPCStart"), Upload.FleshPCStart, EmptyUint);
	UploadAsset(GraphBuilder, FleshPCCount, TEXT("KavriPBD.FleshPCCount"), Upload.FleshPCCount, EmptyUint);
	UploadAsset(GraphBuilder, FleshPCList, TEXT("KavriPBD.FleshPCList"), Upload.FleshPCList, EmptyUint);
	UploadAsset(GraphBuilder, FleshMorphDeltas, TEXT("KavriPBD.FleshMorphDeltas"), Upload.FleshMorphDeltas, EmptyFloat4);
	UploadAsset(GraphBuilder, ClusterPStart, TEXT("KavriPBD.ClusterPStart"), Upload.ClusterPStart, EmptyUint);
	UploadAsset(GraphBuilder, ClusterPCount, TEXT("KavriPBD.ClusterPCount"), Upload.ClusterPCount, EmptyUint);
	UploadAsset(GraphBuilder, ClusterPList, TEXT("KavriPBD.ClusterPList"), Upload.ClusterPList, EmptyUint);
	UploadAsset(GraphBuilder, ClusterParams, TEXT("KavriPBD.ClusterParams"), Upload.ClusterParams, EmptyFloat4);
	UploadAsset(GraphBuilder, ClusterParams2, TEXT("KavriPBD.ClusterParams2"), Upload.ClusterParams2, EmptyFloat4);
	UploadAsset(GraphBuilder, BindClusters, TEXT("KavriPBD.BindClusters"), Upload.BindClusters, EmptyInt4);
	UploadAsset(GraphBuilder, BindWeights, TEXT("KavriPBD.BindWeights"), Upload.BindWeights, EmptyFloat4);
	UploadAsset(GraphBuilder, BindRestPos, TEXT("KavriPBD.BindRestPos"), Upload.BindRestPos, EmptyFloat4);
	// Stays set until a step has run at least one substep, so an upload followed by an idle step
	// still gets its reset.
	bFleshResetPending = true;
}

void FKavriPBDGpuSolver::UploadFrame(FRDGBuilder& GraphBuilder, const FKavriPBDStepInput& Input)
{
	// Has to come first: the shift and clear passes below use the Graph references it sets.
	EnsureBuffers(GraphBuilder);
	// These lists live only in this graph and are shared by all substeps of the step.
	CharactersBuffer = UploadList(GraphBuilder, TEXT("KavriPBD.Characters"), Input.Characters);
	BonesBuffer = UploadList(GraphBuilder, TEXT("KavriPBD.Bones"), Input.Bones);
	MorphWeightsBuffer = UploadList(GraphBuilder, TEXT("KavriPBD.MorphWeights"), Input.MorphWeights);
	CollidersBuffer = UploadList(GraphBuilder, TEXT("KavriPBD.Colliders"), Input.Colliders);
	EmitsBuffer = UploadList(GraphBuilder, TEXT("KavriPBD.Emits"), Input.Emits);
	MaterialsBuffer = UploadList(GraphBuilder, TEXT("KavriPBD.Materials"), Input.Materials);
	NumCharacters = Input.Characters.Num();
	// Never more world colliders than the list holds, so no kernel reads past it.
	NumWorldColliders = FMath::Clamp(Input.NumWorldColliders, 0, Input.Colliders.Num());

	const FVector3f Shift = Input.OriginShift;
	if (FMath::Abs(Shift.X) > 0.0001f || FMath::Abs(Shift.Y) > 0.0001f || FMath::Abs(Shift.Z) > 0.0001f)
	{
		const uint32 N = uint32(Config.MaxFluidParticles);
		const uint32 P = uint32(NumFleshParticles);
		// Only buffers that hold positions are shifted; velocities do not change when the origin
		// moves. The fluid covers the whole pool, the flesh just its uploaded count.
		AddShiftPass(GraphBuilder, Shift, FluidPos.Graph, N, 0);
		AddShiftPass(GraphBuilder, Shift, FluidPred.Graph, N, 0);
		AddShiftPass(GraphBuilder, Shift, FleshPos.Graph, P, 0);
		AddShiftPass(GraphBuilder, Shift, FleshPred.Graph, P, 0);
		AddShiftPass(GraphBuilder, Shift, FleshTarget.Graph, P, 0);
		// Six elements per cluster, so 100 clusters shift 600; the other mode tells the shader
		// that these are not plain positions.
		AddShiftPass(GraphBuilder, Shift, ClusterXform.Graph, 6 * uint32(NumClusters), 1);
	}
	SimOrigin = Input.SimOrigin;
	ParticleRadius = 0.3f * Input.FluidRadius;
	// Once per frame, so the settle events of all its substeps add up.
	AddClearUAVPass(GraphBuilder, GraphBuilder.CreateUAV(FluidEventCounter.Graph), 0);
}

// Runs one frame of simulation in the given graph. With no substep to run it still uploads the
// lists, applies an origin shift and queues a readback.
void FKavriPBDGpuSolver::Step(FRDGBuilder& GraphBuilder, const FKavriPBDStepInput& Input)
{
	PollReadbacks();
	UploadFrame(GraphBuilder, Input);

	int32 NumSubsteps = FMath::Min(Input.NumSubsteps, KavriPBD::MaxSubstepsPerStep);
	// The negated test also catches NaN, which a plain comparison with 0 would let through.
	if (NumSubsteps > 0 && !(Input.SubstepDeltaTime > 0.f))
	{
		// The velocity kernels divide by the substep time.
		if (!bWarnedNoSubstepTime)
		{
			UE_LOG(LogKavriPBDSolver, Warning, TEXT("KavriPBD: a substep time of %g s is not positive; such steps run no substep"), Input.SubstepDeltaTime);
			bWarnedNoSubstepTime = true;
		}
		NumSubsteps = 0;
	}
	// Flesh goes first, so the fluid passes of the same substep are bound to flesh buffers that
	// have already been advanced.
	for (int32 Substep = 0; Substep < NumSubsteps; ++Substep)
	{
		StepFlesh(GraphBuilder, Input, Substep);
		StepFluid(GraphBuilder, Input, Substep);
	}
	// A step without substeps has not carried out the reset, so the request must survive it.
	if (NumSubsteps > 0)
	{
		bFleshResetPending = false;
	}
	EnqueueReadback(GraphBuilder, Input);
	bHasStepped = true;
}

// Gives another graph access to the fluid state, with the velocity buffer that the last viscosity
// pass made current. Before the first step all the buffers are zeros, including the indirect
// arguments, so an indirect dispatch from them does no work.
FKavriPBDFluidBuffers FKavriPBDGpuSolver::GetFluidBuffers(FRDGBuilder& GraphBuilder)
{
	EnsureBuffers(GraphBuilder);
	FKavriPBDFluidBuffers Buffers;
	Buffers.Pos = FluidPos.Graph;
	Buffers.Vel = GetFluidVelocity(false).Graph;
	Buffers.Info = FluidInfo.Graph;
	Buffers.ActiveList = FluidActiveList.Graph;
	Buffers.StepCounters = FluidStepCounters.Graph;
	Buffers.IndirectArgs = FluidIndirectArgs.Graph;
	Buffers.PoolSize = Config.MaxFluidParticles;
	return Buffers;
}

// The two counts say how much is in use; ClusterXform, ClusterState, FleshPos and FleshTarget are
// sized for the limits and may be longer.
FKavriPBDFleshBuffers FKavriPBDGpuSolver::GetFleshBuffers(FRDGBuilder& GraphBuilder)
{
	EnsureBuffers(GraphBuilder);
	FKavriPBDFleshBuffers Buffers;
	Buffers.ClusterXform = ClusterXform.Graph;
	Buffers.ClusterState = ClusterState.Graph;
	Buffers.BindClusters = BindClusters.Graph;
	Buffers.BindWeights = BindWeights.Graph;
	Buffers.BindRestPos = BindRestPos.Graph;
	Buffers.FleshPos = FleshPos.Graph;
	Buffers.FleshTarget = FleshTarget.Graph;
	Buffers.FleshPCStart = FleshPCStart.Graph;
	Buffers.FleshPCList = FleshPCList.Graph;
	Buffers.NumClusters = NumClusters;
	Buffers.NumFleshParticles = NumFleshParticles;
	return Buffers;
}

void FKavriPBDGpuSolver::CaptureGlobalDistanceField(const FGlobalDistanceFieldParameterData& ParameterData, const FVector& PreViewTranslation)
{
	// The optional fourth texture may be missing.
	if (ParameterData.NumGlobalSDFClipmaps < 1 || !ParameterData.Textures[0] || !ParameterData.Textures[1] || !ParameterData.Textures[2])
	{
		// An earlier capture stays in the member but no longer counts as valid.
		bGlobalDistanceFieldValid = false;
		return;
	}
	// Field data and translation are stored as a pair; mixing frames would place the field
	// wrongly.
	GlobalDistanceFieldData = ParameterData;
	GlobalDistanceFieldPreViewTranslation = PreViewTranslation;
	bGlobalDistanceFieldValid = true;
}

void EnqueueKavriPBDStep(const TSharedRef<FKavriPBDGpuSolver, ESPMode::ThreadSafe>& Solver, const TSharedRef<const FKavriPBDStepInput, ESPMode::ThreadSafe>& Input,
	const TSharedPtr<const FKavriPBDFleshUpload, ESPMode::ThreadSafe>& FleshUpload)
{
	// The lambda copies the shared pointers, so solver, input and upload live until the command
	// has run, even if the caller lets go at once. The caller must leave the input unchanged from
	// here on, since the render thread reads it later.
	ENQUEUE_RENDER_COMMAND(KavriPBDStep)([Solver, Input, FleshUpload](FRHICommandListImmediate& RHICmdList)
	{
		FRDGBuilder GraphBuilder(RHICmdList, RDG_EVENT_NAME("KavriPBDStep"));
		if (FleshUpload)
		{
			// Uses the same graph as the step and comes before it, so that step already sees the
			// new assets and the pending reset.
			Solver->UploadFleshAssets(GraphBuilder, *FleshUpload);
		}
		Solver->Step(GraphBuilder, *Input);
		GraphBuilder.Execute();
	});
}

void EnqueueKavriPBDReleaseSolver(TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe>&& Solver)
{
	// Commands run in order, so steps queued earlier finish first. If this was the last reference,
	// the solver with its GPU resources is destroyed on the render thread; mutable is needed
	// because Reset changes the captured pointer.
	ENQUEUE_RENDER_COMMAND(KavriPBDReleaseSolver)([Solver = MoveTemp(Solver)]() mutable { Solver.Reset(); });
}
