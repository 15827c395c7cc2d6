/*
 * Records the passes of one fluid substep into the render graph: it drops dead particles, emits a
 * slice of new ones, sizes the later dispatches, predicts, sorts the neighbour grid, iterates the
 * density solve, then updates velocities and settles. The passes work on the same pooled buffers,
 * so their order is the data flow. The Graph references must already be registered in this same
 * graph, which UploadFrame does before the substeps run.
 */
#include "RenderGraphUtils.h"
#include "Shaders/KavriPBDShaderCommon.h"
#include "Shaders/KavriPBDShaders.h"
#include "Solver/KavriPBDGpuSolver.h"

void FKavriPBDGpuSolver::StepFluid(FRDGBuilder& GraphBuilder, const FKavriPBDStepInput& Input, const int32 SubstepIndex)
{
	const uint32 N = uint32(Config.MaxFluidParticles);
	const float H = FMath::Max(0.1f, Input.FluidRadius);
	// The emits are sliced over the substeps that run, at most 16 a step: slicing over more would
	// leave the later slices, which emitters have already spent, unemitted.
	const int64 S = FMath::Min(FMath::Max(Input.NumSubsteps, 1), KavriPBD::MaxSubstepsPerStep);
	// Slices meet without gaps because each offset equals the previous end: 10 emits over 4
	// substeps give offsets 0, 2, 5, 7 and counts 2, 3, 2, 3. Emits beyond MaxEmitPerStep times
	// the substeps are not reached. The 64-bit type keeps large products from overflowing.
	const int64 E = FMath::Min(int64(Config.MaxEmitPerStep) * S, int64(Input.Emits.Num()));
	const uint32 EmitOffset = uint32(E * SubstepIndex / S);
	const uint32 NumEmit = uint32(FMath::Max<int64>(0, E * (SubstepIndex + 1) / S - EmitOffset));
	bool bAnyVorticity = false;
	for (const FPBDFluidMaterial& Material : Input.Materials)
	{
		bAnyVorticity |= Material.Vorticity > 0.f;
	}
	// The kernel value at the reference distance is inverted once here for the shaders; where it
	// is practically 0 the factor becomes 0 instead of infinity.
	const float Poly6AtDq = KavriPBD::Poly6(FMath::Square(Input.SCorrDq * H), H * H, KavriPBD::GetPoly6Coefficient(H));
	const float SCorrDqW = Poly6AtDq > 1e-12f ? 1.f / Poly6AtDq : 0.f;

	const FRDGBufferRef IndirectArgs = FluidIndirectArgs.Graph;
	// Each pass gets its own parameters, filled when it is recorded, so a pass added after the
	// velocity flip sees Vel and VelOut swapped.
	auto MakeFluidParameters = [&](const bool bIndirect)
	{
		FKavriPBDFluidParameters* P = GraphBuilder.AllocParameters<FKavriPBDFluidParameters>();
		P->MaxParticles = N;
		P->NumEmit = NumEmit;
		P->EmitOffset = EmitOffset;
		P->NumCharacters = uint32(NumCharacters);
		P->NumWorldColliders = uint32(NumWorldColliders);
		P->MaxEvents = uint32(Config.MaxSettleEventsPerFrame);
		P->NumFleshParticles = uint32(NumFleshParticles);
		// Clearing in a later substep would also wipe what the earlier slices emitted.
		P->bResetAll = (Input.bClearFluid && SubstepIndex == 0) ? 1u : 0u;
		P->Dt = Input.SubstepDeltaTime;
		P->H = H;
		P->InvCellSize = 1.f / H;
		// Masking needs a power-of-two cell count, which SanitizeGridCells provides: 1024 cells
		// give the mask 1023.
		P->HashMask = FluidGrid.NumCells - 1;
		P->RestDensity = Input.RestDensity;
		P->InvRestDensity = 1.f / FMath::Max(0.000001f, Input.RestDensity);
		P->ParticleRadius = 0.3f * H;
		P->RestDistance = 0.6f * H;
		P->Epsilon = 100.f;
		P->SCorrK = Input.SCorrK;
		P->SCorrN = Input.SCorrN;
		P->SCorrDqW = SCorrDqW;
		P->KillZ = Input.KillPlaneZ;
		P->MaxSpeed = Input.FluidMaxSpeed;
		P->Gravity = Input.Gravity;
		// Uses the same floor as AddGridSortPasses, so the lookup scale agrees with a grid sorted
		// at this cell size; a NaN also ends up at 0.1.
		P->FleshInvCellSize = 1.f / (Input.FleshCellSize >= 0.1f ? Input.FleshCellSize : 0.1f);
		P->FleshHashMask = FleshGrid.NumCells - 1;
		FillGlobalDistanceFieldParameters(Input, *P);
		P->GDFBias = Input.GlobalDistanceFieldBias;
		P->GDFFriction = Input.GlobalDistanceFieldFriction;
		P->Characters = GraphBuilder.CreateSRV(CharactersBuffer);
		P->Colliders = GraphBuilder.CreateSRV(CollidersBuffer);
		P->Emits = GraphBuilder.CreateSRV(EmitsBuffer);
		P->Materials = GraphBuilder.CreateSRV(MaterialsBuffer);
		P->GridCellStart = GraphBuilder.CreateSRV(FluidGrid.CellStart.Graph);
		P->GridCellCount = GraphBuilder.CreateSRV(FluidGrid.CellCount.Graph);
		P->GridSorted = GraphBuilder.CreateSRV(FluidGrid.Sorted.Graph);
		P->FleshPos = GraphBuilder.CreateSRV(FleshPos.Graph);
		P->FleshRest = GraphBuilder.CreateSRV(FleshRest.Graph);
		P->FleshGridCellStart = GraphBuilder.CreateSRV(FleshGrid.CellStart.Graph);
		P->FleshGridCellCount = GraphBuilder.CreateSRV(FleshGrid.CellCount.Graph);
		P->FleshGridSorted = GraphBuilder.CreateSRV(FleshGrid.Sorted.Graph);
		P->Pos = GraphBuilder.CreateUAV(FluidPos.Graph);
		P->Vel = GraphBuilder.CreateUAV(GetFluidVelocity(false).Graph);
		P->VelOut = GraphBuilder.CreateUAV(GetFluidVelocity(true).Graph);
		P->Pred = GraphBuilder.CreateUAV(FluidPred.Graph);
		P->Delta = GraphBuilder.CreateUAV(FluidDelta.Graph);
		P->Omega = GraphBuilder.CreateUAV(FluidOmega.Graph);
		P->Lambda = GraphBuilder.CreateUAV(FluidLambda.Graph);
		P->Info = GraphBuilder.CreateUAV(FluidInfo.Graph);
		P->ActiveList = GraphBuilder.CreateUAV(FluidActiveList.Graph);
		P->FreeList = GraphBuilder.CreateUAV(FluidFreeList.Graph);
		P->StepCounters = GraphBuilder.CreateUAV(FluidStepCounters.Graph);
		P->EventCounter = GraphBuilder.CreateUAV(FluidEventCounter.Graph);
		P->Events = GraphBuilder.CreateUAV(FluidEvents.Graph);
		// A buffer cannot be dispatch arguments and writable in the same pass, so only one of the
		// two is bound.
		if (bIndirect)
		{
			P->IndirectArgs = FRDGBufferAccess(IndirectArgs, ERHIAccess::IndirectArgs);
		}
		else
		{
			P->IndirectArgsUAV = GraphBuilder.CreateUAV(IndirectArgs, PF_R32_UINT);
		}
		return P;
	};
	// The null pointer only carries the shader type for template deduction and is not read.
	auto AddDirect = [&]<typename ShaderType>(ShaderType*, FRDGEventName Name, const uint32 NumThreads)
	{
		const int32 Groups = int32(FMath::Max<uint32>(1, (NumThreads + FKavriPBDShader::ThreadGroupSize - 1) / FKavriPBDShader::ThreadGroupSize));
		FComputeShaderUtils::AddPass(GraphBuilder, MoveTemp(Name), TShaderMapRef<ShaderType>(GetGlobalShaderMap(GMaxRHIFeatureLevel)), MakeFluidParameters(false),
			FIntVector(Groups, 1, 1));
	};
	auto AddIndirect = [&]<typename ShaderType>(ShaderType*, FRDGEventName Name)
	{
		FComputeShaderUtils::AddPass(GraphBuilder, MoveTemp(Name), TShaderMapRef<ShaderType>(GetGlobalShaderMap(GMaxRHIFeatureLevel)), MakeFluidParameters(true),
			IndirectArgs, 0);
	};

	// The counters start over in each substep; the grid sort below takes its item count from them.
	AddClearUAVPass(GraphBuilder, GraphBuilder.CreateUAV(FluidStepCounters.Graph), 0);
	AddDirect((FKavriPBDFluidKillCompactCS*)nullptr, RDG_EVENT_NAME("KavriPBD.Fluid.KillCompact"), N);
	if (NumEmit > 0)
	{
		// A dispatch has at least one group, so an empty slice has to skip the pass altogether.
		AddDirect((FKavriPBDFluidEmitCS*)nullptr, RDG_EVENT_NAME("KavriPBD.Fluid.Emit"), NumEmit);
	}
	// Has to follow both killing and emitting and precede the first indirect pass, whose group
	// count it writes.
	AddDirect((FKavriPBDFluidIndirectArgsCS*)nullptr, RDG_EVENT_NAME("KavriPBD.Fluid.IndirectArgs"), 1);
	AddIndirect((FKavriPBDFluidPredictCS*)nullptr, RDG_EVENT_NAME("KavriPBD.Fluid.Predict"));
	// Sorted once from the predicted positions; every iteration below is bound to this same grid.
	AddGridSortPasses(GraphBuilder, FluidGrid, FluidPred.Graph, FluidActiveList.Graph, FluidStepCounters.Graph, H, IndirectArgs, N);
	const int32 NumIterations = FMath::Clamp(Input.FluidIterations, 1, 8);
	for (int32 Iteration = 0; Iteration < NumIterations; ++Iteration)
	{
		AddIndirect((FKavriPBDFluidLambdaCS*)nullptr, RDG_EVENT_NAME("KavriPBD.Fluid.Lambda"));
		AddIndirect((FKavriPBDFluidDeltaCS*)nullptr, RDG_EVENT_NAME("KavriPBD.Fluid.Delta"));
		AddIndirect((FKavriPBDFluidApplyCollideCS*)nullptr, RDG_EVENT_NAME("KavriPBD.Fluid.ApplyCollide"));
	}
	AddIndirect((FKavriPBDFluidVelocityCS*)nullptr, RDG_EVENT_NAME("KavriPBD.Fluid.Velocity"));
	if (bAnyVorticity)
	{
		AddIndirect((FKavriPBDFluidVorticityCS*)nullptr, RDG_EVENT_NAME("KavriPBD.Fluid.Vorticity"));
	}
	AddIndirect((FKavriPBDFluidViscosityCS*)nullptr, RDG_EVENT_NAME("KavriPBD.Fluid.Viscosity"));
	// The viscosity's output becomes current; the settle pass reads it as Vel.
	bVelocityBIsCurrent = !bVelocityBIsCurrent;
	AddIndirect((FKavriPBDFluidSettleCS*)nullptr, RDG_EVENT_NAME("KavriPBD.Fluid.Settle"));
}
