#pragma once

// An open hash map for hot paths: elements lie in one array, in insertion order, chained by
// index, so a lookup touches one bucket and one element and iteration is a plain array walk.
//
//     TVoxelHashMap<FIntVector, int32> ChunkToIndex;
//     ChunkToIndex.Reserve(Num);
//     ChunkToIndex.FindOrAdd(Key) = Index;
//     if (const int32* Found = ChunkToIndex.Find(Key)) { ... }
//
// Not thread-safe: guard it or keep it to one thread. Pointers into it die when it grows.

#include "CoreTypes.h"
#include "Containers/VoxelHashTable.h"

#include <type_traits>

template <typename InKeyType, typename InValueType>
struct TVoxelHashMapElement
{
	using KeyType = InKeyType;
	using ValueType = InValueType;

	KeyType Key;
	ValueType Value;
	int32 NextElementIndex = -1;

	template <typename KeyArgType, typename... ValueArgTypes>
		requires(!std::is_same_v<std::decay_t<KeyArgType>, TVoxelHashMapElement>)
	explicit TVoxelHashMapElement(KeyArgType&& InKey, ValueArgTypes&&... InValue)
		: Key(Forward<KeyArgType>(InKey))
		, Value(Forward<ValueArgTypes>(InValue)...)
	{
	}

	[[nodiscard]] FORCEINLINE const KeyType& GetKey() const
	{
		return Key;
	}
};

// Key to value, elements in insertion order (until a removal swaps the last element in).
// Iterating yields the elements: `for (auto& It : Map) { It.Key; It.Value; }`; the key
// must not be changed through it.
template <typename KeyType, typename ValueType>
class TVoxelHashMap : public TVoxelHashTable<TVoxelHashMapElement<KeyType, ValueType>>
{
	using Super = TVoxelHashTable<TVoxelHashMapElement<KeyType, ValueType>>;

public:
	using FElement = TVoxelHashMapElement<KeyType, ValueType>;

	using Super::Super;

	[[nodiscard]] FORCEINLINE ValueType* Find(const KeyType& Key)
	{
		const int32 Index = this->FindIndex(Key);
		return Index == -1 ? nullptr : &this->GetElement(Index).Value;
	}
	[[nodiscard]] FORCEINLINE const ValueType* Find(const KeyType& Key) const
	{
		const int32 Index = this->FindIndex(Key);
		return Index == -1 ? nullptr : &this->GetElement(Index).Value;
	}
	[[nodiscard]] FORCEINLINE ValueType& FindChecked(const KeyType& Key)
	{
		ValueType* Value = Find(Key);
		checkf(Value, TEXT("FindChecked: the key is not in the map"));
		return *Value;
	}
	[[nodiscard]] FORCEINLINE const ValueType& FindChecked(const KeyType& Key) const
	{
		const ValueType* Value = Find(Key);
		checkf(Value, TEXT("FindChecked: the key is not in the map"));
		return *Value;
	}
	// A copy of the value, or a default-constructed one when the key is missing.
	[[nodiscard]] FORCEINLINE ValueType FindRef(const KeyType& Key) const
	{
		const ValueType* Value = Find(Key);
		return Value ? *Value : ValueType();
	}

	// Adds without looking for the key: the caller knows it is new. A duplicate would
	// make the older element unreachable by Find until the newer one is removed.
	template <typename... ValueArgTypes>
	FORCEINLINE ValueType& Add_CheckNew(const KeyType& Key, ValueArgTypes&&... Value)
	{
		checkSlow(!this->Contains(Key));
		return this->EmplaceElement(Key, Forward<ValueArgTypes>(Value)...).Value;
	}
	template <typename... ValueArgTypes>
	FORCEINLINE FElement& AddElement_CheckNew(const KeyType& Key, ValueArgTypes&&... Value)
	{
		checkSlow(!this->Contains(Key));
		return this->EmplaceElement(Key, Forward<ValueArgTypes>(Value)...);
	}

	// Replaces the value when the key is there already.
	template <typename ValueArgType>
	FORCEINLINE ValueType& Add(const KeyType& Key, ValueArgType&& Value)
	{
		if (ValueType* Existing = Find(Key))
		{
			*Existing = Forward<ValueArgType>(Value);
			return *Existing;
		}
		return this->EmplaceElement(Key, Forward<ValueArgType>(Value)).Value;
	}

	FORCEINLINE ValueType& FindOrAdd(const KeyType& Key)
	{
		if (ValueType* Existing = Find(Key))
		{
			return *Existing;
		}
		return this->EmplaceElement(Key).Value;
	}

	// Removes the key and moves its value out; false (OutValue untouched) when missing.
	bool RemoveAndCopyValue(const KeyType& Key, ValueType& OutValue)
	{
		ValueType* Value = Find(Key);
		if (!Value)
		{
			return false;
		}
		OutValue = MoveTemp(*Value);
		return this->Remove(Key);
	}

	[[nodiscard]] FORCEINLINE FElement* begin()
	{
		return this->GetData();
	}
	[[nodiscard]] FORCEINLINE FElement* end()
	{
		return this->GetData() + this->Num();
	}
	[[nodiscard]] FORCEINLINE const FElement* begin() const
	{
		return this->GetData();
	}
	[[nodiscard]] FORCEINLINE const FElement* end() const
	{
		return this->GetData() + this->Num();
	}
};
