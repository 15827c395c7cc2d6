/*
 * Measures how fast chunk meshes turn into colliders and how fast rays are traced against them. A
 * fixture, built at the first GetFixture call and shared from then on, registers one noise stamp
 * in a world, generates the chunk meshes and keeps those that come out non-null. The three build
 * benchmarks work on these meshes, and the two trace benchmarks place them in the world or in
 * Bullet and send the same seeded rays through them. Each benchmark does its setup before its
 * timed loop and then reports counters scaled by the iteration count.
 */
#include "Collision/VoxelCollider.h"
#include "Collision/VoxelCollisionComponent.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Mesher/VoxelChunkMesh.h"
#include "Mesher/VoxelHeightChunkGenerator.h"
#include "Query/VoxelLayerQueries.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "UObject/UObjectGlobals.h"
#include "BulletTriangleMeshes.h"
#include "VoxelBenchmarkMain.h"
#include "VoxelNoiseTerrainBenchmarkTypes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

// Collision of 32^3 chunks (voxel size 100, level of detail 0) of a noise height terrain, the
// chunks of a 6 x 6 column area that hold surface:
// - FVoxelCollider::Create of every chunk mesh, in triangles per second on one core, against a
//   plain median-split BVH build over the same triangles (leaves of at most 4, triangles put in
//   leaf order, no material assignment; a reference, not a floor: the collider's tree has larger
//   leaves and splits its own way, so this build bounds nothing the collider must do) and against
//   Bullet's btBvhTriangleMeshShape (quantized BVH) on the same arrays;
// - closest-hit rays straight down through the whole area, in rays per second, through the
//   world's line trace on collision components holding those colliders (double-sided), against
//   Bullet's rayTest on a collision world of the same meshes with the same placement.

namespace
{
	constexpr int32 ChunkSize = 32;
	constexpr int32 VoxelSize = 100;
	constexpr int32 NumColumns = 6;
	// 32 voxels of 100 units make a chunk 3200 units wide, so six columns span 19200 units. It is
	// a double so that ray coordinates are computed without integer steps.
	constexpr double Width = double(ChunkSize) * VoxelSize;
	constexpr int32 NumRays = 4096;
	// Value noise in octaves: rolling hills with steep sides, up to about +-2400.
	constexpr FBenchmarkNoiseTerrain Terrain{1600, 1.0 / 4000, 5};

	struct FFixture
	{
		UWorld* World = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		TSharedPtr<FVoxelLayers> Layers;
		// Holds only the chunks that produced a mesh. Every benchmark walks this list, so the
		// triangle rates all refer to the same geometry.
		std::vector<TSharedPtr<FVoxelChunkMesh>> Meshes;
		int64 NumTriangles = 0;

		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Stack = NewObject<UVoxelLayerStack>();
			Stack->HeightLayers = {NewObject<UVoxelHeightLayer>()};
			Stack->VolumeLayers = {NewObject<UVoxelVolumeLayer>()};
			// The fixture keeps a plain pointer, which the garbage collector does not see; rooting
			// the stack keeps it and its layers alive for the whole run.
			Stack->AddToRoot();

			FVoxelHeightStamp Stamp;
			Stamp.Layer = Stack->HeightLayers[0];
			Stamp.BlendMode = EVoxelHeightBlendMode::Override;
			Stamp.LODRange = {0, 20};
			FVoxelStampManager::Get(*World).Register(MakeShared<FBenchmarkNoiseTerrainStampRuntime>(Stamp, Terrain));
			Layers = FVoxelLayers::Get(World);
			// Drained after the stamp is registered and before the first chunk is generated, so
			// the generators below do not start with that work still queued.
			FVoxelStampTreeTaskQueue::Drain();

			const TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
			const TSharedRef<const FVoxelMegaMaterialProxy> MegaMaterial = FVoxelMegaMaterialProxy::GetDefault();
			const FVoxelWeakStackLayer Layer = FVoxelWeakStackLayer::Make(Stack, Stack->HeightLayers[0]);
			for (int32 X = 0; X < NumColumns; X++)
			{
				for (int32 Y = 0; Y < NumColumns; Y++)
				{
					// Starts null for each column and is handed to all four Generate calls of it.
					// Moving it out of the Y loop would carry one column's heights into the next.
					TSharedPtr<FVoxelCellGeneratorHeights> Cache;
					// Four chunks per column, from Z = -2, whose bottom is at -6400, to Z = 1,
					// whose top is at 6400. This encloses the terrain's height range with room to
					// spare.
					for (int32 Z = 1; Z >= -2; Z--)
					{
						FVoxelDependencyCollector Collector("Benchmark");
						FVoxelHeightChunkGenerator Generator(*Layers, *Table, Collector, Layer, 0, FInt64Vector(int64(X) * ChunkSize, int64(Y) * ChunkSize, int64(Z) * ChunkSize), VoxelSize, ChunkSize, *MegaMaterial, FVoxelMetadataRef(), false, 0.f, 0);
						if (const TSharedPtr<FVoxelChunkMesh> Mesh = Generator.Generate(Cache))
						{
							Meshes.push_back(Mesh);
							NumTriangles += Mesh->Indices.Num() / 3;
						}
					}
				}
			}
			// Without a mesh the benchmarks would time empty loops and still report numbers.
			check(!Meshes.empty());
		}

		// Copies every mesh into plain arrays for Bullet: positions flattened to x, y, z triples
		// and left in chunk-local voxel units. Offset and Scale carry the placement, and must
		// match the transform that BM_Trace gives its components, or the two hit counts stop being
		// comparable. A key of 64 becomes an offset of 6400.
		std::vector<BulletReference::FMesh> GetBulletMeshes() const
		{
			std::vector<BulletReference::FMesh> Result;
			for (const TSharedPtr<FVoxelChunkMesh>& Mesh : Meshes)
			{
				BulletReference::FMesh& Out = Result.emplace_back();
				Out.Indices.assign(Mesh->Indices.GetData(), Mesh->Indices.GetData() + Mesh->Indices.Num());
				for (const FVector3f& Position : Mesh->Positions)
				{
					Out.Positions.insert(Out.Positions.end(), {Position.X, Position.Y, Position.Z});
				}
				Out.Offset[0] = double(Mesh->ChunkKey.X) * VoxelSize;
				Out.Offset[1] = double(Mesh->ChunkKey.Y) * VoxelSize;
				Out.Offset[2] = double(Mesh->ChunkKey.Z) * VoxelSize;
				Out.Scale = VoxelSize;
			}
			return Result;
		}

		// Straight down through the terrain's whole height, over the area's inner part.
		void GetRays(std::vector<double>& Starts, std::vector<double>& Ends) const
		{
			// The fixed seed gives both trace benchmarks the same rays, as each calls this with
			// its own empty vectors; values are appended, three per ray.
			std::mt19937 Random(1234);
			// From 160 to 19040 on an area of 0 to 19200, which keeps rays off its outer border.
			std::uniform_real_distribution<double> Coordinate(0.05 * Width, (NumColumns - 0.05) * Width);
			for (int32 Index = 0; Index < NumRays; Index++)
			{
				const double X = Coordinate(Random);
				const double Y = Coordinate(Random);
				// Rays run from 6400 down to -9600, so they begin at the top of the highest chunks
				// and end below the lowest.
				Starts.insert(Starts.end(), {X, Y, 2 * Width});
				Ends.insert(Ends.end(), {X, Y, -3 * Width});
			}
		}
	};

	FFixture& GetFixture()
	{
		// Built on the first call and kept until exit. The benchmarks call this ahead of their
		// timed loops, so generating the terrain is not measured.
		static FFixture Fixture;
		return Fixture;
	}

	void SetTrianglesPerSecond(benchmark::State& State, const int64 NumTriangles)
	{
		State.counters["Triangles"] = double(NumTriangles);
		// kIsRate divides by the measured time, and one iteration handles all triangles, hence the
		// product: 100000 triangles over 50 iterations in 2 seconds give 2.5 million per second.
		State.counters["TrianglesPerSecond"] = benchmark::Counter(double(NumTriangles) * double(State.iterations()), benchmark::Counter::kIsRate);
	}

	void BM_ColliderCreate(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		for (auto _ : State)
		{
			for (const TSharedPtr<FVoxelChunkMesh>& Mesh : Fixture.Meshes)
			{
				// The pointer is released at the end of each pass, so that release is part of the
				// measured time.
				const TSharedPtr<const FVoxelCollider> Collider = FVoxelCollider::Create(*Mesh);
				check(Collider);
				benchmark::DoNotOptimize(Collider.Get());
			}
		}
		SetTrianglesPerSecond(State, Fixture.NumTriangles);
	}
	BENCHMARK(BM_ColliderCreate)->Unit(benchmark::kMillisecond);

	// Median split on the longest axis of the centroid bounds, leaves of at most four triangles.
	struct FMedianSplitBvh
	{
		// Nodes are stored depth first: a parent comes directly before its left subtree, and the
		// right subtree follows that.
		struct FNode
		{
			float Min[3];
			float Max[3];
			// Leaf: first triangle and count; inner: the right child, the left one follows.
			int32 Index;
			// Zero marks an inner node; a leaf of a non-empty mesh holds 1 to 4.
			int32 Count;
		};
		std::vector<FNode> Nodes;
		// A permutation of the triangle numbers. Split reorders it in place, and a leaf's Index
		// and Count name a range of it.
		std::vector<int32> Order;
		// Vertex indices rewritten in the sequence of Order, so a leaf's triangles lie next to
		// each other and need no lookup through Order.
		std::vector<int32> Indices;

		void Build(const TArray<int32>& MeshIndices, const TArray<FVector3f>& Positions)
		{
			const int32 NumTriangles = MeshIndices.Num() / 3;
			// Six floats per triangle, the three minima and then the three maxima; computed once
			// so that the recursion does not go back to the vertices.
			std::vector<float> Bounds(size_t(NumTriangles) * 6);
			std::vector<float> Centroids(size_t(NumTriangles) * 3);
			for (int32 Triangle = 0; Triangle < NumTriangles; Triangle++)
			{
				const FVector3f& A = Positions[MeshIndices[3 * Triangle]];
				const FVector3f& B = Positions[MeshIndices[3 * Triangle + 1]];
				const FVector3f& C = Positions[MeshIndices[3 * Triangle + 2]];
				for (int32 Axis = 0; Axis < 3; Axis++)
				{
					Bounds[6 * Triangle + Axis] = std::min({A[Axis], B[Axis], C[Axis]});
					Bounds[6 * Triangle + 3 + Axis] = std::max({A[Axis], B[Axis], C[Axis]});
					Centroids[3 * Triangle + Axis] = (A[Axis] + B[Axis] + C[Axis]) * (1.f / 3.f);
				}
			}
			Order.resize(NumTriangles);
			std::iota(Order.begin(), Order.end(), 0);
			Nodes.clear();
			// A starting capacity, not a limit: 10 triangles split into 5 and 5, then 2 and 3 on
			// each side, which makes 7 nodes where 6 are reserved.
			Nodes.reserve(size_t(NumTriangles) / 2 + 1);
			Split(0, NumTriangles, Bounds, Centroids);
			Indices.resize(size_t(NumTriangles) * 3);
			for (int32 Index = 0; Index < NumTriangles; Index++)
			{
				for (int32 Corner = 0; Corner < 3; Corner++)
				{
					Indices[3 * Index + Corner] = MeshIndices[3 * Order[Index] + Corner];
				}
			}
		}

	private:
		// Builds the subtree over Order[Begin, End) and appends its nodes. Each call permutes only
		// its own range, so ranges already finished stay valid.
		void Split(const int32 Begin, const int32 End, const std::vector<float>& Bounds, const std::vector<float>& Centroids)
		{
			// The slot is taken before recursing so that the left child lands at NodeIndex + 1.
			// The node is filled in a local copy and stored by index, because growth of Nodes
			// during recursion would invalidate a reference.
			const int32 NodeIndex = int32(Nodes.size());
			Nodes.emplace_back();
			FNode Node;
			// Inverted limits, so the first triangle of the range replaces them.
			float CMin[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
			float CMax[3] = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				Node.Min[Axis] = std::numeric_limits<float>::max();
				Node.Max[Axis] = -std::numeric_limits<float>::max();
			}
			for (int32 Index = Begin; Index < End; Index++)
			{
				const int32 Triangle = Order[Index];
				for (int32 Axis = 0; Axis < 3; Axis++)
				{
					Node.Min[Axis] = std::min(Node.Min[Axis], Bounds[6 * Triangle + Axis]);
					Node.Max[Axis] = std::max(Node.Max[Axis], Bounds[6 * Triangle + 3 + Axis]);
					CMin[Axis] = std::min(CMin[Axis], Centroids[3 * Triangle + Axis]);
					CMax[Axis] = std::max(CMax[Axis], Centroids[3 * Triangle + Axis]);
				}
			}
			if (End - Begin <= 4)
			{
				Node.Index = Begin;
				Node.Count = End - Begin;
				Nodes[NodeIndex] = Node;
				return;
			}
			int32 Axis = 0;
			for (int32 Other = 1; Other < 3; Other++)
			{
				// The strict comparison keeps the lower axis on a tie.
				Axis = CMax[Other] - CMin[Other] > CMax[Axis] - CMin[Axis] ? Other : Axis;
			}
			// Halving by count leaves both sides non-empty even if all centroids coincide, so the
			// recursion ends.
			const int32 Middle = Begin + (End - Begin) / 2;
			// Only partitions around the middle element, which is cheaper than sorting; the order
			// within each half does not matter here.
			std::nth_element(Order.begin() + Begin, Order.begin() + Middle, Order.begin() + End, [&](const int32 A, const int32 B)
			{
				return Centroids[3 * A + Axis] < Centroids[3 * B + Axis];
			});
			Split(Begin, Middle, Bounds, Centroids);
			// The right child's position is known only once the whole left subtree has been
			// appended.
			Node.Index = int32(Nodes.size());
			Node.Count = 0;
			Split(Middle, End, Bounds, Centroids);
			Nodes[NodeIndex] = Node;
		}
	};

	void BM_ColliderCreate_MedianSplitBvh(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		// Kept across meshes and iterations so that its three vectors reuse their capacity; the
		// bounds and centroids are still allocated in every Build.
		FMedianSplitBvh Bvh;
		for (auto _ : State)
		{
			for (const TSharedPtr<FVoxelChunkMesh>& Mesh : Fixture.Meshes)
			{
				Bvh.Build(Mesh->Indices, Mesh->Positions);
				benchmark::DoNotOptimize(Bvh.Nodes.data());
				benchmark::DoNotOptimize(Bvh.Indices.data());
			}
		}
		SetTrianglesPerSecond(State, Fixture.NumTriangles);
	}
	BENCHMARK(BM_ColliderCreate_MedianSplitBvh)->Unit(benchmark::kMillisecond);

	void BM_ColliderCreate_Bullet(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		// Converted ahead of the loop, so copying the arrays does not count against Bullet.
		const std::vector<BulletReference::FMesh> Meshes = Fixture.GetBulletMeshes();
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(BulletReference::BuildShapes(Meshes));
		}
		SetTrianglesPerSecond(State, Fixture.NumTriangles);
	}
	BENCHMARK(BM_ColliderCreate_Bullet)->Unit(benchmark::kMillisecond);

	void SetRaysPerSecond(benchmark::State& State, const int64 NumHits)
	{
		// Hits of a single pass. Compare it between the two trace benchmarks before comparing
		// their rates: 4096 means that every ray hit.
		State.counters["Hits"] = double(NumHits);
		State.counters["RaysPerSecond"] = benchmark::Counter(double(NumRays) * double(State.iterations()), benchmark::Counter::kIsRate);
	}

	void BM_Trace(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		// One component per chunk, placed as the collision chunks are. Double-sided, as Bullet's
		// rays hit both sides unless told otherwise.
		TArray<UVoxelCollisionComponent*> Components;
		AActor* Owner = Fixture.World->SpawnActor<AActor>();
		FBodyInstance Settings;
		Settings.SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
		for (const TSharedPtr<FVoxelChunkMesh>& Mesh : Fixture.Meshes)
		{
			UVoxelCollisionComponent* Component = NewObject<UVoxelCollisionComponent>(Owner);
			Component->RegisterComponent();
			const FVector Origin(double(Mesh->ChunkKey.X) * VoxelSize, double(Mesh->ChunkKey.Y) * VoxelSize, double(Mesh->ChunkKey.Z) * VoxelSize);
			// Collider vertices are in voxels, so the transform scales by 100 and then moves by
			// the chunk origin. Building the collider stays outside the timing.
			Component->SetCollider(FVoxelCollider::Create(*Mesh), Settings, true, false, FTransform(FQuat::Identity, Origin, FVector(VoxelSize)));
			Components.Add(Component);
		}
		std::vector<double> Starts;
		std::vector<double> Ends;
		Fixture.GetRays(Starts, Ends);

		int64 NumHits = 0;
		for (auto _ : State)
		{
			// Reset in each pass, so the counter does not grow with the iteration count.
			NumHits = 0;
			for (int32 Ray = 0; Ray < NumRays; Ray++)
			{
				FHitResult Hit;
				NumHits += Fixture.World->LineTraceSingleByChannel(Hit,
					FVector(Starts[3 * Ray], Starts[3 * Ray + 1], Starts[3 * Ray + 2]),
					FVector(Ends[3 * Ray], Ends[3 * Ray + 1], Ends[3 * Ray + 2]),
					ECC_Visibility) ? 1 : 0;
			}
		}
		SetRaysPerSecond(State, NumHits);
		// The world is shared and the library may call this function several times; components
		// left behind would add duplicate chunks to later traces.
		Owner->Destroy();
	}
	BENCHMARK(BM_Trace)->Unit(benchmark::kMillisecond);

	void BM_Trace_Bullet(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		// Building Bullet's world is not timed; the loop below measures the ray casts alone.
		const BulletReference::FWorld World(Fixture.GetBulletMeshes());
		std::vector<double> Starts;
		std::vector<double> Ends;
		Fixture.GetRays(Starts, Ends);
		int64 NumHits = 0;
		for (auto _ : State)
		{
			NumHits = World.Raycast(Starts, Ends);
		}
		SetRaysPerSecond(State, NumHits);
	}
	BENCHMARK(BM_Trace_Bullet)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
