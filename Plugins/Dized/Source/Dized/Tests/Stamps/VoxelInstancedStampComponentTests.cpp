/*
 * Checks a component that keeps many stamps in indexed slots, by way of the references it returns,
 * the manager's count of stamps and the messages reported. The fixture adds that component to the
 * stamp actor of the base fixture, beside the actor's own single-stamp component. Registrations
 * and removals reach the manager's count through a flush, so tests that count flush first, while a
 * reference's own registered state is read without one. References compare by the holder they
 * share, not by the stamp's values, which is how the tests tell a copy from a shared stamp.
 */
#include "StampComponentTestUtilities.h"

#include "Stamps/VoxelInstancedStampComponent.h"
#include "UObject/UnrealType.h"

namespace
{
	class FInstancedStampComponentTest : public FStampComponentTest
	{
	protected:
		UVoxelInstancedStampComponent* Instanced = nullptr;

		void SetUp() override
		{
			// The base has to run first: it spawns the actor that becomes the new component's
			// outer.
			FStampComponentTest::SetUp();
			Instanced = NewObject<UVoxelInstancedStampComponent>(Actor);
			Instanced->RegisterComponent();
		}
		// Three height stamps of priorities 0, 1, 2.
		void AddThree() const
		{
			// Each priority equals the slot's index, so a priority read later tells which stamp
			// sits in a slot.
			for (int32 Priority = 0; Priority < 3; ++Priority)
			{
				Instanced->AddStamp(MakeHeightStamp(Priority));
			}
		}
	};
}

TEST_F(FInstancedStampComponentTest, RemovingAStampEmptiesItsSlotOnly)
{
	AddThree();
	// Taken before the removal, so the comparison below shows that slot 1 still has the same
	// holder and not a new one with equal values.
	const FVoxelStampRef Second = Instanced->GetStamp(1);
	Flush();
	ASSERT_EQ(Manager().Num(), 3);
	Instanced->RemoveStamp(0);
	Flush();
	EXPECT_EQ(Manager().Num(), 2) << "the old holder was released";
	// The slot is emptied, not erased: the count stays 3 and later indices do not shift, so
	// priority 2 is still found at index 2.
	EXPECT_EQ(Instanced->NumStamps(), 3);
	EXPECT_FALSE(Instanced->GetStamp(0).IsValid());
	EXPECT_FALSE(Instanced->GetStamp(0).IsRegistered());
	EXPECT_EQ(Instanced->GetStamp(1), Second);
	EXPECT_TRUE(Second.IsRegistered());
	EXPECT_EQ(Instanced->GetStamp(2).GetStamp()->Priority, 2);
}

TEST_F(FInstancedStampComponentTest, AnInvalidIndexIsReportedAndChangesNothing)
{
	Instanced->AddStamp(MakeHeightStamp(0));
	Instanced->AddStamp(MakeHeightStamp(1));
	const FString Name = Instanced->GetName();
	struct FCase
	{
		const TCHAR* Function;
		TFunction<void()> Call;
	};
	// Starts out valid, so the empty reference expected at the end can only come from the SetStamp
	// call.
	FVoxelStampRef Returned = MakeHeightStamp();
	const FCase Cases[] = {
		{TEXT("SetStamp"), [&] { Returned = Instanced->SetStamp(5, MakeHeightStamp(9)); }},
		{TEXT("UpdateStamp"), [&] { Instanced->UpdateStamp(5); }},
		{TEXT("RemoveStamp"), [&] { Instanced->RemoveStamp(-1); }},
	};
	for (const FCase& Case : Cases)
	{
		// With two stamps stored, 5 lies past the end and -1 before the start; both must be
		// refused.
		const int32 Index = FCString::Strcmp(Case.Function, TEXT("RemoveStamp")) == 0 ? -1 : 5;
		// A new log for each case, so the count of one message covers that call alone.
		FStampMessageLog Log;
		Case.Call();
		ASSERT_EQ(Log.Messages.Num(), 1) << Index;
		EXPECT_EQ(Log.Messages[0], FString::Printf(TEXT("%s: Invalid index passed to %s: %d"), *Name, Case.Function, Index));
		EXPECT_EQ(Instanced->NumStamps(), 2) << Index;
	}
	EXPECT_FALSE(Returned.IsValid()) << "SetStamp out of range returns an empty reference";

	FStampMessageLog Log;
	EXPECT_FALSE(Instanced->GetStamp(5).IsValid());
	EXPECT_EQ(Log.Messages.Num(), 0) << "GetStamp out of range is silent";
}

TEST_F(FInstancedStampComponentTest, StampsFollowTheComponentsVisibilityTogether)
{
	Instanced->SetVisibility(false);
	Instanced->AddStamp(MakeHeightStamp(0));
	EXPECT_FALSE(Instanced->GetStamp(0).IsRegistered()) << "stored, not registered, while hidden";
	Instanced->SetVisibility(true);
	Instanced->AddStamp(MakeHeightStamp(1));
	EXPECT_TRUE(Instanced->GetStamp(0).IsRegistered());
	EXPECT_TRUE(Instanced->GetStamp(1).IsRegistered());
	// Hiding in game unregisters the stamps just as lost visibility does, but their slots stay
	// filled.
	Instanced->SetHiddenInGame(true);
	EXPECT_FALSE(Instanced->GetStamp(0).IsRegistered());
	EXPECT_FALSE(Instanced->GetStamp(1).IsRegistered());
}

TEST_F(FInstancedStampComponentTest, MovingTheComponentLeavesItsStampsAlone)
{
	AddThree();
	// Empties the queue of the three additions; left there, they would make the later flush return
	// true.
	ASSERT_TRUE(Flush());
	// An unchanged id after the move shows that the stamp was not unregistered and registered
	// again.
	const uint64 Id = Instanced->GetStamp(0).Holder->RegistrationId.ToUint64();
	Instanced->SetWorldLocation(FVector(500, 0, 0));
	Instanced->UpdateStamp(0);
	EXPECT_FALSE(Flush()) << "neither the move nor updating a registered stamp sends anything";
	EXPECT_EQ(Instanced->GetStamp(0).Holder->RegistrationId.ToUint64(), Id);
	EXPECT_EQ(Instanced->GetStamp(0).GetStamp()->Transform.GetTranslation(), FVector::ZeroVector);
}

TEST_F(FInstancedStampComponentTest, AddedAndSetStampsAreCopiesAddStampsShares)
{
	const FVoxelStampRef Given = MakeHeightStamp(1);
	const int32 Index = Instanced->AddStamp(Given);
	EXPECT_NE(Instanced->GetStamp(Index), Given);
	const FVoxelStampRef Set = Instanced->SetStamp(Index, Given);
	EXPECT_NE(Set, Given);
	EXPECT_EQ(Instanced->GetStamp(Index), Set);

	TArray<FVoxelStampRef> Shared = {MakeHeightStamp(2), MakeHeightStamp(3)};
	// Copies the references before the array is moved from. They share the holders, so equality
	// below proves that AddStamps stored the given stamps themselves.
	const TArray<FVoxelStampRef> Kept = Shared;
	Instanced->AddStamps(MoveTemp(Shared));
	ASSERT_EQ(Instanced->NumStamps(), 3);
	EXPECT_EQ(Instanced->GetStamp(1), Kept[0]);
	EXPECT_TRUE(Kept[1].IsRegistered()) << "registered before they are stored";

	Instanced->ClearStamps();
	EXPECT_EQ(Instanced->NumStamps(), 0);
	EXPECT_FALSE(Kept[0].IsRegistered()) << "cleared stamps are unregistered, even when held elsewhere";
}

TEST_F(FInstancedStampComponentTest, DeprecatedStampsLoadInWorldSpace)
{
	// The array is reached by its property name through reflection, so renaming the property makes
	// this lookup fail.
	FArrayProperty* Property = CastField<FArrayProperty>(UVoxelInstancedStampComponent::StaticClass()->FindPropertyByName(TEXT("InstancedStamps")));
	ASSERT_TRUE(Property);
	TArray<FVoxelDeprecatedInstancedStamp>& Deprecated = *Property->ContainerPtrToValuePtr<TArray<FVoxelDeprecatedInstancedStamp>>(Instanced);
	for (const double X : {0.0, 10.0})
	{
		FVoxelDeprecatedInstancedStamp& Entry = Deprecated.AddDefaulted_GetRef();
		Entry.Stamp.InitializeAs<FVoxelHeightStamp>();
		Entry.Transform = FTransform(FVector(X, 0, 0));
	}
	Deprecated.AddDefaulted();
	// Moved before PostLoad, which combines each entry's transform with the component's: an entry
	// at X 10 under a component at 1000 ends at 1010.
	Instanced->SetWorldLocation(FVector(1000, 0, 0));
	Instanced->PostLoad();

	EXPECT_EQ(Deprecated.Num(), 0);
	ASSERT_EQ(Instanced->NumStamps(), 3);
	EXPECT_EQ(Instanced->GetStamp(0).GetStamp()->Transform.GetTranslation(), FVector(1000, 0, 0));
	EXPECT_EQ(Instanced->GetStamp(1).GetStamp()->Transform.GetTranslation(), FVector(1010, 0, 0));
	EXPECT_FALSE(Instanced->GetStamp(2).IsValid()) << "an entry without stamp gives an empty reference";
}

TEST_F(FInstancedStampComponentTest, ARerunKeepsCopiesOfTheStampsInOrder)
{
	Instanced->AddStamp(MakeHeightStamp(3));
	Instanced->AddStamp(FVoxelStampRef());
	Instanced->AddStamp(MakeHeightStamp(7));
	// Holds on to the old holders, so that the stamps present after the rerun can be compared with
	// them.
	const TArray<FVoxelStampRef> Old = {Instanced->GetStamp(0), Instanced->GetStamp(1), Instanced->GetStamp(2)};
	const TUniquePtr<FActorComponentInstanceData> Data = Instanced->GetComponentInstanceData();
	ASSERT_TRUE(Data);
	EXPECT_TRUE(Data->ContainsData());

	// After the simple construction script the component still has what it had.
	Data->ApplyToComponent(Instanced, ECacheApplyPhase::PostSimpleConstructionScript);
	EXPECT_EQ(Instanced->GetStamp(0), Old[0]);

	FComponentInstanceDataCache::ApplyRerun(*Data, *Instanced);
	ASSERT_EQ(Instanced->NumStamps(), 3);
	// Here -1 stands for the empty slot, which must survive in place so that priority 7 stays at
	// index 2.
	const int32 Priorities[] = {3, -1, 7};
	for (int32 Index = 0; Index < 3; ++Index)
	{
		const FVoxelStampRef Ref = Instanced->GetStamp(Index);
		EXPECT_NE(Ref, Old[Index]) << "copies, not the old holders";
		if (Priorities[Index] == -1)
		{
			EXPECT_FALSE(Ref.IsValid());
			continue;
		}
		ASSERT_TRUE(Ref.IsValid());
		EXPECT_TRUE(Ref.GetStamp()->IsA<FVoxelHeightStamp>());
		EXPECT_EQ(Ref.GetStamp()->Priority, Priorities[Index]);
	}
}

TEST_F(FInstancedStampComponentTest, FindStampIndexMatchesTheHolder)
{
	AddThree();
	const FVoxelStampRef Shared = Instanced->GetStamp(1);
	EXPECT_EQ(Instanced->FindStampIndex(Shared), 1);
	// The copy has equal values but its own holder, so it is not found.
	EXPECT_EQ(Instanced->FindStampIndex(FVoxelStampRef::MakeCopy(Shared)), -1);

	EXPECT_EQ(UVoxelInstancedStampComponent::GetInstanceIndex(*FVoxelStampRef::GetRuntime(Instanced->GetStamp(2))), 2);
	Actor->SetStamp(MakeHeightStamp());
	EXPECT_EQ(UVoxelInstancedStampComponent::GetInstanceIndex(*FVoxelStampRef::GetRuntime(Actor->GetStamp())), -1) << "a plain stamp component's stamp";
}
