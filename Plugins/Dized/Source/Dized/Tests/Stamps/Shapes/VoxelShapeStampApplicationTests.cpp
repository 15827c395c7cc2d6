// Shape stamps applied through their layer: distances blended into bulk and sparse queries, and
// the sparse path's surface types.

#include "Query/QueryTestFixture.h"
#include "Stamps/Shapes/VoxelShapeStamp.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	using VoxelShapeStampApplicationTest = FQueryTest;

	// The runtime comes back unregistered: one test hands it to the manager, the other calls its
	// apply methods directly. A stamp that fails to build stops here at the check, so callers need
	// not look at bFailed.
	TSharedRef<FVoxelStampRuntime> MakeSphereRuntime(UVoxelVolumeLayer* Layer, const EVoxelVolumeBlendMode BlendMode, const double Radius, const FVector& Center, const EVoxelStampBehavior Behavior = EVoxelStampBehavior::AffectAll, UVoxelSurfaceTypeInterface* SurfaceType = nullptr)
	{
		FVoxelShapeStamp Stamp;
		Stamp.Layer = Layer;
		Stamp.BlendMode = BlendMode;
		Stamp.Behavior = Behavior;
		Stamp.LODRange = {0, 20};
		Stamp.SurfaceType = SurfaceType;
		Stamp.Transform.SetTranslation(Center);
		Stamp.Shape.InitializeAs<FVoxelSphereShape>().Radius = Radius;
		const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
		check(Runtime && !Runtime->bFailed);
		return Runtime.ToSharedRef();
	}

	TEST_F(VoxelShapeStampApplicationTest, ASubtractiveSphereCarvesThePlaneAlikeInBulkAndSparse)
	{
		// The plane h = 100 + 0.25 x; a sphere of radius 300 around (0, 0, 100), on the surface.
		Register(FTestPlaneStampRuntime::Make(Height));
		// Carving takes the larger of the plane's distance and the negated sphere distance. At
		// (900, 0, 0) the plane gives 0 - 325 = -325 and the sphere about 606, negated -606, so
		// the plane's value stays.
		Manager().Register(MakeSphereRuntime(Volume, EVoxelVolumeBlendMode::Subtractive, 300, FVector(0, 0, 100)));
		const FVoxelQuery Query = MakeQuery();

		const FVoxelFloatBuffer Sparse = Query.SampleVolumeLayer(Key(Volume), Positions3D({{0, 0, 100}, {900, 0, 0}, {0, 0, 500}}));
		ASSERT_EQ(Sparse.Num(), 3);
		// At the centre the sphere's -300 is carved out of the plane's 0: 300, beyond the smoothing.
		EXPECT_FLOAT_EQ(Sparse[0], 300.f);
		// Out of the sphere's reach the plane is left as it was.
		EXPECT_FLOAT_EQ(Sparse[1], -325.f);
		// The sphere's surface is 400 - 300 = 100 away from this point, which carves as -100, far
		// below the plane's 500 - 100 = 400.
		EXPECT_FLOAT_EQ(Sparse[2], 400.f);

		// Eight steps of 50 span -200 to 150 in X and Y and -100 to 250 in Z. The first corner is
		// about 346 from the sphere's centre, so the grid has points on both sides of its surface.
		const FVector Start(-200, -200, -100);
		const float Step = 50.f;
		const FVoxelFloatBuffer Bulk = Query.SampleVolumeLayerBulk(Key(Volume), Start, FIntVector(8), Step);
		ASSERT_EQ(Bulk.Num(), 512);
		TArray<FVector> Points;
		// X must run fastest and Z slowest, giving index X + 8 Y + 64 Z, to match the layout of
		// the bulk result. Another nesting would compare different points.
		for (int32 Z = 0; Z < 8; Z++)
		{
			for (int32 Y = 0; Y < 8; Y++)
			{
				for (int32 X = 0; X < 8; X++)
				{
					Points.Add(Start + FVector(X, Y, Z) * Step);
				}
			}
		}
		const FVoxelFloatBuffer Expected = Query.SampleVolumeLayer(Key(Volume), Positions3D(Points));
		for (int32 Index = 0; Index < 512; Index++)
		{
			EXPECT_NEAR(Bulk[Index], Expected[Index], 1e-3) << Index;
		}
		// Index 4 + 32 + 256 = 292 is the point (0, 0, 100), the sphere's centre. This ties the
		// bulk result to a known number and not just to the sparse path.
		EXPECT_FLOAT_EQ(Bulk[4 + 4 * 8 + 4 * 64], 300.f);
	}

	TEST_F(VoxelShapeStampApplicationTest, SurfaceTypeOnlyOverrideSetsTheTypeInFullAndKeepsDistances)
	{
		UVoxelSurfaceTypeAsset* Rock = NewObject<UVoxelSurfaceTypeAsset>();
		UVoxelSurfaceTypeAsset* Grass = NewObject<UVoxelSurfaceTypeAsset>();
		const TSharedRef<FVoxelStampRuntime> Runtime = MakeSphereRuntime(Volume, EVoxelVolumeBlendMode::Override, 100, FVector::ZeroVector, EVoxelStampBehavior::AffectSurfaceType, Rock);
		const FVoxelVolumeStampRuntime& Sphere = static_cast<const FVoxelVolumeStampRuntime&>(*Runtime);
		const FVoxelQuery Query = MakeQuery();

		TArray<float> Distances = {7.f, 8.f};
		TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
		SurfaceTypes.SetNum(2);
		for (FVoxelSurfaceTypeBlend& Blend : SurfaceTypes)
		{
			// Each blend starts out holding Grass, so the single Rock layer expected below shows
			// that Grass was replaced and not mixed with it.
			Blend.AddLayer(FVoxelSurfaceType(Grass), 65535);
		}
		FVoxelVolumeTransform Transform;
		Transform.MaxDistance = 1000.f;
		// Both points lie inside the sphere, where its own distances are -100 and -50. The 7 and 8
		// would change if the shape were applied too.
		Sphere.ApplySparse(FVoxelVolumeSparseQuery::Create(Query, Distances, SurfaceTypes, nullptr, Positions3D({{0, 0, 0}, {50, 0, 0}}), true, {}), Transform);

		EXPECT_EQ(Distances, TArray<float>({7.f, 8.f}));
		for (const FVoxelSurfaceTypeBlend& Blend : SurfaceTypes)
		{
			ASSERT_EQ(Blend.Num(), 1);
			EXPECT_EQ(Blend.GetLayers()[0].Type, FVoxelSurfaceType(Rock));
		}

		// Without AffectShape a bulk query is left alone.
		TArray<float> Grid;
		// The eight values stand for a 2 x 2 x 2 grid with step 10 from the origin, wholly inside
		// the sphere, so a bulk query that did apply the shape would overwrite the 5.
		Grid.Init(5.f, 8);
		Sphere.ApplyBulk(FVoxelVolumeBulkQuery(Query, Grid, FVector3d::ZeroVector, FIntVector(2), 10.f), Transform);
		for (const float Value : Grid)
		{
			EXPECT_EQ(Value, 5.f);
		}
	}
}
