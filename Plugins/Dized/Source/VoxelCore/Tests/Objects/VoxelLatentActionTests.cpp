/*
 * Tests latent actions in a throwaway game world, then the helpers that merge, compare and count
 * the bits of a voxel grid. The fixture makes a world for each test, and the world's action
 * manager holds whatever Execute starts. No engine loop runs here, so an action moves on when the
 * test calls Update: it is removed at the first update that finds its future complete. The grid
 * tests need no world; they run tables of cases through a loop and name the failing case in the
 * message.
 */
#include "Objects/VoxelLatentAction.h"

#include "Engine/World.h"
#include "Utilities/VoxelBitGridUtilities.h"
#include "Messages/VoxelMessage.h"

#include <gtest/gtest.h>

namespace
{
	class VoxelLatentActionTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_TRUE(World);
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			// Runs what is still queued on the game thread once the world is gone, so no task
			// carries over into the next test.
			FVoxelTaskContext::FlushGameThreadTasks();
		}
		FLatentActionManager& Manager() const
		{
			return World->GetLatentActionManager();
		}
		// The world is its own callback target: no function to call, so finishing only removes the action.
		FLatentActionInfo Info(const int32 UUID) const
		{
			return FLatentActionInfo(0, UUID, TEXT(""), World);
		}
		void Update() const
		{
			// Zero time passes, so an action finishes because of its future and not because of
			// elapsed time.
			Manager().ProcessLatentActions(nullptr, 0.f);
		}

		UWorld* World = nullptr;
	};
}

TEST_F(VoxelLatentActionTest, SameUuidWhilePendingStartsNothingUnlessAsked)
{
	const FVoxelPromise Promise;
	int32 NumStarted = 0;
	const auto Operation = [&]
	{
		++NumStarted;
		// Every start returns a future of the same promise, so a single Set completes them all.
		return Promise.GetFuture();
	};
	FVoxelLatentAction::Execute(World, Info(1), false, Operation);
	FVoxelLatentAction::Execute(World, Info(1), false, Operation);
	// The second call found UUID 1 still pending and did not even invoke the operation.
	EXPECT_EQ(NumStarted, 1);
	EXPECT_EQ(Manager().GetNumActions(), 1);

	FVoxelLatentAction::Execute(World, Info(2), false, Operation);
	FVoxelLatentAction::Execute(World, Info(1), true, Operation);
	// UUID 2 is new and the true argument forces UUID 1 again, so 1 + 2 = 3 starts. The forced
	// action is added beside the pending one instead of replacing it, hence 3 actions as well.
	EXPECT_EQ(NumStarted, 3);
	EXPECT_EQ(Manager().GetNumActions(), 3);

	Update();
	EXPECT_EQ(Manager().GetNumActions(), 3);
	Promise.Set();
	Update();
	EXPECT_EQ(Manager().GetNumActions(), 0);
}

TEST_F(VoxelLatentActionTest, CompleteOrMissingFutureFinishesAtTheNextUpdate)
{
	const FVoxelPromise Promise;
	Promise.Set();
	FVoxelLatentAction::Execute(World, Info(1), false, [&] { return Promise.GetFuture(); });
	// A default-constructed future stands for an operation that has nothing to wait for; it must
	// not leave the action pending forever.
	FVoxelLatentAction::Execute(World, Info(2), false, [] { return FVoxelFuture(); });
	EXPECT_EQ(Manager().GetNumActions(), 2);
	Update();
	EXPECT_EQ(Manager().GetNumActions(), 0);
}

TEST_F(VoxelLatentActionTest, OperationRunsInTheActionsContextAndAbortDropsItsQueuedWork)
{
	FVoxelTaskContext* SeenContext = nullptr;
	bool bRan = false;
	FVoxelLatentAction::Execute(World, Info(1), false, [&]
	{
		SeenContext = FVoxelTaskContext::GetCurrent();
		// Queued while the action's context is current, so the task belongs to that context and
		// shares its fate.
		Dized::AsyncTask(EVoxelTaskThread::GameThread, [&] { bRan = true; });
		return FVoxelPromise().GetFuture();
	});
	FVoxelLatentAction* Action = Manager().FindExistingAction<FVoxelLatentAction>(World, 1);
	ASSERT_TRUE(Action);
	EXPECT_EQ(SeenContext, &Action->GetTaskContext());
	// The context is current just for the duration of the operation; Execute puts the previous one
	// back.
	EXPECT_NE(FVoxelTaskContext::GetCurrent(), SeenContext);

	Manager().RemoveActionsForObject(World);
	// A task that had survived the removal would run here and set bRan.
	FVoxelTaskContext::FlushGameThreadTasks();
	EXPECT_FALSE(bRan);
	EXPECT_EQ(Manager().GetNumActions(), 0);
}

TEST_F(VoxelLatentActionTest, NoWorldReportsAndStartsNothing)
{
	TArray<FString> Messages;
	FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
	bool bStarted = false;
	FVoxelLatentAction::Execute(nullptr, Info(1), false, [&] { bStarted = true; return FVoxelFuture(); });
	EXPECT_FALSE(bStarted);
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_EQ(Messages[0], TEXT("World is null, cannot execute async"));
}

namespace
{
	FVoxelBitArray MakeGrid(const FIntVector& Size, std::initializer_list<FIntVector> SetCells)
	{
		FVoxelBitArray Bits;
		for (int32 Index = 0; Index < Size.X * Size.Y * Size.Z; ++Index)
		{
			Bits.Add(false);
		}
		for (const FIntVector& Cell : SetCells)
		{
			// X runs fastest, then Y, then Z: in a 3x2x1 grid the cell (0, 1, 0) is bit 0 + 3 * (1
			// + 2 * 0) = 3.
			Bits.SetBit(Cell.X + Size.X * (Cell.Y + Size.Y * Cell.Z));
		}
		return Bits;
	}
}

TEST(VoxelBitGridUtilities, MergeBitsIntoBoxes)
{
	struct FCase
	{
		const char* Name;
		FIntVector Size;
		std::initializer_list<FIntVector> Cells;
		TArray<FVoxelIntBox> Expected;
	};
	const FCase Cases[] = {
		{"full 2x2x2", FIntVector(2), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}},
			{FVoxelIntBox(FIntVector(0), FIntVector(2))}},
		{"opposite corners", FIntVector(2), {{0, 0, 0}, {1, 1, 1}},
			{FVoxelIntBox(FIntVector(0), FIntVector(1)), FVoxelIntBox(FIntVector(1), FIntVector(2))}},
		{"empty", FIntVector(3), {}, {}},
		// An L in the XY plane: the X run of row 0 is wider than row 1, so Y does not grow.
		{"L shape", FIntVector(3, 2, 1), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}},
			{FVoxelIntBox(FIntVector(0, 0, 0), FIntVector(3, 1, 1)), FVoxelIntBox(FIntVector(0, 1, 0), FIntVector(1, 2, 1))}},
		// A column along Z grows in depth; the scan goes on past it.
		{"z column and a gap", FIntVector(1, 1, 4), {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}},
			{FVoxelIntBox(FIntVector(0, 0, 0), FIntVector(1, 1, 2)), FVoxelIntBox(FIntVector(0, 0, 3), FIntVector(1, 1, 4))}},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelBitArray Bits = MakeGrid(Case.Size, Case.Cells);
		// Counted before the merge, which clears bits in the array it is given.
		const int32 NumSet = FVoxelUtilities::CountSetBits(Bits);
		const TArray<FVoxelIntBox> Boxes = FVoxelUtilities::MergeBitsIntoBoxes(Bits, Case.Size);
		EXPECT_EQ(Boxes, Case.Expected) << Case.Name;
		// The boxes cover exactly the set bits; only their minimum corners stay set.
		int64 Covered = 0;
		for (const FVoxelIntBox& Box : Boxes)
		{
			Covered += int64(Box.Max.X - Box.Min.X) * (Box.Max.Y - Box.Min.Y) * (Box.Max.Z - Box.Min.Z);
		}
		EXPECT_EQ(Covered, NumSet) << Case.Name;
		// For the L shape, 4 set bits become 2 boxes of volume 3 and 1, and 2 bits remain.
		EXPECT_EQ(FVoxelUtilities::CountSetBits(Bits), Boxes.Num()) << Case.Name;
	}

	FVoxelBitArray Mismatched = MakeGrid(FIntVector(2), {{0, 0, 0}});
	// 8 bits cannot describe a 3x3x3 grid of 27 cells: the result is empty and the bits stay as
	// they were.
	EXPECT_TRUE(FVoxelUtilities::MergeBitsIntoBoxes(Mismatched, FIntVector(3)).IsEmpty());
	EXPECT_EQ(FVoxelUtilities::CountSetBits(Mismatched), 1);
}

TEST(VoxelBitGridUtilities, AllEqualAndCountSetBits)
{
	struct FCase
	{
		int32 NumBits;
		int32 ClearedBit; // -1: none
		// An empty array satisfies both comparisons, and a mixed one satisfies neither.
		bool bAllSet;
		bool bAllClear;
		int32 Count;
	};
	const FCase Cases[] = {
		{0, -1, true, true, 0},
		{70, -1, true, false, 70},
		{64, -1, true, false, 64},
		{70, 69, false, false, 69},  // in the trailing partial word
		{130, 3, false, false, 129}, // in a whole word
	};
	for (const FCase& Case : Cases)
	{
		FVoxelBitArray Bits;
		for (int32 Index = 0; Index < Case.NumBits; ++Index)
		{
			Bits.Add(Index != Case.ClearedBit);
		}
		EXPECT_EQ(FVoxelUtilities::AllEqual(Bits, true), Case.bAllSet) << Case.NumBits << " " << Case.ClearedBit;
		EXPECT_EQ(FVoxelUtilities::AllEqual(Bits, false), Case.bAllClear) << Case.NumBits << " " << Case.ClearedBit;
		EXPECT_EQ(FVoxelUtilities::CountSetBits(Bits), Case.Count) << Case.NumBits << " " << Case.ClearedBit;
	}
	FVoxelBitArray OneClear;
	for (int32 Index = 0; Index < 70; ++Index)
	{
		// Sets bit 66 alone. It lies past the first 64 bits, so a comparison that ignored the last
		// 6 would wrongly report all clear.
		OneClear.Add(Index == 66);
	}
	EXPECT_FALSE(FVoxelUtilities::AllEqual(OneClear, false));
}
