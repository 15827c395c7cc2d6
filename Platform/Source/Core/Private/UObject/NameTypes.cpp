/*
 * Interns names: each distinct text, ignoring case, is stored once in a shared table, and a name
 * refers to it by index plus a number. Construction goes through Init, which may split a suffix
 * such as "_12" off the text before finding or adding the rest. Printing reads the text back and
 * formats the number behind it, so names that differ only in that suffix share one entry. The
 * table does its own locking.
 */
#include "UObject/NameTypes.h"

#include "Logging/LogMacros.h"
#include "Misc/StringBuilder.h"

#include <deque>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

DEFINE_LOG_CATEGORY_STATIC(LogName, Log, All);

namespace
{
	// The table is keyed by the first spelling seen, compared and hashed without regard
	// to case, so lookups need no lower-cased copy.
	struct FIgnoreCaseHash
	{
		using is_transparent = void;
		// Must agree with FIgnoreCaseEqual: spellings that compare equal have to hash alike, or
		// one name would get two entries.
		SIZE_T operator()(std::u16string_view Key) const
		{
			return UE::Core::Private::HashStringIgnoreCase(Key.data(), int32(Key.size()));
		}
	};

	struct FIgnoreCaseEqual
	{
		using is_transparent = void;
		bool operator()(std::u16string_view A, std::u16string_view B) const
		{
			return FStringView(A.data(), int32(A.size())).Equals(FStringView(B.data(), int32(B.size())), ESearchCase::IgnoreCase);
		}
	};

	// Entries are never removed, so indices stay valid for the life of the process and
	// readers only need the lock while they look at the table.
	class FNameTable
	{
	public:
		static FNameTable& Get()
		{
			// Built on first use: names are made during static initialisation.
			static FNameTable* Table = new FNameTable();
			return *Table;
		}

		// Returns 0 when FNAME_Find misses, which is also the index of "None"; the caller has to
		// tell the two apart.
		uint32 FindOrAdd(FStringView Text, EFindName FindType)
		{
			const std::u16string_view Key(Text.GetData(), SIZE_T(Text.Len()));
			{
				std::shared_lock Lock(Mutex);
				const auto Found = Index.find(Key);
				if (Found != Index.end())
				{
					return Found->second;
				}
			}
			if (FindType == FNAME_Find)
			{
				return 0;
			}
			std::unique_lock Lock(Mutex);
			// The shared lock was dropped before this one was taken, so another thread may have
			// added the name in between.
			const auto Found = Index.find(Key);
			if (Found != Index.end())
			{
				return Found->second;
			}
			// The index is the position the entry is about to take in Entries, so both containers
			// must grow under the same exclusive lock.
			const uint32 NewIndex = uint32(Entries.size());
			const auto Inserted = Index.emplace(std::u16string(Key), NewIndex).first;
			// Map nodes never move, so the entry can point at the stored key.
			Entries.push_back(&Inserted->first);
			return NewIndex;
		}

		// Function runs with the shared lock held, so it must not call back into the table: adding
		// a name from there would wait on its own lock. An index out of range reads as entry 0,
		// "None".
		template <typename FunctionType>
		auto Read(uint32 EntryIndex, FunctionType&& Function) const
		{
			std::shared_lock Lock(Mutex);
			const std::u16string& Entry = *(EntryIndex < Entries.size() ? Entries[EntryIndex] : Entries[0]);
			return Function(FStringView(Entry.data(), int32(Entry.size())));
		}

		int32 Num() const
		{
			std::shared_lock Lock(Mutex);
			return int32(Entries.size());
		}

	private:
		FNameTable()
		{
			// "None" has to be the first entry, since index 0 also stands for a failed find and is
			// the fallback in Read.
			const auto Inserted = Index.emplace(std::u16string(u"None"), 0u).first;
			Entries.push_back(&Inserted->first);
		}

		mutable std::shared_mutex Mutex;
		std::deque<const std::u16string*> Entries;
		std::unordered_map<std::u16string, uint32, FIgnoreCaseHash, FIgnoreCaseEqual> Index;
	};
}

// "Foo_12" gives base "Foo" and stored number 13; "Foo12", "_12" and "Foo_012" are not split. The
// outputs are written only on success, which operator== relies on.
bool FName::SplitNameWithCheck(FStringView Name, FStringView& OutBase, int32& OutNumber)
{
	int32 NumDigits = 0;
	while (NumDigits < Name.Len() && FChar::IsDigit(Name[Name.Len() - 1 - NumDigits]))
	{
		++NumDigits;
	}
	// For "Foo_12" this is 6 - 1 - 2 = 3. An index below 1 would leave an empty base.
	const int32 UnderscoreIndex = Name.Len() - 1 - NumDigits;
	if (NumDigits == 0 || UnderscoreIndex < 1 || Name[UnderscoreIndex] != TEXT('_'))
	{
		return false;
	}
	const FStringView Digits = Name.Right(NumDigits);
	// A leading zero would be lost when the number is printed again, turning "Foo_01" into
	// "Foo_1". Ten digits at most keep the sum below well within int64.
	if ((NumDigits > 1 && Digits[0] == TEXT('0')) || NumDigits > 10)
	{
		return false;
	}
	int64 Value = 0;
	for (const TCHAR Digit : Digits)
	{
		Value = Value * 10 + (Digit - TEXT('0'));
	}
	// The stored number is one above the suffix and must stay a positive int32.
	if (Value >= 0x7FFFFFFF)
	{
		return false;
	}
	OutBase = Name.Left(UnderscoreIndex);
	OutNumber = NAME_EXTERNAL_TO_INTERNAL(int32(Value));
	return true;
}

void FName::Init(FStringView Name, int32 InNumber, EFindName FindType, bool bSplitNumber)
{
	// Set to None first, so that each early return leaves a valid name.
	ComparisonIndex = FNameEntryId();
	Number = NAME_NO_NUMBER_INTERNAL;
	// Measured before the split, so the suffix counts towards the limit.
	if (Name.Len() >= NAME_SIZE)
	{
		UE_LOG(LogName, Error, TEXT("Name of %d characters is longer than the limit of %d; using None instead."), Name.Len(), NAME_SIZE - 1);
		return;
	}
	if (Name.IsEmpty())
	{
		return;
	}
	if (bSplitNumber)
	{
		FStringView Base;
		int32 SplitNumber = NAME_NO_NUMBER_INTERNAL;
		if (SplitNameWithCheck(Name, Base, SplitNumber))
		{
			Name = Base;
			InNumber = SplitNumber;
		}
	}
	const uint32 EntryIndex = FNameTable::Get().FindOrAdd(Name, FindType);
	// Index 0 is either a miss or a real "None". A miss stays plain None, while "None_5" goes on
	// and keeps its number, 6.
	if (EntryIndex == 0 && FindType == FNAME_Find && !Name.Equals(TEXTVIEW("None"), ESearchCase::IgnoreCase))
	{
		return;
	}
	ComparisonIndex = FNameEntryId::FromUnstableInt(EntryIndex);
	Number = uint32(InNumber);
}

FName::FName(const TCHAR* Name, EFindName FindType)
{
	Init(FStringView(Name), NAME_NO_NUMBER_INTERNAL, FindType, true);
}

FName::FName(const ANSICHAR* Name, EFindName FindType)
{
	// Init works on a view into this string, so it needs a named local that outlives the call.
	const FString Converted(Name);
	Init(FStringView(Converted), NAME_NO_NUMBER_INTERNAL, FindType, true);
}

FName::FName(FStringView Name, EFindName FindType)
{
	Init(Name, NAME_NO_NUMBER_INTERNAL, FindType, true);
}

FName::FName(FAnsiStringView Name, EFindName FindType)
{
	const FString Converted(Name);
	Init(FStringView(Converted), NAME_NO_NUMBER_INTERNAL, FindType, true);
}

FName::FName(const TCHAR* Name, int32 InNumber, EFindName FindType)
{
	// The number is taken in its stored form, one above the printed suffix, and digits at the end
	// of the text stay part of the text.
	Init(FStringView(Name), InNumber, FindType, false);
}

FName::FName(FStringView Name, int32 InNumber, EFindName FindType)
{
	Init(Name, InNumber, FindType, false);
}

FString FName::GetPlainNameString() const
{
	return FNameTable::Get().Read(ComparisonIndex.ToUnstableInt(), [](FStringView Text) { return FString(Text); });
}

int32 FName::GetPlainNameString(TCHAR* Buffer, int32 BufferSize) const
{
	// Returns the characters written without the terminator. Long text is cut: "Texture" in a
	// buffer of 4 becomes "Tex" and returns 3. A size of 0 or less writes nothing.
	return FNameTable::Get().Read(ComparisonIndex.ToUnstableInt(),
		[Buffer, BufferSize](FStringView Text)
		{
			if (BufferSize <= 0)
			{
				return 0;
			}
			const int32 Count = Text.Len() < BufferSize - 1 ? Text.Len() : BufferSize - 1;
			for (int32 Index = 0; Index < Count; ++Index)
			{
				Buffer[Index] = Text[Index];
			}
			Buffer[Count] = 0;
			return Count;
		});
}

namespace
{
	// "_N" of a name's number, written by hand: names are turned into text on every save of a
	// name, and builders are used where a formatted temporary would cost. Widened before the
	// stored offset is taken off, so every stored number prints a defined value.
	int32 FormatNameNumber(const uint32 Number, TCHAR (&Out)[16])
	{
		// Filled from the end backwards; the text runs from the returned index to the end, with no
		// terminator. Stored 13 puts "_12" at 13 to 15 and returns 13. The longest result,
		// "_-2147483649", takes 12 of the 16 places.
		int32 First = UE_ARRAY_COUNT(Out);
		const int64 Value = int64(int32(Number)) - 1;
		uint64 Magnitude = Value < 0 ? uint64(-Value) : uint64(Value);
		// Runs at least once, so that stored number 1 prints "_0".
		do
		{
			Out[--First] = TCHAR('0' + Magnitude % 10);
			Magnitude /= 10;
		} while (Magnitude != 0);
		if (Value < 0)
		{
			Out[--First] = TEXT('-');
		}
		Out[--First] = TEXT('_');
		return First;
	}
}

void FName::AppendString(FString& Out) const
{
	FNameTable::Get().Read(ComparisonIndex.ToUnstableInt(), [&Out](FStringView Text) { Out.Append(Text); });
	if (Number != NAME_NO_NUMBER_INTERNAL)
	{
		TCHAR Digits[16];
		const int32 First = FormatNameNumber(uint32(Number), Digits);
		Out.Append(Digits + First, UE_ARRAY_COUNT(Digits) - First);
	}
}

void FName::AppendString(FStringBuilderBase& Out) const
{
	FNameTable::Get().Read(ComparisonIndex.ToUnstableInt(), [&Out](FStringView Text) { Out.Append(Text); });
	if (Number != NAME_NO_NUMBER_INTERNAL)
	{
		TCHAR Digits[16];
		const int32 First = FormatNameNumber(uint32(Number), Digits);
		Out.Append(FStringView(Digits + First, UE_ARRAY_COUNT(Digits) - First));
	}
}

FString FName::ToString() const
{
	FString Out;
	AppendString(Out);
	return Out;
}

void FName::ToString(FString& Out) const
{
	// Replaces what Out held, where AppendString adds to it.
	Out.Reset();
	AppendString(Out);
}

uint32 FName::GetStringLength() const
{
	// Builds the whole string to measure it, number suffix included.
	return uint32(ToString().Len());
}

bool FName::operator==(FStringView Other) const
{
	FStringView Base = Other;
	int32 OtherNumber = NAME_NO_NUMBER_INTERNAL;
	// The result can be ignored: without a split, Base is still the whole text and OtherNumber
	// still means no number. Comparing this way adds nothing to the table.
	FName::SplitNameWithCheck(Other, Base, OtherNumber);
	if (OtherNumber != int32(Number))
	{
		return false;
	}
	if (Base.IsEmpty())
	{
		// An empty text equals None, just as Init turns one into None.
		return ComparisonIndex.IsNone();
	}
	return FNameTable::Get().Read(ComparisonIndex.ToUnstableInt(), [Base](FStringView Text) { return Text.Equals(Base, ESearchCase::IgnoreCase); });
}

bool FName::operator==(const TCHAR* Other) const
{
	return *this == FStringView(Other);
}

int32 FName::Compare(FName Other) const
{
	// Orders by text, not by index, which depends on the order names were first seen. Equal texts
	// fall through to the number, so "Foo_2" sorts before "Foo_10" (3 - 11 = -8).
	if (ComparisonIndex != Other.ComparisonIndex)
	{
		const FString A = GetPlainNameString();
		const FString B = Other.GetPlainNameString();
		const int32 TextOrder = A.Compare(B, ESearchCase::IgnoreCase);
		if (TextOrder != 0)
		{
			return TextOrder;
		}
	}
	return int32(Number) - int32(Other.Number);
}

int32 FName::GetNameTableCount()
{
	// Counts "None" too, so it is at least 1.
	return FNameTable::Get().Num();
}

// "bIsEnabled" as a bool becomes "Is Enabled", "HTTPServer2" becomes "HTTP Server 2" and
// "my_value" becomes "My value".
FString FName::NameToDisplayString(const FString& InDisplayName, const bool bIsBool)
{
	const auto IsUpper = [](const TCHAR Char) { return Char >= 'A' && Char <= 'Z'; };
	const auto IsLower = [](const TCHAR Char) { return Char >= 'a' && Char <= 'z'; };
	const auto IsDigit = [](const TCHAR Char) { return Char >= '0' && Char <= '9'; };

	FString Name = InDisplayName;
	if (bIsBool && Name.Len() >= 2 && Name[0] == 'b' && IsUpper(Name[1]))
	{
		Name.RightChopInline(1);
	}

	FString Result;
	for (int32 Index = 0; Index < Name.Len(); Index++)
	{
		TCHAR Char = Name[Index];
		if (Char == '_')
		{
			Char = ' ';
		}
		// Neighbours come from Name, where underscores are still in place, so a letter after one
		// does not count as a word start.
		const TCHAR Previous = Index > 0 ? Name[Index - 1] : 0;
		const TCHAR Next = Index + 1 < Name.Len() ? Name[Index + 1] : 0;
		const bool bWordStart =
			(IsUpper(Char) && (IsLower(Previous) || IsDigit(Previous) || (IsUpper(Previous) && IsLower(Next)))) ||
			(IsDigit(Char) && (IsLower(Previous) || IsUpper(Previous)));
		if (bWordStart && !Result.IsEmpty() && !Result.EndsWith(TEXT(" ")))
		{
			Result.AppendChar(' ');
		}
		// Drops leading and repeated spaces: "_Foo__Bar" gives "Foo Bar".
		if (Char == ' ' && (Result.IsEmpty() || Result.EndsWith(TEXT(" "))))
		{
			continue;
		}
		Result.AppendChar(Result.IsEmpty() && IsLower(Char) ? TCHAR(Char - 'a' + 'A') : Char);
	}
	// A trailing underscore has left one space at the end.
	Result.TrimEndInline();
	return Result;
}
