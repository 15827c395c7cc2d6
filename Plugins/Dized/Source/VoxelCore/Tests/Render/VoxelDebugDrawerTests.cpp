/*
 * Exercises debug drawing from the drawer to the lists the render side holds. A drawer leaves its
 * batch in a queue, a rebuild gathers the queues of the world into point and line lists, and the
 * tests read those lists back, so nothing drawn is visible there until Rebuild has run. The
 * fixture gives each test its own world and manager. The freeze flag, the console command and the
 * stored default world act beyond a single world, so tests that touch them must leave no state
 * behind.
 */
#include "Render/VoxelDebugDrawer.h"

#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "RenderingThread.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Tasks/VoxelTaskContext.h"
#include "VoxelDebugDrawTestUtilities.h"
#include "VoxelTestUtilities.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
	class VoxelDebugDrawerTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_TRUE(World);
			Manager = FVoxelDebugDrawerWorldManager::Get(World);
			ASSERT_TRUE(Manager);
		}
		void TearDown() override
		{
			// The freeze flag is global: a test that stops at a failed assertion while frozen
			// would otherwise pass the freeze on to the next one.
			GVoxelFreezeDebugDraws = false;
			// Release the manager before the world it belongs to is destroyed.
			Manager.Reset();
			World->DestroyWorld(false);
		}

		void Rebuild() const
		{
			RebuildDebugDraws(*Manager);
		}
		// A missing list counts as empty, so callers need no null check of their own.
		int32 NumPoints() const
		{
			const auto Points = Manager->GetPoints_RenderThread();
			return Points ? Points->Num() : 0;
		}
		int32 NumLines() const
		{
			const auto Lines = Manager->GetLines_RenderThread();
			return Lines ? Lines->Num() : 0;
		}

		UWorld* World = nullptr;
		TSharedPtr<FVoxelDebugDrawerWorldManager> Manager;
	};
}

TEST_F(VoxelDebugDrawerTest, PointsKeepTheColourInForceAndThePackedLayout)
{
	{
		FVoxelDebugDrawer Empty(World);
	}
	// Even a drawer that drew nothing has left a batch in the queue once it is out of scope.
	EXPECT_FALSE(Manager->GetOwnQueue()->IsEmpty());

	// Color affects only what is drawn after it in the chain: the first point stays red with size
	// 7, the second takes the new colour and the default size 10.
	FVoxelDebugDrawer(World).DrawPoint(FVector(1, 2, 3), 7).Color(FLinearColor(0.f, 1.f, 2.f, 1.f)).DrawPoint(FVector(4, 5, 6));
	Rebuild();
	const auto Points = Manager->GetPoints_RenderThread();
	ASSERT_TRUE(Points);
	ASSERT_EQ(Points->Num(), 2);
	// A point takes 16 bytes: three position floats, then size, red, green and blue in bytes 12 to
	// 15. The second point therefore starts at byte 16.
	const uint8* Bytes = reinterpret_cast<const uint8*>(Points->GetData());
	float X = 0;
	std::memcpy(&X, Bytes, 4);
	EXPECT_EQ(X, 1.f);
	EXPECT_EQ(Bytes[12], 7);
	EXPECT_EQ(Bytes[13], 255); // default red
	EXPECT_EQ(Bytes[14], 0);
	EXPECT_EQ(Bytes[16 + 12], 10);
	EXPECT_EQ(Bytes[16 + 13], 0);
	EXPECT_EQ(Bytes[16 + 14], 255);
	EXPECT_EQ(Bytes[16 + 15], 255); // clamped to 1
	EXPECT_EQ(Manager->GetNumRenderUpdates(), 1);

	// Nothing changed: no render command.
	Rebuild();
	EXPECT_EQ(Manager->GetNumRenderUpdates(), 1);
}

TEST_F(VoxelDebugDrawerTest, OneFrameAndExpiredEntriesAreDrawnByExactlyOneRebuild)
{
	// A lifetime of zero has already run out when the rebuild starts, yet the point must still
	// appear once.
	FVoxelDebugDrawer(World).LifeTime(0.f).DrawPoint(FVector(1, 0, 0));
	FVoxelDebugDrawer(World).OneFrame().DrawPoint(FVector(2, 0, 0));
	Rebuild();
	EXPECT_EQ(NumPoints(), 2);
	// The rebuild that draws these entries also drops them from the queue, which is why the next
	// one finds nothing.
	EXPECT_TRUE(Manager->GetOwnQueue()->IsEmpty());
	Rebuild();
	EXPECT_EQ(NumPoints(), 0);

	// Frozen: a timed entry outlives its lifetime, a one-frame entry does not.
	GVoxelFreezeDebugDraws = true;
	FVoxelDebugDrawer(World).LifeTime(0.f).DrawPoint(FVector(3, 0, 0));
	FVoxelDebugDrawer(World).OneFrame().DrawPoint(FVector(4, 0, 0));
	Rebuild();
	Rebuild();
	// Only the point at x = 3 is left after the second frozen rebuild.
	EXPECT_EQ(NumPoints(), 1);
	GVoxelFreezeDebugDraws = false;
	Rebuild();
	// Thawing does not remove the expired point at once: this rebuild draws it a last time, and
	// the following one leaves it out.
	EXPECT_EQ(NumPoints(), 1);
	Rebuild();
	EXPECT_EQ(NumPoints(), 0);
}

TEST_F(VoxelDebugDrawerTest, BoxesAddTwelveEdgesInOrderUnlessInfinite)
{
	FVoxelDebugDrawer(World).DrawBox(FVoxelBox(FVector(-1e30), FVector(1e30)), FMatrix::Identity);
	Rebuild();
	EXPECT_EQ(NumLines(), 0);

	// Infinite on X and Y only, moved by 10 along Z.
	const FVoxelBox Box(FVector(-1e30, -1e30, 1), FVector(1e30, 1e30, 2));
	FVoxelDebugDrawer(World).DrawBox(Box, FTransform(FVector(0, 0, 10)));
	Rebuild();
	const auto Lines = Manager->GetLines_RenderThread();
	ASSERT_TRUE(Lines);
	ASSERT_EQ(Lines->Num(), 12);
	const float m = -1e30f;
	const float M = 1e30f;
	// Each row is a start and an end position. Four edges along X come first, then four along Y,
	// then four along Z; the heights 1 and 2 become 11 and 12 through the transform.
	const float Expected[12][6] = {
		{m, m, 11, M, m, 11}, {m, M, 11, M, M, 11}, {m, m, 12, M, m, 12}, {m, M, 12, M, M, 12},
		{m, m, 11, m, M, 11}, {M, m, 11, M, M, 11}, {m, m, 12, m, M, 12}, {M, m, 12, M, M, 12},
		{m, m, 11, m, m, 12}, {M, m, 11, M, m, 12}, {m, M, 11, m, M, 12}, {M, M, 11, M, M, 12},
	};
	for (int32 Index = 0; Index < 12; ++Index)
	{
		const FVoxelDebugLine& Line = (*Lines)[Index];
		const float Actual[6] = {Line.StartX, Line.StartY, Line.StartZ, Line.EndX, Line.EndY, Line.EndZ};
		for (int32 Axis = 0; Axis < 6; ++Axis)
		{
			EXPECT_FLOAT_EQ(Actual[Axis], Expected[Index][Axis]) << "edge " << Index + 1 << " value " << Axis;
		}
		EXPECT_EQ(Line.R, 255);
	}
}

TEST_F(VoxelDebugDrawerTest, OffsetByWorldOriginShiftsOnlyItsOwnBatch)
{
	World->OriginLocation = FIntVector(100, 0, -50);
	FVoxelDebugDrawer(World).OffsetByWorldOrigin().DrawPoint(FVector(150, 0, 0)).DrawBox(FVoxelBox(FVector(0), FVector(1)), FMatrix::Identity);
	FVoxelDebugDrawer(World).DrawPoint(FVector(150, 0, 0));
	Rebuild();
	const auto Points = Manager->GetPoints_RenderThread();
	ASSERT_EQ(NumPoints(), 2);
	// The origin is subtracted: x is 150 - 100 = 50 and z is 0 - (-50) = 50. The second drawer did
	// not ask for the offset and keeps 150.
	EXPECT_EQ((*Points)[0].X, 50.f);
	EXPECT_EQ((*Points)[0].Z, 50.f);
	EXPECT_EQ((*Points)[1].X, 150.f);
	EXPECT_EQ((*Manager->GetLines_RenderThread())[0].StartX, -100.f);
	EXPECT_EQ((*Manager->GetLines_RenderThread())[0].EndZ, 50.f);

	// The shifted records compare equal to what the render side holds; a moved origin does not.
	Rebuild();
	EXPECT_EQ(Manager->GetNumRenderUpdates(), 1);
	// The origin is applied at each rebuild, not when drawing, so the batch already queued moves
	// back to x = 150 and causes a second update.
	World->OriginLocation = FIntVector(0, 0, 0);
	Rebuild();
	EXPECT_EQ(Manager->GetNumRenderUpdates(), 2);
	EXPECT_EQ((*Manager->GetPoints_RenderThread())[0].X, 150.f);
}

TEST_F(VoxelDebugDrawerTest, ContextQueuesAreGatheredAndClearDebugDrawsEmptiesEveryWorld)
{
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("DebugDrawState")));
	Context->DebugDrawQueue = FVoxelDebugDrawQueue::Create();
	FVoxelDebugDrawerWorldManager::RegisterQueue(World, Context->DebugDrawQueue.ToSharedRef());
	FVoxelDebugDrawerWorldManager::RegisterQueue(World, Context->DebugDrawQueue.ToSharedRef());
	{
		// Inside this scope the drawer writes to the context's queue instead of the manager's own.
		FVoxelTaskContextScope Scope(*Context);
		FVoxelDebugDrawer(World).DrawPoint(FVector(1, 0, 0));
	}
	EXPECT_FALSE(Context->DebugDrawQueue->IsEmpty());
	EXPECT_TRUE(Manager->GetOwnQueue()->IsEmpty());
	FVoxelDebugDrawer(World).DrawPoint(FVector(2, 0, 0));
	Rebuild();
	// Registered twice, gathered once.
	EXPECT_EQ(NumPoints(), 2);

	// A second world with a waiting batch shows that the command is not limited to one world.
	UWorld* OtherWorld = UWorld::CreateWorld(EWorldType::Game, false);
	FVoxelDebugDrawer(OtherWorld).DrawPoint(FVector(3, 0, 0));
	const TSharedPtr<FVoxelDebugDrawerWorldManager> OtherManager = FVoxelDebugDrawerWorldManager::Get(OtherWorld);
	EXPECT_FALSE(OtherManager->GetOwnQueue()->IsEmpty());

	IConsoleManager::Get().ProcessUserConsoleInput(TEXT("voxel.ClearDebugDraws"), *GLog, nullptr);
	EXPECT_TRUE(Context->DebugDrawQueue->IsEmpty());
	EXPECT_TRUE(Manager->GetOwnQueue()->IsEmpty());
	EXPECT_TRUE(OtherManager->GetOwnQueue()->IsEmpty());
	// Clearing empties the queues; the render-side list is checked after a rebuild has replaced
	// it.
	Rebuild();
	EXPECT_EQ(NumPoints(), 0);
	OtherWorld->DestroyWorld(false);
}

TEST(VoxelDebugDrawWorld, DefaultDrawersGoToTheStoredWorld)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	FVoxelDebugDrawWorld::Set(World);
	FVoxelDebugDrawer().DrawPoint(FVector(1, 0, 0));
	EXPECT_FALSE(FVoxelDebugDrawerWorldManager::Get(World)->GetOwnQueue()->IsEmpty());
	// Clear the stored world before destroying it, so that the global no longer refers to it.
	FVoxelDebugDrawWorld::Set(FVoxelObjectPtr());
	// No world: the batch goes nowhere, and nothing breaks.
	FVoxelDebugDrawer().DrawPoint(FVector(1, 0, 0));
	World->DestroyWorld(false);
}
