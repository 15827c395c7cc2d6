// The point nodes' grid searches against plain peers doing the same work. Nearest neighbours: 1e5
// query over 1e5 reference points in a 1e4 cube within 300, against a k-d tree (nanoflann) built
// each run and asked for the 3 nearest within the radius; the grid should be at least as fast.
// Pruning: 1e6 points thinned at 100, against the same greedy loop over a std::unordered_map
// grid; the node's grid should cost no more than 1.2 times that.

#include "Nodes/VoxelPCGPointSearch.h"

#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include <cmath>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
	// Random points held as one array per axis. The same storage feeds the node functions through
	// GetColumns and nanoflann through the kdtree_ methods, so both sides of a comparison read
	// identical data.
	struct FCloud
	{
		std::vector<double> X;
		std::vector<double> Y;
		std::vector<double> Z;

		explicit FCloud(const int32 Num, const uint32 Seed)
		{
			// A fixed seed repeats the same cloud on each run, which keeps timings comparable.
			std::mt19937 Random(Seed);
			std::uniform_real_distribution<double> Coordinate(0., 1.e4);
			for (int32 Index = 0; Index < Num; Index++)
			{
				X.push_back(Coordinate(Random));
				Y.push_back(Coordinate(Random));
				Z.push_back(Coordinate(Random));
			}
		}

		// The views borrow the vectors, so the cloud has to outlive them and must not grow
		// meanwhile; the clouds used here are function-local statics that stay unchanged.
		FVoxelPCGUtilities::FPositionColumns GetColumns() const
		{
			FVoxelPCGUtilities::FPositionColumns Columns;
			Columns.X = TConstArrayView<double>(X.data(), int32(X.size()));
			Columns.Y = TConstArrayView<double>(Y.data(), int32(Y.size()));
			Columns.Z = TConstArrayView<double>(Z.data(), int32(Z.size()));
			Columns.Num = int32(X.size());
			return Columns;
		}

		// The k-d tree's dataset interface.
		size_t kdtree_get_point_count() const
		{
			return X.size();
		}
		double kdtree_get_pt(const size_t Index, const size_t Axis) const
		{
			return Axis == 0 ? X[Index] : Axis == 1 ? Y[Index] : Z[Index];
		}
		template <typename BoxType>
		bool kdtree_get_bbox(BoxType&) const
		{
			// Returning false makes nanoflann compute the bounding box from the points itself.
			return false;
		}
	};

	constexpr int32 NumNeighborPoints = 100000;
	constexpr float MaxDistance = 300.f;

	const FCloud& GetReferences()
	{
		static const FCloud Cloud(NumNeighborPoints, 1);
		return Cloud;
	}
	// A different seed from the references, so queries do not coincide with reference points and
	// find themselves at distance 0.
	const FCloud& GetQueries()
	{
		static const FCloud Cloud(NumNeighborPoints, 2);
		return Cloud;
	}

	// The tree's 3-nearest result set, bounded by the radius from the start so that the search
	// prunes every branch beyond it.
	class FRadiusKnnResultSet
	{
	public:
		using DistanceType = double;
		using IndexType = uint32;
		using CountType = size_t;

		// The caller supplies both arrays, with room for three elements, and keeps them alive
		// during the search. Indices are left unset, so only ranks below size() may be read.
		FRadiusKnnResultSet(IndexType* InIndices, DistanceType* InDistances, const DistanceType RadiusSquared)
			: Indices(InIndices)
			, Distances(InDistances)
		{
			for (int32 Rank = 0; Rank < 3; Rank++)
			{
				// Filling every rank with the squared radius makes worstDist() return the radius
				// until three points are found, then the third-best distance.
				Distances[Rank] = RadiusSquared;
			}
		}

		CountType size() const
		{
			return Count;
		}
		bool full() const
		{
			return Count == 3;
		}
		// Inserts by shifting farther entries down, which keeps Distances ascending. With {100,
		// 400, 900} held, adding 200 drops 900, moves 400 to rank 2 and writes 200 at rank 1. A
		// distance no smaller than the third leaves Slot at 3 and is not stored. The radius is not
		// checked here: the tree compares against worstDist() before calling.
		bool addPoint(const DistanceType Distance, const IndexType Index)
		{
			CountType Slot = Count;
			for (; Slot > 0 && Distances[Slot - 1] > Distance; Slot--)
			{
				// When three are already held, Slot starts at 3, one past the arrays; this guard
				// lets the farthest entry fall off instead of being written there.
				if (Slot < 3)
				{
					Distances[Slot] = Distances[Slot - 1];
					Indices[Slot] = Indices[Slot - 1];
				}
			}
			if (Slot < 3)
			{
				Distances[Slot] = Distance;
				Indices[Slot] = Index;
			}
			Count = Count < 3 ? Count + 1 : 3;
			// Returning true tells the tree to go on searching.
			return true;
		}
		DistanceType worstDist() const
		{
			return Distances[2];
		}

	private:
		IndexType* Indices;
		DistanceType* Distances;
		CountType Count = 0;
	};
}

static void BM_VoxelPCG_FindNearestNeighbors(benchmark::State& State)
{
	const FCloud& References = GetReferences();
	const FCloud& Queries = GetQueries();
	std::vector<double> Storage[9];
	for (std::vector<double>& Column : Storage)
	{
		Column.resize(NumNeighborPoints);
	}
	FVoxelPCGUtilities::FNeighborColumns Neighbors;
	for (int32 Rank = 0; Rank < 3; Rank++)
	{
		// Column Rank * 3 + axis holds one coordinate of one rank, so Y of rank 1 is column 4. The
		// views stay valid because Storage is not resized after this.
		Neighbors.X[Rank] = TArrayView<double>(Storage[Rank * 3].data(), NumNeighborPoints);
		Neighbors.Y[Rank] = TArrayView<double>(Storage[Rank * 3 + 1].data(), NumNeighborPoints);
		Neighbors.Z[Rank] = TArrayView<double>(Storage[Rank * 3 + 2].data(), NumNeighborPoints);
	}
	for (auto _ : State)
	{
		FVoxelPCGUtilities::FindNearestNeighbors(Queries.GetColumns(), References.GetColumns(), MaxDistance, Neighbors);
		benchmark::DoNotOptimize(Storage[0].data());
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * NumNeighborPoints);
}
BENCHMARK(BM_VoxelPCG_FindNearestNeighbors)->Unit(benchmark::kMillisecond);

// The reference: build the tree, then per query the 3 nearest within the radius and their
// positions written out, NaN for missing ranks.
static void BM_VoxelPCG_FindNearestNeighbors_KdTree(benchmark::State& State)
{
	using FTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, FCloud>, FCloud, 3, uint32>;
	const FCloud& References = GetReferences();
	const FCloud& Queries = GetQueries();
	std::vector<double> Storage[9];
	for (std::vector<double>& Column : Storage)
	{
		Column.resize(NumNeighborPoints);
	}
	// L2_Simple_Adaptor works in squared distances, so the radius of 300 is passed as 90000.
	const double RadiusSquared = double(MaxDistance) * double(MaxDistance);
	for (auto _ : State)
	{
		// Constructed inside the timed loop, so the cost of building the tree counts. The 10 is
		// the most points a leaf may hold.
		FTree Tree(3, References, nanoflann::KDTreeSingleIndexAdaptorParams(10));
		Tree.buildIndex();
		for (int32 Index = 0; Index < NumNeighborPoints; Index++)
		{
			const double Query[3] = {Queries.X[Index], Queries.Y[Index], Queries.Z[Index]};
			uint32 Found[3];
			double Distances[3];
			FRadiusKnnResultSet Result(Found, Distances, RadiusSquared);
			Tree.findNeighbors(Result, Query, nanoflann::SearchParams());
			for (size_t Rank = 0; Rank < 3; Rank++)
			{
				// Found is uninitialized beyond Result.size(), so this test must come before any
				// index is used.
				const bool bFound = Rank < Result.size();
				Storage[Rank * 3][Index] = bFound ? References.X[Found[Rank]] : NAN;
				Storage[Rank * 3 + 1][Index] = bFound ? References.Y[Found[Rank]] : NAN;
				Storage[Rank * 3 + 2][Index] = bFound ? References.Z[Found[Rank]] : NAN;
			}
		}
		benchmark::DoNotOptimize(Storage[0].data());
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * NumNeighborPoints);
}
BENCHMARK(BM_VoxelPCG_FindNearestNeighbors_KdTree)->Unit(benchmark::kMillisecond);

namespace
{
	constexpr int32 NumPrunePoints = 1000000;
	constexpr float PruneDistance = 100.f;

	const FCloud& GetPrunePoints()
	{
		static const FCloud Cloud(NumPrunePoints, 3);
		return Cloud;
	}
}

static void BM_VoxelPCG_PruneByDistance(benchmark::State& State)
{
	const FCloud& Points = GetPrunePoints();
	for (auto _ : State)
	{
		TArray<int32> Kept = FVoxelPCGUtilities::PruneByDistance(Points.GetColumns(), PruneDistance);
		benchmark::DoNotOptimize(Kept.GetData());
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * NumPrunePoints);
}
BENCHMARK(BM_VoxelPCG_PruneByDistance)->Unit(benchmark::kMillisecond);

// The reference: the same greedy loop, each kept point entered in the cells its box touches, the
// cells in a std::unordered_map from packed cell coordinates to the newest entry.
static void BM_VoxelPCG_PruneByDistance_UnorderedMap(benchmark::State& State)
{
	const FCloud& Points = GetPrunePoints();
	// Cells are PruneDistance wide and each point's box reaches half that distance either way. Two
	// points closer than the distance have overlapping boxes and so share a cell: X = 120 covers
	// 70 to 170, cells 0 and 1, while X = 190 covers 140 to 240, cells 1 and 2. Scanning a point's
	// own cells therefore finds every conflict.
	const double H = double(PruneDistance * 0.5f);
	const double K = double(1.f / PruneDistance);
	const double T = double(PruneDistance * PruneDistance);
	struct FEntry
	{
		double X, Y, Z;
		int32 Next;
	};
	// Packs 21 bits per axis into one key. Masking keeps negative cells distinct, -1 becoming
	// 0x1FFFFF; the cells here run from -1 to 100, far inside the range where keys would repeat.
	const auto Pack = [](const int64 X, const int64 Y, const int64 Z)
	{
		return uint64(X & 0x1FFFFF) | uint64(Y & 0x1FFFFF) << 21 | uint64(Z & 0x1FFFFF) << 42;
	};
	for (auto _ : State)
	{
		std::unordered_map<uint64, int32> Heads;
		Heads.reserve(NumPrunePoints);
		std::vector<FEntry> Entries;
		Entries.reserve(NumPrunePoints);
		std::vector<int32> Kept;
		Kept.reserve(NumPrunePoints);
		// Points are taken in index order, so the earlier of two close points wins. A dropped
		// point is never entered and cannot remove later ones.
		for (int32 Point = 0; Point < NumPrunePoints; Point++)
		{
			const double P[3] = {Points.X[Point], Points.Y[Point], Points.Z[Point]};
			int64 Lo[3];
			int64 Hi[3];
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				Lo[Axis] = int64(std::floor((P[Axis] - H) * K));
				Hi[Axis] = int64(std::floor((P[Axis] + H) * K));
			}
			// A box as wide as a cell touches at most two cells per axis, hence eight in all.
			// These pointers survive later insertions because std::unordered_map keeps element
			// addresses stable even when it rehashes.
			int32* Cells[8];
			int32 NumCells = 0;
			bool bDropped = false;
			for (int64 Z = Lo[2]; Z <= Hi[2] && !bDropped; Z++)
			{
				for (int64 Y = Lo[1]; Y <= Hi[1] && !bDropped; Y++)
				{
					for (int64 X = Lo[0]; X <= Hi[0] && !bDropped; X++)
					{
						// A cell seen for the first time gets -1, the end-of-list mark, so the
						// scan below ends at once.
						int32& Head = Heads.try_emplace(Pack(X, Y, Z), -1).first->second;
						for (int32 Entry = Head; Entry != -1; Entry = Entries[Entry].Next)
						{
							const double DX = Entries[Entry].X - P[0];
							const double DY = Entries[Entry].Y - P[1];
							const double DZ = Entries[Entry].Z - P[2];
							// The comparison is strict: points exactly 100 apart are both kept.
							if ((DX * DX + DY * DY) + DZ * DZ < T)
							{
								bDropped = true;
								break;
							}
						}
						Cells[NumCells++] = &Head;
					}
				}
			}
			if (bDropped)
			{
				continue;
			}
			// Entering waits until every cell has been scanned, so a point that is dropped late
			// leaves no entries behind.
			for (int32 Cell = 0; Cell < NumCells; Cell++)
			{
				// The new entry links to the old head before the head is replaced. Each cell needs
				// its own copy because Next belongs to one list. Links are indices, not pointers,
				// so they hold if Entries reallocates.
				Entries.push_back(FEntry{P[0], P[1], P[2], *Cells[Cell]});
				*Cells[Cell] = int32(Entries.size()) - 1;
			}
			Kept.push_back(Point);
		}
		benchmark::DoNotOptimize(Kept.data());
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * NumPrunePoints);
}
BENCHMARK(BM_VoxelPCG_PruneByDistance_UnorderedMap)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
