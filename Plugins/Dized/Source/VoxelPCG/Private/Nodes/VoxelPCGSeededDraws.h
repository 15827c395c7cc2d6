#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBufferStruct.h"
#include "Utilities/VoxelHashUtilities.h"

// The seeded draws of the point nodes: a named stream keyed by the node's seed, read at a point's
// identifier, so a draw depends on the seed, the stream and the identifier alone.
//
//     static const uint64 OffsetX = FVoxelUtilities::HashString(TEXT("MyNode_OffsetX"));  // once per process
//     const uint64 Key = VoxelPCGSeededDraws::Hash(uint32(Seed.Seed), OffsetX);            // once per evaluation
//     const float R = VoxelPCGSeededDraws::Fraction(Key ^ Id);                              // per point, in [0, 1)
//
// Pure functions of their arguments: any thread.
namespace VoxelPCGSeededDraws
{
	// The positional hash of up to three values: each offset by its position's constant, mixed,
	// and the mixes combined. A 32-bit value takes part zero-extended.
	[[nodiscard]] FORCEINLINE constexpr uint64 Hash(const uint64 A)
	{
		return FVoxelUtilities::MurmurHash64(A ^ 0xECAA0261ull);
	}
	[[nodiscard]] FORCEINLINE constexpr uint64 Hash(const uint64 A, const uint64 B)
	{
		return Hash(A) ^ FVoxelUtilities::MurmurHash64(B ^ 0x59D020E0ull);
	}
	[[nodiscard]] FORCEINLINE constexpr uint64 Hash(const uint64 A, const uint64 B, const uint64 C)
	{
		return Hash(A, B) ^ FVoxelUtilities::MurmurHash64(C ^ 0xC6F63F5Full);
	}

	// The top 23 of the low 32 bits as a float in [0, 1), in steps of 2^-23.
	[[nodiscard]] FORCEINLINE float Fraction(const uint64 Hash)
	{
		return __builtin_bit_cast(float, (uint32(Hash) >> 9) | 0x3F800000u) - 1.f;
	}

	[[nodiscard]] FORCEINLINE uint32 FloatBits(const float Value)
	{
		return __builtin_bit_cast(uint32, Value);
	}

	// The fewest elements any member of Buffer holds.
	[[nodiscard]] inline int32 MinMemberNum(const FVoxelBuffer& Buffer)
	{
		if (!Buffer.GetStruct()->IsChildOf(FVoxelBufferStruct::StaticStruct()))
		{
			return Buffer.Num();
		}
		const FVoxelBufferStruct& Struct = static_cast<const FVoxelBufferStruct&>(Buffer);
		int32 Result = Struct.NumTerminalBuffers() > 0 ? MAX_int32 : 0;
		for (int32 Index = 0; Index < Struct.NumTerminalBuffers(); Index++)
		{
			Result = FMath::Min(Result, Struct.GetTerminalBuffer(Index).Num());
		}
		return Result;
	}

	// True when every member of Buffer holds one value (a constant) or Num values, so reading
	// element i & mask of each stays inside it.
	[[nodiscard]] inline bool FitsCount(const FVoxelBuffer& Buffer, const int32 Num)
	{
		const auto Fits = [Num](const int32 Count) { return Count == 1 || Count == Num; };
		if (Buffer.GetStruct()->IsChildOf(FVoxelBufferStruct::StaticStruct()))
		{
			const FVoxelBufferStruct& Struct = static_cast<const FVoxelBufferStruct&>(Buffer);
			for (int32 Index = 0; Index < Struct.NumTerminalBuffers(); Index++)
			{
				if (!Fits(Struct.GetTerminalBuffer(Index).Num()))
				{
					return false;
				}
			}
			return Struct.NumTerminalBuffers() > 0;
		}
		return Fits(Buffer.Num());
	}
}
