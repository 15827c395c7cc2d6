/*
 * Maps an ID and a grid cell to an FGridCell with open addressing over two parallel arrays, Keys
 * and Values. Both parts are packed into one 64-bit key, whose hash gives the slot where linear
 * probing starts. Capacity stays a power of two and some slots stay empty, which the index mask
 * and the end of each probe rely on.
 */
#include "Blending/MeshBlendCellTable.h"

namespace
{
	// Up to seven eighths full: probes stay short because eight keys share a line.
	constexpr int32 MaxLoadEighths = 7;
	// Must be a power of two, since growth only doubles it.
	constexpr int32 MinCapacity = 64;
}

uint64 FMeshBlendCellTable::PackKey(const uint8 ID, const FIntPoint& Cell)
{
	// The ID plus one keeps every key apart from the empty one.
	const uint64 Offset = uint64(FBlendValueBucket::MaxGridCell);
	// Shifted by MaxGridCell, a coordinate runs from 0 to twice that, so it never goes negative or
	// spills into the neighbouring field.
	static_assert(2 * FBlendValueBucket::MaxGridCell < (1 << CellBits), "a cell coordinate fits its bits");
	return (uint64(ID) + 1) << IDShift | (uint64(int64(Cell.X) + int64(Offset)) << CellBits) | uint64(int64(Cell.Y) + int64(Offset));
}

FIntPoint FMeshBlendCellTable::UnpackCell(const uint64 Key)
{
	const int64 Mask = (int64(1) << CellBits) - 1;
	// The mask also strips the ID bits that remain above X after the shift.
	return FIntPoint(int32(int64(Key >> CellBits) & Mask) - FBlendValueBucket::MaxGridCell, int32(int64(Key) & Mask) - FBlendValueBucket::MaxGridCell);
}

uint64 FMeshBlendCellTable::HashKey(const uint64 Key) const
{
	// Fibonacci hashing: the high bits of the product, as many as the capacity needs.
	return HashShift >= 64 ? 0 : (Key * 0x9E3779B97F4A7C15ull) >> HashShift;
}

uint64 FMeshBlendCellTable::HashOf(const uint8 ID, const FIntPoint& Cell) const
{
	return HashKey(PackKey(ID, Cell));
}

void FMeshBlendCellTable::Prefetch(const uint64 Hash) const
{
	// The hash is a slot index for the current capacity. An empty table hashes to 0, which fails
	// this test.
	if (Hash < uint64(Keys.Num()))
	{
		__builtin_prefetch(Keys.GetData() + Hash);
		__builtin_prefetch(Values.GetData() + Hash);
	}
}

FGridCell* FMeshBlendCellTable::Find(const uint8 ID, const FIntPoint& Cell)
{
	// A cell out of range would spill into other key fields and could match a foreign key.
	// Widening to int64 keeps Abs valid for the lowest int32.
	if (Keys.IsEmpty() || FMath::Abs(int64(Cell.X)) > FBlendValueBucket::MaxGridCell || FMath::Abs(int64(Cell.Y)) > FBlendValueBucket::MaxGridCell)
	{
		return nullptr;
	}
	const uint64 Key = PackKey(ID, Cell);
	const uint64 Mask = uint64(Keys.Num()) - 1;
	const uint64* KeyData = Keys.GetData();
	for (uint64 Index = HashKey(Key);; Index = (Index + 1) & Mask)
	{
		if (KeyData[Index] == Key)
		{
			return &Values[int32(Index)];
		}
		if (KeyData[Index] == EmptyKey)
		{
			return nullptr;
		}
	}
}

// The reference lasts only until the next growth, which moves all values to new slots.
FGridCell& FMeshBlendCellTable::FindOrAdd(const uint8 ID, const FIntPoint& Cell, bool& bOutAdded)
{
	bOutAdded = false;
	check(FMath::Abs(int64(Cell.X)) <= FBlendValueBucket::MaxGridCell && FMath::Abs(int64(Cell.Y)) <= FBlendValueBucket::MaxGridCell);
	if (FGridCell* Found = Find(ID, Cell))
	{
		return *Found;
	}
	// With 64 slots, 56 keys fit and the 57th grows the table first (57 * 8 = 456 > 448). An empty
	// table grows here too.
	if ((NumUsed + 1) * 8 > Keys.Num() * MaxLoadEighths)
	{
		Grow();
	}
	// Hashed only after the growth, because HashShift changes with the capacity.
	const uint64 Key = PackKey(ID, Cell);
	const uint64 Mask = uint64(Keys.Num()) - 1;
	uint64 Index = HashKey(Key);
	while (Keys[int32(Index)] != EmptyKey)
	{
		Index = (Index + 1) & Mask;
	}
	Keys[int32(Index)] = Key;
	++NumUsed;
	bOutAdded = true;
	return Values[int32(Index)];
}

void FMeshBlendCellTable::Grow()
{
	const int32 NewCapacity = FMath::Max(MinCapacity, Keys.Num() * 2);
	TArray<uint64> OldKeys = MoveTemp(Keys);
	TArray<FGridCell> OldValues = MoveTemp(Values);
	// Exactly the capacity: the arrays' own growth would add a third again that no probe reaches.
	Keys.Reserve(NewCapacity);
	Keys.SetNumZeroed(NewCapacity);
	Values.Reserve(NewCapacity);
	Values.SetNum(NewCapacity);
	// A capacity of 64 gives a shift of 58, leaving 6 bits, so slots 0 to 63.
	HashShift = 64 - int32(FMath::FloorLog2(uint32(NewCapacity)));
	const uint64 Mask = uint64(NewCapacity) - 1;
	for (int32 Old = 0; Old < OldKeys.Num(); ++Old)
	{
		if (OldKeys[Old] == EmptyKey)
		{
			continue;
		}
		uint64 Index = HashKey(OldKeys[Old]);
		while (Keys[int32(Index)] != EmptyKey)
		{
			Index = (Index + 1) & Mask;
		}
		Keys[int32(Index)] = OldKeys[Old];
		Values[int32(Index)] = MoveTemp(OldValues[Old]);
	}
}

void FMeshBlendCellTable::Empty()
{
	Keys.Empty();
	Values.Empty();
	NumUsed = 0;
	// Marks the table as having no slots; HashKey tests for it because shifting a 64-bit value by
	// 64 is undefined.
	HashShift = 64;
}

SIZE_T FMeshBlendCellTable::GetAllocatedSize() const
{
	return Keys.GetAllocatedSize() + Values.GetAllocatedSize();
}
