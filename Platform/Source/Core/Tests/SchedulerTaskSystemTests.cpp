#include "Async/Fundamental/Scheduler.h"
#include "CoreGlobals.h"
#include "HAL/PlatformProcess.h"
#include "SchedulerTestFixture.h"
#include "Tasks/Task.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace UE::Tasks;

class FTaskSystemTest : public FSchedulerTestBase
{
};

TEST_F(FTaskSystemTest, LaunchReturnsTheBodysResult)
{
	TTask<std::string> Task = Launch(TEXT("Text"), [] { return std::string("done"); });
	EXPECT_TRUE(Task.IsValid());
	EXPECT_EQ(Task.GetResult(), "done");
	EXPECT_TRUE(Task.IsCompleted());

	FTask Empty;
	EXPECT_FALSE(Empty.IsValid());
	EXPECT_TRUE(Empty.IsCompleted()) << "an empty handle has nothing left to wait for";
	EXPECT_TRUE(Empty.Wait());
}

TEST_F(FTaskSystemTest, MoveOnlyResultsAndCapturesAreSupported)
{
	std::unique_ptr<int32> Owned = std::make_unique<int32>(7);
	TTask<std::unique_ptr<int32>> Task = Launch(TEXT("MoveOnly"), [Owned = MoveTemp(Owned)]() mutable { return MoveTemp(Owned); });
	ASSERT_TRUE(Task.GetResult());
	EXPECT_EQ(*Task.GetResult(), 7);
}

TEST_F(FTaskSystemTest, PrerequisitesRunFirst)
{
	std::mutex Mutex;
	std::vector<int32> Order;
	const auto Record = [&](int32 Value) {
		std::scoped_lock Lock(Mutex);
		Order.push_back(Value);
	};

	FTaskEvent Gate(TEXT("Gate"));
	FTask A = Launch(TEXT("A"), [&] { Record(1); }, Prerequisites(Gate));
	TTask<int32> B = Launch(TEXT("B"), [&] { Record(2); return 5; }, Prerequisites(Gate), ETaskPriority::BackgroundNormal);
	FTask C = Launch(TEXT("C"), [&] { Record(3); }, Prerequisites(A, B), ETaskPriority::High);

	FPlatformProcess::Sleep(0.01f);
	EXPECT_FALSE(A.IsCompleted()) << "nothing may start before the gate is triggered";
	EXPECT_FALSE(C.IsCompleted());
	EXPECT_FALSE(Gate.Wait(0.005)) << "an untriggered event times out";

	Gate.Trigger();
	C.Wait();
	ASSERT_EQ(Order.size(), 3u);
	EXPECT_EQ(Order.back(), 3);
	EXPECT_TRUE(A.IsCompleted());
	EXPECT_EQ(B.GetResult(), 5);
}

TEST_F(FTaskSystemTest, AlreadyCompletedPrerequisiteDoesNotHoldATaskBack)
{
	FTask Done = Launch(TEXT("Done"), [] {});
	Done.Wait();
	TTask<int32> After = Launch(TEXT("After"), [] { return 1; }, Prerequisites(Done));
	EXPECT_EQ(After.GetResult(), 1);
}

// A prerequisite that completes on a worker while it is being added: either the prerequisite
// releases the new task when it completes, or the add sees it completed; never both, never neither.
TEST_F(FTaskSystemTest, PrerequisiteCompletingWhileAddedReleasesItsSubsequentOnce)
{
	constexpr int32 NumRounds = 2000;
	std::atomic<int32> NumRuns{0};
	std::atomic<int32> NumEarly{0};
	for (int32 Round = 0; Round < NumRounds; ++Round)
	{
		FTask First = Launch(TEXT("First"), [] {});
		FTask Second = Launch(TEXT("Second"), [] {});
		FTask After = Launch(TEXT("After"), [&, First, Second] {
			NumEarly += First.IsCompleted() && Second.IsCompleted() ? 0 : 1;
			++NumRuns;
		}, Prerequisites(First, Second));
		ASSERT_TRUE(After.Wait(10.0)) << "round " << Round << ": the subsequent was never released";
	}
	// A task released twice is launched twice: its second run would count here.
	LowLevelTasks::FScheduler::Get().WaitUntil([] { return true; }, 0.01);
	EXPECT_EQ(NumRuns.load(), NumRounds);
	EXPECT_EQ(NumEarly.load(), 0);
}

// Without workers, waiting must run the task and its whole chain of prerequisites here.
TEST_F(FTaskSystemTest, WaitWithoutWorkersRunsTheChainOnTheCaller)
{
	LowLevelTasks::FScheduler::Get().StopWorkers();

	std::atomic<int32> NumOnGameThread{0};
	FTask Previous = Launch(TEXT("Link"), [&] { NumOnGameThread += IsInGameThread() ? 1 : 0; });
	for (int32 Index = 0; Index < 20; ++Index)
	{
		Previous = Launch(TEXT("Link"), [&] { NumOnGameThread += IsInGameThread() ? 1 : 0; }, Prerequisites(Previous),
			Index % 2 ? ETaskPriority::High : ETaskPriority::BackgroundLow);
	}
	Previous.Wait();
	EXPECT_EQ(NumOnGameThread.load(), 21);
}

TEST_F(FTaskSystemTest, ManyTasksWaitedAsACollection)
{
	std::atomic<int32> Sum{0};
	std::vector<FTask> Tasks;
	for (int32 Index = 1; Index <= 1000; ++Index)
	{
		Tasks.push_back(Launch(TEXT("Sum"), [&Sum, Index] { Sum += Index; },
			ETaskPriority(Index % int32(ETaskPriority::Count))));
	}
	Wait(Tasks);
	EXPECT_EQ(Sum.load(), 500500);
}

// Task memory is reused by size class on whichever thread frees it: tasks of every size, freed on
// the workers or the caller and launched again from the workers, must keep their own captures.
TEST_F(FTaskSystemTest, TasksOfEverySizeKeepTheirCapturesWhenMemoryIsReused)
{
	auto RunRound = [](auto Padding, int32 Round) {
		constexpr int32 NumTasks = 300;
		std::vector<FTask> Tasks;
		std::atomic<int32> NumWrong{0};
		for (int32 Index = 0; Index < NumTasks; ++Index)
		{
			decltype(Padding) Captured = Padding;
			Captured.fill(uint8(Index + Round));
			// Launched from a worker half of the time, so that memory freed there is reused there.
			Tasks.push_back(Launch(TEXT("Sized"), [Captured, Index, Round, &NumWrong] {
				auto Check = [Captured, Index, Round, &NumWrong] {
					for (const uint8 Byte : Captured)
					{
						NumWrong += Byte != uint8(Index + Round) ? 1 : 0;
					}
				};
				if (Index % 2)
				{
					Launch(TEXT("Nested"), Check).Wait();
				}
				else
				{
					Check();
				}
			}));
		}
		Wait(Tasks);
		return NumWrong.load();
	};
	// Captures below, inside and above the sizes whose memory is kept.
	for (int32 Round = 0; Round < 3; ++Round)
	{
		EXPECT_EQ(RunRound(std::array<uint8, 8>{}, Round), 0);
		EXPECT_EQ(RunRound(std::array<uint8, 100>{}, Round), 0);
		EXPECT_EQ(RunRound(std::array<uint8, 300>{}, Round), 0);
		EXPECT_EQ(RunRound(std::array<uint8, 2000>{}, Round), 0);
	}
}

// A handle dropped as soon as its task reads completed can be the last reference while the worker
// that ran the task is still finishing with it: the task must outlive that worker's last step.
TEST_F(FTaskSystemTest, HandleDroppedAsSoonAsItsTaskReadsCompleted)
{
	LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
	for (int32 Round = 0; Round < 5000; ++Round)
	{
		FTask Task = Launch(TEXT("Quick"), [] {});
		// Not Task.Wait(): that would take the task back and run it here.
		ASSERT_TRUE(Scheduler.WaitUntil([&Task] { return Task.IsCompleted(); }, 10.0)) << "round " << Round;
	}
}

// Tasks whose handles are dropped at once, with and without a pending prerequisite, still run,
// and their captures are released afterwards.
TEST_F(FTaskSystemTest, TasksWithDroppedHandlesRunAndReleaseTheirCaptures)
{
	constexpr int32 NumTasks = 2000;
	const std::shared_ptr<int32> Shared = std::make_shared<int32>(0);
	std::atomic<int32> NumRuns{0};
	{
		FTaskEvent Gate(TEXT("Gate"));
		for (int32 Index = 0; Index < NumTasks; ++Index)
		{
			if (Index % 2)
			{
				Launch(TEXT("Unheld"), [Shared, &NumRuns] { ++NumRuns; });
			}
			else
			{
				Launch(TEXT("UnheldAfterGate"), [Shared, &NumRuns] { ++NumRuns; }, Prerequisites(Gate));
			}
		}
		FPlatformProcess::Sleep(0.001f);
		EXPECT_LE(NumRuns.load(), NumTasks / 2) << "a task ran before its prerequisite";
		Gate.Trigger();
	}
	for (int32 Poll = 0; Poll < 10000 && Shared.use_count() > 1; ++Poll)
	{
		FPlatformProcess::Sleep(0.001f);
	}
	EXPECT_EQ(Shared.use_count(), 1) << "a task or its captures were never released";
	EXPECT_EQ(NumRuns.load(), NumTasks);
}

// References dropped while a task still runs may be released later by the thread that dropped
// them: a thread that drops many and ends while their tasks are still held back must still have
// every task run and freed, and a result that owns something must go as soon as its last handle
// does, not whenever that thread releases what it put aside.
TEST_F(FTaskSystemTest, HandlesDroppedOnAThreadThatEndsStillReleaseTheirTasks)
{
	constexpr int32 NumTasks = 3000;
	const std::shared_ptr<int32> Shared = std::make_shared<int32>(0);
	std::atomic<int32> NumRuns{0};
	FTaskEvent Gate(TEXT("Gate"));
	std::thread([&] {
		for (int32 Index = 0; Index < NumTasks; ++Index)
		{
			if (Index % 3)
			{
				Launch(TEXT("Unheld"), [Shared, &NumRuns] { ++NumRuns; });
			}
			else
			{
				Launch(TEXT("UnheldAfterGate"), [Shared, &NumRuns] { ++NumRuns; }, Prerequisites(Gate));
			}
		}
	}).join();
	EXPECT_LE(NumRuns.load(), NumTasks - NumTasks / 3) << "a task ran before its prerequisite";
	Gate.Trigger();
	for (int32 Poll = 0; Poll < 10000 && (Shared.use_count() > 1 || NumRuns.load() < NumTasks); ++Poll)
	{
		FPlatformProcess::Sleep(0.001f);
	}
	EXPECT_EQ(NumRuns.load(), NumTasks);
	EXPECT_EQ(Shared.use_count(), 1) << "a task or its captures were never released";

	// Results that own something, their handles dropped at once, each while its task may still run.
	const std::shared_ptr<int32> Owned = std::make_shared<int32>(0);
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		Launch(TEXT("OwningResult"), [Owned] { return Owned; });
	}
	for (int32 Poll = 0; Poll < 10000 && Owned.use_count() > 1; ++Poll)
	{
		FPlatformProcess::Sleep(0.001f);
	}
	EXPECT_EQ(Owned.use_count(), 1) << "results outlived their tasks' last handles";
}

// Task blocks of every size around the class limits, freed on another thread and taken again here
// while others still live: each keeps its full size writable and its own bytes, and a size over the
// largest class still gets its whole size.
TEST(TaskBlocks, BlocksOfEverySizeKeepTheirBytesWhenFreedOnAnotherThread)
{
	using namespace UE::Tasks::Private;
	const size_t Sizes[] = {0, 1, 63, 64, 65, 128, 129, 448, MaxTaskBlockSize - 1, MaxTaskBlockSize, MaxTaskBlockSize + 1, 4096};
	constexpr int32 NumPerSize = 200;
	struct FBlock
	{
		uint8* Bytes;
		size_t Size;
		uint8 Fill;
	};
	auto Make = [](size_t Size, uint8 Fill) {
		uint8* const Bytes = static_cast<uint8*>(AllocateTaskBlock(Size));
		EXPECT_EQ(reinterpret_cast<uintptr_t>(Bytes) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
		std::fill(Bytes, Bytes + Size, Fill);
		return FBlock{Bytes, Size, Fill};
	};
	auto IsIntact = [](const FBlock& Block) {
		return std::all_of(Block.Bytes, Block.Bytes + Block.Size, [&](uint8 Byte) { return Byte == Block.Fill; });
	};
	for (int32 Round = 0; Round < 4; ++Round)
	{
		std::vector<FBlock> Freed;
		std::vector<FBlock> Kept;
		for (const size_t Size : Sizes)
		{
			for (int32 Index = 0; Index < NumPerSize; ++Index)
			{
				(Index % 2 ? Freed : Kept).push_back(Make(Size, uint8(Index + Round)));
			}
		}
		std::thread([&] {
			for (const FBlock& Block : Freed)
			{
				FreeTaskBlock(Block.Bytes, Block.Size);
			}
		}).join();
		// What the other thread freed came back here through the depot, in other hands now.
		std::vector<FBlock> Again;
		for (const size_t Size : Sizes)
		{
			for (int32 Index = 0; Index < NumPerSize; ++Index)
			{
				Again.push_back(Make(Size, uint8(0xA5 ^ Index)));
			}
		}
		int32 NumWrong = 0;
		for (const std::vector<FBlock>* Blocks : {&Kept, &Again})
		{
			for (const FBlock& Block : *Blocks)
			{
				NumWrong += IsIntact(Block) ? 0 : 1;
				FreeTaskBlock(Block.Bytes, Block.Size);
			}
		}
		EXPECT_EQ(NumWrong, 0) << "round " << Round;
	}
}

namespace
{
	struct FProbeCounts
	{
		std::atomic<int32> NumAlive{0};
		std::atomic<int32> NumIntact{0};
	};

	// A move-only value of Size bytes at Alignment that counts its live copies: a task body, and the
	// result it returns.
	template <size_t Size, size_t Alignment>
	struct alignas(Alignment) TProbeValue
	{
		static_assert(Size > sizeof(FProbeCounts*) + 1);

		TProbeValue(FProbeCounts& InCounts, uint8 InFill)
			: Counts(&InCounts)
			, Fill(InFill)
		{
			std::fill(std::begin(Bytes), std::end(Bytes), Fill);
			++Counts->NumAlive;
		}

		TProbeValue(TProbeValue&& Other)
			: Counts(Other.Counts)
			, Fill(Other.Fill)
		{
			std::copy(std::begin(Other.Bytes), std::end(Other.Bytes), std::begin(Bytes));
			++Counts->NumAlive;
		}

		TProbeValue(const TProbeValue&) = delete;
		TProbeValue& operator=(const TProbeValue&) = delete;

		~TProbeValue()
		{
			--Counts->NumAlive;
		}

		bool IsIntact(uint8 Expected) const
		{
			return reinterpret_cast<uintptr_t>(this) % Alignment == 0 && Fill == Expected
				&& std::all_of(std::begin(Bytes), std::end(Bytes), [Expected](uint8 Byte) { return Byte == Expected; });
		}

		FProbeCounts* Counts;
		uint8 Fill;
		uint8 Bytes[Size - sizeof(FProbeCounts*) - 1];
	};

	bool WaitForNoneAlive(const FProbeCounts& Counts)
	{
		for (int32 Poll = 0; Poll < 10000 && Counts.NumAlive.load() != 0; ++Poll)
		{
			FPlatformProcess::Sleep(0.001f);
		}
		return Counts.NumAlive.load() == 0;
	}

	// Tasks whose body is a probe of one size and alignment, returning a probe of another, half of
	// them behind a prerequisite; the bodies go by the completion, the results with the last handle.
	template <size_t BodySize, size_t BodyAlignment, size_t ResultSize, size_t ResultAlignment>
	void RunProbeTasks()
	{
		using FBody = TProbeValue<BodySize, BodyAlignment>;
		using FResult = TProbeValue<ResultSize, ResultAlignment>;
		SCOPED_TRACE(testing::Message() << "body of " << sizeof(FBody) << " bytes aligned to " << BodyAlignment << ", result of "
			<< sizeof(FResult) << " bytes aligned to " << ResultAlignment);
		constexpr int32 NumTasks = 200;
		FProbeCounts BodyCounts;
		FProbeCounts ResultCounts;
		{
			FTaskEvent Gate(TEXT("Gate"));
			std::vector<TTask<FResult>> Tasks;
			for (int32 Index = 0; Index < NumTasks; ++Index)
			{
				auto Body = [Probe = FBody(BodyCounts, uint8(Index)), &ResultCounts, Index]
				{
					Probe.Counts->NumIntact += Probe.IsIntact(uint8(Index)) ? 1 : 0;
					return FResult(ResultCounts, uint8(0x80 ^ Index));
				};
				Tasks.push_back(Index % 2 ? Launch(TEXT("Probe"), MoveTemp(Body)) : Launch(TEXT("ProbeAfterGate"), MoveTemp(Body), Prerequisites(Gate)));
			}
			Gate.Trigger();
			Wait(Tasks);
			EXPECT_EQ(BodyCounts.NumAlive.load(), 0) << "bodies outlived their tasks' completion";
			for (int32 Index = 0; Index < NumTasks; ++Index)
			{
				ResultCounts.NumIntact += Tasks[Index].GetResult().IsIntact(uint8(0x80 ^ Index)) ? 1 : 0;
			}
			// Every other handle dropped now, the rest at the end of the scope.
			for (int32 Index = 0; Index < NumTasks; Index += 2)
			{
				Tasks[Index] = TTask<FResult>();
			}
		}
		EXPECT_EQ(BodyCounts.NumIntact.load(), NumTasks) << "a body ran misaligned or with bytes not its own";
		EXPECT_EQ(ResultCounts.NumIntact.load(), NumTasks) << "a result was misaligned or not the one its body returned";
		EXPECT_TRUE(WaitForNoneAlive(ResultCounts)) << ResultCounts.NumAlive.load() << " results outlived their tasks' last handles";
	}
}

// Bodies and results of every size around a task's own lines, and aligned beyond what operator new
// gives, with move-only captures and results that have a destructor.
TEST_F(FTaskSystemTest, BodiesAndResultsOfEverySizeAndAlignmentStayIntact)
{
	RunProbeTasks<16, 8, 16, 8>();
	RunProbeTasks<24, 8, 32, 8>();
	RunProbeTasks<40, 8, 100, 16>();
	RunProbeTasks<16, 64, 16, 8>();
	RunProbeTasks<16, 8, 64, 64>();
	RunProbeTasks<600, 64, 16, 8>();
	RunProbeTasks<16, 8, 200, 128>();
}
