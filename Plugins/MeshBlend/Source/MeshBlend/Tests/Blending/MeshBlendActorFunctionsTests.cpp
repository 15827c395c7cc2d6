/*
 * Exercises how an actor's meshes get their blend value, from choosing a size class, through
 * picking an ID and writing it, to resetting it. The free functions in MeshBlend decide which
 * actors and components qualify and undo the work, while the processor picks IDs and records a box
 * for what it has placed. Both sides meet in the tag that marks finished actors and components, so
 * most checks count that tag or read the stored value back. Expected IDs are exact: a new
 * processor starts at 7 and these cases step by 2, so adding, removing or reordering a processing
 * call shifts the numbers that follow.
 */
#include "Blending/AutoBlendUserData.h"
#include "Blending/MeshBlendActorFunctions.h"
#include "Blending/MeshBlendProcessor.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Containers/StringConv.h"
#include "Landscape/LandscapeProxy.h"
#include "MeshBlendTestWorld.h"

namespace
{
	class FMeshBlendActorTest : public FMeshBlendTestWorld
	{
	protected:
		void SetUp() override
		{
			FMeshBlendTestWorld::SetUp();
			Processor = NewObject<UMeshBlendProcessor>();
			// Nothing the garbage collector can see refers to the processor, since the fixture
			// holds a plain pointer, so it is rooted until TearDown.
			Processor->AddToRoot();
		}
		void TearDown() override
		{
			Processor->RemoveFromRoot();
			FMeshBlendTestWorld::TearDown();
		}
		void SetUserData(UStaticMesh* Target, const EAutoBlendOption Option)
		{
			UAutoBlendUserData* UserData = NewObject<UAutoBlendUserData>(Target);
			UserData->AutoBlendOption = Option;
			Target->AddAssetUserData(UserData);
		}
		// Counts occurrences instead of testing for presence, because processing an actor again
		// adds the tag again; the count tells how many complete runs there were since the last
		// reset.
		int32 CountTag(const TArray<FName>& Tags) const
		{
			int32 Count = 0;
			for (const FName Tag : Tags)
			{
				Count += Tag == MeshBlendNames::HasPrimitiveDataTag() ? 1 : 0;
			}
			return Count;
		}

		UMeshBlendProcessor* Processor = nullptr;
	};

	const FName Small(TEXT("AutoBlend_Small"));
	const FName Large(TEXT("AutoBlend_Large"));
	const FName Disabled(TEXT("AutoBlend_Disabled"));
}

TEST_F(FMeshBlendActorTest, SizeClassesComeFromComponentActorOwnersThenUserData)
{
	UStaticMesh* LargeMesh = MakeMesh(50.0);
	SetUserData(LargeMesh, EAutoBlendOption::Large);

	// Each row builds an owner, an actor and one component, and names the class that must win.
	// Tags are set after spawning, so a row controls all three levels independently.
	struct FCase
	{
		const TCHAR* Rule;
		TArray<FName> ComponentTags;
		TArray<FName> ActorTags;
		TArray<FName> OwnerTags;
		bool bLargeUserData;
		EAutoBlendOption Expected;
	};
	// In the second row the component's Disabled tag hides the actor's Small, yet the mesh's user
	// data still gives Large. The third row is the same without user data and ends at Disabled, so
	// the actor's tag is not a fallback for a disabled component.
	const FCase Cases[] = {
		{TEXT("component tag first"), {Small}, {Large}, {}, false, EAutoBlendOption::Small},
		{TEXT("disabled component goes to user data"), {Disabled}, {Small}, {}, true, EAutoBlendOption::Large},
		{TEXT("disabled component without user data"), {Disabled}, {Small}, {}, false, EAutoBlendOption::Disabled},
		{TEXT("untagged actor inherits its owner"), {}, {}, {Small}, false, EAutoBlendOption::Small},
		{TEXT("disabled actor goes to user data"), {}, {Disabled}, {Small}, true, EAutoBlendOption::Large},
		{TEXT("disabled is tested first"), {}, {Small, Disabled}, {}, false, EAutoBlendOption::Disabled},
		{TEXT("nothing"), {}, {}, {}, false, EAutoBlendOption::Disabled},
	};
	for (const FCase& Case : Cases)
	{
		AActor* Owner = SpawnMeshActor(FVector(0), Case.OwnerTags);
		AActor* Actor = World->SpawnActor<AActor>();
		Actor->SetOwner(Owner);
		Actor->Tags = Case.ActorTags;
		UStaticMeshComponent* Component = AddMeshComponent(Actor, FVector(0), Case.bLargeUserData ? LargeMesh : Mesh);
		Component->ComponentTags = Case.ComponentTags;
		// The result of the lookup below is ignored, so this starting value stands for an actor
		// where no level gives an answer.
		EAutoBlendOption ActorOption = EAutoBlendOption::Disabled;
		MeshBlend::GetActorBlendOption(Actor, ActorOption);
		EXPECT_EQ(MeshBlend::ResolveComponentBlendOption(Component, ActorOption), Case.Expected) << TCHAR_TO_UTF8(Case.Rule);
	}

	// An owner chain that loops ends without an answer instead of spinning.
	AActor* A = World->SpawnActor<AActor>();
	AActor* B = World->SpawnActor<AActor>();
	A->SetOwner(B);
	B->SetOwner(A);
	EAutoBlendOption Option;
	EXPECT_FALSE(MeshBlend::GetActorBlendOption(A, Option));
}

TEST_F(FMeshBlendActorTest, WhichActorsQualify)
{
	EXPECT_TRUE(MeshBlend::ShouldBlendActor(SpawnMeshActor(FVector(0), {Small})));
	EXPECT_FALSE(MeshBlend::ShouldBlendActor(SpawnMeshActor(FVector(0), {Disabled})));
	EXPECT_FALSE(MeshBlend::ShouldBlendActor(SpawnMeshActor(FVector(0), {})));
	// The actor has no tag of its own here; one tagged component is enough to qualify it.
	AActor* ComponentTagged = SpawnMeshActor(FVector(0), {});
	ComponentTagged->GetComponents()[0]->ComponentTags.Add(Large);
	EXPECT_TRUE(MeshBlend::ShouldBlendActor(ComponentTagged));

	// Has both a size tag and a mesh component, so the refusal can come only from its being a
	// landscape.
	ALandscape* Landscape = World->SpawnActor<ALandscape>();
	Landscape->Tags.Add(Small);
	AddMeshComponent(Landscape, FVector(0));
	EXPECT_FALSE(MeshBlend::ShouldBlendActor(Landscape));
	EXPECT_FALSE(MeshBlend::ShouldBlendActor(nullptr));
}

TEST_F(FMeshBlendActorTest, ProcessingWritesOnceAndSoftResetKeepsValues)
{
	AActor* Actor = SpawnMeshActor(FVector(0));
	UStaticMeshComponent* Component = Cast<UStaticMeshComponent>(Actor->GetComponents()[0]);
	// A component whose materials bind no slot is skipped untagged.
	UStaticMeshComponent* Unbound = AddMeshComponent(Actor, FVector(0));
	// This material has no primitive data index for the blend parameter, which leaves the
	// processor nowhere to write.
	UMaterial* Plain = NewObject<UMaterial>(Actor);
	Unbound->SetMaterial(0, Plain);

	EXPECT_TRUE(Processor->ProcessActor(Actor, MeshBlend::GetCurrentTime() + 1.0));
	EXPECT_EQ(GetBlendID(Component), 7);
	EXPECT_FLOAT_EQ(GetBlendValue(Component), float(7.0 / 255.0));
	EXPECT_TRUE(Unbound->ComponentTags.IsEmpty());
	EXPECT_EQ(CountTag(Actor->Tags), 1);

	// Again: nothing written, one more actor tag.
	const int32 DirtyMarks = Component->GetNumRenderStateDirtyMarks();
	// The component still carries its tag from the first run and is passed over, which is why the
	// ID and the dirty marks stay as they were.
	EXPECT_TRUE(Processor->ProcessActor(Actor, MeshBlend::GetCurrentTime() + 1.0));
	EXPECT_EQ(GetBlendID(Component), 7);
	EXPECT_EQ(Component->GetNumRenderStateDirtyMarks(), DirtyMarks);
	EXPECT_EQ(CountTag(Actor->Tags), 2);

	// A soft reset removes the tags, keeps the value, and the next processing picks a new ID.
	EXPECT_TRUE(MeshBlend::ResetActor(Actor, true, Processor));
	EXPECT_EQ(CountTag(Actor->Tags), 0);
	EXPECT_EQ(CountTag(Component->ComponentTags), 0);
	EXPECT_EQ(GetBlendID(Component), 7);
	// The first reset took the tags away, so a second one finds nothing to undo and returns false.
	EXPECT_FALSE(MeshBlend::ResetActor(Actor, true, Processor));
	EXPECT_TRUE(Processor->ProcessActor(Actor, MeshBlend::GetCurrentTime() + 1.0));
	// The ID is 9 and not 7 again because the processor's cursor moved on with the first pick and
	// a reset does not rewind it.
	EXPECT_EQ(GetBlendID(Component), 9);
	EXPECT_EQ(Processor->GetNumRecordedBoxes(), 1) << "the old box was forgotten";

	// A hard reset writes zero.
	EXPECT_TRUE(MeshBlend::ResetActor(Actor, false, Processor));
	EXPECT_EQ(GetBlendValue(Component), 0.0f);
}

TEST_F(FMeshBlendActorTest, ABudgetStopResumesAtTheSameComponent)
{
	AActor* Actor = SpawnMeshActor(FVector(0));
	for (int32 Index = 1; Index < 5; ++Index)
	{
		AddMeshComponent(Actor, FVector(Index * 1000.0, 0, 0));
	}
	// The clock passes the deadline at the third component's test.
	Time.SetStepPerRead(1.0);
	// With one unit per clock read and one and a half units to spend, two components are written
	// before the stop.
	const double Deadline = Time.Get() + 1.5;
	EXPECT_FALSE(Processor->ProcessActor(Actor, Deadline));
	TArray<int32> Written;
	for (UActorComponent* Each : Actor->GetComponents())
	{
		Written.Add(Each->ComponentTags.Num());
	}
	EXPECT_EQ(Written, (TArray<int32>{1, 1, 0, 0, 0}));
	// The actor is tagged only when all its components are done, so a cut run leaves it unmarked.
	EXPECT_EQ(CountTag(Actor->Tags), 0);
	Time.SetStepPerRead(0.0);
	EXPECT_TRUE(Processor->ProcessActor(Actor, Time.Get() + 1.0));
	TArray<int32> IDs;
	for (UActorComponent* Each : Actor->GetComponents())
	{
		IDs.Add(GetBlendID(Cast<UPrimitiveComponent>(Each)));
	}
	// The first two keep 7 and 9 and the rest continue at 11, so the second call neither rewrote
	// them nor spent IDs on them.
	EXPECT_EQ(IDs, (TArray<int32>{7, 9, 11, 13, 15}));
}

TEST_F(FMeshBlendActorTest, InstancedComponentsPickPerInstanceUpToAThousand)
{
	// Both sides of the limit: 1000 instances get their own picks and boxes, while 1001 share one
	// pick and one box.
	for (const int32 NumInstances : {1000, 1001})
	{
		// A new processor per round restarts the IDs at 7 and the box count at zero.
		UMeshBlendProcessor* Fresh = NewObject<UMeshBlendProcessor>();
		AActor* Actor = SpawnMeshActor(FVector(0));
		// Takes the plain mesh component out of the run, so the boxes and IDs below come from the
		// instances alone.
		Actor->GetComponents()[0]->ComponentTags.Add(Disabled);
		UInstancedStaticMeshComponent* Instanced = AddMeshComponent<UInstancedStaticMeshComponent>(Actor, FVector(0));
		Instanced->ComponentTags.Add(Small);
		Instanced->SetNumCustomDataFloats(1);
		for (int32 Index = 0; Index < NumInstances; ++Index)
		{
			Instanced->AddInstance(FTransform(FVector(Index * 1000.0, 0, 0)));
			// A recognisable value in the existing float, to show that widening the custom data
			// moves old values to their new places.
			Instanced->PerInstanceSMCustomData[Index] = 0.25f;
		}
		// Slot 3 needs four floats per instance, so instance i keeps its blend value at 4 * i + 3:
		// index 3 for the first, 7 for the second.
		Material->ScalarParameterPrimitiveDataIndices.Add(FName(TEXT("AutoBlendID")), 3);
		const int32 DirtyMarks = Instanced->GetNumRenderStateDirtyMarks();
		EXPECT_TRUE(Fresh->ProcessActor(Actor, MeshBlend::GetCurrentTime() + 1.0));
		// One float became four: the old one, two zeros and the value.
		ASSERT_EQ(Instanced->NumCustomDataFloats, 4);
		EXPECT_EQ(Instanced->PerInstanceSMCustomData[0], 0.25f);
		EXPECT_EQ(Instanced->PerInstanceSMCustomData[1], 0.0f);
		EXPECT_EQ(Instanced->PerInstanceSMCustomData[2], 0.0f);
		EXPECT_EQ(Fresh->GetNumRecordedBoxes(), NumInstances == 1000 ? 1000 : 1);
		const float First = Instanced->PerInstanceSMCustomData[3];
		const float Second = Instanced->PerInstanceSMCustomData[4 + 3];
		EXPECT_EQ(First, float(7.0 / 255.0));
		EXPECT_EQ(Second, NumInstances == 1000 ? float(9.0 / 255.0) : First);
		EXPECT_EQ(Instanced->GetNumRenderStateDirtyMarks(), DirtyMarks + 1);

		// The hard reset zeroes every instance and tells the renderer once.
		EXPECT_TRUE(MeshBlend::ResetActor(Actor, false, Fresh));
		EXPECT_EQ(Instanced->PerInstanceSMCustomData[3], 0.0f);
		EXPECT_EQ(Instanced->PerInstanceSMCustomData[4 * (NumInstances - 1) + 3], 0.0f);
		EXPECT_EQ(Instanced->GetNumRenderStateDirtyMarks(), DirtyMarks + 2);
		EXPECT_EQ(Fresh->GetNumRecordedBoxes(), 0);
		// The material outlives the round, so its slot goes back to 0 before the next one spawns
		// its components.
		Material->ScalarParameterPrimitiveDataIndices.Add(FName(TEXT("AutoBlendID")), 0);
	}
}

TEST_F(FMeshBlendActorTest, BoundsAndMeshlessComponents)
{
	AActor* Actor = SpawnMeshActor(FVector(100, 0, 0));
	AddMeshComponent(Actor, FVector(300, 0, 0));
	const FActorBounds Bounds = MeshBlend::MakeActorBounds(Actor);
	// The meshes reach 50 to each side, so together they span 50 to 350 in x: centre 200, half
	// extent 150. The radius is the length of the half extent (150, 50, 50), about 165.8.
	EXPECT_EQ(Bounds.Origin, FVector(200, 0, 0));
	EXPECT_FLOAT_EQ(Bounds.Radius, float(FVector(150, 50, 50).Size()));

	// Without a mesh the local box is empty and the component still gets an ID at its location.
	UStaticMeshComponent* Meshless = AddMeshComponent(Actor, FVector(5, 5, 5));
	Meshless->SetStaticMesh(nullptr);
	// With no mesh to supply a material, the component needs its own to have a slot to write to.
	Meshless->SetMaterial(0, Material);
	EXPECT_FALSE(MeshBlend::GetMeshLocalBox(Meshless).IsValid);
	EXPECT_TRUE(Processor->ProcessActor(Actor, MeshBlend::GetCurrentTime() + 1.0));
	EXPECT_GE(GetBlendID(Meshless), 7);

	// A skeletal mesh gives its bounds and its user data.
	USkeletalMesh* Skeletal = NewObject<USkeletalMesh>(Actor);
	Skeletal->SetImportedBounds(FBoxSphereBounds(FVector(0, 0, 100), FVector(20, 30, 100), 110.0));
	UAutoBlendUserData* UserData = NewObject<UAutoBlendUserData>(Skeletal);
	Skeletal->AddAssetUserData(UserData);
	USkeletalMeshComponent* SkeletalComponent = NewObject<USkeletalMeshComponent>(Actor);
	SkeletalComponent->SetSkeletalMeshAsset(Skeletal);
	// The box is origin plus and minus extent, so z runs from 100 - 100 to 100 + 100; the sphere
	// radius of 110 plays no part.
	EXPECT_EQ(MeshBlend::GetMeshLocalBox(SkeletalComponent), FBox(FVector(-20, -30, 0), FVector(20, 30, 200)));
	EXPECT_EQ(MeshBlend::GetBlendUserData(SkeletalComponent), UserData);
}
