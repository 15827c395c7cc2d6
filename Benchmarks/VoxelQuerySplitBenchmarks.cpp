/*
 * Times the division of one sparse query into the part inside a box and the part outside it. The
 * fixture supplies the random positions, the distance array and the box, and is built once, on the
 * first call of GetFixture. The library version calls Split on a query created before the loop;
 * the reference partitions the raw position arrays itself. Both build their results anew in each
 * iteration, so allocating and freeing them is part of the time.
 */
#include "Engine/World.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelQuery.h"
#include "Query/VoxelLayerQueries.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "VoxelBenchmarkMain.h"

#include <memory>
#include <random>

// Split of a sparse volume query of 100,000 random points by a box holding half of them, against
// a plain partition loop that copies each point's position and output index to the inside or the
// outside arrays (allocated for every point, as the split allocates its parts).

namespace
{
	constexpr int32 NumPoints = 100000;

	struct FFixture
	{
		UWorld* World = nullptr;
		TSharedPtr<FVoxelLayers> Layers;
		FVoxelDoubleVectorBuffer Positions;
		TArray<float> Distances;
		// Inside holds X < 0 of positions spread over [-1000, 1000]^3.
		const FVoxelBox Box = FVoxelBox(FVector(-2000, -2000, -2000), FVector(0, 2000, 2000));

		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Layers = FVoxelLayers::Get(World);
			std::mt19937 Random(7);
			std::uniform_real_distribution<double> Distribution(-1000, 1000);
			Positions.X.Allocate(NumPoints);
			Positions.Y.Allocate(NumPoints);
			Positions.Z.Allocate(NumPoints);
			for (int32 Index = 0; Index < NumPoints; Index++)
			{
				Positions.X.Edit(Index) = Distribution(Random);
				Positions.Y.Edit(Index) = Distribution(Random);
				Positions.Z.Edit(Index) = Distribution(Random);
			}
			// One slot per position: this is the output array over which the sparse query is
			// created.
			Distances.SetNumZeroed(NumPoints);
		}
	};

	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	void BM_SparseSplit(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const TSharedPtr<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
		const FVoxelQuery Query(0, *Fixture.Layers, *Table, FVoxelDependencyCollector::Null);
		// The query is const and made once, so each iteration splits the same 100,000 points and
		// its creation is not timed.
		const FVoxelVolumeSparseQuery Sparse = FVoxelVolumeSparseQuery::Create(Query, Fixture.Distances, {}, &GetEmptyMetadataOutputs(), Fixture.Positions, false, {});
		for (auto _ : State)
		{
			TOptional<FVoxelVolumeSparseQuery> Inside;
			TVoxelQueryParts<FVoxelVolumeSparseQuery> Outside;
			Sparse.Split(Fixture.Box, Inside, Outside);
			// Reading both parts needs points on both sides of the box, since Inside must be set
			// and Outside must have a first element. The box's face at X = 0 cuts the positions
			// roughly in half, which provides for that.
			benchmark::DoNotOptimize(Inside->Num);
			benchmark::DoNotOptimize(Outside[0].Num);
		}
	}
	BENCHMARK(BM_SparseSplit)->Unit(benchmark::kMicrosecond);

	void BM_SparseSplit_Reference(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const double* X = static_cast<const double*>(Fixture.Positions.X.GetRawData());
		const double* Y = static_cast<const double*>(Fixture.Positions.Y.GetRawData());
		const double* Z = static_cast<const double*>(Fixture.Positions.Z.GetRawData());
		const FVoxelBox Box = Fixture.Box;
		for (auto _ : State)
		{
			// Either side could receive every point, so each reserves the full count: 28 bytes per
			// point, or 2.8 MB per side. The arrays start uninitialised, and only the first Num
			// entries are meaningful.
			struct FSide
			{
				std::unique_ptr<double[]> X{new double[NumPoints]};
				std::unique_ptr<double[]> Y{new double[NumPoints]};
				std::unique_ptr<double[]> Z{new double[NumPoints]};
				std::unique_ptr<int32[]> Indices{new int32[NumPoints]};
				int32 Num = 0;

				// Appends without a bounds check, which holds because each point goes to exactly
				// one side and Num cannot pass NumPoints. Order is kept: if point 7 is the third
				// to arrive, it lands in slot 2 and Indices[2] is 7.
				void Add(const double InX, const double InY, const double InZ, const int32 Index)
				{
					X[Num] = InX;
					Y[Num] = InY;
					Z[Num] = InZ;
					Indices[Num] = Index;
					Num++;
				}
			};
			FSide Inside;
			FSide Outside;
			for (int32 Index = 0; Index < NumPoints; Index++)
			{
				// Both faces count as inside. A point with X = 250 fails the second comparison and
				// skips the rest, while X = -300 goes through all six, as Y and Z stay well within
				// their limits of 2000.
				const bool bInside = Box.Min.X <= X[Index] && X[Index] <= Box.Max.X
					&& Box.Min.Y <= Y[Index] && Y[Index] <= Box.Max.Y
					&& Box.Min.Z <= Z[Index] && Z[Index] <= Box.Max.Z;
				(bInside ? Inside : Outside).Add(X[Index], Y[Index], Z[Index], Index);
			}
			benchmark::DoNotOptimize(Inside.X.get());
			benchmark::DoNotOptimize(Outside.X.get());
			benchmark::DoNotOptimize(Inside.Num);
			benchmark::DoNotOptimize(Outside.Num);
		}
	}
	BENCHMARK(BM_SparseSplit_Reference)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
