/*
 * Implements a hash set over two arrays, one of slots holding the elements and one of buckets
 * holding the index of the first slot in a chain. A lookup masks the hash to a bucket and follows
 * NextId until both the stored hash and the key match. Adding normally looks the key up first,
 * then InsertNew takes a hole or appends a slot and links it. Removal unlinks a slot from its
 * chain before putting it on the free list. Links are indices, so growth preserves ids and chains
 * but not element addresses. Code that reorders slots must finish with Relink.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ContainerAllocationPolicies.h"
#include "Templates/ContainerChecks.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"
#include "Templates/UnrealTypeTraits.h"

#include <initializer_list>
#include <new>

// How a set finds the key of an element, compares keys and hashes them. Custom key
// functions derive from BaseKeyFuncs and provide GetSetKey, Matches and GetKeyHash.
template <typename ElementType, typename InKeyType, bool bInAllowDuplicateKeys = false>
struct BaseKeyFuncs
{
	using KeyType = InKeyType;
	using KeyInitType = typename TCallTraits<InKeyType>::ConstPointerType;
	using ElementInitType = const ElementType&;

	// When true, adding skips the lookup for an equal key and removal by key walks the whole chain
	// instead of stopping at the first match.
	static constexpr bool bAllowDuplicateKeys = bInAllowDuplicateKeys;
};

// Treats the whole element as its own key. The ComparableKey overloads let a lookup use another
// type without building an element, provided that values comparing equal also hash equally;
// otherwise the search goes to the wrong bucket or fails the stored hash comparison.
template <typename ElementType, bool bInAllowDuplicateKeys = false>
struct DefaultKeyFuncs : BaseKeyFuncs<ElementType, ElementType, bInAllowDuplicateKeys>
{
	using KeyInitType = typename BaseKeyFuncs<ElementType, ElementType, bInAllowDuplicateKeys>::KeyInitType;
	using ElementInitType = typename BaseKeyFuncs<ElementType, ElementType, bInAllowDuplicateKeys>::ElementInitType;

	static FORCEINLINE KeyInitType GetSetKey(ElementInitType Element)
	{
		return Element;
	}
	static FORCEINLINE bool Matches(KeyInitType A, KeyInitType B)
	{
		return A == B;
	}
	template <typename ComparableKey>
	static FORCEINLINE bool Matches(KeyInitType A, const ComparableKey& B)
	{
		return A == B;
	}
	static FORCEINLINE uint32 GetKeyHash(KeyInitType Key)
	{
		return GetTypeHash(Key);
	}
	template <typename ComparableKey>
	static FORCEINLINE uint32 GetKeyHash(const ComparableKey& Key)
	{
		return GetTypeHash(Key);
	}
};

// Identifies an element slot of a set; stays valid until the element is removed
// or the set is compacted, sorted or shrunk.
class FSetElementId
{
public:
	constexpr FSetElementId() = default;

	// Tells only that the id is not the none value. Whether it names a live element depends on the
	// set, so ask TSet::IsValidId for that.
	[[nodiscard]] constexpr bool IsValidId() const
	{
		return Index != INDEX_NONE;
	}
	[[nodiscard]] constexpr int32 AsInteger() const
	{
		return Index;
	}
	[[nodiscard]] static constexpr FSetElementId FromInteger(int32 Integer)
	{
		FSetElementId Id;
		Id.Index = Integer;
		return Id;
	}
	friend constexpr bool operator==(FSetElementId A, FSetElementId B)
	{
		return A.Index == B.Index;
	}

private:
	int32 Index = INDEX_NONE;
};

namespace UE::Core::Private
{
	// One slot of a set's element storage: either a live element linked into its hash
	// bucket, or a hole linked into the free list.
	template <typename ElementType>
	struct TSetSlot
	{
		// Raw bytes rather than an ElementType member, so a hole holds no constructed object and
		// the element type needs no default constructor.
		alignas(ElementType) unsigned char Storage[sizeof(ElementType)];
		// The hash given when the element was added. Relinking reads it instead of hashing again,
		// and lookups compare it before the key.
		uint32 HashValue = 0;
		// Serves two lists: the next slot in the bucket chain while the slot is live, the next
		// hole while it is free. A slot must therefore leave one list before it joins the other.
		int32 NextId = INDEX_NONE;
		// Decides whether Storage is destroyed, copied or iterated, so it has to change together
		// with the construction or destruction of the element.
		bool bAllocated = false;

		TSetSlot() = default;

		// Copies links unchanged, which works because they are indices: a copied slot array has
		// the same chains and the same free list as its source.
		TSetSlot(const TSetSlot& Other)
			: HashValue(Other.HashValue)
			, NextId(Other.NextId)
			, bAllocated(Other.bAllocated)
		{
			if (bAllocated)
			{
				::new (static_cast<void*>(Storage)) ElementType(Other.Get());
			}
		}

		// The source stays marked as allocated, since its moved-from element still exists and is
		// destroyed by the source slot's own destructor.
		TSetSlot(TSetSlot&& Other)
			: HashValue(Other.HashValue)
			, NextId(Other.NextId)
			, bAllocated(Other.bAllocated)
		{
			if (bAllocated)
			{
				::new (static_cast<void*>(Storage)) ElementType(MoveTemp(Other.Get()));
			}
		}

		// Slots are constructed, not assigned. Code that shifts elements between existing slots,
		// such as CompactStable, moves the element and updates the fields itself.
		TSetSlot& operator=(const TSetSlot&) = delete;

		~TSetSlot()
		{
			if (bAllocated)
			{
				Get().~ElementType();
			}
		}

		// Requires bAllocated to be true, as a hole has no object at this address.
		ElementType& Get()
		{
			return *std::launder(reinterpret_cast<ElementType*>(Storage));
		}
		const ElementType& Get() const
		{
			return *std::launder(reinterpret_cast<const ElementType*>(Storage));
		}
	};
}

// Besides the element, a slot holds two integers and a flag, none of which depend on the slot's
// address, so it can be relocated bytewise exactly when its element can.
template <typename ElementType>
struct TIsBitwiseRelocatable<UE::Core::Private::TSetSlot<ElementType>>
{
	static constexpr bool Value = TIsBitwiseRelocatable<ElementType>::Value;
};

// A hashed set of unique elements (or of any elements when the key functions allow
// duplicate keys).
//
// Elements live in slots of one array and are iterated in slot order. A removal
// leaves a hole; the next addition fills the most recently opened hole, otherwise
// elements are appended, so without removals iteration follows insertion order.
// Adding an element whose key is already present replaces that element in its slot.
// Compact/CompactStable/Sort/Shrink close the holes, keeping the iteration order.
template <typename InElementType, typename KeyFuncs = DefaultKeyFuncs<InElementType>, typename Allocator = FDefaultSetAllocator>
class TSet
{
	template <typename, typename, typename>
	friend class TSet;

public:
	using ElementType = InElementType;
	using KeyFuncsType = KeyFuncs;
	using KeyInitType = typename KeyFuncs::KeyInitType;
	using ElementInitType = typename KeyFuncs::ElementInitType;
	using SizeType = int32;

private:
	using FSlot = UE::Core::Private::TSetSlot<ElementType>;

	// Walks slot indices and steps over holes. It keeps the set's address and an index rather than
	// an element pointer, so growth of the slot array does not invalidate it.
	template <bool bConst>
	class TBaseIterator
	{
	public:
		using SetType = std::conditional_t<bConst, const TSet, TSet>;
		using ItElementType = std::conditional_t<bConst, const ElementType, ElementType>;

		TBaseIterator(SetType& InSet, int32 StartIndex)
			: Set(&InSet)
			, Index(StartIndex)
		{
			// The start slot may be a hole: with slot 0 removed, an iterator started at 0 settles
			// on the next live slot, or on the slot count if none is left.
			SkipHoles();
		}

		TBaseIterator& operator++()
		{
			++Index;
			SkipHoles();
			return *this;
		}
		[[nodiscard]] explicit operator bool() const
		{
			return Index < Set->Elements.Num();
		}
		// The element is writable through a non-const iterator, but the part that forms its key
		// must keep its value and hash, because writing does not move the slot to another bucket.
		[[nodiscard]] ItElementType& operator*() const
		{
			return Set->Elements[Index].Get();
		}
		[[nodiscard]] ItElementType* operator->() const
		{
			return &Set->Elements[Index].Get();
		}
		[[nodiscard]] FSetElementId GetId() const
		{
			return FSetElementId::FromInteger(Index);
		}
		[[nodiscard]] int32 GetIndex() const
		{
			return Index;
		}
		friend bool operator==(const TBaseIterator& A, const TBaseIterator& B)
		{
			return A.Set == B.Set && A.Index == B.Index;
		}
		friend bool operator!=(const TBaseIterator& A, const TBaseIterator& B)
		{
			return !(A == B);
		}

	protected:
		// Stops at the slot count when the remaining slots are all holes, which is the same index
		// that end() yields, so trailing holes do not upset a range-based loop.
		void SkipHoles()
		{
			while (Index < Set->Elements.Num() && !Set->Elements[Index].bAllocated)
			{
				++Index;
			}
		}

		SetType* Set;
		int32 Index;
	};

public:
	class TConstIterator : public TBaseIterator<true>
	{
	public:
		explicit TConstIterator(const TSet& InSet, int32 StartIndex = 0)
			: TBaseIterator<true>(InSet, StartIndex)
		{
		}
	};

	class TIterator : public TBaseIterator<false>
	{
	public:
		explicit TIterator(TSet& InSet, int32 StartIndex = 0)
			: TBaseIterator<false>(InSet, StartIndex)
		{
		}

		// Removes the current element; iteration continues with the next one.
		void RemoveCurrent()
		{
			// No other slot moves, so the index stays put and now names a hole. Advance the
			// iterator before dereferencing it again.
			this->Set->Remove(FSetElementId::FromInteger(this->Index));
		}
	};

	TSet() = default;
	TSet(const TSet&) = default;
	TSet& operator=(const TSet&) = default;

	TSet(TSet&& Other)
		: Elements(MoveTemp(Other.Elements))
		, Buckets(MoveTemp(Other.Buckets))
		, FirstFreeIndex(Other.FirstFreeIndex)
		, NumFree(Other.NumFree)
	{
		// The source gives up its slots, so its free list head and hole count must be cleared too,
		// or its next addition would look for a hole that it no longer has.
		Other.FirstFreeIndex = INDEX_NONE;
		Other.NumFree = 0;
	}

	TSet& operator=(TSet&& Other)
	{
		if (this != &Other)
		{
			Elements = MoveTemp(Other.Elements);
			Buckets = MoveTemp(Other.Buckets);
			FirstFreeIndex = Exchange(Other.FirstFreeIndex, INDEX_NONE);
			NumFree = Exchange(Other.NumFree, 0);
		}
		return *this;
	}

	TSet(std::initializer_list<ElementType> List)
	{
		Append(List);
	}

	template <typename ArrayAllocator>
	explicit TSet(const TArray<ElementType, ArrayAllocator>& Array)
	{
		Append(Array);
	}

	template <typename ArrayAllocator>
	explicit TSet(TArray<ElementType, ArrayAllocator>&& Array)
	{
		Append(MoveTemp(Array));
	}

	explicit TSet(TArrayView<const ElementType> View)
	{
		Append(View);
	}

	// Size

	[[nodiscard]] int32 Num() const
	{
		// Holes still occupy the array: 5 slots with 2 of them free give 3 elements.
		return Elements.Num() - NumFree;
	}
	[[nodiscard]] bool IsEmpty() const
	{
		return Num() == 0;
	}
	// One past the highest slot index in use; ids are below this.
	[[nodiscard]] int32 GetMaxIndex() const
	{
		return Elements.Num();
	}
	[[nodiscard]] SIZE_T GetAllocatedSize() const
	{
		return Elements.GetAllocatedSize() + Buckets.GetAllocatedSize();
	}

	void Empty(int32 ExpectedNumElements = 0)
	{
		Elements.Empty(ExpectedNumElements);
		FirstFreeIndex = INDEX_NONE;
		NumFree = 0;
		Buckets.Empty();
		if (ExpectedNumElements > 0)
		{
			// Creates the buckets up front, so the expected number of elements can be added
			// without a rehash.
			Rehash(ExpectedNumElements);
		}
	}

	// Removes every element and keeps the memory.
	void Reset()
	{
		Elements.Reset();
		FirstFreeIndex = INDEX_NONE;
		NumFree = 0;
		// The buckets still hold indices of the slots just dropped, and a lookup would follow them
		// past the end of the array.
		for (int32& Bucket : Buckets)
		{
			Bucket = INDEX_NONE;
		}
	}

	void Reserve(int32 Number)
	{
		if (Number > Elements.Max())
		{
			Elements.Reserve(Number);
		}
		// Buckets are sized separately from slots because InsertNew rehashes once elements
		// outnumber them. Reserve(20) on a new set makes 32 buckets, so the first 20 additions
		// need no rehash.
		if (Number > Buckets.Num())
		{
			Rehash(Number);
		}
	}

	void Shrink()
	{
		// Closing the holes first lets the slot array shrink to the live elements. The number of
		// buckets does not change.
		CompactStable();
		Elements.Shrink();
	}

	void Compact()
	{
		CompactStable();
	}

	// Closes the holes left by removals without changing the iteration order.
	void CompactStable()
	{
		// Without holes nothing moves, and existing ids keep their meaning.
		if (NumFree == 0)
		{
			return;
		}
		int32 WriteIndex = 0;
		// Slides live elements down in order. For slots A, hole, B, C, element B goes from index 2
		// to 1 and C from 3 to 2. WriteIndex never passes ReadIndex, and whenever they differ the
		// target slot is a hole, so constructing there overwrites nothing.
		for (int32 ReadIndex = 0; ReadIndex < Elements.Num(); ++ReadIndex)
		{
			if (Elements[ReadIndex].bAllocated)
			{
				if (WriteIndex != ReadIndex)
				{
					FSlot& Target = Elements[WriteIndex];
					FSlot& Source = Elements[ReadIndex];
					::new (static_cast<void*>(Target.Storage)) ElementType(MoveTemp(Source.Get()));
					Target.bAllocated = true;
					Target.HashValue = Source.HashValue;
					Source.Get().~ElementType();
					Source.bAllocated = false;
				}
				++WriteIndex;
			}
		}
		// From WriteIndex on, every slot is now unallocated, so cutting them off destroys no
		// element.
		Elements.SetNum(WriteIndex, EAllowShrinking::No);
		FirstFreeIndex = INDEX_NONE;
		NumFree = 0;
		// Chains and buckets still name the old indices, and the moved slots did not take over
		// NextId, so all links are rebuilt.
		Relink();
	}

	// Adding

	FSetElementId Add(const ElementType& Element, bool* bIsAlreadyInSetPtr = nullptr)
	{
		return Emplace(Element, bIsAlreadyInSetPtr);
	}
	FSetElementId Add(ElementType&& Element, bool* bIsAlreadyInSetPtr = nullptr)
	{
		return Emplace(MoveTempIfPossible(Element), bIsAlreadyInSetPtr);
	}

	// KeyHash must equal what KeyFuncs::GetKeyHash gives for the element's key. It is stored as it
	// is, so with a different value later lookups by key would miss the element.
	FSetElementId AddByHash(uint32 KeyHash, const ElementType& Element, bool* bIsAlreadyInSetPtr = nullptr)
	{
		return EmplaceByHash(KeyHash, Element, bIsAlreadyInSetPtr);
	}
	FSetElementId AddByHash(uint32 KeyHash, ElementType&& Element, bool* bIsAlreadyInSetPtr = nullptr)
	{
		return EmplaceByHash(KeyHash, MoveTempIfPossible(Element), bIsAlreadyInSetPtr);
	}

	template <typename ArgType>
	FSetElementId Emplace(ArgType&& Arg, bool* bIsAlreadyInSetPtr = nullptr)
	{
		// Built first because the key is read from the finished element. Having a separate object
		// also lets the argument refer to an element of this set, even the one about to be
		// replaced.
		ElementType Element(Forward<ArgType>(Arg));
		const uint32 KeyHash = KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(Element));
		return AddElement(KeyHash, MoveTemp(Element), bIsAlreadyInSetPtr);
	}

	template <typename ArgType>
	FSetElementId EmplaceByHash(uint32 KeyHash, ArgType&& Arg, bool* bIsAlreadyInSetPtr = nullptr)
	{
		ElementType Element(Forward<ArgType>(Arg));
		return AddElement(KeyHash, MoveTemp(Element), bIsAlreadyInSetPtr);
	}

	// Makes an element in place from Args, for a caller that has just found no element with its
	// key (hashed to KeyHash): adds without hashing or looking again, and without moving the
	// element. Args must make an element with that key and hash; a key already present would
	// be held twice.
	template <typename... ArgTypes>
	FSetElementId EmplaceNewByHash(uint32 KeyHash, ArgTypes&&... Args)
	{
		return FSetElementId::FromInteger(InsertNew(KeyHash, Forward<ArgTypes>(Args)...));
	}

	// The element with the same key if there is one, else the added element.
	ElementType& FindOrAdd(const ElementType& Element, bool* bIsAlreadyInSetPtr = nullptr)
	{
		// Makes the copy before looking, so its cost is paid even when the key is already present.
		// Unlike Add, this leaves an existing element unchanged.
		return FindOrAddImpl(ElementType(Element), bIsAlreadyInSetPtr);
	}
	ElementType& FindOrAdd(ElementType&& Element, bool* bIsAlreadyInSetPtr = nullptr)
	{
		return FindOrAddImpl(MoveTempIfPossible(Element), bIsAlreadyInSetPtr);
	}

	template <typename ArrayAllocator>
	void Append(const TArray<ElementType, ArrayAllocator>& Array)
	{
		// An upper bound: elements whose key is already present replace the old one and take no
		// new slot.
		Reserve(Num() + Array.Num());
		for (const ElementType& Element : Array)
		{
			Add(Element);
		}
	}
	template <typename ArrayAllocator>
	void Append(TArray<ElementType, ArrayAllocator>&& Array)
	{
		Reserve(Num() + Array.Num());
		for (ElementType& Element : Array)
		{
			Add(MoveTempIfPossible(Element));
		}
		Array.Reset();
	}
	void Append(TArrayView<const ElementType> View)
	{
		Reserve(Num() + View.Num());
		for (const ElementType& Element : View)
		{
			Add(Element);
		}
	}
	void Append(std::initializer_list<ElementType> List)
	{
		Reserve(Num() + static_cast<int32>(List.size()));
		for (const ElementType& Element : List)
		{
			Add(Element);
		}
	}
	// Accepts sets with other key functions, so stored hashes are not taken over; Add computes
	// them again with this set's functions.
	template <typename OtherKeyFuncs, typename OtherAllocator>
	void Append(const TSet<ElementType, OtherKeyFuncs, OtherAllocator>& Other)
	{
		Reserve(Num() + Other.Num());
		for (const ElementType& Element : Other)
		{
			Add(Element);
		}
	}
	void Append(TSet&& Other)
	{
		Reserve(Num() + Other.Num());
		for (ElementType& Element : Other)
		{
			Add(MoveTemp(Element));
		}
		// The moved-from elements are still live in Other's slots, and this destroys them.
		Other.Reset();
	}

	// Finding

	[[nodiscard]] FSetElementId FindId(KeyInitType Key) const
	{
		return FSetElementId::FromInteger(FindIndexByHash(KeyFuncs::GetKeyHash(Key), Key));
	}

	template <typename ComparableKey>
	[[nodiscard]] FSetElementId FindIdByHash(uint32 KeyHash, const ComparableKey& Key) const
	{
		return FSetElementId::FromInteger(FindIndexByHash(KeyHash, Key));
	}

	// The pointer lasts until the slot array moves or the element goes, so an addition may
	// invalidate it; keep an id across additions. If duplicate keys are allowed, the result is the
	// match nearest the head of its chain.
	[[nodiscard]] ElementType* Find(KeyInitType Key)
	{
		const int32 Index = FindIndexByHash(KeyFuncs::GetKeyHash(Key), Key);
		return Index != INDEX_NONE ? &Elements[Index].Get() : nullptr;
	}
	[[nodiscard]] const ElementType* Find(KeyInitType Key) const
	{
		return const_cast<TSet*>(this)->Find(Key);
	}

	template <typename ComparableKey>
	[[nodiscard]] ElementType* FindByHash(uint32 KeyHash, const ComparableKey& Key)
	{
		const int32 Index = FindIndexByHash(KeyHash, Key);
		return Index != INDEX_NONE ? &Elements[Index].Get() : nullptr;
	}
	template <typename ComparableKey>
	[[nodiscard]] const ElementType* FindByHash(uint32 KeyHash, const ComparableKey& Key) const
	{
		return const_cast<TSet*>(this)->FindByHash(KeyHash, Key);
	}

	[[nodiscard]] ElementType& FindChecked(KeyInitType Key)
	{
		ElementType* Element = Find(Key);
		UE_CORE_CHECKF(Element != nullptr, "TSet::FindChecked: the key is not in the set");
		return *Element;
	}
	[[nodiscard]] const ElementType& FindChecked(KeyInitType Key) const
	{
		return const_cast<TSet*>(this)->FindChecked(Key);
	}

	[[nodiscard]] bool Contains(KeyInitType Key) const
	{
		return FindIndexByHash(KeyFuncs::GetKeyHash(Key), Key) != INDEX_NONE;
	}

	// The first element in iteration order, or null when empty.
	[[nodiscard]] ElementType* FindArbitraryElement()
	{
		TIterator It(*this);
		return It ? &*It : nullptr;
	}
	[[nodiscard]] const ElementType* FindArbitraryElement() const
	{
		TConstIterator It(*this);
		return It ? &*It : nullptr;
	}
	template <typename ComparableKey>
	[[nodiscard]] bool ContainsByHash(uint32 KeyHash, const ComparableKey& Key) const
	{
		return FindIndexByHash(KeyHash, Key) != INDEX_NONE;
	}

	// Checks the slot, not the identity of its element. If id 2 is removed and the next addition
	// fills that hole, the old id is valid again but names the new element.
	[[nodiscard]] bool IsValidId(FSetElementId Id) const
	{
		const int32 Index = Id.AsInteger();
		return Index >= 0 && Index < Elements.Num() && Elements[Index].bAllocated;
	}

	[[nodiscard]] ElementType& operator[](FSetElementId Id)
	{
		CheckId(Id);
		return Elements[Id.AsInteger()].Get();
	}
	[[nodiscard]] const ElementType& operator[](FSetElementId Id) const
	{
		CheckId(Id);
		return Elements[Id.AsInteger()].Get();
	}
	[[nodiscard]] ElementType& Get(FSetElementId Id)
	{
		return (*this)[Id];
	}
	[[nodiscard]] const ElementType& Get(FSetElementId Id) const
	{
		return (*this)[Id];
	}

	// Removing

	void Remove(FSetElementId Id)
	{
		CheckId(Id);
		const int32 Index = Id.AsInteger();
		// Unlinking comes first because it needs the chain link in NextId, which FreeSlot
		// overwrites. It finds the slot by index, so among duplicate keys exactly this element is
		// removed.
		Unlink(Index);
		FreeSlot(Index);
	}

	// Removes every element with the key; returns how many there were.
	int32 Remove(KeyInitType Key)
	{
		return RemoveByHash(KeyFuncs::GetKeyHash(Key), Key);
	}

	template <typename ComparableKey>
	int32 RemoveByHash(uint32 KeyHash, const ComparableKey& Key)
	{
		int32 NumRemoved = 0;
		// Without buckets the mask in BucketOf would be meaningless and the index out of range.
		if (Buckets.Num() == 0)
		{
			return 0;
		}
		// Points at whichever integer leads to the current slot, the bucket itself or the NextId
		// of the previous slot, so removing the first slot of a chain needs no special case.
		int32* Link = &Buckets[BucketOf(KeyHash)];
		while (*Link != INDEX_NONE)
		{
			const int32 Index = *Link;
			FSlot& Slot = Elements[Index];
			if (Slot.HashValue == KeyHash && KeyFuncs::Matches(KeyFuncs::GetSetKey(Slot.Get()), Key))
			{
				*Link = Slot.NextId;
				// Runs after the chain has been joined around this slot. Link is not advanced,
				// since it already leads to the slot that followed.
				FreeSlot(Index);
				++NumRemoved;
				if constexpr (!KeyFuncs::bAllowDuplicateKeys)
				{
					break;
				}
			}
			else
			{
				Link = &Slot.NextId;
			}
		}
		return NumRemoved;
	}

	// Sorting rebuilds the slots in the new order.

	template <typename PredicateType>
	void Sort(const PredicateType& Predicate)
	{
		// From here until RebuildFrom, the slots hold moved-from elements, so the predicate must
		// not use this set.
		TArray<ElementType> Sorted = MoveToArray();
		Sorted.Sort(Predicate);
		RebuildFrom(Sorted);
	}
	template <typename PredicateType>
	void StableSort(const PredicateType& Predicate)
	{
		TArray<ElementType> Sorted = MoveToArray();
		Sorted.StableSort(Predicate);
		RebuildFrom(Sorted);
	}

	// Set algebra

	[[nodiscard]] TSet Intersect(const TSet& Other) const
	{
		// Takes the elements and their order from this set; Other serves for lookups only. {1, 2,
		// 3} intersected with {3, 1} gives 1, 3.
		TSet Result;
		for (const ElementType& Element : *this)
		{
			if (Other.Contains(KeyFuncs::GetSetKey(Element)))
			{
				Result.Add(Element);
			}
		}
		return Result;
	}
	[[nodiscard]] TSet Union(const TSet& Other) const
	{
		TSet Result(*this);
		// With unique keys, an element of Other replaces the one with an equal key from this set
		// but keeps its position. New elements fill any holes copied from this set before they are
		// appended.
		Result.Append(Other);
		return Result;
	}
	[[nodiscard]] TSet Difference(const TSet& Other) const
	{
		TSet Result;
		for (const ElementType& Element : *this)
		{
			if (!Other.Contains(KeyFuncs::GetSetKey(Element)))
			{
				Result.Add(Element);
			}
		}
		return Result;
	}
	[[nodiscard]] bool Includes(const TSet& Other) const
	{
		// An empty Other is included in any set, as the loop finds nothing missing. Keys alone are
		// compared, not whole elements.
		for (const ElementType& Element : Other)
		{
			if (!Contains(KeyFuncs::GetSetKey(Element)))
			{
				return false;
			}
		}
		return true;
	}

	[[nodiscard]] TArray<ElementType> Array() const
	{
		TArray<ElementType> Result;
		Result.Reserve(Num());
		for (const ElementType& Element : *this)
		{
			Result.Add(Element);
		}
		return Result;
	}

	// Same elements, whatever the order.
	[[nodiscard]] bool OrderIndependentCompareEqual(const TSet& Other) const
	{
		// With unique keys, equal counts make one direction enough: if each element here has its
		// equal in Other, Other has none to spare.
		if (Num() != Other.Num())
		{
			return false;
		}
		for (const ElementType& Element : *this)
		{
			// Looks up by key, then compares the whole elements, which may differ in parts that
			// the key leaves out.
			const ElementType* OtherElement = Other.Find(KeyFuncs::GetSetKey(Element));
			if (!OtherElement || !(*OtherElement == Element))
			{
				return false;
			}
		}
		return true;
	}

	// Same elements in the same iteration order.
	[[nodiscard]] friend bool LegacyCompareEqual(const TSet& A, const TSet& B)
	{
		if (A.Num() != B.Num())
		{
			return false;
		}
		// Needs no end check in the loop, because both sets have the same number of live elements.
		// Holes are skipped on either side, so they do not affect the result.
		TConstIterator ItB(B);
		for (const ElementType& Element : A)
		{
			if (!(Element == *ItB))
			{
				return false;
			}
			++ItB;
		}
		return true;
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

	[[nodiscard]] TIterator begin()
	{
		return TIterator(*this, 0);
	}
	[[nodiscard]] TIterator end()
	{
		return TIterator(*this, Elements.Num());
	}
	[[nodiscard]] TConstIterator begin() const
	{
		return TConstIterator(*this, 0);
	}
	[[nodiscard]] TConstIterator end() const
	{
		return TConstIterator(*this, Elements.Num());
	}

private:
	void CheckId(FSetElementId Id) const
	{
		UE_CORE_CHECKF(IsValidId(Id), "Invalid set element id %d (set of %d slots)", Id.AsInteger(), Elements.Num());
	}

	int32 BucketOf(uint32 KeyHash) const
	{
		// The mask works because the number of buckets is a power of two: with 16 buckets, hash 37
		// gives 37 & 15 = 5. The bucket array must not be empty.
		return static_cast<int32>(KeyHash & uint32(Buckets.Num() - 1));
	}

	template <typename ComparableKey>
	int32 FindIndexByHash(uint32 KeyHash, const ComparableKey& Key) const
	{
		if (Buckets.Num() == 0)
		{
			return INDEX_NONE;
		}
		for (int32 Index = Buckets[BucketOf(KeyHash)]; Index != INDEX_NONE; Index = Elements[Index].NextId)
		{
			const FSlot& Slot = Elements[Index];
			// The stored hash is compared first, so most other elements sharing the bucket are
			// rejected without a key comparison.
			if (Slot.HashValue == KeyHash && KeyFuncs::Matches(KeyFuncs::GetSetKey(Slot.Get()), Key))
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}

	ElementType& FindOrAddImpl(ElementType&& Element, bool* bIsAlreadyInSetPtr)
	{
		const uint32 KeyHash = KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(Element));
		const int32 Existing = FindIndexByHash(KeyHash, KeyFuncs::GetSetKey(Element));
		if (bIsAlreadyInSetPtr)
		{
			*bIsAlreadyInSetPtr = Existing != INDEX_NONE;
		}
		if (Existing != INDEX_NONE)
		{
			return Elements[Existing].Get();
		}
		return Elements[InsertNew(KeyHash, MoveTemp(Element))].Get();
	}

	FSetElementId AddElement(uint32 KeyHash, ElementType&& Element, bool* bIsAlreadyInSetPtr)
	{
		if constexpr (!KeyFuncs::bAllowDuplicateKeys)
		{
			const int32 Existing = FindIndexByHash(KeyHash, KeyFuncs::GetSetKey(Element));
			if (Existing != INDEX_NONE)
			{
				// Replaced in place so that the element keeps its position.
				FSlot& Slot = Elements[Existing];
				// The hash and chain link stay as they are, because a match implies an equal hash
				// and the slot keeps its index. Element is a local object of the caller, so
				// destroying the old one cannot affect it.
				Slot.Get().~ElementType();
				::new (static_cast<void*>(Slot.Storage)) ElementType(MoveTemp(Element));
				if (bIsAlreadyInSetPtr)
				{
					*bIsAlreadyInSetPtr = true;
				}
				return FSetElementId::FromInteger(Existing);
			}
		}
		if (bIsAlreadyInSetPtr)
		{
			*bIsAlreadyInSetPtr = false;
		}
		return FSetElementId::FromInteger(InsertNew(KeyHash, MoveTemp(Element)));
	}

	template <typename... ArgTypes>
	int32 InsertNew(uint32 KeyHash, ArgTypes&&... Args)
	{
		// The nested call below passes a single ElementType, for which this branch is compiled
		// out, so it recurses at most once.
		if constexpr (!(sizeof...(ArgTypes) == 1 && (std::is_same_v<std::remove_cvref_t<ArgTypes>, ElementType> && ...)))
		{
			// The slot array grows only when there is no hole to reuse and its capacity is used
			// up; otherwise the element is made directly in its slot.
			if (FirstFreeIndex == INDEX_NONE && Elements.Num() == Elements.Max())
			{
				// Growing moves the storage, where an argument may lie (a value read from
				// another element): the element is made before the storage moves.
				return InsertNew(KeyHash, ElementType(Forward<ArgTypes>(Args)...));
			}
		}
		int32 Index;
		if (FirstFreeIndex != INDEX_NONE)
		{
			// Takes the hole opened last. The next hole has to be read from NextId before the slot
			// is linked into a bucket, which overwrites that field.
			Index = FirstFreeIndex;
			FirstFreeIndex = Elements[Index].NextId;
			--NumFree;
		}
		else
		{
			Index = Elements.AddDefaulted();
		}
		FSlot& Slot = Elements[Index];
		::new (static_cast<void*>(Slot.Storage)) ElementType(Forward<ArgTypes>(Args)...);
		// Set after construction, as the slot's destructor relies on it, and before Num-based
		// rehashing, as Relink skips unallocated slots.
		Slot.bAllocated = true;
		Slot.HashValue = KeyHash;

		// Num() already counts the new element, so with 8 buckets the ninth element triggers
		// growth to 16. Rehash links all live slots, this one included, so linking it here as well
		// would put it into its chain twice.
		if (Num() > Buckets.Num())
		{
			Rehash(Num());
		}
		else
		{
			LinkIntoBucket(Index);
		}
		return Index;
	}

	void LinkIntoBucket(int32 Index)
	{
		FSlot& Slot = Elements[Index];
		int32& Bucket = Buckets[BucketOf(Slot.HashValue)];
		// Puts the slot at the head of its chain, in constant time. Among equal keys, the one
		// linked last is found first.
		Slot.NextId = Bucket;
		Bucket = Index;
	}

	// The slot must be live and linked. Chains have no back links, so this walks from the bucket
	// to the link that names the slot.
	void Unlink(int32 Index)
	{
		int32* Link = &Buckets[BucketOf(Elements[Index].HashValue)];
		while (*Link != Index)
		{
			UE_CORE_CHECK(*Link != INDEX_NONE);
			Link = &Elements[*Link].NextId;
		}
		*Link = Elements[Index].NextId;
	}

	void FreeSlot(int32 Index)
	{
		FSlot& Slot = Elements[Index];
		Slot.Get().~ElementType();
		Slot.bAllocated = false;
		// Pushes the slot onto the free list. Removing slots 1 and then 3 makes 3 the head with 1
		// behind it, so the next additions fill 3, then 1.
		Slot.NextId = FirstFreeIndex;
		FirstFreeIndex = Index;
		++NumFree;
	}

	// Buckets are a power of two at least as many as the elements.
	void Rehash(int32 ForNumElements)
	{
		// Doubles from 8 until large enough: 20 elements get 32 buckets.
		int32 NumBuckets = 8;
		while (NumBuckets < ForNumElements)
		{
			// Keeps the doubling within int32, as the largest possible result is 1 << 30.
			UE_CORE_CHECKF(NumBuckets <= (1 << 29), "TSet: too many elements (%d)", ForNumElements);
			NumBuckets *= 2;
		}
		if (NumBuckets != Buckets.Num())
		{
			// The new entries are uninitialized until Relink sets them, so nothing may read the
			// buckets in between.
			Buckets.SetNumUninitialized(NumBuckets);
		}
		Relink();
	}

	// Rebuilds all chains from the stored hashes without calling the key functions. NextId of
	// holes is left alone, so the free list survives a rehash.
	void Relink()
	{
		for (int32& Bucket : Buckets)
		{
			Bucket = INDEX_NONE;
		}
		if (Buckets.Num() == 0)
		{
			return;
		}
		for (int32 Index = 0; Index < Elements.Num(); ++Index)
		{
			if (Elements[Index].bAllocated)
			{
				LinkIntoBucket(Index);
			}
		}
	}

	// Leaves the slots allocated with moved-from elements and the buckets unchanged. RebuildFrom
	// must follow before the set is used again.
	TArray<ElementType> MoveToArray()
	{
		TArray<ElementType> Result;
		Result.Reserve(Num());
		for (ElementType& Element : *this)
		{
			Result.Add(MoveTemp(Element));
		}
		return Result;
	}

	void RebuildFrom(TArray<ElementType>& Sorted)
	{
		// Destroys the moved-from elements. Ids handed out earlier no longer name the same
		// elements after this.
		Elements.Reset();
		FirstFreeIndex = INDEX_NONE;
		NumFree = 0;
		Elements.Reserve(Sorted.Num());
		for (ElementType& Element : Sorted)
		{
			FSlot& Slot = Elements.AddDefaulted_GetRef();
			::new (static_cast<void*>(Slot.Storage)) ElementType(MoveTemp(Element));
			Slot.bAllocated = true;
			// Hashes again because the array carried only the elements, not the hashes stored in
			// their slots.
			Slot.HashValue = KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(Slot.Get()));
		}
		// The element count is the same as before sorting, so the existing number of buckets still
		// suffices.
		Relink();
	}

	TArray<FSlot> Elements;
	TArray<int32> Buckets;
	// Head of the list of holes, INDEX_NONE exactly when NumFree is 0.
	int32 FirstFreeIndex = INDEX_NONE;
	int32 NumFree = 0;
};

// Recognises a set type at compile time, whatever its parameters. The match is exact, so a
// const-qualified set or a reference to one gives false.
template <typename T>
struct TIsTSet
{
	static constexpr bool Value = false;
};

template <typename ElementType, typename KeyFuncs, typename Allocator>
struct TIsTSet<TSet<ElementType, KeyFuncs, Allocator>>
{
	static constexpr bool Value = true;
};
