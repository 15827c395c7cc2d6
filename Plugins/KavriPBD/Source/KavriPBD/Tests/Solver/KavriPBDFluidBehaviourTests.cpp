#include "KavriPBDSolverTestUtilities.h"
#include "Solver/KavriPBDFluidBlock.h"
#include "TestSkips.h"

#include <random>

namespace
{
	class FKavriPBDFluidBehaviourTest : public FKavriPBDSolverTest, public testing::WithParamInterface<uint32>
	{
	};
}

// A shower of particles over a floor never falls through it, and none dies before its lifetime.
TEST_P(FKavriPBDFluidBehaviourTest, ParticlesOverAPlaneStayAboveItUntilTheirLifetimeEnds)
{
	GRDGShuffleComputeSeed = GetParam();
	FKavriPBDGpuSolver Solver(SmallConfig());
	FKavriPBDStepInput Input = MakeInput();
	Input.Colliders.Add(MakeFloor());
	Input.NumWorldColliders = 1;
	std::mt19937 Random(3);
	std::uniform_real_distribution<float> Horizontal(-10.f, 10.f);
	std::uniform_real_distribution<float> Height(1.f, 30.f);
	std::uniform_real_distribution<float> Speed(-200.f, 200.f);
	constexpr int32 NumParticles = 400;
	constexpr float Lifetime = 1.5f;
	for (int32 Index = 0; Index < NumParticles; ++Index)
	{
		Input.Emits.Add(MakeEmit(FVector3f(Horizontal(Random), Horizontal(Random), Height(Random)), Lifetime, FVector3f(Speed(Random), Speed(Random), Speed(Random))));
	}
	const float Radius = 0.3f * Input.FluidRadius;
	for (int32 Step = 0; Step < 120; ++Step)
	{
		RunStep(Solver, Input);
		Input.Emits.Reset();
		// The lifetime runs out after 90 steps (1.5 s at 60 Hz, give or take the rounding of the
		// sum); the kill pass retires them the step after.
		if (Step < 89 || Step > 91)
		{
			ASSERT_EQ(NumLive(Solver), Step < 89 ? uint32(NumParticles) : 0u) << Step;
		}
		for (const FVector3f& Position : LivePositions(Solver))
		{
			ASSERT_GE(Position.Z, Radius - 1e-3f) << Step;
			ASSERT_TRUE(FMath::Abs(Position.X) < 1e4f && FMath::Abs(Position.Y) < 1e4f) << Step;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(InOrderAndShuffled, FKavriPBDFluidBehaviourTest, testing::Values(0u, 17u));

namespace
{
	// Sanitized and unoptimised builds run smaller blocks for a shorter time.
#if KAVRI_TEST_INSTRUMENTED || !defined(NDEBUG)
	constexpr int32 FullBlockSide = 8;
	constexpr int32 FullBlockSteps = 30;
	constexpr int32 SmallBlockSteps = 20;
	constexpr int32 IterationCounts[] = {1, 4};
#else
	constexpr int32 FullBlockSide = 16;
	constexpr int32 FullBlockSteps = 120;
	constexpr int32 SmallBlockSteps = 60;
	constexpr int32 IterationCounts[] = {1, 2, 4, 8};
#endif

	// The mean density error of a block at rest spacing in a box after Steps steps under gravity.
	// Epsilon is 0.01 instead of the solver's 100, set through the recorded parameters, so that each
	// iteration corrects nearly in full.
	double SettleBlock(const int32 Side, const int32 Iterations, const int32 Steps)
	{
		KavriPBD::FFluidBlock Block;
		Block.ParticlesPerSide = Side;
		FKavriPBDSolverConfig Config = FKavriPBDSolverTest::SmallConfig();
		Config.MaxFluidParticles = Side * Side * Side;
		Config.FluidGridCells = 4 * Config.MaxFluidParticles;
		Config.MaxEmitPerStep = Config.MaxFluidParticles;
		FKavriPBDGpuSolver Solver(Config);
		FKavriPBDStepInput Input = FKavriPBDSolverTest::MakeInput();
		Input.FluidRadius = Block.H;
		Input.RestDensity = ComputeFluidRestDensity(Block.H);
		Input.FluidIterations = Iterations;
		// At 60 Hz gravity moves a particle by 38% of its spacing in one step, more than a few
		// Jacobi iterations can take back from a 16-high column; six substeps a step keep it small.
		Input.NumSubsteps = 6;
		Input.SubstepDeltaTime = 1.f / 60.f / 6.f;
		Input.Colliders = Block.MakeBoxColliders();
		Input.NumWorldColliders = Input.Colliders.Num();
		Input.Emits = Block.MakeEmits();
		for (int32 Step = 0; Step < Steps; ++Step)
		{
			FRDGBuilder GraphBuilder(FKavriPBDSolverTest::CmdList());
			Solver.Step(GraphBuilder, Input);
			for (const FRDGPass* Pass : FKavriPBDSolverTest::FindPasses(GraphBuilder, TEXT("KavriPBD.Fluid.Lambda")))
			{
				const_cast<FKavriPBDFluidParameters*>(Pass->GetParameters<FKavriPBDFluidParameters>())->Epsilon = 0.01f;
			}
			GraphBuilder.Execute();
			Input.Emits.Reset();
		}
		EXPECT_EQ(FKavriPBDSolverTest::NumLive(Solver), uint32(Config.MaxFluidParticles));
		const KavriPBD::FDensityError Error = KavriPBD::MeasureDensityError(FKavriPBDSolverTest::LivePositions(Solver), Block.H, Input.RestDensity);
		EXPECT_GT(Error.NumParticles, Config.MaxFluidParticles / 20);
		return Error.Mean;
	}
}

// A 16-high block in a box for 2 s (smaller and shorter in slow builds): the density constraint holds it within 3% of its rest density.
TEST_F(FKavriPBDSolverTest, ABlockInABoxStaysNearlyIncompressible)
{
	const double Mean = SettleBlock(FullBlockSide, 4, FullBlockSteps);
	RecordProperty("MeanDensityError", TCHAR_TO_UTF8(*FString::Printf(TEXT("%.4f"), Mean)));
	EXPECT_LE(Mean, 0.03);
}

// The density error falls as the iterations go from 1 to 8 (a smaller block, for 1 s).
TEST_F(FKavriPBDSolverTest, MoreIterationsKeepABlockCloserToItsRestDensity)
{
	double Previous = 1.0e9;
	for (const int32 Iterations : IterationCounts)
	{
		const double Mean = SettleBlock(8, Iterations, SmallBlockSteps);
		EXPECT_LT(Mean, Previous) << Iterations;
		Previous = Mean;
	}
}

// A shower that emits, settles and dies back over a floor gives the same bits on every run on the
// scheduler's workers: the passes that append (the grid's ranks, the live and free lists, the
// settle events) run their groups in order, so the order in which the workers take the groups of
// the other passes shows nowhere.
namespace
{
	// Sanitized and unoptimised builds step the shower for a shorter time, and run it twice only.
#if KAVRI_TEST_INSTRUMENTED || !defined(NDEBUG)
	constexpr int32 ShowerSteps = 30;
	constexpr int32 ShowerRuns = 2;
#else
	constexpr int32 ShowerSteps = 60;
	constexpr int32 ShowerRuns = 4;
#endif
}

TEST_F(FKavriPBDSolverTest, AShowerGivesTheSameBitsOnEveryRunOnTheWorkers)
{
	const auto Run = []
	{
		FKavriPBDSolverConfig Config = SmallConfig();
		Config.MaxFluidParticles = 8192;
		Config.FluidGridCells = 32768;
		FKavriPBDGpuSolver Solver(Config);
		FKavriPBDStepInput Input = MakeInput();
		Input.Colliders.Add(MakeFloor());
		Input.NumWorldColliders = 1;
		// Settling in a quarter of a second, so that events come while particles still arrive.
		Input.Materials[0].SettleTime = 0.25f;
		std::mt19937 Random(11);
		std::uniform_real_distribution<float> Horizontal(-20.f, 20.f);
		std::uniform_real_distribution<float> Height(1.f, 10.f);
		std::uniform_real_distribution<float> Lifetime(0.2f, 1.f);
		int64 NumEvents = 0;
		for (int32 Step = 0; Step < ShowerSteps; ++Step)
		{
			Input.Emits.Reset();
			for (int32 Index = 0; Index < 120; ++Index)
			{
				Input.Emits.Add(MakeEmit(FVector3f(Horizontal(Random), Horizontal(Random), Height(Random)), Lifetime(Random)));
			}
			RunStep(Solver, Input);
			NumEvents += ReadBuffer<uint32>(Solver.FluidEventCounter)[0];
		}
		TArray<uint8> Bits;
		for (const FKavriPBDPooledBuffer* Buffer : {&Solver.FluidPos, &Solver.FluidVelA, &Solver.FluidVelB, &Solver.FluidInfo, &Solver.FluidActiveList, &Solver.FluidFreeList, &Solver.FluidEvents})
		{
			Bits.Append(ReadBuffer<uint8>(*Buffer));
		}
		return TPair<TArray<uint8>, int64>(MoveTemp(Bits), NumEvents);
	};
	const TPair<TArray<uint8>, int64> First = Run();
	EXPECT_GT(First.Value, 0);
	for (int32 Again = 1; Again < ShowerRuns; ++Again)
	{
		const TPair<TArray<uint8>, int64> Next = Run();
		EXPECT_EQ(Next.Value, First.Value) << Again;
		EXPECT_TRUE(Next.Key == First.Key) << Again;
	}
}
