/*
 * Stores and edits UTF-16 text, and turns values into text and text into values. The only state is
 * one array, and the length, emptiness and C string pointer are all derived from it. Slices,
 * comparisons and character searches borrow the text as an FStringView and so share its clamping
 * and case rules; slices then copy the result into a new string. The append overloads reduce their
 * input to a pointer and a count for a single Append. The Lex functions at the end give templates
 * one set of names for converting numbers, booleans and strings.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/StringConv.h"
#include "Containers/StringView.h"
#include "Misc/CString.h"
#include "Misc/Char.h"
#include "Misc/PrintfFormatting.h"
#include "Templates/UnrealTemplate.h"
#include "Templates/UnrealTypeTraits.h"

#include <string>
#include <type_traits>

// A growable UTF-16 string. The characters live in a TArray<TCHAR> that holds a
// terminating zero whenever the string is not empty (and nothing when it is), so
// lengths are in code units and operator* is always a terminated C string.
// Comparison with == and < ignores case; Equals and Compare are case-sensitive by
// default; searches ignore case by default.
class FString
{
public:
	using ElementType = TCHAR;
	using DataType = TArray<TCHAR>;

	FString() = default;
	FString(const FString&) = default;
	FString(FString&&) = default;
	FString& operator=(const FString&) = default;
	FString& operator=(FString&& Other)
	{
		// Moving a string into itself must leave its text alone, so the array is handed over only
		// between different objects.
		if (this != &Other)
		{
			Data = MoveTemp(Other.Data);
		}
		return *this;
	}

	FString(const TCHAR* Source)
	{
		AssignRange(Source, FCString::Strlen(Source));
	}
	// Narrow text is read as UTF-8.
	FString(const ANSICHAR* Source);
	FString(const UTF8CHAR* Source)
		: FString(reinterpret_cast<const ANSICHAR*>(Source))
	{
	}
	// Argument order matters: with the count first, exactly Count units are copied, so FString(3,
	// TEXT("abcdef")) is "abc". With the pointer first, the number is spare room and all six
	// characters are kept.
	FString(int32 Count, const TCHAR* Source)
	{
		AssignRange(Source, Count);
	}
	// Count is in bytes, not characters: the two UTF-8 bytes of U+00E9 become one code unit.
	FString(int32 Count, const ANSICHAR* Source);
	// Explicit because it copies the characters; the result no longer depends on the view's
	// storage.
	explicit FString(FStringView View)
	{
		AssignRange(View.GetData(), View.Len());
	}
	explicit FString(FAnsiStringView View)
		: FString(View.Len(), View.GetData())
	{
	}
	explicit FString(FUtf8StringView View)
		: FString(View.Len(), reinterpret_cast<const ANSICHAR*>(View.GetData()))
	{
	}
	// Room for at least ExtraSlack more characters.
	FString(const TCHAR* Source, int32 ExtraSlack)
	{
		const int32 Length = FCString::Strlen(Source);
		// Asks for the text and the slack together: 6 characters with a slack of 4 reserve 10, and
		// Reserve adds one for the terminator.
		Reserve(Length + ExtraSlack);
		AssignRange(Source, Length);
	}

	FString& operator=(const TCHAR* Source)
	{
		// S = *S passes this string's own buffer, which already holds the wanted text, so there is
		// nothing to copy.
		if (Source != **this)
		{
			AssignRange(Source, FCString::Strlen(Source));
		}
		return *this;
	}

	// Takes the pointer first yet copies exactly Count units, unlike the constructor with the same
	// argument order, which reads its number as slack.
	static FString ConstructFromPtrSize(const TCHAR* Source, int32 Count)
	{
		return FString(Count, Source);
	}

	// Access

	[[nodiscard]] FORCEINLINE int32 Len() const
	{
		// The terminator is not counted: "abc" has 4 array entries and a length of 3. The test for
		// 0 keeps an empty array from giving -1.
		return Data.Num() ? Data.Num() - 1 : 0;
	}
	[[nodiscard]] FORCEINLINE bool IsEmpty() const
	{
		// An array that holds only a terminator counts as empty too, so the test is for at most
		// one entry.
		return Data.Num() <= 1;
	}
	[[nodiscard]] FORCEINLINE const TCHAR* operator*() const
	{
		// An empty array has no terminator to point at, so a static empty literal stands in and
		// callers can read the result without a null check.
		return Data.Num() ? Data.GetData() : TEXT("");
	}
	[[nodiscard]] FORCEINLINE bool IsValidIndex(int32 Index) const
	{
		return Index >= 0 && Index < Len();
	}
	FORCEINLINE TCHAR& operator[](int32 Index)
	{
		// Valid indices run from 0 to Len() - 1; the terminator's own position is not one of them.
		UE_CORE_CHECKF(IsValidIndex(Index), "String index out of bounds: %d into a string of length %d", Index, Len());
		return Data.GetData()[Index];
	}
	FORCEINLINE const TCHAR& operator[](int32 Index) const
	{
		UE_CORE_CHECKF(IsValidIndex(Index), "String index out of bounds: %d into a string of length %d", Index, Len());
		return Data.GetData()[Index];
	}
	// The characters and, for a non-empty string, the terminating zero. Whoever changes
	// the array keeps it terminated (or empty).
	[[nodiscard]] FORCEINLINE DataType& GetCharArray()
	{
		return Data;
	}
	[[nodiscard]] FORCEINLINE const DataType& GetCharArray() const
	{
		return Data;
	}
	[[nodiscard]] SIZE_T GetAllocatedSize() const
	{
		return Data.GetAllocatedSize();
	}

	TCHAR* begin()
	{
		return Data.GetData();
	}
	// Stops before the terminator, so a range-based for visits only the text. Growing the string
	// can move the array and make these pointers stale.
	TCHAR* end()
	{
		return Data.GetData() + Len();
	}
	const TCHAR* begin() const
	{
		return Data.GetData();
	}
	const TCHAR* end() const
	{
		return Data.GetData() + Len();
	}

	// Size

	void Empty(int32 Slack = 0)
	{
		// Slack is counted in characters, so one entry is added for the terminator; no slack asks
		// for no entries at all.
		Data.Empty(Slack > 0 ? Slack + 1 : 0);
	}
	void Reset(int32 NewReservedSize = 0)
	{
		Data.Reset(NewReservedSize > 0 ? NewReservedSize + 1 : 0);
	}
	// Changes only the capacity, never the length or the text. Zero and negative counts are
	// ignored.
	void Reserve(int32 CharacterCount)
	{
		if (CharacterCount > 0)
		{
			Data.Reserve(CharacterCount + 1);
		}
	}
	void Shrink()
	{
		Data.Shrink();
	}

	// Appending

	FString& Append(const TCHAR* Text, int32 Count);
	FString& Append(const TCHAR* Text)
	{
		return Append(Text, FCString::Strlen(Text));
	}
	// Passes the stored length instead of scanning, so a zero unit inside the text does not cut it
	// short.
	FString& Append(const FString& Text)
	{
		return Append(Text.Data.GetData(), Text.Len());
	}
	FString& Append(FStringView Text)
	{
		return Append(Text.GetData(), Text.Len());
	}
	// Decodes the bytes as UTF-8 into a temporary string first, so the number of units added can
	// be smaller than the number of bytes.
	FString& Append(const ANSICHAR* Text)
	{
		return Append(FString(Text));
	}
	// Char is a copy, so its address stays good even when it came from this string and the array
	// moves while growing.
	FString& AppendChar(TCHAR Char)
	{
		return Append(&Char, 1);
	}
	FString& AppendChars(const TCHAR* Text, int32 Count)
	{
		return Append(Text, Count);
	}
	template <typename... ArgTypes>
	FString& Appendf(const TCHAR* Format, const ArgTypes&... Args)
	{
		// The whole text is formatted into a separate buffer before this string changes, so an
		// argument may point into this string, as in S.Appendf(TEXT("%s"), *S).
		std::u16string Out;
		UE::Core::Private::FormatPrintfTyped(Out, Format, Args...);
		return Append(Out.data(), int32(Out.size()));
	}

	FString& operator+=(const TCHAR* Text)
	{
		return Append(Text);
	}
	FString& operator+=(const FString& Text)
	{
		return Append(Text);
	}
	FString& operator+=(FStringView Text)
	{
		return Append(Text);
	}
	FString& operator+=(TCHAR Char)
	{
		return AppendChar(Char);
	}
	FString& operator+=(ANSICHAR Char)
	{
		// The cast to unsigned char stops sign extension: byte 0xE9 becomes unit 0x00E9, not
		// 0xFFE9. The byte is widened on its own and not decoded as UTF-8, so this suits ASCII
		// characters.
		return AppendChar(TCHAR(static_cast<unsigned char>(Char)));
	}

	// Joins two path pieces with exactly one '/' between them.
	FString& PathAppend(const TCHAR* Text, int32 Count);
	FString& operator/=(const TCHAR* Text)
	{
		return PathAppend(Text, FCString::Strlen(Text));
	}
	FString& operator/=(const FString& Text)
	{
		return PathAppend(*Text, Text.Len());
	}
	FString& operator/=(FStringView Text)
	{
		return PathAppend(Text.GetData(), Text.Len());
	}
	// A is copied and the copy extended, so neither operand changes.
	friend FString operator/(const FString& A, const TCHAR* B)
	{
		return FString(A) /= B;
	}
	friend FString operator/(const FString& A, const FString& B)
	{
		return FString(A) /= B;
	}
	friend FString operator/(const TCHAR* A, const FString& B)
	{
		return FString(A) /= B;
	}

	void InsertAt(int32 Index, TCHAR Char);
	void InsertAt(int32 Index, const FString& Text);
	void RemoveAt(int32 Index, int32 Count = 1);
	bool RemoveFromStart(FStringView Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);
	bool RemoveFromEnd(FStringView Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);

	// Slicing; counts and positions are clamped to the string.

	[[nodiscard]] FString Left(int32 Count) const
	{
		// The view finds the range without allocating, and the explicit constructor then copies it
		// into a string of its own.
		return FString(FStringView(*this).Left(Count));
	}
	[[nodiscard]] FString LeftChop(int32 Count) const
	{
		return FString(FStringView(*this).LeftChop(Count));
	}
	[[nodiscard]] FString Right(int32 Count) const
	{
		return FString(FStringView(*this).Right(Count));
	}
	[[nodiscard]] FString RightChop(int32 Count) const
	{
		return FString(FStringView(*this).RightChop(Count));
	}
	[[nodiscard]] FString Mid(int32 Start, int32 Count = 0x7FFFFFFF) const
	{
		// The view clamps both ends: on "abcdef", Mid(4, 10) gives "ef" and Mid(-1, 3) gives "ab",
		// because the position before the start uses up one of the three.
		return FString(FStringView(*this).Mid(Start, Count));
	}
	// Unlike the view's Inline forms, these build a new string and move it in, so pointers taken
	// from this string earlier must be fetched again.
	void LeftInline(int32 Count)
	{
		*this = Left(Count);
	}
	void LeftChopInline(int32 Count)
	{
		*this = LeftChop(Count);
	}
	void RightInline(int32 Count)
	{
		*this = Right(Count);
	}
	void RightChopInline(int32 Count)
	{
		*this = RightChop(Count);
	}
	void MidInline(int32 Start, int32 Count = 0x7FFFFFFF)
	{
		*this = Mid(Start, Count);
	}

	// Searching. StartPosition INDEX_NONE means the start (or, from the end, the end);
	// from the end, the match must start before StartPosition.

	[[nodiscard]] int32 Find(FStringView SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase, ESearchDir::Type SearchDir = ESearchDir::FromStart,
		int32 StartPosition = INDEX_NONE) const;
	[[nodiscard]] int32 Find(const TCHAR* SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase, ESearchDir::Type SearchDir = ESearchDir::FromStart,
		int32 StartPosition = INDEX_NONE) const
	{
		return Find(FStringView(SubStr), SearchCase, SearchDir, StartPosition);
	}
	[[nodiscard]] int32 Find(const FString& SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase, ESearchDir::Type SearchDir = ESearchDir::FromStart,
		int32 StartPosition = INDEX_NONE) const
	{
		return Find(FStringView(SubStr), SearchCase, SearchDir, StartPosition);
	}
	[[nodiscard]] bool Contains(FStringView SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart) const
	{
		// No StartPosition is passed, so the search covers the whole string.
		return Find(SubStr, SearchCase, SearchDir) != INDEX_NONE;
	}
	[[nodiscard]] bool Contains(const TCHAR* SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart) const
	{
		return Find(FStringView(SubStr), SearchCase, SearchDir) != INDEX_NONE;
	}
	[[nodiscard]] bool Contains(const FString& SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart) const
	{
		return Find(FStringView(SubStr), SearchCase, SearchDir) != INDEX_NONE;
	}
	// Compares the exact unit, while Find ignores case by default. OutIndex is set to INDEX_NONE
	// when the character does not occur.
	bool FindChar(TCHAR Char, int32& OutIndex) const
	{
		return FStringView(*this).FindChar(Char, OutIndex);
	}
	bool FindLastChar(TCHAR Char, int32& OutIndex) const
	{
		return FStringView(*this).FindLastChar(Char, OutIndex);
	}
	// Looks only at the first Count characters, from the back. On "a/b/c" with Count 3 and a test
	// for '/', it starts at index 2 and returns 1, never seeing the slash at 3. A Count of 0 gives
	// INDEX_NONE.
	template <typename PredicateType>
	int32 FindLastCharByPredicate(PredicateType Predicate, int32 Count = 0x7FFFFFFF) const
	{
		for (int32 Index = (Count < Len() ? Count : Len()) - 1; Index >= 0; --Index)
		{
			if (Predicate(Data.GetData()[Index]))
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	[[nodiscard]] bool StartsWith(FStringView Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const
	{
		// An empty prefix is refused here, although the view's StartsWith accepts one. Moving a
		// caller from one type to the other changes the answer for empty text.
		return !Prefix.IsEmpty() && FStringView(*this).StartsWith(Prefix, SearchCase);
	}
	[[nodiscard]] bool StartsWith(const TCHAR* Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const
	{
		return StartsWith(FStringView(Prefix), SearchCase);
	}
	[[nodiscard]] bool StartsWith(const FString& Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const
	{
		return StartsWith(FStringView(Prefix), SearchCase);
	}
	[[nodiscard]] bool EndsWith(FStringView Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const
	{
		// As with StartsWith, an empty suffix gives false here and true on a view.
		return !Suffix.IsEmpty() && FStringView(*this).EndsWith(Suffix, SearchCase);
	}
	[[nodiscard]] bool EndsWith(const TCHAR* Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const
	{
		return EndsWith(FStringView(Suffix), SearchCase);
	}
	[[nodiscard]] bool EndsWith(const FString& Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const
	{
		return EndsWith(FStringView(Suffix), SearchCase);
	}

	// Splits at the first (or last) occurrence of InS; false and outputs untouched when
	// it does not occur.
	bool Split(FStringView InS, FString* LeftS, FString* RightS, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart) const;
	bool Split(const TCHAR* InS, FString* LeftS, FString* RightS, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart) const
	{
		return Split(FStringView(InS), LeftS, RightS, SearchCase, SearchDir);
	}
	bool Split(const FString& InS, FString* LeftS, FString* RightS, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart) const
	{
		return Split(FStringView(InS), LeftS, RightS, SearchCase, SearchDir);
	}

	// Replaces the array's contents with the pieces between delimiters (case-sensitive
	// delimiter match) and returns their count.
	int32 ParseIntoArray(TArray<FString>& OutArray, const TCHAR* Delimiter, bool bCullEmpty = true) const;
	int32 ParseIntoArray(TArray<FString>& OutArray, const TCHAR* const* Delimiters, int32 NumDelimiters, bool bCullEmpty = true) const;
	int32 ParseIntoArrayWS(TArray<FString>& OutArray, const TCHAR* ExtraDelimiter = nullptr, bool bCullEmpty = true) const;
	int32 ParseIntoArrayLines(TArray<FString>& OutArray, bool bCullEmpty = true) const;

	// Replacing

	[[nodiscard]] FString Replace(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	int32 ReplaceInline(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);
	void ReplaceCharInline(TCHAR From, TCHAR To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);
	[[nodiscard]] FString ReplaceCharWithEscapedChar() const;

	// Trimming and case

	void TrimStartInline();
	void TrimEndInline();
	void TrimStartAndEndInline()
	{
		TrimEndInline();
		TrimStartInline();
	}
	// Trims a copy and leaves this string unchanged; the other trimming, case and reversing calls
	// that return a string work the same way.
	[[nodiscard]] FString TrimStart() const&
	{
		FString Result(*this);
		Result.TrimStartInline();
		return Result;
	}
	[[nodiscard]] FString TrimEnd() const&
	{
		FString Result(*this);
		Result.TrimEndInline();
		return Result;
	}
	[[nodiscard]] FString TrimStartAndEnd() const&
	{
		FString Result(*this);
		Result.TrimStartAndEndInline();
		return Result;
	}
	void TrimCharInline(TCHAR Char, bool* bCharRemoved = nullptr);
	void TrimQuotesInline(bool* bQuotesRemoved = nullptr);
	[[nodiscard]] FString TrimQuotes(bool* bQuotesRemoved = nullptr) const
	{
		FString Result(*this);
		Result.TrimQuotesInline(bQuotesRemoved);
		return Result;
	}

	void ToUpperInline();
	void ToLowerInline();
	[[nodiscard]] FString ToUpper() const&
	{
		FString Result(*this);
		Result.ToUpperInline();
		return Result;
	}
	[[nodiscard]] FString ToLower() const&
	{
		FString Result(*this);
		Result.ToLowerInline();
		return Result;
	}

	void ReverseString();
	[[nodiscard]] FString Reverse() const
	{
		FString Result(*this);
		Result.ReverseString();
		return Result;
	}

	[[nodiscard]] FString LeftPad(int32 ChCount) const;
	[[nodiscard]] FString RightPad(int32 ChCount) const;

	// Comparison

	[[nodiscard]] bool Equals(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const
	{
		return FStringView(*this).Equals(FStringView(Other), SearchCase);
	}
	// The sign gives the order by code unit value, not by the rules of any language, and a shorter
	// text sorts before a longer one that begins with it.
	[[nodiscard]] int32 Compare(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const
	{
		return FStringView(*this).Compare(FStringView(Other), SearchCase);
	}

	// GetTypeHash folds case as well, so a hashed container sees "Abc" and "abc" as the same key.
	// Changing one without the other would break lookups.
	friend bool operator==(const FString& A, const FString& B)
	{
		return A.Equals(B, ESearchCase::IgnoreCase);
	}
	friend bool operator==(const FString& A, const TCHAR* B)
	{
		// A null B becomes an empty view, so it equals an empty string.
		return FStringView(A).Equals(FStringView(B), ESearchCase::IgnoreCase);
	}
	friend bool operator==(const FString& A, FStringView B)
	{
		return FStringView(A).Equals(B, ESearchCase::IgnoreCase);
	}
	friend bool operator<(const FString& A, const FString& B)
	{
		return A.Compare(B, ESearchCase::IgnoreCase) < 0;
	}
	friend bool operator<(const FString& A, const TCHAR* B)
	{
		return FStringView(A).Compare(FStringView(B), ESearchCase::IgnoreCase) < 0;
	}
	friend bool operator<(const TCHAR* A, const FString& B)
	{
		return FStringView(A).Compare(FStringView(B), ESearchCase::IgnoreCase) < 0;
	}
	// The remaining orderings are all written in terms of <, so they cannot disagree with it about
	// case.
	friend bool operator>(const FString& A, const FString& B)
	{
		return B < A;
	}
	friend bool operator<=(const FString& A, const FString& B)
	{
		return !(B < A);
	}
	friend bool operator>=(const FString& A, const FString& B)
	{
		return !(A < B);
	}

	// Concatenation

	friend FString operator+(const FString& A, const FString& B)
	{
		// An empty operand passes its bare array pointer along with length 0, so Concat has to go
		// by the lengths and not look for a terminator.
		return Concat(A.Data.GetData(), A.Len(), B.Data.GetData(), B.Len());
	}
	// A temporary on the left is extended in place and moved out. In A + B + C only the first +
	// builds a new string; the second appends to that result.
	friend FString operator+(FString&& A, const FString& B)
	{
		return MoveTemp(A.Append(B));
	}
	friend FString operator+(const FString& A, const TCHAR* B)
	{
		return Concat(A.Data.GetData(), A.Len(), B, FCString::Strlen(B));
	}
	friend FString operator+(FString&& A, const TCHAR* B)
	{
		return MoveTemp(A.Append(B));
	}
	friend FString operator+(const TCHAR* A, const FString& B)
	{
		return Concat(A, FCString::Strlen(A), B.Data.GetData(), B.Len());
	}
	friend FString operator+(const FString& A, FStringView B)
	{
		return Concat(A.Data.GetData(), A.Len(), B.GetData(), B.Len());
	}
	friend FString operator+(FStringView A, const FString& B)
	{
		return Concat(A.GetData(), A.Len(), B.Data.GetData(), B.Len());
	}
	friend FString operator+(const FString& A, TCHAR B)
	{
		// B is a parameter with its own storage, so its address serves as a run of one character.
		return Concat(A.Data.GetData(), A.Len(), &B, 1);
	}
	friend FString operator+(FString&& A, TCHAR B)
	{
		return MoveTemp(A.AppendChar(B));
	}

	// Construction helpers

	template <typename... ArgTypes>
	[[nodiscard]] static FString Printf(const TCHAR* Format, const ArgTypes&... Args)
	{
		FString Result;
		Result.Appendf(Format, Args...);
		return Result;
	}
	[[nodiscard]] static FString FromInt(int32 Value);
	// Fixed notation with at most six fractional digits and at least MinFractionalDigits
	// ("1.0", "0.1", "-2.5"; with 0, "3").
	[[nodiscard]] static FString SanitizeFloat(double Value, int32 MinFractionalDigits = 1);
	[[nodiscard]] static FString Chr(TCHAR Char);
	[[nodiscard]] static FString ChrN(int32 Count, TCHAR Char);

	// Elements and separator can be of any type that operator+= accepts. An empty range gives an
	// empty string, and a single element gets no separator.
	template <typename RangeType, typename SeparatorType>
	[[nodiscard]] static FString Join(const RangeType& Range, const SeparatorType& Separator)
	{
		FString Result;
		// A flag is used because an empty Result does not mean that nothing was joined: "" and "b"
		// with "," must give ",b", not "b".
		bool bFirst = true;
		for (const auto& Element : Range)
		{
			if (!bFirst)
			{
				Result += Separator;
			}
			Result += Element;
			bFirst = false;
		}
		return Result;
	}
	// Projection runs once for each element, in order, and must return something operator+=
	// accepts.
	template <typename RangeType, typename ProjectionType>
	[[nodiscard]] static FString JoinBy(const RangeType& Range, const TCHAR* Separator, ProjectionType Projection)
	{
		FString Result;
		bool bFirst = true;
		for (const auto& Element : Range)
		{
			if (!bFirst)
			{
				Result += Separator;
			}
			Result += Projection(Element);
			bFirst = false;
		}
		return Result;
	}

	[[nodiscard]] bool IsNumeric() const
	{
		// Emptiness is decided here, so an empty string is never numeric, whatever the C string
		// test would say.
		return !IsEmpty() && FCString::IsNumeric(**this);
	}
	[[nodiscard]] bool ToBool() const
	{
		return FCString::ToBool(**this);
	}

	// These friends are what let an FString convert to a view. They hand out the array pointer as
	// it is, so code that needs a terminated string for empty text too must use operator* instead.
	friend FORCEINLINE const TCHAR* GetData(const FString& String)
	{
		return String.Data.GetData();
	}
	friend FORCEINLINE TCHAR* GetData(FString& String)
	{
		return String.Data.GetData();
	}
	// Leaves out the terminator, so a view made from a string covers only its text.
	friend FORCEINLINE int32 GetNum(const FString& String)
	{
		return String.Len();
	}

private:
	// Count is in code units and leaves out the terminator.
	void AssignRange(const TCHAR* Source, int32 Count);
	static FString Concat(const TCHAR* A, int32 LenA, const TCHAR* B, int32 LenB);

	// Num() is either 0 or the length plus one; Len, IsEmpty and operator* all rely on it.
	DataType Data;
};

// An FString is its array, which holds only a heap pointer and counts.
template <>
struct TIsBitwiseRelocatable<FString>
{
	// Lets containers move strings by copying their bytes. It holds only as long as the class
	// keeps no pointer into itself.
	static constexpr bool Value = true;
};
template <>
struct TIsZeroConstructType<FString>
{
	// Promises that zeroed memory is a valid empty string, so a new member with a non-zero default
	// would break it.
	static constexpr bool Value = true;
};

[[nodiscard]] inline uint32 GetTypeHash(const FString& String)
{
	// Uses the same function as the view's hash, so a string and a view of the same text give the
	// same value.
	return UE::Core::Private::HashStringIgnoreCase(*String, String.Len());
}

// Lex: text of values and values of text, for templates that handle any value type.

[[nodiscard]] inline FString LexToString(const FString& Value)
{
	return Value;
}
// Passes a temporary's buffer on instead of copying the text.
[[nodiscard]] inline FString LexToString(FString&& Value)
{
	return MoveTemp(Value);
}
[[nodiscard]] inline FString LexToString(const TCHAR* Value)
{
	return FString(Value);
}
// The integer template below excludes bool, so a flag is written as a word and not as 1 or 0.
[[nodiscard]] inline FString LexToString(bool Value)
{
	return Value ? FString(TEXT("true")) : FString(TEXT("false"));
}
template <typename T>
	requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
[[nodiscard]] FString LexToString(T Value)
{
	// Widening to 64 bits of the same signedness lets one format serve all widths, and keeps the
	// largest uint64 from printing as -1. Character types count as integers here, so TEXT('A')
	// gives "65".
	if constexpr (std::is_signed_v<T>)
	{
		return FString::Printf(TEXT("%lld"), static_cast<long long>(Value));
	}
	else
	{
		return FString::Printf(TEXT("%llu"), static_cast<unsigned long long>(Value));
	}
}
[[nodiscard]] inline FString LexToString(float Value)
{
	// By printf rules %f writes six fractional digits: 0.1 gives "0.100000" and 1e-7 gives
	// "0.000000". Use LexToSanitizedString when the value must survive being read back.
	return FString::Printf(TEXT("%f"), Value);
}
[[nodiscard]] inline FString LexToString(double Value)
{
	return FString::Printf(TEXT("%f"), Value);
}
// The shortest text that reads back to the same value, always with a decimal point or an
// exponent ("1.5", "1.0", "0.1", "1e-07", "-0.0"). Infinities and NaN are "inf", "-inf" and
// "nan": the words LexTryParseString and the property text import read back.
[[nodiscard]] FString LexToSanitizedString(float Value);
[[nodiscard]] FString LexToSanitizedString(double Value);

// Parses at 64 bits and then narrows, so a number too large for T keeps only its low bits: "300"
// read into a uint8 gives 300 - 256 = 44. LexTryParseString reports such a misfit instead.
template <typename T>
	requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
void LexFromString(T& OutValue, const TCHAR* Buffer)
{
	if constexpr (std::is_signed_v<T>)
	{
		OutValue = static_cast<T>(FCString::Atoi64(Buffer));
	}
	else
	{
		OutValue = static_cast<T>(FCString::Strtoui64(Buffer, nullptr, 10));
	}
}
inline void LexFromString(bool& OutValue, const TCHAR* Buffer)
{
	OutValue = FCString::ToBool(Buffer);
}
inline void LexFromString(float& OutValue, const TCHAR* Buffer)
{
	OutValue = FCString::Atof(Buffer);
}
inline void LexFromString(double& OutValue, const TCHAR* Buffer)
{
	OutValue = FCString::Atod(Buffer);
}
// Takes the whole text as it stands, with no trimming or unquoting.
inline void LexFromString(FString& OutValue, const TCHAR* Buffer)
{
	OutValue = Buffer;
}

// True only when the whole text (after leading white space) is a number of the type
// that fits it; OutValue is left unchanged otherwise.
bool LexTryParseString(int32& OutValue, const TCHAR* Buffer);
bool LexTryParseString(int64& OutValue, const TCHAR* Buffer);
bool LexTryParseString(uint32& OutValue, const TCHAR* Buffer);
bool LexTryParseString(uint64& OutValue, const TCHAR* Buffer);
bool LexTryParseString(float& OutValue, const TCHAR* Buffer);
bool LexTryParseString(double& OutValue, const TCHAR* Buffer);
bool LexTryParseString(bool& OutValue, const TCHAR* Buffer);

// Case-insensitive ordering for sorting strings, as the engine's predicate.
struct FStringCaseInsensitiveLess
{
	// The same order as operator<. Strings that differ only in case are equivalent, so a sort that
	// is not stable may leave them in either order.
	bool operator()(const FString& A, const FString& B) const
	{
		return A.Compare(B, ESearchCase::IgnoreCase) < 0;
	}
};
