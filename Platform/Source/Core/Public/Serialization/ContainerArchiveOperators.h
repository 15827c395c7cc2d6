#pragma once

// Archive operators of the containers. Included by Serialization/Archive.h; not meant to be
// included on its own.

#include "Serialization/Archive.h"
#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "Misc/Optional.h"

#include <algorithm>
#include <type_traits>

// True when an element's stored form is its memory image, so arrays of it move as one block.
// Specialise for plain structures whose every byte is data.
template <typename T>
struct TCanBulkSerialize
{
	enum { Value = std::is_arithmetic_v<T> && !std::is_same_v<T, bool> };
};

namespace UE::Serialization::Private
{
	// Validates a loaded element count before anything is allocated for it: it must be
	// non-negative, fit the bytes left (each element taking at least MinBytesPerElement), and
	// keep both its stored bytes and the memory it will take (BytesPerElementInMemory each,
	// when given) within the archive's size limit. Sets the error flag and returns false
	// otherwise.
	inline bool CheckLoadedCount(FArchive& Ar, int64 Count, int64 MinBytesPerElement, int64 BytesPerElementInMemory = 0)
	{
		if (Ar.IsError())
		{
			return false;
		}
		const int64 Remaining = Ar.GetRemainingBytes();
		const int64 MaxSize = Ar.GetMaxSerializeSize();
		const int64 LargestPerElement = std::max<int64>(1, std::max(MinBytesPerElement, BytesPerElementInMemory));
		const bool bTooLarge = Count > (INT64_MAX / LargestPerElement);
		if (Count < 0 || bTooLarge
			|| (Remaining >= 0 && Count * MinBytesPerElement > Remaining)
			|| (MaxSize > 0 && Count * std::max(MinBytesPerElement, BytesPerElementInMemory) > MaxSize))
		{
			Ar.SetError();
			return false;
		}
		return true;
	}

	// How much more memory than its smallest stored form an element may take and still have
	// the whole checked count allocated before anything is read.
	inline constexpr int64 MaxUpFrontExpansion = 4;

	// How many more of Count elements (Done of them read) a loader may allocate before
	// reading them. An archive that knows its size has already had the count checked against
	// it, which bounds the whole count's memory by MaxUpFrontExpansion times the bytes left as
	// long as an element is no larger than that in memory. A larger element, or an archive
	// that cannot tell its size (a stream), gets memory only in step with the data that has
	// really arrived: a small first step, then at most as much again as was read.
	inline int64 NextLoadStep(FArchive& Ar, int64 Done, int64 Count, int64 BytesPerElement, int64 MinStoredBytesPerElement)
	{
		if (Ar.GetRemainingBytes() >= 0 && BytesPerElement <= MaxUpFrontExpansion * std::max<int64>(1, MinStoredBytesPerElement))
		{
			return Count - Done;
		}
		constexpr int64 FirstStepBytes = 64 * 1024;
		const int64 Step = std::max<int64>(std::max<int64>(1, FirstStepBytes / std::max<int64>(1, BytesPerElement)), Done);
		return std::min(Step, Count - Done);
	}
}

// Count (the array's size type: int32, or int64 for 64-bit arrays), then the elements.
// Arrays of bulk-serializable elements and of single bytes move as one block. A bool array
// is stored one byte per element; a loaded byte above 1 is an error.
template <typename ElementType, typename AllocatorType>
FArchive& operator<<(FArchive& Ar, TArray<ElementType, AllocatorType>& Array)
{
	using SizeType = typename TArray<ElementType, AllocatorType>::SizeType;
	constexpr bool bBulk = sizeof(ElementType) == 1 || TCanBulkSerialize<ElementType>::Value;

	if (!Ar.IsLoading())
	{
		SizeType Count = Array.Num();
		Ar << Count;
		if constexpr (bBulk)
		{
			Ar.Serialize(Array.GetData(), int64(Count) * int64(sizeof(ElementType)));
		}
		else
		{
			for (SizeType Index = 0; Index < Count; ++Index)
			{
				Ar << Array[Index];
			}
		}
		return Ar;
	}

	SizeType Count = 0;
	Ar << Count;
	Array.Empty();
	if (!UE::Serialization::Private::CheckLoadedCount(Ar, Count, bBulk ? int64(sizeof(ElementType)) : 1, int64(sizeof(ElementType))))
	{
		return Ar;
	}

	if constexpr (bBulk)
	{
		for (SizeType Done = 0; Done < Count && !Ar.IsError();)
		{
			const SizeType Now = SizeType(UE::Serialization::Private::NextLoadStep(Ar, Done, Count, int64(sizeof(ElementType)), int64(sizeof(ElementType))));
			Array.AddUninitialized(Now);
			Ar.Serialize(Array.GetData() + Done, int64(Now) * int64(sizeof(ElementType)));
			Done += Now;
		}
		if constexpr (std::is_same_v<std::remove_cv_t<ElementType>, bool>)
		{
			const uint8* Bytes = reinterpret_cast<const uint8*>(Array.GetData());
			for (SizeType Index = 0; Index < Array.Num() && !Ar.IsError(); ++Index)
			{
				if (Bytes[Index] > 1)
				{
					Ar.SetError();
				}
			}
		}
	}
	else
	{
		// An element's stored form may be as small as a byte.
		Array.Reserve(SizeType(UE::Serialization::Private::NextLoadStep(Ar, 0, Count, int64(sizeof(ElementType)), 1)));
		for (SizeType Index = 0; Index < Count && !Ar.IsError(); ++Index)
		{
			Ar << Array.Emplace_GetRef();
		}
	}
	if (Ar.IsError())
	{
		Array.Empty();
	}
	return Ar;
}

// int32 count, then each element.
template <typename ElementType, typename KeyFuncs, typename Allocator>
FArchive& operator<<(FArchive& Ar, TSet<ElementType, KeyFuncs, Allocator>& Set)
{
	if (!Ar.IsLoading())
	{
		int32 Count = Set.Num();
		Ar << Count;
		// Elements are written from copies: a set hands out its keys as read-only.
		for (const ElementType& Element : Set)
		{
			ElementType Copy = Element;
			Ar << Copy;
		}
		return Ar;
	}

	int32 Count = 0;
	Ar << Count;
	Set.Empty();
	if (!UE::Serialization::Private::CheckLoadedCount(Ar, Count, 1, int64(sizeof(ElementType))))
	{
		return Ar;
	}
	for (int32 Index = 0; Index < Count && !Ar.IsError(); ++Index)
	{
		ElementType Element{};
		Ar << Element;
		Set.Add(MoveTemp(Element));
	}
	if (Ar.IsError())
	{
		Set.Empty();
	}
	return Ar;
}

// int32 count, then key and value of each pair. A repeated key keeps the last value.
template <typename KeyType, typename ValueType, typename SetAllocator, typename KeyFuncs>
FArchive& operator<<(FArchive& Ar, TMap<KeyType, ValueType, SetAllocator, KeyFuncs>& Map)
{
	if (!Ar.IsLoading())
	{
		int32 Count = Map.Num();
		Ar << Count;
		for (auto& Pair : Map)
		{
			KeyType Key = Pair.Key;
			Ar << Key;
			Ar << Pair.Value;
		}
		return Ar;
	}

	int32 Count = 0;
	Ar << Count;
	Map.Empty();
	if (!UE::Serialization::Private::CheckLoadedCount(Ar, Count, 1, int64(sizeof(KeyType) + sizeof(ValueType))))
	{
		return Ar;
	}
	for (int32 Index = 0; Index < Count && !Ar.IsError(); ++Index)
	{
		KeyType Key{};
		ValueType Value{};
		Ar << Key;
		Ar << Value;
		Map.Add(MoveTemp(Key), MoveTemp(Value));
	}
	if (Ar.IsError())
	{
		Map.Empty();
	}
	return Ar;
}

// A bool (stored as uint32), then the value when set.
template <typename OptionalType>
FArchive& operator<<(FArchive& Ar, TOptional<OptionalType>& Optional)
{
	bool bIsSet = Optional.IsSet();
	Ar << bIsSet;
	if (!Ar.IsLoading())
	{
		if (bIsSet)
		{
			Ar << Optional.GetValue();
		}
		return Ar;
	}
	if (!bIsSet || Ar.IsError())
	{
		Optional.Reset();
		return Ar;
	}
	if (!Optional.IsSet())
	{
		Optional.Emplace();
	}
	Ar << Optional.GetValue();
	if (Ar.IsError())
	{
		Optional.Reset();
	}
	return Ar;
}
