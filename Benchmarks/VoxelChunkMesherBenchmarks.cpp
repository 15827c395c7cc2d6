/*
 * Measures how fast a sphere is turned into triangles by three meshers given the same geometry.
 * The engine-side benchmark takes its world, layers and stamp from a fixture built once on first
 * use; the marching-cubes loop instead evaluates the distance itself and looks up triangles in a
 * table generated at run time. Each benchmark keeps the triangle count of its last iteration and
 * passes it to one shared function, so the meshers are compared by triangles per second even
 * though they do not produce equally many.
 */
#include "Engine/World.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Mesher/VoxelCellGenerator.h"
#include "Mesher/VoxelHeightChunkGenerator.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Stamps/Shapes/VoxelShapeStamp.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "UObject/UObjectGlobals.h"
#include "OpenVdbSphereMesher.h"
#include "VoxelBenchmarkMain.h"

#include <cmath>
#include <vector>

// FVoxelHeightChunkGenerator::Generate of one 32^3 chunk (voxel size 100, level of detail 0) over a
// volume sphere shape stamp of radius 1200 at the chunk's centre, in triangles per second on one
// core, against:
// - a plain marching-cubes loop that evaluates the sphere at all (N + 4)^3 sample points of the
//   chunk and emits the triangles of every cell from a case table (no vertex sharing);
// - OpenVDB's volumeToMesh on a narrow-band level set of the same sphere, on one thread.

namespace
{
	constexpr int32 ChunkSize = 32;
	constexpr int32 VoxelSize = 100;
	// The chunk spans 0 to 3200 on each axis, and the sphere 400 to 2800 around its middle. The
	// surface is therefore closed inside the chunk and no triangles are lost at its border.
	constexpr double Radius = 1200;
	const FVector Centre(1600, 1600, 1600);

	// Holds what the generator needs for the life of the process. The stamp is registered before
	// the layers are fetched, and the queued tree tasks are drained last, so that this work does
	// not fall into a measured iteration.
	struct FFixture
	{
		UWorld* World = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		TSharedPtr<FVoxelLayers> Layers;

		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			FVoxelStampManager& Manager = FVoxelStampManager::Get(*World);
			Stack = NewObject<UVoxelLayerStack>();
			Stack->HeightLayers = {NewObject<UVoxelHeightLayer>()};
			Stack->VolumeLayers = {NewObject<UVoxelVolumeLayer>()};
			// The struct is not a UObject, so the garbage collector does not see its raw pointer.
			// Rooting the stack keeps it alive, and through it the layers it references.
			Stack->AddToRoot();

			FVoxelShapeStamp Sphere;
			Sphere.Layer = Stack->VolumeLayers[0];
			Sphere.BlendMode = EVoxelVolumeBlendMode::Additive;
			Sphere.Smoothness = 0.f;
			Sphere.Shape.InitializeAs<FVoxelSphereShape>().Radius = Radius;
			Sphere.Transform.SetTranslation(Centre);
			const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Sphere, World, {}, FVector::ZeroVector);
			check(Runtime && !Runtime->bFailed);
			Manager.Register(Runtime.ToSharedRef());

			Layers = FVoxelLayers::Get(World);
			FVoxelStampTreeTaskQueue::Drain();
		}
	};

	// A function-local static delays construction until a benchmark asks for it. A global would
	// create the world during static initialisation, before main has started anything.
	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	// NumTriangles is the count of one iteration. The rate counter divides the total by the
	// measured time: 5000 triangles over 200 iterations in 0.5 s give 2 million per second.
	void SetTrianglesPerSecond(benchmark::State& State, const int64 NumTriangles)
	{
		State.counters["Triangles"] = double(NumTriangles);
		State.counters["TrianglesPerSecond"] = benchmark::Counter(double(NumTriangles) * double(State.iterations()), benchmark::Counter::kIsRate);
	}

	void BM_ChunkMesherGenerateSphere(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
		const FVoxelWeakStackLayer Layer = FVoxelWeakStackLayer::Make(Fixture.Stack, Fixture.Stack->VolumeLayers[0]);
		const TSharedRef<const FVoxelMegaMaterialProxy> MegaMaterial = FVoxelMegaMaterialProxy::Default();
		int64 NumTriangles = 0;
		int64 NumDensePoints = 0;
		for (auto _ : State)
		{
			FVoxelDependencyCollector Collector("Benchmark");
			FVoxelHeightChunkGenerator Generator(*Fixture.Layers, *Table, Collector, Layer, 0, FInt64Vector(0), VoxelSize, ChunkSize, *MegaMaterial, FVoxelMetadataRef(), false, 0.f, 1);
			// Starts empty in each iteration, as do the collector and the generator, so no heights
			// carry over and each pass does the full work.
			TSharedPtr<FVoxelCellGeneratorHeights> Cache;
			const TSharedPtr<FVoxelChunkMesh> Mesh = Generator.Generate(Cache);
			check(Mesh);
			NumTriangles = Mesh->Indices.Num() / 3;
			NumDensePoints = Generator.CellGenerator->NumDensePoints;
			benchmark::DoNotOptimize(Mesh.Get());
		}
		SetTrianglesPerSecond(State, NumTriangles);
		State.counters["DensePoints"] = double(NumDensePoints);
	}
	BENCHMARK(BM_ChunkMesherGenerateSphere);

	// The triangles of every marching-cubes case as triples of cube edges, made once by walking
	// the faces: on each face the crossing edges pair up around the inside corners, the pairs
	// close into loops, each loop becomes a fan turned to face the outside.
	struct FMarchingCubesTable
	{
		// Bit 0 of a corner number is its X, bit 1 its Y and bit 2 its Z. Edges 0 to 3 run along
		// X, 4 to 7 along Y and 8 to 11 along Z, each with its lower corner first.
		static constexpr int32 EdgeCorners[12][2] = {
			{0, 1}, {2, 3}, {4, 5}, {6, 7},
			{0, 2}, {1, 3}, {4, 6}, {5, 7},
			{0, 4}, {1, 5}, {2, 6}, {3, 7}};

		// Indexed by a mask with one bit per inside corner; three consecutive entries form a
		// triangle. Cases 0 and 255 have no crossing and stay empty, while case 1 holds the single
		// triangle 0, 4, 8.
		std::vector<uint8> Triangles[256];

		// Accepts the corners in either order. It gives -1 for corners that share no edge, which
		// the constructor does not run into because it passes neighbours on a face.
		static int32 FindEdge(const int32 A, const int32 B)
		{
			for (int32 Edge = 0; Edge < 12; Edge++)
			{
				if ((EdgeCorners[Edge][0] == A && EdgeCorners[Edge][1] == B) || (EdgeCorners[Edge][0] == B && EdgeCorners[Edge][1] == A))
				{
					return Edge;
				}
			}
			return -1;
		}
		static FVector3f CornerPosition(const int32 Corner)
		{
			return FVector3f(float(Corner & 1), float((Corner >> 1) & 1), float(Corner >> 2));
		}

		FMarchingCubesTable()
		{
			// The corners of each face are listed around its outline, so consecutive ones,
			// including last to first, share a cube edge. Listing them in numeric order would
			// break the edge lookups.
			static constexpr int32 Faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
			for (int32 Case = 0; Case < 256; Case++)
			{
				const auto IsInside = [&](const int32 Corner)
				{
					return ((Case >> Corner) & 1) != 0;
				};
				// A crossed edge belongs to two faces and gets one link from each, so it ends with
				// exactly two neighbours and an uncrossed edge with none. Two slots are therefore
				// enough.
				int32 Links[12][2];
				int32 NumLinks[12] = {};
				const auto Link = [&](const int32 A, const int32 B)
				{
					Links[A][NumLinks[A]++] = B;
					Links[B][NumLinks[B]++] = A;
				};
				for (const auto& Face : Faces)
				{
					int32 Crossing[4];
					int32 NumCrossing = 0;
					for (int32 Side = 0; Side < 4; Side++)
					{
						if (IsInside(Face[Side]) != IsInside(Face[(Side + 1) % 4]))
						{
							Crossing[NumCrossing++] = FindEdge(Face[Side], Face[(Side + 1) % 4]);
						}
					}
					// Going once around a face changes sides an even number of times, so 0, 2 and
					// 4 are the only counts possible.
					if (NumCrossing == 2)
					{
						Link(Crossing[0], Crossing[1]);
					}
					else if (NumCrossing == 4)
					{
						// Inside corners lie diagonally opposite here, and each is cut off on its
						// own. The choice depends only on the face's four corners, so the two
						// cells sharing it choose alike and the surface has no crack.
						for (int32 Side = 0; Side < 4; Side++)
						{
							if (IsInside(Face[Side]))
							{
								Link(FindEdge(Face[(Side + 3) % 4], Face[Side]), FindEdge(Face[Side], Face[(Side + 1) % 4]));
							}
						}
					}
				}

				bool bVisited[12] = {};
				for (int32 Start = 0; Start < 12; Start++)
				{
					if (NumLinks[Start] != 2 || bVisited[Start])
					{
						continue;
					}
					std::vector<int32> Loop;
					int32 Previous = -1;
					int32 Current = Start;
					while (!bVisited[Current])
					{
						bVisited[Current] = true;
						Loop.push_back(Current);
						// Continues to the neighbour it did not come from. In case 1 the walk from
						// edge 0 goes to 8, then 4, and stops on reaching 0 again.
						const int32 Next = Links[Current][0] != Previous ? Links[Current][0] : Links[Current][1];
						Previous = Current;
						Current = Next;
					}

					// Outward: along the inside-to-outside direction of the loop's edges.
					FVector3f Outward(0, 0, 0);
					FVector3f Normal(0, 0, 0);
					const auto Midpoint = [&](const int32 Edge)
					{
						return (CornerPosition(EdgeCorners[Edge][0]) + CornerPosition(EdgeCorners[Edge][1])) * 0.5f;
					};
					for (const int32 Edge : Loop)
					{
						const int32 A = EdgeCorners[Edge][0];
						const int32 B = EdgeCorners[Edge][1];
						Outward += IsInside(A) ? CornerPosition(B) - CornerPosition(A) : CornerPosition(A) - CornerPosition(B);
					}
					for (size_t Index = 1; Index + 1 < Loop.size(); Index++)
					{
						Normal += FVector3f::CrossProduct(Midpoint(Loop[Index]) - Midpoint(Loop[0]), Midpoint(Loop[Index + 1]) - Midpoint(Loop[0]));
					}
					// The walk's direction is arbitrary, so the winding is fixed afterwards. In
					// case 1 the outward sum is (1, 1, 1) and the normal (-0.25, -0.25, -0.25);
					// the negative product swaps the last two, turning 0, 8, 4 into 0, 4, 8.
					const bool bFlip = FVector3f::DotProduct(Normal, Outward) < 0;
					for (size_t Index = 1; Index + 1 < Loop.size(); Index++)
					{
						Triangles[Case].push_back(uint8(Loop[0]));
						Triangles[Case].push_back(uint8(Loop[bFlip ? Index + 1 : Index]));
						Triangles[Case].push_back(uint8(Loop[bFlip ? Index : Index + 1]));
					}
				}
			}
		}
	};

	void BM_ChunkMesherGenerateSphere_PlainMarchingCubes(benchmark::State& State)
	{
		static const FMarchingCubesTable Table;
		constexpr int32 Size = ChunkSize + 4;
		// Sample -1 of the chunk, as the generator's grid.
		const FVector3d Origin(-VoxelSize, -VoxelSize, -VoxelSize);
		std::vector<float> Values(Size * Size * Size);
		std::vector<FVector3f> Positions;
		// Only a starting capacity, 27744 vertices; the vector can still grow. Since clear keeps
		// the memory, later iterations reuse whatever the first one needed.
		Positions.reserve(6 * 4 * (ChunkSize + 2) * (ChunkSize + 2));
		int64 NumTriangles = 0;
		for (auto _ : State)
		{
			for (int32 Z = 0; Z < Size; Z++)
			{
				for (int32 Y = 0; Y < Size; Y++)
				{
					for (int32 X = 0; X < Size; X++)
					{
						const double DX = Origin.X + X * VoxelSize - Centre.X;
						const double DY = Origin.Y + Y * VoxelSize - Centre.Y;
						const double DZ = Origin.Z + Z * VoxelSize - Centre.Z;
						// Signed distance, negative inside the sphere. It is computed in double
						// and narrowed only after the radius is subtracted.
						Values[X + Size * (Y + Size * Z)] = float(std::sqrt(DX * DX + DY * DY + DZ * DZ) - Radius);
					}
				}
			}

			Positions.clear();
			for (int32 Z = 0; Z + 1 < Size; Z++)
			{
				for (int32 Y = 0; Y + 1 < Size; Y++)
				{
					for (int32 X = 0; X + 1 < Size; X++)
					{
						float Corners[8];
						int32 Case = 0;
						for (int32 Corner = 0; Corner < 8; Corner++)
						{
							Corners[Corner] = Values[(X + (Corner & 1)) + Size * ((Y + ((Corner >> 1) & 1)) + Size * (Z + (Corner >> 2)))];
							// A sample of exactly zero counts as outside. The offsets used to
							// fetch the corners follow the same bit order as CornerPosition, which
							// the table depends on.
							Case |= (Corners[Corner] < 0.f ? 1 : 0) << Corner;
						}
						for (const uint8 Edge : Table.Triangles[Case])
						{
							const int32 A = FMarchingCubesTable::EdgeCorners[Edge][0];
							const int32 B = FMarchingCubesTable::EdgeCorners[Edge][1];
							// Linear crossing point between the two samples. An edge in the table
							// has one negative and one non-negative end, so the divisor is not
							// zero; values -30 and 70 give T = 0.3.
							const float T = Corners[A] / (Corners[A] - Corners[B]);
							const FVector3f PA = FVector3f(float(X), float(Y), float(Z)) + FMarchingCubesTable::CornerPosition(A);
							const FVector3f PB = FVector3f(float(X), float(Y), float(Z)) + FMarchingCubesTable::CornerPosition(B);
							Positions.push_back(PA + (PB - PA) * T);
						}
					}
				}
			}
			NumTriangles = int64(Positions.size() / 3);
			benchmark::DoNotOptimize(Positions.data());
		}
		SetTrianglesPerSecond(State, NumTriangles);
	}
	BENCHMARK(BM_ChunkMesherGenerateSphere_PlainMarchingCubes);

	void BM_ChunkMesherGenerateSphere_OpenVdb(benchmark::State& State)
	{
		// In voxels: radius 12 around the chunk's centre.
		FOpenVdbSphereMesher Mesher(float(Radius / VoxelSize), float(Centre.X / VoxelSize), float(Centre.Y / VoxelSize), float(Centre.Z / VoxelSize));
		int64 NumTriangles = 0;
		for (auto _ : State)
		{
			// The mesher is constructed before the loop, so its setup is not timed. Its return
			// value is used as the triangle count.
			NumTriangles = Mesher.Mesh();
			benchmark::ClobberMemory();
		}
		SetTrianglesPerSecond(State, NumTriangles);
	}
	BENCHMARK(BM_ChunkMesherGenerateSphere_OpenVdb);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
