/*
 * Runs the blend library's functions on an actor and a mesh in a test world that has a ticking
 * activator. Actor calls are judged by the tags left behind, the length of the activator's queue
 * and the blend value on the component. Mesh calls are judged by the user data attached to the
 * mesh. Ticks between calls let the activator work through its queue, so a test ticks before it
 * reads a value.
 */
#include "Activator/MeshBlendActivator.h"
#include "Blending/AutoBlendUserData.h"
#include "Library/MeshBlendBPLibrary.h"
#include "MeshBlendTestWorld.h"

namespace
{
	const FName Small(TEXT("AutoBlend_Small"));
	const FName Large(TEXT("AutoBlend_Large"));
	// Stands for a tag that has nothing to do with blending and must survive every change of
	// option.
	const FName Foo(TEXT("Foo"));

	class FMeshBlendLibraryTest : public FMeshBlendTestWorld
	{
	protected:
		void SetUp() override
		{
			FMeshBlendTestWorld::SetUp();
			// The view location is the origin, where the tests spawn their actors.
			World->ViewLocationsRenderedLastFrame.Add(FVector(0));
			Activator = World->SpawnActor<AMeshBlendActivator>();
			Activator->Tick(0.f);
		}
		AMeshBlendActivator* Activator = nullptr;
	};
}

TEST_F(FMeshBlendLibraryTest, SettingAnOptionLeavesItTheOnlySizeTagAndRequeues)
{
	AActor* Actor = SpawnMeshActor(FVector(0), {Small, Foo});
	for (int32 Tick = 0; Tick < 5; ++Tick)
	{
		Activator->Tick(0.f);
	}
	// Counts are compared with this baseline, so actors already waiting do not matter.
	const int32 Waiting = Activator->GetNumActorsToCheck();
	UMeshBlendBPLibrary::SetBlendOptionOnActor(Actor, EAutoBlendOption::Large);
	// Small goes, Foo stays and Large is appended, which is why the order changes from {Small,
	// Foo}.
	EXPECT_EQ(Actor->Tags, (TArray<FName>{Foo, Large}));
	EXPECT_EQ(Activator->GetNumActorsToCheck(), Waiting + 1);
	// No tick has run since the call, so the call itself zeroed the value.
	EXPECT_EQ(GetBlendValue(Cast<UPrimitiveComponent>(Actor->GetComponents()[0])), 0.0f) << "hard reset";

	UMeshBlendBPLibrary::SetBlendOptionOnActor(Actor, EAutoBlendOption::Large);
	EXPECT_EQ(Actor->Tags, (TArray<FName>{Foo, Large}));
	EXPECT_EQ(Activator->GetNumActorsToCheck(), Waiting + 1) << "a repeat changes nothing";

	// With two size tags the wanted one is not yet in force: the other goes.
	AActor* Both = SpawnMeshActor(FVector(0), {Small, Large});
	UMeshBlendBPLibrary::SetBlendOptionOnActor(Both, EAutoBlendOption::Large);
	EXPECT_EQ(Both->Tags, (TArray<FName>{Large}));

	UMeshBlendBPLibrary::DisableBlendOnActor(Both);
	EXPECT_EQ(Both->Tags, (TArray<FName>{FName(TEXT("AutoBlend_Disabled"))}));
	UMeshBlendBPLibrary::ClearBlendOptionFromActor(Both);
	EXPECT_TRUE(Both->Tags.IsEmpty());
	// The value 9 neither adds a tag nor strips the size tag already there.
	UMeshBlendBPLibrary::SetBlendOptionOnActor(Actor, EAutoBlendOption(9));
	EXPECT_EQ(Actor->Tags, (TArray<FName>{Foo, Large}));
}

TEST_F(FMeshBlendLibraryTest, UserDataIsAddedOnceChangedAndCleared)
{
	UMeshBlendBPLibrary::SetBlendUserDataOnMesh(Mesh, EAutoBlendOption::Small);
	UAutoBlendUserData* UserData = Mesh->GetAssetUserData<UAutoBlendUserData>();
	ASSERT_NE(UserData, nullptr);
	UMeshBlendBPLibrary::SetBlendUserDataOnMesh(Mesh, EAutoBlendOption::Large);
	EXPECT_EQ(Mesh->GetAssetUserDataArray()->Num(), 1);
	// The same object with a new option shows that the second call edits the data in place instead
	// of replacing it.
	EXPECT_EQ(Mesh->GetAssetUserData<UAutoBlendUserData>(), UserData);
	EXPECT_EQ(UserData->AutoBlendOption, EAutoBlendOption::Large);
	UMeshBlendBPLibrary::ClearBlendUserDataFromMesh(Mesh);
	EXPECT_EQ(Mesh->GetAssetUserData<UAutoBlendUserData>(), nullptr);
}

TEST_F(FMeshBlendLibraryTest, SoftRefreshKeepsValuesUntilProcessedAgain)
{
	AActor* Actor = SpawnMeshActor(FVector(0));
	for (int32 Tick = 0; Tick < 5; ++Tick)
	{
		Activator->Tick(0.f);
	}
	UPrimitiveComponent* Component = Cast<UPrimitiveComponent>(Actor->GetComponents()[0]);
	const float Before = GetBlendValue(Component);
	// Without a value above zero, the equality after the refresh would also hold for an actor
	// never processed.
	ASSERT_GT(Before, 0.0f);
	UMeshBlendBPLibrary::RefreshBlendOnActor(Actor, true);
	EXPECT_EQ(GetBlendValue(Component), Before);
	for (int32 Tick = 0; Tick < 5; ++Tick)
	{
		Activator->Tick(0.f);
	}
	// A changed value is the proof that the soft refresh did queue the actor, since keeping the
	// old one would look like no refresh at all.
	EXPECT_NE(GetBlendValue(Component), Before);
}

TEST_F(FMeshBlendLibraryTest, EveryFunctionAcceptsNoneAndChangesNothing)
{
	AActor* Actor = SpawnMeshActor(FVector(0), {Small, Foo});
	// The tags and this user data give a stray change something to show up in.
	UMeshBlendBPLibrary::SetBlendUserDataOnMesh(Mesh, EAutoBlendOption::Large);
	// No tick follows, so only the calls below could alter the count.
	const int32 Waiting = Activator->GetNumActorsToCheck();

	UMeshBlendBPLibrary::ClearBlendOptionFromActor(nullptr);
	UMeshBlendBPLibrary::ClearBlendUserDataFromMesh(nullptr);
	UMeshBlendBPLibrary::DisableBlendOnActor(nullptr);
	UMeshBlendBPLibrary::RefreshBlendOnActor(nullptr, true);
	UMeshBlendBPLibrary::SetBlendOptionOnActor(nullptr, EAutoBlendOption::Small);
	UMeshBlendBPLibrary::SetBlendUserDataOnMesh(nullptr, EAutoBlendOption::Small);

	EXPECT_EQ(Activator->GetNumActorsToCheck(), Waiting) << "nothing was queued for a refresh";
	EXPECT_EQ(Actor->Tags, (TArray<FName>{Small, Foo}));
	ASSERT_NE(Mesh->GetAssetUserData<UAutoBlendUserData>(), nullptr);
	EXPECT_EQ(Mesh->GetAssetUserData<UAutoBlendUserData>()->AutoBlendOption, EAutoBlendOption::Large);
	EXPECT_EQ(Mesh->GetAssetUserDataArray()->Num(), 1);
}
