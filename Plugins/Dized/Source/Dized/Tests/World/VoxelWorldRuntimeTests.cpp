/*
 * Follows a voxel world's runtime from creation to destruction, ticked by hand while its states
 * move from the NewState slot to the State slot. Tests typically create the runtime, tick until
 * NewState is empty, change something, and check which slot holds which state and how often a
 * bound event fired. Others cover component reuse, procedural generation that delays a promotion,
 * shifts of the world origin, and the binding functions as Blueprint sees them.
 */
#include "World/VoxelWorldRuntime.h"

#include "Engine/World.h"
#include "Messages/VoxelMessage.h"
#include "PCGComponent.h"
#include "Render/VoxelMeshComponent.h"
#include "TestGameThread.h"
#include "UObject/UnrealType.h"
#include "Tasks/VoxelTaskContext.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldTestTypes.h"
#include "World/VoxelWorldActorTest.h"

#include <gtest/gtest.h>

namespace
{
	class VoxelWorldRuntimeTest : public FVoxelWorldActorTest
	{
	protected:
		// Call only while a runtime exists, as the pointer is dereferenced unchecked, and do not
		// keep the reference past DestroyRuntime.
		FVoxelWorldRuntime& Runtime() const
		{
			return *Actor->GetRuntime();
		}
		// Ticks until no state computes.
		void TickUntilPromoted() const
		{
			// The tick that promotes one state may start another, so the wait can pass through
			// several states and ends with the last one in State.
			ASSERT_TRUE(FTestGameThread::PumpUntil([&] { Runtime().Tick(); return !Runtime().NewState; }));
		}
		// The delegate owns its count: the actor outlives the test (it goes at a later garbage
		// collection, whose destruction of the runtime still fires what is bound).
		static FOnVoxelWorldEvent Counter(const TSharedRef<int32>& Count)
		{
			return FOnVoxelWorldEvent::CreateLambda([Count] { ++*Count; });
		}
	};
}

// Traces both slots: S1 computes with State empty, then moves to State; S2 computes while S1 stays
// in State, then takes its place.
TEST_F(VoxelWorldRuntimeTest, StateSlotsMoveAsStatesFinish)
{
	EXPECT_FALSE(Actor->IsRuntimeCreated());
	// Without a runtime the actor reports full progress and no tasks, so these queries are valid
	// at any time.
	EXPECT_EQ(Actor->GetProgress(), 1.0f);
	EXPECT_EQ(Actor->GetNumPendingTasks(), 0);

	Actor->CreateRuntime();
	const TSharedPtr<FVoxelState> S1 = Runtime().NewState;
	ASSERT_TRUE(S1);
	EXPECT_FALSE(Runtime().State);
	EXPECT_FALSE(S1->bHasPreviousState);
	EXPECT_TRUE(Actor->IsProcessingNewState());
	EXPECT_FALSE(Actor->IsVoxelWorldReady());

	TickUntilPromoted();
	EXPECT_EQ(Runtime().State, S1);
	EXPECT_TRUE(S1->IsRendered());
	EXPECT_TRUE(Actor->IsVoxelWorldReady());
	EXPECT_EQ(Actor->GetProgress(), 1.0f);

	// Nothing changed: no new state.
	Runtime().Tick();
	EXPECT_FALSE(Runtime().NewState);

	// The next tick notices the edit by itself; no call announces the change.
	Actor->VoxelSize = 50;
	Runtime().Tick();
	const TSharedPtr<FVoxelState> S2 = Runtime().NewState;
	ASSERT_TRUE(S2);
	EXPECT_EQ(Runtime().State, S1);
	EXPECT_TRUE(S2->bHasPreviousState);
	EXPECT_EQ(S2->Index, S1->Index + 1);
	EXPECT_EQ(S2->Config->VoxelSize, 50);

	TickUntilPromoted();
	EXPECT_EQ(Runtime().State, S2);
}

// The probe spins until released, so the edit is certain to arrive while S1 still computes.
TEST_F(VoxelWorldRuntimeTest, AChangeWhileComputingIsShownThenFollowed)
{
	// Declared before Probe, whose callback reads it by reference, so the scope ends first.
	std::atomic<bool> bRelease{false};
	const FVoxelWorldTestProbeScope Probe([&](FVoxelWorldTestProbeSubsystem&)
	{
		while (!bRelease.load())
		{
			FPlatformProcess::Sleep(0.0005f);
		}
	});
	Actor->CreateRuntime();
	const TSharedPtr<FVoxelState> S1 = Runtime().NewState;
	Actor->VoxelSize = 50;
	Runtime().Tick();
	EXPECT_EQ(Runtime().NewState, S1) << "a computing state is not interrupted";

	bRelease = true;
	// Waits for S1 to reach State, not for NewState to be empty: the promoting tick fills NewState
	// again, so TickUntilPromoted would run on past this point.
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { Runtime().Tick(); return Runtime().State == S1; }));
	ASSERT_TRUE(Runtime().NewState) << "the promotion's tick starts the next state at once";
	EXPECT_EQ(Runtime().NewState->Config->VoxelSize, 50);
}

TEST_F(VoxelWorldRuntimeTest, InvalidationAfterCreationBroadcastsAndStartsAState)
{
	Actor->CreateRuntime();
	const TSharedRef<int32> NumInvalidated = MakeShared<int32>(0);
	Actor->OnInvalidated(Counter(NumInvalidated));
	const TSharedPtr<FVoxelState> S1 = Runtime().NewState;
	// Raised while S1 computes: caught when S1 is promoted.
	S1->InvalidationCounter->fetch_add(1);
	// Two promotions happen in this wait. S1's notices the raised counter, fires the event and
	// starts a successor; the successor's own then empties NewState. That is why State no longer
	// holds S1.
	TickUntilPromoted();
	EXPECT_EQ(*NumInvalidated, 1);
	ASSERT_TRUE(Runtime().State);
	EXPECT_NE(Runtime().State, S1);
}

// The event is fired by a tick, not by the binding call, and once for each binding: a second tick
// leaves the count at 1.
TEST_F(VoxelWorldRuntimeTest, NextStateRenderedFiresOnTheNextTickWhenNothingChanged)
{
	Actor->CreateRuntime();
	TickUntilPromoted();
	const TSharedRef<int32> NumRendered = MakeShared<int32>(0);
	Actor->OnNextStateRendered(Counter(NumRendered));
	EXPECT_EQ(*NumRendered, 0);
	Runtime().Tick();
	EXPECT_EQ(*NumRendered, 1);
	Runtime().Tick();
	EXPECT_EQ(*NumRendered, 1);

	// With a change it waits for the new state.
	Actor->OnNextStateRendered(Counter(NumRendered));
	Actor->VoxelSize = 25;
	Runtime().Tick();
	EXPECT_EQ(*NumRendered, 1);
	TickUntilPromoted();
	EXPECT_EQ(*NumRendered, 2);
}

// Creating twice or destroying without a runtime changes nothing and fires nothing. Bindings
// belong to the actor and survive its runtimes, so NumCreated reaches 2 at the second creation,
// where the late binding fires for the first time.
TEST_F(VoxelWorldRuntimeTest, CreateAndDestroyRuntimeOnceEach)
{
	const TSharedRef<int32> NumCreated = MakeShared<int32>(0);
	const TSharedRef<int32> NumDestroyed = MakeShared<int32>(0);
	Actor->BindOnRuntimeCreated(Counter(NumCreated));
	Actor->BindOnRuntimeDestroyed(Counter(NumDestroyed));
	// An unbound delegate is accepted and must not disturb the others when the event fires.
	Actor->BindOnRuntimeCreated(FOnVoxelWorldEvent());

	Actor->DestroyRuntime();
	EXPECT_EQ(*NumDestroyed, 0);

	Actor->CreateRuntime();
	const TSharedPtr<FVoxelWorldRuntime> First = Actor->GetRuntime();
	Actor->CreateRuntime();
	EXPECT_EQ(Actor->GetRuntime(), First);
	EXPECT_EQ(*NumCreated, 1);

	const TSharedRef<int32> NumLateCreated = MakeShared<int32>(0);
	Actor->BindOnRuntimeCreated(Counter(NumLateCreated));
	EXPECT_EQ(*NumLateCreated, 0) << "not called for the runtime that already exists";

	// Left in use, not returned to the pool, to show that destroying the runtime takes live
	// components with it.
	USceneComponent* Component = First->CreateComponent<UVoxelMeshComponent>();
	ASSERT_TRUE(Component);
	Actor->DestroyRuntime();
	EXPECT_FALSE(Actor->IsRuntimeCreated());
	EXPECT_EQ(*NumDestroyed, 1);
	EXPECT_TRUE(Component->IsBeingDestroyed());

	Actor->CreateRuntime();
	EXPECT_EQ(*NumCreated, 2);
	EXPECT_EQ(*NumLateCreated, 1);
}

// Unlike the created and destroyed events, these two need an existing runtime. Without one, each
// call raises a message and its delegate is not held for a runtime made later.
TEST_F(VoxelWorldRuntimeTest, BindingWithoutARuntimeReports)
{
	TArray<FString> Messages;
	const FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
	const TSharedRef<int32> Count = MakeShared<int32>(0);
	Actor->OnInvalidated(Counter(Count));
	Actor->OnNextStateRendered(Counter(Count));
	ASSERT_EQ(Messages.Num(), 2);
	EXPECT_TRUE(Messages[0].StartsWith(TEXT("Cannot bind OnInvalidated: the runtime of "))) << TCHAR_TO_UTF8(*Messages[0]);
	EXPECT_TRUE(Messages[0].Contains(Actor->GetName()));
	EXPECT_TRUE(Messages[0].Contains(TEXT(" is not created")));
	EXPECT_TRUE(Messages[1].StartsWith(TEXT("Cannot bind OnNextStateRendered: the runtime of "))) << TCHAR_TO_UTF8(*Messages[1]);

	Actor->CreateRuntime();
	EXPECT_EQ(Runtime().OnInvalidated.Num(), 0) << "the delegates were dropped";
}

TEST_F(VoxelWorldRuntimeTest, PooledComponentsComeBackLastFirst)
{
	Actor->CreateRuntime();
	Actor->GetRootComponent()->SetWorldLocation(FVector(10.0, 0.0, 0.0));
	USceneComponent* A = Runtime().CreateComponent<UVoxelMeshComponent>();
	USceneComponent* B = Runtime().CreateComponent<UVoxelMeshComponent>();
	ASSERT_TRUE(A && B && A != B);
	EXPECT_EQ(A->GetAttachParent(), Actor->GetRootComponent());
	EXPECT_TRUE(A->IsRegistered());
	EXPECT_EQ(Actor->bCreatingComponent, 0);
	EXPECT_EQ(Runtime().Components.Num(), 2);

	// Moved away before it is returned, so the location check after reuse proves that the
	// transform was reset: no offset from the root means (10, 0, 0).
	B->SetWorldLocation(FVector(500.0, 0.0, 0.0));
	Runtime().RemoveComponent(A);
	Runtime().RemoveComponent(B);
	// Null is accepted and adds nothing to the pool, as the next two requests return B and then A.
	Runtime().RemoveComponent(nullptr);
	EXPECT_EQ(Runtime().CreateComponent<UVoxelMeshComponent>(), B);
	EXPECT_EQ(B->GetComponentLocation(), FVector(10.0, 0.0, 0.0)) << "identity relative to the root";
	EXPECT_EQ(Runtime().CreateComponent<UVoxelMeshComponent>(), A);

	// A dead pooled component is skipped.
	Runtime().RemoveComponent(A);
	// A is already in the pool when it dies. The next request passes it over and makes a new
	// component, taking the count from 2 to 3.
	A->MarkAsGarbage();
	USceneComponent* C = Runtime().CreateComponent<UVoxelMeshComponent>();
	EXPECT_NE(C, A);
	EXPECT_EQ(Runtime().Components.Num(), 3);
}

TEST_F(VoxelWorldRuntimeTest, PromotionWaitsForProceduralGenerationOfItsWorldOnly)
{
	UWorld* OtherWorld = UWorld::CreateWorld(EWorldType::Game, false);
	UPCGComponent* Other = NewObject<UPCGComponent>(OtherWorld);
	Other->RegisterComponentWithWorld(OtherWorld);
	Other->SetGeneratingForTesting(true);

	Actor->CreateRuntime();
	TickUntilPromoted();
	EXPECT_TRUE(Actor->IsVoxelWorldReady()) << "another world's generation does not hold the state";

	UPCGComponent* Own = NewObject<UPCGComponent>(Actor);
	Own->RegisterComponentWithWorld(World);
	Own->SetGeneratingForTesting(true);
	Actor->VoxelSize = 20;
	Runtime().Tick();
	const TSharedPtr<FVoxelState> S2 = Runtime().NewState;
	ASSERT_TRUE(S2);
	// Completes S2 without ticking the runtime, so it is finished but not yet promoted. If the
	// tick below leaves it in NewState, generation is the reason, not unfinished work.
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { S2->UpdateStatus(); return S2->IsComplete(); }));
	Runtime().Tick();
	EXPECT_EQ(Runtime().NewState, S2) << "held while its world generates";

	// Own is still generating; switching the wait off is enough for the next tick to promote S2.
	Actor->bWaitForPCG = false;
	Runtime().Tick();
	EXPECT_EQ(Runtime().State, S2);
	OtherWorld->DestroyWorld(false);
}

TEST_F(VoxelWorldRuntimeTest, AWorldShiftKeepsGeneratedComponentsOnTheRoot)
{
	Actor->CreateRuntime();
	USceneComponent* Root = Actor->GetRootComponent();
	// With the root at (100, 0, 0) and 90 degrees of yaw, a child at relative (10, 0, 0) sits at
	// (100, 10, 0) in the world. A shift of -1000 on x takes it to (-900, 10, 0), its relative
	// location unchanged.
	Root->SetWorldTransform(FTransform(FRotator(0, 90, 0), FVector(100, 0, 0)));
	USceneComponent* Component = Runtime().CreateComponent<UVoxelMeshComponent>();
	ASSERT_TRUE(Component);
	// 350 degrees of yaw relative to the root: normalised to -10 when re-applied.
	Component->SetRelativeLocationAndRotation(FVector(10, 0, 0), FRotator(0, 350, 0));
	// Read after the set-up moves, so only marks made by the shift count, and exactly one is
	// expected.
	const int32 DirtyMarks = Component->GetNumRenderStateDirtyMarks();

	Actor->ApplyWorldOffset(FVector(-1000, 0, 0), true);
	EXPECT_TRUE(Root->GetComponentLocation().Equals(FVector(-900, 0, 0), 1e-9));
	EXPECT_TRUE(Component->GetComponentLocation().Equals(FVector(-900, 10, 0), 1e-6));
	EXPECT_TRUE(Component->GetRelativeLocation().Equals(FVector(10, 0, 0), 1e-6));
	EXPECT_NEAR(Component->GetRelativeRotation().Yaw, -10, 1e-6);
	EXPECT_EQ(Component->GetNumRenderStateDirtyMarks(), DirtyMarks + 1);
}

// Looks the bindings up by name through reflection, so renaming a function or its Delegate
// parameter fails here. They must all share one signature without parameters.
TEST_F(VoxelWorldRuntimeTest, TheFourBindingsAreBlueprintFunctionsTakingAWorldEvent)
{
	UFunction* Signature = FOnVoxelWorldEvent::GetSignatureFunction();
	ASSERT_NE(Signature, nullptr);
	EXPECT_EQ(Signature->GetPathName(), TEXT("/Script/Dized.OnVoxelWorldEvent__DelegateSignature"));
	EXPECT_EQ(Signature->NumParms, 0);
	for (const TCHAR* Name : {TEXT("BindOnRuntimeCreated"), TEXT("BindOnRuntimeDestroyed"), TEXT("OnInvalidated"), TEXT("OnNextStateRendered")})
	{
		UFunction* Function = AVoxelWorld::StaticClass()->FindFunctionByName(Name);
		ASSERT_NE(Function, nullptr) << TCHAR_TO_UTF8(Name);
		EXPECT_TRUE(Function->HasAnyFunctionFlags(FUNC_BlueprintCallable)) << TCHAR_TO_UTF8(Name);
		EXPECT_EQ(Function->NumParms, 1) << TCHAR_TO_UTF8(Name);
		const FDelegateProperty* Delegate = CastField<FDelegateProperty>(Function->FindPropertyByName(TEXT("Delegate")));
		ASSERT_NE(Delegate, nullptr) << TCHAR_TO_UTF8(Name);
		EXPECT_EQ(Delegate->SignatureFunction, Signature) << TCHAR_TO_UTF8(Name);
	}

	// Called as a Blueprint calls it: through the function's parameter block.
	UFunction* Bind = Actor->FindFunctionChecked(TEXT("BindOnRuntimeCreated"));
	TArray<uint8> Block;
	// At least one byte, so there is a buffer even if the parameter size were 0. InitializeStruct
	// then constructs the parameters in that memory.
	Block.SetNumZeroed(FMath::Max(int32(Bind->ParmsSize), 1));
	Bind->InitializeStruct(Block.GetData());
	const TSharedRef<int32> NumCreated = MakeShared<int32>(0);
	*Bind->FindPropertyByName(TEXT("Delegate"))->ContainerPtrToValuePtr<FOnVoxelWorldEvent>(Block.GetData()) = Counter(NumCreated);
	Actor->ProcessEvent(Bind, Block.GetData());
	// The array sees only bytes, so the delegate inside must be destroyed by hand. The event still
	// fires afterwards, which shows that the actor does not rely on the block.
	Bind->DestroyStruct(Block.GetData());
	// No runtime exists yet, so this does nothing, and the creation that follows is the only one
	// counted.
	Actor->DestroyRuntime();
	Actor->CreateRuntime();
	EXPECT_EQ(*NumCreated, 1);
}
