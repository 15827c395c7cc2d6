/*
 * Takes FVoxelState through its life: creation starts background computing, repeated UpdateStatus
 * calls on the game thread bring it to completion, and Render finishes it. States in a chain share
 * one invalidation counter, and a later state loads subsystem data from a completed earlier one.
 * Several tests hook a probe callback into the computing and hold it with atomics, so that a
 * change, a release or a progress reading falls at a known moment. Diagnostics variables and the
 * command line are global, so scopes restore them.
 */
#include "World/VoxelState.h"
#include "Collision/VoxelInvokerCollisionSubsystem.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "Startup/DizedDiagnostics.h"
#include "HAL/PlatformProcess.h"
#include "Layers/VoxelLayers.h"
#include "Misc/CommandLine.h"
#include "Navigation/VoxelNavigationSubsystem.h"
#include "Render/VoxelRenderSubsystem.h"
#include "RHIGlobals.h"
#include "Scatter/VoxelScatterSubsystem.h"
#include "Tasks/VoxelFuture.h"
#include "TestGameThread.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldConfig.h"
#include "World/VoxelWorldRuntime.h"
#include "World/VoxelWorldTestTypes.h"
#include "World/VoxelWorldActorTest.h"
#include "World/VoxelWorldTestEngine.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
	class VoxelStateTest : public FVoxelWorldActorTest
	{
	protected:
		void SetUp() override
		{
			FVoxelWorldActorTest::SetUp();
			Config = MakeShared<const FVoxelWorldConfig>(*World, *Actor);
		}
		// Without Previous the state starts a chain of its own; with it, the new state shares the
		// counter and takes over the subsystem data. Previous should be complete by then.
		TSharedRef<FVoxelState> MakeState(const TSharedPtr<FVoxelState>& Previous = nullptr) const
		{
			return MakeShared<FVoxelState>(Config.ToSharedRef(), FVoxelLayers::Empty(), Previous);
		}
		// Completion shows only through UpdateStatus, so it is called on every pump. ASSERT_TRUE
		// returns from this helper alone: after a failure the calling test still goes on.
		static void WaitComplete(FVoxelState& State)
		{
			ASSERT_TRUE(FTestGameThread::PumpUntil([&] { State.UpdateStatus(); return State.IsComplete(); }));
		}

		TSharedPtr<const FVoxelWorldConfig> Config;
	};
}

TEST_F(VoxelStateTest, StatesCountUpAndShareTheirChainsCounter)
{
	const TSharedRef<FVoxelState> First = MakeState();
	EXPECT_FALSE(First->bHasPreviousState);
	EXPECT_EQ(First->InvalidationCounter->load(), 0);
	EXPECT_EQ(First->InvalidationCounterAtCreation, 0);
	EXPECT_EQ(First->Name, FName(*FString::Printf(TEXT("Dized State %d"), First->Index)));
	EXPECT_EQ(First->GetProgress(), 0.0f);
	EXPECT_TRUE(First->IsInitialized());

	// Stands in for a change that arrives after First was created. First remembers 0 and now sees
	// 1, so it is invalidated; Second is created at 1 and is still current.
	First->InvalidationCounter->fetch_add(1);
	WaitComplete(*First);
	const TSharedRef<FVoxelState> Second = MakeState(First);
	EXPECT_EQ(Second->Index, First->Index + 1);
	EXPECT_TRUE(Second->bHasPreviousState);
	EXPECT_EQ(Second->InvalidationCounter, First->InvalidationCounter);
	EXPECT_EQ(Second->InvalidationCounterAtCreation, 1);
	EXPECT_TRUE(First->IsInvalidated());
	EXPECT_FALSE(Second->IsInvalidated());
}

TEST_F(VoxelStateTest, NullRenderingKeepsOnlyTheSubsystemsNeededWithoutIt)
{
	// Rendering switched off for now (the headless default) is no null renderer: the chunks are
	// meshed all the same.
	ASSERT_FALSE(IsRenderingEnabled());
	EXPECT_FALSE(FVoxelState::ShouldRenderNothing(World));
	EXPECT_NE(MakeState()->FindSubsystem<FVoxelRenderSubsystem>(), nullptr);

	// A process started with "-nullrhi" can never render.
	struct FCommandLineScope
	{
		// Initialized before the constructor body runs, so it holds the command line without the
		// added switch. The destructor puts it back, or later tests in this process would also
		// count as unable to render.
		const FString Previous = FCommandLine::Get();
		FCommandLineScope()
		{
			FCommandLine::Set(*(Previous + TEXT(" -nullrhi")));
		}
		~FCommandLineScope()
		{
			FCommandLine::Set(*Previous);
		}
	} NullRenderer;
	ASSERT_TRUE(FVoxelState::ShouldRenderNothing(World));
	const TSharedRef<FVoxelState> State = MakeState();
	EXPECT_EQ(State->FindSubsystem<FVoxelRenderSubsystem>(), nullptr);
	EXPECT_NE(State->FindSubsystem<FVoxelInvokerCollisionSubsystem>(), nullptr);
	EXPECT_NE(State->FindSubsystem<FVoxelNavigationSubsystem>(), nullptr);
	EXPECT_NE(State->FindSubsystem<FVoxelScatterSubsystem>(), nullptr);
	for (const TPair<UScriptStruct*, FVoxelSubsystem*>& Pair : State->GetSubsystems())
	{
		EXPECT_EQ(Pair.Value->State, &State.Get());
		EXPECT_EQ(Pair.Value->Internal_GetMacroName(), TEXT("GENERATED_VOXEL_SUBSYSTEM_BODY"));
	}
}

TEST_F(VoxelStateTest, IdleStateIsCompleteAndRendersToFullProgress)
{
	const TSharedRef<FVoxelState> State = MakeState();
	WaitComplete(*State);
	// Not initialized: only handed to the subsystems' Render.
	FVoxelWorldRuntime Runtime(*Actor);
	int32 NumRendered = 0;
	// Bound before Render, so that its single broadcast is counted.
	State->OnRendered.AddLambda([&] { ++NumRendered; });
	State->Render(Runtime);
	EXPECT_TRUE(State->IsRendered());
	EXPECT_EQ(State->GetProgress(), 1.0f);
	// The task context is gone once the state has rendered, so callers must expect null from then
	// on.
	EXPECT_EQ(State->GetTaskContext(), nullptr);
	EXPECT_EQ(NumRendered, 1);
}

TEST_F(VoxelStateTest, ProgressNeverFalls)
{
	// Lets the tasks finish one by one: task Index waits while Gate <= Index, so Gate = 1 frees
	// only task 0 and Gate = 4 frees them all.
	std::atomic<int32> Gate{0};
	std::atomic<int32> NumDone{0};
	const FVoxelWorldTestProbeScope Probe([&](FVoxelWorldTestProbeSubsystem&)
	{
		for (int32 Index = 0; Index < 4; ++Index)
		{
			Dized::AsyncTask(EVoxelTaskThread::Background, [&, Index]
			{
				while (Gate.load() <= Index)
				{
					FPlatformProcess::Sleep(0.0005f);
				}
				++NumDone;
			});
		}
	});
	const TSharedRef<FVoxelState> State = MakeState();
	// The first progress reading has to wait until all four tasks have been counted; before that
	// there would be no stable value to compare with.
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { State->UpdateStatus(); return State->GetMaxPendingTasks() >= 4; }));

	float Last = State->GetProgress();
	for (int32 Step = 1; Step <= 4; ++Step)
	{
		Gate = Step;
		ASSERT_TRUE(FTestGameThread::PumpUntil([&] { return NumDone.load() >= Step; }));
		// The added task waits for Gate to reach 4, so it is still pending when progress is read
		// in steps 2 and 3. The last step frees it, which lets WaitComplete below succeed.
		if (Step == 2)
		{
			// New work after some finished: the fraction drops, the progress does not.
			State->GetTaskContext()->Dispatch(EVoxelTaskThread::Background, [&] { while (Gate.load() < 4) { FPlatformProcess::Sleep(0.0005f); } });
		}
		State->UpdateStatus();
		EXPECT_GE(State->GetProgress(), Last) << Step;
		Last = State->GetProgress();
	}
	WaitComplete(*State);
	EXPECT_EQ(State->GetProgress(), 1.0f);
}

TEST_F(VoxelStateTest, TrackersRaiseTheCounterAlsoForChangesBeforeTheirCreation)
{
	const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("VoxelStateTest"));
	// Held outside the callback so that the tracker outlives it and still exists when the counter
	// is checked.
	TSharedPtr<FVoxelDependencyTracker> Tracker;
	std::atomic<bool> bRead{false};
	std::atomic<bool> bChanged{false};
	const FVoxelWorldTestProbeScope Probe([&](FVoxelWorldTestProbeSubsystem& Subsystem)
	{
		FVoxelDependencyCollector Collector(FName(TEXT("VoxelStateTest")));
		Collector.AddDependency(*Dependency, FVoxelBox(FVector(0.0), FVector(10.0)));
		// Set only after the dependency is recorded, so the invalidation on the game thread is
		// sure to come after the read.
		bRead = true;
		// The change lands after the read and before the tracker exists.
		while (!bChanged.load())
		{
			FPlatformProcess::Sleep(0.0005f);
		}
		Tracker = Subsystem.CreateDependencyTracker(Collector);
	});
	const TSharedRef<FVoxelState> State = MakeState();
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { return bRead.load(); }));
	// The box from 5 to 6 lies inside the one from 0 to 10 that was read, so the change concerns
	// this state.
	Dependency->InvalidateBox(FVoxelBox(FVector(5.0), FVector(6.0)));
	// Set after InvalidateBox has returned: the tracker is created only once the change is
	// complete, and so has to notice it in hindsight.
	bChanged = true;
	WaitComplete(*State);
	EXPECT_TRUE(State->IsInvalidated());
	// Exactly 1: the early change is neither lost nor counted twice.
	EXPECT_EQ(State->InvalidationCounter->load(), 1);
}

TEST_F(VoxelStateTest, ReleasingAComputingStateDoesNotWaitForCancelledPromises)
{
	std::atomic<bool> bStarted{false};
	std::atomic<bool> bRelease{false};
	const FVoxelWorldTestProbeScope Probe([&](FVoxelWorldTestProbeSubsystem&)
	{
		// A promise of the state's context that nothing will complete, and work still running.
		const FVoxelPromise Never;
		// Set once the promise exists, so the release below always meets both a pending promise
		// and a running callback.
		bStarted = true;
		while (!bRelease.load())
		{
			FPlatformProcess::Sleep(0.0005f);
		}
	});
	TSharedPtr<FVoxelState> State = MakeState();
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { return bStarted.load(); }));
	EXPECT_FALSE(State->IsComplete());

	// Let the running Compute finish soon after the release starts waiting for it. A thread of its
	// own: with few processors the Compute holds the only background worker.
	std::thread Releaser([&]
	{
		FPlatformProcess::Sleep(0.05f);
		bRelease = true;
	});
	// Drops the test's only reference, so the state is destroyed here. The destruction has to wait
	// for the running callback, which captures locals of this test by reference; bRelease being
	// true afterwards shows that it did.
	State.Reset();
	EXPECT_TRUE(bRelease.load());
	// The thread writes to bRelease on this stack, and destroying a std::thread that was not
	// joined ends the process.
	Releaser.join();
}

TEST_F(VoxelStateTest, NextStateTakesTheInstancesOver)
{
	// The count is static and carries over from earlier tests, so only the difference matters. It
	// is read before First is made, so the expected increase of 1 also shows that First loaded
	// nothing.
	const int32 Before = FVoxelWorldTestProbeSubsystem::NumLoadedFromPrevious.load();
	const TSharedRef<FVoxelState> First = MakeState();
	// A state takes over from one that has finished computing, as the runtime's rendered state
	// has: the subsystems hand their data over while nothing of the previous state runs.
	WaitComplete(*First);
	const TSharedRef<FVoxelState> Second = MakeState(First);
	EXPECT_EQ(FVoxelWorldTestProbeSubsystem::NumLoadedFromPrevious.load(), Before + 1);
	EXPECT_TRUE(First->GetSubsystem<FVoxelWorldTestProbeSubsystem>().bLoadedIntoNextState);
	EXPECT_FALSE(Second->GetSubsystem<FVoxelWorldTestProbeSubsystem>().bLoadedIntoNextState);
	WaitComplete(*Second);
}

namespace
{
	// Sets diagnostics variables for one test and puts the previous values back.
	class FScopedDiagnostic
	{
	public:
		// exchange sets the new value and returns the old one in a single step. Scopes in one
		// block are destroyed in reverse order, so nested changes to the same variable would
		// unwind correctly.
		FScopedDiagnostic(std::atomic<bool>& InVariable, const bool bValue)
			: Variable(InVariable)
			, bPrevious(InVariable.exchange(bValue))
		{
		}
		~FScopedDiagnostic()
		{
			Variable.store(bPrevious);
		}

	private:
		std::atomic<bool>& Variable;
		const bool bPrevious;
	};
}

TEST_F(VoxelStateTest, StatusAndLatencyTextsArePostedOnScreen)
{
	const FVoxelWorldTestEngine Engine;
	const FScopedDiagnostic ShowLatency(GVoxelShowLatency, true);
	const FScopedDiagnostic HideTaskCount(GVoxelHideTaskCount, false);
	// The net mode appears in the expected status text as "(Game ListenServer)".
	World->SetNetMode(NM_ListenServer);

	const TSharedRef<FVoxelState> State = MakeState();
	WaitComplete(*State);
	// The update that saw the last task finish may have counted it; once complete, none is left.
	State->UpdateStatus();
	const UEngine::FOnScreenMessage* Status = GEngine->FindOnScreenDebugMessage(FVoxelState::GetStatusMessageKey(Actor));
	ASSERT_TRUE(Status);
	// The worker count is read from the task graph, so the expected text fits whatever machine
	// runs the test.
	EXPECT_EQ(Status->Message, FString::Printf(TEXT("Updating %s (Game ListenServer): 0 tasks left using %d worker threads"), *Actor->GetName(), FTaskGraphInterface::Get().GetNumWorkerThreads())) << TCHAR_TO_UTF8(*Status->Message);
	EXPECT_FLOAT_EQ(Status->TimeToDisplay, 0.1f);

	FVoxelWorldRuntime Runtime(*Actor);
	State->Render(Runtime);
	const UEngine::FOnScreenMessage* Latency = GEngine->FindOnScreenDebugMessage(FVoxelState::GetLatencyMessageKey(Actor));
	ASSERT_TRUE(Latency);
	// The index is padded to five characters and the frame count to three. Nothing is pumped
	// between Render and this line, so GFrameCounter should still have the value that Render used.
	// Only the text up to the bracket is compared, as what follows is not fixed.
	const FString Prefix = FString::Printf(TEXT("%s State %5d: %3lld frames to compute ("), *Actor->GetName(), State->Index, static_cast<long long>(GFrameCounter - State->StartFrame));
	EXPECT_TRUE(Latency->Message.StartsWith(Prefix)) << TCHAR_TO_UTF8(*Latency->Message);
	EXPECT_TRUE(Latency->Message.EndsWith(TEXT(")")));
	EXPECT_FLOAT_EQ(Latency->TimeToDisplay, 10.0f);
}

TEST_F(VoxelStateTest, HiddenTaskCountAndLatencyOffPostNothing)
{
	const FScopedDiagnostic ShowLatency(GVoxelShowLatency, false);
	const FScopedDiagnostic HideTaskCount(GVoxelHideTaskCount, true);
	const FVoxelWorldTestEngine Engine;
	// Mark both keys first: nothing may replace them.
	const uint64 Keys[] = {FVoxelState::GetStatusMessageKey(Actor), FVoxelState::GetLatencyMessageKey(Actor)};
	for (const uint64 Key : Keys)
	{
		GEngine->AddOnScreenDebugMessage(Key, 1.0f, FColor::White, TEXT("Mark"));
	}
	const TSharedRef<FVoxelState> State = MakeState();
	// Both steps are needed: in the test above the status text is there before Render, while the
	// latency text is looked up after it.
	WaitComplete(*State);
	FVoxelWorldRuntime Runtime(*Actor);
	State->Render(Runtime);
	for (const uint64 Key : Keys)
	{
		const UEngine::FOnScreenMessage* Message = GEngine->FindOnScreenDebugMessage(Key);
		ASSERT_TRUE(Message);
		EXPECT_EQ(Message->Message, TEXT("Mark"));
	}
}

TEST_F(VoxelStateTest, TheTraceRegionSpansCreationToRender)
{
	for (const bool bTrace : {false, true})
	{
		// Set before the state is made, because the region opens at creation.
		const FScopedDiagnostic TraceRegion(GVoxelTraceRegion, bTrace);
		const TSharedRef<FVoxelState> State = MakeState();
		EXPECT_EQ(State->HasTraceRegion(), bTrace);
		WaitComplete(*State);
		FVoxelWorldRuntime Runtime(*Actor);
		State->Render(Runtime);
		// Render closes the region. In the pass without tracing none was open, and Render must not
		// leave one behind.
		EXPECT_FALSE(State->HasTraceRegion());
	}
}
