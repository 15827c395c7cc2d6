// Colliders built from chunk meshes, the components that carry them into the physics scene, and
// what traces and sweeps against those bodies answer.

#include "Collision/VoxelCollider.h"
#include "Collision/VoxelCollisionComponent.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Materials/Material.h"
#include "PhysicalMaterials/PhysicalMaterial.h"
#include "Physics/PhysScene.h"
#include "PhysicsEngine/BodySetup.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Tasks/VoxelTaskContext.h"

#include <gtest/gtest.h>

namespace
{
	// One layer only, so the type passed in is the blend's sole candidate and the weight matters
	// only in comparison with the other corners of a triangle. The tests pass 65535, the largest
	// uint16, where the weight itself plays no part.
	FVoxelSurfaceTypeBlend Blend(const FVoxelSurfaceType Type, const uint16 Weight)
	{
		FVoxelSurfaceTypeBlend Result;
		Result.AddLayer(Type, Weight);
		return Result;
	}

	// Two triangles over the unit square at Z = 0, front faces up (clockwise seen from above, as
	// the mesher winds its outside).
	struct FSquare
	{
		// The diagonal from vertex 0 to vertex 2 splits the square. The first triangle (0, 2, 1)
		// covers the half where X is greater than Y, the second (0, 3, 2) the half where Y is
		// greater. Tests that probe a single face choose their trace points by this split.
		TArray<int32> Indices = {0, 2, 1, 0, 3, 2};
		TArray<FVector3f> Positions = {FVector3f(0, 0, 0), FVector3f(1, 0, 0), FVector3f(1, 1, 0), FVector3f(0, 1, 0)};
		// Left empty here; a test fills it with one blend per vertex before it builds a collider,
		// and refills it when it appends positions.
		TArray<FVoxelSurfaceTypeBlend> Blends;
	};

	// Gives each test its own game world with one plain actor, and three distinct surface type
	// assets. The assets carry no material until a test assigns one, which is why grass stands for
	// "no material" in the checks below.
	class VoxelColliderTest : public testing::Test
	{
	protected:
		UWorld* World = nullptr;
		AActor* Actor = nullptr;
		UVoxelSurfaceTypeAsset* Grass = nullptr;
		UVoxelSurfaceTypeAsset* Rock = nullptr;
		UVoxelSurfaceTypeAsset* Sand = nullptr;

		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_TRUE(World);
			Actor = World->SpawnActor<AActor>();
			ASSERT_TRUE(Actor);
			Grass = NewObject<UVoxelSurfaceTypeAsset>();
			Rock = NewObject<UVoxelSurfaceTypeAsset>();
			Sand = NewObject<UVoxelSurfaceTypeAsset>();
			// The fixture holds the assets by raw pointers that garbage collection does not see,
			// so they are rooted for the length of the test. Each AddToRoot needs its
			// RemoveFromRoot in TearDown, or the asset outlives the test.
			Grass->AddToRoot();
			Rock->AddToRoot();
			Sand->AddToRoot();
		}
		void TearDown() override
		{
			// The world goes first, while the surface types its components may still refer to are
			// rooted. The flush comes last, so that it also covers tasks queued during the
			// destruction.
			World->DestroyWorld(false);
			Grass->RemoveFromRoot();
			Rock->RemoveFromRoot();
			Sand->RemoveFromRoot();
			FVoxelTaskContext::FlushGameThreadTasks();
		}

		// Registered before any collider is set, so SetCollider acts on a component that is
		// already in the world. It is attached to nothing, so its relative transform is also its
		// world transform.
		UVoxelCollisionComponent* NewComponent() const
		{
			UVoxelCollisionComponent* Component = NewObject<UVoxelCollisionComponent>(Actor);
			Component->RegisterComponent();
			return Component;
		}
		// All four vertices carry the same type, so both triangles share one material slot. The
		// square is one unit wide; tests size it through the scale of the placement.
		TSharedPtr<const FVoxelCollider> SquareCollider(const UVoxelSurfaceTypeAsset* Asset) const
		{
			FSquare Square;
			Square.Blends.Init(Blend(FVoxelSurfaceType(Asset), 65535), 4);
			return FVoxelCollider::Create(Square.Indices, Square.Positions, Square.Blends);
		}
		// Only the collision mode is set. Channel responses and object type keep the FBodyInstance
		// defaults, which the tests rely on to block the visibility channel and to count as
		// WorldStatic.
		static FBodyInstance BlockAll()
		{
			FBodyInstance Body;
			Body.SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
			return Body;
		}
		// The Z of XY is ignored. Passing FromZ below ToZ turns the trace upwards, which is how
		// the tests look at a surface from underneath.
		bool TraceDown(FHitResult& Hit, const FVector& XY, const double FromZ = 1000, const double ToZ = -1000) const
		{
			return World->LineTraceSingleByChannel(Hit, FVector(XY.X, XY.Y, FromZ), FVector(XY.X, XY.Y, ToZ), ECC_Visibility);
		}
	};
}

// The heaviest corner decides the type of a triangle, and among equal heaviest corners the last
// one wins. Weights 5, 4, 5 tie corners 0 and 2, so the answer is corner 2; with 5, 5, 3 it is
// corner 1.
TEST_F(VoxelColliderTest, ATriangleTakesTheSurfaceTypeOfTheVertexItsTopWeightsSelect)
{
	struct FCase
	{
		uint16 Weights[3];
		int32 ExpectedVertex;
	};
	const FCase Cases[] = {
		{{5, 3, 3}, 0},
		{{5, 5, 3}, 1},
		{{4, 4, 4}, 2},
		{{3, 5, 4}, 1},
		{{3, 4, 5}, 2},
		{{5, 4, 5}, 2},
	};
	const UVoxelSurfaceTypeAsset* Assets[3] = {Grass, Rock, Sand};
	for (const FCase& Case : Cases)
	{
		FSquare Square;
		Square.Indices = {0, 1, 2};
		// The corners get no coordinates: the choice depends on the blends alone, and a collider
		// is still expected.
		Square.Positions.SetNum(3);
		for (int32 Vertex = 0; Vertex < 3; Vertex++)
		{
			Square.Blends.Add(Blend(FVoxelSurfaceType(Assets[Vertex]), Case.Weights[Vertex]));
		}
		const TSharedPtr<const FVoxelCollider> Collider = FVoxelCollider::Create(Square.Indices, Square.Positions, Square.Blends);
		ASSERT_TRUE(Collider);
		// Three types go in but a single triangle uses one of them, so the losing types must not
		// get a slot.
		ASSERT_EQ(Collider->SurfaceTypes.Num(), 1);
		EXPECT_EQ(Collider->SurfaceTypes[0].Resolve(), Assets[Case.ExpectedVertex])
			<< "weights " << Case.Weights[0] << ", " << Case.Weights[1] << ", " << Case.Weights[2];
	}
}

TEST_F(VoxelColliderTest, MaterialSlotsFollowFirstAppearanceAndASmartTypeHasANullMaterial)
{
	// Setting the lowest bit of a raw value turns the plain grass type into a smart one, as the
	// next check confirms.
	const FVoxelSurfaceType Smart = FVoxelSurfaceType::FromRawValue(FVoxelSurfaceType(Grass).GetRawValue() | 1);
	ASSERT_TRUE(Smart.IsSmart());
	// Four triangles: rock, grass, rock, smart.
	TArray<int32> Indices;
	TArray<FVector3f> Positions;
	TArray<FVoxelSurfaceTypeBlend> Blends;
	const FVoxelSurfaceType Types[] = {FVoxelSurfaceType(Rock), FVoxelSurfaceType(Grass), FVoxelSurfaceType(Rock), Smart};
	for (int32 Triangle = 0; Triangle < 4; Triangle++)
	{
		// Each triangle has three vertices of its own (bases 0, 3, 6 and 9), so no corner is
		// shared and each triangle's type is unambiguous.
		const int32 Base = Positions.Num();
		Positions.Add(FVector3f(Triangle * 2, 0, 0));
		Positions.Add(FVector3f(Triangle * 2 + 1, 0, 0));
		Positions.Add(FVector3f(Triangle * 2 + 1, 1, 0));
		for (int32 Corner = 0; Corner < 3; Corner++)
		{
			Indices.Add(Base + Corner);
			Blends.Add(Blend(Types[Triangle], 65535));
		}
	}
	const TSharedPtr<const FVoxelCollider> Collider = FVoxelCollider::Create(Indices, Positions, Blends);
	ASSERT_TRUE(Collider);
	// Four triangles give three slots: rock opens slot 0, grass slot 1, the second rock reuses
	// slot 0, and the smart type opens slot 2. The smart slot exists although its entry is null,
	// so that its triangles still have an index to point at.
	ASSERT_EQ(Collider->SurfaceTypes.Num(), 3);
	EXPECT_EQ(Collider->SurfaceTypes[0].Resolve(), Rock);
	EXPECT_EQ(Collider->SurfaceTypes[1].Resolve(), Grass);
	EXPECT_TRUE(Collider->SurfaceTypes[2].IsNull());

	UMaterial* RockMaterial = NewObject<UMaterial>(Rock);
	// Assigned after the collider was built, so slot 0 can only find the material through the
	// surface type, not from anything Create stored.
	Rock->Material = RockMaterial;
	UVoxelCollisionComponent* Component = NewComponent();
	Component->SetCollider(Collider, BlockAll(), false, false, FTransform::Identity);
	ASSERT_EQ(Component->GetNumMaterials(), 3);
	EXPECT_EQ(Component->GetMaterial(0), RockMaterial);
	// Three different reasons give null here: grass has no material, the smart slot has no surface
	// type asset, and index 3 lies past the last slot.
	EXPECT_EQ(Component->GetMaterial(1), nullptr);
	EXPECT_EQ(Component->GetMaterial(2), nullptr);
	EXPECT_EQ(Component->GetMaterial(3), nullptr);
	Rock->Material = nullptr;
}

TEST_F(VoxelColliderTest, IndexWidthFollowsTheVertexCountAndNoTriangleGivesNoCollider)
{
	// These two counts sit on either side of the switch: 65534 vertices keep small indices, 65535
	// need large ones. The vertex count decides, not the highest index used, since 65534 would
	// itself still fit in 16 bits.
	for (const int32 NumVertices : {65534, 65535})
	{
		TArray<FVector3f> Positions;
		Positions.SetNum(NumVertices);
		for (int32 Index = 0; Index < NumVertices; Index++)
		{
			// A grid 256 vertices wide, so index 256 is the vertex directly above index 0 in Y.
			// The triangles built from it therefore have a real area.
			Positions[Index] = FVector3f(float(Index % 256), float(Index / 256), 0.f);
		}
		TArray<FVoxelSurfaceTypeBlend> Blends;
		Blends.Init(Blend(FVoxelSurfaceType(Grass), 65535), NumVertices);
		// The last triangle uses the highest vertices, so the end of the vertex range is
		// referenced as well as its start. With 65534 vertices it joins (252, 255), (253, 255) and
		// (253, 254).
		const TArray<int32> Indices = {0, 1, 256, 1, 257, 256, NumVertices - 2, NumVertices - 1, NumVertices - 257};
		const TSharedPtr<const FVoxelCollider> Collider = FVoxelCollider::Create(Indices, Positions, Blends);
		ASSERT_TRUE(Collider);
		EXPECT_EQ(Collider->TriangleMesh->UsesLargeIndices(), NumVertices > 65534) << NumVertices;
	}

	const TArray<FVector3f> Positions = {FVector3f(0, 0, 0), FVector3f(1, 0, 0), FVector3f(0, 1, 0)};
	// No indices, or too few for one triangle, give a null collider rather than an empty one, so
	// callers have to test the result.
	EXPECT_FALSE(FVoxelCollider::Create({}, Positions, {}));
	EXPECT_FALSE(FVoxelCollider::Create({0, 1}, Positions, {}));
	// An index outside the vertices.
	EXPECT_FALSE(FVoxelCollider::Create({0, 1, 3}, Positions, {}));
}

TEST_F(VoxelColliderTest, SetColliderTwiceLeavesOneMeshAndClearColliderLeavesNoBody)
{
	UVoxelCollisionComponent* Component = NewComponent();
	const TSharedPtr<const FVoxelCollider> First = SquareCollider(Grass);
	const TSharedPtr<const FVoxelCollider> Second = SquareCollider(Rock);
	const FTransform Placement(FQuat::Identity, FVector(100, 200, 0), FVector(50));
	Component->SetCollider(First, BlockAll(), false, true, Placement);
	Component->SetCollider(Second, BlockAll(), false, true, Placement);

	UBodySetup* Setup = Component->GetBodySetup();
	ASSERT_TRUE(Setup);
	ASSERT_EQ(Setup->TriMeshGeometries.Num(), 1);
	// The body setup refers to the collider's own triangle mesh, not a copy, and the second call
	// replaced the first mesh instead of adding to it.
	EXPECT_EQ(Setup->TriMeshGeometries[0].GetReference(), Second->TriangleMesh.GetReference());
	EXPECT_TRUE(Setup->bCreatedPhysicsMeshes);
	// With complex used as simple, sweeps and other simple queries run against the triangles too;
	// the setup has no other shape.
	EXPECT_EQ(Setup->CollisionTraceFlag, CTF_UseComplexAsSimple);
	EXPECT_FALSE(Setup->bGenerateMirroredCollision);
	EXPECT_TRUE(Component->GetGenerateOverlapEvents());
	EXPECT_TRUE(Component->IsPhysicsStateCreated());
	EXPECT_EQ(World->GetPhysicsScene()->NumBodies(), 1);
	EXPECT_EQ(Component->GetNumMaterials(), 1);
	// Bounds: the square scaled by 50 at (100, 200, 0).
	EXPECT_NEAR(Component->Bounds.Origin.X, 125, 1e-3);
	EXPECT_NEAR(Component->Bounds.BoxExtent.Y, 25, 1e-3);

	FHitResult Hit;
	// The square spans 100 to 150 in X and 200 to 250 in Y, so this point lies 10 in on both axes,
	// exactly on the diagonal the two triangles share. A trace must not slip through that seam.
	EXPECT_TRUE(TraceDown(Hit, FVector(110, 210, 0)));

	Component->ClearCollider();
	EXPECT_EQ(Component->GetNumMaterials(), 0);
	EXPECT_FALSE(Component->IsPhysicsStateCreated());
	// Setup was fetched before the clear, so this shows that the same body setup was emptied.
	EXPECT_EQ(Setup->TriMeshGeometries.Num(), 0);
	EXPECT_EQ(World->GetPhysicsScene()->NumBodies(), 0);
	EXPECT_FALSE(TraceDown(Hit, FVector(110, 210, 0)));
}

TEST_F(VoxelColliderTest, TracesHitFrontFacesInWorldSpaceWithFaceComponentAndPhysicalMaterial)
{
	UMaterial* RockMaterial = NewObject<UMaterial>(Rock);
	UPhysicalMaterial* Stone = NewObject<UPhysicalMaterial>(Rock);
	// A hit reaches the physical material in steps: face, material slot, surface type, material,
	// PhysMaterial. Grass breaks the chain at the material and falls back to the default.
	RockMaterial->PhysMaterial = Stone;
	Rock->Material = RockMaterial;

	UVoxelCollisionComponent* Component = NewComponent();
	FSquare Square;
	// The first triangle grass (no material: the default physical material), the second rock:
	// the third vertex decides on equal weights.
	Square.Blends = {Blend(FVoxelSurfaceType(Rock), 65535), Blend(FVoxelSurfaceType(Grass), 65535), Blend(FVoxelSurfaceType(Rock), 65535), Blend(FVoxelSurfaceType(Grass), 65535)};
	const TSharedPtr<const FVoxelCollider> Collider = FVoxelCollider::Create(Square.Indices, Square.Positions, Square.Blends);
	ASSERT_TRUE(Collider);
	Component->SetCollider(Collider, BlockAll(), false, false, FTransform(FQuat::Identity, FVector(1000, 0, 50), FVector(100)));

	FHitResult Hit;
	// Below the diagonal X = Y: the first triangle (vertices 0, 2, 1).
	ASSERT_TRUE(TraceDown(Hit, FVector(1080, 20, 0)));
	EXPECT_TRUE(Hit.bBlockingHit);
	EXPECT_NEAR(Hit.ImpactPoint.Z, 50, 1e-6);
	// The trace starts at Z = 1000 and the surface lies at 50, hence 950.
	EXPECT_NEAR(Hit.Distance, 950, 1e-3);
	EXPECT_NEAR(Hit.ImpactNormal.Z, 1, 1e-6);
	EXPECT_EQ(Hit.GetComponent(), Component);
	EXPECT_EQ(Hit.GetActor(), Actor);
	const int32 FirstFace = Hit.FaceIndex;
	// The face number is not assumed to match the order of the input triangles. The test goes
	// through the mesh's material index for that face and compares it with the slot grass
	// received.
	EXPECT_EQ(Collider->TriangleMesh->GetMaterialIndices()[FirstFace], Collider->SurfaceTypes.IndexOfByKey(FVoxelObjectPtr(Grass)));
	EXPECT_EQ(Hit.PhysMaterial.Get(), UPhysicalMaterial::GetDefaultPhysicalMaterial());

	// At local (0.2, 0.8) this is the other half of the square, whose triangle ends on vertex 2,
	// which is rock.
	ASSERT_TRUE(TraceDown(Hit, FVector(1020, 80, 0)));
	EXPECT_NE(Hit.FaceIndex, FirstFace);
	EXPECT_EQ(Hit.PhysMaterial.Get(), Stone);

	// Outside the square, and from below: single-sided triangles let the trace through.
	EXPECT_FALSE(TraceDown(Hit, FVector(1120, 20, 0)));
	EXPECT_FALSE(TraceDown(Hit, FVector(1080, 20, 0), -1000, 1000));

	Component->SetCollider(Collider, BlockAll(), true, false, FTransform(FQuat::Identity, FVector(1000, 0, 50), FVector(100)));
	ASSERT_TRUE(TraceDown(Hit, FVector(1080, 20, 0), -1000, 1000));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 50, 1e-6);
	// On a double-sided body the normal opposes the trace, so a hit from below reports it pointing
	// down, not along the front face.
	EXPECT_NEAR(Hit.ImpactNormal.Z, -1, 1e-6);

	// A mirrored placement turns the front faces down.
	Component->SetCollider(Collider, BlockAll(), false, false, FTransform(FQuat::Identity, FVector(1000, 0, 50), FVector(100, 100, -100)));
	// The square lies at local Z = 0, so the negative Z scale leaves it at world height 50 and
	// changes only the side it faces. The results are the reverse of the unmirrored, single-sided
	// case.
	EXPECT_FALSE(TraceDown(Hit, FVector(1080, 20, 0)));
	EXPECT_TRUE(TraceDown(Hit, FVector(1080, 20, 0), -1000, 1000));
	Rock->Material = nullptr;
}

TEST_F(VoxelColliderTest, QueriesFilterByResponseAndObjectTypeAndBodiesFollowMoves)
{
	UVoxelCollisionComponent* Component = NewComponent();
	FBodyInstance Settings = BlockAll();
	FCollisionResponseContainer Responses;
	Responses.SetResponse(ECC_Camera, ECR_Ignore);
	Settings.SetResponseToChannels(Responses);
	Component->SetCollider(SquareCollider(Grass), Settings, false, false, FTransform(FQuat::Identity, FVector::ZeroVector, FVector(100)));

	FHitResult Hit;
	EXPECT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(50, 50, 100), FVector(50, 50, -100), ECC_Visibility));
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(50, 50, 100), FVector(50, 50, -100), ECC_Camera));
	// A query by object type looks at what the body is, not at its channel responses, so the
	// ignored camera channel has no influence on it.
	EXPECT_TRUE(World->LineTraceSingleByObjectType(Hit, FVector(50, 50, 100), FVector(50, 50, -100), FCollisionObjectQueryParams(ECC_WorldStatic)));
	EXPECT_FALSE(World->LineTraceSingleByObjectType(Hit, FVector(50, 50, 100), FVector(50, 50, -100), FCollisionObjectQueryParams(ECC_Pawn)));
	FCollisionQueryParams Ignore;
	Ignore.AddIgnoredComponent(Component);
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(50, 50, 100), FVector(50, 50, -100), ECC_Visibility, Ignore));

	FBodyInstance NoQuery = BlockAll();
	// Physics only: the body still blocks on the visibility channel, but queries must not see it
	// at all.
	NoQuery.SetCollisionEnabled(ECollisionEnabled::PhysicsOnly);
	Component->SetCollider(SquareCollider(Grass), NoQuery, false, false, FTransform(FQuat::Identity, FVector::ZeroVector, FVector(100)));
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(50, 50, 100), FVector(50, 50, -100), ECC_Visibility));

	Component->SetCollider(SquareCollider(Grass), BlockAll(), false, false, FTransform(FQuat::Identity, FVector::ZeroVector, FVector(100)));
	// The move alone has to carry the physics body along, as SetCollider is not called again. The
	// scale of 100 stays, so the trace at (50, 50) is still over the square.
	Component->SetRelativeLocation(FVector(0, 0, -30));
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(50, 50, 100), FVector(50, 50, -100), ECC_Visibility));
	EXPECT_NEAR(Hit.ImpactPoint.Z, -30, 1e-6);
}

TEST_F(VoxelColliderTest, TracesAnswerTheNearestOfStackedSurfacesAndTheFirstBodyOfCoincidentOnes)
{
	// Four layers of 8 x 8 cells at Z = 0, 100, 200, 300, front faces up and placed double-sided:
	// one collider whose hierarchy has several leaves under every trace.
	TArray<int32> Indices;
	TArray<FVector3f> Positions;
	for (int32 Layer = 0; Layer < 4; Layer++)
	{
		const int32 Base = Positions.Num();
		for (int32 Y = 0; Y <= 8; Y++)
		{
			for (int32 X = 0; X <= 8; X++)
			{
				Positions.Add(FVector3f(X, Y, Layer));
			}
		}
		for (int32 Y = 0; Y < 8; Y++)
		{
			for (int32 X = 0; X < 8; X++)
			{
				// A row has 8 cells but 9 vertices, so Corner + 9 is the next row and Corner + 10
				// the opposite corner. Both triangles wind as in FSquare. With 81 vertices a
				// layer, Base is 0, 81, 162 and 243.
				const int32 Corner = Base + Y * 9 + X;
				Indices.Append({Corner, Corner + 10, Corner + 1, Corner, Corner + 9, Corner + 10});
			}
		}
	}
	TArray<FVoxelSurfaceTypeBlend> Blends;
	Blends.Init(Blend(FVoxelSurfaceType(Grass), 65535), Positions.Num());
	const TSharedPtr<const FVoxelCollider> Layers = FVoxelCollider::Create(Indices, Positions, Blends);
	ASSERT_TRUE(Layers);
	// Guards the test itself: with a hierarchy of very few nodes, the nearest hit would be found
	// without real traversal.
	ASSERT_GT(Layers->TriangleMesh->GetBVH().Nodes.Num(), 4);
	// Double-sided, because several cases trace upwards and would otherwise pass through every
	// layer.
	NewComponent()->SetCollider(Layers, BlockAll(), true, false, FTransform(FQuat::Identity, FVector::ZeroVector, FVector(100)));

	struct FCase
	{
		FVector Start;
		FVector End;
		// Of the layer hit; below 0 for none.
		double Z;
	};
	const FCase Cases[] = {
		{{450, 370, 1000}, {450, 370, -1000}, 300},
		{{450, 370, -1000}, {450, 370, 1000}, 0},
		{{450, 370, 250}, {450, 370, -1000}, 200},
		{{450, 370, 150}, {450, 370, 1000}, 200},
		{{450, 370, 1000}, {450, 370, 310}, -1},
		{{50, 50, 1000}, {750, 700, -1000}, 300},
		{{750, 700, -1000}, {50, 50, 1000}, 0},
	};
	for (const FCase& Case : Cases)
	{
		FHitResult Hit;
		const bool bHit = World->LineTraceSingleByChannel(Hit, Case.Start, Case.End, ECC_Visibility);
		// The bottom layer is at Z = 0, so zero counts as a hit and only a negative value means
		// none, as for the trace that stops at 310, above the top layer.
		ASSERT_EQ(bHit, Case.Z >= 0) << Case.Start.Z << " to " << Case.End.Z;
		if (bHit)
		{
			EXPECT_NEAR(Hit.ImpactPoint.Z, Case.Z, 1e-6) << Case.Start.Z << " to " << Case.End.Z;
			// Time is the fraction of the trace covered: from 1000 to -1000 with a hit at 300 it
			// is -700 / -2000 = 0.35.
			EXPECT_NEAR(Hit.Time, (Case.Z - Case.Start.Z) / (Case.End.Z - Case.Start.Z), 1e-6);
		}
	}

	// Two bodies with the same square at Z = 2000: the one added first answers, though the
	// other's box, raised by a triangle beside the trace, is entered first.
	UVoxelCollisionComponent* First = NewComponent();
	First->SetCollider(SquareCollider(Grass), BlockAll(), false, false, FTransform(FQuat::Identity, FVector(0, 0, 2000), FVector(100)));
	FSquare Raised;
	Raised.Indices.Append({4, 6, 5});
	// Scaled and placed, this triangle lies at Z = 2500 and covers only 80 to 90 in X and Y. It
	// lifts the top of the second body's box 500 above the first's while staying clear of the
	// trace at (60, 30).
	Raised.Positions.Append({FVector3f(0.8f, 0.8f, 5), FVector3f(0.9f, 0.8f, 5), FVector3f(0.9f, 0.9f, 5)});
	Raised.Blends.Init(Blend(FVoxelSurfaceType(Grass), 65535), Raised.Positions.Num());
	UVoxelCollisionComponent* Second = NewComponent();
	Second->SetCollider(FVoxelCollider::Create(Raised.Indices, Raised.Positions, Raised.Blends), BlockAll(), false, false, FTransform(FQuat::Identity, FVector(0, 0, 2000), FVector(100)));
	FHitResult Hit;
	// Ends at 1500, well above the four layers still in the world, so only the two coincident
	// squares can answer.
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(60, 30, 3000), FVector(60, 30, 1500), ECC_Visibility));
	EXPECT_EQ(Hit.GetComponent(), First);
	EXPECT_NEAR(Hit.ImpactPoint.Z, 2000, 1e-6);
}

TEST_F(VoxelColliderTest, ACapsuleSweptDownStopsWithItsBottomOnTheSurface)
{
	UVoxelCollisionComponent* Component = NewComponent();
	Component->SetCollider(SquareCollider(Grass), BlockAll(), false, false, FTransform(FQuat::Identity, FVector(-500, -500, 20), FVector(1000)));

	const FCollisionShape Capsule = FCollisionShape::MakeCapsule(34.f, 88.f);
	FHitResult Hit;
	ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector(0, 0, 300), FVector(0, 0, -300), FQuat::Identity, ECC_Visibility, Capsule));
	EXPECT_FALSE(Hit.bStartPenetrating);
	// Location is the capsule's centre, which stops one half height (88, caps included) above the
	// surface at 20; ImpactPoint below is the contact on the surface itself.
	EXPECT_NEAR(Hit.Location.Z, 20 + 88, 1e-3);
	EXPECT_NEAR(Hit.ImpactPoint.Z, 20, 1e-3);
	EXPECT_NEAR(Hit.ImpactNormal.Z, 1, 1e-6);
	EXPECT_NEAR(Hit.Time, (300.0 - 108.0) / 600.0, 1e-4);
	EXPECT_EQ(Hit.GetComponent(), Component);

	// Past the edge by less than the radius the rim still lands on it; farther it falls past.
	ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector(520, 0, 300), FVector(520, 0, -300), FQuat::Identity, ECC_Visibility, Capsule));
	// The centre line is 20 past the edge at X = 500, within the radius of 34, so the round cap
	// touches the edge above its lowest point. The cap's centre stops about 27.5 above the edge
	// and the capsule's centre 54 above that, near Z = 101.5, lower than the 108 of a flat
	// landing.
	EXPECT_LT(Hit.Location.Z, 108);
	EXPECT_GT(Hit.Location.Z, 20);
	// At 540 the gap to the edge is 40, more than the radius, so nothing is touched.
	EXPECT_FALSE(World->SweepSingleByChannel(Hit, FVector(540, 0, 300), FVector(540, 0, -300), FQuat::Identity, ECC_Visibility, Capsule));

	// Already touching at the start.
	ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector(0, 0, 60), FVector(0, 0, -300), FQuat::Identity, ECC_Visibility, Capsule));
	// From a centre at 60 the capsule reaches down to -28, already through the surface at 20. That
	// still counts as a hit, reported at time 0 with the penetration flag set.
	EXPECT_TRUE(Hit.bStartPenetrating);
	EXPECT_EQ(Hit.Time, 0.f);
}
