/*
 * Checks how long singletons and tickers live and when they are called. Constructing a singleton
 * is enough to register it; the next manager takes it over, then initializes, ticks and deletes
 * its singletons in reverse order of construction. Tickers register themselves too and are reached
 * through the core ticker, the voxel tick delegate or a direct TickAll. The managers made here
 * live beside the module's own, and deleting one ends the calls to its singletons.
 */
#include "Containers/Ticker.h"
#include "RenderingThread.h"
#include "Singletons/VoxelRenderSingleton.h"
#include "Singletons/VoxelSingleton.h"
#include "Tasks/VoxelTicker.h"
#include "Singletons/VoxelSingletonManager.h"
#include "VoxelTestUtilities.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
	// One log shared by all recording singletons, destructors included. It outlives a test, so it
	// is reset before each group of events that is compared.
	TArray<FString> GSingletonEvents;

	class FRecordingSingleton : public FVoxelSingleton
	{
	public:
		explicit FRecordingSingleton(const TCHAR* InName, bool bInEditorOnly = false)
			: Name(InName)
			, bEditorOnly(bInEditorOnly)
		{
		}
		~FRecordingSingleton() override
		{
			GSingletonEvents.Add(Name + TEXT(".Delete"));
		}
		void Initialize() override
		{
			GSingletonEvents.Add(Name + TEXT(".Initialize"));
		}
		void Tick() override
		{
			GSingletonEvents.Add(Name + TEXT(".Tick"));
		}
		bool IsEditorOnly() const override
		{
			return bEditorOnly;
		}

		FString Name;
		bool bEditorOnly;
	};

	class FCountingTicker : public FVoxelTicker
	{
	public:
		int32 NumTicks = 0;
		// Optional; when empty, a tick only counts. The count goes up before this runs, so a tick
		// whose callback destroys another ticker is still counted.
		TFunction<void()> OnTick;

		void Tick() override
		{
			++NumTicks;
			if (OnTick)
			{
				OnTick();
			}
		}
	};
}

TEST(VoxelSingletonTest, InitialisedAndTickedInReverseConstructionOrderEditorOnlyNever)
{
	GSingletonEvents.Reset();
	new FRecordingSingleton(TEXT("A"));
	new FRecordingSingleton(TEXT("B"));
	// The pointer is kept because the manager does not take an editor-only singleton: it is
	// neither initialized nor deleted with the others, and the test has to delete it.
	FRecordingSingleton* EditorOnly = new FRecordingSingleton(TEXT("Editor"), true);
	new FRecordingSingleton(TEXT("C"));

	// A second manager takes the singletons constructed since the first one was made.
	FVoxelSingletonManager* Manager = new FVoxelSingletonManager();
	// Constructed as A, B, Editor, C, so the reverse order without Editor is C, B, A.
	EXPECT_EQ(GSingletonEvents, (TArray<FString>{TEXT("C.Initialize"), TEXT("B.Initialize"), TEXT("A.Initialize")}));
	EXPECT_EQ(Manager->GetSingletons().Num(), 3);
	for (const FVoxelSingleton* Singleton : Manager->GetSingletons())
	{
		EXPECT_TRUE(Singleton->IsInitialized());
	}
	EXPECT_FALSE(EditorOnly->IsInitialized());

	GSingletonEvents.Reset();
	Manager->Tick();
	EXPECT_EQ(GSingletonEvents, (TArray<FString>{TEXT("C.Tick"), TEXT("B.Tick"), TEXT("A.Tick")}));

	GSingletonEvents.Reset();
	delete Manager;
	EXPECT_EQ(GSingletonEvents, (TArray<FString>{TEXT("C.Delete"), TEXT("B.Delete"), TEXT("A.Delete")}));
	delete EditorOnly;
}

TEST(VoxelSingletonTest, ModuleSingletonsAreInitialised)
{
	ASSERT_TRUE(FVoxelSingletonManager::Get());
	// A lower bound, so a module with more singletons still passes.
	EXPECT_GE(FVoxelSingletonManager::Get()->GetSingletons().Num(), 2);
	for (const FVoxelSingleton* Singleton : FVoxelSingletonManager::Get()->GetSingletons())
	{
		EXPECT_TRUE(Singleton->IsInitialized());
	}
}

TEST(VoxelTickerTest, TickedByTheCoreTickerAndByEveryWorldTick)
{
	FCountingTicker Ticker;
	// One core tick gives 1, and the two broadcasts below add one each, which makes 3.
	FTSTicker::GetCoreTicker().Tick(0.01f);
	EXPECT_EQ(Ticker.NumTicks, 1);
	GVoxelOnTick.Broadcast();
	GVoxelOnTick.Broadcast();
	EXPECT_EQ(Ticker.NumTicks, 3);
}

TEST(VoxelTickerTest, TickerDestroyedInsideAnotherTickIsNotTickedAgain)
{
	// Frees the handles of tickers destroyed earlier: a freed handle is replaced by the last one,
	// which would move the victim ahead of the killer.
	FVoxelTickerManagerLifetime::TickAll();
	FCountingTicker* Victim = nullptr;
	FCountingTicker Killer;
	// Constructed after Killer on purpose: tickers run in order of registration here, so Killer's
	// callback runs while Victim is still due in the same pass.
	Victim = new FCountingTicker();
	int32 NumVictimTicks = 0;
	Victim->OnTick = [&] { ++NumVictimTicks; };
	// The killer sits before the victim: the victim's handle is freed later in the same pass.
	Killer.OnTick = [&]
	{
		delete Victim;
		Victim = nullptr;
	};
	FVoxelTickerManagerLifetime::TickAll();
	EXPECT_EQ(Killer.NumTicks, 1);
	EXPECT_EQ(Victim, nullptr);
	EXPECT_EQ(NumVictimTicks, 0);
	Killer.OnTick = nullptr;
	FVoxelTickerManagerLifetime::TickAll();
	EXPECT_EQ(Killer.NumTicks, 2);
}

TEST(VoxelTickerTest, TickerMadeOffTheGameThreadIsNeverTickedAndDiesSafely)
{
	FCountingTicker* Ticker = nullptr;
	std::thread Maker([&] { Ticker = new FCountingTicker(); });
	// Joining first makes the pointer written by the other thread visible and valid to read here.
	Maker.join();
	FVoxelTickerManagerLifetime::TickAll();
	EXPECT_EQ(Ticker->NumTicks, 0);
	// The pass after this delete would reach a dead object if the ticker had left a handle behind.
	delete Ticker;
	FVoxelTickerManagerLifetime::TickAll();
}

TEST(VoxelTickerTest, SingletonManagerTickDrainsGameThreadTasks)
{
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("TickDrain")));
	bool bRan = false;
	Context->Dispatch(EVoxelTaskThread::GameThread, [&] { bRan = true; });
	FTSTicker::GetCoreTicker().Tick(0.01f);
	EXPECT_TRUE(bRan);
	EXPECT_EQ(Context->GetNumPendingTasks(), 0);
}

namespace
{
	class FFrameSingleton : public FVoxelRenderSingleton
	{
	public:
		TArray<FString>* Events = nullptr;

		void BeginFrame() override
		{
			Events->Add(TEXT("Begin"));
		}
		void EndFrame() override
		{
			Events->Add(TEXT("End"));
		}
	};
}

TEST(VoxelSingletonTest, RenderSingletonHearsWholeFramesFromTheSecondOn)
{
	TArray<FString> Events;
	// The manager made below owns this singleton. Events is declared earlier, so it is still alive
	// when the singleton is deleted.
	FFrameSingleton* Singleton = new FFrameSingleton();
	Singleton->Events = &Events;
	EXPECT_TRUE(Singleton->IsRenderSingleton());
	FVoxelSingletonManager* Manager = new FVoxelSingletonManager();

	// Before the first core tick nothing listens; the first frame after it is joined mid-way.
	EnqueueBeginFrameRenderThread();
	EnqueueEndFrameRenderThread();
	FTSTicker::GetCoreTicker().Tick(0.01f);
	// This frame follows the tick that starts the listening, yet it logs nothing; Begin and End
	// are first heard in the frame after it.
	EnqueueBeginFrameRenderThread();
	EnqueueEndFrameRenderThread();
	FlushRenderingCommands();
	EXPECT_TRUE(Events.IsEmpty());

	// Read after a flush, so the frames queued earlier have already been counted.
	const int32 FramesBefore = FVoxelSingletonManager::GetRenderFrameCounter();
	EnqueueBeginFrameRenderThread();
	EnqueueEndFrameRenderThread();
	FlushRenderingCommands();
	EXPECT_EQ(Events, (TArray<FString>{TEXT("Begin"), TEXT("End")}));
	// The module's own manager counts the same frames.
	EXPECT_GT(FVoxelSingletonManager::GetRenderFrameCounter(), FramesBefore);

	// From here a whole frame must leave the log at two entries. A callback still bound would call
	// into the deleted singleton.
	delete Manager;
	EnqueueBeginFrameRenderThread();
	EnqueueEndFrameRenderThread();
	FlushRenderingCommands();
	EXPECT_EQ(Events.Num(), 2);
}
