/*
 * Exercises the library's functions for physics bodies and constraints, then those for animation
 * and the game version. The physics tests share a fixture whose mesh component builds its bodies
 * and constraints from a small asset when it is registered; they call the library with a bone or
 * joint name and read the result back from the component's own bodies and constraints. The update
 * counters on the bodies show whether a call reached the physics side or was skipped. The last two
 * tests stand alone: one builds a skeleton and a sequence in memory, the other changes a global
 * settings object and puts it back.
 */
#include "FunctionLibrary/KavriFunctionLib.h"

#include "Animation/AnimSequence.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GeneralProjectSettings.h"
#include "Misc/ConfigCacheIni.h"
#include "PhysicsEngine/PhysicsAsset.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	const FName Pelvis(TEXT("pelvis"));
	const FName Spine(TEXT("spine"));
	const FName Head(TEXT("head"));
	const FName Neck(TEXT("neck_joint"));
	const FName Waist(TEXT("waist_joint"));

	// A registered mesh with three bodies and two constraints.
	class FKavriPhysicsLibTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			World->BeginPlay();
			AActor* Actor = World->SpawnActor<AActor>();
			Asset = NewObject<UPhysicsAsset>();
			Asset->BodyBoneNames = {Pelvis, Spine, Head};
			Asset->ConstraintSetup.AddDefaulted(2);
			// The joint names live in the asset and the constraints in the component; the shared
			// index links them, so waist is 0 and neck is 1 in both arrays.
			Asset->ConstraintSetup[0].JointName = Waist;
			Asset->ConstraintSetup[1].JointName = Neck;
			Mesh = NewObject<USkeletalMeshComponent>(Actor);
			Mesh->SetPhysicsAsset(Asset);
			// Must come last: the asset has to be filled and assigned before registration, which
			// builds the bodies and constraints from it.
			Mesh->RegisterComponent();
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			// The fixture's raw pointers don't keep objects alive, so garbage is collected only
			// here, when the test no longer uses them.
			CollectGarbage();
		}

		// Dereferences without a check, so the bone must have a body and the physics state must
		// exist. Passing false asks for the bone's own body even when it is welded to another.
		FBodyInstance& Body(FName Bone) { return *Mesh->GetBodyInstance(Bone, false); }

		UWorld* World = nullptr;
		UPhysicsAsset* Asset = nullptr;
		USkeletalMeshComponent* Mesh = nullptr;
	};

	void ExpectDrive(const FConstraintDrive& Drive, float Stiffness, float Damping, float MaxForce)
	{
		EXPECT_FLOAT_EQ(Drive.Stiffness, Stiffness);
		EXPECT_FLOAT_EQ(Drive.Damping, Damping);
		EXPECT_FLOAT_EQ(Drive.MaxForce, MaxForce);
	}

	TEST_F(FKavriPhysicsLibTest, ConstraintDrivesAndReferencePosition)
	{
		ASSERT_EQ(Mesh->Constraints.Num(), 2) << "made from the asset at registration";
		// The first three numbers are stiffness, damping and maximum force for the linear drives,
		// the last three the same for the angular ones.
		UKavriFunctionLib::SetConstraintDamping(Mesh, Neck, 1, 2, 3, 4, 5, 6);
		const FConstraintProfileProperties& Neck1 = Mesh->Constraints[1].ProfileInstance;
		for (const FConstraintDrive* Drive : {&Neck1.LinearDrive.XDrive, &Neck1.LinearDrive.YDrive, &Neck1.LinearDrive.ZDrive})
		{
			ExpectDrive(*Drive, 1, 2, 3);
		}
		for (const FConstraintDrive* Drive : {&Neck1.AngularDrive.SwingDrive, &Neck1.AngularDrive.TwistDrive, &Neck1.AngularDrive.SlerpDrive})
		{
			ExpectDrive(*Drive, 4, 5, 6);
		}
		// 50, 1 and 0 are the values of a drive nobody has set; finding them on the waist shows
		// that only the named joint changed.
		ExpectDrive(Mesh->Constraints[0].ProfileInstance.LinearDrive.XDrive, 50, 1, 0);

		UKavriFunctionLib::SetConstraintPos(Mesh, Waist, FVector(1, 2, 3));
		// Only the second frame's position moves; the first must stay at zero.
		EXPECT_EQ(Mesh->Constraints[0].Pos2, FVector(1, 2, 3));
		EXPECT_EQ(Mesh->Constraints[0].Pos1, FVector::ZeroVector);
	}

	TEST_F(FKavriPhysicsLibTest, ConstraintsAreNotFoundWhenTheAssetNoLongerMatches)
	{
		// Appended at the end, so neck still has index 1 in the asset. The asset now lists three
		// joints against the component's two constraints, and that mismatch alone must stop the
		// lookup.
		Asset->ConstraintSetup.AddDefaulted_GetRef().JointName = FName(TEXT("extra"));
		UKavriFunctionLib::SetConstraintDamping(Mesh, Neck, 1, 2, 3, 4, 5, 6);
		UKavriFunctionLib::SetConstraintPos(Mesh, Neck, FVector(1, 2, 3));
		ExpectDrive(Mesh->Constraints[1].ProfileInstance.LinearDrive.XDrive, 50, 1, 0);
		EXPECT_EQ(Mesh->Constraints[1].Pos2, FVector::ZeroVector);
	}

	TEST_F(FKavriPhysicsLibTest, BodyScaleDampingAndCollision)
	{
		UKavriFunctionLib::SetPhysicsBodyScale(Mesh, Spine, FVector::OneVector);
		// The body already has scale one, so only the counter can show that the update went
		// through.
		EXPECT_EQ(Body(Spine).NumScaleUpdates, 1) << "forced even when unchanged";
		UKavriFunctionLib::SetPhysicsBodyScale(Mesh, Spine, FVector(2, 2, 2));
		EXPECT_EQ(Body(Spine).Scale3D, FVector(2, 2, 2));

		UKavriFunctionLib::SetSkelBodyDamping(Mesh, Head, 0.5f, 0.25f);
		EXPECT_FLOAT_EQ(Body(Head).LinearDamping, 0.5f);
		EXPECT_FLOAT_EQ(Body(Head).AngularDamping, 0.25f);
		EXPECT_EQ(Body(Head).NumDampingUpdates, 1);
		// Changing the damping is expected to refresh the mass properties once as well.
		EXPECT_EQ(Body(Head).NumMassUpdates, 1);

		UKavriFunctionLib::SetSkelBodyEnabled(Mesh, Pelvis, ECollisionEnabled::QueryAndPhysics);
		// Unlike the scale, collision is compared first: an unchanged state costs no filter
		// update, and the change below costs exactly one.
		EXPECT_EQ(Body(Pelvis).NumFilterUpdates, 0) << "already in that state";
		UKavriFunctionLib::SetSkelBodyEnabled(Mesh, Pelvis, ECollisionEnabled::QueryOnly);
		EXPECT_EQ(Body(Pelvis).GetShapeCollisionEnabled(0), ECollisionEnabled::QueryOnly);
		EXPECT_EQ(Body(Pelvis).NumFilterUpdates, 1);
	}

	TEST_F(FKavriPhysicsLibTest, CollisionArraySkipsUnknownNamesAndWeldedBodiesResolveToTheirParent)
	{
		// Welds the head by hand, so a collision change aimed at the head must land on the spine's
		// body.
		Body(Head).WeldParent = &Body(Spine);
		UKavriFunctionLib::SetSkelBodyEnabledArray(Mesh, {}, ECollisionEnabled::NoCollision);
		// The unknown name comes first, so the checks below also prove that it doesn't end the
		// loop.
		UKavriFunctionLib::SetSkelBodyEnabledArray(Mesh, {FName(TEXT("tail")), Pelvis, Head}, ECollisionEnabled::NoCollision);
		EXPECT_EQ(Body(Pelvis).GetShapeCollisionEnabled(0), ECollisionEnabled::NoCollision);
		EXPECT_EQ(Body(Spine).GetShapeCollisionEnabled(0), ECollisionEnabled::NoCollision) << "the head is welded into the spine";
		// Reads the head's own body, which keeps its old state because the change went to the
		// parent.
		EXPECT_EQ(Body(Head).GetShapeCollisionEnabled(0), ECollisionEnabled::QueryAndPhysics);
	}

	TEST_F(FKavriPhysicsLibTest, MissingMeshOrNamesDoNothing)
	{
		const FName Missing(TEXT("missing"));
		// Runs the same calls twice, first with no mesh and then with a valid mesh and names it
		// doesn't have. The cast gives both list entries one type, which the braced list needs.
		for (USkeletalMeshComponent* Target : {static_cast<USkeletalMeshComponent*>(nullptr), Mesh})
		{
			UKavriFunctionLib::SetConstraintDamping(Target, Missing, 1, 2, 3, 4, 5, 6);
			UKavriFunctionLib::SetConstraintPos(Target, Missing, FVector(1, 2, 3));
			UKavriFunctionLib::SetPhysicsBodyScale(Target, Missing, FVector(2, 2, 2));
			UKavriFunctionLib::SetSkelBodyDamping(Target, NAME_None, 1, 1);
			UKavriFunctionLib::SetSkelBodyEnabled(Target, Missing, ECollisionEnabled::NoCollision);
			UKavriFunctionLib::SetSkelBodyEnabledArray(Target, {Missing}, ECollisionEnabled::NoCollision);
		}
		UKavriFunctionLib::RecreatePhysState(nullptr);
		for (const FBodyInstance& Each : Mesh->Bodies)
		{
			// The counters never go down, so a sum of zero means none of the three kinds of update
			// happened.
			EXPECT_EQ(Each.NumScaleUpdates + Each.NumDampingUpdates + Each.NumFilterUpdates, 0);
		}
		ExpectDrive(Mesh->Constraints[0].ProfileInstance.AngularDrive.SlerpDrive, 50, 1, 0);
	}

	TEST_F(FKavriPhysicsLibTest, RecreatingThePhysicsStateNeedsRegistration)
	{
		UKavriFunctionLib::SetSkelBodyDamping(Mesh, Head, 0.5f, 0.25f);
		UKavriFunctionLib::RecreatePhysState(Mesh);
		EXPECT_TRUE(Mesh->IsPhysicsStateCreated());
		// The 0.5 set above is lost with the old body. Settings made on a body don't outlive a
		// rebuild and have to be applied again.
		EXPECT_FLOAT_EQ(Body(Head).LinearDamping, 0.01f) << "bodies made anew from the asset";

		Mesh->UnregisterComponent();
		EXPECT_FALSE(Mesh->IsPhysicsStateCreated());
		// With the component unregistered this must do nothing; bodies created here would belong
		// to a component that is in no world.
		UKavriFunctionLib::RecreatePhysState(Mesh);
		EXPECT_FALSE(Mesh->IsPhysicsStateCreated());
		EXPECT_EQ(Mesh->GetBodyInstance(Head), nullptr);
	}

	TEST(KavriAnimationLib, BoneTransformAtTimeFromRawKeys)
	{
		USkeleton* Skeleton = NewObject<USkeleton>();
		FReferenceSkeleton& Bones = Skeleton->GetMutableReferenceSkeleton();
		Bones.AddBone(TEXT("root"), INDEX_NONE, FTransform::Identity);
		// An offset of its own for the arm makes its reference pose differ from the identity
		// returned on failure. It also shows that the hand's result is relative to its parent,
		// since this offset of 10 is not added to it.
		const FTransform ArmRef(FQuat::Identity, FVector(0, 10, 0));
		Bones.AddBone(TEXT("arm"), 0, ArmRef);
		Bones.AddBone(TEXT("hand"), 1, FTransform::Identity);

		UAnimSequence* Sequence = NewObject<UAnimSequence>();
		Sequence->SetSkeleton(Skeleton);
		Sequence->SequenceLength = 2.0;
		// Three keys over two seconds lie one second apart, at 0, 1 and 2. Time 1.5 is therefore
		// halfway between (10, 0, 0) and (10, 20, 0), which gives (10, 10, 0).
		Sequence->NumberOfKeys = 3;
		FRawAnimSequenceTrack Hand;
		Hand.PosKeys = {FVector3f(0, 0, 0), FVector3f(10, 0, 0), FVector3f(10, 20, 0)};
		// A single key stands for a rotation that is constant over the whole sequence.
		Hand.RotKeys = {FQuat4f::Identity};
		Sequence->AddBoneTrack(TEXT("hand"), Hand);

		struct FCase
		{
			const char* Rule;
			const TCHAR* Bone;
			float Time;
			FVector Translation;
		};
		const FCase Cases[] = {
			{"a key", TEXT("hand"), 1.0f, FVector(10, 0, 0)},
			{"between keys", TEXT("hand"), 1.5f, FVector(10, 10, 0)},
			{"clamped before the start", TEXT("hand"), -3.0f, FVector(0, 0, 0)},
			{"clamped after the end", TEXT("hand"), 9.0f, FVector(10, 20, 0)},
			{"a bone without a track keeps its reference pose", TEXT("arm"), 0.7f, FVector(0, 10, 0)},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Rule);
			const FTransform Result = UKavriFunctionLib::GetBoneTransformAtTime(Sequence, FName(Case.Bone), Case.Time);
			EXPECT_TRUE(Result.GetTranslation().Equals(Case.Translation, 1e-4));
		}

		const FTransform Identity = FTransform::Identity;
		// At this time the hand has a translation of 10, so identity can't come from reading the
		// wrong track.
		EXPECT_TRUE(UKavriFunctionLib::GetBoneTransformAtTime(Sequence, TEXT("tail"), 1.0f).Equals(Identity)) << "the skeleton lacks the bone";
		EXPECT_TRUE(UKavriFunctionLib::GetBoneTransformAtTime(Sequence, NAME_None, 1.0f).Equals(Identity));
		EXPECT_TRUE(UKavriFunctionLib::GetBoneTransformAtTime(nullptr, TEXT("hand"), 1.0f).Equals(Identity));
		// Taken away only after the other lookups, which need it; the sequence has no skeleton
		// from here on.
		Sequence->SetSkeleton(nullptr);
		EXPECT_TRUE(UKavriFunctionLib::GetBoneTransformAtTime(Sequence, TEXT("hand"), 1.0f).Equals(Identity)) << "no skeleton";

		// Starts with two elements, so the checks can tell an array that was emptied from one that
		// was never touched.
		TArray<FTransform> Baked = {FTransform::Identity, FTransform::Identity};
		UKavriFunctionLib::BakeAnimationToTransformArray(Sequence, TEXT("hand"), 8, Baked);
		EXPECT_TRUE(Baked.IsEmpty());
		EXPECT_EQ(Baked.Max(), 0) << "memory released";
	}

	TEST(KavriProjectLib, GameVersionIsTheProjectSettingsVersion)
	{
		UGeneralProjectSettings* Settings = GetMutableDefault<UGeneralProjectSettings>();
		// The settings object is shared by the whole process, so its old version is kept and
		// restored at the end for tests that run later.
		const FString Previous = Settings->ProjectVersion;
		GConfig->LoadFromString(GGameIni, TEXT("[/Script/Engine.GeneralProjectSettings]\nProjectVersion=0.7.3\n"));
		// Copies the value from the config text above into the settings object; loading the text
		// alone wouldn't change it.
		Settings->LoadConfig();
		EXPECT_EQ(UKavriFunctionLib::GetGameVersion(), TEXT("0.7.3"));
		GConfig->UnloadFile(GGameIni);
		Settings->ProjectVersion = Previous;
	}
}
