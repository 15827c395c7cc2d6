/*
 * Slices, trims, searches, compares and hashes runs of characters owned by something else, without
 * copying them. A view is just a pointer and a length, so a slice points into the same storage and
 * is good only while that storage stays alive and in place. Types that offer GetData and GetNum
 * convert to a view implicitly, so one view parameter can take strings and other contiguous
 * ranges. Text comparisons and text searches all end in Compare, and the hash folds case as
 * operator== does, so views that are equal by that operator hash alike.
 */
#pragma once

#include "CoreTypes.h"
#include "Misc/CString.h"

#include <concepts>
#include <string>
#include <type_traits>

template <typename CharType>
class TStringView;

namespace UE::Core::Private
{
	// Pointers and arrays are shut out so that they take the constructor that measures up to the
	// terminator. The view type itself is shut out so that copying a view does not come through
	// the range constructor.
	template <typename RangeType, typename CharType>
	concept CContiguousCharRange = !std::is_pointer_v<std::decay_t<RangeType>> && !std::is_array_v<std::remove_reference_t<RangeType>>
		&& !std::is_same_v<std::decay_t<RangeType>, TStringView<CharType>> && requires(const RangeType& Range) {
			{
				GetData(Range)
			} -> std::convertible_to<const CharType*>;
			{
				GetNum(Range)
			} -> std::convertible_to<int32>;
		};

	// Out of the class, so that the view's own GetData does not hide the range's.
	template <typename RangeType>
	constexpr auto GetRangeData(const RangeType& Range)
	{
		return GetData(Range);
	}
	template <typename RangeType>
	constexpr int32 GetRangeNum(const RangeType& Range)
	{
		return static_cast<int32>(GetNum(Range));
	}

	// Case-insensitive 32-bit FNV-1a over code units; used by every string hash that
	// must agree between FString, views and names.
	template <typename CharType>
	constexpr uint32 HashStringIgnoreCase(const CharType* Data, int32 Len)
	{
		uint32 Hash = 0x811C9DC5u;
		for (int32 Index = 0; Index < Len; ++Index)
		{
			// Case is folded before mixing, so "Abc" and "abc" give the same hash.
			const uint32 Unit = TChar<CharType>::ToUnsigned(TChar<CharType>::ToLower(Data[Index]));
			// Each unit takes two rounds, the low byte and then the rest. A narrow unit still gets
			// the second round, with 0, so ASCII text hashes the same at either character width.
			Hash = (Hash ^ (Unit & 0xFF)) * 0x01000193u;
			Hash = (Hash ^ (Unit >> 8)) * 0x01000193u;
		}
		return Hash;
	}
}

// A non-owning view of characters; not necessarily terminated. Positions and lengths
// are clamped to the view, so slicing never reads outside it.
template <typename InCharType>
class TStringView
{
public:
	using CharType = InCharType;
	using ElementType = InCharType;

	constexpr TStringView() = default;
	// Scans for the terminator, which the text must have; a null pointer gives an empty view.
	constexpr TStringView(const CharType* InData)
		: DataPtr(InData)
		, Size(InData ? static_cast<int32>(std::char_traits<CharType>::length(InData)) : 0)
	{
	}
	// InSize is taken as it is, so it must not be negative or reach past the storage.
	constexpr TStringView(const CharType* InData, int32 InSize)
		: DataPtr(InData)
		, Size(InSize)
	{
	}
	template <typename RangeType>
		requires UE::Core::Private::CContiguousCharRange<RangeType, CharType>
	constexpr TStringView(const RangeType& Range)
		: DataPtr(UE::Core::Private::GetRangeData(Range))
		, Size(UE::Core::Private::GetRangeNum(Range))
	{
	}

	[[nodiscard]] constexpr const CharType* GetData() const
	{
		return DataPtr;
	}
	[[nodiscard]] constexpr int32 Len() const
	{
		return Size;
	}
	[[nodiscard]] constexpr bool IsEmpty() const
	{
		return Size == 0;
	}
	[[nodiscard]] constexpr bool IsValidIndex(int32 Index) const
	{
		return Index >= 0 && Index < Size;
	}
	// Does no bounds check; the index must satisfy IsValidIndex.
	constexpr const CharType& operator[](int32 Index) const
	{
		return DataPtr[Index];
	}
	constexpr const CharType* begin() const
	{
		return DataPtr;
	}
	constexpr const CharType* end() const
	{
		return DataPtr + Size;
	}

	[[nodiscard]] constexpr TStringView Left(int32 Count) const
	{
		return TStringView(DataPtr, Clamp(Count));
	}
	// Clamps the chopped count first: with Size 5, LeftChop(2) keeps 3 characters and LeftChop(9)
	// keeps none.
	[[nodiscard]] constexpr TStringView LeftChop(int32 Count) const
	{
		return TStringView(DataPtr, Clamp(Size - Clamp(Count)));
	}
	[[nodiscard]] constexpr TStringView Right(int32 Count) const
	{
		const int32 Kept = Clamp(Count);
		return TStringView(DataPtr + (Size - Kept), Kept);
	}
	[[nodiscard]] constexpr TStringView RightChop(int32 Count) const
	{
		const int32 Skipped = Clamp(Count);
		return TStringView(DataPtr + Skipped, Size - Skipped);
	}
	[[nodiscard]] constexpr TStringView Mid(int32 Position, int32 Count = 0x7FFFFFFF) const
	{
		// A position before the view uses up part of Count: with Size 5, Mid(-2, 4) starts at 0
		// and ends at 2, giving 2 characters.
		const int64 Start = Position < 0 ? 0 : (Position > Size ? Size : Position);
		// The sum is made in 64 bits because the default Count would overflow int32 with any
		// positive Position. With Size 5, Mid(3) is cut to end at 5 and gives 2 characters.
		const int64 End = Count < 0 ? Start : (int64(Position) + Count > Size ? Size : int64(Position) + Count);
		return TStringView(DataPtr + Start, End > Start ? int32(End - Start) : 0);
	}
	// The Inline forms and the two Remove calls change only this view's pointer and length, never
	// the characters.
	constexpr void LeftInline(int32 Count)
	{
		*this = Left(Count);
	}
	constexpr void LeftChopInline(int32 Count)
	{
		*this = LeftChop(Count);
	}
	constexpr void RightInline(int32 Count)
	{
		*this = Right(Count);
	}
	constexpr void RightChopInline(int32 Count)
	{
		*this = RightChop(Count);
	}
	constexpr void MidInline(int32 Position, int32 Count = 0x7FFFFFFF)
	{
		*this = Mid(Position, Count);
	}
	constexpr void RemovePrefix(int32 Count)
	{
		*this = RightChop(Count);
	}
	constexpr void RemoveSuffix(int32 Count)
	{
		*this = LeftChop(Count);
	}

	[[nodiscard]] constexpr TStringView TrimStart() const
	{
		int32 Start = 0;
		while (Start < Size && TChar<CharType>::IsWhitespace(DataPtr[Start]))
		{
			++Start;
		}
		return RightChop(Start);
	}
	[[nodiscard]] constexpr TStringView TrimEnd() const
	{
		int32 NewSize = Size;
		while (NewSize > 0 && TChar<CharType>::IsWhitespace(DataPtr[NewSize - 1]))
		{
			--NewSize;
		}
		return Left(NewSize);
	}
	[[nodiscard]] constexpr TStringView TrimStartAndEnd() const
	{
		return TrimStart().TrimEnd();
	}

	// Returns -1, 0 or 1. Where one text is the start of the other, the shorter sorts first.
	[[nodiscard]] int32 Compare(TStringView Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const
	{
		const int32 Common = Size < Other.Size ? Size : Other.Size;
		for (int32 Index = 0; Index < Common; ++Index)
		{
			CharType A = DataPtr[Index];
			CharType B = Other.DataPtr[Index];
			if (SearchCase == ESearchCase::IgnoreCase)
			{
				A = TChar<CharType>::ToLower(A);
				B = TChar<CharType>::ToLower(B);
			}
			if (A != B)
			{
				// Units are ordered as unsigned values, so bytes from 0x80 up sort after ASCII
				// even where char is signed.
				return TChar<CharType>::ToUnsigned(A) < TChar<CharType>::ToUnsigned(B) ? -1 : 1;
			}
		}
		return Size == Other.Size ? 0 : (Size < Other.Size ? -1 : 1);
	}
	[[nodiscard]] bool Equals(TStringView Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const
	{
		return Size == Other.Size && Compare(Other, SearchCase) == 0;
	}
	// Ignores case by default, and an empty prefix matches. The single-character overload below
	// compares exactly and is false for an empty view.
	[[nodiscard]] bool StartsWith(TStringView Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const
	{
		return Prefix.Size <= Size && Left(Prefix.Size).Equals(Prefix, SearchCase);
	}
	[[nodiscard]] bool StartsWith(CharType Prefix) const
	{
		return Size > 0 && DataPtr[0] == Prefix;
	}
	[[nodiscard]] bool EndsWith(TStringView Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const
	{
		return Suffix.Size <= Size && Right(Suffix.Size).Equals(Suffix, SearchCase);
	}
	[[nodiscard]] bool EndsWith(CharType Suffix) const
	{
		return Size > 0 && DataPtr[Size - 1] == Suffix;
	}

	// Index of the first match at or after StartPosition, or INDEX_NONE.
	[[nodiscard]] int32 Find(TStringView Search, int32 StartPosition = 0, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const
	{
		StartPosition = StartPosition < 0 ? 0 : StartPosition;
		// An empty Search matches at once at StartPosition, as long as that is not past the end:
		// with Size 5, a start of 5 returns 5 and a start of 6 returns INDEX_NONE.
		for (int32 Index = StartPosition; Index + Search.Size <= Size; ++Index)
		{
			if (TStringView(DataPtr + Index, Search.Size).Equals(Search, SearchCase))
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	[[nodiscard]] bool Contains(TStringView Search, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const
	{
		return Find(Search, 0, SearchCase) != INDEX_NONE;
	}
	// Matches the exact unit, with no case folding, and writes OutIndex on failure too, as
	// INDEX_NONE.
	bool FindChar(CharType Char, int32& OutIndex) const
	{
		for (int32 Index = 0; Index < Size; ++Index)
		{
			if (DataPtr[Index] == Char)
			{
				OutIndex = Index;
				return true;
			}
		}
		OutIndex = INDEX_NONE;
		return false;
	}
	bool FindLastChar(CharType Char, int32& OutIndex) const
	{
		for (int32 Index = Size - 1; Index >= 0; --Index)
		{
			if (DataPtr[Index] == Char)
			{
				OutIndex = Index;
				return true;
			}
		}
		OutIndex = INDEX_NONE;
		return false;
	}

	// Views compare without regard to case, as engine strings do.
	friend bool operator==(TStringView A, TStringView B)
	{
		return A.Equals(B, ESearchCase::IgnoreCase);
	}
	friend bool operator<(TStringView A, TStringView B)
	{
		return A.Compare(B, ESearchCase::IgnoreCase) < 0;
	}

private:
	constexpr int32 Clamp(int32 Count) const
	{
		return Count < 0 ? 0 : (Count > Size ? Size : Count);
	}

	// Not owned; null in a default view, where Size is 0.
	const CharType* DataPtr = nullptr;
	int32 Size = 0;
};

using FStringView = TStringView<TCHAR>;
using FWideStringView = TStringView<WIDECHAR>;
using FAnsiStringView = TStringView<ANSICHAR>;
using FUtf8StringView = TStringView<UTF8CHAR>;

// These free functions let generic code that calls GetData and GetNum treat a view like any other
// contiguous range.
template <typename CharType>
constexpr const CharType* GetData(TStringView<CharType> View)
{
	return View.GetData();
}

template <typename CharType>
constexpr int32 GetNum(TStringView<CharType> View)
{
	return View.Len();
}

template <typename CharType>
[[nodiscard]] inline uint32 GetTypeHash(TStringView<CharType> View)
{
	return UE::Core::Private::HashStringIgnoreCase(View.GetData(), View.Len());
}

// Str must be a literal. The length comes from the array size less the terminator, so "abc" gives
// 4 - 1 = 3 without a scan.
#define TEXTVIEW(Str) FStringView(TEXT(Str), int32(UE_ARRAY_COUNT(TEXT(Str)) - 1))
