// Scatter invokers: snapped positions published per view, invalidating only when they change.

#include "Scatter/VoxelScatterInvokerComponent.h"
#include "Scatter/VoxelScatterInvokersManager.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/GCObject.h"
#include "World/VoxelWorldConfig.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
	// Follows invoker components from registration to the positions a view publishes. A component
	// registers with the manager of its world, CreateView publishes a first list built from the
	// registered components and Config, and each later Tick of the manager publishes again if the
	// list has changed. Read plays the consumer: it depends on the view once, and NumInvalidations
	// counts how often that dependency is invalidated. A tracker that has fired must be replaced
	// by another Read before the next change can be counted.
	class VoxelScatterInvokerTest : public testing::Test
	{
	protected:
		UWorld* World = nullptr;
		AActor* Owner = nullptr;
		FVoxelWorldConfig Config;
		// Shared rather than a plain int because the invalidation callback keeps its own
		// reference, so the counter stays valid for as long as the callback does.
		TSharedRef<int32> NumInvalidations = MakeShared<int32>(0);
		TSharedPtr<FVoxelDependencyTracker> Tracker;

		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_TRUE(World);
			Owner = World->SpawnActor<AActor>();
			Config.World = FVoxelObjectPtr(World);
			// With the camera left out, the lists hold nothing but what the components contribute.
			Config.bUseCameraAsScatterInvoker = false;
			Config.CameraScatterInvokerPositionPrecision = 100.f;
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			// Runs the tasks still queued for the game thread now, so they do not spill into the
			// next test.
			FVoxelTaskContext::FlushGameThreadTasks();
		}

		TSharedRef<FVoxelScatterInvokersManager> GetManager() const
		{
			return FVoxelScatterInvokersManager::Get(*World);
		}
		// Sets the location before registering, so the manager never sees the component at the
		// origin. The precision keeps the component's default, and the tests that do not override
		// it expect multiples of 100.
		UVoxelScatterInvokerComponent* NewInvoker(const FVector& Location) const
		{
			UVoxelScatterInvokerComponent* Component = NewObject<UVoxelScatterInvokerComponent>(Owner);
			Component->SetWorldLocation(Location);
			Component->RegisterComponent();
			return Component;
		}
		// What a state does with the view: depend on it once.
		void Read(const FVoxelScatterInvokersView& View)
		{
			FVoxelDependencyCollector Collector(FName(TEXT("Test")));
			Collector.AddDependency(*View.Dependency);
			// The capture copies the shared counter instead of this. Assigning Tracker also lets
			// go of the tracker from an earlier Read.
			Tracker = Collector.Finalize(nullptr, [Count = NumInvalidations](const FVoxelInvalidationToken&) { ++*Count; });
		}
	};
}

TEST_F(VoxelScatterInvokerTest, MovesPublishOnlyWhenTheSnappedPositionChanges)
{
	UVoxelScatterInvokerComponent* Invoker = NewInvoker(FVector(149, -51, 0));
	const TSharedRef<FVoxelScatterInvokersView> View = GetManager()->CreateView(Config);
	EXPECT_EQ(View->Dependency->GetName(), TEXT("FVoxelScatterInvokersView"));
	Read(*View);

	// ExpectedInvalidations is a running total, not the number for that step.
	struct FStep
	{
		const char* What;
		FVector Location;
		bool bEnabled;
		TArray<FVector> Expected;
		int32 ExpectedInvalidations;
	};
	// Each axis snaps to the nearest multiple of 100: 149 gives 100 but 151 gives 200, and -51 and
	// -80 both give -100. A tie goes upward, so -250 gives -200. Disabling empties the list, which
	// is a change in itself, while moving a disabled invoker is not.
	const FStep Steps[] = {
		{"first publication, at view creation", FVector(149, -51, 0), true, {FVector(100, -100, 0)}, 0},
		{"within the precision", FVector(120, -80, 40), true, {FVector(100, -100, 0)}, 0},
		{"one step on X", FVector(151, -51, 0), true, {FVector(200, -100, 0)}, 1},
		{"disabled", FVector(151, -51, 0), false, {}, 2},
		{"still disabled", FVector(900, 0, 0), false, {}, 2},
		{"enabled again", FVector(-250, 0, 0), true, {FVector(-200, 0, 0)}, 3},
	};
	TSharedPtr<const TArray<FVector>> Previous;
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Steps)); Index++)
	{
		const FStep& Step = Steps[Index];
		SCOPED_TRACE(Step.What);
		Invoker->SetWorldLocation(Step.Location);
		Invoker->bEnabled = Step.bEnabled;
		// The first step checks what CreateView has already published, before any Tick.
		if (Index > 0)
		{
			GetManager()->Tick();
		}
		const TSharedRef<const TArray<FVector>> Positions = View->GetPositions();
		EXPECT_EQ(*Positions, Step.Expected);
		EXPECT_EQ(View->LastPositions, Step.Expected);
		EXPECT_EQ(*NumInvalidations, Step.ExpectedInvalidations);
		// An unchanged list keeps the published array.
		if (Previous && *Previous == Step.Expected)
		{
			// Compares the shared references, so it is the very same array that is expected and
			// not an equal copy.
			EXPECT_EQ(Positions, Previous.ToSharedRef());
		}
		Previous = Positions;
		// Subscribes again after a change so that the next one is counted too.
		if (Tracker->IsInvalidated())
		{
			Read(*View);
		}
	}
}

TEST_F(VoxelScatterInvokerTest, ChangedListsAreLabelledWhenInvalidationsAreLogged)
{
	// The lines of the log that carry the label.
	struct FLabelLog : FOutputDevice
	{
		TArray<FString> Lines;
		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName&) override
		{
			// The label differs from the dependency's name, which the first test reads as
			// FVoxelScatterInvokersView.
			if (FString(Message).Contains(TEXT("FVoxelLODInvokerView changed:")))
			{
				Lines.Add(Message);
			}
		}
	};
	IConsoleVariable* LogInvalidations = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.LogInvalidations"));
	ASSERT_TRUE(LogInvalidations);
	FLabelLog Log;
	// The log now holds a pointer to a local, so no ASSERT may stand between here and the removal:
	// it would return early and leave that pointer dangling.
	GLog->AddOutputDevice(&Log);

	UVoxelScatterInvokerComponent* Invoker = NewInvoker(FVector(149, -51, 0));
	const TSharedRef<FVoxelScatterInvokersView> View = GetManager()->CreateView(Config);
	// A real change, from 100 to 200 on X, made while logging is off.
	Invoker->SetWorldLocation(FVector(151, -51, 0));
	GetManager()->Tick();
	EXPECT_EQ(Log.Lines.Num(), 0) << "logged only when asked for";

	LogInvalidations->Set(TEXT("1"));
	// 160 still snaps to 200, whereas 260 further down snaps to 300 and gives the single line
	// expected.
	Invoker->SetWorldLocation(FVector(160, -51, 0));
	GetManager()->Tick();
	EXPECT_EQ(Log.Lines.Num(), 0) << "the same snapped list is no change";
	Invoker->SetWorldLocation(FVector(260, -51, 0));
	GetManager()->Tick();
	// The variable is shared by the whole process, so it is put back before the checks that can
	// end the test.
	LogInvalidations->Set(TEXT("0"));
	GLog->RemoveOutputDevice(&Log);

	ASSERT_EQ(Log.Lines.Num(), 1);
	EXPECT_TRUE(Log.Lines[0].Contains(TEXT("1 position(s)"))) << TCHAR_TO_UTF8(*Log.Lines[0]);
	EXPECT_TRUE(Log.Lines[0].Contains(FVector(300, -100, 0).ToString())) << TCHAR_TO_UTF8(*Log.Lines[0]);
}

TEST_F(VoxelScatterInvokerTest, ListsFollowRegistrationAndTheWorldOrigin)
{
	struct FCase
	{
		const char* What;
		TArray<FVector> Locations;
		FIntVector Origin;
		float Precision;
		TArray<FVector> Expected;
	};
	// Duplicates are kept: 10, -20 and 30 all snap to 0, and the list holds one entry for each
	// invoker. With an origin, 10 + 1000 = 1010 snaps to 1000 and 0 - 60 = -60 snaps to -100. A
	// precision of zero or NaN leaves the position as it is.
	const FCase Cases[] = {
		{"no invoker", {}, FIntVector(0, 0, 0), 100.f, {}},
		{"two at the same snapped position", {FVector(10, 10, 10), FVector(-20, 30, 0)}, FIntVector(0, 0, 0), 100.f, {FVector(0, 0, 0), FVector(0, 0, 0)}},
		{"origin added before snapping", {FVector(10, 0, 0)}, FIntVector(1000, 0, -60), 100.f, {FVector(1000, 0, -100)}},
		// A precision that cannot snap would make NaN, which never compares equal.
		{"zero precision", {FVector(123.25, 0, 0)}, FIntVector(0, 0, 0), 0.f, {FVector(123.25, 0, 0)}},
		{"NaN precision", {FVector(123.25, 0, 0)}, FIntVector(0, 0, 0), std::numeric_limits<float>::quiet_NaN(), {FVector(123.25, 0, 0)}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		World->OriginLocation = Case.Origin;
		TArray<UVoxelScatterInvokerComponent*> Invokers;
		for (const FVector& Location : Case.Locations)
		{
			Invokers.Add(NewInvoker(Location));
			// Set after registration but before the view is created, which is when the positions
			// are first worked out.
			Invokers.Last()->PositionPrecision = Case.Precision;
		}
		EXPECT_EQ(GetManager()->InvokerComponents.Num(), Case.Locations.Num());
		const TSharedRef<FVoxelScatterInvokersView> View = GetManager()->CreateView(Config);
		EXPECT_EQ(*View->GetPositions(), Case.Expected);
		Read(*View);
		GetManager()->Tick();
		GetManager()->Tick();
		// Nothing has moved, so two ticks must leave the count alone. A NaN position would differ
		// from itself and invalidate on each of them.
		EXPECT_EQ(*NumInvalidations, 0);

		for (UVoxelScatterInvokerComponent* Invoker : Invokers)
		{
			Invoker->UnregisterComponent();
		}
		EXPECT_EQ(GetManager()->InvokerComponents.Num(), 0);
		GetManager()->Tick();
		EXPECT_EQ(View->GetPositions()->Num(), 0);
		// Going from an empty list to an empty list is no change, while removing several invokers
		// before a single Tick counts once.
		EXPECT_EQ(*NumInvalidations, Case.Locations.IsEmpty() ? 0 : 1);
		*NumInvalidations = 0;
	}
}

TEST_F(VoxelScatterInvokerTest, NoCameraAddsNothingAndViewsOnlyLiveWithTheirOwners)
{
	Config.bUseCameraAsScatterInvoker = true;
	TSharedPtr<FVoxelScatterInvokersView> View = GetManager()->CreateView(Config);
	EXPECT_TRUE(View->bUseCamera);
	EXPECT_EQ(View->GetPositions()->Num(), 0);
	// An empty list is still published, so a reader can tell it from a view that has published
	// nothing yet.
	EXPECT_TRUE(View->GetPublishedPositions());
	EXPECT_EQ(GetManager()->Views.Num(), 1);
	// Drops the last owner. The manager's own entry does not keep the view alive, and the Tick
	// that follows clears it away.
	View.Reset();
	GetManager()->Tick();
	EXPECT_EQ(GetManager()->Views.Num(), 0);
}

TEST_F(VoxelScatterInvokerTest, InvokersTheCollectorClearsLeaveTheSet)
{
	// Stands in for the garbage collector, which nulls a reference when its object is being
	// removed. It does so for one chosen object and leaves the others alone.
	struct FClearingCollector : FReferenceCollector
	{
		UObject* Cleared = nullptr;
		void HandleObjectReference(UObject*& Object, const UObject*) override
		{
			if (Object == Cleared)
			{
				Object = nullptr;
			}
		}
	};
	UVoxelScatterInvokerComponent* Kept = NewInvoker(FVector(0.0));
	UVoxelScatterInvokerComponent* Gone = NewInvoker(FVector(0.0));
	// Registering twice keeps one entry.
	GetManager()->AddInvoker(*Kept);
	// Two components at the same location are two entries, because the set goes by component and
	// not by position.
	EXPECT_EQ(GetManager()->InvokerComponents.Num(), 2);
	FClearingCollector Collector;
	Collector.Cleared = Gone;
	// The manager must drop an entry that comes back null, otherwise a later Tick would meet a
	// null invoker.
	GetManager()->AddReferencedObjects(Collector);
	EXPECT_EQ(GetManager()->InvokerComponents.Num(), 1);
	EXPECT_TRUE(GetManager()->InvokerComponents.Contains(Kept));
	EXPECT_EQ(Kept->BodyInstance.GetCollisionEnabled(), ECollisionEnabled::NoCollision);
}
