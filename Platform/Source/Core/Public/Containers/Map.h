/*
 * Maps keys to values by keeping pairs in a TSet whose key functions hash and compare the key
 * alone. TMapBase owns that set and does lookup, sorting, comparison and iteration; TMap and
 * TMultiMap add the operations that differ, and the bAllowDuplicateKeys flag of their key
 * functions tells them apart. Additions go through EmplaceImpl or FindOrAddImpl, which return a
 * reference into the stored pair. Such references, and the pointers from Find, should not be held
 * across calls that add or remove pairs. Operations that match on value as well as key scan the
 * pairs one by one.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/Set.h"
#include "Templates/ContainerChecks.h"
#include "Templates/Tuple.h"
#include "Templates/UnrealTemplate.h"

#include <initializer_list>

// Key functions of maps: elements are TPair<Key, Value> and only the key is hashed.
template <typename KeyType, typename ValueType, bool bInAllowDuplicateKeys>
struct TDefaultMapKeyFuncs : BaseKeyFuncs<TPair<KeyType, ValueType>, KeyType, bInAllowDuplicateKeys>
{
	using Super = BaseKeyFuncs<TPair<KeyType, ValueType>, KeyType, bInAllowDuplicateKeys>;
	using KeyInitType = typename Super::KeyInitType;
	using ElementInitType = const TPair<KeyType, ValueType>&;

	static FORCEINLINE KeyInitType GetSetKey(ElementInitType Element)
	{
		return Element.Key;
	}
	static FORCEINLINE bool Matches(KeyInitType A, KeyInitType B)
	{
		return A == B;
	}
	// Lets a lookup such as FindByHash pass another type than KeyType without building a key; the
	// two types need an operator== between them.
	template <typename ComparableKey>
	static FORCEINLINE bool Matches(KeyInitType A, const ComparableKey& B)
	{
		return A == B;
	}
	static FORCEINLINE uint32 GetKeyHash(KeyInitType Key)
	{
		return GetTypeHash(Key);
	}
	// A lookup value must hash the same as the KeyType it compares equal to, or a key that is
	// present can be missed.
	template <typename ComparableKey>
	static FORCEINLINE uint32 GetKeyHash(const ComparableKey& Key)
	{
		return GetTypeHash(Key);
	}
};

// Adds nothing to its base; TMap and TMultiMap name it as their default key functions, with false
// and true as the last argument.
template <typename KeyType, typename ValueType, bool bInAllowDuplicateKeys>
struct TDefaultMapHashableKeyFuncs : TDefaultMapKeyFuncs<KeyType, ValueType, bInAllowDuplicateKeys>
{
};

// What maps and multimaps share. Elements are stored in a TSet of pairs, so the
// iteration order is the set's: slot order, with removals leaving holes that later
// additions fill (see TSet).
template <typename InKeyType, typename InValueType, typename SetAllocator, typename KeyFuncs>
class TMapBase
{
public:
	using KeyType = InKeyType;
	using ValueType = InValueType;
	using ElementType = TPair<KeyType, ValueType>;
	using KeyConstPointerType = typename KeyFuncs::KeyInitType;
	using KeyInitType = typename KeyFuncs::KeyInitType;
	using ElementSetType = TSet<ElementType, KeyFuncs, SetAllocator>;
	using SizeType = int32;

protected:
	// Wraps an iterator of the pair set for both const and non-const use. bConst picks the set
	// iterator and the const forms of pair and value together, so iterating a const map hands out
	// no writable value.
	template <bool bConst>
	class TBaseIterator
	{
	public:
		using SetIteratorType = std::conditional_t<bConst, typename ElementSetType::TConstIterator, typename ElementSetType::TIterator>;
		using ItElementType = std::conditional_t<bConst, const ElementType, ElementType>;
		using ItKeyType = std::conditional_t<bConst, const KeyType, KeyType>;
		using ItValueType = std::conditional_t<bConst, const ValueType, ValueType>;

		explicit TBaseIterator(const SetIteratorType& InIt)
			: It(InIt)
		{
		}

		TBaseIterator& operator++()
		{
			++It;
			return *this;
		}
		[[nodiscard]] explicit operator bool() const
		{
			return static_cast<bool>(It);
		}
		[[nodiscard]] ItElementType& operator*() const
		{
			return *It;
		}
		[[nodiscard]] ItElementType* operator->() const
		{
			return &*It;
		}
		// Keys must not be changed through an iterator; the hash would no longer match.
		[[nodiscard]] const KeyType& Key() const
		{
			return It->Key;
		}
		[[nodiscard]] ItValueType& Value() const
		{
			return It->Value;
		}
		[[nodiscard]] FSetElementId GetId() const
		{
			return It.GetId();
		}
		friend bool operator==(const TBaseIterator& A, const TBaseIterator& B)
		{
			return A.It == B.It;
		}
		friend bool operator!=(const TBaseIterator& A, const TBaseIterator& B)
		{
			return A.It != B.It;
		}

	protected:
		// Protected, not private, so that TIterator::RemoveCurrent can reach it.
		SetIteratorType It;
	};

public:
	class TIterator : public TBaseIterator<false>
	{
	public:
		explicit TIterator(TMapBase& InMap)
			: TBaseIterator<false>(InMap.Pairs.CreateIterator())
		{
		}
		explicit TIterator(const typename ElementSetType::TIterator& InIt)
			: TBaseIterator<false>(InIt)
		{
		}

		// Removes the current pair; iteration continues with the next one.
		void RemoveCurrent()
		{
			this->It.RemoveCurrent();
		}
	};

	class TConstIterator : public TBaseIterator<true>
	{
	public:
		explicit TConstIterator(const TMapBase& InMap)
			: TBaseIterator<true>(InMap.Pairs.CreateConstIterator())
		{
		}
		explicit TConstIterator(const typename ElementSetType::TConstIterator& InIt)
			: TBaseIterator<true>(InIt)
		{
		}
	};

	// Size

	[[nodiscard]] int32 Num() const
	{
		return Pairs.Num();
	}
	[[nodiscard]] bool IsEmpty() const
	{
		return Pairs.IsEmpty();
	}
	[[nodiscard]] SIZE_T GetAllocatedSize() const
	{
		return Pairs.GetAllocatedSize();
	}
	void Empty(int32 ExpectedNumElements = 0)
	{
		Pairs.Empty(ExpectedNumElements);
	}
	void Reset()
	{
		Pairs.Reset();
	}
	void Reserve(int32 Number)
	{
		Pairs.Reserve(Number);
	}
	void Shrink()
	{
		Pairs.Shrink();
	}
	void Compact()
	{
		Pairs.Compact();
	}
	void CompactStable()
	{
		Pairs.CompactStable();
	}

	// Finding

	[[nodiscard]] ValueType* Find(KeyConstPointerType Key)
	{
		// The result points into the stored pair, so the value can be changed in place. In a
		// multimap this gives just one pair of the key; MultiFind collects the values of all of
		// them.
		ElementType* Pair = Pairs.Find(Key);
		return Pair ? &Pair->Value : nullptr;
	}
	[[nodiscard]] const ValueType* Find(KeyConstPointerType Key) const
	{
		const ElementType* Pair = Pairs.Find(Key);
		return Pair ? &Pair->Value : nullptr;
	}

	// Takes a hash worked out earlier, so repeated lookups of one key need to hash it only once.
	// KeyHash must be what KeyFuncs::GetKeyHash gives for Key; with another value a present key
	// can look missing.
	template <typename ComparableKey>
	[[nodiscard]] ValueType* FindByHash(uint32 KeyHash, const ComparableKey& Key)
	{
		ElementType* Pair = Pairs.FindByHash(KeyHash, Key);
		return Pair ? &Pair->Value : nullptr;
	}
	template <typename ComparableKey>
	[[nodiscard]] const ValueType* FindByHash(uint32 KeyHash, const ComparableKey& Key) const
	{
		const ElementType* Pair = Pairs.FindByHash(KeyHash, Key);
		return Pair ? &Pair->Value : nullptr;
	}

	// A copy of the value, or a default-constructed value when the key is missing.
	[[nodiscard]] ValueType FindRef(KeyConstPointerType Key) const
	{
		const ElementType* Pair = Pairs.Find(Key);
		// ValueType() is value-initialised, giving 0 for an int32 and null for a pointer, so a
		// stored 0 and a missing key look the same. Use Find or Contains to tell them apart.
		return Pair ? Pair->Value : ValueType();
	}
	[[nodiscard]] ValueType FindRef(KeyConstPointerType Key, ValueType DefaultValue) const
	{
		const ElementType* Pair = Pairs.Find(Key);
		return Pair ? Pair->Value : DefaultValue;
	}

	// For keys that must be present: a miss fails the check instead of returning null. Both forms
	// of TMap's operator[] end up here.
	[[nodiscard]] ValueType& FindChecked(KeyConstPointerType Key)
	{
		ElementType* Pair = Pairs.Find(Key);
		UE_CORE_CHECKF(Pair != nullptr, "TMap::FindChecked: the key is not in the map");
		return Pair->Value;
	}
	[[nodiscard]] const ValueType& FindChecked(KeyConstPointerType Key) const
	{
		const ElementType* Pair = Pairs.Find(Key);
		UE_CORE_CHECKF(Pair != nullptr, "TMap::FindChecked: the key is not in the map");
		return Pair->Value;
	}

	// The key of the first pair holding the value (a linear search).
	[[nodiscard]] const KeyType* FindKey(const ValueType& Value) const
	{
		// Needs only operator== on ValueType. When several keys hold the value, which one is
		// returned depends on the iteration order.
		for (const ElementType& Pair : Pairs)
		{
			if (Pair.Value == Value)
			{
				return &Pair.Key;
			}
		}
		return nullptr;
	}

	[[nodiscard]] bool Contains(KeyConstPointerType Key) const
	{
		return Pairs.Contains(Key);
	}
	template <typename ComparableKey>
	[[nodiscard]] bool ContainsByHash(uint32 KeyHash, const ComparableKey& Key) const
	{
		return Pairs.ContainsByHash(KeyHash, Key);
	}

	// Lists each distinct key once, in order of first appearance. A multimap with the pairs (A,
	// 1), (B, 2), (A, 3) gives A, B here, while GenerateKeyArray gives A, B, A.
	template <typename ArrayAllocator>
	int32 GetKeys(TArray<KeyType, ArrayAllocator>& OutKeys) const
	{
		OutKeys.Reset();
		// Distinctness is judged by the default key functions of TSet, not by the map's KeyFuncs.
		TSet<KeyType> Seen;
		for (const ElementType& Pair : Pairs)
		{
			bool bAlreadySeen = false;
			Seen.Add(Pair.Key, &bAlreadySeen);
			if (!bAlreadySeen)
			{
				OutKeys.Add(Pair.Key);
			}
		}
		return OutKeys.Num();
	}
	// The output set drops repeated keys by itself, so no separate record of seen keys is needed.
	int32 GetKeys(TSet<KeyType>& OutKeys) const
	{
		OutKeys.Reset();
		for (const ElementType& Pair : Pairs)
		{
			OutKeys.Add(Pair.Key);
		}
		return OutKeys.Num();
	}

	template <typename ArrayAllocator>
	void GenerateKeyArray(TArray<KeyType, ArrayAllocator>& OutArray) const
	{
		// Sized up front for one entry per pair, so the loop does not reallocate.
		OutArray.Empty(Pairs.Num());
		for (const ElementType& Pair : Pairs)
		{
			OutArray.Add(Pair.Key);
		}
	}
	// Walks the pairs in the same order as GenerateKeyArray, so equal positions in the two arrays
	// belong to one pair, provided the map is not changed between the calls.
	template <typename ArrayAllocator>
	void GenerateValueArray(TArray<ValueType, ArrayAllocator>& OutArray) const
	{
		OutArray.Empty(Pairs.Num());
		for (const ElementType& Pair : Pairs)
		{
			OutArray.Add(Pair.Value);
		}
	}

	// Gives copies of the pairs; changing them does not change the map.
	[[nodiscard]] TArray<ElementType> Array() const
	{
		return Pairs.Array();
	}

	// Sorting

	template <typename PredicateType>
	void KeySort(const PredicateType& Predicate)
	{
		// The set sorts whole pairs, so the caller's predicate is wrapped to see just the keys.
		// The order is not maintained: a pair added later goes to whichever slot the set gives it.
		Pairs.Sort([&Predicate](const ElementType& A, const ElementType& B) { return Predicate(A.Key, B.Key); });
	}
	template <typename PredicateType>
	void KeyStableSort(const PredicateType& Predicate)
	{
		// Pairs with equal keys, possible in a multimap, keep their relative order.
		Pairs.StableSort([&Predicate](const ElementType& A, const ElementType& B) { return Predicate(A.Key, B.Key); });
	}
	template <typename PredicateType>
	void ValueSort(const PredicateType& Predicate)
	{
		Pairs.Sort([&Predicate](const ElementType& A, const ElementType& B) { return Predicate(A.Value, B.Value); });
	}
	template <typename PredicateType>
	void ValueStableSort(const PredicateType& Predicate)
	{
		// Pairs with equal values keep the order they had, so a KeySort followed by this call
		// orders by value and then by key.
		Pairs.StableSort([&Predicate](const ElementType& A, const ElementType& B) { return Predicate(A.Value, B.Value); });
	}

	// Same pairs, whatever the order.
	[[nodiscard]] bool OrderIndependentCompareEqual(const TMapBase& Other) const
	{
		if (Num() != Other.Num())
		{
			return false;
		}
		if constexpr (!KeyFuncs::bAllowDuplicateKeys)
		{
			// Keys are unique and the counts are equal, so finding each of this map's pairs in
			// Other also proves that Other has no extra pair.
			for (const ElementType& Pair : Pairs)
			{
				const ValueType* OtherValue = Other.Find(Pair.Key);
				if (!OtherValue || !(*OtherValue == Pair.Value))
				{
					return false;
				}
			}
			return true;
		}
		else
		{
			// Every pair must be matched by a distinct pair of the other map.
			TArray<bool> Used;
			// Gives the pairs of Other indices that line up with Used. The pointers stay valid
			// because Other is not changed here.
			TArray<const ElementType*> OtherPairs;
			for (const ElementType& Pair : Other.Pairs)
			{
				OtherPairs.Add(&Pair);
			}
			Used.SetNumZeroed(OtherPairs.Num());
			for (const ElementType& Pair : Pairs)
			{
				bool bFound = false;
				for (int32 Index = 0; Index < OtherPairs.Num(); ++Index)
				{
					// Skipping used entries makes repeats count: (A, 1), (A, 1) against (A, 1),
					// (A, 2) matches once, then finds no free partner and returns false. The
					// nested loops make this quadratic in the number of pairs.
					if (!Used[Index] && OtherPairs[Index]->Key == Pair.Key && OtherPairs[Index]->Value == Pair.Value)
					{
						Used[Index] = true;
						bFound = true;
						break;
					}
				}
				if (!bFound)
				{
					return false;
				}
			}
			return true;
		}
	}

	// Same pairs in the same iteration order.
	[[nodiscard]] friend bool LegacyCompareEqual(const TMapBase& A, const TMapBase& B)
	{
		return LegacyCompareEqual(A.Pairs, B.Pairs);
	}

	// Iteration

	[[nodiscard]] TIterator CreateIterator()
	{
		return TIterator(*this);
	}
	[[nodiscard]] TConstIterator CreateConstIterator() const
	{
		return TConstIterator(*this);
	}

	// Range-for runs on the set's own iterators, so the loop variable is the pair itself, read as
	// Pair.Key and Pair.Value, and not a map iterator with Key() and Value().
	[[nodiscard]] auto begin()
	{
		return Pairs.begin();
	}
	[[nodiscard]] auto end()
	{
		return Pairs.end();
	}
	[[nodiscard]] auto begin() const
	{
		return Pairs.begin();
	}
	[[nodiscard]] auto end() const
	{
		return Pairs.end();
	}

protected:
	// Protected so that the base is created and copied only as part of a derived map.
	TMapBase() = default;
	TMapBase(const TMapBase&) = default;
	TMapBase(TMapBase&&) = default;
	TMapBase& operator=(const TMapBase&) = default;
	TMapBase& operator=(TMapBase&&) = default;

	// Builds the complete pair before handing it to the set, so an argument that refers to a value
	// already in this map is read before the storage can grow. With no ValueArgs the value is
	// value-initialised. For an equal key, the set replaces the old pair in a TMap and keeps both
	// in a TMultiMap.
	template <typename KeyArgType, typename... ValueArgTypes>
	ValueType& EmplaceImpl(KeyArgType&& Key, ValueArgTypes&&... ValueArgs)
	{
		const FSetElementId Id = Pairs.Emplace(ElementType(Forward<KeyArgType>(Key), ValueType(Forward<ValueArgTypes>(ValueArgs)...)));
		// Looked up after the insertion, so the reference is to where the pair now lives.
		return Pairs[Id].Value;
	}

	// Loading fills maps through these: the key is hashed once, and a missing pair is made in
	// its slot (unless the storage must grow), the value moved once.
	template <typename KeyArgType>
	ValueType& FindOrAddImpl(KeyArgType&& Key)
	{
		// The hash and the lookup only read Key; it is forwarded after both, so an rvalue key is
		// still intact when it is compared.
		const uint32 KeyHash = KeyFuncs::GetKeyHash(Key);
		const FSetElementId Id = Pairs.FindIdByHash(KeyHash, Key);
		if (Id.IsValidId())
		{
			return Pairs[Id].Value;
		}
		return Pairs[Pairs.EmplaceNewByHash(KeyHash, Forward<KeyArgType>(Key), ValueType())].Value;
	}

	// On a hit Value is ignored and not moved from, and the stored value stays. Only on a miss is
	// it forwarded into the new pair.
	template <typename KeyArgType, typename ValueArgType>
	ValueType& FindOrAddImpl(KeyArgType&& Key, ValueArgType&& Value)
	{
		const uint32 KeyHash = KeyFuncs::GetKeyHash(Key);
		const FSetElementId Id = Pairs.FindIdByHash(KeyHash, Key);
		if (Id.IsValidId())
		{
			return Pairs[Id].Value;
		}
		return Pairs[Pairs.EmplaceNewByHash(KeyHash, Forward<KeyArgType>(Key), Forward<ValueArgType>(Value))].Value;
	}

	// The map's only data, so copying or moving a map is copying or moving this set.
	ElementSetType Pairs;
};

// Holds one value per key. Add and Emplace overwrite the value of a key that is present, while
// FindOrAdd leaves it: with A at 1, FindOrAdd(A, 5) returns 1 and Add(A, 5) returns 5.
template <typename InKeyType, typename InValueType, typename SetAllocator = FDefaultSetAllocator,
	typename KeyFuncs = TDefaultMapHashableKeyFuncs<InKeyType, InValueType, false>>
class TMap : public TMapBase<InKeyType, InValueType, SetAllocator, KeyFuncs>
{
	using Super = TMapBase<InKeyType, InValueType, SetAllocator, KeyFuncs>;
	static_assert(!KeyFuncs::bAllowDuplicateKeys, "TMap cannot hold duplicate keys; use TMultiMap");

public:
	using typename Super::ElementType;
	using typename Super::KeyConstPointerType;
	using typename Super::KeyType;
	using typename Super::ValueType;

	TMap() = default;
	TMap(const TMap&) = default;
	TMap(TMap&&) = default;
	TMap& operator=(const TMap&) = default;
	TMap& operator=(TMap&&) = default;

	TMap(std::initializer_list<ElementType> List)
	{
		// Written with this-> because Reserve belongs to a base class that depends on the template
		// arguments, where a bare name is not looked up.
		this->Reserve(static_cast<int32>(List.size()));
		for (const ElementType& Element : List)
		{
			// A key repeated in the list ends with its last value: (A, 1), (A, 2) leaves one pair
			// holding 2. Elements of an initializer list are const, so they are copied.
			Add(Element.Key, Element.Value);
		}
	}

	// Adds or replaces the value of the key; returns the stored value.
	ValueType& Add(const KeyType& Key, const ValueType& Value)
	{
		return this->EmplaceImpl(Key, Value);
	}
	ValueType& Add(const KeyType& Key, ValueType&& Value)
	{
		return this->EmplaceImpl(Key, MoveTempIfPossible(Value));
	}
	ValueType& Add(KeyType&& Key, const ValueType& Value)
	{
		return this->EmplaceImpl(MoveTempIfPossible(Key), Value);
	}
	ValueType& Add(KeyType&& Key, ValueType&& Value)
	{
		return this->EmplaceImpl(MoveTempIfPossible(Key), MoveTempIfPossible(Value));
	}
	// Stores a value-initialised value even when the key is present, which resets the old value;
	// FindOrAdd(Key) keeps it.
	ValueType& Add(const KeyType& Key)
	{
		return this->EmplaceImpl(Key);
	}
	ValueType& Add(KeyType&& Key)
	{
		return this->EmplaceImpl(MoveTempIfPossible(Key));
	}
	ValueType& Add(const ElementType& Pair)
	{
		return this->EmplaceImpl(Pair.Key, Pair.Value);
	}
	// Splits the pair so that key and value are moved separately through the same path as the
	// other overloads.
	ValueType& Add(ElementType&& Pair)
	{
		return this->EmplaceImpl(MoveTempIfPossible(Pair.Key), MoveTempIfPossible(Pair.Value));
	}

	// The value is built from ValueArgs whether or not the key exists, and then replaces any old
	// one.
	template <typename KeyArgType, typename... ValueArgTypes>
	ValueType& Emplace(KeyArgType&& Key, ValueArgTypes&&... ValueArgs)
	{
		return this->EmplaceImpl(Forward<KeyArgType>(Key), Forward<ValueArgTypes>(ValueArgs)...);
	}

	// The value of the key, added default-constructed (or from Value) when missing.
	ValueType& FindOrAdd(const KeyType& Key)
	{
		return this->FindOrAddImpl(Key);
	}
	ValueType& FindOrAdd(KeyType&& Key)
	{
		return this->FindOrAddImpl(MoveTempIfPossible(Key));
	}
	ValueType& FindOrAdd(const KeyType& Key, const ValueType& Value)
	{
		return this->FindOrAddImpl(Key, Value);
	}
	ValueType& FindOrAdd(const KeyType& Key, ValueType&& Value)
	{
		return this->FindOrAddImpl(Key, MoveTempIfPossible(Value));
	}
	ValueType& FindOrAdd(KeyType&& Key, ValueType&& Value)
	{
		return this->FindOrAddImpl(MoveTempIfPossible(Key), MoveTempIfPossible(Value));
	}

	// Returns the number of pairs removed, 0 or 1 since keys are unique.
	int32 Remove(KeyConstPointerType Key)
	{
		return this->Pairs.Remove(Key);
	}
	// KeyHash must meet the same condition as in FindByHash.
	template <typename ComparableKey>
	int32 RemoveByHash(uint32 KeyHash, const ComparableKey& Key)
	{
		return this->Pairs.RemoveByHash(KeyHash, Key);
	}

	// Moves the value out before removing the pair; false if the key was missing.
	bool RemoveAndCopyValue(KeyConstPointerType Key, ValueType& OutRemovedValue)
	{
		// One lookup yields the id used for both the move and the removal. On a miss
		// OutRemovedValue is left unchanged.
		const FSetElementId Id = this->Pairs.FindId(Key);
		if (!Id.IsValidId())
		{
			return false;
		}
		OutRemovedValue = MoveTemp(this->Pairs[Id].Value);
		this->Pairs.Remove(Id);
		return true;
	}

	ValueType FindAndRemoveChecked(KeyConstPointerType Key)
	{
		const FSetElementId Id = this->Pairs.FindId(Key);
		UE_CORE_CHECKF(Id.IsValidId(), "TMap::FindAndRemoveChecked: the key is not in the map");
		// Moved into a local first, since removing the pair ends the life of the stored value.
		ValueType Result = MoveTemp(this->Pairs[Id].Value);
		this->Pairs.Remove(Id);
		return Result;
	}

	// Where both maps have a key, the value from Other wins: A 1, B 2 with B 3, C 4 appended
	// becomes A 1, B 3, C 4. The reserve, 4 in this case, is an upper bound because shared keys
	// take no new slot.
	void Append(const TMap& Other)
	{
		this->Reserve(this->Num() + Other.Num());
		for (const ElementType& Pair : Other)
		{
			Add(Pair.Key, Pair.Value);
		}
	}
	void Append(TMap&& Other)
	{
		this->Reserve(this->Num() + Other.Num());
		for (ElementType& Pair : Other)
		{
			Add(MoveTemp(Pair.Key), MoveTemp(Pair.Value));
		}
		// The loop leaves moved-from keys and values in Other, whose hashes may no longer fit, so
		// those pairs are dropped.
		Other.Reset();
	}

	// The predicate receives the whole pair. Accepted pairs are copied into a new map and this one
	// is not changed.
	template <typename PredicateType>
	[[nodiscard]] TMap FilterByPredicate(PredicateType Predicate) const
	{
		TMap Result;
		for (const ElementType& Pair : *this)
		{
			if (Predicate(Pair))
			{
				Result.Add(Pair);
			}
		}
		return Result;
	}

	// Unlike std::map, a missing key is not added; it fails the check in FindChecked.
	ValueType& operator[](KeyConstPointerType Key)
	{
		return this->FindChecked(Key);
	}
	const ValueType& operator[](KeyConstPointerType Key) const
	{
		return this->FindChecked(Key);
	}
};

// A map that keeps every pair added, also when keys repeat.
template <typename InKeyType, typename InValueType, typename SetAllocator = FDefaultSetAllocator,
	typename KeyFuncs = TDefaultMapHashableKeyFuncs<InKeyType, InValueType, true>>
class TMultiMap : public TMapBase<InKeyType, InValueType, SetAllocator, KeyFuncs>
{
	using Super = TMapBase<InKeyType, InValueType, SetAllocator, KeyFuncs>;
	static_assert(KeyFuncs::bAllowDuplicateKeys, "TMultiMap needs key functions that allow duplicate keys");

public:
	using typename Super::ElementType;
	using typename Super::KeyConstPointerType;
	using typename Super::KeyType;
	using typename Super::ValueType;

	TMultiMap() = default;

	// Stores a further pair even if the same key and value are already there; AddUnique avoids
	// that.
	ValueType& Add(const KeyType& Key, const ValueType& Value)
	{
		return this->EmplaceImpl(Key, Value);
	}
	ValueType& Add(const KeyType& Key, ValueType&& Value)
	{
		return this->EmplaceImpl(Key, MoveTempIfPossible(Value));
	}
	ValueType& Add(KeyType&& Key, ValueType&& Value)
	{
		return this->EmplaceImpl(MoveTempIfPossible(Key), MoveTempIfPossible(Value));
	}
	template <typename KeyArgType, typename... ValueArgTypes>
	ValueType& Emplace(KeyArgType&& Key, ValueArgTypes&&... ValueArgs)
	{
		return this->EmplaceImpl(Forward<KeyArgType>(Key), Forward<ValueArgTypes>(ValueArgs)...);
	}

	// Adds the pair unless this exact pair is already present.
	ValueType& AddUnique(const KeyType& Key, const ValueType& Value)
	{
		// FindPair scans the pairs, so the cost of each call grows with the size of the map.
		if (ValueType* Found = FindPair(Key, Value))
		{
			return *Found;
		}
		return Add(Key, Value);
	}

	// Appends the values of the key in iteration order, which is also the order they
	// were added in when nothing was removed; bMaintainOrder is accepted for that reason.
	template <typename ArrayAllocator>
	void MultiFind(KeyConstPointerType Key, TArray<ValueType, ArrayAllocator>& OutValues, bool bMaintainOrder = false) const
	{
		(void)bMaintainOrder;
		// Compares each key in turn instead of using the hash, so the cost follows the size of the
		// map and not the number of matches.
		for (const ElementType& Pair : this->Pairs)
		{
			if (Pair.Key == Key)
			{
				OutValues.Add(Pair.Value);
			}
		}
	}

	// Collects pointers to the stored values instead of copies, to be used before pairs are added
	// or removed. They are appended to what OutValues already holds.
	template <typename ArrayAllocator>
	void MultiFindPointer(KeyConstPointerType Key, TArray<const ValueType*, ArrayAllocator>& OutValues) const
	{
		for (const ElementType& Pair : this->Pairs)
		{
			if (Pair.Key == Key)
			{
				OutValues.Add(&Pair.Value);
			}
		}
	}

	template <typename ArrayAllocator>
	void MultiFindPointer(KeyConstPointerType Key, TArray<ValueType*, ArrayAllocator>& OutValues)
	{
		for (ElementType& Pair : this->Pairs)
		{
			if (Pair.Key == Key)
			{
				OutValues.Add(&Pair.Value);
			}
		}
	}

	// Gives the stored value of the first pair equal in both key and value, or null. ValueType
	// needs an operator==.
	[[nodiscard]] ValueType* FindPair(KeyConstPointerType Key, const ValueType& Value)
	{
		for (ElementType& Pair : this->Pairs)
		{
			if (Pair.Key == Key && Pair.Value == Value)
			{
				return &Pair.Value;
			}
		}
		return nullptr;
	}
	[[nodiscard]] const ValueType* FindPair(KeyConstPointerType Key, const ValueType& Value) const
	{
		// The non-const overload changes nothing, so casting const away lets both share one
		// search; the result is const again on return.
		return const_cast<TMultiMap*>(this)->FindPair(Key, Value);
	}

	using Super::Num;
	// Counts the pairs of one key. This overload would hide the base's Num() without the using
	// declaration above it.
	[[nodiscard]] int32 Num(KeyConstPointerType Key) const
	{
		int32 Count = 0;
		for (const ElementType& Pair : this->Pairs)
		{
			Count += Pair.Key == Key ? 1 : 0;
		}
		return Count;
	}

	// Removes every pair of the key.
	int32 Remove(KeyConstPointerType Key)
	{
		// The result can exceed 1: with (A, 1), (A, 2), (B, 1), removing A returns 2.
		return this->Pairs.Remove(Key);
	}

	// Removes every pair equal to (Key, Value).
	int32 Remove(KeyConstPointerType Key, const ValueType& Value)
	{
		return RemovePairs(Key, Value, false);
	}

	// Removes at most one matching pair, the first in iteration order, and returns 0 or 1.
	int32 RemoveSingle(KeyConstPointerType Key, const ValueType& Value)
	{
		return RemovePairs(Key, Value, true);
	}

private:
	int32 RemovePairs(KeyConstPointerType Key, const ValueType& Value, bool bOnlyFirst)
	{
		int32 NumRemoved = 0;
		// Removal goes through the iterator so that the walk can carry on afterwards. Removing by
		// key here would also take pairs that hold other values.
		for (auto It = this->Pairs.CreateIterator(); It; ++It)
		{
			if (It->Key == Key && It->Value == Value)
			{
				It.RemoveCurrent();
				++NumRemoved;
				if (bOnlyFirst)
				{
					break;
				}
			}
		}
		return NumRemoved;
	}
};

// Matches the exact type: a const map, a reference to a map or a class derived from one gives
// false.
template <typename T>
struct TIsTMap
{
	static constexpr bool Value = false;
};

template <typename KeyType, typename ValueType, typename SetAllocator, typename KeyFuncs>
struct TIsTMap<TMap<KeyType, ValueType, SetAllocator, KeyFuncs>>
{
	static constexpr bool Value = true;
};

// Multimaps count as maps for this trait too.
template <typename KeyType, typename ValueType, typename SetAllocator, typename KeyFuncs>
struct TIsTMap<TMultiMap<KeyType, ValueType, SetAllocator, KeyFuncs>>
{
	static constexpr bool Value = true;
};
