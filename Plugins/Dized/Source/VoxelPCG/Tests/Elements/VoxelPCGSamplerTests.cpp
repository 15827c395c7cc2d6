// The voxel sampler: its cell grid and draws, height and volume generation, the distance grid's
// surface points, and the checks that refuse a grid before anything is allocated.

#include "Elements/VoxelPCGSampler.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Elements/VoxelPCGWaitForVoxelWorld.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/PlatformMemory.h"
#include "HAL/PlatformTime.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Messages/VoxelMessage.h"
#include "Mesher/VoxelRegularCellTriangulation.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGNode.h"
#include "PCGPointData.h"
#include "Scatter/VoxelVolumePointGeneration.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Stamps/VoxelTestShapeStamps.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Tasks/VoxelTaskContext.h"

#include <bit>
#include <gtest/gtest.h>

namespace
{
	class VoxelPCGSamplerTest : public ::testing::Test
	{
	protected:
		UWorld* World = nullptr;
		UVoxelHeightLayer* Height = nullptr;
		UVoxelVolumeLayer* Volume = nullptr;
		UVoxelLayerStack* Stack = nullptr;

		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Height = NewObject<UVoxelHeightLayer>();
			Volume = NewObject<UVoxelVolumeLayer>();
			Stack = NewObject<UVoxelLayerStack>();
			Stack->HeightLayers.Reset();
			Stack->VolumeLayers.Reset();
			Stack->HeightLayers.Add(Height);
			Stack->VolumeLayers.Add(Volume);
			Stack->MaxDistance = 100000.f;
		}
		void TearDown() override
		{
			FPlatformMemory::ClearAvailablePhysicalOverride();
			FVoxelStampTreeTaskQueue::Drain();
			World->DestroyWorld(false);
			for (UObject* Object : {static_cast<UObject*>(Height), static_cast<UObject*>(Volume), static_cast<UObject*>(Stack)})
			{
				Object->MarkAsGarbage();
			}
			FVoxelTaskContext::FlushGameThreadTasks();
		}

		template <typename RuntimeType>
		TSharedRef<RuntimeType> Register(const TSharedRef<RuntimeType>& Runtime) const
		{
			FVoxelStampManager::Get(*World).Register(Runtime);
			return Runtime;
		}

		// An output as the frame would make it, over the world's current layers.
		TSharedRef<FPCGVoxelSamplerOutput> MakeOutput(UVoxelLayer* Layer, const FVoxelBox& Bounds, const float CellSize, const float PointsPerSquaredMeter, const float Looseness) const
		{
			const TSharedRef<FPCGVoxelSamplerOutput> Output = MakeShared<FPCGVoxelSamplerOutput>();
			Output->DependencyCollector = MakeShared<FVoxelDependencyCollector>(TEXT("VoxelPCGSamplerTest"));
			Output->Seed = 0;
			Output->Layers = FVoxelLayers::Get(World);
			Output->SurfaceTypeTable = FVoxelSurfaceTypeTable::Get();
			Output->Bounds = Bounds;
			Output->Layer = FVoxelWeakStackLayer(FVoxelStackLayer(Stack, Layer));
			Output->CellSize = CellSize;
			Output->PointsPerSquaredMeter = PointsPerSquaredMeter;
			Output->Looseness = Looseness;
			UPCGPointData* Data = NewObject<UPCGPointData>();
			Data->InitializeMetadata();
			Output->PointData = FVoxelObjectPtr(Data);
			return Output;
		}

		// Runs the output as the frame does and waits (on the condition, capped) for its write-back.
		static const TArray<FPCGPoint>& RunOutput(const FPCGVoxelSamplerOutput& Output)
		{
			const FVoxelFuture Future = Output.Run();
			const double Deadline = FPlatformTime::Seconds() + 60.;
			while (!Future.IsComplete() && FPlatformTime::Seconds() < Deadline)
			{
				FVoxelTaskContext::FlushGameThreadTasks();
				FPlatformProcess::Sleep(0.001f);
			}
			EXPECT_TRUE(Future.IsComplete());
			return CastChecked<UPCGPointData>(Output.PointData.Resolve())->GetPoints();
		}
	};

	TArray<FString> CaptureMessages(TFunctionRef<void()> Function)
	{
		TArray<FString> Messages;
		{
			FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
			Function();
		}
		return Messages;
	}

	FVoxelPCGDistanceGrid MakeGrid(const FIntVector& Size, const float VoxelSize, const TFunctionRef<float(const FVector&)> Distance)
	{
		FVoxelPCGDistanceGrid Grid;
		Grid.Size = Size;
		Grid.VoxelSize = VoxelSize;
		Grid.NumChunks = FIntVector::DivideAndRoundUp(Size, FVoxelPCGDistanceGrid::ChunkSize);
		Grid.SetNumChunks(Grid.NumChunks.X * Grid.NumChunks.Y * Grid.NumChunks.Z);
		for (int32 CZ = 0; CZ < Grid.NumChunks.Z; CZ++)
		{
			for (int32 CY = 0; CY < Grid.NumChunks.Y; CY++)
			{
				for (int32 CX = 0; CX < Grid.NumChunks.X; CX++)
				{
					FVoxelPCGDistanceChunk& Chunk = Grid.Chunks[CX + Grid.NumChunks.X * (CY + Grid.NumChunks.Y * CZ)];
					Chunk.SizeX = FMath::Min(16, Size.X - 16 * CX);
					Chunk.SizeY = FMath::Min(16, Size.Y - 16 * CY);
					Chunk.SizeZ = FMath::Min(16, Size.Z - 16 * CZ);
					Chunk.Distances.Allocate(Chunk.SizeX * Chunk.SizeY * Chunk.SizeZ);
					for (int32 Z = 0; Z < Chunk.SizeZ; Z++)
					{
						for (int32 Y = 0; Y < Chunk.SizeY; Y++)
						{
							for (int32 X = 0; X < Chunk.SizeX; X++)
							{
								const FVector Position = Grid.Origin + double(VoxelSize) * FVector(16 * CX + X, 16 * CY + Y, 16 * CZ + Z);
								Chunk.Distances.Edit(X + Chunk.SizeX * (Y + Chunk.SizeY * Z)) = Distance(Position);
							}
						}
					}
				}
			}
		}
		return Grid;
	}

	// Cells of the grid whose eight corners do not all have one sign.
	int32 CountCrossedCells(const FVoxelPCGDistanceGrid& Grid)
	{
		int32 Count = 0;
		for (int32 Z = 0; Z + 1 < Grid.Size.Z; Z++)
		{
			for (int32 Y = 0; Y + 1 < Grid.Size.Y; Y++)
			{
				for (int32 X = 0; X + 1 < Grid.Size.X; X++)
				{
					int32 NumInside = 0;
					for (int32 Corner = 0; Corner < 8; Corner++)
					{
						NumInside += Grid.GetDistance(X + (Corner & 1), Y + ((Corner >> 1) & 1), Z + ((Corner >> 2) & 1)) < 0.f;
					}
					Count += NumInside != 0 && NumInside != 8;
				}
			}
		}
		return Count;
	}
}

// Bad settings are reported and stop before anything is allocated; the memory check weighs the
// sum of the squared cell counts against the settable available memory.
TEST_F(VoxelPCGSamplerTest, CellGridRefusesBadSettings)
{
	const FVoxelBox Box(FVector(-1000., -1000., 0.), FVector(1000., 1000., 200.));
	struct FCase
	{
		FVoxelBox Bounds;
		float CellSize;
		float PointsPerSquaredMeter;
		bool bVolume;
		uint64 AvailableMemory;
		FString Message;
	};
	for (const FCase& Case : {
		FCase{Box, 0.f, 1.f, false, 0, TEXT("Invalid cell size: 0")},
		FCase{FVoxelBox(FVector(-1e30), FVector(1e30)), 100.f, 1.f, false, 0, TEXT("Invalid cell size: 100")},
		FCase{Box, 100.f, 0.f, false, 0, TEXT("Ratio too small, skipping: 0")},
		FCase{FVoxelBox(FVector(0.), FVector(100000.)), 1.f, 1.f, false, 0, TEXT("Invalid cell size: overflow: 1")},
		// 21² + 21² cells of 208 bytes do not fit 80% of 100 KB.
		FCase{Box, 100.f, 1.f, false, 100000, TEXT("Tried to generate too many points: 882")},
		// The volume grid counts Z too: 21² + 21² + 3².
		FCase{Box, 100.f, 1.f, true, 100000, TEXT("Tried to generate too many points: 891")},
	})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Message));
		if (Case.AvailableMemory)
		{
			FPlatformMemory::SetAvailablePhysicalOverride(Case.AvailableMemory);
		}
		TOptional<FPCGVoxelSamplerCellGrid> Grid;
		const TArray<FString> Messages = CaptureMessages([&] { Grid = FPCGVoxelSamplerCellGrid::Make(Case.Bounds, Case.CellSize, Case.PointsPerSquaredMeter, Case.bVolume); });
		EXPECT_FALSE(Grid.IsSet());
		EXPECT_EQ(Messages, TArray<FString>{Case.Message});
		FPlatformMemory::ClearAvailablePhysicalOverride();
	}

	// The same grids pass with memory to spare.
	FPlatformMemory::SetAvailablePhysicalOverride(uint64(1) << 30);
	EXPECT_TRUE(FPCGVoxelSamplerCellGrid::Make(Box, 100.f, 1.f, true).IsSet());
}

// A box of k cells of 128 on X and Y holds k + 1 cell indices per axis; the ratio divides by the
// sum of the squared counts and is clamped to 1.
TEST_F(VoxelPCGSamplerTest, CellGridCountsAndRatio)
{
	for (const int32 K : {1, 3, 10})
	{
		SCOPED_TRACE(K);
		const FVoxelBox Bounds(FVector(0., 0., 0.), FVector(128. * K, 128. * K, 10.));
		for (const float PointsPerSquaredMeter : {0.1f, 1000.f})
		{
			const TOptional<FPCGVoxelSamplerCellGrid> Grid = FPCGVoxelSamplerCellGrid::Make(Bounds, 128.f, PointsPerSquaredMeter, false);
			ASSERT_TRUE(Grid.IsSet());
			EXPECT_EQ(Grid->Num().X, K + 1);
			EXPECT_EQ(Grid->Num().Y, K + 1);
			EXPECT_EQ(Grid->NumCells, 2 * (K + 1) * (K + 1));
			const double Expected = FMath::Min(1., double(PointsPerSquaredMeter) * FMath::Square(128. * K) / 10000. / FMath::Square(double(K + 1)));
			EXPECT_FLOAT_EQ(Grid->Ratio, float(Expected));
		}
	}
}

// Seed 0, cell (0, 0), looseness 1 and ratio 1 over a flat height layer: the one known point.
TEST_F(VoxelPCGSamplerTest, HeightCellDrawsGiveTheKnownPoint)
{
	Register(FVoxelTestPlaneStamp::Make(Height, 100., 0., 2000.));
	const TSharedRef<FPCGVoxelSamplerOutput> Output = MakeOutput(Height, FVoxelBox(FVector(0., 0., -1000.), FVector(50., 50., 1000.)), 100.f, 1000.f, 1.f);
	const TArray<FPCGPoint>& Points = RunOutput(*Output);
	ASSERT_EQ(Points.Num(), 1);
	const FPCGPoint& Point = Points[0];
	EXPECT_FLOAT_EQ(float(Point.Transform.GetLocation().X), 41.3171768f);
	EXPECT_FLOAT_EQ(float(Point.Transform.GetLocation().Y), 28.8399467f);
	EXPECT_DOUBLE_EQ(Point.Transform.GetLocation().Z, 100.);
	EXPECT_FLOAT_EQ(Point.Density, 0.836527467f);
	EXPECT_EQ(Point.Seed, 1238666544);
	EXPECT_EQ(Point.BoundsMin, FVector(-100.));
	EXPECT_EQ(Point.BoundsMax, FVector(100.));
	EXPECT_TRUE(Point.Transform.GetRotation().GetAxisZ().Equals(FVector(0., 0., 1.), 1e-9));
}

// The plane h = 100 + x / 4 under a box of Z 0..200, looseness 0: the cells of X -400..400 keep
// their points, at cell corners, turned to the plane's normal, the same on every run; with a world
// origin the layer is sampled shifted and the points come back in the procedural frame.
TEST_F(VoxelPCGSamplerTest, HeightPointsFollowThePlaneAndTheOrigin)
{
	Register(FVoxelTestPlaneStamp::Make(Height, 100., 0.25, 2000.));
	const FVoxelBox Bounds(FVector(-1000., -1000., 0.), FVector(1000., 1000., 200.));
	for (const FVector& Origin : {FVector::ZeroVector, FVector(400., 0., 100.)})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Origin.ToString()));
		TArray<FPCGPoint> Runs[2];
		for (TArray<FPCGPoint>& Run : Runs)
		{
			const TSharedRef<FPCGVoxelSamplerOutput> Output = MakeOutput(Height, Bounds, 100.f, 2.f, 0.f);
			Output->WorldOrigin = Origin;
			Run = RunOutput(*Output);
		}
		ASSERT_EQ(Runs[0].Num(), 189);
		ASSERT_EQ(Runs[1].Num(), 189);
		const FVector Up = FVector(-0.25, 0., 1.).GetSafeNormal();
		for (int32 Index = 0; Index < Runs[0].Num(); Index++)
		{
			const FPCGPoint& Point = Runs[0][Index];
			const FVector Location = Point.Transform.GetLocation();
			// The world position sampled is the procedural one plus the origin.
			const double Expected = 100. + 0.25 * (Location.X + Origin.X) - Origin.Z;
			EXPECT_NEAR(Location.Z, Expected, 1e-3);
			EXPECT_GE(Location.Z, 0.);
			EXPECT_LE(Location.Z, 200.);
			EXPECT_EQ(FMath::Fmod(Location.X, 100.), 0.);
			EXPECT_EQ(FMath::Fmod(Location.Y, 100.), 0.);
			EXPECT_TRUE(Point.Transform.GetRotation().GetAxisZ().Equals(Up, 1e-5)) << TCHAR_TO_UTF8(*Point.Transform.GetRotation().GetAxisZ().ToString());
			EXPECT_EQ(Point.Seed, Runs[1][Index].Seed);
			EXPECT_EQ(Point.Transform.GetLocation(), Runs[1][Index].Transform.GetLocation());
		}
		// X outer, Y inner.
		EXPECT_LT(Runs[0][0].Transform.GetLocation().Y, Runs[0][1].Transform.GetLocation().Y);
		EXPECT_EQ(Runs[0][0].Transform.GetLocation().X, Runs[0][1].Transform.GetLocation().X);
	}
}

// The draws of the cells, written out from their definition: the stream of a cell starts at its
// hash and each step yields the mantissa of a float in [1, 2), minus 1.
namespace
{
	struct FExpectedHeightPoint
	{
		double X = 0.;
		double Y = 0.;
		float Density = 0.f;
		int32 Seed = 0;
	};

	TArray<FExpectedHeightPoint> ExpectedHeightPoints(const int32 Seed, const FVoxelBox& Bounds, const float CellSize, const float PointsPerSquaredMeter, const float Looseness)
	{
		const double C = 1. / double(CellSize);
		const int32 MinX = int32(FMath::CeilToDouble(Bounds.Min.X * C));
		const int32 MaxX = int32(FMath::FloorToDouble(Bounds.Max.X * C));
		const int32 MinY = int32(FMath::CeilToDouble(Bounds.Min.Y * C));
		const int32 MaxY = int32(FMath::FloorToDouble(Bounds.Max.Y * C));
		const int64 NumX = MaxX - MinX + 1;
		const int64 NumY = MaxY - MinY + 1;
		const double Size = FMath::Square(Bounds.Max.X - Bounds.Min.X) + FMath::Square(Bounds.Max.Y - Bounds.Min.Y);
		const float Ratio = float(FMath::Clamp(double(PointsPerSquaredMeter) * Size / 10000. / double(NumX * NumX + NumY * NumY), 0., 1.));
		const auto Draw = [](uint32& State)
		{
			State = State * 196314165u + 907633515u;
			return std::bit_cast<float>(0x3F800000u | (State >> 9)) - 1.f;
		};
		TArray<FExpectedHeightPoint> Points;
		for (int32 X = MinX; X <= MaxX; X++)
		{
			for (int32 Y = MinY; Y <= MaxY; Y++)
			{
				uint32 State = (uint32(Seed) * 196314165u + 907633515u) ^ (uint32(X) * 73148459u + 453816763u) ^ (uint32(Y) * 34731343u + 453816743u);
				const float F1 = Draw(State);
				if (F1 >= Ratio)
				{
					continue;
				}
				const float F2 = Draw(State);
				const float F3 = Draw(State);
				FExpectedHeightPoint& Point = Points.AddDefaulted_GetRef();
				Point.X = double(float(X) * CellSize) + double(F2 * Looseness * CellSize);
				Point.Y = double(float(Y) * CellSize) + double(F3 * Looseness * CellSize);
				Point.Density = (Ratio - F1) / Ratio;
				Point.Seed = int32(State);
			}
		}
		return Points;
	}
}

// Ratios below 1, the usual case, the defaults among them (cell size 100, 0.1 points per square
// metre): one point for each cell whose first draw falls under the ratio, where its draws put it,
// on the plane.
TEST_F(VoxelPCGSamplerTest, HeightPointsBelowARatioOfOneAreTheCellsDrawnUnderIt)
{
	Register(FVoxelTestPlaneStamp::Make(Height, 100., 0., 2000.));
	const FVoxelBox Bounds(FVector(-1000., -1000., 0.), FVector(1000., 1000., 200.));
	struct FCase
	{
		float CellSize;
		float PointsPerSquaredMeter;
	};
	const UPCGVoxelSamplerSettings* Defaults = GetDefault<UPCGVoxelSamplerSettings>();
	for (const FCase& Case : {
		FCase{Defaults->CellSize, Defaults->PointsPerSquaredMeter},
		FCase{100.f, 0.5f},
		FCase{128.f, 0.04096f},
		FCase{50.f, 1.f},
	})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*FString::Printf(TEXT("cell size %g, %g per square metre"), Case.CellSize, Case.PointsPerSquaredMeter)));
		const TOptional<FPCGVoxelSamplerCellGrid> Grid = FPCGVoxelSamplerCellGrid::Make(Bounds, Case.CellSize, Case.PointsPerSquaredMeter, false);
		ASSERT_TRUE(Grid);
		EXPECT_LT(Grid->Ratio, 1.f);
		const TArray<FExpectedHeightPoint> Expected = ExpectedHeightPoints(0, Bounds, Case.CellSize, Case.PointsPerSquaredMeter, Defaults->Looseness);
		ASSERT_GT(Expected.Num(), 0);

		const TSharedRef<FPCGVoxelSamplerOutput> Output = MakeOutput(Height, Bounds, Case.CellSize, Case.PointsPerSquaredMeter, Defaults->Looseness);
		const TArray<FPCGPoint>& Points = RunOutput(*Output);
		ASSERT_EQ(Points.Num(), Expected.Num());
		for (int32 Index = 0; Index < Points.Num(); Index++)
		{
			const FVector Location = Points[Index].Transform.GetLocation();
			EXPECT_EQ(Location.X, Expected[Index].X);
			EXPECT_EQ(Location.Y, Expected[Index].Y);
			EXPECT_DOUBLE_EQ(Location.Z, 100.);
			EXPECT_FLOAT_EQ(Points[Index].Density, Expected[Index].Density);
			EXPECT_EQ(Points[Index].Seed, Expected[Index].Seed);
			EXPECT_EQ(Points[Index].BoundsMax, FVector(Case.CellSize));
		}
	}
}

// The normal rotation's Z axis is the normal; a vertical normal takes X as its reference.
TEST_F(VoxelPCGSamplerTest, NormalRotationPutsZOnTheNormal)
{
	for (const FVector& Normal : {FVector(0., 0., 1.), FVector(0., 0., -1.), FVector(1., 2., 3.), FVector(0., 1., 0.)})
	{
		const FQuat Rotation = FPCGVoxelSamplerOutput::MakeNormalRotation(Normal);
		EXPECT_TRUE(Rotation.GetAxisZ().Equals(Normal.GetSafeNormal(), 1e-6)) << TCHAR_TO_UTF8(*Normal.ToString());
		EXPECT_NEAR(Rotation.Size(), 1., 1e-9);
	}
}

// Seed 0 and the cell at the origin: the known hash and first draw, kept as the point's seed and
// density. A cell whose surface triangles all vanish has no surface point: none is made.
TEST_F(VoxelPCGSamplerTest, VolumeCellHashAndDegenerateCells)
{
	EXPECT_EQ(FVoxelPCGUtilities::GetVolumeCellHash(0, FVector3d::ZeroVector), 0xDF2F4460u);
	EXPECT_FLOAT_EQ(FVoxelPCGUtilities::GetVolumeCellFraction(0xDF2F4460u * 0x0BB38435u + 0x3619636Bu), 0.723694444f);

	const TSharedRef<FVoxelLayers> Layers = FVoxelLayers::Get(World);
	struct FCase
	{
		const TCHAR* Name;
		TFunction<float(const FVector&)> Distance;
		float Probability;
		float Looseness;
		int32 NumPoints;
	};
	for (const FCase& Case : {
		FCase{TEXT("plane, kept"), [](const FVector& P) { return float(P.Z - 30.); }, 1.f, 1.f, 1},
		FCase{TEXT("plane, draw above the probability"), [](const FVector& P) { return float(P.Z - 30.); }, 0.7f, 1.f, 0},
		FCase{TEXT("plane, probability 0"), [](const FVector& P) { return float(P.Z - 30.); }, 0.f, 1.f, 0},
		FCase{TEXT("plane, looseness 0"), [](const FVector& P) { return float(P.Z - 30.); }, 1.f, 0.f, 1},
		// Only corner 0 inside, by a hair: every triangle has a vanishing area.
		FCase{TEXT("degenerate"), [](const FVector& P) { return P.IsNearlyZero() ? -1e-7f : 1.f; }, 1.f, 1.f, 0},
	})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		FVoxelPCGDistanceGrid Grid = MakeGrid(FIntVector(2, 2, 2), 100.f, Case.Distance);
		Grid.Layers = Layers;
		Grid.SurfaceTypeTable = FVoxelSurfaceTypeTable::Get();
		Grid.DependencyCollector = MakeShared<FVoxelDependencyCollector>(TEXT("VoxelPCGSamplerTest"));
		Grid.Layer = FVoxelWeakStackLayer(FVoxelStackLayer(Stack, Volume));
		TArray<FVoxelSurfaceTypeBlend> Blends;
		FVoxelPCGMetadataValues Values;
		const TArray<FVoxelPCGSurfacePoint> Points = FVoxelPCGUtilities::GenerateVolumeSurfacePoints(Grid, 0, true, Blends, Case.Looseness, Case.Probability, {}, Values);
		ASSERT_EQ(Points.Num(), Case.NumPoints);
		EXPECT_EQ(Blends.Num(), Case.NumPoints);
		if (Case.NumPoints == 0)
		{
			continue;
		}
		EXPECT_EQ(Points[0].Seed, 0xDF2F4460u);
		EXPECT_FLOAT_EQ(Points[0].Density, (Case.Probability - 0.723694444f) / Case.Probability);
		EXPECT_NEAR(Points[0].Position.Z, 30., 1e-4);
		EXPECT_TRUE(Points[0].Normal.Equals(FVector3f(0.f, 0.f, 1.f), 1e-6f));
		if (Case.Looseness == 0.f)
		{
			// The surface point nearest to corner 0.
			EXPECT_NEAR(Points[0].Position.X, 0., 1e-4);
			EXPECT_NEAR(Points[0].Position.Y, 0., 1e-4);
		}
	}
}

// Volume surface points over a sampled sphere: one per crossed cell at probability 1, none at 0,
// each on the surface with an outward normal; the same on every run. A world origin shifts where
// the layer is sampled, not where the points land.
TEST_F(VoxelPCGSamplerTest, VolumePointsLieOnTheSurface)
{
	for (const FVector& Origin : {FVector::ZeroVector, FVector(1000., -500., 250.)})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Origin.ToString()));
		const TSharedRef<FVoxelTestSphereStamp> Sphere = FVoxelTestSphereStamp::Make(Volume, Origin, 320., 2000.);
		const FVoxelStampId Id = FVoxelStampManager::Get(*World).Register(Sphere);
		const FVoxelBox Bounds(FVector(-500.), FVector(500.));

		const TSharedRef<FPCGVoxelSamplerOutput> Output = MakeOutput(Volume, Bounds, 50.f, 1000.f, 1.f);
		Output->WorldOrigin = Origin;
		const TArray<FPCGPoint> Points = RunOutput(*Output);

		// The crossed cells, from the exact distances on the same grid.
		const FVoxelPCGDistanceGrid Exact = MakeGrid(FIntVector(22, 22, 22), 50.f, [&](const FVector& P) { return Sphere->Distance(P.X - 500. + Origin.X, P.Y - 500. + Origin.Y, P.Z - 500. + Origin.Z); });
		// At most one per crossed cell; a cell the surface only clips has no triangle large enough.
		const int32 NumCrossed = CountCrossedCells(Exact);
		EXPECT_LE(Points.Num(), NumCrossed);
		EXPECT_GT(Points.Num(), NumCrossed * 8 / 10);
		ASSERT_GT(Points.Num(), 0);
		for (const FPCGPoint& Point : Points)
		{
			const FVector Location = Point.Transform.GetLocation();
			EXPECT_NEAR(Location.Size(), 320., 5.) << TCHAR_TO_UTF8(*Location.ToString());
			EXPECT_GT(Point.Transform.GetRotation().GetAxisZ() | Location.GetSafeNormal(), 0.95);
			EXPECT_GT(Point.Density, 0.f);
			EXPECT_LE(Point.Density, 1.f);
			EXPECT_EQ(Point.BoundsMax, FVector(50.));
		}

		const TSharedRef<FPCGVoxelSamplerOutput> Again = MakeOutput(Volume, Bounds, 50.f, 1000.f, 1.f);
		Again->WorldOrigin = Origin;
		const TArray<FPCGPoint> Second = RunOutput(*Again);
		ASSERT_EQ(Second.Num(), Points.Num());
		for (int32 Index = 0; Index < Points.Num(); Index++)
		{
			EXPECT_EQ(Second[Index].Seed, Points[Index].Seed);
			EXPECT_EQ(Second[Index].Transform.GetLocation(), Points[Index].Transform.GetLocation());
		}
		FVoxelStampManager::Get(*World).Unregister(Id);
	}
}

// The extraction's steps over a 40^3 grid around a sphere whose middle chunk was not sampled: the
// work boxes leave that chunk out and stop one cell short of the grid's end; a gathered block holds
// every point its cells read, NaN where no chunk has data; and with looseness 0 every point is
// the regular-cell surface point nearest to its cell's corner 0, the one the volume scatter finds
// for the same corners, since both take it from the same triangulation.
TEST_F(VoxelPCGSamplerTest, VolumeSurfaceStepsShareTheScatterTriangulation)
{
	const FVector Center(1000., 1000., 1000.);
	const auto Distance = [&](const FVector& P) { return float(FVector::Distance(P, Center) - 1210.); };
	FVoxelPCGDistanceGrid Grid = MakeGrid(FIntVector(40), 50.f, Distance);
	Grid.Layers = FVoxelLayers::Get(World);
	Grid.SurfaceTypeTable = FVoxelSurfaceTypeTable::Get();
	Grid.DependencyCollector = MakeShared<FVoxelDependencyCollector>(TEXT("VoxelPCGSamplerTest"));
	Grid.Layer = FVoxelWeakStackLayer(FVoxelStackLayer(Stack, Volume));
	Grid.bResolveSmartSurfaceTypes = false;
	const int32 Empty = 1 + 3 * (1 + 3 * 1);
	Grid.Chunks[Empty].Distances = {};

	const TArray<FVoxelPCGCellBox> Boxes = FVoxelPCGUtilities::GetVolumeCellBoxes(Grid);
	ASSERT_EQ(Boxes.Num(), 26);
	for (const FVoxelPCGCellBox& Box : Boxes)
	{
		EXPECT_NE(Box.Chunk, FIntVector(1));
		EXPECT_EQ(Box.Min, Box.Chunk * 16);
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			EXPECT_EQ(Box.Max[Axis], Box.Chunk[Axis] == 2 ? 39 : 16 * Box.Chunk[Axis] + 16);
		}
	}
	EXPECT_EQ(Boxes[0].Chunk, FIntVector(0));
	EXPECT_EQ(Boxes.Last().Chunk, FIntVector(2));

	TArray<float> Block;
	ASSERT_EQ(Boxes[17].Chunk, FIntVector(0, 0, 2));
	for (const FVoxelPCGCellBox& Box : {Boxes[0], Boxes[17]})
	{
		FVoxelPCGUtilities::GatherVolumeCellBox(Grid, Box, Block);
		const FIntVector Size = Box.GetBlockSize();
		ASSERT_EQ(Block.Num(), Size.X * Size.Y * Size.Z);
		int32 NumNaN = 0;
		for (int32 Z = 0; Z < Size.Z; Z++)
		{
			for (int32 Y = 0; Y < Size.Y; Y++)
			{
				for (int32 X = 0; X < Size.X; X++)
				{
					const float Expected = Grid.GetDistance(Box.Min.X + X, Box.Min.Y + Y, Box.Min.Z + Z);
					const float Gathered = Block[X + Size.X * (Y + Size.Y * Z)];
					NumNaN += FMath::IsNaN(Gathered);
					EXPECT_TRUE(FMath::IsNaN(Expected) ? FMath::IsNaN(Gathered) : Gathered == Expected) << X << " " << Y << " " << Z;
				}
			}
		}
		// Box 0 reads one point of the empty chunk, its corner (16, 16, 16); box 17 none.
		EXPECT_EQ(NumNaN, Box.Chunk == FIntVector(0) ? 1 : 0);
	}

	TArray<FVoxelSurfaceTypeBlend> Blends;
	FVoxelPCGMetadataValues Values;
	const TArray<FVoxelPCGSurfacePoint> Points = FVoxelPCGUtilities::GenerateVolumeSurfacePoints(Grid, 3, false, Blends, 0.f, 1.f, {}, Values);
	ASSERT_GT(Points.Num(), 500);
	EXPECT_EQ(Blends.Num(), Points.Num());
	int32 NumChecked = 0;
	for (const FVoxelPCGSurfacePoint& Point : Points)
	{
		const FIntVector Cell(
			FMath::FloorToInt32(Point.Position.X / 50.),
			FMath::FloorToInt32(Point.Position.Y / 50.),
			FMath::FloorToInt32(Point.Position.Z / 50.));
		// A point on a cell's upper face is the next cell's floor: take the cell whose seed it has.
		bool bFound = false;
		for (int32 Offset = 0; Offset < 8 && !bFound; Offset++)
		{
			const FIntVector Candidate = Cell - FIntVector(Offset & 1, (Offset >> 1) & 1, (Offset >> 2) & 1);
			const FVector3d Corner = 50. * FVector3d(Candidate);
			if (FVoxelPCGUtilities::GetVolumeCellHash(3, Corner) != Point.Seed)
			{
				continue;
			}
			bFound = true;
			float D[8];
			for (int32 Index = 0; Index < 8; Index++)
			{
				D[Index] = Grid.GetDistance(Candidate.X + (Index & 1), Candidate.Y + ((Index >> 1) & 1), Candidate.Z + ((Index >> 2) & 1));
			}
			FVoxelVolumePointGeneration::FCellPoint Scatter;
			ASSERT_TRUE(FVoxelVolumePointGeneration::FindCellPoint(D, FVector3f(0.f), Scatter));
			EXPECT_EQ(Point.Position, Corner + 50. * FVector3d(Scatter.Position)) << TCHAR_TO_UTF8(*Candidate.ToString());

			FVoxelPCGCellSettings Settings;
			Settings.SeedHash = FVoxelPCGUtilities::GetVolumeSeedHash(3);
			Settings.VoxelSize = 50.;
			Settings.Looseness = 0.f;
			FVoxelPCGSurfacePoint Alone;
			ASSERT_TRUE(FVoxelPCGUtilities::MakeVolumeSurfacePoint(Settings, Corner, D, FVoxelRegularCellTriangulation::GetCase(D), Alone));
			EXPECT_EQ(Alone.Position, Point.Position);
			EXPECT_EQ(Alone.Normal, Point.Normal);
			EXPECT_EQ(Alone.Density, 1.f);
			NumChecked++;
		}
		EXPECT_TRUE(bFound) << TCHAR_TO_UTF8(*Point.Position.ToString());
	}
	EXPECT_EQ(NumChecked, Points.Num());
}

// The coarse pass samples densely every chunk that a crossed cell reads, so the grid it leaves has
// the crossed cells of the exact distances. The tilted surface x + y + z = 45.3 cells crosses cell
// (15, 15, 15), which reads point (16, 16, 16) of chunk (1, 1, 1), whose nearest octant centre is
// 8.5 cells from the surface: beyond 4 sqrt(2) cells, within 5 sqrt(3).
TEST_F(VoxelPCGSamplerTest, SampleDistancesKeepsEveryCrossedCell)
{
	struct FCase
	{
		const TCHAR* Name;
		FVector Center;
		double Radius;
		FVector Origin;
		int32 Size;
		float VoxelSize;
	};
	const FVector Diagonal = FVector(1.).GetSafeNormal();
	constexpr double Far = 1e8;
	for (const FCase& Case : {
		FCase{TEXT("sphere"), FVector::ZeroVector, 320., FVector(-500.), 22, 50.f},
		FCase{TEXT("tilted plane"), -Far * Diagonal, Far + 45.3 * 100. / UE_DOUBLE_SQRT_3, FVector::ZeroVector, 33, 100.f},
	})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		const TSharedRef<FVoxelTestSphereStamp> Sphere = FVoxelTestSphereStamp::Make(Volume, Case.Center, Case.Radius, 1e5);
		const FVoxelStampId Id = FVoxelStampManager::Get(*World).Register(Sphere);
		const TSharedRef<FVoxelPCGDistanceGrid> Grid = MakeShared<FVoxelPCGDistanceGrid>();
		Grid->Layers = FVoxelLayers::Get(World);
		Grid->SurfaceTypeTable = FVoxelSurfaceTypeTable::Get();
		Grid->DependencyCollector = MakeShared<FVoxelDependencyCollector>(TEXT("VoxelPCGSamplerTest"));
		Grid->Layer = FVoxelWeakStackLayer(FVoxelStackLayer(Stack, Volume));
		Grid->Origin = Case.Origin;
		Grid->Size = FIntVector(Case.Size);
		Grid->VoxelSize = Case.VoxelSize;
		const FVoxelFuture Future = Grid->SampleDistances(0.f);
		const double Deadline = FPlatformTime::Seconds() + 60.;
		while (!Future.IsComplete() && FPlatformTime::Seconds() < Deadline)
		{
			FPlatformProcess::Sleep(0.001f);
		}
		ASSERT_TRUE(Future.IsComplete());

		FVoxelPCGDistanceGrid Exact = MakeGrid(FIntVector(Case.Size), Case.VoxelSize, [&](const FVector& P) { return Sphere->Distance(P.X + Case.Origin.X, P.Y + Case.Origin.Y, P.Z + Case.Origin.Z); });
		int32 NumDifferent = 0;
		for (int32 Z = 0; Z < Case.Size; Z++)
		{
			for (int32 Y = 0; Y < Case.Size; Y++)
			{
				for (int32 X = 0; X < Case.Size; X++)
				{
					const float Sampled = Grid->GetDistance(X, Y, Z);
					NumDifferent += !FMath::IsNaN(Sampled) && FMath::Abs(Sampled - Exact.GetDistance(X, Y, Z)) > 1e-2f;
				}
			}
		}
		EXPECT_EQ(NumDifferent, 0);
		EXPECT_EQ(CountCrossedCells(*Grid), CountCrossedCells(Exact));
		if (Case.Size == 33)
		{
			EXPECT_FALSE(FMath::IsNaN(Grid->GetDistance(16, 16, 16)));
		}
		FVoxelStampManager::Get(*World).Unregister(Id);
	}
}

// The node in a component: its title and pins; bad settings leave "Out" with one empty point data,
// good ones fill it; a layer of another stack reports "Invalid layer" and outputs nothing.
TEST_F(VoxelPCGSamplerTest, ComponentRunsTheSampler)
{
	Register(FVoxelTestPlaneStamp::Make(Height, 100., 0.25, 2000.));
	UPCGVoxelSamplerSettings* Probe = NewObject<UPCGVoxelSamplerSettings>();
	Probe->Layer = FVoxelStackLayer(Stack, Height);
	EXPECT_TRUE(Probe->UseSeed());
	EXPECT_EQ(Probe->GetAdditionalTitleInformation(), TEXT("2D (") + Height->GetName() + TEXT(")"));
	ASSERT_EQ(Probe->InputPinProperties().Num(), 2);
	EXPECT_EQ(Probe->InputPinProperties()[0].Label, FName("Bounding Shape"));
	EXPECT_FALSE(Probe->InputPinProperties()[0].bAllowMultipleConnections);
	EXPECT_EQ(Probe->InputPinProperties()[1].Label, FName("Dependency"));
	EXPECT_EQ(Probe->OutputPinProperties()[0].AllowedTypes, EPCGDataType::Point);

	struct FCase
	{
		const TCHAR* Name;
		bool bUnbounded;
		float CellSize;
		bool bOtherStack;
		int32 NumDatas;
		int32 NumPoints;
		FString Message;
	};
	for (const FCase& Case : {
		FCase{TEXT("plane"), false, 100.f, false, 1, 189, {}},
		// Reported on the worker, to the log (CellGridRefusesBadSettings checks the texts).
		FCase{TEXT("unbounded"), true, 100.f, false, 1, 0, {}},
		FCase{TEXT("cell size 0"), false, 0.f, false, 1, 0, {}},
		FCase{TEXT("other stack"), false, 100.f, true, 0, 0, TEXT("Invalid layer")},
	})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		AActor* Actor = World->SpawnActor<AActor>();
		UPCGComponent* Component = NewObject<UPCGComponent>(Actor);
		Component->ActorData = NewObject<UPCGVolumeData>();
		Component->ActorData->Bounds = FBox(FVector(-1000., -1000., 0.), FVector(1000., 1000., 200.));
		UPCGGraph* Graph = NewObject<UPCGGraph>();
		UPCGVoxelSamplerSettings* Settings = NewObject<UPCGVoxelSamplerSettings>(Graph);
		Settings->Layer = FVoxelStackLayer(Case.bOtherStack ? NewObject<UVoxelLayerStack>() : Stack, Height);
		Settings->bUnbounded = Case.bUnbounded;
		Settings->CellSize = Case.CellSize;
		Settings->PointsPerSquaredMeter = 2.f;
		Settings->Looseness = 0.f;
		// "Dependency" fed, so the actor data does not come in on its own; the sampler runs last.
		UPCGNode* Source = Graph->AddNode(NewObject<UPCGWaitForVoxelWorldSettings>(Graph));
		UPCGNode* Node = Graph->AddNode(Settings);
		Graph->AddEdge(Source, "Out", Node, "Dependency");
		Component->Graph = Graph;

		TArray<FString> Messages;
		{
			FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
			Component->Generate();
			const double Deadline = FPlatformTime::Seconds() + 30.;
			while (!Component->TickGeneration() && FPlatformTime::Seconds() < Deadline)
			{
				FVoxelTaskContext::FlushGameThreadTasks();
			}
		}
		ASSERT_FALSE(Component->IsGenerating());
		const TArray<FPCGTaggedData>& Outputs = Component->GetGeneratedGraphOutput().TaggedData;
		ASSERT_EQ(Outputs.Num(), Case.NumDatas);
		if (Case.NumDatas > 0)
		{
			EXPECT_EQ(Outputs[0].Pin, FName("Out"));
			const UPCGPointData* Data = Cast<UPCGPointData>(Outputs[0].Data.Get());
			ASSERT_TRUE(Data);
			EXPECT_EQ(Data->GetPoints().Num(), Case.NumPoints);
		}
		if (!Case.Message.IsEmpty())
		{
			EXPECT_TRUE(Messages.ContainsByPredicate([&](const FString& Message) { return Message.StartsWith(Case.Message); })) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT(" | ")));
		}
	}
}
