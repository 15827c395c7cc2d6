/*
 * Queues the render graph passes of one flesh substep: skin targets and cluster rest, prediction,
 * a neighbour grid, the solver iterations, then velocities and two closing cluster fits. Nothing
 * is computed here; the passes run later, in the order added, and hand results on through the
 * buffers they share. One parameter block is filled once and copied for each pass, which then
 * differs only in its iteration and fit mode.
 */
#include "RenderGraphUtils.h"
#include "Shaders/KavriPBDShaders.h"
#include "Solver/KavriPBDGpuSolver.h"

namespace
{
	// Thread groups needed for NumThreads, rounded up: with groups of 128, 128 threads take one
	// and 129 take two. Zero still gives one group, so a shader has to check its thread index
	// against the real count.
	int32 GroupsFor(const uint32 NumThreads)
	{
		return int32(FMath::Max<uint32>(1, (NumThreads + FKavriPBDShader::ThreadGroupSize - 1) / FKavriPBDShader::ThreadGroupSize));
	}
}

// Runs one thread per cluster. Parameters must come from the graph's allocator, because the graph
// reads them when the pass executes, after this call has returned.
void FKavriPBDGpuSolver::AddClusterFitPass(FRDGBuilder& GraphBuilder, FRDGEventName&& Name, FKavriPBDFleshParameters* Parameters, const uint32 NumClusters)
{
	FComputeShaderUtils::AddPass(GraphBuilder, MoveTemp(Name), TShaderMapRef<FKavriPBDFleshClusterFitCS>(GetGlobalShaderMap(GMaxRHIFeatureLevel)), Parameters,
		FIntVector(GroupsFor(NumClusters), 1, 1));
}

void FKavriPBDGpuSolver::StepFlesh(FRDGBuilder& GraphBuilder, const FKavriPBDStepInput& Input, const int32 SubstepIndex)
{
	if (NumFleshParticles == 0 || NumCharacters == 0)
	{
		return;
	}
	const uint32 P = uint32(NumFleshParticles);
	const uint32 C = uint32(NumClusters);
	// A cell size that is not positive would make every cell index infinite.
	const float CellSize = Input.FleshCellSize >= 0.1f ? Input.FleshCellSize : 0.1f;
	// What every pass of the chain shares, its views included: a view is only a buffer and a
	// format, so the passes read and write through the same ones.
	FKavriPBDFleshParameters Shared;
	{
		FKavriPBDFleshParameters* Parameters = &Shared;
		Parameters->bFirstStep = SubstepIndex == 0 ? 1u : 0u;
		Parameters->NumParticles = P;
		Parameters->NumClusters = C;
		Parameters->NumCharacters = uint32(NumCharacters);
		Parameters->NumWorldColliders = uint32(NumWorldColliders);
		// Works as a mask only when NumCells is a power of two: 1024 cells give 1023, which keeps
		// every hash in range and can reach every cell.
		Parameters->HashMask = FleshGrid.NumCells - 1;
		// Only the first substep carries the reset, so later ones do not wipe its result. The
		// pending flag is read here and not cleared.
		Parameters->bResetAll = (bFleshResetPending && SubstepIndex == 0) ? 1u : 0u;
		Parameters->Dt = Input.SubstepDeltaTime;
		// Must be the inverse of the CellSize given to AddGridSortPasses below; otherwise lookups
		// would hash positions to other cells than the sort did.
		Parameters->InvCellSize = 1.f / CellSize;
		Parameters->Damping = Input.FleshDamping;
		Parameters->ContactRestFilter = Input.ContactRestFilter;
		Parameters->SleepSpeed = Input.FleshSleepSpeed;
		Parameters->Gravity = Input.Gravity;
		FillGlobalDistanceFieldParameters(Input, *Parameters);
		Parameters->GDFBias = Input.GlobalDistanceFieldBias;
		Parameters->GDFFriction = Input.GlobalDistanceFieldFriction;
		Parameters->Characters = GraphBuilder.CreateSRV(CharactersBuffer);
		Parameters->Colliders = GraphBuilder.CreateSRV(CollidersBuffer);
		Parameters->Bones = GraphBuilder.CreateSRV(BonesBuffer);
		Parameters->MorphWeights = GraphBuilder.CreateSRV(MorphWeightsBuffer);
		Parameters->Rest = GraphBuilder.CreateSRV(FleshRest.Graph);
		Parameters->SkinIdx = GraphBuilder.CreateSRV(FleshSkinIdx.Graph);
		Parameters->SkinW = GraphBuilder.CreateSRV(FleshSkinW.Graph);
		Parameters->Params = GraphBuilder.CreateSRV(FleshParams.Graph);
		Parameters->Params2 = GraphBuilder.CreateSRV(FleshParams2.Graph);
		Parameters->Info = GraphBuilder.CreateSRV(FleshInfo.Graph);
		Parameters->Ignore = GraphBuilder.CreateSRV(FleshIgnore.Graph);
		Parameters->PCStart = GraphBuilder.CreateSRV(FleshPCStart.Graph);
		Parameters->PCCount = GraphBuilder.CreateSRV(FleshPCCount.Graph);
		Parameters->PCList = GraphBuilder.CreateSRV(FleshPCList.Graph);
		Parameters->MorphDeltas = GraphBuilder.CreateSRV(FleshMorphDeltas.Graph);
		Parameters->CPStart = GraphBuilder.CreateSRV(ClusterPStart.Graph);
		Parameters->CPCount = GraphBuilder.CreateSRV(ClusterPCount.Graph);
		Parameters->CPList = GraphBuilder.CreateSRV(ClusterPList.Graph);
		Parameters->ClusterParams = GraphBuilder.CreateSRV(ClusterParams.Graph);
		Parameters->ClusterParams2 = GraphBuilder.CreateSRV(ClusterParams2.Graph);
		// These views are made before the grid passes are added. That works because a view names a
		// buffer and holds no contents, as long as the sort fills these same buffers and does not
		// replace them.
		Parameters->GridCellStart = GraphBuilder.CreateSRV(FleshGrid.CellStart.Graph);
		Parameters->GridCellCount = GraphBuilder.CreateSRV(FleshGrid.CellCount.Graph);
		Parameters->GridSorted = GraphBuilder.CreateSRV(FleshGrid.Sorted.Graph);
		// Writable views are shared by successive passes; the graph puts a barrier between passes
		// that use them, so each sees what the one before it wrote.
		Parameters->Pos = GraphBuilder.CreateUAV(FleshPos.Graph);
		Parameters->Vel = GraphBuilder.CreateUAV(FleshVel.Graph);
		Parameters->Pred = GraphBuilder.CreateUAV(FleshPred.Graph);
		Parameters->MorphedRest = GraphBuilder.CreateUAV(FleshMorphedRest.Graph);
		Parameters->Target = GraphBuilder.CreateUAV(FleshTarget.Graph);
		Parameters->ClusterRest = GraphBuilder.CreateUAV(ClusterRest.Graph);
		Parameters->ClusterState = GraphBuilder.CreateUAV(ClusterState.Graph);
		Parameters->ClusterXform = GraphBuilder.CreateUAV(ClusterXform.Graph);
	}
	// Gives each pass its own copy in graph memory. Shared is a local that is gone by the time the
	// graph executes, and one common block could not hold a different Iteration and FitMode for
	// each pass.
	auto MakeFleshParameters = [&](const uint32 Iteration, const uint32 FitMode)
	{
		FKavriPBDFleshParameters* Parameters = GraphBuilder.AllocParameters<FKavriPBDFleshParameters>();
		*Parameters = Shared;
		Parameters->Iteration = Iteration;
		Parameters->FitMode = FitMode;
		return Parameters;
	};
	// The pointer argument only lets the compiler deduce ShaderType; callers pass null and it is
	// never read. One thread runs per particle.
	auto AddParticlePass = [&]<typename ShaderType>(ShaderType*, FRDGEventName Name, const uint32 Iteration)
	{
		FComputeShaderUtils::AddPass(GraphBuilder, MoveTemp(Name), TShaderMapRef<ShaderType>(GetGlobalShaderMap(GMaxRHIFeatureLevel)), MakeFleshParameters(Iteration, 0),
			FIntVector(GroupsFor(P), 1, 1));
	};

	AddParticlePass((FKavriPBDFleshSkinTargetsCS*)nullptr, RDG_EVENT_NAME("KavriPBD.Flesh.SkinTargets"), 0);
	FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("KavriPBD.Flesh.ClusterRest"), TShaderMapRef<FKavriPBDFleshClusterRestCS>(GetGlobalShaderMap(GMaxRHIFeatureLevel)),
		MakeFleshParameters(0, 0), FIntVector(GroupsFor(C), 1, 1));
	AddParticlePass((FKavriPBDFleshPredictCS*)nullptr, RDG_EVENT_NAME("KavriPBD.Flesh.Predict"), 0);
	// Sorted once per substep, after Predict, from the positions in FleshPred. The iterations
	// below do not sort again, so their lookups use the cells as they were at this point.
	AddGridSortPasses(GraphBuilder, FleshGrid, FleshPred.Graph, nullptr, nullptr, CellSize, nullptr, P);
	// At least one iteration runs even for a zero or negative setting, and 20 is cut to 8.
	const int32 NumIterations = FMath::Clamp(Input.FleshIterations, 1, 8);
	for (int32 Iteration = 0; Iteration < NumIterations; ++Iteration)
	{
		// The fit is repeated in every iteration and comes first, so that ShapeMatch follows a fit
		// made in the same iteration.
		AddClusterFitPass(GraphBuilder, RDG_EVENT_NAME("KavriPBD.Flesh.ClusterFit"), MakeFleshParameters(uint32(Iteration), 0), C);
		AddParticlePass((FKavriPBDFleshShapeMatchCS*)nullptr, RDG_EVENT_NAME("KavriPBD.Flesh.ShapeMatch"), uint32(Iteration));
		AddParticlePass((FKavriPBDFleshConstraintsCS*)nullptr, RDG_EVENT_NAME("KavriPBD.Flesh.Constraints"), uint32(Iteration));
	}
	AddParticlePass((FKavriPBDFleshVelocityCS*)nullptr, RDG_EVENT_NAME("KavriPBD.Flesh.Velocity"), 0);
	// Both closing fits come after Velocity and use the same shader and buffers as the fits in the
	// loop. FitMode alone tells them apart: 2 here, 1 for the last, 0 in the loop.
	AddClusterFitPass(GraphBuilder, RDG_EVENT_NAME("KavriPBD.Flesh.TargetFit"), MakeFleshParameters(0, 2), C);
	AddClusterFitPass(GraphBuilder, RDG_EVENT_NAME("KavriPBD.Flesh.FinalFit"), MakeFleshParameters(0, 1), C);
}
