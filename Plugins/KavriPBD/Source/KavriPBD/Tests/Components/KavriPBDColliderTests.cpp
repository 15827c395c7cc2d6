/*
 * Checks how colliders become solver records, from single components up to a gathered frame.
 * Analytic shapes are exported straight from a component; physics-asset shapes are listed and
 * filtered by BuildBodyShapes, and a hand-made shape is placed on a bone by ExportBodyCollider.
 * One test instead goes through the subsystem's register, gather and unregister path. Expected
 * positions are relative to the origin passed in, and expected sizes include the transform's
 * scale.
 */
#include "KavriPBDWorldTestFixture.h"

#include "Components/KavriPBDColliderComponent.h"
#include "Solver/KavriPBDGpuRecords.h"

#include <gtest/gtest.h>

namespace
{
	using FKavriPBDColliderTest = FKavriPBDWorldTest;

	// Widens the record's single-precision components to an FVector, so that the tests can use its
	// exact == and its tolerant Equals.
	FVector P0(const FPBDCollider& C)
	{
		return FVector(C.P0[0], C.P0[1], C.P0[2]);
	}
	FVector P1(const FPBDCollider& C)
	{
		return FVector(C.P1[0], C.P1[1], C.P1[2]);
	}

	TEST_F(FKavriPBDColliderTest, AnalyticShapesFollowTheWorldTransform)
	{
		AActor* Actor = World->SpawnActor<AActor>();
		UKavriPBDColliderComponent* Collider = NewObject<UKavriPBDColliderComponent>(Actor);
		const FVector Origin(100.0, 0.0, 0.0);
		// A quarter turn about x: the component's z axis points along -y.
		Collider->SetWorldTransform(FTransform(FQuat(FVector(1.0, 0.0, 0.0), UE_DOUBLE_HALF_PI), FVector(110.0, 20.0, 30.0), FVector(1.0, -3.0, 2.0)));
		Collider->Friction = 0.7f;
		Collider->AdhesionScale = 2.f;
		// One record serves all four exports, so a value left by an earlier shape would show:
		// Radius is 150 after the sphere and must be 0 after the box.
		FPBDCollider Out;

		Collider->Shape = EKavriPBDColliderShape::Sphere;
		Collider->ExportCollider(Origin, Out);
		EXPECT_EQ(Out.Shape, 0.f);
		EXPECT_EQ(P0(Out), FVector(10.0, 20.0, 30.0));
		EXPECT_FLOAT_EQ(Out.Radius, 150.f) << "the largest absolute scale, 3";
		EXPECT_EQ(P1(Out), FVector(0.0));
		EXPECT_EQ(Out.Friction, 0.7f);
		EXPECT_EQ(Out.Adhesion, 2.f);
		EXPECT_EQ(Out.OwnerSlot, -1.f);

		Collider->Shape = EKavriPBDColliderShape::Capsule;
		Collider->ExportCollider(Origin, Out);
		EXPECT_EQ(Out.Shape, 1.f);
		// The turn sends local +z to -y, so the ends lie 150 either side of the centre at y = 20:
		// 20 + 150 = 170 for the lower local end, 20 - 150 = -130 for the upper.
		EXPECT_TRUE(P0(Out).Equals(FVector(10.0, 170.0, 30.0), 1e-3));
		EXPECT_TRUE(P1(Out).Equals(FVector(10.0, -130.0, 30.0), 1e-3));
		// A w of 1 is the identity rotation: the capsule's direction is already in its two end
		// points.
		EXPECT_EQ(Out.Rotation[3], 1.f);

		Collider->Shape = EKavriPBDColliderShape::Box;
		Collider->ExportCollider(Origin, Out);
		EXPECT_EQ(Out.Shape, 2.f);
		EXPECT_EQ(P1(Out), FVector(150.0));
		const FQuat Q = Collider->GetComponentTransform().GetRotation();
		EXPECT_FLOAT_EQ(Out.Rotation[0], float(Q.X));
		EXPECT_FLOAT_EQ(Out.Rotation[3], float(Q.W));
		EXPECT_EQ(Out.Radius, 0.f);

		Collider->Shape = EKavriPBDColliderShape::Plane;
		Collider->ExportCollider(Origin, Out);
		EXPECT_EQ(Out.Shape, 3.f);
		// The local z axis after the quarter turn, a pure direction without origin or scale.
		EXPECT_TRUE(P1(Out).Equals(FVector(0.0, -1.0, 0.0), 1e-6));
	}

	TEST_F(FKavriPBDColliderTest, WorldCollidersRegisterOnceAndDisabledOnesAreSkipped)
	{
		AActor* Actor = World->SpawnActor<AActor>();
		UKavriPBDColliderComponent* Floor = NewObject<UKavriPBDColliderComponent>(Actor);
		UKavriPBDColliderComponent* Wall = NewObject<UKavriPBDColliderComponent>(Actor);
		Floor->RegisterComponent();
		Wall->RegisterComponent();
		// RegisterComponent has already listed Floor, so registering it again must leave two
		// entries, not three.
		Subsystem->RegisterCollider(Floor);
		EXPECT_EQ(Subsystem->WorldColliders.Num(), 2);
		Wall->bEnabled = false;
		FKavriPBDStepInput Step = Gather();
		EXPECT_EQ(Step.NumWorldColliders, 1);
		EXPECT_EQ(Step.Colliders.Num(), 1);
		EXPECT_FALSE(Subsystem->bSlotsDirty) << "colliders never ask for a rebuild";
		Floor->UnregisterComponent();
		// The entry left is Wall: disabling it keeps it out of the gather but not out of the list.
		EXPECT_EQ(Subsystem->WorldColliders.Num(), 1);
	}

	TEST_F(FKavriPBDColliderTest, PhysicsAssetShapesAreEnumeratedFilteredAndPadded)
	{
		USkeletalMesh* Mesh = MakeMesh(3);
		UPhysicsAsset* Physics = Mesh->PhysicsAsset;
		// Bone1 also gets a capsule of length 40 and a box; Bone2's body has collision off; a body of an unknown bone.
		FKSphylElem Capsule;
		Capsule.Radius = 3.f;
		Capsule.Length = 40.f;
		Capsule.Rotation = FRotator(90.0, 0.0, 0.0);
		Physics->SkeletalBodySetups[1]->AggGeom.SphylElems.Add(Capsule);
		FKBoxElem Box;
		Box.X = 2.f;
		Box.Y = 4.f;
		Box.Z = 6.f;
		Box.bContributeToCollision = false;
		Physics->SkeletalBodySetups[1]->AggGeom.BoxElems.Add(Box);
		Physics->SkeletalBodySetups[2]->CollisionReponse = EBodyCollisionResponse::BodyCollision_Disabled;
		USkeletalBodySetup* Stray = NewObject<USkeletalBodySetup>(Physics);
		Stray->BoneName = TEXT("NoSuchBone");
		Stray->AggGeom.SphereElems.AddDefaulted();
		// Inserted last because it shifts every setup by one, and the edits above reach Bone1 and
		// Bone2 by index. Its sphere is not among the five counted below: a body without a known
		// bone takes no shape index.
		Physics->SkeletalBodySetups.Insert(Stray, 0);

		const FCharacter Character = MakeCharacter(FVector(0.0), Mesh);
		TArray<FKavriPBDBodyShape> Bodies;
		TArray<int32> Indices;
		int32 Count = 0;
		Character.Colliders->BuildBodyShapes(Bodies, Indices, Count);
		EXPECT_EQ(Count, 5) << "sphere 0, sphere 1, capsule 1, box 1, sphere 2";
		ASSERT_EQ(Bodies.Num(), 3) << "the disabled box and Bone2 are skipped";
		EXPECT_EQ(Indices, TArray<int32>({0, 1, 2}));
		EXPECT_EQ(Bodies[2].Type, 1);
		EXPECT_EQ(Bodies[2].HalfLength, 20.f);
		EXPECT_EQ(Bodies[2].BoneIndex, 1);

		Character.Colliders->bSkipDisabledCollision = false;
		Character.Colliders->ExcludeBones = {TEXT("Bone0")};
		Character.Colliders->ShapePadding = -100.f;
		// Bone0's sphere (index 0) goes, while the disabled box (3) and Bone2's sphere (4) come
		// back. The arrays still hold the first result, so they must be refilled, not added to.
		Character.Colliders->BuildBodyShapes(Bodies, Indices, Count);
		ASSERT_EQ(Bodies.Num(), 4);
		EXPECT_EQ(Indices, TArray<int32>({1, 2, 3, 4}));
		EXPECT_EQ(Bodies[0].Radius, 0.1f) << "radius 5 padded by -100";
		// Half extents 1, 2 and 3 less 100 all stop at the floor of 0.1.
		EXPECT_EQ(Bodies[2].HalfExtents, FVector(0.1));
		EXPECT_FALSE(Bodies[2].bCollisionEnabled);

		Character.Colliders->SkeletalMeshComponentName = TEXT("NoSuchComponent");
		Character.Colliders->ForgetSkeletalMeshComponent();
		Character.Colliders->BuildBodyShapes(Bodies, Indices, Count);
		EXPECT_TRUE(Bodies.IsEmpty());
		EXPECT_EQ(Count, 0);
	}

	TEST_F(FKavriPBDColliderTest, BodyCollidersFollowTheirBones)
	{
		FKavriPBDBodyShape Shape;
		Shape.Type = 1;
		Shape.Radius = 2.f;
		Shape.HalfLength = 5.f;
		Shape.LocalTransform = FTransform(FVector(0.0, 0.0, 1.0));
		const FTransform Bone(FRotator(0.0, 0.0, 0.0), FVector(10.0, 0.0, 0.0), FVector(2.0));
		FPBDCollider Out;
		// The bone's scale of 2 applies to everything: radius 2 becomes 4, half length 5 becomes
		// 10 and the local offset 1 becomes 2, so the ends are at z = 2 - 10 = -8 and 2 + 10 = 12.
		// In x the bone's 10 less the origin's 10 gives 0.
		UKavriPBDSkeletalColliderComponent::ExportBodyCollider(Shape, Bone, FVector(10.0, 0.0, 0.0), 4, 0.4f, 1.f, Out);
		EXPECT_EQ(Out.Shape, 1.f);
		EXPECT_EQ(Out.OwnerSlot, 4.f);
		EXPECT_EQ(Out.Radius, 4.f);
		EXPECT_TRUE(P0(Out).Equals(FVector(0.0, 0.0, -8.0), 1e-5));
		EXPECT_TRUE(P1(Out).Equals(FVector(0.0, 0.0, 12.0), 1e-5));
		EXPECT_EQ(Out.Friction, 0.4f);
	}
}
