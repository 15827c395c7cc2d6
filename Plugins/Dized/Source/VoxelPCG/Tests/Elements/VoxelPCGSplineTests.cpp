// The node making voxel spline stamps of procedural splines: where each stamp actor stands, what
// it holds and who owns it, and what passes on.

#include "Elements/VoxelPCGCreateVoxelSpline.h"
#include "PCGComponent.h"
#include "PCGLog.h"
#include "PCGManagedResources.h"
#include "PCGNode.h"
#include "PCGPointData.h"
#include "PCGSplineData.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Components/SceneComponent.h"
#include "Layers/VoxelLayer.h"
#include "Stamps/Splines/VoxelHeightSplineStamp.h"
#include "Stamps/Splines/VoxelSplineComponent.h"
#include "Stamps/VoxelStampActor.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Stamps/Splines/VoxelVolumeSplineStamp.h"
#include "Tasks/VoxelTaskContext.h"

#include <gtest/gtest.h>

namespace
{
	// Runs the node's element directly on hand-made input, without a graph or a generation. The
	// target actor owns the component, so it supplies both the default place and the inherited
	// tags of the stamp actors.
	class VoxelPCGSplineTest : public ::testing::Test
	{
	protected:
		UWorld* World = nullptr;
		AActor* Target = nullptr;
		UPCGComponent* Component = nullptr;
		UPCGCreateVoxelSplineSettings* Settings = nullptr;

		void SetUp() override
		{
			PCGLog::ResetEntries();
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Target = World->SpawnActor<AActor>();
			Target->Tags = {"Road"};
			// A plain actor has no root component, and without one SetActorLocation has nothing to
			// move and the location stays at zero.
			Target->SetRootComponent(NewObject<USceneComponent>(Target));
			Component = NewObject<UPCGComponent>(Target);
			Settings = NewObject<UPCGCreateVoxelSplineSettings>();
		}
		void TearDown() override
		{
			// The stamp actors are destroyed first, while their world still exists. Work they
			// queued is then drained before the world goes, and game thread tasks left over from
			// either step are flushed last.
			Component->Cleanup();
			FVoxelStampTreeTaskQueue::Drain();
			World->DestroyWorld(false);
			FVoxelTaskContext::FlushGameThreadTasks();
		}

		// An open spline of two points, from (X, 0, 0) to (X, 500, 0), with an identity transform,
		// so its points read the same in local and world space.
		static UPCGSplineData* Spline(const double X)
		{
			UPCGSplineData* Data = NewObject<UPCGSplineData>();
			Data->Initialize({FSplinePoint(0.f, FVector(X, 0., 0.), FVector::ZeroVector, FVector::ZeroVector, FRotator::ZeroRotator, FVector::OneVector, ESplinePointType::Curve),
				FSplinePoint(1.f, FVector(X, 500., 0.), FVector::ZeroVector, FVector::ZeroVector, FRotator::ZeroRotator, FVector::OneVector, ESplinePointType::Curve)}, false, FTransform::Identity);
			return Data;
		}
		static UPCGPointData* Points(const TArray<FVector>& Locations)
		{
			UPCGPointData* Data = NewObject<UPCGPointData>();
			for (const FVector& Location : Locations)
			{
				Data->GetMutablePoints().AddDefaulted_GetRef().Transform.SetLocation(Location);
			}
			return Data;
		}
		static void Add(FPCGDataCollection& Input, const UPCGData* Data, const FName Pin)
		{
			FPCGTaggedData& Item = Input.TaggedData.AddDefaulted_GetRef();
			Item.Data = Data;
			Item.Pin = Pin;
			// Put on each input so that a test can see whether tags survive the way to the output.
			Item.Tags.Add(TEXT("Kept"));
		}
		// The node only carries the settings and belongs to no graph. An element that does not
		// finish within 10 calls is given up, and the caller's checks then see whatever output
		// there is.
		FPCGDataCollection Run(const FPCGDataCollection& Input) const
		{
			UPCGNode* Node = NewObject<UPCGNode>();
			Node->Settings = Settings;
			const FPCGElementPtr Element = Settings->CreateElement();
			FPCGContext* Context = Element->Initialize(Input, Component, Node);
			int32 Calls = 0;
			while (!Element->Execute(Context) && ++Calls < 10)
			{
			}
			// Copied out because the output belongs to the context, which the caller of Initialize
			// has to delete.
			const FPCGDataCollection Output = Context->OutputData;
			delete Context;
			return Output;
		}
		// The node records the actor it made as the spline data's target actor. Gives null for
		// data that is no spline or whose target is another kind of actor, so callers assert the
		// result before using it.
		static AVoxelStampActor* StampActor(const FPCGTaggedData& Data)
		{
			const UPCGSplineData* Spline = Cast<UPCGSplineData>(Data.Data.Get());
			return Spline ? Cast<AVoxelStampActor>(Spline->TargetActor.Get()) : nullptr;
		}
	};
}

// No points: the target's place; one point: everyone's; one per spline (over any inputs): its
// own; another count: the first, logged per spline; data that is not points counts none.
TEST_F(VoxelPCGSplineTest, EachStampActorStandsAtItsPoint)
{
	Target->SetActorLocation(FVector(7., 8., 9.));
	struct FCase
	{
		const char* Name;
		TArray<TArray<FVector>> PointInputs;
		bool bNonPointData;
		TArray<FVector> Expected;
		int32 NumWarnings;
	};
	// T repeats the target's location set above and is expected wherever no usable point is given.
	const FVector A(100., 0., 0.), B(200., 0., 0.), C(300., 0., 0.), T(7., 8., 9.);
	for (const FCase& Case : {
		// Each row lists the point inputs, then whether a spline is put on the points pin, the
		// three expected locations and the number of log entries. In the third row the inputs {A,
		// B} and {C} are counted together as three points, which matches the three splines.
		FCase{"no points", {}, false, {T, T, T}, 0},
		FCase{"one point", {{A}}, false, {A, A, A}, 0},
		FCase{"one per spline", {{A, B}, {C}}, false, {A, B, C}, 0},
		FCase{"two for three", {{A, B}}, false, {A, A, A}, 3},
		FCase{"not point data", {}, true, {T, T, T}, 1},
	})
	{
		SCOPED_TRACE(Case.Name);
		// Emptied for each case, since the entry count at the end of the loop is meant for this
		// case alone.
		PCGLog::ResetEntries();
		FPCGDataCollection Input;
		TArray<UPCGSplineData*> Splines;
		for (int32 Index = 0; Index < 3; Index++)
		{
			// The splines start at X 0, 1000 and 2000, none of them an expected location, so an
			// actor placed at its spline's start would fail.
			Splines.Add(Spline(Index * 1000.));
			Add(Input, Splines.Last(), "In");
		}
		for (const TArray<FVector>& Locations : Case.PointInputs)
		{
			Add(Input, Points(Locations), "Actor Points");
		}
		if (Case.bNonPointData)
		{
			// A spline on the points pin is data of the wrong type: it is logged once and the
			// actors stand at the target.
			Add(Input, Spline(0.), "Actor Points");
		}
		// Any settings object will do here. It has to come out as the fourth entry, after the
		// three splines.
		Add(Input, NewObject<UPCGCreateVoxelSplineSettings>(), "Overrides");

		const FPCGDataCollection Output = Run(Input);
		ASSERT_EQ(Output.TaggedData.Num(), 4);
		for (int32 Index = 0; Index < 3; Index++)
		{
			EXPECT_EQ(Output.TaggedData[Index].Data.Get(), Splines[Index]) << "the input itself";
			EXPECT_EQ(Output.TaggedData[Index].Pin, FName("Out"));
			EXPECT_TRUE(Output.TaggedData[Index].Tags.Contains(TEXT("Kept")));
			const AVoxelStampActor* Actor = StampActor(Output.TaggedData[Index]);
			ASSERT_TRUE(Actor);
			EXPECT_EQ(Actor->GetActorLocation(), Case.Expected[Index]) << Index;
		}
		EXPECT_TRUE(Cast<UPCGSettings>(Output.TaggedData[3].Data.Get())) << "settings entries follow";
		EXPECT_EQ(PCGLog::GetEntries().Num(), Case.NumWarnings);
	}
	// Five cases of three splines each. Nothing is cleaned up between the cases, so the resources
	// add up.
	EXPECT_EQ(Component->GeneratedResources.Num(), 15) << "one managed resource per actor";
}

// The actor holds the spline in a voxel spline component under its root and the stamp of the
// settings' kind; a layer of the other kind is dropped; the component's cleanup destroys it.
TEST_F(VoxelPCGSplineTest, StampActorsHoldTheSplineAndAreManaged)
{
	UVoxelHeightLayer* Height = NewObject<UVoxelHeightLayer>();
	// The same height layer stays set for both passes: the height stamp takes it, the volume stamp
	// cannot.
	Settings->Layer = Height;
	Settings->Priority = 3;
	Settings->Smoothness = 25.f;
	EXPECT_EQ(Settings->GetAdditionalTitleInformation(), TEXT("Height Spline"));
	for (const bool bVolume : {false, true})
	{
		SCOPED_TRACE(bVolume);
		Settings->bVolumeSpline = bVolume;
		FPCGDataCollection Input;
		Add(Input, Spline(0.), "In");
		const FPCGDataCollection Output = Run(Input);
		ASSERT_EQ(Output.TaggedData.Num(), 1);
		AVoxelStampActor* Actor = StampActor(Output.TaggedData[0]);
		ASSERT_TRUE(Actor);
		EXPECT_TRUE(Actor->ActorHasTag("Road"));
		EXPECT_TRUE(Actor->ActorHasTag(PCGHelpers::DefaultPCGActorTag));
		EXPECT_EQ(Actor->GetRootComponent() ? Actor->GetRootComponent()->GetAttachParent() : nullptr, Target->GetRootComponent() ? nullptr : nullptr);

		UVoxelSplineComponent* SplineComponent = nullptr;
		// Looks only among the instance components, where components added to an actor at runtime
		// are listed, and keeps the first voxel spline found.
		for (UActorComponent* Owned : Actor->GetInstanceComponents())
		{
			SplineComponent = SplineComponent ? SplineComponent : Cast<UVoxelSplineComponent>(Owned);
		}
		ASSERT_TRUE(SplineComponent);
		EXPECT_EQ(SplineComponent->GetNumberOfSplinePoints(), 2);
		// The target was not moved, so the actor stands at the origin and the local position
		// equals the spline's own second point.
		EXPECT_EQ(SplineComponent->GetLocationAtSplinePoint(1, ESplineCoordinateSpace::Local), FVector(0., 500., 0.));

		if (bVolume)
		{
			const FVoxelVolumeSplineStamp* Stamp = Actor->GetStamp().GetStamp<FVoxelVolumeSplineStamp>();
			ASSERT_TRUE(Stamp);
			EXPECT_EQ(Stamp->Layer.Get(), nullptr) << "a height layer on a volume stamp";
			EXPECT_EQ(Stamp->Priority, 3);
		}
		else
		{
			const FVoxelHeightSplineStamp* Stamp = Actor->GetStamp().GetStamp<FVoxelHeightSplineStamp>();
			ASSERT_TRUE(Stamp);
			EXPECT_EQ(Stamp->Layer.Get(), Height);
			EXPECT_EQ(Stamp->Smoothness, 25.f);
		}
	}
	TArray<AVoxelStampActor*> Actors;
	// The actors are collected before the cleanup, which releases the resources that name them.
	// One spline in each of the two passes gives two actors.
	Component->ForEachManagedResource([&](UPCGManagedResource* Resource)
	{
		for (const TSoftObjectPtr<AActor>& Actor : CastChecked<UPCGManagedActors>(Resource)->GeneratedActorsArray)
		{
			Actors.Add(Cast<AVoxelStampActor>(Actor.Get()));
		}
	});
	ASSERT_EQ(Actors.Num(), 2);
	Component->Cleanup();
	for (AVoxelStampActor* Actor : Actors)
	{
		// A destroyed actor stays in memory until garbage collection, so its flag can still be
		// read here.
		EXPECT_TRUE(!Actor || Actor->IsActorBeingDestroyed());
	}
}

// Without a component as execution source nothing is made; splines without a target are skipped.
// The splines are required; the actor points are optional, and their tooltip says what their absence means.
TEST_F(VoxelPCGSplineTest, PinsSayWhatTheyTake)
{
	const TArray<FPCGPinProperties> Inputs = Settings->InputPinProperties();
	ASSERT_EQ(Inputs.Num(), 2);
	EXPECT_EQ(Inputs[0].Label, PCGPinConstants::DefaultInputLabel);
	EXPECT_EQ(Inputs[0].AllowedTypes, EPCGDataType::Spline);
	EXPECT_EQ(Inputs[0].PinStatus, EPCGPinStatus::Required);
	EXPECT_TRUE(Inputs[0].Tooltip.IsEmpty());
	// The order of the pins is checked as well as their names. This label is the one under which
	// the tests above hand in their points.
	EXPECT_EQ(Inputs[1].Label, FName(TEXT("Actor Points")));
	EXPECT_EQ(Inputs[1].AllowedTypes, EPCGDataType::Point);
	EXPECT_EQ(Inputs[1].PinStatus, EPCGPinStatus::Normal);
	EXPECT_EQ(Inputs[1].Tooltip.ToString(), TEXT("Spline actor transforms, if not provided, will use owning actor transform"));
	const TArray<FPCGPinProperties> Outputs = Settings->OutputPinProperties();
	ASSERT_EQ(Outputs.Num(), 1);
	EXPECT_EQ(Outputs[0].PinStatus, EPCGPinStatus::Normal);
	EXPECT_TRUE(Outputs[0].Tooltip.IsEmpty());
}

TEST_F(VoxelPCGSplineTest, NothingWithoutAComponent)
{
	FPCGDataCollection Input;
	Add(Input, Spline(0.), "In");
	UPCGNode* Node = NewObject<UPCGNode>();
	Node->Settings = Settings;
	const FPCGElementPtr Element = Settings->CreateElement();
	// The null argument is the component that would own the stamp actors and their managed
	// resources.
	FPCGContext* Context = Element->Initialize(Input, nullptr, Node);
	while (!Element->Execute(Context))
	{
	}
	EXPECT_EQ(Context->OutputData.TaggedData.Num(), 0);
	delete Context;
	// A cached result would be handed out without running the element, and no actors would be
	// made.
	EXPECT_FALSE(Settings->CreateElement()->IsCacheable(Settings));
}
