/*
 * Times navigation meshing and tiled navmesh updates over one shared noise terrain. FFixture
 * registers the terrain and keeps the origins of the chunks that produce triangles, and both
 * mesher benchmarks walk that same list so that their chunk rates can be compared. FAreaFixture
 * uses the first fixture to mesh a larger area, loads each chunk with triangles as a source and
 * builds every tile once; the two update benchmarks then share that mesh. Both fixtures are
 * function-local statics fetched before the timed loops, so their setup is not measured.
 */
#include "AI/NavigationTiledMesh.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Engine/World.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Navigation/VoxelNavigationMesher.h"
#include "Query/VoxelLayerQueries.h"
#include "Query/VoxelQuery.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelBenchmarkMain.h"
#include "VoxelNoiseTerrainBenchmarkTypes.h"

#include <cmath>
#include <vector>

// Navigation on a noise height terrain (voxel size 100, chunks of 32 cells):
// - FVoxelNavigationMesher::Build of the chunks of a 4 x 4 column area that hold surface, in
//   chunks per second on one core, against a plain surface-nets loop over the same dense
//   (N + 2)^3 sample block (sampled by the same layer query, so both pay the sampling);
// - one chunk's navigation geometry handed again to a tiled navigation mesh of a 16 x 16-chunk
//   area and its dirty tiles rebuilt, against rebuilding every tile of that area.

namespace
{
	constexpr int32 ChunkSize = 32;
	constexpr int32 VoxelSize = 100;
	// World units per chunk side: 32 cells of 100 make 3200, so chunk (1, 0, -1) starts at (3200,
	// 0, -3200).
	constexpr double Width = double(ChunkSize) * VoxelSize;
	// Gentler than the collision terrain's: mostly walkable slopes.
	constexpr FBenchmarkNoiseTerrain Terrain{800, 1.0 / 8000, 4};

	// Setup order matters: the stamp needs a world and a layer to belong to, and the origin scan
	// at the end needs the layers, the surface table and the weak layer already set, because Build
	// reads all three.
	struct FFixture
	{
		UWorld* World = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		TSharedPtr<FVoxelLayers> Layers;
		TSharedPtr<const FVoxelSurfaceTypeTable> Table;
		FVoxelWeakStackLayer Layer;
		// Origins of the chunks of the 4 x 4 area whose navigation mesh has triangles.
		std::vector<FVector> Origins;

		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Stack = NewObject<UVoxelLayerStack>();
			Stack->HeightLayers = {NewObject<UVoxelHeightLayer>()};
			Stack->VolumeLayers = {NewObject<UVoxelVolumeLayer>()};
			// This fixture is not a UObject, so its raw pointer does not keep the stack alive;
			// rooting it does.
			Stack->AddToRoot();
			FVoxelHeightStamp Stamp;
			Stamp.Layer = Stack->HeightLayers[0];
			Stamp.BlendMode = EVoxelHeightBlendMode::Override;
			Stamp.LODRange = {0, 20};
			FVoxelStampManager::Get(*World).Register(MakeShared<FBenchmarkNoiseTerrainStampRuntime>(Stamp, Terrain));
			Layers = FVoxelLayers::Get(World);
			// Drained before the scan below, which samples the registered terrain through these
			// layers.
			FVoxelStampTreeTaskQueue::Drain();
			Table = FVoxelSurfaceTypeTable::Get();
			Layer = FVoxelWeakStackLayer::Make(Stack, Stack->HeightLayers[0]);

			for (int32 X = 0; X < 4; X++)
			{
				for (int32 Y = 0; Y < 4; Y++)
				{
					// Two chunk layers, covering heights from -3200 to 3200. With 4 x 4 columns
					// that gives at most 32 origins.
					for (int32 Z = -1; Z <= 0; Z++)
					{
						const FVector Origin = FVector(X, Y, Z) * Width;
						// A trial build whose mesh is dropped. Chunks without surface stay off the
						// list, so they do not inflate the chunks per second.
						if (Build(Origin)->Indices.Num() > 0)
						{
							Origins.push_back(Origin);
						}
					}
				}
			}
			// With no origins the benchmarks would time empty loops.
			check(!Origins.empty());
		}

		// Makes a new mesher on each call, so a timed build includes sampling the layer.
		TSharedRef<FVoxelNavigationMesh> Build(const FVector& Origin) const
		{
			FVoxelNavigationMesher Mesher(*Layers, *Table, Layer, Origin, ChunkSize, VoxelSize);
			return Mesher.Build();
		}
	};

	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	void BM_NavigationMesherBuild(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		int64 NumTriangles = 0;
		for (auto _ : State)
		{
			// Reset on each pass, so the counter holds the triangles of one pass over the chunks,
			// whatever the iteration count.
			NumTriangles = 0;
			for (const FVector& Origin : Fixture.Origins)
			{
				NumTriangles += Fixture.Build(Origin)->Indices.Num() / 3;
			}
		}
		State.counters["Triangles"] = double(NumTriangles);
		// kIsRate divides this total by the elapsed time. With 20 origins and 50 iterations, 1000
		// chunks are divided by the seconds taken.
		State.counters["ChunksPerSecond"] = benchmark::Counter(double(Fixture.Origins.size()) * double(State.iterations()), benchmark::Counter::kIsRate);
	}
	BENCHMARK(BM_NavigationMesherBuild)->Unit(benchmark::kMillisecond);

	// Surface nets as a textbook writes them: one vertex per cell whose corners change sign, at
	// the mean of its edge crossings, and one quad (two triangles) per sign-changing grid edge
	// between the four cells around it.
	int64 PlainSurfaceNets(const FVoxelFloatBuffer& Samples, const int32 Size, std::vector<int32>& CellToVertex, std::vector<FVector3f>& Vertices, std::vector<int32>& Indices)
	{
		// X varies fastest, then Y, then Z. With Size 34, sample (1, 2, 3) is at 1 + 34 * (2 + 34
		// * 3) = 3537.
		const auto Sample = [&](const int32 X, const int32 Y, const int32 Z)
		{
			return Samples[X + Size * (Y + Size * Z)];
		};
		// Cells lie between samples, so 34 samples per axis give 33 cells.
		const int32 NumCells = Size - 1;
		// Refilled for each chunk, since the vectors are reused; -1 marks a cell without a vertex.
		CellToVertex.assign(size_t(NumCells) * NumCells * NumCells, -1);
		Vertices.clear();
		Indices.clear();
		// Corner numbers are bit fields: bit 0 is X, bit 1 is Y, bit 2 is Z. The first four edges
		// run along X, the next four along Y and the last four along Z.
		static constexpr int32 Edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
		for (int32 Z = 0; Z < NumCells; Z++)
		{
			for (int32 Y = 0; Y < NumCells; Y++)
			{
				for (int32 X = 0; X < NumCells; X++)
				{
					float Corners[8];
					int32 Mask = 0;
					for (int32 Corner = 0; Corner < 8; Corner++)
					{
						Corners[Corner] = Sample(X + (Corner & 1), Y + ((Corner >> 1) & 1), Z + (Corner >> 2));
						// A negative sample is inside; exactly zero counts as outside. The edge
						// tests below use the same comparison, so they agree with the mask.
						Mask |= (Corners[Corner] < 0 ? 1 : 0) << Corner;
					}
					// All corners on one side. Past this point at least one edge changes sign, so
					// Count cannot be zero in the division below.
					if (Mask == 0 || Mask == 255)
					{
						continue;
					}
					FVector3f Sum(0, 0, 0);
					int32 Count = 0;
					for (const auto& Edge : Edges)
					{
						const float A = Corners[Edge[0]];
						const float B = Corners[Edge[1]];
						if ((A < 0) == (B < 0))
						{
							continue;
						}
						// Linear zero crossing from A to B. The signs differ, so A - B is not
						// zero; A = -1 and B = 3 give T = 0.25.
						const float T = A / (A - B);
						const FVector3f PA(float(Edge[0] & 1), float((Edge[0] >> 1) & 1), float(Edge[0] >> 2));
						const FVector3f PB(float(Edge[1] & 1), float((Edge[1] >> 1) & 1), float(Edge[1] >> 2));
						Sum += PA + (PB - PA) * T;
						Count++;
					}
					CellToVertex[X + NumCells * (Y + NumCells * Z)] = int32(Vertices.size());
					// Positions are in cells, measured from the first sample of the block.
					Vertices.push_back(FVector3f(float(X), float(Y), float(Z)) + Sum / float(Count));
				}
			}
		}
		const auto Vertex = [&](const int32 X, const int32 Y, const int32 Z)
		{
			return CellToVertex[X + NumCells * (Y + NumCells * Z)];
		};
		// Starts at 1 because a quad also uses the cells one step back on the two other axes.
		for (int32 Z = 1; Z < NumCells; Z++)
		{
			for (int32 Y = 1; Y < NumCells; Y++)
			{
				for (int32 X = 1; X < NumCells; X++)
				{
					const bool bInside = Sample(X, Y, Z) < 0;
					for (int32 Axis = 0; Axis < 3; Axis++)
					{
						const bool bOther = Axis == 0 ? Sample(X + 1, Y, Z) < 0 : Axis == 1 ? Sample(X, Y + 1, Z) < 0 : Sample(X, Y, Z + 1) < 0;
						if (bInside == bOther || (Axis == 0 && X + 1 >= NumCells) || (Axis == 1 && Y + 1 >= NumCells) || (Axis == 2 && Z + 1 >= NumCells))
						{
							continue;
						}
						// All four cells contain the sign-changing edge, so each was given a
						// vertex above and no -1 gets into the indices.
						int32 Quad[4];
						if (Axis == 0)
						{
							Quad[0] = Vertex(X, Y - 1, Z - 1); Quad[1] = Vertex(X, Y, Z - 1); Quad[2] = Vertex(X, Y, Z); Quad[3] = Vertex(X, Y - 1, Z);
						}
						else if (Axis == 1)
						{
							Quad[0] = Vertex(X - 1, Y, Z - 1); Quad[1] = Vertex(X - 1, Y, Z); Quad[2] = Vertex(X, Y, Z); Quad[3] = Vertex(X, Y, Z - 1);
						}
						else
						{
							Quad[0] = Vertex(X - 1, Y - 1, Z); Quad[1] = Vertex(X, Y - 1, Z); Quad[2] = Vertex(X, Y, Z); Quad[3] = Vertex(X - 1, Y, Z);
						}
						if (bInside)
						{
							// Swapping two opposite corners turns the order 0, 1, 2, 3 into 0, 3,
							// 2, 1, which flips the winding to suit the side that is inside.
							std::swap(Quad[1], Quad[3]);
						}
						Indices.insert(Indices.end(), {Quad[0], Quad[1], Quad[2], Quad[0], Quad[2], Quad[3]});
					}
				}
			}
		}
		return int64(Indices.size() / 3);
	}

	void BM_NavigationMesherBuild_PlainSurfaceNets(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		// One sample more than the 33 corners of 32 cells: the block starts one voxel before the
		// origin, and 34 samples at step 100 run from -100 to 3200.
		const int32 Size = ChunkSize + 2;
		std::vector<int32> CellToVertex;
		std::vector<FVector3f> Vertices;
		std::vector<int32> Indices;
		int64 NumTriangles = 0;
		for (auto _ : State)
		{
			NumTriangles = 0;
			for (const FVector& Origin : Fixture.Origins)
			{
				const FVoxelQuery Query(0, *Fixture.Layers, *Fixture.Table, FVoxelDependencyCollector::Null);
				const FVoxelFloatBuffer Samples = Query.SampleVolumeLayerBulk(Fixture.Layer, Origin - FVector(VoxelSize), FIntVector(Size), float(VoxelSize));
				NumTriangles += PlainSurfaceNets(Samples, Size, CellToVertex, Vertices, Indices);
			}
		}
		State.counters["Triangles"] = double(NumTriangles);
		State.counters["ChunksPerSecond"] = benchmark::Counter(double(Fixture.Origins.size()) * double(State.iterations()), benchmark::Counter::kIsRate);
	}
	BENCHMARK(BM_NavigationMesherBuild_PlainSurfaceNets)->Unit(benchmark::kMillisecond);

	// The 16 x 16 chunk area as navigation sources, one per chunk that has triangles.
	struct FAreaFixture
	{
		FNavTiledMesh Mesh;
		// Runs parallel to WorldVertices: the same index gives a chunk's id, its mesh and its
		// world positions.
		TArray<TPair<uint64, TSharedRef<FVoxelNavigationMesh>>> Chunks;
		TArray<TArray<FVector>> WorldVertices;

		FAreaFixture()
		{
			FFixture& Fixture = GetFixture();
			for (int32 X = 0; X < 16; X++)
			{
				for (int32 Y = 0; Y < 16; Y++)
				{
					for (int32 Z = -1; Z <= 0; Z++)
					{
						const FVector Origin = FVector(X, Y, Z) * Width;
						const TSharedRef<FVoxelNavigationMesh> Chunk = Fixture.Build(Origin);
						if (Chunk->Indices.Num() == 0)
						{
							continue;
						}
						TArray<FVector>& Vertices = WorldVertices.Emplace_GetRef();
						for (const FVector3f& Vertex : Chunk->Vertices)
						{
							// Mesher vertices are in voxels relative to the chunk. A local X of
							// 1.5 in the chunk at 3200 becomes 3350.
							Vertices.Add(Origin + FVector(Vertex) * VoxelSize);
						}
						// Taken before the chunk is added, so ids start at 1 and the chunk at
						// index 0 has id 1.
						const uint64 Id = uint64(Chunks.Num()) + 1;
						Mesh.SetSource(Id, Vertices, Chunk->Indices);
						Chunks.Emplace(Id, Chunk);
					}
				}
			}
			// Builds every tile up front, so the first timed Rebuild is not left with the whole
			// area to do.
			Mesh.RebuildAll();
		}
	};

	FAreaFixture& GetArea()
	{
		static FAreaFixture Area;
		return Area;
	}

	void BM_NavmeshUpdateOneChunk(benchmark::State& State)
	{
		FAreaFixture& Area = GetArea();
		const int32 Middle = Area.Chunks.Num() / 2;
		int64 NumTiles = 0;
		for (auto _ : State)
		{
			// The geometry is the same each time, so iterations do equal work and the shared mesh
			// keeps its contents for the other benchmark.
			Area.Mesh.SetSource(Area.Chunks[Middle].Key, Area.WorldVertices[Middle], Area.Chunks[Middle].Value->Indices);
			NumTiles = Area.Mesh.Rebuild();
		}
		State.counters["TilesRebuilt"] = double(NumTiles);
		State.counters["Tiles"] = double(Area.Mesh.NumTiles());
	}
	BENCHMARK(BM_NavmeshUpdateOneChunk)->Unit(benchmark::kMillisecond);

	void BM_NavmeshUpdateOneChunk_FullRebuild(benchmark::State& State)
	{
		FAreaFixture& Area = GetArea();
		int64 NumTiles = 0;
		for (auto _ : State)
		{
			// No source is set here; all tiles are built again from the sources loaded by the
			// fixture.
			NumTiles = Area.Mesh.RebuildAll();
		}
		State.counters["TilesRebuilt"] = double(NumTiles);
		State.counters["Tiles"] = double(Area.Mesh.NumTiles());
	}
	BENCHMARK(BM_NavmeshUpdateOneChunk_FullRebuild)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
