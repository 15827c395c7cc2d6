#pragma once

// The set form of TVoxelHashMap: keys in one array, in insertion order, chained by index.
// Add reports whether the key was there; Add_CheckNew skips the lookup for a key known to be new.
// Not thread-safe; pointers to keys die when the set grows.

#include "CoreTypes.h"
#include "Containers/VoxelHashTable.h"

#include <type_traits>

template <typename InKeyType>
struct TVoxelHashSetElement
{
	using KeyType = InKeyType;

	KeyType Value;
	int32 NextElementIndex = -1;

	template <typename... ArgTypes>
		requires(sizeof...(ArgTypes) != 1 || !(std::is_same_v<std::decay_t<ArgTypes>, TVoxelHashSetElement> || ...))
	explicit TVoxelHashSetElement(ArgTypes&&... Args)
		: Value(Forward<ArgTypes>(Args)...)
	{
	}

	[[nodiscard]] FORCEINLINE const KeyType& GetKey() const
	{
		return Value;
	}
};

// Keys only, in insertion order (until a removal swaps the last element in). Iterating
// yields const keys.
template <typename KeyType>
class TVoxelHashSet : public TVoxelHashTable<TVoxelHashSetElement<KeyType>>
{
	using Super = TVoxelHashTable<TVoxelHashSetElement<KeyType>>;
	using FElement = TVoxelHashSetElement<KeyType>;

public:
	using Super::Super;

	[[nodiscard]] FORCEINLINE const KeyType* Find(const KeyType& Key) const
	{
		const int32 Index = this->FindIndex(Key);
		return Index == -1 ? nullptr : &this->GetElement(Index).Value;
	}

	// Adds without looking for the key: the caller knows it is new.
	FORCEINLINE const KeyType& Add_CheckNew(const KeyType& Key)
	{
		checkSlow(!this->Contains(Key));
		return this->EmplaceElement(Key).Value;
	}

	// Adds the key unless it is there; bOutIsAlreadyInSet tells which happened.
	FORCEINLINE const KeyType& Add(const KeyType& Key, bool* bOutIsAlreadyInSet = nullptr)
	{
		const int32 Index = this->FindIndex(Key);
		if (bOutIsAlreadyInSet)
		{
			*bOutIsAlreadyInSet = Index != -1;
		}
		if (Index != -1)
		{
			return this->GetElement(Index).Value;
		}
		return this->EmplaceElement(Key).Value;
	}

	class FConstIterator
	{
	public:
		explicit FConstIterator(const FElement* InElement)
			: Element(InElement)
		{
		}
		[[nodiscard]] FORCEINLINE const KeyType& operator*() const
		{
			return Element->Value;
		}
		[[nodiscard]] FORCEINLINE const KeyType* operator->() const
		{
			return &Element->Value;
		}
		FORCEINLINE FConstIterator& operator++()
		{
			++Element;
			return *this;
		}
		[[nodiscard]] FORCEINLINE bool operator==(const FConstIterator& Other) const
		{
			return Element == Other.Element;
		}

	private:
		const FElement* Element;
	};

	[[nodiscard]] FORCEINLINE FConstIterator begin() const
	{
		return FConstIterator(this->GetData());
	}
	[[nodiscard]] FORCEINLINE FConstIterator end() const
	{
		return FConstIterator(this->GetData() + this->Num());
	}
};
