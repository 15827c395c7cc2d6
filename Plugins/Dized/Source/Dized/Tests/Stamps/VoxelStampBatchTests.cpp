// Stamp references registered and updated through the manager's batch: the runtime is made at the
// flush, GetRuntime flushes first, a failed runtime is in no list, what a runtime read while
// initializing updates it when it changes; the update tasks, and the actors the voxel world starts.

#include "Stamps/VoxelStampBatchTestStamps.h"
#include "Stamps/VoxelStampTestStamps.h"
#include "Stamps/VoxelStampActor.h"
#include "Stamps/VoxelStampComponent.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampRef.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "World/VoxelStampUpdateTasks.h"
#include "Stamps/ScopedStampBinding.h"
#include "TestGameThread.h"

#include <thread>

// Read by FVoxelStampBatchTestStampRuntime::Initialize and not owned. Null means that Initialize
// registers no dependency, so a test that sets it has to clear it before the dependency goes away.
FVoxelDependency* GVoxelStampBatchTestDependency = nullptr;

namespace
{
	// Adds shortcuts to the registration fixture, whose World, Layer and Owner the tests below
	// use.
	class FVoxelStampBatchTest : public FVoxelStampRegistrationTest
	{
	protected:
		FVoxelStampManager& Manager() const
		{
			return FVoxelStampManager::Get(*World);
		}
		// Counts the runtimes filed under the test layer. Asking does not flush, so tests can look
		// at the list while registrations or removals are still pending.
		int32 NumFiled() const
		{
			return Manager().FindOrAddLayerList(FVoxelObjectPtr(Layer))->Num();
		}
		// Makes a reference that is not registered yet. With bFail set, its runtime is still
		// created at the flush but comes out with bFailed.
		FVoxelStampRef MakeRef(const int32 Priority, const bool bFail = false) const
		{
			FVoxelStampTestShapeStamp Stamp;
			Stamp.Layer = Layer;
			Stamp.Priority = Priority;
			Stamp.bFailInitialize = bFail;
			return FVoxelStampRef(Stamp);
		}
	};
}

TEST_F(FVoxelStampBatchTest, RegisterQueuesAndGetRuntimeFlushesFirst)
{
	FVoxelStampRef Ref = MakeRef(1);
	FVoxelStampRef::Register(&Ref, 1, *Owner);
	ASSERT_TRUE(Ref.IsRegistered());
	EXPECT_EQ(Ref.Holder->RegistrationId, (FVoxelStampId{1000, 0}));
	EXPECT_EQ(Ref.Holder->Manager.Pin().Get(), &Manager());
	EXPECT_EQ(NumFiled(), 0) << "nothing is made before the flush";

	// The manager copied the stamp when it was registered.
	Ref.GetStamp()->Priority = 2;
	const TSharedPtr<const FVoxelStampRuntime> Runtime = FVoxelStampRef::GetRuntime(Ref);
	ASSERT_TRUE(Runtime);
	EXPECT_EQ(NumFiled(), 1);
	// The stamp was edited to 2 after Register, yet the runtime shows 1: edits to the reference's
	// stamp stay invisible until Update.
	EXPECT_EQ(Runtime->GetStamp().Priority, 1);
	EXPECT_NE(&Runtime->GetStamp(), Ref.GetStamp());
	EXPECT_EQ(Runtime->RegistrationId, Ref.Holder->RegistrationId);
	EXPECT_EQ(Runtime->WeakManager.Pin().Get(), &Manager());
	EXPECT_EQ(Runtime->WeakHolder.Pin(), Ref.Holder);
	EXPECT_EQ(Runtime->GetComponent(), FVoxelObjectPtr(Owner));
	EXPECT_TRUE(Runtime->bInitialized);
	EXPECT_FALSE(Runtime->bFailed);
	EXPECT_FALSE(Runtime->DependencyTracker) << "it read nothing";
	EXPECT_EQ(Ref.GetStamp()->GetRuntime(), Runtime);
	// GetRuntime has already emptied the queue, and false means there was nothing left to flush.
	EXPECT_FALSE(Manager().FlushPendingStamps());

	// An update is queued too; the next GetRuntime makes its runtime.
	FVoxelStampRef::Update(Ref);
	EXPECT_EQ(FVoxelStampRef::GetRuntime(Ref)->GetStamp().Priority, 2);
	// The updated runtime took the place of the old one; an update that only added would give 2.
	EXPECT_EQ(NumFiled(), 1);

	FVoxelStampRef::Unregister(&Ref, 1);
	EXPECT_FALSE(Ref.IsRegistered());
	// The reference loses its runtime at once, while the layer list keeps it until the next flush.
	EXPECT_EQ(FVoxelStampRef::GetRuntime(Ref), nullptr);
	EXPECT_EQ(NumFiled(), 1) << "until the flush";
	EXPECT_TRUE(Manager().FlushPendingStamps());
	EXPECT_EQ(NumFiled(), 0);
}

TEST_F(FVoxelStampBatchTest, ABatchRegistersInOneFlushAndAFailedRuntimeIsInNoList)
{
	FVoxelStampRef Refs[] = {MakeRef(1), MakeRef(2, true), MakeRef(3)};
	// Now the first and last references share one holder, and the priority 3 stamp is dropped
	// before registration. Three references therefore give two registrations.
	Refs[2] = Refs[0];
	FVoxelStampRef::Register(Refs, 3, *Owner);
	EXPECT_EQ(Manager().Num(), 2) << "one registration per holder";

	int32 NumFlushes = 0;
	// Counts flushes through a callback that refers to NumFlushes, which is declared first so that
	// it outlives the binding.
	const FScopedStampBinding Binding(Manager(), [&] { NumFlushes++; });
	// This call flushes the whole batch, not just its own stamp, so the later GetRuntime for
	// Refs[0] finds its runtime ready and the count stays at 1.
	const TSharedPtr<const FVoxelStampRuntime> Failed = FVoxelStampRef::GetRuntime(Refs[1]);
	ASSERT_TRUE(Failed);
	EXPECT_TRUE(Failed->bFailed);
	// bInitialized says that initialization was run, bFailed how it ended. A failed runtime has
	// both set and can still be fetched, but it is not filed.
	EXPECT_TRUE(Failed->bInitialized);
	ASSERT_TRUE(FVoxelStampRef::GetRuntime(Refs[0]));
	EXPECT_EQ(NumFlushes, 1);
	EXPECT_EQ(NumFiled(), 1);

	// Mended by the next update.
	static_cast<FVoxelStampTestShapeStamp*>(Refs[1].GetStamp())->bFailInitialize = false;
	FVoxelStampRef::Update(Refs[1]);
	EXPECT_FALSE(FVoxelStampRef::GetRuntime(Refs[1])->bFailed);
	EXPECT_EQ(NumFiled(), 2);
}

TEST_F(FVoxelStampBatchTest, WhatInitializeReadUpdatesTheStampWhenItChanges)
{
	const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("StampBatchTest"));
	// Clears the global in its destructor, so an ASSERT that leaves the test early cannot leave a
	// dangling pointer for later tests.
	struct FDependencyScope
	{
		explicit FDependencyScope(FVoxelDependency& Dependency)
		{
			GVoxelStampBatchTestDependency = &Dependency;
		}
		~FDependencyScope()
		{
			GVoxelStampBatchTestDependency = nullptr;
		}
	};
	const FDependencyScope Scope(*Dependency);

	FVoxelStampBatchTestStamp Stamp;
	Stamp.Layer = Layer;
	FVoxelStampRef Ref(Stamp);
	FVoxelStampRef::Register(&Ref, 1, *Owner);
	const TSharedPtr<const FVoxelStampRuntime> Runtime = FVoxelStampRef::GetRuntime(Ref);
	ASSERT_TRUE(Runtime);
	ASSERT_TRUE(Runtime->DependencyTracker);
	EXPECT_EQ(Runtime->DependencyTracker->GetName(), FName(TEXT("FVoxelStamp::Initialize")));
	EXPECT_TRUE(Runtime->DependencyTracker->HasDependency(Dependency->GetId()));

	// Outside what it read: nothing.
	Dependency->InvalidateBox(FVoxelBox(FVector(100), FVector(200)));
	// The game-thread tasks are run before asking the manager, so an update posted by the
	// invalidation would have been queued by now. Without this, the false below would prove
	// little.
	FVoxelTaskContext::FlushGameThreadTasks();
	EXPECT_FALSE(Manager().FlushPendingStamps());

	// This box lies inside the (-10, 10) box that Initialize registered, so the same steps now do
	// queue an update.
	Dependency->InvalidateBox(FVoxelBox(FVector(0), FVector(1)));
	FVoxelTaskContext::FlushGameThreadTasks();
	EXPECT_TRUE(Manager().FlushPendingStamps());
	const TSharedPtr<const FVoxelStampRuntime> Updated = FVoxelStampRef::GetRuntime(Ref);
	ASSERT_TRUE(Updated);
	// Runtime still holds the old object, so the new one cannot have reused its address.
	EXPECT_NE(Updated, Runtime);
	EXPECT_TRUE(Updated->DependencyTracker) << "the new runtime tracks again";
}

TEST_F(FVoxelStampBatchTest, UpdateTasksRunOnTheGameThreadAndAlwaysComplete)
{
	FVoxelStampRef Ref = MakeRef(1);
	FVoxelStampRef::Register(&Ref, 1, *Owner);
	TSharedPtr<const FVoxelStampRuntime> Runtime = FVoxelStampRef::GetRuntime(Ref);
	ASSERT_TRUE(Runtime);

	FVoxelFuture Future;
	// Written on the worker and read here only after join, which orders the two accesses.
	std::thread Worker([&]
	{
		Future = Runtime->RequestUpdate();
	});
	Worker.join();
	// The request was made off the game thread and waits there as a task, so it cannot be complete
	// before the tasks are run.
	EXPECT_FALSE(Future.IsComplete());
	FVoxelTaskContext::FlushGameThreadTasks();
	EXPECT_TRUE(Future.IsComplete());
	// This flush also replaces the runtime in the manager. The release below depends on it:
	// afterwards the local pointer is the last owner.
	EXPECT_TRUE(Manager().FlushPendingStamps());

	// A runtime gone before its task ran: the promise completes, nothing is queued.
	const TWeakPtr<const FVoxelStampRuntime> WeakRuntime = Runtime;
	Runtime.Reset();
	ASSERT_FALSE(WeakRuntime.IsValid()) << "the manager released it at the flush";
	const FVoxelPromise Promise;
	// The task is called directly with an expired pointer. It still has to complete the promise,
	// or whoever waits on the future would wait forever.
	FVoxelStampUpdateTasks::UpdateRuntime(WeakRuntime, Promise);
	EXPECT_TRUE(Promise.IsComplete());
	EXPECT_FALSE(Manager().FlushPendingStamps());

	// The component task: a dead component completes its promise too.
	const FVoxelPromise ComponentPromise;
	FVoxelStampUpdateTasks::UpdateComponent(TWeakObjectPtr<UVoxelStampComponentBase>(), ComponentPromise);
	EXPECT_TRUE(ComponentPromise.IsComplete());
}

// A worker may let go of a registered holder last: it leaves the manager's queues alone and the
// game thread unregisters, at its next flush, also when no voxel task context is there to take the
// work (before the voxel module starts, or after it stopped).
TEST_F(FVoxelStampBatchTest, AHolderReleasedOnAWorkerUnregistersOnTheGameThread)
{
	for (const bool bWithGlobalContext : {true, false})
	{
		SCOPED_TRACE(bWithGlobalContext ? "with the global task context" : "without a global task context");
		FVoxelStampRef Ref = MakeRef(1);
		FVoxelStampRef::Register(&Ref, 1, *Owner);
		ASSERT_TRUE(FVoxelStampRef::GetRuntime(Ref));
		ASSERT_EQ(NumFiled(), 1);
		// Takes over the holder and then gives Ref a fresh, unregistered one, so that Reset on the
		// worker drops the last owning reference.
		TSharedPtr<FVoxelStampRefInner> Holder = Ref.Holder;
		Ref.Holder = FVoxelStampRefInner::Create();

		FVoxelTaskContext* const GlobalContext = GVoxelGlobalTaskContext;
		if (!bWithGlobalContext)
		{
			// The global context has to be missing exactly while the worker lets go of the holder.
			// It is put back after join, before the assertions and the task flush.
			GVoxelGlobalTaskContext = nullptr;
		}
		std::thread Worker([&Holder] { Holder.Reset(); });
		Worker.join();
		GVoxelGlobalTaskContext = GlobalContext;
		EXPECT_FALSE(Manager().FlushPendingStamps()) << "the worker queued the unregistration";
		EXPECT_EQ(Manager().Num(), 1);

		// Both queues are run, so the same steps serve the round with the global context and the
		// one without it.
		FVoxelTaskContext::FlushGameThreadTasks();
		FTestGameThread::Pump();
		Manager().FlushPendingStamps();
		// The next round registers on the same manager and expects exactly one filed stamp, so
		// this round has to end empty.
		EXPECT_EQ(Manager().Num(), 0);
		EXPECT_EQ(NumFiled(), 0);
	}
}

TEST_F(FVoxelStampBatchTest, BeginPlayStartsTheStampActorsOfTheWorldOnly)
{
	AVoxelStampActor* Waiting = World->SpawnActor<AVoxelStampActor>();
	AVoxelStampActor* Started = World->SpawnActor<AVoxelStampActor>();
	// Already begun, so it must not be collected and started a second time.
	Started->DispatchBeginPlay();
	AActor* Plain = World->SpawnActor<AActor>();
	AActor* WithComponent = World->SpawnActor<AActor>();
	// Two stamp components on a plain actor: the actor counts because of its components, and must
	// be listed once, not twice.
	for (int32 Index = 0; Index < 2; Index++)
	{
		NewObject<UVoxelStampComponent>(WithComponent)->RegisterComponent();
	}
	AVoxelStampActor* Doomed = World->SpawnActor<AVoxelStampActor>();
	// Destroyed before the collection, so it must not be started.
	Doomed->Destroy();

	UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false);
	AVoxelStampActor* Elsewhere = Other->SpawnActor<AVoxelStampActor>();
	// A precondition: if the actor had begun play by itself, the check after BeginPlayStampActors
	// would prove nothing.
	ASSERT_FALSE(Waiting->HasActorBegunPlay());

	TArray<AActor*> Actors;
	FVoxelStampUpdateTasks::CollectStampActorsToBeginPlay(*World, Actors);
	EXPECT_TRUE(Actors.Contains(Waiting));
	EXPECT_TRUE(Actors.Contains(WithComponent));
	EXPECT_FALSE(Actors.Contains(Started));
	EXPECT_FALSE(Actors.Contains(Plain));
	EXPECT_FALSE(Actors.Contains(Doomed));
	EXPECT_FALSE(Actors.Contains(Elsewhere));
	// The two are Waiting and WithComponent.
	EXPECT_EQ(Actors.Num(), 2) << "each owner once";

	FVoxelStampManager::BeginPlayStampActors(*World);
	EXPECT_TRUE(Waiting->HasActorBegunPlay());
	EXPECT_TRUE(WithComponent->HasActorBegunPlay());
	EXPECT_FALSE(Plain->HasActorBegunPlay());
	EXPECT_FALSE(Elsewhere->HasActorBegunPlay());
	Other->DestroyWorld(false);
}
