// Contour lines of a height layer: the marching squares under them, where the lines are placed
// and what they carry, and the settings refused before anything is sampled.

#include "VoxelPCGSurfaceTestTypes.h"
#include "Elements/VoxelPCGElevationIsolines.h"
#include "Helpers/PCGMarchingSquares.h"
#include "PCGPointData.h"
#include "PCGSplineData.h"
#include "HAL/PlatformMemory.h"

#include <limits>

namespace
{
	TArray<double> Grid(const int32 SizeX, const int32 SizeY, TFunctionRef<double(int32, int32)> Value)
	{
		TArray<double> Values;
		for (int32 X = 0; X < SizeX; X++)
		{
			for (int32 Y = 0; Y < SizeY; Y++)
			{
				Values.Add(Value(X, Y));
			}
		}
		return Values;
	}

	class VoxelPCGIsolineTest : public FVoxelPCGSurfaceTest
	{
	protected:
		UPCGVoxelElevationIsolines* Settings = nullptr;

		void SetUp() override
		{
			FVoxelPCGSurfaceTest::SetUp();
			Settings = New<UPCGVoxelElevationIsolines>();
			Settings->Layer = FVoxelStackHeightLayer(Stack, Height);
			Settings->bTrackLayerChanges = false;
		}
		void TearDown() override
		{
			FPlatformMemory::ClearAvailablePhysicalOverride();
			FVoxelPCGSurfaceTest::TearDown();
		}

		// h = x everywhere the tests look.
		void AddRamp() const
		{
			AddHeight([](const double X, double) { return X; }, FVoxelBox(FVector(-5000., -5000., -5000.), FVector(5000., 5000., 5000.)));
		}
	};
}

// A ramp crosses each row once: an open line through every row; a bump gives one closed loop
// listing each crossing once; a NaN corner removes its cell; a grid of one row has no cells.
TEST(VoxelPCGIsolineMarchingSquares, TracesOpenAndClosedLines)
{
	{
		const TArray<PCGMarchingSquares::FIsoline> Lines = PCGMarchingSquares::ExtractIsolines(Grid(4, 5, [](const int32 X, int32) { return double(X); }), 4, 5, 1.5, 1);
		ASSERT_EQ(Lines.Num(), 1);
		EXPECT_FALSE(Lines[0].bClosed);
		ASSERT_EQ(Lines[0].Points.Num(), 5);
		for (int32 Index = 0; Index < 5; Index++)
		{
			EXPECT_EQ(Lines[0].Points[Index].X, 1.5);
			EXPECT_EQ(Lines[0].Points[Index].Y, double(Index)) << "in order along the line";
		}
	}
	{
		const TArray<PCGMarchingSquares::FIsoline> Lines = PCGMarchingSquares::ExtractIsolines(Grid(5, 5, [](const int32 X, const int32 Y) { return X == 2 && Y == 2 ? 4.0 : 0.0; }), 5, 5, 1.0, 1);
		ASSERT_EQ(Lines.Num(), 1);
		EXPECT_TRUE(Lines[0].bClosed);
		ASSERT_EQ(Lines[0].Points.Num(), 4);
		for (int32 Index = 1; Index < 4; Index++)
		{
			EXPECT_NE(Lines[0].Points[Index], Lines[0].Points[0]) << "each crossing once";
		}
		for (const FVector2D& Point : Lines[0].Points)
		{
			EXPECT_DOUBLE_EQ(FVector2D::Distance(Point, FVector2D(2, 2)), 0.75);
		}
		EXPECT_EQ(PCGMarchingSquares::ExtractIsolines(Grid(5, 5, [](const int32 X, const int32 Y) { return X == 2 && Y == 2 ? 4.0 : 0.0; }), 5, 5, 1.0, 5).Num(), 0) << "shorter than asked";
	}
	{
		// Saddle: above at (0, 0) and (1, 1); the centre decides whether they join.
		for (const double Centre : {0.0, 1.0})
		{
			const TArray<double> Values = {Centre + 1.0, 0.0, 0.0, Centre + 1.0};
			const TArray<PCGMarchingSquares::FIsoline> Lines = PCGMarchingSquares::ExtractIsolines(Values, 2, 2, 0.75, 1);
			ASSERT_EQ(Lines.Num(), 2) << Centre;
			const bool bJoined = Centre == 1.0;
			for (const PCGMarchingSquares::FIsoline& Line : Lines)
			{
				ASSERT_EQ(Line.Points.Num(), 2);
				// Joined: the lines cut off the below corners (1, 0) and (0, 1).
				const FVector2D Mid = (Line.Points[0] + Line.Points[1]) / 2;
				const bool bNearBelowCorner = FVector2D::Distance(Mid, FVector2D(1, 0)) < 0.5 || FVector2D::Distance(Mid, FVector2D(0, 1)) < 0.5;
				EXPECT_EQ(bNearBelowCorner, bJoined) << Centre;
			}
		}
	}
	{
		TArray<double> Values = Grid(3, 3, [](const int32 X, int32) { return double(X); });
		Values[0] = std::numeric_limits<double>::quiet_NaN();
		const TArray<PCGMarchingSquares::FIsoline> Lines = PCGMarchingSquares::ExtractIsolines(Values, 3, 3, 0.5, 1);
		ASSERT_EQ(Lines.Num(), 1);
		EXPECT_EQ(Lines[0].Points.Num(), 2) << "the cell at (0, 0) is skipped";
	}
	EXPECT_EQ(PCGMarchingSquares::ExtractIsolines(Grid(1, 5, [](int32, const int32 Y) { return double(Y); }), 1, 5, 1.5, 1).Num(), 0);
	EXPECT_EQ(PCGMarchingSquares::ExtractIsolines(Grid(3, 3, [](int32, int32) { return 0.0; }), 3, 4, 0.0, 1).Num(), 0) << "count mismatch";
}

// Defaults 0 to 1000 by 100: elevations 0 to 900, each a line of the ramp at x = E where the
// heights were sampled (the bounds start between grid vertices), with the world origin added to
// the sampled positions only; tags name the elevation's index.
TEST_F(VoxelPCGIsolineTest, DefaultElevationsLieWhereTheHeightsWereSampled)
{
	AddRamp();
	SetActorBounds(FBox(FVector(-1250., -1030., 0.), FVector(1000., 1000., 200.)));
	Settings->bAddTagOnOutputForSameElevation = true;
	for (const int32 Origin : {0, 1000})
	{
		SCOPED_TRACE(Origin);
		World->OriginLocation = FIntVector(Origin, 0, 0);
		const FRun Result = Run(Settings);
		ASSERT_TRUE(Result.bFinished);
		const TArray<FPCGTaggedData>& Data = Result.Output->TaggedData;
		ASSERT_EQ(Data.Num(), 10);
		for (int32 Index = 0; Index < Data.Num(); Index++)
		{
			const double E = 100. * Index;
			EXPECT_EQ(Data[Index].Pin, FName("Out"));
			EXPECT_TRUE(Data[Index].Tags.Contains(FString::Printf(TEXT("ElevationIdx_%d"), Index)));
			const UPCGPointData* Points = Cast<UPCGPointData>(Data[Index].Data.Get());
			ASSERT_TRUE(Points);
			ASSERT_EQ(Points->GetPoints().Num(), 21) << "rows -1000 to 1000";
			for (const FPCGPoint& Point : Points->GetPoints())
			{
				EXPECT_NEAR(Point.Transform.GetLocation().X, E - Origin, 1e-3);
				EXPECT_EQ(Point.Transform.GetLocation().Z, E);
				EXPECT_TRUE(Point.Transform.GetRotation().Equals(FQuat::Identity));
				EXPECT_EQ(Point.BoundsMax, FVector(50., 50., 0.5));
				EXPECT_NE(Point.MetadataEntry, PCGInvalidEntryKey);
			}
			EXPECT_NEAR(Points->GetPoints()[0].Transform.GetLocation().Y, -1000., 1e-3);
		}
		EXPECT_TRUE(Data[3].Tags.Contains(TEXT("ElevationIdx_3")));
	}
}

// Spline lines lie at z 0 and are lifted by the data's transform; with the normal projected the
// points turn their Z axis to the surface normal.
TEST_F(VoxelPCGIsolineTest, SplinesAndNormals)
{
	AddRamp();
	Settings->ElevationStart = 200.f;
	Settings->ElevationEnd = 300.f;
	Settings->bOutputAsSpline = true;
	Settings->bLinearSpline = true;
	Settings->bProjectSurfaceNormal = true;
	const FRun Result = Run(Settings);
	ASSERT_TRUE(Result.bFinished);
	ASSERT_EQ(Result.Output->TaggedData.Num(), 1);
	const UPCGSplineData* Spline = Cast<UPCGSplineData>(Result.Output->TaggedData[0].Data.Get());
	ASSERT_TRUE(Spline);
	EXPECT_EQ(Spline->GetTransform().GetLocation(), FVector(0., 0., 200.));
	EXPECT_FALSE(Spline->IsClosed());
	ASSERT_EQ(Spline->GetSplinePoints().Num(), 21);
	const FVector Normal = FVector(-1., 0., 1.).GetSafeNormal();
	for (int32 Index = 0; Index < Spline->GetSplinePoints().Num(); Index++)
	{
		const FSplinePoint& Point = Spline->GetSplinePoints()[Index];
		EXPECT_EQ(Point.InputKey, float(Index));
		EXPECT_EQ(Point.Type, ESplinePointType::Linear);
		EXPECT_EQ(Point.Position.Z, 0.);
		EXPECT_NEAR(Point.Position.X, 200., 1e-3);
		EXPECT_TRUE(Point.Rotation.Quaternion().GetUpVector().Equals(Normal, 1e-3)) << Index;
	}
	EXPECT_EQ(Spline->GetDataType(), EPCGDataType::Spline);
	EXPECT_EQ(Settings->OutputPinProperties()[0].AllowedTypes, EPCGDataType::Spline);
}

// A cone closes on itself: every closed line is listed without its first point again, and no two
// neighbours are closer than half a cell.
TEST_F(VoxelPCGIsolineTest, ClosedLinesCloseWithoutADuplicate)
{
	AddHeight([](const double X, const double Y) { return 700. - FMath::Sqrt(X * X + Y * Y); }, FVoxelBox(FVector(-5000.), FVector(5000.)));
	Settings->ElevationIncrement = 250.f;
	const FRun Result = Run(Settings);
	ASSERT_TRUE(Result.bFinished);
	ASSERT_EQ(Result.Output->TaggedData.Num(), 3) << "0, 250 and 500";
	for (const FPCGTaggedData& Data : Result.Output->TaggedData)
	{
		const TArray<FPCGPoint>& Points = Cast<UPCGPointData>(Data.Data.Get())->GetPoints();
		ASSERT_GE(Points.Num(), 3);
		for (int32 Index = 0; Index < Points.Num(); Index++)
		{
			const FVector A = Points[Index].Transform.GetLocation();
			const FVector B = Points[(Index + 1) % Points.Num()].Transform.GetLocation();
			EXPECT_GE(FVector::DistSquared(A, B), 625.) << Index << " of " << Points.Num();
			const double Radius = FVector2D(A.X, A.Y).Size();
			EXPECT_NEAR(Radius, 700. - A.Z, 30.);
		}
	}
}

// What is refused: a vanishing, negative or tiny increment and too many elevations (reported),
// a start past the end or bounds outside the component (silently); a start at the end gives no
// lines; the layer must be one of its stack.
TEST_F(VoxelPCGIsolineTest, SettingsThatWouldNotEndAreRefused)
{
	AddRamp();
	struct FCase
	{
		const char* Name;
		float Start;
		float End;
		float Increment;
		const TCHAR* Message;
		bool bOutput;
	};
	for (const FCase& Case : {
		FCase{"negative increment", 0.f, 1000.f, -100.f, TEXT("Invalid elevation increment: -100.0"), false},
		FCase{"zero increment", 0.f, 1000.f, 0.f, TEXT("Invalid elevation increment: 0.0"), false},
		FCase{"increment of 1e-8", 0.f, 1000.f, 1e-8f, nullptr, false},
		FCase{"tiny increment", 0.f, 1000.f, 1e-6f, TEXT("Too many elevations: more than 10000"), false},
		FCase{"10001 elevations", 0.f, 10001.f, 1.f, TEXT("Too many elevations: more than 10000"), false},
		FCase{"10000 elevations", 0.f, 10000.f, 1.f, nullptr, true},
		FCase{"start past the end", 500.f, 100.f, 100.f, nullptr, false},
		FCase{"start at the end", 100.f, 100.f, 100.f, nullptr, true},
	})
	{
		SCOPED_TRACE(Case.Name);
		Messages.Reset();
		Settings->ElevationStart = Case.Start;
		Settings->ElevationEnd = Case.End;
		Settings->ElevationIncrement = Case.Increment;
		const FRun Result = Run(Settings, {}, true);
		EXPECT_EQ(Result.Work.IsValid(), Case.bOutput);
		if (Case.Message)
		{
			ASSERT_EQ(Messages.Num(), 1);
			EXPECT_TRUE(Messages[0].StartsWith(Case.Message)) << TCHAR_TO_UTF8(*Messages[0]);
		}
		else if (!Case.bOutput)
		{
			EXPECT_TRUE(Messages.Num() <= 1);
		}
	}
	EXPECT_EQ(UPCGVoxelElevationIsolines::CountElevations(0.f, 1000.f, 100.f), 10);
	EXPECT_EQ(UPCGVoxelElevationIsolines::CountElevations(100.f, 100.f, 100.f), 0);

	Settings->ElevationStart = 100.f;
	Settings->ElevationEnd = 100.f;
	Settings->ElevationIncrement = 100.f;
	const FRun Empty = Run(Settings);
	ASSERT_TRUE(Empty.bFinished);
	EXPECT_EQ(Empty.Output->TaggedData.Num(), 0);

	Settings->ElevationEnd = 1000.f;
	EXPECT_FALSE(Run(Settings, Shape(FBox(FVector(2000., 0., 0.), FVector(3000., 10., 10.))), true).Work.IsValid()) << "no overlap";

	Messages.Reset();
	Settings->Layer = FVoxelStackHeightLayer(Stack, New<UVoxelHeightLayer>());
	EXPECT_FALSE(Run(Settings, {}, true).Work.IsValid());
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].StartsWith(TEXT("Invalid layer")));
}

// The grid is checked before anything is sampled: no vertex on an axis, and a grid whose buffers
// would not fit in the available memory (the sum of squares alone admits ~1e9 vertices).
TEST_F(VoxelPCGIsolineTest, GridsThatDoNotFitAreRefused)
{
	AddRamp();
	struct FCase
	{
		const char* Name;
		FBox Shape;
		float Resolution;
		uint64 Available;
		const TCHAR* Message;
	};
	for (const FCase& Case : {
		FCase{"no vertex on X", FBox(FVector(10., -500., 0.), FVector(90., 500., 100.)), 100.f, 0, TEXT("Invalid resolution: 100.0")},
		FCase{"zero resolution", FBox(FVector(-500., -500., 0.), FVector(500., 500., 100.)), 0.f, 0, TEXT("Invalid resolution: 0.0")},
		FCase{"sum of squares", FBox(FVector(-1000., -1000., 0.), FVector(1000., 1000., 100.)), 0.02f, 0, TEXT("Invalid cell size: overflow: ")},
		FCase{"past the memory", FBox(FVector(-1000., -1000., 0.), FVector(1000., 1000., 100.)), 100.f, 1000, TEXT("Invalid cell size: a grid of 441 vertices does not fit in the available memory")},
	})
	{
		SCOPED_TRACE(Case.Name);
		if (Case.Available)
		{
			FPlatformMemory::SetAvailablePhysicalOverride(Case.Available);
		}
		Settings->Resolution = Case.Resolution;
		const FRun Prepared = Run(Settings, Shape(Case.Shape), true);
		ASSERT_TRUE(Prepared.Work.IsValid());
		Messages.Reset();
		// On this thread, so that its report reaches the test.
		const FVoxelFuture Future = static_cast<const FPCGVoxelElevationIsolinesOutput&>(*Prepared.Work).ComputeIsolines();
		EXPECT_FALSE(Future.IsValid());
		ASSERT_EQ(Messages.Num(), 1);
		EXPECT_TRUE(Messages[0].StartsWith(Case.Message)) << TCHAR_TO_UTF8(*Messages[0]);
		FPlatformMemory::ClearAvailablePhysicalOverride();
	}
	EXPECT_EQ(UPCGVoxelElevationIsolines::GetGridBytes(1000, false), 36000u);
}

// A grid of one column has no cells: no lines, and nothing to report.
TEST_F(VoxelPCGIsolineTest, OneColumnGivesNoLines)
{
	AddRamp();
	const FRun Result = Run(Settings, Shape(FBox(FVector(50., -500., 0.), FVector(150., 500., 100.))));
	ASSERT_TRUE(Result.bFinished);
	EXPECT_EQ(Result.Output->TaggedData.Num(), 0);
	EXPECT_EQ(Messages.Num(), 0);
}
