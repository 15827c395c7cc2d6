// The actor spawner in a component's generation: one actor per point, tags and references, reuse
// of identical spawns across generations and the report of identical spawns within one.

#include "Elements/PCGSpawnActorWithVoxelGraph.h"
#include "Grid/PCGPartitionActor.h"
#include "VoxelPCGSpawnActorTestTypes.h"
#include "PCGComponent.h"
#include "PCGConsoleVariables.h"
#include "PCGGraph.h"
#include "PCGLog.h"
#include "PCGManagedResources.h"
#include "PCGNode.h"
#include "PCGObjectPropertyOverride.h"
#include "PCGPointData.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Actor.h"
#include "UObject/SoftObjectPath.h"

#include <gtest/gtest.h>

namespace
{
	// CountLogged compares this with the whole message, so if the spawner's wording changes, the
	// checks that expect 0 still pass without testing anything and only the one expecting 1 fails.
	const TCHAR* IdenticalSpawn = TEXT("Identical actor spawn occurred. It may be beneficial to re-check graph logic for identical spawn conditions (same actor at same location, etc) or repeated nodes.");

	// Gives each test its own world, with one component whose graph holds the spawner as its
	// single node and three points as input. Tests change Settings, Points or Node after SetUp and
	// before they generate. Points doubles as the expected result, since the checks read their
	// transforms from it.
	class VoxelPCGSpawnActorTest : public ::testing::Test
	{
	protected:
		UWorld* World = nullptr;
		AActor* Owner = nullptr;
		UPCGComponent* Component = nullptr;
		UPCGSpawnActorWithVoxelGraphSettings* Settings = nullptr;
		UPCGNode* Node = nullptr;
		UPCGPointData* Points = nullptr;

		void SetUp() override
		{
			// The log is shared by the whole process and several tests check its total number of
			// entries, so it is emptied before each test and again after it.
			PCGLog::ResetEntries();
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_TRUE(World);
			Owner = World->SpawnActor<AActor>();
			Component = NewObject<UPCGComponent>(Owner);
			Component->RegisterComponentWithWorld(World);

			Settings = NewObject<UPCGSpawnActorWithVoxelGraphSettings>();
			Settings->TemplateActorClass = AStaticMeshActor::StaticClass();
			// The second tag is one the spawner also adds by itself. Listing it here shows that it
			// ends up on an actor only once.
			Settings->TagsToAddOnActors = {TEXT("Extra"), TEXT("PCG Generated Actor")};
			UPCGGraph* Graph = NewObject<UPCGGraph>();
			Node = Graph->AddNode(Settings);
			// Marks the output pin as connected, which makes the spawner write the ActorReference
			// attribute that References() reads. Without it the input data is passed on as it is.
			Node->ConnectedOutputPins.Add(TEXT("Out"));
			Component->Graph = Graph;

			Points = NewObject<UPCGPointData>();
			Points->InitializeMetadata();
			// Three different locations, so that no two points of one generation ask for the same
			// spawn.
			for (const FVector& Location : {FVector(100, 0, 0), FVector(0, 200, 0), FVector(0, 0, 300)})
			{
				FPCGPoint& Point = Points->GetMutablePoints().AddDefaulted_GetRef();
				Point.Transform = FTransform(FQuat::Identity, Location, FVector(1, 1, 1));
			}
			// Only the middle point is scaled, so a lost scale or a mixed-up point order shows in
			// the transform checks.
			Points->GetMutablePoints()[1].Transform.SetScale3D(FVector(2, 2, 2));
			// The component holds this same object, so attributes that a test adds to Points later
			// are seen by its generation.
			Component->ActorData = Points;
		}
		void TearDown() override
		{
			// The variable applies to the whole process and some tests turn it off. It is restored
			// here and not in those tests because a failed ASSERT leaves the test body early,
			// while TearDown still runs.
			PCGConsoleVariables::CVarAllowActorReuse->Set(true);
			World->DestroyWorld(false);
			PCGLog::ResetEntries();
		}

		// Ticks the component in a busy loop until its generation ends. The 30 second limit turns
		// a generation that never ends into a false result, which fails the caller's ASSERT_TRUE
		// instead of hanging the run.
		bool Generate() const
		{
			Component->Generate();
			const double Deadline = FPlatformTime::Seconds() + 30.;
			while (!Component->TickGeneration() && FPlatformTime::Seconds() < Deadline)
			{
			}
			return !Component->IsGenerating();
		}

		// Finds the actors by class in the world and not through the component, so any other
		// static mesh actor a test places is included. The iterator passes over actors being
		// destroyed, so right after a cleanup the count can be 0 although garbage collection has
		// not run.
		TArray<AStaticMeshActor*> Spawned() const
		{
			TArray<AStaticMeshActor*> Actors;
			for (TActorIterator<AStaticMeshActor> It(World); It; ++It)
			{
				Actors.Add(*It);
			}
			return Actors;
		}

		// The actors the output points name, in point order.
		TArray<AActor*> References() const
		{
			TArray<AActor*> Actors;
			const FPCGDataCollection& Output = Component->GetGeneratedGraphOutput();
			// Anything but a single output gives an empty array, as does a missing attribute
			// below, so callers check for 3 entries before they index.
			if (Output.TaggedData.Num() != 1)
			{
				return Actors;
			}
			const UPCGPointData* Data = Cast<const UPCGPointData>(Output.TaggedData[0].Data.Get());
			const FPCGMetadataAttribute<FSoftObjectPath>* Attribute = Data && Data->ConstMetadata() ? Data->ConstMetadata()->GetConstTypedAttribute<FSoftObjectPath>(TEXT("ActorReference")) : nullptr;
			if (!Attribute)
			{
				return Actors;
			}
			for (const FPCGPoint& Point : Data->GetPoints())
			{
				// A reference that does not resolve adds a null entry and is not left out, so
				// index i still belongs to point i.
				Actors.Add(Cast<AActor>(Attribute->GetValueFromItemKey(Point.MetadataEntry).ResolveObject()));
			}
			return Actors;
		}

		int32 CountLogged(const TCHAR* Message) const
		{
			int32 Count = 0;
			for (const PCGLog::FEntry& Entry : PCGLog::GetEntries())
			{
				Count += Entry.Message == Message;
			}
			return Count;
		}
	};
}

TEST_F(VoxelPCGSpawnActorTest, SpawnsOneTaggedActorPerPointAndNamesItOnTheOutput)
{
	// The pin is connected in this first run. The second half of the test repeats the generation
	// with it unconnected.
	ASSERT_TRUE(Generate());
	const TArray<AStaticMeshActor*> Actors = Spawned();
	ASSERT_EQ(Actors.Num(), 3);
	const TArray<AActor*> Named = References();
	ASSERT_EQ(Named.Num(), 3);
	for (int32 Index = 0; Index < 3; Index++)
	{
		SCOPED_TRACE(Index);
		ASSERT_TRUE(Named[Index]);
		const FTransform& Transform = Points->GetPoints()[Index].Transform;
		EXPECT_TRUE(Named[Index]->GetActorLocation().Equals(Transform.GetLocation())) << TCHAR_TO_UTF8(*Named[Index]->GetActorLocation().ToString());
		EXPECT_TRUE(Named[Index]->GetActorScale3D().Equals(Transform.GetScale3D()));
		// Array equality includes the order: the spawner's own tag comes first, then the settings'
		// tags without the repeated one.
		EXPECT_EQ(Named[Index]->Tags, TArray<FName>({TEXT("PCG Generated Actor"), TEXT("Extra")}));
		EXPECT_TRUE(Named[Index]->HasAnyFlags(RF_Transient));
	}
	ASSERT_EQ(Component->GeneratedResources.Num(), 1);
	const UPCGManagedActors* Resource = Cast<UPCGManagedActors>(Component->GeneratedResources[0]);
	ASSERT_TRUE(Resource);
	// The checksum is what a later generation compares to recognise an identical spawn. It stays
	// invalid when reuse is off.
	EXPECT_TRUE(Resource->Crc.IsValid());
	EXPECT_EQ(Resource->GeneratedActorsArray.Num(), 3);
	EXPECT_EQ(CountLogged(IdenticalSpawn), 0);

	// Unconnected, the input goes out as it came.
	Node->ConnectedOutputPins.Reset();
	// Without this cleanup the three actors found after the second run could be those of the
	// first, kept for reuse.
	Component->Cleanup();
	EXPECT_EQ(Spawned().Num(), 0) << "cleanup releases the actors";
	ASSERT_TRUE(Generate());
	EXPECT_EQ(Spawned().Num(), 3);
	ASSERT_EQ(Component->GetGeneratedGraphOutput().TaggedData.Num(), 1);
	// Compares pointers: the output is the input object itself, not a copy with equal points.
	EXPECT_EQ(Component->GetGeneratedGraphOutput().TaggedData[0].Data, Points);
}

// Inherited tags come from the target actor or, for a partition actor, from the owner of the
// component its local component runs for.
TEST_F(VoxelPCGSpawnActorTest, InheritedTagsComeFromTheActorThePartitionStandsFor)
{
	// With reuse off, no case can be answered with actors spawned for the case before it, which
	// carry another target's tags.
	PCGConsoleVariables::CVarAllowActorReuse->Set(false);
	Settings->bInheritActorTags = true;
	Owner->Tags = {TEXT("Landscape")};
	APCGPartitionActor* Partition = World->SpawnActor<APCGPartitionActor>();
	Partition->Tags = {TEXT("Cell")};
	AActor* OriginalOwner = World->SpawnActor<AActor>();
	// "Extra" is also one of the settings' tags. It is expected once, at its inherited place, so
	// here it stands before the generated tag, while in the other two cases it comes after it.
	OriginalOwner->Tags = {TEXT("Source"), TEXT("Extra")};
	UPCGComponent* Original = NewObject<UPCGComponent>(OriginalOwner);

	struct FCase
	{
		const char* What;
		AActor* Target;
		bool bLinked;
		TArray<FName> Expected;
	};
	const FCase Cases[] = {
		{"the component's owner", nullptr, false, {TEXT("Landscape"), TEXT("PCG Generated Actor"), TEXT("Extra")}},
		{"a partition actor not running this component", Partition, false, {TEXT("PCG Generated Actor"), TEXT("Extra")}},
		{"a partition actor running it for another component", Partition, true, {TEXT("Source"), TEXT("Extra"), TEXT("PCG Generated Actor")}},
	};
	// The order of the cases matters: the link made for the last one is not undone, so an unlinked
	// case placed after it would run as a linked one.
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		Settings->RootActor = Case.Target;
		if (Case.bLinked)
		{
			Partition->AddGraphInstance(Original, Component);
		}
		Component->Cleanup();
		ASSERT_TRUE(Generate());
		const TArray<AActor*> Named = References();
		ASSERT_EQ(Named.Num(), 3);
		for (const AActor* Actor : Named)
		{
			ASSERT_TRUE(Actor);
			EXPECT_EQ(Actor->Tags, Case.Expected);
		}
	}
	// Inheriting only reads tags; the partition actor keeps its own list unchanged.
	EXPECT_EQ(Partition->Tags, TArray<FName>({TEXT("Cell")}));
}

TEST_F(VoxelPCGSpawnActorTest, RegenerationKeepsIdenticalSpawnsUnlessReuseIsOff)
{
	ASSERT_TRUE(Generate());
	const TArray<AStaticMeshActor*> First = Spawned();
	ASSERT_EQ(First.Num(), 3);

	ASSERT_TRUE(Generate());
	// The arrays hold pointers, so equality means the very same actors and not merely three
	// similar ones.
	EXPECT_EQ(Spawned(), First) << "reused, nothing spawned";
	EXPECT_EQ(Component->GeneratedResources.Num(), 1);
	// The kept actors still stand for their points.
	EXPECT_EQ(References(), TArray<AActor*>(First));
	EXPECT_EQ(CountLogged(IdenticalSpawn), 0) << "reuse across generations is no identical spawn";

	PCGConsoleVariables::CVarAllowActorReuse->Set(false);
	ASSERT_TRUE(Generate());
	const TArray<AStaticMeshActor*> Second = Spawned();
	ASSERT_EQ(Second.Num(), 3) << "the unused actors of the earlier generation are released";
	for (AStaticMeshActor* Actor : Second)
	{
		EXPECT_FALSE(First.Contains(Actor));
	}
	// The new resource has taken the place of the old one. Its invalid checksum keeps it from
	// being matched by a later generation.
	ASSERT_EQ(Component->GeneratedResources.Num(), 1);
	EXPECT_FALSE(Component->GeneratedResources[0]->Crc.IsValid());
}

TEST_F(VoxelPCGSpawnActorTest, TwoIdenticalSpawnsInOneGenerationAreLogged)
{
	// The element is run directly, without the graph, so that it can be given the same points
	// twice. Both entries lead to the same class at the same three places, which makes the second
	// spawn identical to the first.
	FPCGDataCollection Input;
	for (int32 Copy = 0; Copy < 2; Copy++)
	{
		FPCGTaggedData& Data = Input.TaggedData.AddDefaulted_GetRef();
		Data.Data = Points;
		Data.Pin = TEXT("In");
	}
	const FPCGElementPtr Element = Settings->CreateElement();
	FPCGContext* Context = Element->Initialize(Input, Component, Node);
	int32 Calls = 0;
	// The call limit ends the loop if the element never finishes; the output check below then
	// reports it.
	while (!Element->Execute(Context) && ++Calls < 100)
	{
	}
	EXPECT_EQ(Context->OutputData.TaggedData.Num(), 2);
	delete Context;

	// Two inputs of three points would make six actors without reuse. Both inputs still have their
	// own output entry.
	EXPECT_EQ(Spawned().Num(), 3) << "the second spawn reuses the first";
	EXPECT_EQ(CountLogged(IdenticalSpawn), 1);
	const TArray<PCGLog::FEntry> Entries = PCGLog::GetEntries();
	ASSERT_EQ(Entries.Num(), 1);
	EXPECT_EQ(Entries[0].Node, nullptr) << "logged without a node";
}

TEST_F(VoxelPCGSpawnActorTest, ClassesByAttributeAndInvalidSettings)
{
	FPCGMetadataAttribute<FString>* Classes = Points->MutableMetadata()->FindOrCreateAttribute<FString>(TEXT("Class"), FString(), false, true, true);
	const FString Valid = FSoftObjectPath(AStaticMeshActor::StaticClass()).ToString();
	// The middle path has the form of a class path but resolves to no class, so two of the three
	// points can spawn.
	const FString Names[3] = {Valid, TEXT("/Script/Nowhere.Nothing"), Valid};
	for (int32 Index = 0; Index < 3; Index++)
	{
		FPCGPoint& Point = Points->GetMutablePoints()[Index];
		// Each point needs an entry of its own, because a point without one reads the attribute's
		// default, here an empty string.
		Point.MetadataEntry = Points->MutableMetadata()->AddEntry();
		Classes->SetValue(Point.MetadataEntry, Names[Index]);
	}
	Settings->bSpawnByAttribute = true;
	Settings->SpawnAttribute = TEXT("Class");
	ASSERT_TRUE(Generate());
	EXPECT_EQ(Spawned().Num(), 2) << "the point naming no class spawns nothing";

	// A fixed class that is no actor class: nothing spawned, and said so.
	Component->Cleanup();
	Settings->bSpawnByAttribute = false;
	Settings->TemplateActorClass = nullptr;
	ASSERT_TRUE(Generate());
	EXPECT_EQ(Spawned().Num(), 0);
	EXPECT_EQ(Component->GetGeneratedGraphOutput().TaggedData.Num(), 0);
	EXPECT_EQ(PCGLog::GetEntries().Num(), 1);
}

TEST_F(VoxelPCGSpawnActorTest, AttachesWhenAskedAndLogsUnknownPostSpawnFunctions)
{
	AStaticMeshActor* Target = World->SpawnActor<AStaticMeshActor>();
	// The points lie at Z 0 to 300. Were their transforms taken as relative to this parent, the
	// actors would stand at Z 1000 to 1300 and fail the check for Z below 1000.
	Target->SetActorLocation(FVector(0, 0, 1000));
	Settings->RootActor = Target;
	Settings->AttachOptions = EPCGAttachOptions::Attached;
	Settings->PostSpawnFunctionNames = {TEXT("NoSuchFunction")};
	ASSERT_TRUE(Generate());
	int32 Attached = 0;
	for (AStaticMeshActor* Actor : Spawned())
	{
		// The target is itself a static mesh actor, so Spawned() returns four actors and this one
		// has to be left out.
		if (Actor == Target)
		{
			continue;
		}
		EXPECT_EQ(Actor->GetRootComponent()->GetAttachParent(), Target->GetRootComponent());
		EXPECT_LT(Actor->GetActorLocation().Z, 1000.) << "the world placement is kept";
		Attached++;
	}
	EXPECT_EQ(Attached, 3);
	const TArray<PCGLog::FEntry> Entries = PCGLog::GetEntries();
	// One entry for three actors: the unknown name is reported once per generation, not once per
	// spawn.
	ASSERT_EQ(Entries.Num(), 1);
	EXPECT_TRUE(Entries[0].Message.Contains(TEXT("NoSuchFunction"))) << TCHAR_TO_UTF8(*Entries[0].Message);
}

// Post-spawn functions taking nothing or a point and its metadata run on each actor, in order, the
// second with the actor's own point; one of another signature is reported and skipped.
TEST_F(VoxelPCGSpawnActorTest, PostSpawnFunctionsRunWithTheActorsPoint)
{
	// This class is no static mesh actor, so Spawned() would not find it and the actors are
	// reached through References().
	Settings->TemplateActorClass = AVoxelPCGPostSpawnTestActor::StaticClass();
	// "OnSpawned" is listed twice and is expected to run twice. "OnSpawnedWithCount" adds its
	// argument to the same counter, so running it with any count but 0 would show there too.
	Settings->PostSpawnFunctionNames = {TEXT("OnSpawned"), TEXT("OnSpawnedWithCount"), TEXT("OnSpawnedAtPoint"), TEXT("OnSpawned")};
	ASSERT_TRUE(Generate());
	const TArray<AActor*> Named = References();
	ASSERT_EQ(Named.Num(), 3);
	for (int32 Index = 0; Index < 3; Index++)
	{
		SCOPED_TRACE(Index);
		const AVoxelPCGPostSpawnTestActor* Actor = Cast<AVoxelPCGPostSpawnTestActor>(Named[Index]);
		ASSERT_TRUE(Actor);
		EXPECT_EQ(Actor->NumCalls, 2);
		EXPECT_EQ(Actor->NumPointCalls, 1);
		EXPECT_EQ(Actor->PointLocation, Points->GetPoints()[Index].Transform.GetLocation());
		// The functions receive the metadata of the input points, compared by pointer.
		EXPECT_EQ(Actor->PointMetadata, Points->ConstMetadata());
	}
	const TArray<PCGLog::FEntry> Entries = PCGLog::GetEntries();
	ASSERT_EQ(Entries.Num(), 1);
	EXPECT_TRUE(Entries[0].Message.Contains(TEXT("OnSpawnedWithCount"))) << TCHAR_TO_UTF8(*Entries[0].Message);
}

// Each actor starts from the template as overridden for its own point; the class default stays.
TEST_F(VoxelPCGSpawnActorTest, PointAttributesOverrideTheTemplatePerSpawn)
{
	FPCGMetadataAttribute<bool>* Flags = Points->MutableMetadata()->FindOrCreateAttribute<bool>(TEXT("Flag"), false, false, true, true);
	for (int32 Index = 0; Index < 3; Index++)
	{
		FPCGPoint& Point = Points->GetMutablePoints()[Index];
		Point.MetadataEntry = Points->MutableMetadata()->AddEntry();
		// The values are true, false, true. The false after a true shows that one point's override
		// does not remain in the template for the next spawn.
		Flags->SetValue(Point.MetadataEntry, Index != 1);
	}
	FPCGObjectPropertyOverrideDescription Description;
	Description.InputSource.Update(TEXT("Flag"));
	Description.PropertyTarget = TEXT("bReplicates");
	Settings->SpawnedActorPropertyOverrideDescriptions = {Description};
	ASSERT_TRUE(Generate());

	const TArray<AActor*> Named = References();
	ASSERT_EQ(Named.Num(), 3);
	for (int32 Index = 0; Index < 3; Index++)
	{
		ASSERT_TRUE(Named[Index]);
		EXPECT_EQ(Named[Index]->bReplicates, Index != 1) << Index;
	}
	// The override must go to a copy of the template: a change to the class default object would
	// reach every later actor of the class.
	EXPECT_FALSE(CastChecked<AActor>(AStaticMeshActor::StaticClass()->GetDefaultObject())->bReplicates);
	EXPECT_EQ(PCGLog::GetEntries().Num(), 0);
}
