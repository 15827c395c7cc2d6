/*
 * Tests how the subsystem turns frame time into solver steps and moves data between the game, the
 * solver and the renderer. The first tests call the free stepping functions directly. The fixture
 * tests change `Settings`, console variables or the world, drive the subsystem mostly through
 * `Tick`, then read its stats and internal state. Solver results are imitated by putting batches
 * or snapshots straight into the solver's queues, which the next `Tick` drains, so a tick of zero
 * seconds is enough to deliver them. Tests that stop the subsystem flush the rendering commands
 * before checking what was released.
 */
#include "KavriPBDWorldTestFixture.h"

#include "Components/DecalComponent.h"
#include "DrawDebugHelpers.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Rendering/KavriPBDFluidRenderer.h"
#include "RenderingThread.h"
#include "Solver/KavriPBDGpuSolver.h"
#include "TestWarningLog.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
	TEST(KavriPBDStepAccumulator, FrameTimesGiveTheirSteps)
	{
		const float Dt = 1.f / 60.f;
		// Times are in seconds. The accumulator is both input and output of the call, so each row
		// gives its value before and after. In the fourth row 0.01 carried plus 0.01 new makes
		// 0.02, which pays for one step of 1/60 and leaves about 0.0033.
		struct FCase
		{
			float DeltaTime;
			float FixedTimestep;
			float AccumulatorBefore;
			int32 Steps;
			float AccumulatorAfter;
		};
		const FCase Cases[] = {
			// a = 0.25: fifteen due, three run, 0.2 left is more than three steps: reset.
			{1.f, Dt, 0.f, 3, 0.f},
			{Dt, Dt, 0.f, 1, 0.f},
			{0.01f, Dt, 0.f, 0, 0.01f},
			{0.01f, Dt, 0.01f, 1, 0.02f - Dt},
			// No positive timestep never steps and leaves the accumulator alone.
			{0.5f, 0.f, 0.f, 0, 0.f},
			{0.5f, -1.f, 0.f, 0, 0.f},
			// A tiny timestep is cut to the frame's three steps without overflowing.
			{0.25f, 1e-30f, 0.f, 3, 0.f},
		};
		for (const FCase& Case : Cases)
		{
			// A local copy, because the call writes the remainder back through this argument and
			// the table is const.
			float Accumulator = Case.AccumulatorBefore;
			EXPECT_EQ(KavriPBD::AdvanceStepAccumulator(Case.DeltaTime, Case.FixedTimestep, 3, Accumulator), Case.Steps) << Case.DeltaTime << " " << Case.FixedTimestep;
			EXPECT_NEAR(Accumulator, Case.AccumulatorAfter, 1e-6f) << Case.DeltaTime << " " << Case.FixedTimestep;
		}
	}

	TEST(KavriPBDStepAccumulator, FiftyHertzFramesStepOnceAndTwiceAboutEveryFifthFrame)
	{
		float Accumulator = 0.f;
		int32 Doubles = 0;
		for (int32 Frame = 0; Frame < 100; ++Frame)
		{
			// A 0.02 s frame is worth 1.2 steps of 1/60 s, so 0.2 of a step is left over each
			// frame and a second step falls due about every fifth one. Over 100 frames that is 120
			// steps: 80 single frames and 20 double ones. Float rounding can move a double across
			// the end of the run, hence the tolerance of one.
			const int32 Steps = KavriPBD::AdvanceStepAccumulator(0.02f, 1.f / 60.f, 3, Accumulator);
			ASSERT_TRUE(Steps == 1 || Steps == 2) << Frame;
			Doubles += Steps == 2;
		}
		EXPECT_NEAR(Doubles, 20, 1) << "0.02 s frames at 60 Hz: about 120 steps in 100 frames";
	}

	TEST(KavriPBDStepAccumulator, FloorByRoundingIsTheFloor)
	{
		// Negative values, exact integers and halves are where rounding, truncation and floor
		// disagree: -2.5 must give -3, while truncation gives -2, and 0.999 must stay 0.
		for (const float X : {-2.5f, -1.f, -0.5f, -0.25f, 0.f, 0.25f, 0.5f, 0.999f, 1.f, 1.5f, 2.5f, 14.99f, 15.f})
		{
			EXPECT_EQ(KavriPBD::FloorToIntByRounding(X), int32(std::floor(X))) << X;
		}
	}

	using FKavriPBDSubsystemTest = FKavriPBDWorldTest;

	TEST_F(FKavriPBDSubsystemTest, InitializeMakesTheSolverAndAsksForARebuild)
	{
		ASSERT_TRUE(Subsystem->Solver.IsValid());
		EXPECT_EQ(Subsystem->Solver->Config.MaxFluidParticles, Settings->MaxFluidParticles);
		// The grid size passes through `RoundPoolSize` on its way to the solver, so the raw
		// setting may differ from the config; the particle limit is taken over unchanged.
		EXPECT_EQ(Subsystem->Solver->Config.FluidGridCells, RoundPoolSize(Settings->FluidGridCells));
		EXPECT_TRUE(Subsystem->bSlotsDirty);
		EXPECT_NE(Subsystem->FluidRenderer, nullptr);
		EXPECT_EQ(Subsystem->GetTickableTickType(), ETickableTickType::Conditional);
		// The class default object must never tick, or it would run beside the real instance
		// without a world of its own.
		EXPECT_EQ(GetDefault<UKavriPBDSubsystem>()->GetTickableTickType(), ETickableTickType::Never);
	}

	TEST_F(FKavriPBDSubsystemTest, OnlyGameEditorAndPlayInEditorWorldsGetOne)
	{
		// The engine asks the class default object whether to create a subsystem, before any
		// instance exists, so the test asks the same object.
		const UKavriPBDSubsystem* Default = GetDefault<UKavriPBDSubsystem>();
		for (const EWorldType::Type Type : {EWorldType::None, EWorldType::Game, EWorldType::Editor, EWorldType::PIE, EWorldType::EditorPreview, EWorldType::GamePreview,
				 EWorldType::Inactive})
		{
			UWorld* Other = NewObject<UWorld>();
			Other->WorldType = Type;
			EXPECT_EQ(Default->ShouldCreateSubsystem(Other), Type == EWorldType::Game || Type == EWorldType::Editor || Type == EWorldType::PIE) << int32(Type);
		}
		EXPECT_FALSE(Default->ShouldCreateSubsystem(nullptr));
		// An outer that is not a world must be refused as well, not only a null one.
		EXPECT_FALSE(Default->ShouldCreateSubsystem(NewObject<UKavriPBDFleshAsset>()));
	}

	TEST_F(FKavriPBDSubsystemTest, ASecondOfOneSecondStepsThreeTimesAndResets)
	{
		// One long frame gives the outcome of the first row of the accumulator table: three steps
		// run and the rest of the second is dropped, so later frames have no backlog to catch up
		// on.
		Subsystem->Tick(1.f);
		EXPECT_EQ(Subsystem->GetStats().StepsThisFrame, 3);
		EXPECT_EQ(Subsystem->StepAccumulator, 0.f);
		EXPECT_TRUE(Subsystem->Solver->bHasStepped);
		EXPECT_EQ(Subsystem->PendingFleshUpload, nullptr) << "the rebuild's upload went with the step";
	}

	TEST_F(FKavriPBDSubsystemTest, SubstepsMultiplyTheStepsAndAnUploadIsDeliveredWithoutAStep)
	{
		Settings->Substeps = 2;
		Subsystem->Tick(0.001f);
		EXPECT_EQ(Subsystem->GetStats().StepsThisFrame, 0) << "no step due, but the first rebuild's upload is sent";
		// No step ran in this tick, so `bHasStepped` tells that work was handed to the solver, not
		// that simulated time advanced.
		EXPECT_TRUE(Subsystem->Solver->bHasStepped);
		// With a 1/60 s timestep, the 0.001 s carried over plus 1/30 s makes two steps due, and
		// two substeps each give 4.
		Subsystem->Tick(1.f / 30.f);
		EXPECT_EQ(Subsystem->GetStats().StepsThisFrame, 4);
	}

	TEST_F(FKavriPBDSubsystemTest, NothingIsSentWhileDisabledPausedOrInAnEditorWorld)
	{
		// A full second is far more than one step needs, so a count of zero can only come from the
		// condition under test. The dirty flag must survive, because the rebuild is still owed
		// once ticking resumes.
		auto ExpectNothing = [this](const TCHAR* What)
		{
			Subsystem->Tick(1.f);
			EXPECT_FALSE(Subsystem->Solver->bHasStepped) << TCHAR_TO_UTF8(What);
			EXPECT_TRUE(Subsystem->bSlotsDirty) << TCHAR_TO_UTF8(What);
			EXPECT_EQ(Subsystem->GetStats().StepsThisFrame, 0) << TCHAR_TO_UTF8(What);
		};
		CVarKavriPBDEnable->Set(0);
		ExpectNothing(TEXT("kavri.pbd.Enable 0"));
		// Each switch is turned back on before the next is turned off, so every check has a single
		// cause.
		CVarKavriPBDEnable->Set(1);
		Settings->bEnabled = false;
		ExpectNothing(TEXT("setting off"));
		Settings->bEnabled = true;
		World->SetPaused(true);
		ExpectNothing(TEXT("paused"));
		World->SetPaused(false);
		World->WorldType = EWorldType::Editor;
		EXPECT_FALSE(Subsystem->IsTickableInEditor());
		ExpectNothing(TEXT("editor world"));
		Settings->bSimulateInEditor = true;
		EXPECT_TRUE(Subsystem->IsTickableInEditor());
		// The same tick now reaches the solver, which shows that the earlier checks were held back
		// by their conditions and not by the setup.
		Subsystem->Tick(1.f);
		EXPECT_TRUE(Subsystem->Solver->bHasStepped);
		World->WorldType = EWorldType::Game;
	}

	TEST_F(FKavriPBDSubsystemTest, ANonPositiveTimestepIsReportedOnceAndNeverSteps)
	{
		Settings->FixedTimestep = 0.f;
		// Must exist before the first tick, since the single warning is expected there or in the
		// second tick.
		FTestWarningLog Log;
		Subsystem->Tick(1.f);
		Subsystem->Tick(1.f);
		EXPECT_EQ(Log.Count(TEXT("FixedTimestep")), 1);
		EXPECT_EQ(Subsystem->GetStats().StepsThisFrame, 0);
		EXPECT_EQ(Subsystem->GetStats().NumCharacters, 0);
	}

	TEST_F(FKavriPBDSubsystemTest, RegisteringTwiceLeavesOneSlotAndUnregisteringClearsTheSlot)
	{
		USkeletalMesh* Mesh = MakeMesh();
		const FCharacter Character = MakeCharacter(FVector(0.0), Mesh);
		// `MakeCharacter` has already registered this collider, so this is the second
		// registration; neither it nor the null one may add an entry.
		Subsystem->RegisterSkeletalCollider(Character.Colliders);
		Subsystem->RegisterSkeletalCollider(nullptr);
		EXPECT_EQ(Subsystem->CharacterSlots.Num(), 1);
		// Assigns the slot and clears `bSlotsDirty`, which the check after the stranger's removal
		// relies on.
		Subsystem->RebuildSlots();
		EXPECT_EQ(Character.Colliders->GetSolverSlot(), 0);

		UKavriPBDSkeletalColliderComponent* Stranger = NewObject<UKavriPBDSkeletalColliderComponent>(Character.Actor);
		// The stranger was never registered but carries a slot number set by hand. Unregistering
		// must still reset it to -1, without touching the list or asking for a rebuild.
		Stranger->SolverSlot = 5;
		Subsystem->UnregisterSkeletalCollider(Stranger);
		EXPECT_EQ(Stranger->GetSolverSlot(), -1);
		EXPECT_FALSE(Subsystem->bSlotsDirty) << "nothing was removed";
		EXPECT_EQ(Subsystem->CharacterSlots.Num(), 1);

		// Goes through the component's own unregistration this time. A real entry leaves, so a
		// rebuild is asked for, and the body cache kept under the component's weak pointer must go
		// too.
		Character.Colliders->UnregisterComponent();
		EXPECT_EQ(Character.Colliders->GetSolverSlot(), -1);
		EXPECT_TRUE(Subsystem->CharacterSlots.IsEmpty());
		EXPECT_TRUE(Subsystem->bSlotsDirty);
		EXPECT_FALSE(KavriPBD::GetBodyCaches().Contains(TWeakObjectPtr<UKavriPBDSkeletalColliderComponent>(Character.Colliders)));
	}

	TEST_F(FKavriPBDSubsystemTest, SettleEventsReachBlueprintsInWorldSpace)
	{
		TArray<FKavriPBDSettleEvent> Received;
		Subsystem->OnFluidSettled.AddLambda([&Received](const FKavriPBDSettleEvent& Event) { Received.Add(Event); });
		FKavriPBDSettleBatch Batch;
		// Event positions are floats relative to the batch origin, so the world position is their
		// sum: -2000 + 2 gives -1998.
		Batch.Origin = FVector(1000.0, -2000.0, 3000.0);
		FPBDSettleEvent Event;
		Event.Position[0] = 1.f;
		Event.Position[1] = 2.f;
		Event.Position[2] = 3.f;
		Event.Normal[0] = 0.f;
		Event.Normal[1] = 0.f;
		Event.Normal[2] = 2.f;
		Event.FluidType = 2.7f;
		Event.OwnerSlot = 3.f;
		Batch.Events.Add(Event);
		Event.Normal[2] = 0.f;
		Event.FluidType = 42.f;
		// Slot 0 is a real slot, so -0.5 must become -1; truncating toward zero would credit the
		// event to the first character.
		Event.OwnerSlot = -0.5f;
		Batch.Events.Add(Event);
		// `Event` is reused, so this third one keeps the position and zero normal of the second
		// and differs only in its two NaN words.
		Event.FluidType = std::numeric_limits<float>::quiet_NaN();
		Event.OwnerSlot = std::numeric_limits<float>::quiet_NaN();
		Batch.Events.Add(Event);
		Subsystem->Solver->SettleQueue.Enqueue(MoveTemp(Batch));

		Subsystem->Tick(0.f);
		ASSERT_EQ(Received.Num(), 3);
		EXPECT_EQ(Subsystem->GetStats().SettledThisFrame, 3);
		EXPECT_EQ(Received[0].Position, FVector(1001.0, -1998.0, 3003.0));
		EXPECT_EQ(Received[0].Normal, FVector(0.0, 0.0, 1.0));
		EXPECT_EQ(Received[0].FluidType, EKavriPBDFluidType::Blood);
		EXPECT_EQ(Received[0].OwnerSlot, 3);
		EXPECT_EQ(Received[1].Normal, FVector(0.0, 0.0, 0.0)) << "a zero normal stays zero";
		EXPECT_EQ(Received[1].FluidType, EKavriPBDFluidType::Custom4);
		EXPECT_EQ(Received[1].OwnerSlot, -1);
		EXPECT_EQ(Received[2].FluidType, EKavriPBDFluidType::Urine) << "a NaN word is no type";
		EXPECT_EQ(Received[2].OwnerSlot, -1);

		// The queue was emptied by the previous tick, so the count covers one frame and does not
		// add up.
		Subsystem->Tick(0.f);
		EXPECT_EQ(Subsystem->GetStats().SettledThisFrame, 0);
	}

	TEST_F(FKavriPBDSubsystemTest, StainDecalsFormARingOfAtLeastOneEntry)
	{
		UMaterial* Material = NewObject<UMaterial>(GetTransientPackage(), TEXT("KavriPBDTestStainMaterial"));
		Settings->bSpawnStainDecals = true;
		Settings->StainDecalMaterial = Material;
		// Zero is below the smallest ring; the checks that follow expect one entry rather than
		// none.
		Settings->MaxStainDecals = 0;
		auto Settle = [this](const int32 Count)
		{
			FKavriPBDSettleBatch Batch;
			Batch.Events.SetNum(Count);
			Subsystem->Solver->SettleQueue.Enqueue(MoveTemp(Batch));
			Subsystem->Tick(0.f);
		};
		Settle(1);
		ASSERT_EQ(Subsystem->StainDecals.Num(), 1);
		UDecalComponent* First = Subsystem->StainDecals[0].Get();
		ASSERT_NE(First, nullptr);
		const UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(First->GetDecalMaterial());
		ASSERT_NE(Instance, nullptr);
		EXPECT_EQ(Instance->K2_GetVectorParameterValue(TEXT("FluidColor")), GetFluidMaterial(*Settings, 0).Color);
		EXPECT_EQ(First->DecalSize, FVector(Settings->StainDecalSize));
		EXPECT_EQ(First->GetLifeSpan(), Settings->StainDecalLifetime);
		// A decal projects along its local X axis, so X has to run against the surface normal,
		// here straight down.
		EXPECT_TRUE(First->GetComponentTransform().GetRotation().RotateVector(FVector(1.0, 0.0, 0.0)).Equals(FVector(0.0, 0.0, -1.0), 1e-6)) << "facing into the surface";

		Settle(1);
		EXPECT_TRUE(First->IsBeingDestroyed()) << "a one-entry ring replaces its decal";
		EXPECT_NE(Subsystem->StainDecals[0].Get(), First);

		Settings->MaxStainDecals = 4;
		// Six events overfill a ring of four, so the write position wraps and the oldest entries
		// are replaced.
		Settle(6);
		EXPECT_EQ(Subsystem->StainDecals.Num(), 4);
		// Shrinking must trim the ring and also bring the write index back below 2, or the next
		// decal would be written past the end.
		Settings->MaxStainDecals = 2;
		Settle(1);
		EXPECT_EQ(Subsystem->StainDecals.Num(), 2);
		EXPECT_LT(Subsystem->NextStainDecal, 2);

		Settings->StainDecalMaterial = nullptr;
		const int32 Before = World->GetActors().Num();
		Settle(3);
		EXPECT_EQ(World->GetActors().Num(), Before) << "no material, no decal";
		EXPECT_EQ(Subsystem->GetStats().SettledThisFrame, 3);
	}

	TEST_F(FKavriPBDSubsystemTest, DebugSnapshotsCountTheLiveAndDrawThem)
	{
		TSharedPtr<FKavriPBDDebugSnapshot, ESPMode::ThreadSafe> Snapshot = MakeShared<FKavriPBDDebugSnapshot, ESPMode::ThreadSafe>();
		Snapshot->Counter0 = 2;
		Snapshot->FluidPos.Init(FVector4f(0.f, 0.f, 0.f, 1.f), 4);
		// The first and third words have the live bit, so two particles count. The third also
		// carries other bits, so liveness has to be tested with a mask, not by equality.
		Snapshot->FluidInfo = {KavriPBD::InfoLive, 0u, KavriPBD::InfoLive | 3u};
		Subsystem->Solver->DebugQueue.Enqueue(Snapshot);
		const int64 Before = GetNumDebugPointsDrawn(World);
		Subsystem->Tick(0.f);
		EXPECT_EQ(Subsystem->GetStats().AliveFluidParticles, 2);
		EXPECT_EQ(GetNumDebugPointsDrawn(World), Before) << "drawn only with kavri.pbd.Debug bit 0";
		// Sets bit 0 along with bit 1. No new snapshot is queued, so the two points drawn come
		// from the one kept from the previous tick.
		CVarKavriPBDDebug->Set(3);
		Subsystem->Tick(0.f);
		EXPECT_EQ(GetNumDebugPointsDrawn(World), Before + 2);
	}

	TEST_F(FKavriPBDSubsystemTest, ClearAllFluidMarksOneStep)
	{
		Subsystem->ClearAllFluid();
		// Gathering takes the mark with it; if it stayed set, fluid added later would be cleared
		// on every step.
		EXPECT_EQ(Gather().bClearFluid, 1);
		EXPECT_EQ(Gather().bClearFluid, 0);
	}

	TEST_F(FKavriPBDSubsystemTest, TheTickFeedsTheRendererAndStoppingSwitchesItOff)
	{
		const bool bScreenSpaceFluid = Settings->bScreenSpaceFluid;
		const int32 BlurIterations = Settings->ScreenSpaceBlurIterations;
		const bool bDistanceField = Settings->bGlobalDistanceFieldCollision;
		Settings->bScreenSpaceFluid = true;
		Settings->ScreenSpaceBlurIterations = 5;
		Settings->bGlobalDistanceFieldCollision = false;

		// Holds its own reference, because `Deinitialize` drops the subsystem's and the renderer's
		// last settings are read after that.
		const TSharedPtr<FKavriPBDFluidRenderer, ESPMode::ThreadSafe> Renderer = Subsystem->FluidRenderer;
		ASSERT_NE(Renderer, nullptr);
		Subsystem->Tick(1.f / 60.f);
		EXPECT_TRUE(Renderer->GameSettings.bEnabled);
		EXPECT_EQ(Renderer->GameSettings.BlurIterations, 5);
		const FLinearColor& Color = GetFluidMaterial(*Settings, 1).Color;
		EXPECT_EQ(Renderer->GameSettings.FluidColors[1], FVector4f(Color.R, Color.G, Color.B, Color.A));
		EXPECT_FALSE(Renderer->bCaptureGlobalDistanceField);

		// The override is tried both ways against the setting, 0 with the setting on and 1 with it
		// off, so neither result can come from the setting itself.
		CVarKavriPBDScreenSpaceFluid->Set(0);
		Subsystem->Tick(1.f / 60.f);
		EXPECT_FALSE(Renderer->GameSettings.bEnabled) << "the console variable wins over the setting";
		CVarKavriPBDScreenSpaceFluid->Set(1);
		Settings->bScreenSpaceFluid = false;
		Subsystem->Tick(1.f / 60.f);
		EXPECT_TRUE(Renderer->GameSettings.bEnabled);
		CVarKavriPBDScreenSpaceFluid->Set(-1);

		Subsystem->Deinitialize();
		FlushRenderingCommands();
		EXPECT_FALSE(Renderer->GameSettings.bEnabled) << "stopping pushes the default block";
		EXPECT_EQ(Subsystem->FluidRenderer, nullptr);

		Settings->bScreenSpaceFluid = bScreenSpaceFluid;
		Settings->ScreenSpaceBlurIterations = BlurIterations;
		Settings->bGlobalDistanceFieldCollision = bDistanceField;
	}

	TEST_F(FKavriPBDSubsystemTest, DeinitializeReleasesTheSolverOnTheRenderThreadCommand)
	{
		// Weak on purpose: a strong reference here would keep the solver alive and the release
		// could not be seen.
		const TWeakPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe> Weak = Subsystem->Solver;
		USkeletalMesh* Mesh = MakeMesh();
		// Fills a character slot first, so that the empty list after stopping means something.
		MakeCharacter(FVector(0.0), Mesh);
		Subsystem->Deinitialize();
		// The render thread may still hold the solver until its queued command has run, so the
		// weak pointer is checked only after the flush.
		FlushRenderingCommands();
		EXPECT_FALSE(Weak.IsValid());
		EXPECT_EQ(Subsystem->Solver, nullptr);
		EXPECT_TRUE(Subsystem->CharacterSlots.IsEmpty());
		Subsystem->Tick(1.f);
		EXPECT_EQ(Subsystem->GetStats().StepsThisFrame, 0) << "no solver, no tick";
	}
}

TEST(KavriPBDSubsystemReflection, OnFluidSettledIsABlueprintAssignableEventOfOneSettleEvent)
{
	// `CastField` gives null for a missing property as well as for one of another kind, so the
	// assertion below covers both.
	const FMulticastDelegateProperty* Property = CastField<FMulticastDelegateProperty>(UKavriPBDSubsystem::StaticClass()->FindPropertyByName(TEXT("OnFluidSettled")));
	ASSERT_NE(Property, nullptr);
	EXPECT_TRUE(Property->HasAnyPropertyFlags(CPF_BlueprintAssignable));
	const UFunction* Signature = Property->SignatureFunction;
	ASSERT_NE(Signature, nullptr);
	EXPECT_EQ(Signature->GetName(), TEXT("KavriPBDOnFluidSettled__DelegateSignature"));
	EXPECT_EQ(Signature->NumParms, 1);
	const FStructProperty* Event = CastField<FStructProperty>(Signature->FindPropertyByName(TEXT("Event")));
	ASSERT_NE(Event, nullptr);
	EXPECT_EQ(Event->Struct, FKavriPBDSettleEvent::StaticStruct());
	// These are the flags of a parameter passed by const reference. The mask leaves out property
	// flags that have nothing to do with parameter passing.
	EXPECT_EQ(Event->PropertyFlags & CPF_ParmFlags, CPF_Parm | CPF_OutParm | CPF_ReferenceParm | CPF_ConstParm);
}
