/*
 * Measures building and querying a bounding box tree, and a jump flood over a distance grid
 * against its bare kernels. Random boxes and a sphere's distance field are generated before timing
 * starts. Benchmarks whose work consumes or overwrites its input restore it in each iteration with
 * the timer paused, while the query benchmark reuses one tree.
 */
#include "VoxelBenchmarkMain.h"
#include "Kernels/VoxelDistanceFieldUtilitiesKernels.h"
#include "Trees/VoxelAABBTree.h"
#include "Utilities/VoxelDistanceFieldUtilities.h"
#include "Startup/VoxelCoreGlobals.h"

#include <bit>
#include <random>

namespace
{
	FVoxelAABBTree::FElements RandomElements(const int32 Num)
	{
		// The fixed seed gives the same sequence in every run, so timings of different runs are
		// for the same boxes.
		std::mt19937 Random(1234);
		// The same density at every count: boxes of size up to 2 in a cube holding ~Num units.
		const float Extent = float(std::cbrt(double(Num))) * 4.f;
		// The edge grows with the cube root of the count: a million boxes get an edge of 400,
		// which is 64 cubic units per box, as at any other count.
		std::uniform_real_distribution<float> Position(0, Extent);
		std::uniform_real_distribution<float> Size(0, 2);
		FVoxelAABBTree::FElements Elements;
		Elements.SetNum(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			const FVector3f Min(Position(Random), Position(Random), Position(Random));
			Elements.Set(Index, FVoxelFloatBox(Min, Min + FVector3f(Size(Random), Size(Random), Size(Random))), Index);
		}
		return Elements;
	}

	// Signed distances to a sphere, negative inside, with X varying fastest. For size 128 the
	// centre is at 64 and the radius is 38.4, so the middle sample is -38.4.
	TArray<float> SphereGrid(const int32 Size)
	{
		TArray<float> Values;
		Values.SetNumUninitialized(Size * Size * Size);
		const float Centre = Size * 0.5f;
		const float Radius = Size * 0.3f;
		int32 Index = 0;
		for (int32 Z = 0; Z < Size; Z++)
		{
			for (int32 Y = 0; Y < Size; Y++)
			{
				for (int32 X = 0; X < Size; X++)
				{
					Values[Index++] = FVector3f::Dist(FVector3f(X, Y, Z), FVector3f(Centre)) - Radius;
				}
			}
		}
		return Values;
	}
}

// Build time per box: the goal is 1e6 at most 1.5 x log2(100) times 1e4 per box.
static void BM_AABBTreeBuild(benchmark::State& State)
{
	const int32 Num = int32(State.range(0));
	const FVoxelAABBTree::FElements Source = RandomElements(Num);
	for (auto _ : State)
	{
		State.PauseTiming();
		// Build takes the elements by move, so each iteration needs its own copy and its own empty
		// tree, both made outside the measured time.
		FVoxelAABBTree::FElements Elements = Source;
		FVoxelAABBTree Tree(12, 1);
		State.ResumeTiming();
		Tree.Build(MoveTemp(Elements));
		benchmark::DoNotOptimize(Tree.GetNodes().Num());
	}
	// Counting boxes rather than builds makes the rates for the two sizes directly comparable.
	State.SetItemsProcessed(State.iterations() * Num);
}
BENCHMARK(BM_AABBTreeBuild)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Box queries of about the element size against a tree of State.range(0) boxes.
static void BM_AABBTreeQuery(benchmark::State& State)
{
	const int32 Num = int32(State.range(0));
	const TSharedRef<const FVoxelAABBTree> Tree = FVoxelAABBTree::Create(RandomElements(Num));
	const FVoxelAABBTree::FElements Queries = RandomElements(1024);
	int64 Found = 0;
	int32 Next = 0;
	for (auto _ : State)
	{
		const FVoxelFloatBox Query(Queries.MinX[Next], Queries.MinY[Next], Queries.MinZ[Next], Queries.MaxX[Next], Queries.MaxY[Next], Queries.MaxZ[Next]);
		// Cycles through the 1024 prepared boxes, so no random numbers are drawn while timing.
		Next = (Next + 1) % 1024;
		// Counting the hits gives the visit a result, which DoNotOptimize then keeps alive after
		// the loop.
		Tree->ForEachIntersection(Query, [&](int32) { Found++; });
	}
	benchmark::DoNotOptimize(Found);
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_AABBTreeQuery)->Arg(10000)->Arg(1000000);

// The whole jump flood against the same kernel calls made directly on preallocated arrays, slice
// after slice. Argument 1: 0 runs the wrapper with "voxel.NoAsync" (one thread, the overhead of
// the wrapper alone), 1 with its parallel tasks.
static void BM_JumpFlood(benchmark::State& State)
{
	const int32 Size = int32(State.range(0));
	const bool bParallel = State.range(1) != 0;
	const TArray<float> Source = SphereGrid(Size);
	TArray<float> Distances;
	// This is a global switch, so it is set back to false after the loop; otherwise a
	// single-threaded run would carry over into later benchmarks.
	GVoxelNoAsync.store(!bParallel);
	for (auto _ : State)
	{
		State.PauseTiming();
		Distances = Source;
		State.ResumeTiming();
		FVoxelDistanceFieldUtilities::JumpFlood(FIntVector(Size), Distances);
	}
	GVoxelNoAsync.store(false);
	State.SetItemsProcessed(State.iterations() * int64(Source.Num()));
}
// Runs all four pairs of size and mode. Wall-clock time is used because the main thread's CPU time
// would miss work done by other threads.
BENCHMARK(BM_JumpFlood)->ArgsProduct({{128, 256}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_JumpFloodKernelsOnly(benchmark::State& State)
{
	const int32 Size = int32(State.range(0));
	const TArray<float> Source = SphereGrid(Size);
	const int32 Num = Source.Num();
	TArray<float> Distances;
	// Two sets of positions, because a pass reads one set while writing the other.
	TArray<float> X[2];
	TArray<float> Y[2];
	TArray<float> Z[2];
	for (int32 Set = 0; Set < 2; Set++)
	{
		X[Set].SetNumUninitialized(Num);
		Y[Set].SetNumUninitialized(Num);
		Z[Set].SetNumUninitialized(Num);
	}
	const TArray<int32> Steps = FVoxelDistanceFieldUtilities::GetJumpFloodSteps(FIntVector(Size));
	for (auto _ : State)
	{
		State.PauseTiming();
		Distances = Source;
		State.ResumeTiming();
		for (int32 Slice = 0; Slice < Size; Slice++)
		{
			VoxelDistanceFieldUtilities_JumpFlood_Initialize(Slice, Size, Size, Size, Distances.GetData(), X[0].GetData(), Y[0].GetData(), Z[0].GetData());
		}
		int32 Current = 0;
		for (const int32 Step : Steps)
		{
			for (int32 Slice = 0; Slice < Size; Slice++)
			{
				// Every slice of a step reads the same finished set, so the sets may only be
				// swapped once all slices are done.
				VoxelDistanceFieldUtilities_JumpFlood_JumpFlood(Slice, Size, Size, Size, Step,
					X[Current].GetData(), Y[Current].GetData(), Z[Current].GetData(),
					X[1 - Current].GetData(), Y[1 - Current].GetData(), Z[1 - Current].GetData());
			}
			// After the swap, Current names the set just written. Starting at 0, three steps would
			// write sets 1, 0 and 1, so the final distances must be read through Current and not
			// from a fixed set.
			Current = 1 - Current;
		}
		for (int32 Slice = 0; Slice < Size; Slice++)
		{
			// The result goes over the source distances, which is why they are copied in again at
			// the top of the loop.
			VoxelDistanceFieldUtilities_JumpFlood_ComputeDistances(Slice, Size, Size, Size, X[Current].GetData(), Y[Current].GetData(), Z[Current].GetData(), Distances.GetData());
		}
	}
	State.SetItemsProcessed(State.iterations() * int64(Num));
}
BENCHMARK(BM_JumpFloodKernelsOnly)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
