/*
 * Holds an enumeration's table of names and values and translates between names, values and text.
 * SetEnums fills the table and derives from it the name texts, the offsets of the short names, two
 * sorted lower-case indices and one entry of metadata per name. Text searches read those derived
 * tables, so they answer correctly only after SetEnums has run, and the tables must change
 * together with Names. Lookups by value scan Names in order, so the first of several equal values
 * wins. ExportValueText and ImportValueText build on these lookups to write and read values as
 * text.
 */
#include "UObject/Class.h"

#include "UObject/ReflectionBuilders.h"

#include <algorithm>

IMPLEMENT_INTRINSIC_CLASS(UEnum, CLASS_None)

namespace
{
	// "EFoo::Bar" -> "Bar"; plain names stay.
	FString ShortName(FName Name)
	{
		const FString Text = Name.ToString();
		const int32 Colons = Text.Find(TEXT("::"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
		return Colons == INDEX_NONE ? Text : Text.Mid(Colons + 2);
	}
}

FString UEnum::GenerateEnumPrefix() const
{
	return GetName();
}

bool UEnum::SetEnums(TArray<TPair<FName, int64>>& InNames, ECppForm InCppForm, EEnumFlags InFlags, bool bAddMaxKeyIfMissing)
{
	// The table is copied, so a generated maximum entry is added here and not to the caller's
	// array. Flags must be set before the self-check at the end, because ImportValueText reads
	// them.
	Names = InNames;
	CppForm = InCppForm;
	EnumFlags = InFlags;
	if (bAddMaxKeyIfMissing && !ContainsExistingMax())
	{
		int64 MaxValue = 0;
		for (const TPair<FName, int64>& Entry : Names)
		{
			MaxValue = FMath::Max(MaxValue, Entry.Value);
		}
		// The generated entry follows the largest value (a plain enumeration without any
		// values still gets one, at 0).
		const int64 MaxEntryValue = Names.IsEmpty() ? 0 : MaxValue + 1;
		const FString Prefix = GenerateEnumPrefix();
		// With the prefix above, a regular EFoo gets "EFoo_MAX", and the other forms get
		// "EFoo::EFoo_MAX".
		const FString MaxName = CppForm == ECppForm::Regular ? Prefix + TEXT("_MAX") : GetName() + TEXT("::") + Prefix + TEXT("_MAX");
		Names.Add(TPair<FName, int64>(FName(*MaxName), MaxEntryValue));
	}
	// Done after the maximum entry is added, so metadata, texts and offsets have the same indices
	// as Names.
	EntryMetaData.SetNum(Names.Num());
	NameTexts.Reset(Names.Num());
	ShortNameStarts.Reset(Names.Num());
	for (const TPair<FName, int64>& Entry : Names)
	{
		FString Text = Entry.Key.ToString();
		const int32 Colons = Text.Find(TEXT("::"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
		// Offset of the short name within the full text: "EFoo::Bar" has its colons at 4, so "Bar"
		// starts at 6. A plain name starts at 0.
		ShortNameStarts.Add(Colons == INDEX_NONE ? 0 : Colons + 2);
		NameTexts.Add(MoveTemp(Text));
	}
	// Builds pairs of lower-case text and enumerator index, sorted by text for the binary search
	// in GetIndexByNameString.
	const auto BuildIndex = [this](TArray<TPair<FString, int32>>& Out, const bool bShort)
	{
		Out.Reset(NameTexts.Num());
		for (int32 Index = 0; Index < NameTexts.Num(); ++Index)
		{
			Out.Add(TPair<FString, int32>(FString(FStringView(NameTexts[Index]).RightChop(bShort ? ShortNameStarts[Index] : 0)).ToLower(), Index));
		}
		// The sort must be stable: equal texts stay in index order, which lets the pass below keep
		// the lowest index. The case-sensitive comparison must also match the one used by the
		// binary search.
		Out.StableSort([](const TPair<FString, int32>& A, const TPair<FString, int32>& B) { return A.Key.Compare(B.Key, ESearchCase::CaseSensitive) < 0; });
		// Equal texts: the first index is the one a search in order finds.
		TArray<TPair<FString, int32>> Unique;
		for (TPair<FString, int32>& Entry : Out)
		{
			if (Unique.IsEmpty() || !Unique.Last().Key.Equals(Entry.Key, ESearchCase::CaseSensitive))
			{
				Unique.Add(MoveTemp(Entry));
			}
		}
		Out = MoveTemp(Unique);
	};
	BuildIndex(LowerNameIndices, false);
	BuildIndex(LowerShortNameIndices, true);
	// Text equal to a name but for case is the same name, and the text search ignores case, so
	// an enumerator its own text finds is found by any text of its name.
	bNamesFindThemselves = true;
	for (int32 Index = 0; Index < NameTexts.Num() && bNamesFindThemselves; ++Index)
	{
		int64 Value = 0;
		// Needs the indices built above, since both calls search them. A name can fail the test:
		// with "EFoo::Bar" at 0 and a plain "Bar" at 1, the text "Bar" finds 0. One failure clears
		// the flag for the whole enumeration.
		bNamesFindThemselves = ImportValueText(NameTexts[Index], Value) && Value == Names[Index].Value && GetIndexByNameString(NameTexts[Index]) == Index;
	}
	return true;
}

// Compares names without turning them into text. It answers only when the self-check in SetEnums
// passed, so INDEX_NONE can also mean that the text search has to decide.
int32 UEnum::GetIndexByExactName(const FName InName) const
{
	if (!bNamesFindThemselves || InName.IsNone())
	{
		return INDEX_NONE;
	}
	for (int32 Index = 0; Index < Names.Num(); ++Index)
	{
		if (Names[Index].Key == InName)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

// Looks at short names only, so both "EFoo::MAX" and "EFoo_MAX" stop SetEnums from generating an
// entry. The suffix test is case sensitive: "EFoo_Max" does not count.
bool UEnum::ContainsExistingMax() const
{
	for (const TPair<FName, int64>& Entry : Names)
	{
		if (ShortName(Entry.Key).EndsWith(TEXT("_MAX"), ESearchCase::CaseSensitive) || ShortName(Entry.Key) == TEXT("MAX"))
		{
			return true;
		}
	}
	return false;
}

FName UEnum::GetNameByIndex(int32 Index) const
{
	return Names.IsValidIndex(Index) ? Names[Index].Key : FName();
}

FName UEnum::GetNameByValue(int64 InValue) const
{
	return GetNameByIndex(GetIndexByValue(InValue));
}

FString UEnum::GetNameStringByIndex(int32 Index) const
{
	return Names.IsValidIndex(Index) ? ShortName(Names[Index].Key) : FString();
}

FString UEnum::GetNameStringByValue(int64 InValue) const
{
	return GetNameStringByIndex(GetIndexByValue(InValue));
}

// An invalid index yields -1, which may also be a real enumerator value. Check the index first
// where the difference matters.
int64 UEnum::GetValueByIndex(int32 Index) const
{
	return Names.IsValidIndex(Index) ? Names[Index].Value : int64(INDEX_NONE);
}

int32 UEnum::GetIndexByValue(int64 InValue) const
{
	for (int32 Index = 0; Index < Names.Num(); ++Index)
	{
		if (Names[Index].Value == InValue)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

int32 UEnum::GetIndexByName(FName InName, EGetByNameFlags Flags) const
{
	return GetIndexByNameString(InName.ToString(), Flags);
}

int32 UEnum::GetIndexByNameString(const FString& SearchString, EGetByNameFlags Flags) const
{
	const ESearchCase::Type Case = EnumHasAnyFlags(Flags, EGetByNameFlags::CaseSensitive) ? ESearchCase::CaseSensitive : ESearchCase::IgnoreCase;
	const FStringView Search(SearchString);
	bool bQualified = false;
	for (int32 Index = 0; Index + 1 < Search.Len() && !bQualified; ++Index)
	{
		// Only an unqualified search may match short names directly; one containing "::" has to
		// match the full name first.
		bQualified = Search[Index] == TEXT(':') && Search[Index + 1] == TEXT(':');
	}
	// The first enumerator whose full name, or short name for an unqualified search, matches.
	constexpr int32 MaxIndexedLen = 128;
	// Searches that ignore case and fit the stack buffer use the sorted indices without
	// allocating. Longer or case-sensitive ones take the linear scan below, which must give the
	// same order of preference.
	if (Case == ESearchCase::IgnoreCase && Search.Len() <= MaxIndexedLen)
	{
		TCHAR Lower[MaxIndexedLen];
		for (int32 Index = 0; Index < Search.Len(); ++Index)
		{
			Lower[Index] = FChar::ToLower(Search[Index]);
		}
		const FStringView Key(Lower, Search.Len());
		const auto Find = [&Key](const TArray<TPair<FString, int32>>& Sorted)
		{
			const TPair<FString, int32>* const End = Sorted.GetData() + Sorted.Num();
			const TPair<FString, int32>* const Found = std::lower_bound(Sorted.GetData(), End, Key, [](const TPair<FString, int32>& Entry, const FStringView Text)
			{
				return FStringView(Entry.Key).Compare(Text, ESearchCase::CaseSensitive) < 0;
			});
			return Found != End && FStringView(Found->Key).Equals(Key, ESearchCase::CaseSensitive) ? Found->Value : int32(INDEX_NONE);
		};
		const int32 FullIndex = Find(LowerNameIndices);
		const int32 ShortIndex = bQualified ? int32(INDEX_NONE) : Find(LowerShortNameIndices);
		// The lower index wins, as in a scan that tests the full and short name of each entry in
		// turn.
		const int32 Found = FullIndex == INDEX_NONE ? ShortIndex : (ShortIndex == INDEX_NONE ? FullIndex : FMath::Min(FullIndex, ShortIndex));
		if (Found != INDEX_NONE)
		{
			return Found;
		}
	}
	else
	{
		for (int32 Index = 0; Index < NameTexts.Num(); ++Index)
		{
			const FStringView Full(NameTexts[Index]);
			if (Full.Equals(Search, Case) || (!bQualified && Full.RightChop(ShortNameStarts[Index]).Equals(Search, Case)))
			{
				return Index;
			}
		}
	}
	// "EOther::Bar" from a renamed enumeration still finds Bar.
	if (bQualified)
	{
		const FString Short = ShortName(FName(*SearchString));
		for (int32 Index = 0; Index < NameTexts.Num(); ++Index)
		{
			if (FStringView(NameTexts[Index]).RightChop(ShortNameStarts[Index]).Equals(Short, Case))
			{
				return Index;
			}
		}
	}
	return INDEX_NONE;
}

int64 UEnum::GetValueByName(FName InName, EGetByNameFlags Flags) const
{
	return GetValueByIndex(GetIndexByName(InName, Flags));
}

int64 UEnum::GetValueByNameString(const FString& SearchString, EGetByNameFlags Flags) const
{
	return GetValueByIndex(GetIndexByNameString(SearchString, Flags));
}

bool UEnum::IsValidEnumValue(int64 InValue) const
{
	return GetIndexByValue(InValue) != INDEX_NONE;
}

bool UEnum::IsValidEnumName(FName InName) const
{
	return GetIndexByName(InName) != INDEX_NONE;
}

// Starts from the first value rather than 0, so -5 and -3 give -3. A generated maximum entry is
// part of Names and counts too.
int64 UEnum::GetMaxEnumValue() const
{
	if (Names.IsEmpty())
	{
		return 0;
	}
	int64 MaxValue = Names[0].Value;
	for (const TPair<FName, int64>& Entry : Names)
	{
		MaxValue = FMath::Max(MaxValue, Entry.Value);
	}
	return MaxValue;
}

// A "DisplayName" in the entry's metadata takes precedence over the short name. An invalid index
// ends up as empty text.
FText UEnum::GetDisplayNameTextByIndex(int32 Index) const
{
	if (EntryMetaData.IsValidIndex(Index))
	{
		if (const FString* DisplayName = EntryMetaData[Index].Find(FName(TEXT("DisplayName"))))
		{
			return FText::FromString(*DisplayName);
		}
	}
	return FText::FromString(GetNameStringByIndex(Index));
}

FText UEnum::GetDisplayNameTextByValue(int64 InValue) const
{
	return GetDisplayNameTextByIndex(GetIndexByValue(InValue));
}

// INDEX_NONE addresses the metadata of the enumeration itself, other indices that of one entry. An
// index out of range reads as an empty string.
FString UEnum::GetMetaData(const TCHAR* Key, int32 NameIndex) const
{
	if (NameIndex == INDEX_NONE)
	{
		return MetaDataMap.Get(FName(Key));
	}
	return EntryMetaData.IsValidIndex(NameIndex) ? EntryMetaData[NameIndex].Get(FName(Key)) : FString();
}

bool UEnum::HasMetaData(const TCHAR* Key, int32 NameIndex) const
{
	if (NameIndex == INDEX_NONE)
	{
		return MetaDataMap.Has(FName(Key));
	}
	return EntryMetaData.IsValidIndex(NameIndex) && EntryMetaData[NameIndex].Has(FName(Key));
}

// Uses the same addressing as GetMetaData; an index that is out of range is ignored.
void UEnum::SetMetaData(const TCHAR* Key, const TCHAR* InValue, int32 NameIndex)
{
	if (NameIndex == INDEX_NONE)
	{
		MetaDataMap.Set(FName(Key), FString(InValue));
	}
	else if (EntryMetaData.IsValidIndex(NameIndex))
	{
		EntryMetaData[NameIndex].Set(FName(Key), FString(InValue));
	}
}

FString UEnum::ExportValueText(int64 Value) const
{
	if (HasAnyEnumFlags(EEnumFlags::Flags))
	{
		// The last entry is not accepted as an exact match. With A=1, B=2, C=4 and a generated
		// maximum of 5, the value 5 is written as "A | C" and not as the maximum.
		if (const int32 Exact = GetIndexByValue(Value); Exact != INDEX_NONE && Exact != Names.Num() - 1)
		{
			return GetNameStringByIndex(Exact);
		}
		FString Result;
		int64 Remaining = Value;
		for (int32 Index = 0; Index < Names.Num() - 1; ++Index)
		{
			const int64 Bit = Names[Index].Value;
			// Bit & (Bit - 1) is zero only for a single bit, so a combined entry such as 6 (6 & 5
			// = 4) is skipped. Clearing the bit afterwards keeps a second name for it from being
			// written.
			if (Bit != 0 && (Bit & (Bit - 1)) == 0 && (Remaining & Bit) == Bit)
			{
				Result += (Result.IsEmpty() ? TEXT("") : TEXT(" | ")) + GetNameStringByIndex(Index);
				Remaining &= ~Bit;
			}
		}
		if (Remaining != 0)
		{
			// Bits without a name are kept as a number: 9 becomes "A | 8" when only A=1 matches.
			Result += (Result.IsEmpty() ? TEXT("") : TEXT(" | ")) + FString::Printf(TEXT("%lld"), (long long)Remaining);
		}
		return Result.IsEmpty() ? FString(TEXT("0")) : Result;
	}
	const int32 Index = GetIndexByValue(Value);
	return Index == INDEX_NONE ? FString::Printf(TEXT("%lld"), (long long)Value) : GetNameStringByIndex(Index);
}

// Reads an enumerator name, a number or, for flags, a list separated by "|". OutValue is left
// untouched when the text is refused.
bool UEnum::ImportValueText(const FString& InText, int64& OutValue) const
{
	// Stored values are nearly always a bare enumerator name: only padded text is copied.
	FString Trimmed;
	const bool bPadded = !InText.IsEmpty() && (FChar::IsWhitespace(InText[0]) || FChar::IsWhitespace(InText[InText.Len() - 1]));
	if (bPadded)
	{
		Trimmed = InText;
		Trimmed.TrimStartAndEndInline();
	}
	const FString& Text = bPadded ? Trimmed : InText;
	if (Text.IsEmpty())
	{
		return false;
	}
	auto ParseOne = [this](const FString& Part, int64& OutPart)
	{
		// Reads the first character, so callers must pass a non-empty part. A leading digit or
		// minus sign makes it a number, before any name is tried.
		if ((Part[0] >= TEXT('0') && Part[0] <= TEXT('9')) || Part[0] == TEXT('-'))
		{
			OutPart = FCString::Atoi64(*Part);
			return true;
		}
		const int32 Index = GetIndexByNameString(Part);
		if (Index == INDEX_NONE)
		{
			return false;
		}
		OutPart = GetValueByIndex(Index);
		return true;
	};
	if (HasAnyEnumFlags(EEnumFlags::Flags) && Text.Contains(TEXT("|")))
	{
		TArray<FString> Parts;
		Text.ParseIntoArray(Parts, TEXT("|"), true);
		int64 Value = 0;
		for (FString& Part : Parts)
		{
			// ParseIntoArray drops empty pieces, but a piece of only spaces becomes empty here and
			// fails the whole text. "A | C" with values 1 and 4 gives 5.
			Part.TrimStartAndEndInline();
			int64 PartValue = 0;
			if (Part.IsEmpty() || !ParseOne(Part, PartValue))
			{
				return false;
			}
			Value |= PartValue;
		}
		OutValue = Value;
		return true;
	}
	return ParseOne(Text, OutValue);
}
