// Procedural points to a voxel point set and back (the nine point properties), against a plain
// loop copying the same fields into columns and back: the conversion should cost no more than the
// copy it has to make.

#include "Conversion/VoxelPCGConversion.h"
#include "PCGPoint.h"
#include "Scatter/VoxelPointSet.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{
	constexpr int32 NumPoints = 1000000;

	// Spreads the points over a 1000 x 1000 layout with slowly rising Z: index 1234 lands at (234,
	// 1, 1.234). Fields not set here keep the values FPCGPoint's constructor gives them.
	TArray<FPCGPoint> MakePoints()
	{
		TArray<FPCGPoint> Points;
		Points.SetNum(NumPoints);
		for (int32 Index = 0; Index < NumPoints; Index++)
		{
			Points[Index].Transform.SetTranslation(FVector(Index % 1000, Index / 1000, Index * 0.001));
			// The product passes 32 bits for high indices, so it is taken in unsigned arithmetic,
			// where wrapping is defined.
			Points[Index].Seed = int32(uint32(Index) * 7919u);
			Points[Index].Density = float(Index % 100) * 0.01f;
		}
		return Points;
	}

	// Built on the first call and shared by both benchmarks. Each calls it before its timed loop,
	// so building the input is not measured.
	const TArray<FPCGPoint>& GetPoints()
	{
		static const TArray<FPCGPoint> Points = MakePoints();
		return Points;
	}
}

static void BM_VoxelPCG_PointsToSetAndBack(benchmark::State& State)
{
	const TArray<FPCGPoint>& Points = GetPoints();
	TArray<FPCGPoint> Out;
	// Sized once outside the loop and overwritten by each iteration, so its allocation stays out
	// of the timing. The point set is created inside the loop, so its allocation and release are
	// included.
	Out.SetNum(NumPoints);
	const FVector Offset(1000., 0., 0.);
	for (auto _ : State)
	{
		const TSharedRef<FVoxelPointSet> Set = FVoxelPointSet::Create();
		Set->SetNum(NumPoints);
		FVoxelPCGUtilities::AddPointProperties(*Set, Points, Offset);
		FVoxelPCGUtilities::ApplyPointProperties(*Set, Out, Offset);
		// Together with ClobberMemory this makes the writes to Out observable, so the optimizer
		// cannot drop them.
		benchmark::DoNotOptimize(Out.GetData());
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * NumPoints);
}
BENCHMARK(BM_VoxelPCG_PointsToSetAndBack)->Unit(benchmark::kMillisecond);

// The reference: the same 23 columns (doubles for positions, floats for the rest, 64-bit
// identifiers), allocated per run, filled from the points and read back into them.
static void BM_VoxelPCG_PlainCopyLoop(benchmark::State& State)
{
	const TArray<FPCGPoint>& Points = GetPoints();
	TArray<FPCGPoint> Out;
	Out.SetNum(NumPoints);
	const FVector Offset(1000., 0., 0.);
	for (auto _ : State)
	{
		std::vector<double> Position[3];
		std::vector<float> Floats[19];
		std::vector<uint64> Ids(NumPoints);
		for (std::vector<double>& Column : Position)
		{
			Column.resize(NumPoints);
		}
		for (std::vector<float>& Column : Floats)
		{
			Column.resize(NumPoints);
		}
		for (int32 Index = 0; Index < NumPoints; Index++)
		{
			const FPCGPoint& Point = Points[Index];
			const FVector T = Point.Transform.GetTranslation();
			const FQuat Q = Point.Transform.GetRotation();
			const FVector S = Point.Transform.GetScale3D();
			Position[0][Index] = T.X + Offset.X;
			Position[1][Index] = T.Y + Offset.Y;
			Position[2][Index] = T.Z + Offset.Z;
			// The order here fixes the column numbers the read-back loop uses: 0-3 rotation, 4-6
			// scale, 7 density, 8-10 and 11-13 the bounds, 14-17 color, 18 steepness. Change both
			// places together.
			const float Values[19] = {
				float(Q.X), float(Q.Y), float(Q.Z), float(Q.W), float(S.X), float(S.Y), float(S.Z), Point.Density,
				float(Point.BoundsMin.X), float(Point.BoundsMin.Y), float(Point.BoundsMin.Z),
				float(Point.BoundsMax.X), float(Point.BoundsMax.Y), float(Point.BoundsMax.Z),
				float(Point.Color.X), float(Point.Color.Y), float(Point.Color.Z), float(Point.Color.W), Point.Steepness};
			for (int32 Column = 0; Column < 19; Column++)
			{
				Floats[Column][Index] = Values[Column];
			}
			// Sign-extends the seed to 64 bits: -1 becomes all ones, and keeping the low 32 bits
			// on the way back gives -1 again.
			Ids[Index] = uint64(int64(Point.Seed));
		}
		for (int32 Index = 0; Index < NumPoints; Index++)
		{
			FPCGPoint& Point = Out[Index];
			// Takes off the offset added on the way in: a point at X = 234 is stored as 1234 and
			// comes back as 234.
			Point.Transform.SetTranslation(FVector(Position[0][Index] - Offset.X, Position[1][Index] - Offset.Y, Position[2][Index] - Offset.Z));
			Point.Transform.SetRotation(FQuat(Floats[0][Index], Floats[1][Index], Floats[2][Index], Floats[3][Index]));
			Point.Transform.SetScale3D(FVector(Floats[4][Index], Floats[5][Index], Floats[6][Index]));
			Point.Density = Floats[7][Index];
			Point.BoundsMin = FVector(Floats[8][Index], Floats[9][Index], Floats[10][Index]);
			Point.BoundsMax = FVector(Floats[11][Index], Floats[12][Index], Floats[13][Index]);
			Point.Color = FVector4(Floats[14][Index], Floats[15][Index], Floats[16][Index], Floats[17][Index]);
			Point.Steepness = Floats[18][Index];
			Point.Seed = int32(uint32(Ids[Index]));
		}
		benchmark::DoNotOptimize(Out.GetData());
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * NumPoints);
}
BENCHMARK(BM_VoxelPCG_PlainCopyLoop)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
