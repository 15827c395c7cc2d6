// The frame of voxel procedural nodes: the dependency checksum, the execution's phases, its
// cancellation, and the call stack on messages raised by its work.

#include "VoxelPCGTestTypes.h"
#include "Elements/VoxelPCGCallstack.h"
#include "Tracking/VoxelPCGTracker.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGNode.h"
#include "Dependencies/VoxelDependency.h"
#include "Messages/VoxelMessage.h"
#include "Tasks/VoxelTaskContext.h"

#include <gtest/gtest.h>

namespace
{
	class VoxelPCGElementTest : public ::testing::Test
	{
	protected:
		UPCGComponent* Component = nullptr;
		UPCGNode* Node = nullptr;
		UVoxelPCGTestSettings* Settings = nullptr;
		FPCGElementPtr Element;

		void SetUp() override
		{
			FVoxelPCGTracker::Get().Reset();
			FVoxelPCGCallstack::RegisterMessageDecorator();
			Component = NewObject<UPCGComponent>();
			Settings = NewObject<UVoxelPCGTestSettings>();
			Node = NewObject<UPCGNode>();
			Node->Settings = Settings;
			Element = Settings->CreateElement();
		}

		FVoxelPCGContext* MakeContext() const
		{
			return static_cast<FVoxelPCGContext*>(Element->Initialize({}, Component, Node));
		}

		FVoxelPCGTrackerKey Key() const
		{
			return {FVoxelObjectPtr(Component), Settings->UID, NAME_None};
		}

		// Calls Execute as the executor does (never while paused, game-thread tasks drained in
		// between) until it answers true; the number of calls, or -1 when it never does.
		int32 RunToEnd(FPCGContext* Context) const
		{
			int32 Calls = 0;
			const double Deadline = FPlatformTime::Seconds() + 30.;
			while (FPlatformTime::Seconds() < Deadline)
			{
				if (Context->bIsPaused)
				{
					FVoxelTaskContext::FlushGameThreadTasks();
					continue;
				}
				Calls++;
				if (Element->Execute(Context))
				{
					return Calls;
				}
			}
			return -1;
		}
	};
}

// C XOR ((C << 6) + counter + (C >> 2) + 0x9E3779B9), in 32 bits.
TEST(VoxelPCGElementCrc, MixesTheCounterIntoTheDefaultChecksum)
{
	struct FCase
	{
		uint32 Crc;
		int32 Counter;
		uint32 Expected;
	};
	for (const FCase& Case : {
		FCase{0x12345678u, 5, 0x3DEE7B24u},
		FCase{0u, 0, 0x9E3779B9u},
		FCase{0xFFFFFFFFu, -1, 0xFFFFFFFFu ^ (0xFFFFFFC0u + 0xFFFFFFFFu + 0x3FFFFFFFu + 0x9E3779B9u)},
	})
	{
		EXPECT_EQ(FVoxelPCGElement::MixCrc(Case.Crc, Case.Counter), Case.Expected) << Case.Crc << " " << Case.Counter;
	}
}

// The element's checksum is the default one with the key's counter mixed in; a bump changes it,
// and the settings an override copy was made from give the key.
TEST_F(VoxelPCGElementTest, ChecksumFollowsTheTrackerCounter)
{
	FPCGCrc Default;
	Element->IPCGElement::GetDependenciesCrc({}, Settings, Component, Default);
	FPCGCrc First;
	Element->GetDependenciesCrc({}, Settings, Component, First);
	const int32 Counter = FVoxelPCGTracker::Get().FindOrAdd(Key(), false);
	EXPECT_EQ(First.Value, FVoxelPCGElement::MixCrc(Default.Value, Counter));

	FVoxelPCGTracker::Get().FindOrAdd(Key(), true);
	FPCGCrc Bumped;
	Element->GetDependenciesCrc({}, Settings, Component, Bumped);
	EXPECT_NE(Bumped.Value, First.Value);

	UVoxelPCGTestSettings* Copy = NewObject<UVoxelPCGTestSettings>();
	Copy->OriginalSettings = Settings;
	EXPECT_EQ(FVoxelPCGElement::GetSettingsUID(*Copy), Settings->UID);

	// Without a component the checksum is the default one and no key is made.
	const int32 NumEntries = FVoxelPCGTracker::Get().NumEntries();
	FPCGCrc NoComponent;
	Element->GetDependenciesCrc({}, Settings, nullptr, NoComponent);
	EXPECT_EQ(NoComponent.Value, Default.Value);
	EXPECT_EQ(FVoxelPCGTracker::Get().NumEntries(), NumEntries);
}

TEST_F(VoxelPCGElementTest, NoOutputEndsInTwoCallsUntracked)
{
	Settings->Mode = EVoxelPCGTestMode::NoOutput;
	FVoxelPCGContext* Context = MakeContext();
	EXPECT_EQ(RunToEnd(Context), 2);
	EXPECT_FALSE(Context->Output);
	EXPECT_EQ(Context->OutputData.TaggedData.Num(), 0);
	delete Context;
	EXPECT_FALSE(FVoxelPCGTracker::Get().HasTracker(Key()));
}

TEST_F(VoxelPCGElementTest, CompleteWorkIsWrittenAndTracked)
{
	FVoxelPCGContext* Context = MakeContext();
	EXPECT_EQ(RunToEnd(Context), 3);
	EXPECT_EQ(Settings->NumRuns.load(), 1);
	EXPECT_EQ(Context->OutputData.TaggedData.Num(), 1);
	EXPECT_FALSE(Context->bIsPaused);
	delete Context;
	EXPECT_TRUE(FVoxelPCGTracker::Get().HasTracker(Key()));
}

TEST_F(VoxelPCGElementTest, TrackingCanBeTurnedOff)
{
	Settings->bTrackLayerChanges = false;
	FVoxelPCGContext* Context = MakeContext();
	EXPECT_EQ(RunToEnd(Context), 3);
	delete Context;
	EXPECT_FALSE(FVoxelPCGTracker::Get().HasTracker(Key()));
}

// A second call while the work runs starts nothing; once the gate opens the work writes, the
// node is tracked and a change of what it read makes its key pending.
TEST_F(VoxelPCGElementTest, RunningWorkStartsOnceAndTracksWhatItRead)
{
	Settings->Mode = EVoxelPCGTestMode::Gated;
	Settings->Gate = MakeShared<FVoxelPromise>();
	Settings->Dependency = FVoxelDependency::Create(TEXT("TestLayer"));
	FVoxelPCGContext* Context = MakeContext();

	EXPECT_FALSE(Element->Execute(Context)) << "prepares";
	EXPECT_FALSE(Element->Execute(Context)) << "starts the work";
	EXPECT_TRUE(Context->bIsPaused);
	Context->bIsPaused = false;
	EXPECT_FALSE(Element->Execute(Context)) << "woken for another reason";
	EXPECT_EQ(Settings->NumRuns.load(), 1);

	Settings->Gate->Set();
	EXPECT_GT(RunToEnd(Context), 0);
	EXPECT_EQ(Settings->NumRuns.load(), 1);
	EXPECT_EQ(Settings->NumWrites.load(), 1);
	EXPECT_EQ(Context->OutputData.TaggedData.Num(), 1);
	delete Context;
	ASSERT_TRUE(FVoxelPCGTracker::Get().HasTracker(Key()));

	Settings->Dependency->Invalidate();
	EXPECT_EQ(FVoxelPCGTracker::Get().NumPendingKeys(), 1);
}

TEST_F(VoxelPCGElementTest, ContextDestroyedMidRunWritesAndTracksNothing)
{
	Settings->Mode = EVoxelPCGTestMode::Gated;
	Settings->Gate = MakeShared<FVoxelPromise>();
	FVoxelPCGContext* Context = MakeContext();
	EXPECT_FALSE(Element->Execute(Context));
	EXPECT_FALSE(Element->Execute(Context));
	const TSharedPtr<FVoxelPCGOutput> Output = Context->Output;
	ASSERT_TRUE(Output);
	delete Context;
	EXPECT_EQ(Output->Context, nullptr);
	EXPECT_TRUE(Output->TaskContext->IsCancelled());

	Settings->Gate->Set();
	FVoxelTaskContext::FlushGameThreadTasks();
	EXPECT_EQ(Settings->NumWrites.load(), 0);
	EXPECT_FALSE(FVoxelPCGTracker::Get().HasTracker(Key()));
}

// A message made in a task of the execution ends with the node, " Component: " and the
// component; one made on a thread without an execution is as it was.
TEST_F(VoxelPCGElementTest, MessagesOfTheWorkCarryTheCallstack)
{
	Settings->Mode = EVoxelPCGTestMode::Gated;
	Settings->Gate = MakeShared<FVoxelPromise>();
	Settings->Gate->Set();
	FVoxelPCGContext* Context = MakeContext();
	EXPECT_GT(RunToEnd(Context), 0);
	delete Context;
	EXPECT_EQ(Settings->NumBackgroundTasks.load(), 1);

	FString WorkerMessage;
	{
		FScopeLock Lock(&Settings->WorkerMessageLock);
		WorkerMessage = Settings->WorkerMessage;
	}
	EXPECT_EQ(WorkerMessage, TEXT("Worker failed") + FVoxelObjectPtr(Node).GetReadableName() + TEXT(" Component: ") + FVoxelObjectPtr(Component).GetReadableName());
	EXPECT_EQ(FVoxelMessage::Make(EVoxelMessageSeverity::Error, TEXT("Plain"), {})->ToString(), TEXT("Plain"));
	EXPECT_EQ(FVoxelPCGCallstackScope::Num(), 0);
}

// A component's generation serves the node's cached result while its checksum holds, and runs
// the node again once the tracker gave its key a new counter.
TEST_F(VoxelPCGElementTest, GenerationReusesTheCacheUntilTheKeyIsBumped)
{
	UPCGGraph* Graph = NewObject<UPCGGraph>();
	Graph->AddNode(Settings);
	Component->Graph = Graph;
	const auto Generate = [&]
	{
		Component->Generate();
		const double Deadline = FPlatformTime::Seconds() + 30.;
		while (!Component->TickGeneration() && FPlatformTime::Seconds() < Deadline)
		{
			FVoxelTaskContext::FlushGameThreadTasks();
		}
		return !Component->IsGenerating();
	};
	ASSERT_TRUE(Generate());
	EXPECT_EQ(Component->NumExecutions, 1);
	EXPECT_EQ(Component->GetGeneratedGraphOutput().TaggedData.Num(), 1);
	ASSERT_TRUE(Generate());
	EXPECT_EQ(Component->NumExecutions, 1) << "cached";
	EXPECT_EQ(Component->GetGeneratedGraphOutput().TaggedData.Num(), 1);

	FVoxelPCGTracker::Get().FindOrAdd(Key(), true);
	ASSERT_TRUE(Generate());
	EXPECT_EQ(Component->NumExecutions, 2);
	EXPECT_EQ(Settings->NumRuns.load(), 2);
}
