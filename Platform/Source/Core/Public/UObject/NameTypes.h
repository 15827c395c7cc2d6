#pragma once

#include "CoreTypes.h"
#include "Containers/StringView.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"

template <typename CharType>
class TStringBuilderBase;
using FStringBuilderBase = TStringBuilderBase<TCHAR>;

// Longest name text accepted, terminator included.
inline constexpr int32 NAME_SIZE = 1024;

// Name numbers are stored one above the "_N" suffix they print as; 0 means no suffix.
inline constexpr int32 NAME_NO_NUMBER_INTERNAL = 0;
#define NAME_EXTERNAL_TO_INTERNAL(Number) ((Number) + 1)
#define NAME_INTERNAL_TO_EXTERNAL(Number) ((Number) - 1)
#define NAME_NO_NUMBER NAME_INTERNAL_TO_EXTERNAL(NAME_NO_NUMBER_INTERNAL)

enum EFindName : int32
{
	// Only look the name up; an unknown name gives NAME_None.
	FNAME_Find,
	// Add the name to the table when it is not there yet.
	FNAME_Add,
};

// Names the name table holds from the start, with fixed indices.
enum class EName : uint32
{
	None = 0,
};
inline constexpr EName NAME_None = EName::None;

// Index of a name's text in the name table. Names that differ only in case share one.
class FNameEntryId
{
public:
	constexpr FNameEntryId() = default;
	constexpr FNameEntryId(EName Name)
		: Value(uint32(Name))
	{
	}

	[[nodiscard]] constexpr bool IsNone() const
	{
		return Value == 0;
	}
	constexpr explicit operator bool() const
	{
		return Value != 0;
	}
	// The raw index; stable for the life of the process only.
	[[nodiscard]] constexpr uint32 ToUnstableInt() const
	{
		return Value;
	}
	[[nodiscard]] static constexpr FNameEntryId FromUnstableInt(uint32 InValue)
	{
		FNameEntryId Id;
		Id.Value = InValue;
		return Id;
	}
	// Orders by index, not by text.
	[[nodiscard]] constexpr int32 CompareFast(FNameEntryId Other) const
	{
		return Value < Other.Value ? -1 : (Value > Other.Value ? 1 : 0);
	}
	friend constexpr bool operator==(FNameEntryId A, FNameEntryId B) = default;
	friend constexpr bool operator<(FNameEntryId A, FNameEntryId B)
	{
		return A.Value < B.Value;
	}
	friend constexpr uint32 GetTypeHash(FNameEntryId Id)
	{
		return Id.Value;
	}

private:
	uint32 Value = 0;
};

// A case-insensitive interned name: a table index for the text and a number for a
// trailing "_N" suffix, so "Actor_7" is "Actor" with number 8. The table is shared by
// all threads and keeps the casing of the first spelling it saw for display.
class FName
{
public:
	constexpr FName() = default;
	constexpr FName(EName Name)
		: ComparisonIndex(Name)
	{
	}
	constexpr FName(EName Name, int32 InNumber)
		: ComparisonIndex(Name)
		, Number(uint32(InNumber))
	{
	}
	FName(const TCHAR* Name, EFindName FindType = FNAME_Add);
	FName(const ANSICHAR* Name, EFindName FindType = FNAME_Add);
	explicit FName(FStringView Name, EFindName FindType = FNAME_Add);
	explicit FName(FAnsiStringView Name, EFindName FindType = FNAME_Add);
	FName(int32 Len, const TCHAR* Name, EFindName FindType = FNAME_Add)
		: FName(FStringView(Name, Len), FindType)
	{
	}
	// Number is the internal number (suffix + 1); the text is taken as the plain name
	// and is not split again.
	FName(const TCHAR* Name, int32 InNumber, EFindName FindType = FNAME_Add);
	FName(FStringView Name, int32 InNumber, EFindName FindType = FNAME_Add);
	// The same text as Other with another number.
	constexpr FName(FName Other, int32 InNumber)
		: ComparisonIndex(Other.ComparisonIndex)
		, Number(uint32(InNumber))
	{
	}

	[[nodiscard]] constexpr FNameEntryId GetComparisonIndex() const
	{
		return ComparisonIndex;
	}
	// The same as the comparison index: the table stores one spelling per name.
	[[nodiscard]] constexpr FNameEntryId GetDisplayIndex() const
	{
		return ComparisonIndex;
	}
	[[nodiscard]] constexpr int32 GetNumber() const
	{
		return int32(Number);
	}
	constexpr void SetNumber(int32 NewNumber)
	{
		Number = uint32(NewNumber);
	}

	[[nodiscard]] FString ToString() const;
	void ToString(FString& Out) const;
	// Appends the text with its number suffix.
	void AppendString(FString& Out) const;
	void AppendString(FStringBuilderBase& Out) const;
	[[nodiscard]] FString GetPlainNameString() const;
	// Copies the text without the suffix into Buffer (terminated, truncated to
	// BufferSize - 1) and returns its length.
	int32 GetPlainNameString(TCHAR* Buffer, int32 BufferSize) const;
	[[nodiscard]] uint32 GetStringLength() const;

	[[nodiscard]] constexpr bool IsNone() const
	{
		return ComparisonIndex.IsNone() && Number == NAME_NO_NUMBER_INTERNAL;
	}
	// Every FName refers to an entry of the table.
	[[nodiscard]] constexpr bool IsValid() const
	{
		return true;
	}
	[[nodiscard]] bool IsEqual(FName Other) const
	{
		return *this == Other;
	}

	[[nodiscard]] constexpr bool operator==(FName Other) const
	{
		return ComparisonIndex == Other.ComparisonIndex && Number == Other.Number;
	}
	[[nodiscard]] constexpr bool operator==(EName Other) const
	{
		return *this == FName(Other);
	}
	// Compares with the text, ignoring case, as if the text were made a name.
	[[nodiscard]] bool operator==(const TCHAR* Other) const;
	[[nodiscard]] bool operator==(FStringView Other) const;

	// Orders by text, ignoring case, then by number.
	[[nodiscard]] int32 Compare(FName Other) const;
	[[nodiscard]] bool LexicalLess(FName Other) const
	{
		return Compare(Other) < 0;
	}
	// Orders by table index, then number: cheap and stable within a process only.
	[[nodiscard]] constexpr bool FastLess(FName Other) const
	{
		return ComparisonIndex == Other.ComparisonIndex ? Number < Other.Number : ComparisonIndex < Other.ComparisonIndex;
	}
	[[nodiscard]] int32 CompareIndexes(FName Other) const
	{
		return ComparisonIndex != Other.ComparisonIndex ? ComparisonIndex.CompareFast(Other.ComparisonIndex) : int32(Number) - int32(Other.Number);
	}
	[[nodiscard]] bool operator<(FName Other) const
	{
		return LexicalLess(Other);
	}

	friend constexpr uint32 GetTypeHash(FName Name)
	{
		return Name.ComparisonIndex.ToUnstableInt() * 17u + Name.Number;
	}

	// Splits a trailing "_<digits>" into a number as FName does. The digits must not
	// start with 0 (except "0" itself), must fit a 31-bit number and must follow a
	// non-empty base. OutNumber is the internal number (suffix + 1).
	static bool SplitNameWithCheck(FStringView Name, FStringView& OutBase, int32& OutNumber);

	// Number of distinct names in the table, None included.
	static int32 GetNameTableCount();

	// The text an editor shows for a property of this name: words split where the case changes
	// and before digits, underscores as spaces, the first letter capitalised; a bool's "b"
	// prefix is dropped. "MyOldFunction" gives "My Old Function".
	static FString NameToDisplayString(const FString& InDisplayName, bool bIsBool);

private:
	void Init(FStringView Name, int32 InNumber, EFindName FindType, bool bSplitNumber);

	FNameEntryId ComparisonIndex;
	uint32 Number = NAME_NO_NUMBER_INTERNAL;
};

template <>
struct TIsZeroConstructType<FName>
{
	static constexpr bool Value = true;
};

struct FNameLexicalLess
{
	bool operator()(FName A, FName B) const
	{
		return A.LexicalLess(B);
	}
};

struct FNameFastLess
{
	bool operator()(FName A, FName B) const
	{
		return A.FastLess(B);
	}
};

[[nodiscard]] inline FString LexToString(FName Name)
{
	return Name.ToString();
}
inline void LexFromString(FName& OutName, const TCHAR* Buffer)
{
	OutName = FName(Buffer);
}
