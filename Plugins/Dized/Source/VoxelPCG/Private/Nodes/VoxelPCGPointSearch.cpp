/*
 * Finds the three nearest references of each query point, thins points to a minimum distance, and
 * widens the chunk bounds a query carries. Both searches sort points into cubic cells as wide as
 * the search distance, so a point is compared only with those in nearby cells. FCellIndex picks
 * dense slots when the covered box is small and hashing otherwise. Positions that are not finite
 * get no cell: they have no neighbours and are not pruned.
 */
#include "Nodes/VoxelPCGPointSearch.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Runtime/VoxelGraphQuery.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
	// Cells are clamped to ±2^61: an extent between two cells then fits in int64, and points
	// beyond the limit share the last cell, which only adds exact distance checks.
	constexpr double CellLimit = 2305843009213693952.0;

	struct FCell
	{
		int64 X = 0;
		int64 Y = 0;
		int64 Z = 0;

		bool operator==(const FCell& Other) const = default;
	};

	// Floor, not truncation, keeps the cells around 0 equal in size: 0.3 goes to 0 and -0.3 to -1.
	// NaN has no cell, so callers test positions with IsFinite first.
	int64 ToCell(const double Value)
	{
		return int64(FMath::Clamp(std::floor(Value), -CellLimit, CellLimit));
	}

	bool IsFinite(const FVector& Position)
	{
		return std::isfinite(Position.X) && std::isfinite(Position.Y) && std::isfinite(Position.Z);
	}

	// Cell triple to a slot, by open addressing (linear probing); grows at half load.
	class FCellTable
	{
	public:
		explicit FCellTable(const int64 ExpectedNum)
		{
			int64 Capacity = 16;
			// Mask needs a power of two, and twice the expected count lets a fill of that size go
			// without growing: 100 expected gives 256.
			while (Capacity < 2 * ExpectedNum && Capacity < (int64(1) << 30))
			{
				Capacity *= 2;
			}
			Resize(Capacity);
		}

		int32 Num() const
		{
			return NumUsed;
		}

		// Room for More additions without growing, so that values found meanwhile stay put.
		void Reserve(const int32 More)
		{
			while (2 * (int64(NumUsed) + More) > int64(Entries.Num()))
			{
				Resize(int64(Entries.Num()) * 2);
			}
		}

		// The value of Cell, added as NewValue when absent.
		int32& FindOrAdd(const FCell& Cell, const int32 NewValue)
		{
			// Growing changes Mask and moves the entries, so it must come before the index is
			// computed. The returned reference holds only until the table next grows.
			Reserve(1);
			int32 Index = int32(Hash(Cell) & Mask);
			while (Entries[Index].bUsed)
			{
				if (Entries[Index].Cell == Cell)
				{
					return Entries[Index].Value;
				}
				Index = (Index + 1) & Mask;
			}
			FEntry& Entry = Entries[Index];
			Entry.Cell = Cell;
			Entry.Value = NewValue;
			Entry.bUsed = true;
			NumUsed++;
			return Entry.Value;
		}

		const int32* Find(const FCell& Cell) const
		{
			// An unused entry ends the probe, which works because entries are never removed and
			// half the table stays unused.
			int32 Index = int32(Hash(Cell) & Mask);
			while (Entries[Index].bUsed)
			{
				if (Entries[Index].Cell == Cell)
				{
					return &Entries[Index].Value;
				}
				Index = (Index + 1) & Mask;
			}
			return nullptr;
		}

	private:
		struct FEntry
		{
			FCell Cell;
			int32 Value = -1;
			bool bUsed = false;
		};
		TArray<FEntry> Entries;
		int32 Mask = 0;
		int32 NumUsed = 0;

		static uint64 Hash(const FCell& Cell)
		{
			uint64 H = uint64(Cell.X) * 0x9E3779B97F4A7C15ull ^ uint64(Cell.Y) * 0xC2B2AE3D27D4EB4Full ^ uint64(Cell.Z) * 0x165667B19E3779F9ull;
			H ^= H >> 29;
			H *= 0xBF58476D1CE4E5B9ull;
			return H ^ (H >> 32);
		}

		// Inserts everything again, since an entry's place depends on Mask. Capacity has to be a
		// power of two that holds the old entries at half load, or FindOrAdd would resize again in
		// the middle of the loop.
		void Resize(const int64 Capacity)
		{
			TArray<FEntry> Old = MoveTemp(Entries);
			Entries.SetNum(int32(Capacity));
			Mask = int32(Capacity - 1);
			NumUsed = 0;
			for (const FEntry& Entry : Old)
			{
				if (Entry.bUsed)
				{
					FindOrAdd(Entry.Cell, Entry.Value);
				}
			}
		}
	};

	// The cells a grid covers, indexed densely when their box is small next to the point count,
	// else through a hash table.
	class FCellIndex
	{
	public:
		FCellIndex(const FCell& InMin, const FCell& InMax, const int64 NumPoints, const int64 MaxDenseCellsPerPoint)
			: Min(InMin)
			, Max(InMax)
		{
			// Without points Max lies below Min.
			const bool bAny = Max.X >= Min.X && Max.Y >= Min.Y && Max.Z >= Min.Z;
			// Counted in double because the product of three extents can overflow int64. Without
			// points the subtraction is skipped, as it would overflow too.
			const double NumDense = bAny ? (double(Max.X - Min.X) + 1) * (double(Max.Y - Min.Y) + 1) * (double(Max.Z - Min.Z) + 1) : 0.;
			// With 1000 points and 4 cells per point the limit is 8096: a box of 20 x 20 x 20,
			// 8000 cells, is dense, while 21 x 20 x 20, 8400 cells, is hashed.
			bDense = bAny && NumDense <= FMath::Min(double(MaxDenseCellsPerPoint * NumPoints + 4096), double(1 << 30));
			if (bDense)
			{
				SizeX = Max.X - Min.X + 1;
				SizeY = Max.Y - Min.Y + 1;
				NumSlots = int32(NumDense);
			}
			else
			{
				Table.Emplace(NumPoints);
			}
		}

		bool IsDense() const
		{
			return bDense;
		}
		// Dense slot count, or the hash table's count so far.
		int32 GetNumSlots() const
		{
			return bDense ? NumSlots : Table->Num();
		}
		// X varies fastest, so neighbours along X have consecutive slots, which the row scan in
		// FindNearestNeighbors relies on. Cell must lie within Min and Max.
		int32 GetDenseSlot(const FCell& Cell) const
		{
			return int32(((Cell.Z - Min.Z) * SizeY + (Cell.Y - Min.Y)) * SizeX + (Cell.X - Min.X));
		}
		// Hash mode: the slot of Cell, numbered in order of first appearance.
		int32 FindOrAddSlot(const FCell& Cell)
		{
			// The count so far becomes a new cell's slot, so slots run 0, 1, 2 without gaps and
			// can index an array.
			return Table->FindOrAdd(Cell, Table->Num());
		}
		const int32* FindSlot(const FCell& Cell) const
		{
			return Table->Find(Cell);
		}

		FCell Min;
		FCell Max;

	private:
		bool bDense = false;
		int64 SizeX = 0;
		int64 SizeY = 0;
		int32 NumSlots = 0;
		TOptional<FCellTable> Table;
	};

	struct FCellRange
	{
		FCell Lo;
		FCell Hi;
	};

	// [floor((v - R) × K), floor((v + R) × K)] per axis.
	FCellRange GetCellRange(const FVector& Position, const double R, const double K)
	{
		return FCellRange{
			FCell{ToCell((Position.X - R) * K), ToCell((Position.Y - R) * K), ToCell((Position.Z - R) * K)},
			FCell{ToCell((Position.X + R) * K), ToCell((Position.Y + R) * K), ToCell((Position.Z + R) * K)}};
	}

	// Keeps the three closest references so far, nearest first, by squared distance; FLT_MAX marks
	// a free place. The positions point into the caller's array, which must not move meanwhile.
	struct FTopThree
	{
		float Distance[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
		const FVector* Position[3] = {};

		void Visit(const FVector& Query, const FVector& Reference, const float MaxSquared)
		{
			const double DX = Reference.X - Query.X;
			const double DY = Reference.Y - Query.Y;
			const double DZ = Reference.Z - Query.Z;
			const float D = float((DX * DX + DY * DY) + DZ * DZ);
			// Both limits are strict, and the negation also turns NaN away. On a tie the reference
			// seen first stays ahead: with 1, 4, 9 held, another 4 goes behind the first and
			// pushes out 9.
			if (!(D < MaxSquared) || !(D < Distance[2]))
			{
				return;
			}
			if (D < Distance[0])
			{
				Distance[2] = Distance[1];
				Position[2] = Position[1];
				Distance[1] = Distance[0];
				Position[1] = Position[0];
				Distance[0] = D;
				Position[0] = &Reference;
			}
			else if (D < Distance[1])
			{
				Distance[2] = Distance[1];
				Position[2] = Position[1];
				Distance[1] = D;
				Position[1] = &Reference;
			}
			else
			{
				Distance[2] = D;
				Position[2] = &Reference;
			}
		}
	};

	void WriteNeighbor(const FVoxelPCGUtilities::FNeighborColumns& Out, const int32 Rank, const int32 Index, const FVector* Position)
	{
		constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
		Out.X[Rank][Index] = Position ? Position->X : NaN;
		Out.Y[Rank][Index] = Position ? Position->Y : NaN;
		Out.Z[Rank][Index] = Position ? Position->Z : NaN;
	}
}

// Returns Query itself when it carries no chunk bounds, otherwise a clone with grown bounds, so a
// caller must not count on getting a new query.
FVoxelGraphQuery& FVoxelPCGUtilities::MakeExtendedBoundsQuery(FVoxelGraphQuery& Query, const FVector& Extension)
{
	using FChunkBounds = FVoxelGraphParameters::FPointSetChunkBounds;
	const FChunkBounds* Bounds = Query.FindParameter<FChunkBounds>();
	if (!Bounds)
	{
		return Query;
	}

	FVoxelGraphQuery& Clone = Query.CloneQuery();
	FChunkBounds& Copy = Clone.AddParameter<FChunkBounds>();
	Copy.ChunkBounds = Bounds->ChunkBounds;
	Copy.ExtendedBounds = Bounds->ExtendedBounds;
	Copy.bHasExtendedBounds = Bounds->bHasExtendedBounds;
	Copy.bTrackExtendedBounds = Bounds->bTrackExtendedBounds;

	FVoxelBox Grown = Bounds->ChunkBounds;
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		// A NaN or infinite extension would poison the bounds every producer reads.
		const double E = std::isfinite(Extension[Axis]) ? Extension[Axis] : 0.;
		Grown.Min[Axis] -= E;
		Grown.Max[Axis] += E;
		// A negative extension can turn an axis inside out: 0 to 10 with -8 gives 8 to 2, which
		// collapses to the middle, 5.
		if (Grown.Min[Axis] > Grown.Max[Axis])
		{
			const double Mean = (Grown.Min[Axis] + Grown.Max[Axis]) * 0.5;
			Grown.Min[Axis] = Mean;
			Grown.Max[Axis] = Mean;
		}
	}
	Copy.ExtendBounds(Grown);
	return Clone;
}

void FVoxelPCGUtilities::FindNearestNeighbors(const FPositionColumns& Queries, const FPositionColumns& References, const float MaxDistance, FNeighborColumns& OutNeighbors)
{
	// References and queries are scaled by the same K, so a reference within reach falls in the
	// cells from v - R to v + R. With a distance of 10 and v = 25 these are cells 1 to 3.
	const double R = double(MaxDistance);
	const double K = double(1.f / MaxDistance);
	const float MaxSquared = MaxDistance * MaxDistance;

	// Cells of the finite references, and the box they span.
	TArray<FCell> Cells;
	Cells.SetNumUninitialized(References.Num);
	FCell Min{MAX_int64, MAX_int64, MAX_int64};
	FCell Max{MIN_int64, MIN_int64, MIN_int64};
	int32 NumFinite = 0;
	for (int32 Index = 0; Index < References.Num; Index++)
	{
		const FVector Position = References.Get(Index);
		if (!IsFinite(Position))
		{
			// Never closer than anything: the reference takes no cell.
			Cells[Index].X = MIN_int64;
			continue;
		}
		const FCell Cell{ToCell(Position.X * K), ToCell(Position.Y * K), ToCell(Position.Z * K)};
		Cells[Index] = Cell;
		Min = FCell{FMath::Min(Min.X, Cell.X), FMath::Min(Min.Y, Cell.Y), FMath::Min(Min.Z, Cell.Z)};
		Max = FCell{FMath::Max(Max.X, Cell.X), FMath::Max(Max.Y, Cell.Y), FMath::Max(Max.Z, Cell.Z)};
		NumFinite++;
	}

	// Every cell's references stored together, newest first, cells laid out in slot order: in
	// the dense layout a row of cells along X is one run of entries.
	FCellIndex Index(Min, Max, NumFinite, 4);
	TArray<int32> Slots;
	Slots.SetNumUninitialized(References.Num);
	for (int32 Reference = 0; Reference < References.Num; Reference++)
	{
		// ToCell stays within 2^61, so MIN_int64 cannot be a real cell. Only X carries the mark; Y
		// and Z are not set for such a reference.
		if (Cells[Reference].X == MIN_int64)
		{
			Slots[Reference] = -1;
			continue;
		}
		Slots[Reference] = Index.IsDense() ? Index.GetDenseSlot(Cells[Reference]) : Index.FindOrAddSlot(Cells[Reference]);
	}
	const int32 NumSlots = Index.GetNumSlots();
	TArray<int32> Start;
	// Counts go in one place up and are then summed, so slot s owns the entries from Start[s] up
	// to Start[s + 1]. Counts of 2, 0, 3 become 0, 2, 2, 5.
	Start.SetNumZeroed(NumSlots + 1);
	for (const int32 Slot : Slots)
	{
		if (Slot != -1)
		{
			Start[Slot + 1]++;
		}
	}
	for (int32 Slot = 0; Slot < NumSlots; Slot++)
	{
		Start[Slot + 1] += Start[Slot];
	}
	TArray<FVector> Entries;
	Entries.SetNumUninitialized(NumFinite);
	{
		TArray<int32> Fill = Start;
		// Going backwards puts the highest index first in each cell, so it wins ties there in
		// FTopThree. Fill is a copy because the lookups below still need Start.
		for (int32 Reference = References.Num - 1; Reference >= 0; Reference--)
		{
			if (Slots[Reference] != -1)
			{
				Entries[Fill[Slots[Reference]]++] = References.Get(Reference);
			}
		}
	}

	for (int32 QueryIndex = 0; QueryIndex < Queries.Num; QueryIndex++)
	{
		const FVector Position = Queries.Get(QueryIndex);
		FTopThree Top;
		if (NumFinite > 0 && IsFinite(Position))
		{
			const FCellRange Range = GetCellRange(Position, R, K);
			const auto VisitRun = [&](const int32 First, const int32 Last)
			{
				for (int32 Entry = First; Entry < Last; Entry++)
				{
					Top.Visit(Position, Entries[Entry], MaxSquared);
				}
			};
			if (Index.IsDense())
			{
				// The range is cut to the box because GetDenseSlot has no meaning outside it. For
				// a query off to the side X0 can pass X1, and then no row is read.
				const int64 X0 = FMath::Max(Range.Lo.X, Min.X);
				const int64 X1 = FMath::Min(Range.Hi.X, Max.X);
				for (int64 Z = FMath::Max(Range.Lo.Z, Min.Z); Z <= FMath::Min(Range.Hi.Z, Max.Z); Z++)
				{
					for (int64 Y = FMath::Max(Range.Lo.Y, Min.Y); Y <= FMath::Min(Range.Hi.Y, Max.Y) && X0 <= X1; Y++)
					{
						VisitRun(Start[Index.GetDenseSlot(FCell{X0, Y, Z})], Start[Index.GetDenseSlot(FCell{X1, Y, Z}) + 1]);
					}
				}
			}
			else
			{
				// Visits cells in the same order as the dense branch, so ties come out alike.
				// Cells without references are not found and cost only the lookup.
				for (int64 Z = Range.Lo.Z; Z <= Range.Hi.Z; Z++)
				{
					for (int64 Y = Range.Lo.Y; Y <= Range.Hi.Y; Y++)
					{
						for (int64 X = Range.Lo.X; X <= Range.Hi.X; X++)
						{
							if (const int32* Slot = Index.FindSlot(FCell{X, Y, Z}))
							{
								VisitRun(Start[*Slot], Start[*Slot + 1]);
							}
						}
					}
				}
			}
		}
		for (int32 Rank = 0; Rank < 3; Rank++)
		{
			WriteNeighbor(OutNeighbors, Rank, QueryIndex, Top.Distance[Rank] < FLT_MAX ? Top.Position[Rank] : nullptr);
		}
	}
}

// Goes through the points in order and drops each one closer than Distance to a point already
// kept; the result is ascending. Dropped points do not count: positions 0, 6, 12 on a line with a
// distance of 10 keep 0 and 12.
TArray<int32> FVoxelPCGUtilities::PruneByDistance(const FPositionColumns& Positions, const float Distance)
{
	if (!(Distance >= 0.0001f))
	{
		// Nothing is closer than NaN, and no cell is made of it.
		TArray<int32> All;
		All.SetNumUninitialized(Positions.Num);
		for (int32 Index = 0; Index < Positions.Num; Index++)
		{
			All[Index] = Index;
		}
		return All;
	}

	// Each kept point is listed in the cells touched by its box of half-width H. Two points closer
	// than Distance have overlapping boxes and so share a cell, which means a point need only
	// search its own cells. The box is one cell wide and usually touches two cells per axis, eight
	// in all.
	const double H = double(Distance * 0.5f);
	const double K = double(1.f / Distance);
	const double T = double(Distance * Distance);
	// An infinite distance puts every point in one cell.
	const bool bOneCell = !std::isfinite(H);

	const auto GetRange = [&](const FVector& Position)
	{
		return bOneCell ? FCellRange{} : GetCellRange(Position, H, K);
	};

	FCell Min{MAX_int64, MAX_int64, MAX_int64};
	FCell Max{MIN_int64, MIN_int64, MIN_int64};
	for (int32 Point = 0; Point < Positions.Num; Point++)
	{
		const FVector Position = Positions.Get(Point);
		if (IsFinite(Position))
		{
			const FCellRange Range = GetRange(Position);
			Min = FCell{FMath::Min(Min.X, Range.Lo.X), FMath::Min(Min.Y, Range.Lo.Y), FMath::Min(Min.Z, Range.Lo.Z)};
			Max = FCell{FMath::Max(Max.X, Range.Hi.X), FMath::Max(Max.Y, Range.Hi.Y), FMath::Max(Max.Z, Range.Hi.Z)};
		}
	}

	// One link in a cell's list of kept points. Next is an index, not a pointer, because Entries
	// can outgrow its reserve and move.
	struct FEntry
	{
		FVector Position;
		int32 Next = -1;
	};
	FCellIndex Index(Min, Max, Positions.Num, 2);
	TArray<int32> DenseHeads;
	if (Index.IsDense())
	{
		DenseHeads.Init(-1, Index.GetNumSlots());
	}
	TOptional<FCellTable> Heads;
	if (!Index.IsDense())
	{
		Heads.Emplace(Positions.Num);
	}
	TArray<FEntry> Entries;
	Entries.Reserve(Positions.Num);
	TArray<int32> Kept;
	Kept.Reserve(Positions.Num);

	TArray<int32*, TInlineAllocator<8>> PointHeads;
	for (int32 Point = 0; Point < Positions.Num; Point++)
	{
		const FVector Position = Positions.Get(Point);
		if (!IsFinite(Position))
		{
			// Its distance to anything is NaN or infinite: it neither drops nor is dropped.
			Kept.Add(Point);
			continue;
		}

		const FCellRange Range = GetRange(Position);
		PointHeads.Reset();
		if (Heads)
		{
			// PointHeads stores addresses inside the table, so growth has to happen before the
			// first one is taken.
			Heads->Reserve(int32((Range.Hi.X - Range.Lo.X + 1) * (Range.Hi.Y - Range.Lo.Y + 1) * (Range.Hi.Z - Range.Lo.Z + 1)));
		}
		bool bDropped = false;
		for (int64 Z = Range.Lo.Z; Z <= Range.Hi.Z && !bDropped; Z++)
		{
			for (int64 Y = Range.Lo.Y; Y <= Range.Hi.Y && !bDropped; Y++)
			{
				for (int64 X = Range.Lo.X; X <= Range.Hi.X && !bDropped; X++)
				{
					const FCell Cell{X, Y, Z};
					int32& Head = Index.IsDense() ? DenseHeads[Index.GetDenseSlot(Cell)] : Heads->FindOrAdd(Cell, -1);
					for (int32 Entry = Head; Entry != -1; Entry = Entries[Entry].Next)
					{
						const FVector& Other = Entries[Entry].Position;
						const double DX = Other.X - Position.X;
						const double DY = Other.Y - Position.Y;
						const double DZ = Other.Z - Position.Z;
						if ((DX * DX + DY * DY) + DZ * DZ < T)
						{
							bDropped = true;
							break;
						}
					}
					// Heads are only collected here and changed once all cells have passed, so a
					// dropped point leaves no entry behind.
					PointHeads.Add(&Head);
				}
			}
		}
		if (bDropped)
		{
			continue;
		}
		for (int32* Head : PointHeads)
		{
			// The new entry goes in front of the list, with the old head, or -1 for an empty cell,
			// as its Next.
			Entries.Add(FEntry{Position, *Head});
			*Head = Entries.Num() - 1;
		}
		Kept.Add(Point);
	}
	return Kept;
}
