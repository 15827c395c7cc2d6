// Traces against closed colliders: a ray that enters a closed mesh hits it, wherever it crosses
// the surface, on a triangle, an edge shared by two or a vertex shared by many.

#include "Collision/VoxelCollider.h"
#include "Collision/VoxelCollisionComponent.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Mesher/MesherTestFixture.h"
#include "Mesher/VoxelHeightChunkGenerator.h"
#include "Physics/PhysScene.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Stamps/Shapes/VoxelShape.h"
#include "Stamps/Shapes/VoxelShapeStamp.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

#include <gtest/gtest.h>

namespace
{
	// A sphere of subdivided octahedron triangles, wound as the mesher winds its outside.
	struct FClosedSphere
	{
		TArray<FVector3f> Positions;
		TArray<int32> Indices;

		FClosedSphere(const FVector3f& Centre, const float Radius, const int32 Subdivisions)
		{
			// Neighbouring faces compute the same edge or corner point with their own operands, so
			// the doubles may differ in the last bits. Rounding to a millionth merges them into
			// one index, and without it the sphere would have seams of duplicate vertices. Keys
			// use the point on the flat octahedron, before it is normalised.
			TMap<FIntVector, int32> Lookup;
			const auto VertexAt = [&](const FVector3d& Direction)
			{
				const FIntVector Key(FMath::RoundToInt32(Direction.X * 1e6), FMath::RoundToInt32(Direction.Y * 1e6), FMath::RoundToInt32(Direction.Z * 1e6));
				if (const int32* Found = Lookup.Find(Key))
				{
					return *Found;
				}
				const int32 Index = Positions.Add(Centre + FVector3f(Direction.GetSafeNormal()) * Radius);
				Lookup.Add(Key, Index);
				return Index;
			};
			const FVector3d Axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
			for (const int32 XIndex : {0, 1})
			{
				for (const int32 YIndex : {2, 3})
				{
					for (const int32 ZIndex : {4, 5})
					{
						FVector3d A = Axes[XIndex];
						FVector3d B = Axes[YIndex];
						const FVector3d C = Axes[ZIndex];
						// Counter-clockwise seen from outside...
						if (((B - A) ^ (C - A)).Dot(A + B + C) < 0)
						{
							// Mirroring an axis flips the winding. With +X, +Y, +Z the product is
							// 3 and the order stays; with -X, +Y, +Z it is -3, so A and B trade
							// places.
							Swap(A, B);
						}
						for (int32 Row = 0; Row < Subdivisions; ++Row)
						{
							for (int32 Column = 0; Column + Row < Subdivisions; ++Column)
							{
								const auto At = [&](const int32 I, const int32 J)
								{
									// The three weights sum to Subdivisions, so the point lies on
									// the flat octahedron face; VertexAt then pushes it out to the
									// sphere.
									return VertexAt((A * double(Subdivisions - I - J) + B * double(I) + C * double(J)) / double(Subdivisions));
								};
								AddTriangle(At(Column, Row), At(Column + 1, Row), At(Column, Row + 1));
								// The last upright triangle of a row has no inverted partner. With
								// 6 subdivisions row 0 gets 6 upright and 5 inverted, a face gets
								// 36, and the sphere 288.
								if (Column + Row + 1 < Subdivisions)
								{
									AddTriangle(At(Column + 1, Row), At(Column + 1, Row + 1), At(Column, Row + 1));
								}
							}
						}
					}
				}
			}
		}
		// ...which is clockwise, the collider's front.
		void AddTriangle(const int32 A, const int32 B, const int32 C)
		{
			Indices.Append({A, C, B});
		}
	};

	class VoxelColliderTraceTest : public FQueryTest
	{
	protected:
		AActor* Actor = nullptr;

		void SetUp() override
		{
			FQueryTest::SetUp();
			Actor = World->SpawnActor<AActor>();
			// A fatal failure in SetUp makes gtest skip the test body, so tests can use Actor
			// unchecked.
			ASSERT_TRUE(Actor);
		}

		UVoxelCollisionComponent* Place(const TSharedPtr<const FVoxelCollider>& Collider, const FTransform& Transform) const
		{
			UVoxelCollisionComponent* Component = NewObject<UVoxelCollisionComponent>(Actor);
			Component->RegisterComponent();
			FBodyInstance Body;
			Body.SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
			Component->SetCollider(Collider, Body, false, false, Transform);
			return Component;
		}
		// Start and End are in world space: callers with points in mesh units must apply the
		// component's transform first.
		bool Trace(const FVector& Start, const FVector& End, FHitResult& Hit) const
		{
			return World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility);
		}
	};
}

TEST_F(VoxelColliderTraceTest, NoRayIntoAClosedMeshMissesItAtItsVerticesAndEdges)
{
	const FVector3f Centre(16.5f, 15.4f, 17.2f);
	const float Radius = 11.f;
	const FClosedSphere Sphere(Centre, Radius, 6);
	TArray<FVoxelSurfaceTypeBlend> Blends;
	// One blend per vertex, left at its default because only the geometry matters here.
	Blends.SetNum(Sphere.Positions.Num());
	const TSharedPtr<const FVoxelCollider> Collider = FVoxelCollider::Create(Sphere.Indices, Sphere.Positions, Blends);
	ASSERT_TRUE(Collider);
	// Scales mesh units to world units: the radius of 11 becomes 1100.
	const FTransform Placement(FQuat::Identity, FVector(0), FVector(100));
	Place(Collider, Placement);

	// Targets on the surface: every vertex, and points along every edge; each traced from
	// outside towards several points inside, so the ray crosses the surface right there.
	TArray<FVector> Targets;
	for (const FVector3f& Position : Sphere.Positions)
	{
		Targets.Add(FVector(Position));
	}
	// An edge shared by two triangles is walked once in each direction, so the fractions below
	// also land at 2/3 and 0.9 of it: five distinct points per edge.
	for (int32 Index = 0; Index < Sphere.Indices.Num(); Index += 3)
	{
		for (int32 Corner = 0; Corner < 3; ++Corner)
		{
			const FVector A(Sphere.Positions[Sphere.Indices[Index + Corner]]);
			const FVector B(Sphere.Positions[Sphere.Indices[Index + (Corner + 1) % 3]]);
			for (const double Fraction : {0.5, 1.0 / 3.0, 0.1})
			{
				Targets.Add(A + (B - A) * Fraction);
			}
		}
	}
	const FVector LocalCentre(Centre);
	// The offsets are about 2.6 and 3.8 long, well within the radius of 11, so every ray ends
	// inside. The two off-centre points make rays cross the surface at a slant.
	const FVector Insides[] = {LocalCentre, LocalCentre + FVector(1.3, -0.7, 2.1), LocalCentre + FVector(-3.1, 2.2, -0.4)};
	int32 NumMissed = 0;
	for (const FVector& Target : Targets)
	{
		for (const FVector& Inside : Insides)
		{
			// Starts half the inside-to-target distance beyond the target, which puts the target a
			// third of the way along. For a vertex and the centre: 5.5 outside, 11 inside, so the
			// hit is at 5.5 / 16.5.
			const FVector Start = Placement.TransformPosition(Target + (Target - Inside) * 0.5);
			const FVector End = Placement.TransformPosition(Inside);
			FHitResult Hit;
			if (!Trace(Start, End, Hit))
			{
				// Counted instead of failed on the spot, so one message gives the total.
				++NumMissed;
				continue;
			}
			EXPECT_NEAR(Hit.Time, 1.0 / 3.0, 0.05);
		}
	}
	EXPECT_EQ(NumMissed, 0) << "of " << Targets.Num() * 3 << " rays into the sphere";
}

TEST_F(VoxelColliderTraceTest, AMeshedSphereStopsTracesFromEveryDirection)
{
	// The sphere of radius 1100 at (1650, 1540, 1720), meshed as chunk 0 at LOD 0 and placed at
	// scale 100, as a world places it.
	const FVector Centre(1650, 1540, 1720);
	FVoxelShapeStamp Stamp;
	Stamp.Layer = Volume;
	Stamp.BlendMode = EVoxelVolumeBlendMode::Additive;
	Stamp.LODRange = {0, 20};
	Stamp.Transform.SetTranslation(Centre);
	Stamp.Shape.InitializeAs<FVoxelSphereShape>().Radius = 1100;
	const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
	ASSERT_TRUE(Runtime && !Runtime->bFailed);
	Manager().Register(Runtime.ToSharedRef());
	(void)MakeQuery(0);
	FVoxelDependencyCollector Collector("Test");
	// The sphere spans 550 to 2750 in X, 440 to 2640 in Y and 620 to 2820 in Z. Chunk 0 covers 0
	// to 3200 on each axis, so it holds the whole closed surface.
	FVoxelHeightChunkGenerator Generator(*Layers, *Table, Collector, Key(Volume), 0, FInt64Vector(0, 0, 0), 100, 32, *FVoxelMegaMaterialProxy::Default(), FVoxelMetadataRef(), false, 0.f, 1);
	TSharedPtr<FVoxelCellGeneratorHeights> Cache;
	const TSharedPtr<FVoxelChunkMesh> Mesh = Generator.Generate(Cache);
	ASSERT_TRUE(Mesh);
	const TSharedPtr<const FVoxelCollider> Collider = FVoxelCollider::Create(*Mesh);
	ASSERT_TRUE(Collider);
	Place(Collider, FTransform(FQuat::Identity, FVector(0), FVector(100)));

	// The direction of the report, a sweep of directions, and those of every vertex and every
	// edge's middle: rays through the mesh's own corners and seams.
	TArray<FVector> Directions = {FVector(0, 0.7071, 0.7071)};
	for (int32 Index = 0; Index < 400; ++Index)
	{
		// Spread over the sphere (a golden-angle spiral).
		const double Z = 1.0 - 2.0 * (Index + 0.5) / 400.0;
		const double Angle = Index * 2.399963229728653;
		// Keeps the direction at unit length. Z runs from 0.9975 down to -0.9975, so the root's
		// argument stays positive.
		const double Ring = FMath::Sqrt(1.0 - Z * Z);
		Directions.Add(FVector(Ring * FMath::Cos(Angle), Ring * FMath::Sin(Angle), Z));
	}
	// Must match the scale given to Place, or the rays below would no longer pass through the
	// mesh's corners.
	const auto ToWorld = [&](const int32 Vertex) { return FVector(Mesh->Positions[Vertex]) * 100.0; };
	for (int32 Index = 0; Index < Mesh->Indices.Num(); Index += 3)
	{
		for (int32 Corner = 0; Corner < 3; ++Corner)
		{
			const FVector A = ToWorld(Mesh->Indices[Index + Corner]);
			const FVector B = ToWorld(Mesh->Indices[Index + (Corner + 1) % 3]);
			// The trace ends at Centre, so a ray along this direction passes through the vertex
			// itself, up to rounding. Vertices shared by several triangles are simply traced
			// again.
			Directions.Add((A - Centre).GetSafeNormal());
			Directions.Add(((A + B) * 0.5 - Centre).GetSafeNormal());
		}
	}
	for (const FVector& Direction : Directions)
	{
		FHitResult Hit;
		// 1400 lies outside the radius of 1100 and the end is inside, so the segment has to cross
		// the surface.
		if (!Trace(Centre + Direction * 1400, Centre, Hit))
		{
			ADD_FAILURE() << "no hit from direction " << Direction.X << ", " << Direction.Y << ", " << Direction.Z;
			// One miss fails the test; stopping here avoids a message for each further direction.
			break;
		}
		// The flat triangles only approximate the sphere, hence a tolerance of 60, under one voxel
		// of 100.
		EXPECT_NEAR(FVector::Dist(Hit.ImpactPoint, Centre), 1100, 60) << Direction.X << ", " << Direction.Y << ", " << Direction.Z;
	}
}
