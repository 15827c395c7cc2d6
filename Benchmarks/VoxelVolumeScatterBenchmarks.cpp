/*
 * Compares the point generation library with a bare loop over the same sphere field and grid
 * settings. The fixture creates a world, puts one analytic sphere stamp on a volume layer and
 * keeps the layers and surface table that each benchmark wraps in its own query. The library side
 * receives that query and the chunk through graph parameters and returns a point set; the bare
 * side samples all corners in one bulk query, then walks the cubes. Both report points per second.
 */
#include "Engine/World.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelQuery.h"
#include "Query/VoxelLayerQueries.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Scatter/VoxelPointSet.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Scatter/VoxelScatterFunctionLibrary.h"
#include "Scatter/VoxelVolumePointGeneration.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelBenchmarkMain.h"

#include <vector>

// GeneratePoints over one 32 m chunk holding a sphere of radius 1200 on a volume layer (D 100),
// through the library as a graph calls it, against a plain loop that samples every corner of the
// same grid at once and runs the same per-cube step (triangles, nearest point, normal, id) on each
// crossed cube, appending to plain vectors, without buffers or point sets.

namespace
{
	// The centre of the 3200-unit chunk. With a radius of 1200 the surface spans 400 to 2800 on
	// each axis, so all of it lies inside the chunk.
	const FVector Center(1600, 1600, 1600);
	constexpr double Radius = 1200;

	// Gives the exact signed distance to the sphere, negative inside. The bulk and sparse
	// overrides must compute the same field, or results would depend on which kind of query was
	// used. Both overwrite the stored distance without blending, which suits a layer holding this
	// one stamp.
	class FSphereRuntime : public FVoxelVolumeStampRuntime
	{
	public:
		using FVoxelVolumeStampRuntime::FVoxelVolumeStampRuntime;
		FVoxelStampLocalBounds GetAllLocalBounds() const override
		{
			// 1600 - 1200 - 400 = 0 and 1600 + 1200 + 400 = 3200, so the bounds match the chunk
			// exactly.
			return {FVoxelBox(Center - Radius - 400, Center + Radius + 400)};
		}
		void ApplyBulk(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform&) const override
		{
			for (int32 Z = Query.Indices.Min.Z; Z < Query.Indices.Max.Z; Z++)
			{
				for (int32 Y = Query.Indices.Min.Y; Y < Query.Indices.Max.Y; Y++)
				{
					for (int32 X = Query.Indices.Min.X; X < Query.Indices.Max.X; X++)
					{
						const FVector P = Query.Start + FVector(X, Y, Z) * double(Query.Step);
						// The loops may cover just part of the query, but Start and the strides
						// count from index 0 of the whole query, so X, Y and Z are used without
						// subtracting Indices.Min.
						Query.Distances[X + Y * Query.StrideY + Z * Query.StrideZ] = float(FVector::Distance(P, Center) - Radius);
					}
				}
			}
		}
		void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform&) const override
		{
			for (int32 Index = 0; Index < Query.Num; Index++)
			{
				const FVector P(Query.Positions.X[Index], Query.Positions.Y[Index], Query.Positions.Z[Index]);
				// Positions are read by the loop index, while the result goes to the slot that
				// GetOutputIndex maps it to; the two need not be equal.
				Query.Distances[Query.GetOutputIndex(Index)] = float(FVector::Distance(P, Center) - Radius);
			}
		}
	};

	const FVoxelBox ChunkBounds(FVector(0, 0, 0), FVector(3200, 3200, 3200));
	constexpr float Spacing = 100.f;
	constexpr float Looseness = 0.5f;
	constexpr int32 Seed = 7;

	struct FFixture
	{
		UWorld* World = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		TSharedPtr<FVoxelLayers> Layers;
		TSharedPtr<const FVoxelSurfaceTypeTable> Table;

		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Stack = NewObject<UVoxelLayerStack>();
			Stack->HeightLayers = {NewObject<UVoxelHeightLayer>()};
			Stack->VolumeLayers = {NewObject<UVoxelVolumeLayer>()};
			Stack->AddToRoot();
			FVoxelVolumeStamp Stamp;
			Stamp.Layer = Stack->VolumeLayers[0];
			Stamp.BoundsExtensionMultiplier = 0;
			// The stamp takes its layer from the stack created above, so the stack comes first.
			// Registration in turn comes before the layers are fetched and the task queue is
			// drained, and all of it is done before any benchmark samples.
			FVoxelStampManager::Get(*World).Register(MakeShared<FSphereRuntime>(Stamp));
			Layers = FVoxelLayers::Get(World);
			Table = FVoxelSurfaceTypeTable::Get();
			FVoxelStampTreeTaskQueue::Drain();
		}
		FVoxelWeakStackLayer Layer() const
		{
			return FVoxelWeakStackLayer::Make(Stack, Stack->VolumeLayers[0]);
		}
	};

	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	void BM_GenerateVolumePoints(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		// The graph query keeps a pointer to this local, and the library object keeps one to the
		// graph query. Both must outlive the loop, and the library object must not be called after
		// this function returns.
		const FVoxelQuery Query(0, *Fixture.Layers, *Fixture.Table, FVoxelDependencyCollector::Null);
		// No graph is evaluated here. The empty compiled graph and the environment exist only to
		// construct a context that can make the query.
		FVoxelCompiledTerminalGraph CompiledTerminalGraph;
		const TSharedRef<FVoxelGraphEnvironment> Environment = MakeShared<FVoxelGraphEnvironment>(nullptr, MakeShared<FVoxelCompiledGraph>(), TVoxelHashMap<FGuid, FVoxelRuntimePinValue>(), FTransform::Identity, false);
		FVoxelGraphContext Context(*Environment, CompiledTerminalGraph, FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& GraphQuery = Context.MakeQuery();
		GraphQuery.AddParameter<FVoxelGraphParameters::FQuery>().Query = &Query;
		// GeneratePoints has no argument for the chunk, so it is supplied as a query parameter.
		// The reference passes the same constant to MakeGrid.
		GraphQuery.AddParameter<FVoxelGraphParameters::FPointSetChunkBounds>().ChunkBounds = ChunkBounds;
		UVoxelScatterFunctionLibrary* Library = NewObject<UVoxelScatterFunctionLibrary>();
		Library->AddToRoot();
		Library->Query = &GraphQuery;
		const FVoxelWeakStackLayer Layer = Fixture.Layer();
		FVoxelMetadataRefBuffer NoMetadata;

		int64 NumPoints = 0;
		for (auto _ : State)
		{
			const FVoxelPointSet Points = Library->GeneratePoints(Layer, Spacing, EVoxelHeightScatterType::Grid, Looseness, 0.f, FVoxelSeed(Seed), false, false, NoMetadata);
			NumPoints += Points.Num;
			benchmark::DoNotOptimize(Points.Attributes.Num());
		}
		// A rate counter is divided by the elapsed time, so the total over all passes is reported
		// as points per second.
		State.counters["Points"] = benchmark::Counter(double(NumPoints), benchmark::Counter::kIsRate);
		Library->RemoveFromRoot();
	}
	BENCHMARK(BM_GenerateVolumePoints);

	void BM_GenerateVolumePoints_Reference(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const FVoxelQuery Query(0, *Fixture.Layers, *Fixture.Table, FVoxelDependencyCollector::Null);
		const FVoxelWeakStackLayer Layer = Fixture.Layer();
		FVoxelVolumePointGeneration::FGrid Grid;
		(void)FVoxelVolumePointGeneration::MakeGrid(ChunkBounds, Spacing, Grid);
		// Grid.Size counts cubes, and a row of n cubes has n + 1 corners.
		const FIntVector Samples = Grid.Size + FIntVector(1);

		int64 NumPoints = 0;
		// Declared outside the loop so that clear keeps their capacity; later passes then append
		// without growing the memory again.
		std::vector<uint64> Ids;
		std::vector<FVector> Positions;
		std::vector<FVector3f> Normals;
		std::vector<FQuat> Rotations;
		for (auto _ : State)
		{
			const FVoxelFloatBuffer Distances = Query.SampleVolumeLayerBulk(Layer, Grid.Start, Samples, Spacing);
			const float* Values = static_cast<const float*>(Distances.GetRawData());
			const int32 StrideY = Samples.X;
			const int32 StrideZ = Samples.X * Samples.Y;
			// Bit 0 of the corner number steps in X, bit 1 in Y and bit 2 in Z, so corner 5 is
			// StrideZ + 1. The corner values are passed on in this order to find the point and its
			// normal.
			const int32 Offsets[8] = {0, 1, StrideY, StrideY + 1, StrideZ, StrideZ + 1, StrideZ + StrideY, StrideZ + StrideY + 1};

			Ids.clear();
			Positions.clear();
			Normals.clear();
			for (int32 Z = 0; Z < Grid.Size.Z; Z++)
			{
				for (int32 Y = 0; Y < Grid.Size.Y; Y++)
				{
					for (int32 X = 0; X < Grid.Size.X; X++)
					{
						const int32 Index = X + Y * StrideY + Z * StrideZ;
						float Corners[8];
						int32 NumInside = 0;
						bool bValid = true;
						for (int32 Corner = 0; Corner < 8; Corner++)
						{
							Corners[Corner] = Values[Index + Offsets[Corner]];
							bValid &= !FMath::IsNaN(Corners[Corner]);
							// A distance of exactly 0 counts as outside. A count of 0 or 8 means
							// that the surface does not cross the cube, and one NaN corner is
							// enough to skip it.
							NumInside += Corners[Corner] < 0.f;
						}
						if (!bValid || NumInside == 0 || NumInside == 8)
						{
							continue;
						}
						const FVector CellMin = Grid.Start + FVector(X, Y, Z) * double(Spacing);
						// Made from the seed and the cube's lower corner, not from a running
						// count, so skipping other cubes does not change it. It also feeds the
						// target position, which ties the point's offset to its id.
						const uint64 Id = FVoxelScatterIds::MakePointId(Seed, CellMin.X, CellMin.Y, CellMin.Z);
						FVoxelVolumePointGeneration::FCellPoint Point;
						if (!FVoxelVolumePointGeneration::FindCellPoint(Corners, FVoxelVolumePointGeneration::GetCellTarget(Id, Looseness), Point))
						{
							continue;
						}
						// Point.Position is in cube units, so (0.25, 0.5, 0.5) lies (25, 50, 50)
						// from the cube's corner. The normal below needs cube units again, hence
						// the division by Spacing.
						const FVector World = CellMin + FVector(Point.Position) * double(Spacing);
						// The test is on the finished point and not on its cube, so it has to wait
						// until the position is known.
						if (!ChunkBounds.Contains(World))
						{
							continue;
						}
						Ids.push_back(Id);
						Positions.push_back(World);
						Normals.push_back(FVoxelVolumePointGeneration::GetCellNormal(Corners, FVector3f((World - CellMin) / double(Spacing))));
					}
				}
			}
			const int32 Num = int32(Ids.size());
			Rotations.resize(Num);
			for (int32 Index = 0; Index < Num; Index++)
			{
				// Turns the up vector onto each normal, which must be of unit length for this
				// function. Running it as a second pass lets Rotations be sized once from the
				// final count.
				Rotations[Index] = FQuat::FindBetweenNormals(FVector::UpVector, FVector(Normals[Index]));
			}
			NumPoints += Num;
			benchmark::DoNotOptimize(Rotations.data());
			benchmark::DoNotOptimize(Positions.data());
		}
		State.counters["Points"] = benchmark::Counter(double(NumPoints), benchmark::Counter::kIsRate);
	}
	BENCHMARK(BM_GenerateVolumePoints_Reference);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
