/*
 * Answers whole-array questions about packed bits a 64-bit word at a time, and merges the set
 * cells of a 3D bit grid into boxes. The queries treat a partly used last word separately, through
 * a shared mask. The merge is greedy: it grows a box along X, then Y, then Z from the first set
 * cell it meets, and uses the bit array itself to remember which cells are taken.
 */
#include "Utilities/VoxelBitGridUtilities.h"

#include "Kernels/VoxelArrayUtilitiesKernels.h"

#include <bit>

DEFINE_LOG_CATEGORY_STATIC(LogVoxelBitGrid, Log, All);

namespace
{
	// The bits at or above Num() of the last word are kept at zero by the array, so only the
	// comparison with all ones needs the mask.
	uint64 TrailingMask(const FVoxelBitArray& Bits)
	{
		// For 70 bits, 6 are in the last word and the mask is 0x3F. A multiple of 64 needs its own
		// case, because the shift formula would give 0 and discard a full word.
		const int32 NumTrailing = Bits.Num() % 64;
		return NumTrailing == 0 ? ~uint64(0) : (uint64(1) << NumTrailing) - 1;
	}
}

// An empty array equals both true and false. For 70 bits, the kernel compares word 0 and the
// masked test below compares the 6 bits in word 1.
bool FVoxelUtilities::AllEqual(const FVoxelBitArray& Bits, const bool bValue)
{
	const int32 NumFullWords = Bits.Num() / 64;
	const uint64* Words = Bits.GetWordData();
	const uint64 Expected = bValue ? ~uint64(0) : uint64(0);
	if (NumFullWords > 0 && !ArrayUtilities_AllEqual_uint64(Words, NumFullWords, Expected))
	{
		return false;
	}
	if (Bits.Num() % 64 == 0)
	{
		return true;
	}
	const uint64 Mask = TrailingMask(Bits);
	return (Words[NumFullWords] & Mask) == (Expected & Mask);
}

int32 FVoxelUtilities::CountSetBits(const FVoxelBitArray& Bits)
{
	const uint64* Words = Bits.GetWordData();
	const int32 NumWords = Bits.NumWords();
	const uint64 Mask = TrailingMask(Bits);
	int32 Count = 0;
	for (int32 Index = 0; Index < NumWords; ++Index)
	{
		const uint64 Word = Index == NumWords - 1 ? Words[Index] & Mask : Words[Index];
		Count += std::popcount(Word);
	}
	return Count;
}

// Modifies Bits as it goes, so callers must not expect the grid to survive. The boxes do not
// overlap, but they need not be the fewest possible.
TArray<FVoxelIntBox> FVoxelUtilities::MergeBitsIntoBoxes(FVoxelBitArray& Bits, const FIntVector& Size)
{
	TArray<FVoxelIntBox> Boxes;
	// Multiplies in 64 bits because a 2048x2048x1024 grid has 2^32 cells, which would wrap to 0 in
	// int32 and match an empty array.
	if (Size.X < 0 || Size.Y < 0 || Size.Z < 0 || int64(Size.X) * Size.Y * Size.Z != Bits.Num())
	{
		UE_LOG(LogVoxelBitGrid, Error, TEXT("MergeBitsIntoBoxes: grid %dx%dx%d does not match %d bits"), Size.X, Size.Y, Size.Z, Bits.Num());
		return Boxes;
	}
	Boxes.Reserve(FMath::Max3(Size.X, Size.Y, Size.Z));

	const auto Index = [&](const int32 X, const int32 Y, const int32 Z)
	{
		// X varies fastest. In a 4x3x2 grid, cell (1, 2, 1) is bit 1 + 4 * (2 + 3 * 1) = 21.
		return X + Size.X * (Y + Size.Y * Z);
	};
	const auto RowSet = [&](const int32 X, const int32 Width, const int32 Y, const int32 Z)
	{
		for (int32 Offset = 0; Offset < Width; ++Offset)
		{
			if (!Bits[Index(X + Offset, Y, Z)])
			{
				return false;
			}
		}
		return true;
	};
	const auto ClearRow = [&](const int32 X, const int32 Width, const int32 Y, const int32 Z)
	{
		for (int32 Offset = 0; Offset < Width; ++Offset)
		{
			Bits.ClearBit(Index(X + Offset, Y, Z));
		}
	};

	for (int32 X = 0; X < Size.X; ++X)
	{
		for (int32 Y = 0; Y < Size.Y; ++Y)
		{
			for (int32 Z = 0; Z < Size.Z;)
			{
				if (!Bits[Index(X, Y, Z)])
				{
					++Z;
					continue;
				}

				// The starting cell is not cleared. Boxes only grow towards higher coordinates, so
				// a later one cannot reach back to it.
				int32 Width = 1;
				while (X + Width < Size.X && Bits[Index(X + Width, Y, Z)])
				{
					Bits.ClearBit(Index(X + Width, Y, Z));
					++Width;
				}

				int32 Height = 1;
				// A row is tested in full before it is cleared, so one that is only partly set
				// stays intact for later boxes. With (0,0), (1,0) and (0,1) set in a 2x2x1 grid,
				// the first box covers the two cells at Y = 0 and a second covers (0,1).
				while (Y + Height < Size.Y && RowSet(X, Width, Y + Height, Z))
				{
					ClearRow(X, Width, Y + Height, Z);
					++Height;
				}

				int32 Depth = 1;
				while (Z + Depth < Size.Z)
				{
					bool bAllSet = true;
					for (int32 H = 0; H < Height && bAllSet; ++H)
					{
						bAllSet = RowSet(X, Width, Y + H, Z + Depth);
					}
					if (!bAllSet)
					{
						break;
					}
					for (int32 H = 0; H < Height; ++H)
					{
						ClearRow(X, Width, Y + H, Z + Depth);
					}
					++Depth;
				}

				Boxes.Add(FVoxelIntBox(FIntVector(X, Y, Z), FIntVector(X + Width, Y + Height, Z + Depth)));
				// The skipped cells of this column belong to the box just added.
				Z += Depth;
			}
		}
	}
	return Boxes;
}
