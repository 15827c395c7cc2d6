/*
 * Checks the fluid half of the solver on two levels: what a step records into the render graph,
 * read from the passes' parameters and group counts, and what the executed step leaves in the
 * buffers, read back afterwards. Each test builds its own solver, so pool contents and the current
 * velocity buffer never carry over between tests. The expected numbers rest on the small
 * configuration's limits, a pool of 1024 particles and 2048 emits a substep.
 */
#include "KavriPBDSolverTestUtilities.h"

#include <random>

namespace
{
	// Fills x first, then y, then z, with 32 x 32 = 1024 records to a layer: index 33 lands at
	// (1.5, 1.5, 5) and index 1024 starts the next layer at height 6.5. Zero gives an empty array.
	TArray<FPBDEmit> MakeEmits(const int32 Num, const float Lifetime = 5.f)
	{
		TArray<FPBDEmit> Emits;
		for (int32 Index = 0; Index < Num; ++Index)
		{
			// A loose lattice, two rest distances apart, so the particles barely interact.
			FPBDEmit& Emit = Emits.AddDefaulted_GetRef();
			Emit.Position[0] = float(Index % 32) * 1.5f;
			Emit.Position[1] = float((Index / 32) % 32) * 1.5f;
			Emit.Position[2] = 5.f + float(Index / 1024) * 1.5f;
			Emit.Lifetime = Lifetime;
		}
		return Emits;
	}
}

// The bounds of an even split are rounded down: 5000 over three substeps cuts at 1666 and 3333,
// giving 1666, 1667 and 1667 records. Over two substeps the budget allows 4096, and the second
// slice starts at 2048 rather than 2500, so the records lost are the last ones.
TEST_F(FKavriPBDSolverTest, EmitsAreSlicedEvenlyOverTheSubstepsWithinTheBudget)
{
	const struct
	{
		int32 NumSubsteps;
		int32 NumRecords;
		TArray<TPair<uint32, uint32>> Slices; // offset, count of each emitting substep
	} Cases[] = {
		{3, 5000, {{0, 1666}, {1666, 1667}, {3333, 1667}}},
		{2, 5000, {{0, 2048}, {2048, 2048}}}, // the last 904 are dropped
		{1, 0, {}},
		{0, 10, {{0, 10}}},                    // zero substeps slice as one (and the step runs none)
	};
	for (const auto& Case : Cases)
	{
		FKavriPBDGpuSolver Solver(SmallConfig());
		FKavriPBDStepInput Input = MakeInput();
		Input.NumSubsteps = Case.NumSubsteps;
		// Default records will do, as this test only inspects the recorded passes and does not
		// execute the graph.
		Input.Emits.SetNum(Case.NumRecords);
		FRDGBuilder GraphBuilder(CmdList());
		// StepFluid is called directly here instead of through Step, so the frame's data has to be
		// uploaded first.
		Solver.UploadFrame(GraphBuilder, Input);
		for (int32 Substep = 0; Substep < FMath::Max(Case.NumSubsteps, 1); ++Substep)
		{
			Solver.StepFluid(GraphBuilder, Input, Substep);
		}
		const TArray<const FRDGPass*> Emits = FindPasses(GraphBuilder, TEXT("KavriPBD.Fluid.Emit"));
		// Without records no emit pass is expected at all, rather than one with zero groups. The
		// assertion also guards the indexing of Slices below.
		ASSERT_EQ(Emits.Num(), Case.Slices.Num()) << Case.NumSubsteps << " " << Case.NumRecords;
		for (int32 Index = 0; Index < Emits.Num(); ++Index)
		{
			const FKavriPBDFluidParameters* Parameters = Emits[Index]->GetParameters<FKavriPBDFluidParameters>();
			EXPECT_EQ(Parameters->EmitOffset, Case.Slices[Index].Key);
			EXPECT_EQ(Parameters->NumEmit, Case.Slices[Index].Value);
			// Groups of 128 records, rounded up: 1666 records need 14 groups, since 13 would cover
			// only 1664.
			EXPECT_EQ(Emits[Index]->GroupCount.X, int32((Case.Slices[Index].Value + 127) / 128));
		}
	}
}

TEST_F(FKavriPBDSolverTest, MoreThanSixteenSubstepsStillEmitEveryRecordWithinTheBudget)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	FKavriPBDStepInput Input = MakeInput();
	Input.NumSubsteps = 20;
	Input.Emits = MakeEmits(1000);
	FRDGBuilder GraphBuilder(CmdList());
	Solver.Step(GraphBuilder, Input);
	uint32 Emitted = 0;
	for (const FRDGPass* Pass : FindPasses(GraphBuilder, TEXT("KavriPBD.Fluid.Emit")))
	{
		Emitted += Pass->GetParameters<FKavriPBDFluidParameters>()->NumEmit;
	}
	// The step runs 16 of the 20 substeps asked for, so the slices must be cut by the 16 that run.
	// Cut by 20, they would hold 50 records each and emit only 800 of the 1000.
	EXPECT_EQ(FindPasses(GraphBuilder, TEXT("KavriPBD.Fluid.KillCompact")).Num(), 16);
	EXPECT_EQ(Emitted, 1000u);
	GraphBuilder.Execute();
	EXPECT_EQ(NumLive(Solver), 1000u);
}

TEST_F(FKavriPBDSolverTest, WithNoFreeSlotNothingIsEmittedAndTheCountersStayWithinThePool)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	FKavriPBDStepInput Input = MakeInput();
	// Exactly fills the pool in one step, so the next step finds no free slot.
	Input.Emits = MakeEmits(1024);
	RunStep(Solver, Input);
	ASSERT_EQ(NumLive(Solver), 1024u);
	const TArray<FVector4f> Before = ReadBuffer<FVector4f>(Solver.FluidPos);

	Input.Emits = MakeEmits(700);
	for (FPBDEmit& Emit : Input.Emits)
	{
		// The height marks the second batch: the first one starts at height 5, so a live particle
		// above 100 could only come from these records.
		Emit.Position[2] = 500.f;
	}
	RunStep(Solver, Input);
	const TArray<uint32> Counters = ReadBuffer<uint32>(Solver.FluidStepCounters);
	EXPECT_EQ(Counters[0], 1024u);
	// Counter 1 holds the free slots: none with the pool full, and all 1024 again once the fluid
	// is cleared, as a later test checks.
	EXPECT_EQ(Counters[1], 0u);
	EXPECT_EQ(Counters[2], 0u);
	for (const FVector3f& Position : LivePositions(Solver))
	{
		EXPECT_LT(Position.Z, 100.f);
	}
}

TEST_F(FKavriPBDSolverTest, IndirectArgumentsFollowTheLiveCountAndVelocitiesSwapEachSubstep)
{
	// Counts on both sides of a group boundary: 128 particles fill one group, 129 need two and 300
	// need three, while 0 must give zero groups with Y and Z still 1.
	for (const int32 NumParticles : {0, 1, 128, 129, 300})
	{
		FKavriPBDGpuSolver Solver(SmallConfig());
		FKavriPBDStepInput Input = MakeInput();
		// An odd number, so that the swaps end on the other velocity buffer; after two substeps
		// the current one would be A again.
		Input.NumSubsteps = 3;
		Input.Emits = MakeEmits(NumParticles);
		FRDGBuilder GraphBuilder(CmdList());
		Solver.Step(GraphBuilder, Input);
		GraphBuilder.Execute();
		EXPECT_EQ(NumLive(Solver), uint32(NumParticles));
		const TArray<uint32> Args = ReadBuffer<uint32>(Solver.FluidIndirectArgs);
		EXPECT_EQ(Args, (TArray<uint32>{uint32((NumParticles + 127) / 128), 1u, 1u})) << NumParticles;
		for (const FRDGPass* Pass : FindPasses(GraphBuilder, TEXT("KavriPBD.Fluid.Predict")))
		{
			EXPECT_TRUE(Pass->GetParameters<FKavriPBDFluidParameters>()->IndirectArgs);
			// A buffer cannot be read as indirect arguments and be writable in the same pass, so
			// the passes that consume it must leave the UAV unset.
			EXPECT_EQ(Pass->GetParameters<FKavriPBDFluidParameters>()->IndirectArgsUAV, nullptr);
		}
		EXPECT_EQ(FindPasses(GraphBuilder, TEXT("KavriPBD.Fluid.IndirectArgs"))[0]->GetParameters<FKavriPBDFluidParameters>()->IndirectArgsUAV->Format, PF_R32_UINT);
		// Three substeps: A, B, A, B; the consumers' view follows.
		EXPECT_TRUE(Solver.bVelocityBIsCurrent);
		// An executed graph takes no further work, so the view is requested through a new builder.
		FRDGBuilder ViewGraph(CmdList());
		EXPECT_EQ(Solver.GetFluidBuffers(ViewGraph).Vel, Solver.FluidVelB.Graph);
	}
}

TEST_F(FKavriPBDSolverTest, ClearingTheFluidEmptiesTheActiveListInTheFirstSubstep)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	FKavriPBDStepInput Input = MakeInput();
	Input.Emits = MakeEmits(200);
	RunStep(Solver, Input);
	ASSERT_EQ(NumLive(Solver), 200u);

	// Without this the step would upload the same 200 records again and refill the pool after
	// clearing it.
	Input.Emits.Reset();
	Input.bClearFluid = 1;
	Input.NumSubsteps = 2;
	FRDGBuilder GraphBuilder(CmdList());
	Solver.Step(GraphBuilder, Input);
	const TArray<const FRDGPass*> Kills = FindPasses(GraphBuilder, TEXT("KavriPBD.Fluid.KillCompact"));
	ASSERT_EQ(Kills.Num(), 2);
	// Only the first substep may reset; a reset in a later one would also wipe whatever the
	// earlier substeps had emitted.
	EXPECT_EQ(Kills[0]->GetParameters<FKavriPBDFluidParameters>()->bResetAll, 1u);
	EXPECT_EQ(Kills[1]->GetParameters<FKavriPBDFluidParameters>()->bResetAll, 0u);
	GraphBuilder.Execute();
	EXPECT_EQ(NumLive(Solver), 0u);
	EXPECT_EQ(ReadBuffer<uint32>(Solver.FluidStepCounters)[1], 1024u);
	EXPECT_TRUE(LivePositions(Solver).IsEmpty());
}

TEST_F(FKavriPBDSolverTest, IterationCountsAreClampedAndTheConstantsFollowTheRadius)
{
	// Counts are held to 1 to 8, so zero and negative requests still run one iteration.
	for (const auto& [Iterations, Expected] : {std::pair<int32, int32>{0, 1}, {-3, 1}, {3, 3}, {8, 8}, {12, 8}})
	{
		FKavriPBDGpuSolver Solver(SmallConfig());
		FKavriPBDStepInput Input = MakeInput();
		Input.FluidIterations = Iterations;
		Input.FluidRadius = 2.f;
		Input.SCorrDq = 0.2f;
		FRDGBuilder GraphBuilder(CmdList());
		Solver.Step(GraphBuilder, Input);
		const TArray<const FRDGPass*> Lambdas = FindPasses(GraphBuilder, TEXT("KavriPBD.Fluid.Lambda"));
		EXPECT_EQ(Lambdas.Num(), Expected) << Iterations;
		EXPECT_EQ(FindPasses(GraphBuilder, TEXT("KavriPBD.Fluid.ApplyCollide")).Num(), Expected);
		const FKavriPBDFluidParameters* Parameters = Lambdas[0]->GetParameters<FKavriPBDFluidParameters>();
		// The reciprocal of the poly6 kernel 315 / (64 pi h^9) * (h^2 - r^2)^3 at r = 0.2 * h.
		// With h = 2 that makes h^9 = 512 and r^2 = 0.16, and the result is about 5.77.
		const float Expect = 1.f / (315.f / (201.06194f * 512.f) * std::pow(4.f - 0.16f, 3.f));
		EXPECT_NEAR(Parameters->SCorrDqW, Expect, Expect * 1e-5f);
		EXPECT_FLOAT_EQ(Parameters->H, 2.f);
		// Both lengths scale with the radius of 2: the particle radius is 0.3 of it and the rest
		// distance twice that, 0.6 and 1.2.
		EXPECT_FLOAT_EQ(Parameters->ParticleRadius, 0.6f);
		EXPECT_FLOAT_EQ(Parameters->RestDistance, 1.2f);
		EXPECT_FLOAT_EQ(Parameters->Epsilon, 100.f);
	}
}

TEST_F(FKavriPBDSolverTest, ARadiusBelowATenthAndATinyRestDensityAreRaised)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	FKavriPBDStepInput Input = MakeInput();
	Input.FluidRadius = 0.f;
	Input.RestDensity = 0.f;
	// At this distance the kernel vanishes and its reciprocal would divide by zero; the expected
	// constant is 0 instead.
	Input.SCorrDq = 1.f; // W(h) = 0
	FRDGBuilder GraphBuilder(CmdList());
	Solver.Step(GraphBuilder, Input);
	const FKavriPBDFluidParameters* Parameters = FindPasses(GraphBuilder, TEXT("KavriPBD.Fluid.Lambda"))[0]->GetParameters<FKavriPBDFluidParameters>();
	EXPECT_FLOAT_EQ(Parameters->H, 0.1f);
	EXPECT_FLOAT_EQ(Parameters->InvCellSize, 10.f);
	// A density of 0 is raised to 1e-6 before it is inverted, which keeps the reciprocal finite.
	EXPECT_FLOAT_EQ(Parameters->InvRestDensity, 1000000.f);
	EXPECT_EQ(Parameters->SCorrDqW, 0.f);
}
