/*
 * Times one full update pass over a render chunk tree that has already settled, next to a plain
 * loop that scores and looks up the same chunks through a standard hash map. Both benchmarks share
 * one static tree, built on first use by repeating passes until no chunk awaits generation. The
 * reference copies the tree's keys into its own map before timing starts, so it measures scoring
 * and lookups without the cost of building the map.
 */
#include "VoxelBenchmarkMain.h"

#include "Render/VoxelRenderChunkBalancer.h"
#include "Render/VoxelRenderChunkTree.h"
#include "Render/VoxelRenderInvokers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>

namespace
{
	FVoxelRenderChunkTreeSettings MakeSettings()
	{
		FVoxelRenderChunkTreeSettings Settings;
		Settings.Quality = FFloatInterval(1.0f, 2.0f);
		// 1 << 20 is 1,048,576, well above the roughly 50,000 chunks of the settled tree, so the
		// per-pass limit does not hold refinement back.
		Settings.MaxChunksToProcessPerPass = 1 << 20;
		return Settings;
	}

	void RunPass(FVoxelRenderChunkTree& Tree, const FVoxelRenderChunkTreeSettings& Settings, const FVoxelRenderInvokers& Invokers)
	{
		Tree.ApplyQuality(Settings, Invokers);
		Tree.LimitPendingChunks(Settings, Invokers);
		Tree.RefineChunks(Settings, Invokers);
		Tree.ApplyLODVolumes(Invokers);
		FVoxelRenderChunkBalancer Balancer(Tree, Settings);
		Balancer.CheckLeaves();
		Balancer.CheckNewChunks();
		// Read after both checks, so the flag kept on the tree reflects the whole balancing step.
		Tree.bMaxRenderChunksReached = Balancer.IsMaxRenderChunksReached();
		Tree.CollectChunksToRender([](const TSharedRef<FVoxelRenderChunkData>&) {});
	}

	// A tree refined around a few invokers until a pass changes nothing: about 50,000 chunks.
	struct FConvergedTree
	{
		TSharedRef<FVoxelRenderInvokers> Invokers = FVoxelRenderInvokers::Make(
			{FVector(0.3, 0.2, 0.1), FVector(300.0, -200.0, 10.0), FVector(-150.0, 420.0, -60.0), FVector(800.0, 800.0, 5.0), FVector(-700.0, -600.0, 30.0),
			 FVector(500.0, -900.0, -20.0), FVector(-950.0, 100.0, 40.0), FVector(100.0, 950.0, -5.0), FVector(-400.0, -300.0, 0.0), FVector(650.0, 300.0, 15.0)},
			{});
		FVoxelRenderChunkTreeSettings Settings = MakeSettings();
		FVoxelRenderChunkTree Tree = FVoxelRenderChunkTree(11);

		FConvergedTree()
		{
			for (int32 Pass = 0; Pass < 100; Pass++)
			{
				RunPass(Tree, Settings, *Invokers);
				// Tested right after the pass and before leaves are marked, so leaving here means
				// the last pass asked for nothing new. If that never happens, the loop ends after
				// 100 passes and the tree is used as it stands.
				if (Tree.NumChunksAwaitingGeneration() == 0)
				{
					break;
				}
				for (const auto& It : Tree.Chunks)
				{
					if (It.Value->IsLeaf() && !It.Value->Mesh.IsSet())
					{
						// Setting the optional to a null pointer makes IsSet true, so the leaf
						// counts as meshed in the next pass without a mesh being built.
						It.Value->Mesh.Emplace(nullptr);
					}
				}
			}
		}
	};

	FConvergedTree& GetTree()
	{
		static FConvergedTree Tree;
		return Tree;
	}

	void BM_RenderChunkTreePass(benchmark::State& State)
	{
		FConvergedTree& Converged = GetTree();
		for (auto _ : State)
		{
			RunPass(Converged.Tree, Converged.Settings, *Converged.Invokers);
			benchmark::DoNotOptimize(Converged.Tree.ChunksToRender.GetData());
		}
		State.counters["Chunks"] = double(Converged.Tree.Chunks.Num());
		State.counters["Pending"] = double(Converged.Tree.NumChunksAwaitingGeneration());
	}
	BENCHMARK(BM_RenderChunkTreePass)->Unit(benchmark::kMillisecond);

	struct FKeyHasher
	{
		size_t operator()(const FVoxelRenderChunkKey& Key) const
		{
			return GetTypeHash(Key);
		}
	};

	// Each chunk scored against the points and its 26 same-LOD neighbours looked up.
	void BM_RenderChunkTreePass_Reference(benchmark::State& State)
	{
		FConvergedTree& Converged = GetTree();
		std::unordered_map<FVoxelRenderChunkKey, const FVoxelRenderChunk*, FKeyHasher> Map;
		Map.reserve(Converged.Tree.Chunks.Num());
		for (const auto& It : Converged.Tree.Chunks)
		{
			Map.emplace(It.Key, It.Value.Get());
		}
		const TArray<FVector>& Points = Converged.Invokers->Points;
		for (auto _ : State)
		{
			double ScoreSum = 0.0;
			int64 NumFound = 0;
			for (const auto& [Key, Chunk] : Map)
			{
				const double Size = double(Key.GetSize());
				double MinDistanceSquared = DBL_MAX;
				for (const FVector& Point : Points)
				{
					// Distance along one axis from the point to the chunk's box, zero inside it.
					// For a box from 0 to 32, a point at 40 gives max(-40, 0, 8) = 8 and a point
					// at 10 gives max(-10, 0, -22) = 0.
					const double DX = std::max({Key.X - Point.X, 0.0, Point.X - (Key.X + Size)});
					const double DY = std::max({Key.Y - Point.Y, 0.0, Point.Y - (Key.Y + Size)});
					const double DZ = std::max({Key.Z - Point.Z, 0.0, Point.Z - (Key.Z + Size)});
					MinDistanceSquared = std::min(MinDistanceSquared, DX * DX + DY * DY + DZ * DZ);
				}
				ScoreSum += std::sqrt(MinDistanceSquared) / std::pow(Size, 1.0);
				const int32 Step = Key.GetSize();
				for (int32 DX = -1; DX <= 1; DX++)
				{
					for (int32 DY = -1; DY <= 1; DY++)
					{
						for (int32 DZ = -1; DZ <= 1; DZ++)
						{
							if (DX != 0 || DY != 0 || DZ != 0)
							{
								// Neighbours of the same LOD lie one chunk size apart, so the keys
								// are offset by Step. Keys are unique in the map, so count adds 0
								// or 1.
								NumFound += Map.count(FVoxelRenderChunkKey{Key.LOD, Key.X + DX * Step, Key.Y + DY * Step, Key.Z + DZ * Step});
							}
						}
					}
				}
			}
			benchmark::DoNotOptimize(ScoreSum);
			benchmark::DoNotOptimize(NumFound);
		}
		State.counters["Chunks"] = double(Map.size());
	}
	BENCHMARK(BM_RenderChunkTreePass_Reference)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
