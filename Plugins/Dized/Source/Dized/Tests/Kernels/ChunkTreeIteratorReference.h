#pragma once

#include "CoreTypes.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// What the height and volume chunk-tree iterator references share: the int32 conversion of a floor or
// ceiling, and the first-in-first-out chunk cache of one slot per lane that decides which keys reach the tree.
namespace ChunkTreeReference
{
	// Double to int32 of an integral value; NaN and anything outside the int32 range give -2^31.
	inline int32 ToInt(const double Value)
	{
		return Value >= -2147483648.0 && Value <= 2147483647.0 ? int32(Value) : INT32_MIN;
	}

	// Lanes slots, empty at first (0x7FFFFFFF is never a key component); a miss asks Find and takes the next
	// slot round robin, a hit changes nothing. NumLookups counts the misses.
	template <int32 NumDims, typename FindType>
	class TFifoChunkCache
	{
	public:
		using FKey = std::array<int32, NumDims>;

		TFifoChunkCache(const int32 Lanes, FindType InFind)
			: Slots(size_t(Lanes), {EmptyKey(), nullptr})
			, Find(std::move(InFind))
		{
		}

		const void* Resolve(const FKey& Key)
		{
			for (const auto& Slot : Slots)
			{
				if (Slot.first == Key)
				{
					return Slot.second;
				}
			}
			NumLookups++;
			const void* Chunk = Find(Key);
			Slots[size_t(Next)] = {Key, Chunk};
			Next = (Next + 1) % int32(Slots.size());
			return Chunk;
		}

		int64 NumLookups = 0;

	private:
		static FKey EmptyKey()
		{
			FKey Key;
			Key.fill(0x7FFFFFFF);
			return Key;
		}

		std::vector<std::pair<FKey, const void*>> Slots;
		int32 Next = 0;
		FindType Find;
	};
}
