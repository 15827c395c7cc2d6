// The layer tracker and its snapshots: rebuilding only on change, chaining the runtimes of a stack,
// duplicates, owners moving, and what invalidates the tracker's dependency.

#include "Layers/VoxelLayerTracker.h"
#include "Layers/VoxelLayers.h"
#include "Layers/VoxelLayerStamps.h"
#include "Stamps/VoxelStampManager.h"
#include "Tasks/VoxelTaskContext.h"
#include "Stamps/VoxelStampTree.h"
#include "Utilities/VoxelCoreUtilities.h"
#include "Messages/VoxelMessage.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "GameFramework/Actor.h"
#include "Components/SceneComponent.h"
#include "Render/VoxelDebugDrawer.h"
#include "Startup/DizedConsoleVariables.h"
#include "Engine/Engine.h"
#include "HAL/PlatformTime.h"
#include "LayerTestUtilities.h"
#include "World/VoxelWorldTestEngine.h"
#include "TestGameThread.h"

#include <thread>

namespace
{
	// Adds two helpers to FLayerTest: Key makes the weak handle that the snapshot lookups take,
	// and Watch turns the invalidation of a snapshot's dependency into a flag a test can read.
	class VoxelLayerTrackerTest : public FLayerTest
	{
	protected:
		// Building the weak handle from a FVoxelStackLayer applies the membership rule: a layer
		// that the stack does not list gives a null layer, and a null stack gives a key that is
		// null throughout.
		static FVoxelWeakStackLayer Key(UVoxelLayerStack* Stack, UVoxelLayer* Layer)
		{
			return FVoxelWeakStackLayer(FVoxelStackLayer(Stack, Layer));
		}

		// Records whether the tracker's dependency was invalidated.
		TSharedRef<FVoxelDependencyTracker> Watch(const FVoxelLayers& Layers, TSharedRef<std::atomic<bool>> Invalidated)
		{
			FVoxelDependencyCollector Collector(TEXT("Test"));
			Collector.AddDependency(*Layers.Dependency);
			// The lambda holds its own reference to the flag, so the flag exists for as long as
			// the callback can be called. Callers keep the returned tracker in a variable while
			// they wait for the change.
			return Collector.Finalize(nullptr, [Invalidated](const FVoxelInvalidationToken&) { *Invalidated = true; });
		}
	};
}

TEST_F(VoxelLayerTrackerTest, GetReturnsTheSameSnapshotUntilSomethingChanges)
{
	UVoxelHeightLayer* H = New<UVoxelHeightLayer>();
	NewStack({H}, {});

	const TSharedRef<FVoxelLayers> First = FVoxelLayers::Get(World);
	const TSharedRef<FVoxelLayers> Second = FVoxelLayers::Get(World);
	// Identity is compared by address. That works because the test still holds the earlier
	// snapshots: their memory cannot be reused, so a different address means a different snapshot.
	EXPECT_EQ(&*First, &*Second);

	FVoxelStampManager::Get(*World).Register(HeightStamp(H, MakeBox(FVector(-10), FVector(10))));
	const TSharedRef<FVoxelLayers> Third = FVoxelLayers::Get(World);
	EXPECT_NE(&*Third, &*Second);
	EXPECT_GT(Third->Serial, Second->Serial);
	EXPECT_EQ(&*FVoxelLayers::Get(World), &*Third);

	// "voxel.RefreshAll" moves the counter too.
	FVoxelUtilities::BroadcastRefreshAll();
	EXPECT_NE(&*FVoxelLayers::Get(World), &*Third);
}

TEST_F(VoxelLayerTrackerTest, RuntimesChainWithinTheirStack)
{
	UVoxelHeightLayer* A = New<UVoxelHeightLayer>();
	UVoxelHeightLayer* B = New<UVoxelHeightLayer>();
	UVoxelVolumeLayer* C = New<UVoxelVolumeLayer>();
	UVoxelVolumeLayer* D = New<UVoxelVolumeLayer>();
	// From top to bottom the expected chain is D, C, B, A: volume layers lie above height layers,
	// and later entries of a list lie above earlier ones.
	UVoxelLayerStack* Stack = NewStack({A, nullptr, B}, {C, D});

	const TSharedRef<FVoxelLayers> Layers = FVoxelLayers::Get(World);
	FVoxelDependencyCollector Collector(TEXT("Test"));
	const TSharedPtr<const FVoxelHeightLayerRuntime> RA = Layers->FindHeightLayer(Key(Stack, A), Collector);
	const TSharedPtr<const FVoxelHeightLayerRuntime> RB = Layers->FindHeightLayer(Key(Stack, B), Collector);
	const TSharedPtr<const FVoxelVolumeLayerRuntime> RC = Layers->FindVolumeLayer(Key(Stack, C), Collector);
	const TSharedPtr<const FVoxelVolumeLayerRuntime> RD = Layers->FindVolumeLayer(Key(Stack, D), Collector);
	ASSERT_TRUE(RA && RB && RC && RD);
	EXPECT_EQ(RA->LayerBelow, nullptr);
	// The null entry between them is skipped, not a break in the chain.
	EXPECT_EQ(RB->LayerBelow, RA);
	// The two kinds meet at one link. The lowest volume layer points at the top height layer, here
	// C at B; D has a volume layer below it and reaches the heights through C, so its own
	// HeightLayer stays null.
	EXPECT_EQ(RC->HeightLayer, RB);
	EXPECT_EQ(RC->LayerBelow, nullptr);
	EXPECT_EQ(RD->LayerBelow, RC);
	EXPECT_EQ(RD->HeightLayer, nullptr);
	EXPECT_EQ(RA->MaxDistance, 100000.f);
	// One tree per level, at indices 0 to 20.
	EXPECT_EQ(RA->StampTrees.Num(), 21);
	EXPECT_TRUE(RC->Bounds.IsInfinite());

	// Lookups of keys that are not there answer nothing, and a height key finds no volume runtime.
	EXPECT_FALSE(Layers->FindVolumeLayer(Key(Stack, A), Collector));
	// The new layer is in no stack, so Key drops it and the lookup runs with this stack and a null
	// layer.
	EXPECT_FALSE(Layers->HasLayer(Key(Stack, New<UVoxelHeightLayer>()), Collector));
	EXPECT_TRUE(Layers->HasLayer(Key(Stack, D), Collector));
	// Without a stack the whole key is null. The answer is an unset optional, not an empty box, so
	// callers have to check IsSet before they use the bounds.
	EXPECT_FALSE(Layers->GetBounds(Key(nullptr, D), Collector).IsSet());

	// Every loaded stack is tracked, the default one too (loading it, if this is the first use,
	// moves the counter).
	const FVoxelWeakStackLayer DefaultKey{FVoxelStackVolumeLayer()};
	// Asks for a fresh snapshot instead of using Layers: if making DefaultKey has just loaded the
	// default stack, Layers was taken before that stack existed.
	EXPECT_TRUE(FVoxelLayers::Get(World)->HasLayer(DefaultKey, Collector));
}

TEST_F(VoxelLayerTrackerTest, ALayerListedTwiceIsReportedOncePerRebuildAndKeepsTheChain)
{
	UVoxelHeightLayer* A = New<UVoxelHeightLayer>();
	UVoxelHeightLayer* B = New<UVoxelHeightLayer>();
	UVoxelLayerStack* Stack = NewStack({A, A, B}, {});

	TArray<FString> Messages;
	// Has to be in place before the snapshot is requested, since the rebuild inside Get sends the
	// message. The lambda refers to Messages, which is declared first and so outlives the
	// consumer.
	FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
	const TSharedRef<FVoxelLayers> Layers = FVoxelLayers::Get(World);
	// An assertion, because the next lines read Messages[0].
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].Contains(TEXT("is used twice in stack"))) << TCHAR_TO_UTF8(*Messages[0]);
	EXPECT_TRUE(Messages[0].Contains(A->GetName()));

	FVoxelDependencyCollector Collector(TEXT("Test"));
	const TSharedPtr<const FVoxelHeightLayerRuntime> RB = Layers->FindHeightLayer(Key(Stack, B), Collector);
	ASSERT_TRUE(RB);
	// The list A, A, B behaves like A, B: the second A neither breaks the link from B nor puts
	// another runtime in between.
	EXPECT_EQ(RB->LayerBelow, Layers->FindHeightLayer(Key(Stack, A), Collector));

	// Nothing changed, so Get returns the snapshot it has and the count stays at 1. The broadcast
	// then forces a rebuild, which reports the same duplicate again and brings the count to 2.
	FVoxelLayers::Get(World);
	EXPECT_EQ(Messages.Num(), 1);
	FVoxelUtilities::BroadcastRefreshAll();
	FVoxelLayers::Get(World);
	EXPECT_EQ(Messages.Num(), 2);
}

TEST_F(VoxelLayerTrackerTest, AnOwnerMovesItsLayersBeyondTheTolerance)
{
	AActor* Owner = World->SpawnActor<AActor>();
	ASSERT_TRUE(Owner);
	// A plain AActor has no root component, and without one it has no location to move.
	USceneComponent* Root = NewObject<USceneComponent>(Owner);
	Owner->SetRootComponent(Root);
	Root->SetWorldLocation(FVector(100, 0, 0));

	const TSharedRef<FVoxelLayers> First = FVoxelLayers::GetForActor(World, Owner);
	FVoxelLayerTrackerSubsystem& Subsystem = FVoxelLayerTrackerSubsystem::Get(*World);
	const TSharedRef<FVoxelLayerTracker> Tracker = Subsystem.FindOrAddTracker(*Owner);
	EXPECT_EQ(Tracker->LocalToWorld.GetTranslation(), FVector(100, 0, 0));

	// The two moves enclose the tolerance: an x of 100.00001 has to keep the snapshot, 100.001 has
	// to replace it. Each move is followed by a tick before the snapshot is compared.
	Root->SetWorldLocation(FVector(100 + 1e-5, 0, 0));
	Subsystem.Tick();
	EXPECT_EQ(&*FVoxelLayers::GetForActor(World, Owner), &*First);

	Root->SetWorldLocation(FVector(100 + 1e-3, 0, 0));
	Subsystem.Tick();
	const TSharedRef<FVoxelLayers> Moved = FVoxelLayers::GetForActor(World, Owner);
	EXPECT_NE(&*Moved, &*First);
	// The bound of 1e-9 is far tighter than the move, so the tracker must have taken over the
	// owner's new location itself and not one that is merely close to it.
	EXPECT_NEAR(Tracker->LocalToWorld.GetTranslation().X, 100 + 1e-3, 1e-9);

	// An owner that is gone takes its tracker with it.
	Owner->Destroy();
	// Makes the owner invalid at once, without waiting for a garbage collection.
	Owner->MarkAsGarbage();
	Subsystem.Tick();
	// Tracker still holds a reference at this point, so the check is on the subsystem's entries
	// and not on whether the tracker object is gone.
	EXPECT_EQ(Subsystem.ActorTrackers.Num(), 0);
}

// The stamp-tree build on a worker may hold a layer's stamps last, while the game thread binds the
// next layer's handler to the same list: the worker leaves the list's delegate alone and the game
// thread unbinds, at its next flush, also when no voxel task context is there to take the work
// (before the voxel module starts, or after it stopped). Until then the handler finds nothing to call.
TEST_F(VoxelLayerTrackerTest, LayerStampsReleasedOnAWorkerUnbindOnTheGameThread)
{
	for (const bool bWithGlobalContext : {true, false})
	{
		SCOPED_TRACE(bWithGlobalContext ? "with the global task context" : "without a global task context");
		UVoxelHeightLayer* Layer = New<UVoxelHeightLayer>();
		const TSharedRef<FVoxelLayerTracker> Tracker = FVoxelLayerTrackerSubsystem::Get(*World).GetDefaultTracker();
		TSharedPtr<FVoxelLayerStamps> Stamps = MakeShared<FVoxelLayerStamps>(*Tracker, 1000.f, *Layer);
		Stamps->BindToStampList();
		// A reference of the test's own, so that the list and its delegate can still be examined
		// once the stamps are gone.
		const TSharedRef<FVoxelStampLayerList> List = Stamps->StampList;
		ASSERT_TRUE(List->OnChanged.IsBound());

		FVoxelTaskContext* const GlobalContext = GVoxelGlobalTaskContext;
		if (!bWithGlobalContext)
		{
			GVoxelGlobalTaskContext = nullptr;
		}
		// Stamps is the last reference the test holds, so resetting it here is meant to run the
		// destructor on the worker. The join below makes its effects visible to this thread before
		// the list is read.
		std::thread Worker([&Stamps] { Stamps.Reset(); });
		Worker.join();
		// Restored before the first check and before any flush, so the null context lasts just as
		// long as the release on the worker.
		GVoxelGlobalTaskContext = GlobalContext;
		EXPECT_TRUE(List->OnChanged.IsBound()) << "the worker touched the delegate";
		// The handler is still bound but its stamps are gone: the call has to return without
		// reaching them.
		List->OnChanged.Broadcast({});

		// The unbinding may happen in either of these two calls; the list has to be unbound once
		// both have run.
		FVoxelTaskContext::FlushGameThreadTasks();
		FTestGameThread::Pump();
		EXPECT_FALSE(List->OnChanged.IsBound());
	}
}

TEST(VoxelLayerTrackerTransforms, EqualityToleratesTheNegatedQuaternionAndNaN)
{
	const FQuat Q = FQuat(FVector(0, 0, 1), 0.5);
	const FTransform A(Q, FVector(1, 2, 3), FVector(2));
	// Q and -Q are the same rotation, so they have to compare equal even with a tolerance of 0.
	EXPECT_TRUE(FVoxelLayerTracker::TransformsEqual(A, FTransform(-Q, FVector(1, 2, 3), FVector(2)), 0));
	EXPECT_FALSE(FVoxelLayerTracker::TransformsEqual(A, FTransform(Q, FVector(1, 2, 3 + 1e-3), FVector(2)), 1e-4));
	EXPECT_TRUE(FVoxelLayerTracker::TransformsEqual(A, FTransform(Q, FVector(1, 2, 3 + 1e-5), FVector(2)), 1e-4));
	// A difference in one scale axis is enough: Z is 3 against 2, while rotation and location
	// match.
	EXPECT_FALSE(FVoxelLayerTracker::TransformsEqual(A, FTransform(Q, FVector(1, 2, 3), FVector(2, 2, 3)), 1e-4));
	// Ordered comparisons with NaN are false, so a test for "differs by more than the tolerance"
	// finds no difference here. Turned round to "within the tolerance", it would report a change
	// at each check for as long as the owner's location is NaN.
	EXPECT_TRUE(FVoxelLayerTracker::TransformsEqual(A, FTransform(Q, FVector(1, NAN, 3), FVector(2)), 0));
}

TEST_F(VoxelLayerTrackerTest, TheDependencyIsInvalidatedWhenTheSnapshotsContentChanges)
{
	UVoxelHeightLayer* H = New<UVoxelHeightLayer>();
	UVoxelLayerStack* Stack = NewStack({H}, {});

	const auto Invalidated = MakeShared<std::atomic<bool>>(false);
	TSharedRef<FVoxelDependencyTracker> Watcher = Watch(*FVoxelLayers::Get(World), Invalidated);

	// A stamp changes only the trees of its layer: their level dependencies say where.
	FVoxelStampManager::Get(*World).Register(HeightStamp(H, MakeBox(FVector(-10), FVector(10))));
	FVoxelLayers::Get(World);
	EXPECT_FALSE(*Invalidated);

	// The same keys, but the stack's range changed: its layer data is rebuilt.
	Stack->MaxDistance = 500;
	// Writing MaxDistance is a plain field assignment that notifies nobody; this broadcast is what
	// makes the next Get look at the stack again.
	UVoxelLayerStack::OnLayerStackLoaded.Broadcast();
	FVoxelLayers::Get(World);
	EXPECT_TRUE(*Invalidated);

	// A new layer is a new key.
	*Invalidated = false;
	// Watches the current snapshot from a cleared flag, so that a true value below can come from
	// the added layer alone and not from the change of range above.
	Watcher = Watch(*FVoxelLayers::Get(World), Invalidated);
	Stack->HeightLayers.Add(New<UVoxelHeightLayer>());
	FVoxelUtilities::BroadcastRefreshAll();
	FVoxelLayers::Get(World);
	EXPECT_TRUE(*Invalidated);
}

TEST_F(VoxelLayerTrackerTest, ALayerInTwoStacksChainsOntoTheLayerBelowInEachStack)
{
	UVoxelHeightLayer* Shared = New<UVoxelHeightLayer>();
	UVoxelHeightLayer* BelowA = New<UVoxelHeightLayer>();
	UVoxelHeightLayer* BelowB = New<UVoxelHeightLayer>();
	UVoxelLayerStack* StackA = NewStack({BelowA, Shared}, {});
	UVoxelLayerStack* StackB = NewStack({BelowB, Shared}, {});
	FVoxelStampManager& Manager = FVoxelStampManager::Get(*World);
	Manager.Register(HeightStamp(BelowA, MakeBox(FVector(-10), FVector(10)), 0, 20));
	Manager.Register(HeightStamp(BelowB, MakeBox(FVector(-10), FVector(10)), 0, 7));
	Manager.Register(HeightStamp(Shared, MakeBox(FVector(-10), FVector(10))));

	// Builds the trees of both stacks once. Without this call the later Get would build everything
	// from nothing, and the reuse of unchanged trees would not be exercised.
	FVoxelLayers::Get(World);
	// Only the first stack's lower layer changes: the second stack's trees must still chain onto its own.
	Manager.Register(HeightStamp(BelowA, MakeBox(FVector(-20), FVector(20)), 0, 20));
	const TSharedRef<FVoxelLayers> Layers = FVoxelLayers::Get(World);
	FVoxelDependencyCollector Collector(TEXT("Test"));
	for (const auto& [Stack, Below] : {TPair<UVoxelLayerStack*, UVoxelHeightLayer*>(StackA, BelowA), TPair<UVoxelLayerStack*, UVoxelHeightLayer*>(StackB, BelowB)})
	{
		const TSharedPtr<const FVoxelHeightLayerRuntime> Runtime = Layers->FindHeightLayer(Key(Stack, Shared), Collector);
		const TSharedPtr<const FVoxelHeightLayerRuntime> BelowRuntime = Layers->FindHeightLayer(Key(Stack, Below), Collector);
		ASSERT_TRUE(Runtime && BelowRuntime);
		for (const int32 Level : {0, 10})
		{
			const TSharedPtr<const FVoxelStampTree> Tree = Runtime->StampTrees[Level]->Get();
			ASSERT_TRUE(Tree);
			// Compares tree objects, not their contents: the tree has to chain onto the very tree
			// that the lower layer's runtime hands out now. A link to the tree from before the
			// change, or to the other stack's, fails here.
			EXPECT_EQ(Tree->TreeBelow, BelowRuntime->StampTrees[Level]->Get()) << Level;
		}
	}
}

TEST(VoxelLayersEmpty, AnswersNothingAndStillAddsItsDependency)
{
	const TSharedRef<FVoxelLayers> Empty = FVoxelLayers::Empty();
	// All callers share one empty snapshot.
	EXPECT_EQ(&*Empty, &*FVoxelLayers::Empty());
	EXPECT_EQ(Empty->Serial, 0u);

	const auto Invalidated = MakeShared<std::atomic<bool>>(false);
	FVoxelDependencyCollector Collector(TEXT("Test"));
	// A default FVoxelStackLayer names the default stack's volume layer, so this is a lookup with
	// a real key, not with a null one.
	EXPECT_FALSE(Empty->HasLayer(FVoxelWeakStackLayer(FVoxelStackLayer()), Collector));
	EXPECT_FALSE(Empty->GetBounds(FVoxelWeakStackLayer(FVoxelStackVolumeLayer()), Collector).IsSet());
	const TSharedRef<FVoxelDependencyTracker> Tracker = Collector.Finalize(nullptr, [Invalidated](const FVoxelInvalidationToken&) { *Invalidated = true; });
	// The collector got its dependency from the two failed lookups alone. If a miss returned
	// before adding it, a caller that found no layer would never learn that its answer is out of
	// date.
	Empty->Dependency->Invalidate();
	EXPECT_TRUE(*Invalidated);
}

namespace
{
	// Lines the world's debug drawing received since the last call.
	int32 TakeDebugLines(UWorld* World)
	{
		TArray<TSharedRef<const FVoxelDebugDrawBatch>> Batches;
		FVoxelDebugDrawerWorldManager::Get(FVoxelObjectPtr(World))->GetOwnQueue()->GatherAndExpire(Batches, FPlatformTime::Seconds());
		int32 Lines = 0;
		for (const TSharedRef<const FVoxelDebugDrawBatch>& Batch : Batches)
		{
			Lines += Batch->Lines.Num();
		}
		return Lines;
	}

	// Turns a flag on for a scope, also when a failed assertion leaves the test early. It ends by
	// writing false and does not bring back an earlier value, so it suits flags that are off
	// beforehand.
	struct FScopedFlag
	{
		std::atomic<bool>& Flag;
		explicit FScopedFlag(std::atomic<bool>& InFlag)
			: Flag(InFlag)
		{
			Flag = true;
		}
		~FScopedFlag()
		{
			Flag = false;
		}
	};
}

TEST_F(VoxelLayerTrackerTest, StampBoundsAreDrawnOnceAcrossLevelsAndLayersLabelled)
{
	UVoxelHeightLayer* H = New<UVoxelHeightLayer>();
	UVoxelVolumeLayer* C = New<UVoxelVolumeLayer>();
	UVoxelLayerStack* Stack = NewStack({H}, {C});
	FVoxelStampManager::Get(*World).Register(VolumeStamp(C, MakeBox(FVector(-10), FVector(10))));
	FVoxelLayers::Get(World);
	FVoxelLayerTrackerSubsystem& Subsystem = FVoxelLayerTrackerSubsystem::Get(*World);
	// The result is dropped on purpose: this empties the queue, so that each count below belongs
	// to the single tick before it.
	TakeDebugLines(World);
	const FVoxelWorldTestEngine Engine;

	Subsystem.Tick();
	EXPECT_EQ(TakeDebugLines(World), 0) << "nothing drawn while the variables are off";
	{
		const FScopedFlag Show(GVoxelShowStampBounds);
		Subsystem.Tick();
		// One stamp in all 21 trees: its box, 12 edges, once.
		EXPECT_EQ(TakeDebugLines(World), 12);
		// The message key is the hash of the layer's handle. A layer drawn on every tick therefore
		// replaces its own label instead of adding a new one.
		const UEngine::FOnScreenMessage* Label = GEngine->FindOnScreenDebugMessage(uint64(GetTypeHash(Key(Stack, C))));
		ASSERT_TRUE(Label);
		EXPECT_EQ(Label->Message, TEXT("Layer ") + C->GetName());
	}
	{
		// The first flag went off with its scope, so these 12 lines come from this variable alone.
		const FScopedFlag Show(GVoxelStampShowSelectedBounds);
		Subsystem.Tick();
		EXPECT_EQ(TakeDebugLines(World), 12);
	}
}

TEST_F(VoxelLayerTrackerTest, StampTreesAreDrawnOneLevelAtATime)
{
	UVoxelVolumeLayer* C = New<UVoxelVolumeLayer>();
	NewStack({}, {C});
	// More stamps than a leaf holds: every depth of the tree has inner nodes to draw.
	for (int32 Index = 0; Index < 40; Index++)
	{
		// The boxes lie apart along the diagonal, 0 to 10, 100 to 110 and so on up to 3900 to
		// 3910, so no two of them overlap.
		FVoxelStampManager::Get(*World).Register(VolumeStamp(C, MakeBox(FVector(100 * Index), FVector(100 * Index + 10))));
	}
	FVoxelLayers::Get(World);
	FVoxelLayerTrackerSubsystem& Subsystem = FVoxelLayerTrackerSubsystem::Get(*World);
	TakeDebugLines(World);

	const FScopedFlag Show(GVoxelStampShowTree);
	Subsystem.Tick();
	const int32 Lines = TakeDebugLines(World);
	EXPECT_GT(Lines, 0);
	// A box has 12 edges, so two make 24 lines. The number of inner nodes depends on how the tree
	// was split, hence a check of the remainder; the check above rules out 0, which would pass it
	// too.
	EXPECT_EQ(Lines % 24, 0) << "two child boxes per inner node";
}
