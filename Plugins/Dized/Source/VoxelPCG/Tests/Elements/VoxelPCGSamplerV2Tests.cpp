// The sampler node on the scatter generators: points on a height layer with their turn, density,
// extent and surface-type attributes, the world origin, and the bounds and spacings it refuses.

#include "VoxelPCGSurfaceTestTypes.h"
#include "Elements/VoxelPCGSamplerV2.h"
#include "PCGPointData.h"
#include "Metadata/PCGMetadata.h"
#include "Surface/VoxelSurfaceType.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "UObject/Package.h"

namespace
{
	class VoxelPCGSamplerV2Test : public FVoxelPCGSurfaceTest
	{
	protected:
		UPCGVoxelSamplerV2Settings* Settings = nullptr;

		void SetUp() override
		{
			FVoxelPCGSurfaceTest::SetUp();
			Settings = New<UPCGVoxelSamplerV2Settings>();
			Settings->Layer = FVoxelStackLayer(Stack, Height);
			Settings->Looseness = 0.f;
			Settings->bTrackLayerChanges = false;
			// h = 100 + 0.25 x: inside the actor's 0..200 for x in [-400, 400].
			AddHeight([](const double X, double) { return 100. + 0.25 * X; }, FVoxelBox(FVector(-2000., -2000., -400.), FVector(2000., 2000., 600.)));
		}

		const UPCGPointData* OnlyPointData(const FRun& Result) const
		{
			EXPECT_TRUE(Result.Output.IsSet());
			if (!Result.Output || Result.Output->TaggedData.Num() != 1)
			{
				ADD_FAILURE() << "one point data expected";
				return nullptr;
			}
			EXPECT_EQ(Result.Output->TaggedData[0].Pin, FName("Out"));
			return Cast<UPCGPointData>(Result.Output->TaggedData[0].Data.Get());
		}
	};
}

// The stream: state * 196314165 + 907633515, the high 23 bits as the mantissa of [1, 2), minus 1.
TEST(VoxelPCGSamplerV2, DensityStreamKeepsItsValues)
{
	struct FCase
	{
		uint32 Seed;
		float Expected[3];
	};
	for (const FCase& Case : {FCase{0u, {0.2113248109817505f, 0.6149771213531494f, 0.957233190536499f}}, FCase{42u, {0.131058931350708f, 0.21076202392578125f, 0.5897196531295776f}}})
	{
		uint32 State = Case.Seed;
		for (const float Expected : Case.Expected)
		{
			EXPECT_EQ(FPCGVoxelSamplerV2Output::NextDensity(State), Expected) << Case.Seed;
		}
	}
}

TEST(VoxelPCGSamplerV2, TitleNamesTheLayerKind)
{
	UVoxelLayerStack* Stack = NewObject<UVoxelLayerStack>();
	UVoxelHeightLayer* Height = NewObject<UVoxelHeightLayer>(GetTransientPackage(), "Ground");
	UPCGVoxelSamplerV2Settings* Settings = NewObject<UPCGVoxelSamplerV2Settings>();
	Settings->Layer = FVoxelStackLayer(Stack, Height);
	EXPECT_EQ(Settings->GetAdditionalTitleInformation(), TEXT("2D (Ground)"));
	EXPECT_TRUE(Settings->UseSeed());
}

// On the grid without looseness: one point per lattice position whose height is inside the bounds,
// on the plane, Z along its normal, extent half a spacing, densities from the seed in point order;
// with a world origin the layer is read at the shifted bounds and the points shifted back.
TEST_F(VoxelPCGSamplerV2Test, PointsLieOnTheHeightLayer)
{
	Settings->DistanceBetweenPoints = 100.f;
	struct FCase
	{
		int32 Origin;
		int32 NumColumns;
		double MinX;
	};
	for (const FCase& Case : {FCase{0, 9, -400.}, FCase{1000, 5, -1000.}})
	{
		SCOPED_TRACE(Case.Origin);
		World->OriginLocation = FIntVector(Case.Origin, 0, 0);
		const FRun Result = Run(Settings);
		ASSERT_TRUE(Result.bFinished);
		const UPCGPointData* Data = OnlyPointData(Result);
		ASSERT_TRUE(Data);
		const TArray<FPCGPoint>& Points = Data->GetPoints();
		ASSERT_EQ(Points.Num(), Case.NumColumns * 21);
		const FVector Normal = FVector(-0.25, 0., 1.).GetSafeNormal();
		uint32 State = uint32(Result.Work->Seed);
		double MinX = 1e9;
		for (const FPCGPoint& Point : Points)
		{
			const FVector Location = Point.Transform.GetLocation();
			MinX = FMath::Min(MinX, Location.X);
			EXPECT_EQ(FMath::Fmod(Location.X, 100.), 0.);
			EXPECT_NEAR(Location.Z, 100. + 0.25 * (Location.X + Case.Origin), 1e-2);
			EXPECT_TRUE(Point.Transform.GetRotation().GetUpVector().Equals(Normal, 1e-3));
			EXPECT_EQ(Point.Transform.GetScale3D(), FVector::OneVector);
			EXPECT_EQ(Point.Density, FPCGVoxelSamplerV2Output::NextDensity(State));
			EXPECT_EQ(Point.BoundsMin, FVector(-50.));
			EXPECT_EQ(Point.BoundsMax, FVector(50.));
			EXPECT_EQ(Point.Steepness, 0.5f);
			EXPECT_NE(Point.MetadataEntry, PCGInvalidEntryKey);
		}
		EXPECT_EQ(MinX, Case.MinX);
		EXPECT_EQ(Data->ConstMetadata()->GetLocalItemCount(), Points.Num());
	}
}

// On a volume layer: one point per crossed cube, on the surface, Z out of the matter. The sphere
// floats above the height layer under the volume layer, out of the bounds.
TEST_F(VoxelPCGSamplerV2Test, PointsLieOnTheVolumeSurface)
{
	const FVector Center(0., 0., 1000.);
	AddSphere(Center, 300.);
	SetActorBounds(FBox(FVector(-500., -500., 600.), FVector(500., 500., 1400.)));
	Settings->Layer = FVoxelStackLayer(Stack, Volume);
	Settings->Looseness = 0.5f;
	Settings->DistanceBetweenPoints = 100.f;
	EXPECT_TRUE(Settings->GetAdditionalTitleInformation().StartsWith(TEXT("3D")));
	const FRun Result = Run(Settings);
	ASSERT_TRUE(Result.bFinished);
	const UPCGPointData* Data = OnlyPointData(Result);
	ASSERT_TRUE(Data);
	ASSERT_GT(Data->GetPoints().Num(), 100);
	for (const FPCGPoint& Point : Data->GetPoints())
	{
		const FVector Location = Point.Transform.GetLocation();
		EXPECT_NEAR(FVector::Distance(Location, Center), 300., 15.);
		EXPECT_GT(Point.Transform.GetRotation().GetUpVector() | (Location - Center).GetSafeNormal(), 0.9);
	}
}

// Every registered surface type has an attribute, 0 where no point carries it.
TEST_F(VoxelPCGSamplerV2Test, RegisteredSurfaceTypesAlwaysHaveAnAttribute)
{
	UVoxelSurfaceTypeAsset* Asset = NewObject<UVoxelSurfaceTypeAsset>(GetTransientPackage(), MakeUniqueObjectName(GetTransientPackage(), UVoxelSurfaceTypeAsset::StaticClass(), FName("Moss")));
	Asset->Guid = FGuid::NewGuid();
	const FVoxelSurfaceType Moss(Asset);
	const FRun Result = Run(Settings);
	ASSERT_TRUE(Result.bFinished);
	const UPCGPointData* Data = OnlyPointData(Result);
	ASSERT_TRUE(Data);
	ASSERT_GT(Data->GetPoints().Num(), 0);
	EXPECT_TRUE(Data->ConstMetadata()->HasAttribute(Moss.GetFName()));
}

// What gives an empty point data (the grid check, reported) and what gives no output at all.
TEST_F(VoxelPCGSamplerV2Test, RefusedBoundsAndSpacings)
{
	struct FCase
	{
		const char* Name;
		bool bUnbounded;
		bool bShape;
		FBox Shape;
		float D;
	};
	for (const FCase& Case : {
		FCase{"unbounded", true, false, FBox(), 100.f},
		FCase{"zero spacing", false, false, FBox(), 0.f},
		FCase{"no multiple inside", false, true, FBox(FVector(10., -500., 0.), FVector(90., 500., 100.)), 100.f},
	})
	{
		SCOPED_TRACE(Case.Name);
		Settings->bUnbounded = Case.bUnbounded;
		Settings->DistanceBetweenPoints = Case.D;
		const FRun Prepared = Run(Settings, Case.bShape ? Shape(Case.Shape) : FPCGDataCollection(), true);
		ASSERT_TRUE(Prepared.Work.IsValid());
		const UPCGPointData* Data = OnlyPointData(Prepared);
		ASSERT_TRUE(Data);
		Messages.Reset();
		// On this thread, so that its report reaches the test.
		EXPECT_FALSE(static_cast<const FPCGVoxelSamplerV2Output&>(*Prepared.Work).GeneratePoints(true).IsValid());
		ASSERT_EQ(Messages.Num(), 1);
		EXPECT_EQ(Messages[0], FString(TEXT("Invalid distance between points: ")) + FString::SanitizeFloat(Case.D));
		EXPECT_EQ(Data->GetPoints().Num(), 0);
	}

	// Unbounded with a shape: the shape within the component's bounds, as if bounded.
	Settings->bUnbounded = true;
	Settings->DistanceBetweenPoints = 100.f;
	const FRun WithShape = Run(Settings, Shape(FBox(FVector(0., 0., 0.), FVector(5000., 5000., 5000.))));
	ASSERT_TRUE(WithShape.bFinished);
	const UPCGPointData* Data = OnlyPointData(WithShape);
	ASSERT_TRUE(Data);
	EXPECT_EQ(Data->GetPoints().Num(), 5 * 11) << "x 0 to 400, y 0 to 1000";

	const FRun Outside = Run(Settings, Shape(FBox(FVector(2000., 0., 0.), FVector(3000., 10., 10.))), true);
	EXPECT_FALSE(Outside.Work.IsValid());
	EXPECT_EQ(Outside.Output->TaggedData.Num(), 0);

	Messages.Reset();
	Settings->Layer = FVoxelStackLayer(Stack, New<UVoxelHeightLayer>());
	EXPECT_FALSE(Run(Settings, {}, true).Work.IsValid());
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].StartsWith(TEXT("Invalid layer")));
}
