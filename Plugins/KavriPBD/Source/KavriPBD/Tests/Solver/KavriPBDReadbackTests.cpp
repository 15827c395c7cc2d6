/*
 * Checks how settle events and debug snapshots travel from the GPU to the solver's two queues. A
 * step copies its results into a free slot of the three-slot ReadbackRing, and a later step polls
 * the pending slots and queues what has arrived, so a test needs a further step before it can
 * dequeue anything. The GRHI globals steer when a readback is ready and whether its lock yields
 * data.
 */
#include "KavriPBDSolverTestUtilities.h"

namespace
{
	// Particles resting on a floor that settle in their first substep, so every step has events.
	FKavriPBDStepInput MakeSettlingInput(const int32 NumParticles)
	{
		FKavriPBDStepInput Input = FKavriPBDSolverTest::MakeInput();
		for (FPBDFluidMaterial& Material : Input.Materials)
		{
			// No waiting time and a huge speed limit let a particle settle as soon as it touches
			// the floor.
			Material.SettleTime = 0.f;
			Material.SettleSpeed = 1.0e6f;
		}
		Input.Colliders.Add(FKavriPBDSolverTest::MakeFloor());
		Input.NumWorldColliders = 1;
		for (int32 Index = 0; Index < NumParticles; ++Index)
		{
			// Rows of 40, 2 apart: index 45 starts at (10, 2). The height of 0.1 is below the
			// resting height of about 0.36, so contact with the floor comes at once.
			Input.Emits.Add(FKavriPBDSolverTest::MakeEmit(FVector3f(float(Index % 40) * 2.f, float(Index / 40) * 2.f, 0.1f)));
		}
		return Input;
	}

	int32 NumCopies(const FRDGBuilder& GraphBuilder)
	{
		int32 Num = 0;
		for (const TUniquePtr<FRDGPass>& Pass : GraphBuilder.GetPasses())
		{
			Num += Pass->Name.Name.StartsWith(TEXT("EnqueueCopy(")) ? 1 : 0;
		}
		return Num;
	}
}

TEST_F(FKavriPBDSolverTest, EventsReachTheQueueAtTheNextStepsPollWithTheirStepsOrigin)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	FKavriPBDStepInput First = MakeSettlingInput(50);
	First.SimOrigin = FVector(10.0, 20.0, 30.0);
	RunStep(Solver, First);
	FKavriPBDSettleBatch Batch;
	EXPECT_FALSE(Solver.SettleQueue.Dequeue(Batch));

	FKavriPBDStepInput Second = MakeSettlingInput(0);
	// The origin changes between the steps, so a batch stamped with the origin at poll time would
	// show the wrong one.
	Second.SimOrigin = FVector(-5.0, 0.0, 0.0);
	RunStep(Solver, Second);
	ASSERT_TRUE(Solver.SettleQueue.Dequeue(Batch));
	EXPECT_EQ(Batch.Origin, First.SimOrigin);
	ASSERT_EQ(Batch.Events.Num(), 50);
	for (const FPBDSettleEvent& Event : Batch.Events)
	{
		EXPECT_NEAR(Event.Normal[2], 1.f, 1e-3f);
		EXPECT_NEAR(Event.Position[2], 0.36f, 0.05f);
		EXPECT_EQ(Event.OwnerSlot, -1.f);
	}
	// A particle settles once: the second step's events are its own (none).
	RunStep(Solver, Second);
	EXPECT_FALSE(Solver.SettleQueue.Dequeue(Batch));
	TSharedPtr<FKavriPBDDebugSnapshot, ESPMode::ThreadSafe> Snapshot;
	EXPECT_FALSE(Solver.DebugQueue.Dequeue(Snapshot));
}

TEST_F(FKavriPBDSolverTest, EventsBeyondTheMaximumAreCountedButNotRead)
{
	FKavriPBDSolverConfig Config = SmallConfig();
	Config.MaxSettleEventsPerFrame = 16;
	FKavriPBDGpuSolver Solver(Config);
	RunStep(Solver, MakeSettlingInput(100));
	// The counter runs on past the 16 events that are read, so its value has to be capped before
	// it is used as a number of events.
	EXPECT_EQ(ReadBuffer<uint32>(Solver.FluidEventCounter)[0], 100u);
	RunStep(Solver, MakeSettlingInput(0));
	FKavriPBDSettleBatch Batch;
	ASSERT_TRUE(Solver.SettleQueue.Dequeue(Batch));
	EXPECT_EQ(Batch.Events.Num(), 16);
}

TEST_F(FKavriPBDSolverTest, WithThreeSlotsPendingTheFourthStepIsNotReadBack)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	GRHIHoldGPUReadbacks = true;
	for (int32 Step = 0; Step < 3; ++Step)
	{
		FRDGBuilder GraphBuilder(CmdList());
		Solver.Step(GraphBuilder, MakeSettlingInput(Step == 0 ? 20 : 0));
		// Two copies a step, counter and events, and each step takes one slot. With all three
		// pending, the fourth step must skip its readback and not reuse a slot that is still in
		// flight.
		EXPECT_EQ(NumCopies(GraphBuilder), 2) << Step;
		GraphBuilder.Execute();
	}
	{
		FRDGBuilder GraphBuilder(CmdList());
		Solver.Step(GraphBuilder, MakeSettlingInput(0));
		EXPECT_EQ(NumCopies(GraphBuilder), 0);
		GraphBuilder.Execute();
	}
	FKavriPBDSettleBatch Batch;
	EXPECT_FALSE(Solver.SettleQueue.Dequeue(Batch));
	GRHIHoldGPUReadbacks = false;
	// The poll in this step drains all three slots, but a slot without events queues no batch.
	RunStep(Solver, MakeSettlingInput(0));
	// The first step's 20 events; the later steps found nothing new to settle.
	ASSERT_TRUE(Solver.SettleQueue.Dequeue(Batch));
	EXPECT_EQ(Batch.Events.Num(), 20);
	EXPECT_FALSE(Solver.SettleQueue.Dequeue(Batch));
}

TEST_F(FKavriPBDSolverTest, ASlotWaitsUntilItsCopiesAreReady)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	// The copies are ready only at the third poll: steps two and three find them unfinished, and
	// step four delivers.
	GRHIGPUReadbackLatencyPolls = 2;
	RunStep(Solver, MakeSettlingInput(5));
	FKavriPBDSettleBatch Batch;
	RunStep(Solver, MakeSettlingInput(0));
	EXPECT_FALSE(Solver.SettleQueue.Dequeue(Batch));
	RunStep(Solver, MakeSettlingInput(0));
	EXPECT_FALSE(Solver.SettleQueue.Dequeue(Batch));
	RunStep(Solver, MakeSettlingInput(0));
	ASSERT_TRUE(Solver.SettleQueue.Dequeue(Batch));
	EXPECT_EQ(Batch.Events.Num(), 5);
}

TEST_F(FKavriPBDSolverTest, TheDebugCopyWithoutFleshNeitherCopiesNorAwaitsTheFleshBuffers)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	FKavriPBDStepInput Input = MakeSettlingInput(30);
	Input.bDebugReadback = 1;
	FRDGBuilder GraphBuilder(CmdList());
	Solver.Step(GraphBuilder, Input);
	// The two event copies plus the step counters, fluid positions and fluid info for the
	// snapshot. Waiting for flesh copies that were never recorded would leave the slot pending for
	// good.
	EXPECT_EQ(NumCopies(GraphBuilder), 5);
	EXPECT_TRUE(FindPasses(GraphBuilder, TEXT("EnqueueCopy(KavriPBD.FleshPos)")).IsEmpty());
	EXPECT_TRUE(FindPasses(GraphBuilder, TEXT("EnqueueCopy(KavriPBD.ClusterXform)")).IsEmpty());
	GraphBuilder.Execute();
	RunStep(Solver, MakeSettlingInput(0));

	TSharedPtr<FKavriPBDDebugSnapshot, ESPMode::ThreadSafe> Snapshot;
	ASSERT_TRUE(Solver.DebugQueue.Dequeue(Snapshot));
	EXPECT_EQ(Snapshot->Counter0, 30u);
	// Word 1 is the free count the compaction found, before emission took 30 of them.
	EXPECT_EQ(Snapshot->Counter1, 1024u);
	EXPECT_EQ(Snapshot->FluidPos.Num(), 1024);
	EXPECT_EQ(Snapshot->FluidInfo.Num(), 1024);
	EXPECT_TRUE(Snapshot->FleshPos.IsEmpty());
	EXPECT_TRUE(Snapshot->ClusterXform.IsEmpty());
	int32 NumLiveInfo = 0;
	for (const uint32 Info : Snapshot->FluidInfo)
	{
		NumLiveInfo += (Info & KavriPBD::InfoLive) ? 1 : 0;
	}
	EXPECT_EQ(NumLiveInfo, 30);
	EXPECT_FALSE(Solver.DebugQueue.Dequeue(Snapshot));
}

TEST_F(FKavriPBDSolverTest, ALockThatYieldsNothingStillReleasesTheSlot)
{
	FKavriPBDGpuSolver Solver(SmallConfig());
	FKavriPBDStepInput Input = MakeSettlingInput(10);
	Input.bDebugReadback = 1;
	RunStep(Solver, Input);
	GRHIFailGPUReadbackLocks = true;
	RunStep(Solver, MakeSettlingInput(0));
	GRHIFailGPUReadbackLocks = false;
	FKavriPBDSettleBatch Batch;
	EXPECT_FALSE(Solver.SettleQueue.Dequeue(Batch));
	TSharedPtr<FKavriPBDDebugSnapshot, ESPMode::ThreadSafe> Snapshot;
	ASSERT_TRUE(Solver.DebugQueue.Dequeue(Snapshot));
	// The snapshot is still queued, only with empty arrays and zero counters, so a reader has to
	// expect one without data.
	EXPECT_TRUE(Snapshot->FluidPos.IsEmpty());
	EXPECT_EQ(Snapshot->Counter0, 0u);
	// Had the failed lock kept its slot pending, three such failures would use up the ring and end
	// all readbacks.
	EXPECT_FALSE(Solver.ReadbackRing[0]->bPending);
}
