// The stamp spawner in a component's generation: one stamp per point on one managed instanced
// stamp component, reuse by checksum, refill on new input, and the component's managed hooks.

#include "Elements/PCGVoxelStampSpawner.h"
#include "Elements/PCGManagedVoxelInstancedStampComponent.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGLog.h"
#include "PCGNode.h"
#include "PCGObjectPropertyOverride.h"
#include "PCGPointData.h"
#include "Stamps/Heightmaps/VoxelHeightmapStamp.h"
#include "Stamps/VoxelInstancedStampComponent.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Tasks/VoxelTaskContext.h"
#include "Components/SceneComponent.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/World.h"

#include <gtest/gtest.h>

namespace
{
	// Builds a new world, spawner node and three-point input for each test, so a test can change
	// Settings or ActorData freely. Most tests go through Generate and then look at the owner's
	// stamp components and the component's managed resources, which have to agree: one of each
	// after a successful run, none after an empty one.
	class VoxelPCGStampSpawnerTest : public ::testing::Test
	{
	protected:
		UWorld* World = nullptr;
		AStaticMeshActor* Owner = nullptr;
		UPCGComponent* Component = nullptr;
		UPCGVoxelStampSpawnerSettings* Settings = nullptr;
		UPCGNode* Node = nullptr;

		void SetUp() override
		{
			// Log entries outlive a test, and one test below expects exactly one entry, so they
			// are cleared here and again at teardown.
			PCGLog::ResetEntries();
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_TRUE(World);
			Owner = World->SpawnActor<AStaticMeshActor>();
			// Away from the world origin, so a component put back at the actor's root can be told
			// from one reset to zero.
			Owner->SetActorLocation(FVector(10, 20, 30));
			Component = NewObject<UPCGComponent>(Owner);
			Component->RegisterComponentWithWorld(World);

			Settings = NewObject<UPCGVoxelStampSpawnerSettings>();
			FVoxelHeightmapStamp Template;
			Template.Priority = 7;
			// Far from every input point: a stamp that kept this transform, or combined it with
			// its point's, fails the exact comparison in the first test.
			Template.Transform = FTransform(FVector(5000, 0, 0));
			Settings->NewTemplate = FVoxelStampRef(Template);
			UPCGGraph* Graph = NewObject<UPCGGraph>();
			Node = Graph->AddNode(Settings);
			Node->ConnectedOutputPins.Add(TEXT("Out"));
			Component->Graph = Graph;
			Component->ActorData = MakePoints({FVector(100, 0, 0), FVector(0, 200, 0), FVector(0, 0, 300)});
		}
		void TearDown() override
		{
			// The stamp tree's tasks are drained while the world still exists. Game thread tasks
			// are flushed after its destruction, so that those queued up to then do not run in the
			// next test.
			FVoxelStampTreeTaskQueue::Drain();
			World->DestroyWorld(false);
			FVoxelTaskContext::FlushGameThreadTasks();
			PCGLog::ResetEntries();
		}

		// Gives each point its own rotation and X scale as well as its location, so a lost or
		// swapped transform shows. Index 2, for instance, is turned 0.2 radians about Z and scaled
		// by (3, 1, 2).
		static UPCGPointData* MakePoints(const TArray<FVector>& Locations)
		{
			UPCGPointData* Points = NewObject<UPCGPointData>();
			Points->InitializeMetadata();
			for (int32 Index = 0; Index < Locations.Num(); Index++)
			{
				FPCGPoint& Point = Points->GetMutablePoints().AddDefaulted_GetRef();
				Point.Transform = FTransform(FQuat(FVector(0, 0, 1), 0.1 * Index), Locations[Index], FVector(1 + Index, 1, 2));
			}
			return Points;
		}

		// Ticks the generation on the calling thread until it reports the end or 30 seconds pass.
		// False means it was still generating at the deadline, which is why callers assert the
		// result before reading any output.
		bool Generate() const
		{
			Component->Generate();
			const double Deadline = FPlatformTime::Seconds() + 30.;
			while (!Component->TickGeneration() && FPlatformTime::Seconds() < Deadline)
			{
			}
			return !Component->IsGenerating();
		}

		TArray<UVoxelInstancedStampComponent*> StampComponents() const
		{
			TArray<UVoxelInstancedStampComponent*> Result;
			Owner->GetComponents(Result);
			// The actor can still list components whose destruction has begun; counting those
			// would hide that a cleanup or release worked.
			Result.RemoveAll([](const UVoxelInstancedStampComponent* Stamps) { return Stamps->IsBeingDestroyed() || Stamps->IsGarbage(); });
			return Result;
		}

		// Null both when the number of resources is not one and when the single resource is of
		// another type, so one assertion covers the two.
		UPCGManagedVoxelInstancedStampComponent* OnlyResource() const
		{
			return Component->GeneratedResources.Num() == 1 ? Cast<UPCGManagedVoxelInstancedStampComponent>(Component->GeneratedResources[0]) : nullptr;
		}
	};
}

TEST_F(VoxelPCGStampSpawnerTest, PlacesOneStampPerPointAtItsTransformExactly)
{
	ASSERT_TRUE(Generate());
	const TArray<UVoxelInstancedStampComponent*> Found = StampComponents();
	ASSERT_EQ(Found.Num(), 1);
	UVoxelInstancedStampComponent* Stamps = Found[0];
	EXPECT_TRUE(Stamps->ComponentHasTag(TEXT("PCG Generated Component")));
	EXPECT_TRUE(Stamps->ComponentHasTag(Component->GetFName()));
	EXPECT_TRUE(Owner->GetInstanceComponents().Contains(Stamps));
	EXPECT_EQ(Stamps->GetAttachParent(), Owner->GetRootComponent());

	const UPCGPointData* Points = Cast<UPCGPointData>(Component->ActorData);
	ASSERT_EQ(Stamps->NumStamps(), 3);
	for (int32 Index = 0; Index < 3; Index++)
	{
		SCOPED_TRACE(Index);
		const FVoxelStampRef Stamp = Stamps->GetStamp(Index);
		ASSERT_TRUE(Stamp.IsValid());
		// The tolerance is zero: location, rotation and scale have to arrive unchanged, not merely
		// close.
		EXPECT_TRUE(Stamp.GetStamp()->Transform.Equals(Points->GetPoints()[Index].Transform, 0.)) << TCHAR_TO_UTF8(*Stamp.GetStamp()->Transform.ToString());
		EXPECT_EQ(Stamp.GetStamp()->Priority, 7) << "the rest is the template's";
	}
	EXPECT_EQ(Settings->NewTemplate.GetStamp()->Transform.GetLocation(), FVector(5000, 0, 0)) << "the template is left alone";

	const UPCGManagedVoxelInstancedStampComponent* Resource = OnlyResource();
	ASSERT_TRUE(Resource);
	EXPECT_EQ(Resource->GetSettingsUID(), Settings->UID);
	EXPECT_EQ(Resource->GetComponent(), Stamps);
	EXPECT_TRUE(Resource->Crc.IsValid());
	ASSERT_EQ(Component->GetGeneratedGraphOutput().TaggedData.Num(), 1);
	// Compares pointers: the input data object itself is passed on, not a copy with equal points.
	EXPECT_EQ(Component->GetGeneratedGraphOutput().TaggedData[0].Data, Points);

	// Unconnected: no output, the stamps all the same.
	Component->Cleanup();
	EXPECT_EQ(StampComponents().Num(), 0) << "cleanup destroys the component";
	Node->ConnectedOutputPins.Reset();
	ASSERT_TRUE(Generate());
	EXPECT_EQ(Component->GetGeneratedGraphOutput().TaggedData.Num(), 0);
	ASSERT_EQ(StampComponents().Num(), 1);
	EXPECT_EQ(StampComponents()[0]->NumStamps(), 3);
}

TEST_F(VoxelPCGStampSpawnerTest, SameChecksumKeepsTheStampsNewInputRefillsTheComponent)
{
	ASSERT_TRUE(Generate());
	ASSERT_EQ(StampComponents().Num(), 1);
	UVoxelInstancedStampComponent* Stamps = StampComponents()[0];
	// Kept across the later generations to tell the original stamps from new ones: it is still at
	// index 0 after the reuse and gives -1 after the refill.
	const FVoxelStampRef First = Stamps->GetStamp(0);

	// Moved away meanwhile: reuse puts it back at the actor's root.
	Stamps->SetWorldTransform(FTransform(FVector(-500, 0, 0)));
	// Neither the settings nor the points changed since the first run, so the checksum matches.
	// Moving the component does not count as a change.
	ASSERT_TRUE(Generate());
	ASSERT_EQ(StampComponents().Num(), 1);
	EXPECT_EQ(StampComponents()[0], Stamps);
	EXPECT_EQ(Stamps->NumStamps(), 3) << "reused: nothing added";
	EXPECT_EQ(Stamps->FindStampIndex(First), 0);
	EXPECT_TRUE(Stamps->GetComponentLocation().Equals(FVector(10, 20, 30))) << TCHAR_TO_UTF8(*Stamps->GetComponentLocation().ToString());

	// Two points instead of three separate the possible outcomes: a refill gives 2 stamps, an
	// append 5, and a wrong reuse leaves 3.
	Component->ActorData = MakePoints({FVector(1, 2, 3), FVector(4, 5, 6)});
	ASSERT_TRUE(Generate());
	ASSERT_EQ(StampComponents().Num(), 1);
	EXPECT_EQ(StampComponents()[0], Stamps) << "the node's component, found again";
	EXPECT_EQ(Stamps->NumStamps(), 2) << "refilled, not appended";
	EXPECT_EQ(Stamps->FindStampIndex(First), -1);
	EXPECT_EQ(Component->GeneratedResources.Num(), 1);
}

TEST_F(VoxelPCGStampSpawnerTest, EmptyInputsAndNoTemplateLeaveNoComponent)
{
	struct FCase
	{
		const char* Name;
		bool bTemplate;
		int32 NumPoints;
	};
	for (const FCase& Case : {FCase{"no points", true, 0}, FCase{"no template", false, 3}})
	{
		SCOPED_TRACE(Case.Name);
		// Drops what the previous case may have left, so that each case starts without a managed
		// resource.
		Component->Cleanup();
		TArray<FVector> Locations;
		Locations.SetNum(Case.NumPoints);
		Component->ActorData = MakePoints(Locations);
		// The fixture's template is replaced in both cases: by a default heightmap stamp when only
		// the points are lacking, by an empty reference when the template is.
		Settings->NewTemplate = Case.bTemplate ? FVoxelStampRef(FVoxelHeightmapStamp()) : FVoxelStampRef();
		ASSERT_TRUE(Generate());
		// An empty component made for no points goes in the release pass that ends the generation.
		EXPECT_EQ(StampComponents().Num(), 0);
		EXPECT_EQ(Component->GeneratedResources.Num(), 0);
		EXPECT_EQ(Component->GetGeneratedGraphOutput().TaggedData.Num(), 1) << "points still pass";
	}
}

TEST_F(VoxelPCGStampSpawnerTest, OldTemplateLoadsIntoNewTemplate)
{
	// SetUp already put a template of priority 7 in NewTemplate, so reading 3 after PostLoad shows
	// that the old value replaced it. The old property is emptied by the move.
	Settings->Template.InitializeAs<FVoxelHeightmapStamp>().Priority = 3;
	Settings->PostLoad();
	EXPECT_FALSE(Settings->Template.IsValid());
	ASSERT_TRUE(Settings->NewTemplate.IsValid());
	EXPECT_EQ(Settings->NewTemplate.GetStamp()->Priority, 3);
	EXPECT_TRUE(Settings->NewTemplate.GetStamp()->GetStruct()->IsChildOf(FVoxelHeightmapStamp::StaticStruct()));
}

TEST_F(VoxelPCGStampSpawnerTest, MissingPostProcessFunctionIsLogged)
{
	Settings->PostProcessFunctionNames = {TEXT("NoSuchFunction")};
	ASSERT_TRUE(Generate());
	const TArray<PCGLog::FEntry> Entries = PCGLog::GetEntries();
	// One entry for three points: the missing function is reported once, not per stamp, and does
	// not stop the spawning.
	ASSERT_EQ(Entries.Num(), 1);
	EXPECT_TRUE(Entries[0].Message.Contains(TEXT("NoSuchFunction"))) << TCHAR_TO_UTF8(*Entries[0].Message);
	EXPECT_EQ(Entries[0].Node, Node);
	ASSERT_EQ(StampComponents().Num(), 1);
	EXPECT_EQ(StampComponents()[0]->NumStamps(), 3);
}

// A copy of the settings made for parameter overrides finds the component the node's own made.
TEST_F(VoxelPCGStampSpawnerTest, OverrideCopyUsesTheNodesSettingsUID)
{
	ASSERT_TRUE(Generate());
	ASSERT_EQ(StampComponents().Num(), 1);
	UVoxelInstancedStampComponent* Stamps = StampComponents()[0];

	UPCGVoxelStampSpawnerSettings* Copy = NewObject<UPCGVoxelStampSpawnerSettings>();
	Copy->NewTemplate = Settings->NewTemplate;
	// The link back to the node's own settings. The copy is a separate object, and without this
	// link nothing here would tie it to the component made by the first run.
	Copy->OriginalSettings = Settings;
	FPCGDataCollection Input;
	FPCGTaggedData& Data = Input.TaggedData.AddDefaulted_GetRef();
	Data.Data = MakePoints({FVector(7, 7, 7)});
	Data.Pin = TEXT("In");
	const FPCGElementPtr Element = Copy->CreateElement();
	// The element is run by hand, outside Component->Generate, so the resource of the finished
	// generation is still in use when the copy looks for it. Its one point is therefore added to
	// the three stamps already there: 3 + 1 = 4.
	FPCGContext* Context = Element->Initialize(Input, Component, Node);
	Context->SettingsWithOverride = Copy;
	int32 Calls = 0;
	// Gives up after 100 unfinished calls instead of hanging; the stamp count below then fails if
	// nothing was added.
	while (!Element->Execute(Context) && ++Calls < 100)
	{
	}
	delete Context;

	ASSERT_EQ(StampComponents().Num(), 1);
	EXPECT_EQ(StampComponents()[0], Stamps);
	EXPECT_EQ(Stamps->NumStamps(), 4) << "appended: the resource was in use";
	EXPECT_EQ(Component->GeneratedResources.Num(), 1);
}

// A point attribute written into each copy's property; a description that does not resolve is
// reported and the stamps are still made.
TEST_F(VoxelPCGStampSpawnerTest, PointAttributesOverrideEachCopysProperties)
{
	UPCGPointData* Points = MakePoints({FVector(1, 0, 0), FVector(2, 0, 0), FVector(3, 0, 0)});
	FPCGMetadataAttribute<int32>* Priorities = Points->MutableMetadata()->FindOrCreateAttribute<int32>(TEXT("Prio"), 0, false, true, true);
	for (int32 Index = 0; Index < 3; Index++)
	{
		FPCGPoint& Point = Points->GetMutablePoints()[Index];
		// Each point needs an entry of its own, since the attribute value is stored per entry and
		// not per point.
		Point.MetadataEntry = Points->MutableMetadata()->AddEntry();
		Priorities->SetValue(Point.MetadataEntry, 10 * (Index + 1));
	}
	Component->ActorData = Points;
	FPCGObjectPropertyOverrideDescription Priority;
	Priority.InputSource.Update(TEXT("Prio"));
	Priority.PropertyTarget = TEXT("Priority");
	FPCGObjectPropertyOverrideDescription Missing;
	Missing.InputSource.Update(TEXT("Prio"));
	Missing.PropertyTarget = TEXT("NoSuchProperty");
	// The unresolvable description stands beside a valid one, to show that its failure leaves the
	// other override working.
	Settings->SpawnedStampPropertyOverrideDescriptions = {Priority, Missing};
	ASSERT_TRUE(Generate());

	ASSERT_EQ(StampComponents().Num(), 1);
	UVoxelInstancedStampComponent* Stamps = StampComponents()[0];
	ASSERT_EQ(Stamps->NumStamps(), 3);
	for (int32 Index = 0; Index < 3; Index++)
	{
		// Expects 10, 20 and 30. All differ from the template's 7 and from each other, so neither
		// a skipped override nor one point's value used for all would pass.
		EXPECT_EQ(Stamps->GetStamp(Index).GetStamp()->Priority, 10 * (Index + 1)) << Index;
	}
	EXPECT_EQ(Settings->NewTemplate.GetStamp()->Priority, 7) << "the template is left alone";
}
