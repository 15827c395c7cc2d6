/*
 * Covers how a stamp component keeps its stamp, its own transform and the manager's registration
 * in step. SetStamp copies the given stamp into a holder of the component's own, the component's
 * transform replaces the stamp's, and the holder stays registered while it is referenced and the
 * component is shown. Tests keep an FVoxelStampRef to watch one holder across changes, or just its
 * registration id when the holder must be free to go. Flush delivers pending changes and returns
 * whether there were any, so it is called once before a step whose own change is to be measured.
 */
#include "StampComponentTestUtilities.h"


namespace
{
	// Compared in full with the logged message, so a change to the wording in SetStamp has to be
	// repeated here.
	const TCHAR* const NotIdentityWarning = TEXT("Stamp transform is not identity. When used on a stamp component, the stamp transform will be ignored and the component transform will be used instead. Set the stamp transform to identity before calling SetStamp to silence this warning.");
}

TEST_F(FStampComponentTest, ANewActorHasItsStampComponentAsRoot)
{
	EXPECT_EQ(Actor->GetRootComponent(), Component);
	EXPECT_EQ(Component->GetFName(), FName(TEXT("Stamp")));
	EXPECT_TRUE(Actor->bAutoUpdateLabel);
	EXPECT_TRUE(Actor->LabelPrefix.IsEmpty());
	EXPECT_FALSE(Actor->GetStamp().IsValid());
}

TEST_F(FStampComponentTest, HidingUnregistersAndShowingRegistersWithANewId)
{
	struct FCase
	{
		const char* Name;
		TFunction<void(UVoxelStampComponent&, bool bHide)> SetHidden;
	};
	const FCase Cases[] = {
		{"visibility", [](UVoxelStampComponent& Target, const bool bHide) { Target.SetVisibility(!bHide); }},
		{"hidden in game", [](UVoxelStampComponent& Target, const bool bHide) { Target.SetHiddenInGame(bHide); }},
	};
	for (const FCase& Case : Cases)
	{
		Actor->SetStamp(MakeHeightStamp());
		const FVoxelStampRef Ref = Actor->GetStamp();
		ASSERT_TRUE(Ref.IsRegistered()) << Case.Name;
		// Ref stays valid while the component is hidden: only the registration ends, and showing
		// registers the same holder under another id.
		const uint64 FirstId = Ref.Holder->RegistrationId.ToUint64();

		Case.SetHidden(*Component, true);
		EXPECT_FALSE(Ref.IsRegistered()) << Case.Name;
		Case.SetHidden(*Component, false);
		ASSERT_TRUE(Ref.IsRegistered()) << Case.Name;
		EXPECT_NE(Ref.Holder->RegistrationId.ToUint64(), FirstId) << Case.Name;
		Flush();
	}
}

TEST_F(FStampComponentTest, OnlyAMoveBeyondTheTolerancePushesAnUpdate)
{
	Actor->SetStamp(MakeHeightStamp());
	const FVoxelStampRef Ref = Actor->GetStamp();
	ASSERT_TRUE(Ref.IsRegistered());
	const uint64 Id = Ref.Holder->RegistrationId.ToUint64();
	// Empties the queue of the registration, so that the flushes below report only what the moves
	// cause.
	ASSERT_TRUE(Flush());

	// The offset of 0.00005 is half the tolerance of 0.0001, so the stamp keeps its exact zero
	// translation and lags slightly behind the component.
	Component->SetWorldLocation(FVector(5e-5, 0, 0));
	EXPECT_FALSE(Flush()) << "a move within 1e-4 pushes nothing";
	EXPECT_EQ(Ref.GetStamp()->Transform.GetTranslation(), FVector::ZeroVector);

	// The same rotation as the negated quaternion.
	FTransform Negated = Ref.GetStamp()->Transform;
	const FQuat Rotation = Component->GetComponentTransform().GetRotation();
	Negated.SetRotation(FQuat(-Rotation.X, -Rotation.Y, -Rotation.Z, -Rotation.W));
	// The stamp is shared with the component, so this write changes what UpdateStampIfNeeded
	// compares against. The component's rotation is (0, 0, 0, 1) and the stamp's becomes (0, 0, 0,
	// -1): comparing number by number would find W off by 2 and push a needless update.
	Ref.GetStamp()->Transform = Negated;
	Component->UpdateStampIfNeeded();
	EXPECT_FALSE(Flush()) << "a negated quaternion is the same rotation";

	Component->SetWorldLocation(FVector(1e-3, 0, 0));
	EXPECT_TRUE(Flush()) << "a move of 1e-3 pushes an update";
	EXPECT_TRUE(Ref.GetStamp()->Transform.Equals(Component->GetComponentTransform(), 1e-9));
	EXPECT_EQ(Ref.Holder->RegistrationId.ToUint64(), Id) << "an update never re-registers";
}

TEST_F(FStampComponentTest, SetStampWarnsOnlyForATransformItWillIgnore)
{
	Component->SetWorldLocation(FVector(300, 0, 0));
	struct FCase
	{
		const char* Name;
		FTransform Transform;
		bool bWarns;
	};
	// With the component at X = 300, a stamp at 300 loses nothing when its transform is replaced,
	// so it passes silently like the identity. A stamp at 100, or one scaled by 2, loses what the
	// caller set and draws the warning.
	const FCase Cases[] = {
		{"identity", FTransform::Identity, false},
		{"the component's", FTransform(FVector(300, 0, 0)), false},
		{"translated", FTransform(FVector(100, 0, 0)), true},
		{"scaled", FTransform(FQuat::Identity, FVector::ZeroVector, FVector(2)), true},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelHeightStamp Stamp;
		Stamp.Transform = Case.Transform;
		// A fresh log for each case, so that an earlier warning isn't counted again.
		FStampMessageLog Log;
		Component->SetStamp(FVoxelStampRef(Stamp));
		if (Case.bWarns)
		{
			ASSERT_EQ(Log.Messages.Num(), 1) << Case.Name;
			EXPECT_EQ(Log.Messages[0], NotIdentityWarning) << Case.Name;
		}
		else
		{
			EXPECT_EQ(Log.Messages.Num(), 0) << Case.Name;
		}
		EXPECT_TRUE(Component->GetStamp().GetStamp()->Transform.Equals(Component->GetComponentTransform(), 1e-9)) << Case.Name << ": the component's transform wins";
	}
}

TEST_F(FStampComponentTest, SetStampCopiesAndHandsBackTheComponentsReference)
{
	const FVoxelStampRef Given = MakeHeightStamp(1);
	const FVoxelStampRef Returned = Component->SetStamp(Given);
	// Edits the caller's stamp after the call: the component must still read 1, because it holds a
	// copy.
	Given.GetStamp()->Priority = 2;
	EXPECT_EQ(Component->GetStamp().GetStamp()->Priority, 1) << "the caller's reference is not the component's";
	Returned.GetStamp()->Priority = 3;
	EXPECT_EQ(Component->GetStamp().GetStamp()->Priority, 3) << "the returned reference is";
}

TEST_F(FStampComponentTest, SetStampOfAnEmptyReferenceUnregisters)
{
	Actor->SetStamp(MakeHeightStamp());
	Flush();
	ASSERT_EQ(Manager().Num(), 1);
	const FVoxelStampRef Returned = Actor->SetStamp(FVoxelStampRef());
	Flush();
	EXPECT_EQ(Manager().Num(), 0) << "the released holder unregistered itself";
	EXPECT_FALSE(Returned.IsValid());
	EXPECT_FALSE(Actor->GetStamp().IsValid());
	// Starts as a valid box, so GetStampBounds has to reset it as well as return false.
	FBox Bounds(FVector(1), FVector(2));
	EXPECT_FALSE(Component->GetStampBounds(true, Bounds));
	EXPECT_FALSE(Bounds.IsValid) << "no stamp: an invalid box";
}

TEST_F(FStampComponentTest, ReplacingTheStampEndsTheOldRegistrationOnceReleased)
{
	Actor->SetStamp(MakeHeightStamp(1));
	// An optional, so that this reference can be dropped in the middle of the test. Until then the
	// old holder lives on beside the new one and the manager counts 2; the reset destroys it and
	// leaves 1.
	TOptional<FVoxelStampRef> Kept = Actor->GetStamp();
	Actor->SetStamp(MakeHeightStamp(2));
	Flush();
	EXPECT_EQ(Manager().Num(), 2) << "a reference kept elsewhere keeps the old stamp registered";
	Kept.Reset();
	Flush();
	EXPECT_EQ(Manager().Num(), 1);
	EXPECT_TRUE(Actor->GetStamp().IsRegistered());
}

TEST_F(FStampComponentTest, LoadingCutsTheLabelPrefixAndRestoresTheRoot)
{
	// The limit is 200 characters: 200 stays whole, while 201 and 250 are both cut to 200.
	for (const int32 Length : {200, 201, 250})
	{
		Actor->LabelPrefix = FString::ChrN(Length, TEXT('a'));
		Actor->PostLoad();
		EXPECT_EQ(Actor->LabelPrefix.Len(), FMath::Min(Length, 200)) << Length;
	}

	USceneComponent* OldRoot = NewObject<USceneComponent>(Actor);
	// Stands in for an actor loaded with another root. PostLoad must make the stamp component the
	// root again and carry over the world location, rotation and scale; a yaw of 370 comes back as
	// 370 - 360 = 10.
	OldRoot->SetWorldTransform(FTransform(FRotator(0, 370, 0), FVector(10, 20, 30), FVector(2)));
	Actor->SetRootComponent(OldRoot);
	Actor->PostLoad();
	EXPECT_EQ(Actor->GetRootComponent(), Component);
	EXPECT_EQ(Component->GetComponentLocation(), FVector(10, 20, 30));
	EXPECT_EQ(Component->GetComponentScale(), FVector(2));
	EXPECT_NEAR(Component->GetComponentRotation().Yaw, 10, 1e-6) << "angles come back normalized";
}

TEST_F(FStampComponentTest, ARerunGivesTheComponentACopyOfItsStamp)
{
	Actor->SetStamp(MakeHeightStamp(7));
	// Only the number is kept. A reference held here would keep the old holder registered through
	// the rerun, and the manager would count 2 instead of 1.
	const uint64 BeforeId = Actor->GetStamp().Holder->RegistrationId.ToUint64();
	Actor->RerunConstructionScripts();
	const FVoxelStampRef After = Actor->GetStamp();
	ASSERT_TRUE(After.IsValid());
	EXPECT_EQ(After.GetStamp()->Priority, 7);
	EXPECT_TRUE(After.IsRegistered());
	EXPECT_NE(After.Holder->RegistrationId.ToUint64(), BeforeId) << "a new holder, registered anew";
	Flush();
	EXPECT_EQ(Manager().Num(), 1) << "the old holder was released";

	Actor->SetStamp(FVoxelStampRef());
	Actor->RerunConstructionScripts();
	EXPECT_FALSE(Actor->GetStamp().IsValid()) << "an empty saved reference stays empty";
}

TEST_F(FStampComponentTest, FindComponentLooksAtTheRecordedThenTheAttachedChildren)
{
	USceneComponent* Attached = NewObject<USceneComponent>(Actor);
	ASSERT_TRUE(Attached->AttachToComponent(Component, FAttachmentTransformRules::KeepRelativeTransform));
	EXPECT_EQ(Component->FindComponent(USceneComponent::StaticClass()), Attached);
	// The component is itself of this class, but its only child is a plain scene component, so the
	// search must come back empty.
	EXPECT_EQ(Component->FindComponent(UVoxelStampComponent::StaticClass()), nullptr) << "not itself";
	EXPECT_EQ(Component->FindComponent(nullptr), nullptr);
}

// The shift moves the component without a bounds update: its own ApplyWorldOffset updates the stamp.
TEST_F(FStampComponentTest, AShiftOfTheWorldOriginMovesTheStamp)
{
	Actor->SetStamp(MakeHeightStamp());
	const FVoxelStampRef Ref = Actor->GetStamp();
	ASSERT_TRUE(Flush());

	Actor->ApplyWorldOffset(FVector(500, 0, 0), true);
	EXPECT_TRUE(Flush());
	EXPECT_EQ(Ref.GetStamp()->Transform.GetTranslation(), FVector(500, 0, 0));
	// The edited stamp and the runtime built from it are separate, so the offset is checked in
	// both.
	const TSharedPtr<const FVoxelStampRuntime> Runtime = FVoxelStampRef::GetRuntime(Ref);
	ASSERT_TRUE(Runtime);
	EXPECT_EQ(Runtime->GetTransform().GetTranslation(), FVector(500, 0, 0));
}
