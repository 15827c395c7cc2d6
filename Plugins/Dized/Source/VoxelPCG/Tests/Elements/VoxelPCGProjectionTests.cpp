// The projection node: points put on a height layer or walked onto a volume layer's surface, what
// becomes of those that find none, their rotation, their attributes, and which inputs leave.

#include "VoxelPCGLayerTestTypes.h"
#include "Elements/VoxelPCGProjection.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Startup/DizedCustomVersions.h"

namespace
{
	using VoxelPCGProjectionTest = FVoxelPCGLayerTest;

	UPCGVoxelProjectionSettings* MakeSettings(const FVoxelStackLayer& Layer)
	{
		UPCGVoxelProjectionSettings* Settings = NewObject<UPCGVoxelProjectionSettings>();
		Settings->Layer = Layer;
		return Settings;
	}

	void ExpectNear(const FVector& Actual, const FVector& Expected, const double Tolerance, const FString& What)
	{
		EXPECT_NEAR(Actual.X, Expected.X, Tolerance) << TCHAR_TO_UTF8(*What);
		EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance) << TCHAR_TO_UTF8(*What);
		EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance) << TCHAR_TO_UTF8(*What);
	}
}

TEST(VoxelPCGProjectionSettings, DefaultsPinsAndUpgrade)
{
	const UPCGVoxelProjectionSettings* Defaults = GetDefault<UPCGVoxelProjectionSettings>();
	EXPECT_EQ(Defaults->KillDistance, 1000.f);
	EXPECT_FALSE(Defaults->bUpdateRotation);
	EXPECT_TRUE(Defaults->bForceDirection);
	EXPECT_EQ(Defaults->MaxSteps, 10);
	EXPECT_EQ(Defaults->Tolerance, 10.f);
	EXPECT_EQ(Defaults->Speed, 0.8f);
	EXPECT_EQ(Defaults->GradientStep, 100.f);
	EXPECT_FALSE(Defaults->bDebugSteps);
	EXPECT_FALSE(Defaults->bQuerySurfaceTypes);
	EXPECT_TRUE(Defaults->bResolveSmartSurfaceTypes);
	const TArray<FPCGPinProperties> Inputs = Defaults->InputPinProperties();
	ASSERT_EQ(Inputs.Num(), 1);
	EXPECT_EQ(Inputs[0].Label, FName("In"));
	EXPECT_EQ(Inputs[0].PinStatus, EPCGPinStatus::Required);
	ASSERT_EQ(Defaults->OutputPinProperties().Num(), 1);
	EXPECT_EQ(Defaults->OutputPinProperties()[0].Label, FName("Out"));

	// Saved up to "RedizEziderVer" 7: no smart surface resolution, whatever was saved.
	for (const int32 Version : {7, 8})
	{
		UPCGVoxelProjectionSettings* Saved = NewObject<UPCGVoxelProjectionSettings>();
		Saved->MaxSteps = 3;
		TArray<uint8> Bytes;
		{
			FMemoryWriter Memory(Bytes);
			FObjectAndNameAsStringProxyArchive Writer(Memory, false);
			Saved->Serialize(Writer);
		}
		UPCGVoxelProjectionSettings* Loaded = NewObject<UPCGVoxelProjectionSettings>();
		FMemoryReader Memory(Bytes);
		FObjectAndNameAsStringProxyArchive Reader(Memory, true);
		Memory.SetCustomVersion(FDizedCustomVersion::GUID, Version, TEXT("RedizEziderVer"));
		Reader.SetCustomVersion(FDizedCustomVersion::GUID, Version, TEXT("RedizEziderVer"));
		Loaded->Serialize(Reader);
		EXPECT_EQ(Loaded->MaxSteps, 3) << Version;
		EXPECT_EQ(Loaded->bResolveSmartSurfaceTypes, Version > 7) << Version;
	}
}

// The Z axis follows the normal and the X axis stays as close to the point's as it can; an X
// axis along the normal is replaced by Z, or by X for a normal along Z.
TEST(VoxelPCGProjectionRotation, ZAxisFollowsTheNormal)
{
	struct FCase
	{
		FQuat Rotation;
		FVector Normal;
		FVector ExpectedX;
	};
	const FCase Cases[] = {
		{FQuat::Identity, FVector(0, 0, 1), FVector(1, 0, 0)},
		{FQuat::Identity, FVector(0, 0, 2), FVector(1, 0, 0)},
		{FQuat::Identity, FVector(1, 0, 0), FVector(0, 0, 1)},
		{FQuat::Identity, FVector(0, 1, 0), FVector(1, 0, 0)},
		{FQuat(FVector::UnitY(), -UE_DOUBLE_HALF_PI), FVector(0, 0, 1), FVector(1, 0, 0)},
		{FQuat::Identity, FVector(-0.25, 0, 1).GetSafeNormal(), FVector(1, 0, 0.25).GetSafeNormal()},
	};
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Cases)); Index++)
	{
		const FCase& Case = Cases[Index];
		const FQuat Result = FPCGVoxelProjectionOutput::AlignRotation(Case.Rotation, Case.Normal);
		ExpectNear(Result.RotateVector(FVector::UnitZ()), Case.Normal.GetSafeNormal(), 1e-6, FString::Printf(TEXT("Z %d"), Index));
		ExpectNear(Result.RotateVector(FVector::UnitX()), Case.ExpectedX, 1e-6, FString::Printf(TEXT("X %d"), Index));
	}
}

// Each point takes the height at its X and Y; off the layer it keeps its place with density 0.
// The walking parameters of a volume layer change nothing here.
TEST_F(VoxelPCGProjectionTest, HeightLayerPutsPointsOnTheSurface)
{
	const TArray<FVector> Positions = {FVector(-400, 0, 5000), FVector(0, 300, -20), FVector(400, -300, 0), FVector(1500, 0, 77)};
	for (const bool bOddWalk : {false, true})
	{
		UPCGVoxelProjectionSettings* Settings = MakeSettings(HeightLayer());
		Settings->bUpdateRotation = true;
		if (bOddWalk)
		{
			Settings->MaxSteps = 0;
			Settings->KillDistance = 0.f;
			Settings->Tolerance = 0.f;
			Settings->bForceDirection = false;
		}
		const FPCGDataCollection Out = Run(Settings, {Input(MakePoints(Positions))});
		ASSERT_EQ(Out.TaggedData.Num(), 1);
		const TArray<FPCGPoint>& Points = PointsOf(Out.TaggedData[0])->GetPoints();
		ASSERT_EQ(Points.Num(), 4);
		for (int32 Index = 0; Index < 3; Index++)
		{
			const FVector Expected(Positions[Index].X, Positions[Index].Y, 100. + 0.25 * Positions[Index].X);
			ExpectNear(Points[Index].Transform.GetLocation(), Expected, 1e-3, FString::Printf(TEXT("point %d"), Index));
			EXPECT_EQ(Points[Index].Density, 1.f);
			ExpectNear(Points[Index].Transform.GetRotation().RotateVector(FVector::UnitZ()), FVector(-0.25, 0, 1).GetSafeNormal(), 1e-5, TEXT("normal"));
			EXPECT_EQ(Points[Index].MetadataEntry, Index) << "no attributes asked: entries kept";
		}
		EXPECT_EQ(Points[3].Transform.GetLocation(), Positions[3]);
		EXPECT_EQ(Points[3].Density, 0.f);
		EXPECT_TRUE(Points[3].Transform.GetRotation().Equals(FQuat::Identity));
	}
}

// A walk down a sphere's distance field along each point's up axis: it ends within Tolerance;
// no data means density 0; the last step keeps what is within KillDistance where it is.
TEST_F(VoxelPCGProjectionTest, VolumeLayerWalksOntoTheSurface)
{
	struct FCase
	{
		const char* Name;
		int32 MaxSteps;
		float KillDistance;
		bool bForceDirection;
		FVector Start;
		FVector Expected;
		double Tolerance;
		float Density;
	};
	const FCase Cases[] = {
		{"converges", 10, 1000.f, true, FVector(0, 0, 800), FVector(0, 0, 500), 10., 1.f},
		{"down the gradient", 10, 1000.f, false, FVector(600, 0, 0), FVector(500, 0, 0), 10., 1.f},
		{"already there", 10, 1000.f, true, FVector(0, 0, 505), FVector(0, 0, 505), 0., 1.f},
		{"no data", 10, 1000.f, true, FVector(0, 0, 3000), FVector(0, 0, 3000), 0., 0.f},
		{"no steps", 0, 1000.f, true, FVector(0, 0, 900), FVector(0, 0, 900), 0., 1.f},
		{"one step, near", 1, 1000.f, true, FVector(0, 0, 900), FVector(0, 0, 900), 0., 1.f},
		{"one step, far", 1, 100.f, true, FVector(0, 0, 900), FVector(0, 0, 900), 0., 0.f},
		// A flat field at the centre: the forced walk still moves along up by a quarter.
		{"flat, forced", 2, 1000.f, true, FVector(0, 0, 0), FVector(0, 0, 100), 1e-3, 1.f},
		{"flat, free", 2, 1000.f, false, FVector(0, 0, 0), FVector(0, 0, 0), 0., 1.f},
	};
	// Drawing the steps changes nothing of the walk.
	for (const bool bDebugSteps : {false, true})
	{
		for (const FCase& Case : Cases)
		{
			UPCGVoxelProjectionSettings* Settings = MakeSettings(VolumeLayer());
			Settings->MaxSteps = Case.MaxSteps;
			Settings->KillDistance = Case.KillDistance;
			Settings->bForceDirection = Case.bForceDirection;
			Settings->bDebugSteps = bDebugSteps;
			const FPCGDataCollection Out = Run(Settings, {Input(MakePoints({Case.Start}))});
			ASSERT_EQ(Out.TaggedData.Num(), 1) << Case.Name;
			const FPCGPoint& Point = PointsOf(Out.TaggedData[0])->GetPoints()[0];
			ExpectNear(Point.Transform.GetLocation(), Case.Expected, Case.Tolerance, Case.Name);
			EXPECT_EQ(Point.Density, Case.Density) << Case.Name;
		}
	}
}

// Surface weights and metadata values at the projected points, named exactly like the type and
// the channel; every registered type has its attribute.
TEST_F(VoxelPCGProjectionTest, WritesSurfaceWeightsAndMetadataWithoutSuffix)
{
	UPCGVoxelProjectionSettings* Settings = MakeSettings(VolumeLayer());
	Settings->bQuerySurfaceTypes = true;
	Settings->bUpdateRotation = true;
	Settings->NewMetadatasToQuery = {nullptr, Wetness, Wetness};
	const FPCGDataCollection Out = Run(Settings, {Input(MakePoints({FVector(0, 0, 800), FVector(5000, 0, 3000)}))});
	ASSERT_EQ(Out.TaggedData.Num(), 1);
	const UPCGPointData& Data = *PointsOf(Out.TaggedData[0]);
	ASSERT_EQ(Data.GetPoints().Num(), 2);
	EXPECT_FLOAT_EQ(ReadAttribute<float>(Data, Attribute(Grass), 0), 1.f);
	EXPECT_FLOAT_EQ(ReadAttribute<float>(Data, Attribute(Grass), 1), 0.f);
	EXPECT_FLOAT_EQ(ReadAttribute<float>(Data, Attribute(Unused), 0), 0.f);
	EXPECT_FLOAT_EQ(ReadAttribute<float>(Data, Attribute(Wetness), 0), VoxelPCGLayerTest::MetadataValue);
	EXPECT_FLOAT_EQ(ReadAttribute<float>(Data, Attribute(Wetness), 1), Wetness->DefaultValue);
	ExpectNear(Data.GetPoints()[0].Transform.GetRotation().RotateVector(FVector::UnitZ()), FVector(0, 0, 1), 1e-3, TEXT("normal"));
}

// Point data given twice leaves twice, both projected; other data and other pins do not leave.
TEST_F(VoxelPCGProjectionTest, EveryDuplicateOfARepeatedInputIsProjected)
{
	UPCGPointData* In = MakePoints({FVector(-400, 0, 0), FVector(400, 0, 0)});
	const FPCGDataCollection Out = Run(MakeSettings(HeightLayer()), {Input(In), Input(NewObject<UPCGVolumeData>()), Input(In), Input(MakePoints({FVector::ZeroVector}), "Other")});
	ASSERT_EQ(Out.TaggedData.Num(), 2);
	EXPECT_NE(Out.TaggedData[0].Data, Out.TaggedData[1].Data);
	for (const FPCGTaggedData& Tagged : Out.TaggedData)
	{
		EXPECT_EQ(Tagged.Pin, FName("Out"));
		const TArray<FPCGPoint>& Points = PointsOf(Tagged)->GetPoints();
		ASSERT_EQ(Points.Num(), 2);
		EXPECT_NEAR(Points[0].Transform.GetLocation().Z, 0., 1e-3);
		EXPECT_NEAR(Points[1].Transform.GetLocation().Z, 200., 1e-3);
	}
	EXPECT_EQ(In->GetPoints()[1].Transform.GetLocation().Z, 0.) << "the input is left as it was";
	EXPECT_EQ(Run(MakeSettings(HeightLayer()), {}).TaggedData.Num(), 0);
}

// The layer is read at the point plus the world's origin, and the point is put back without it.
TEST_F(VoxelPCGProjectionTest, ProjectsThroughTheWorldOriginOffset)
{
	World->OriginLocation = FIntVector(100, 0, 50);
	for (const bool bVolume : {false, true})
	{
		const FPCGDataCollection Out = Run(MakeSettings(bVolume ? VolumeLayer() : HeightLayer()), {Input(MakePoints({FVector(-100, 0, 700)}))});
		ASSERT_EQ(Out.TaggedData.Num(), 1);
		const FVector Location = PointsOf(Out.TaggedData[0])->GetPoints()[0].Transform.GetLocation();
		EXPECT_EQ(Location.X, -100.) << bVolume;
		if (bVolume)
		{
			// The sphere's surface at (0, 0, 500) in the layer, (0, 0, 450) here.
			EXPECT_NEAR(Location.Z, 450., 10.);
		}
		else
		{
			EXPECT_NEAR(Location.Z, 100. - 50., 1e-3);
		}
	}
}
