/*
 * Checks attribute names and links metadata tables to their parents. Entry keys run on from the
 * parent's range, so comparing a key with a table's first key tells whether it is the table's own
 * or an ancestor's.
 */
#include "Metadata/PCGMetadata.h"

bool FPCGMetadataAttributeBase::IsValidName(const FString& Name)
{
	for (const TCHAR Char : Name)
	{
		if (!FChar::IsAlnum(Char) && Char != TEXT(' ') && Char != TEXT('-') && Char != TEXT('/') && Char != TEXT('_'))
		{
			return false;
		}
	}
	return true;
}

bool FPCGMetadataAttributeBase::SanitizeName(FString& InOutName)
{
	bool bChanged = false;
	for (TCHAR& Char : InOutName)
	{
		// Accepts the same characters as IsValidName, so the result passes that check: "a.b"
		// becomes "a_b".
		if (!FChar::IsAlnum(Char) && Char != TEXT(' ') && Char != TEXT('-') && Char != TEXT('/') && Char != TEXT('_'))
		{
			Char = TEXT('_');
			bChanged = true;
		}
	}
	return bChanged;
}

PCGMetadataEntryKey FPCGMetadataAttributeBase::GetNextEntryKey(const PCGMetadataEntryKey EntryKey, bool& bOwnTable) const
{
	bOwnTable = false;
	// An ancestor's key comes back unchanged with bOwnTable false.
	if (!Owner || EntryKey < Owner->GetFirstEntryKey())
	{
		return EntryKey;
	}
	const PCGMetadataEntryKey ParentKey = Owner->GetParentEntryKey(EntryKey);
	bOwnTable = ParentKey != PCGInvalidEntryKey && ParentKey >= Owner->GetFirstEntryKey();
	return ParentKey;
}

void UPCGMetadata::Initialize(const UPCGMetadata* InParent)
{
	Parent = InParent;
	// A parent that starts at 10 with 5 entries makes this table start at 15.
	FirstEntry = InParent ? InParent->FirstEntry + InParent->NumEntries : 0;
	NumEntries = 0;
	ParentEntryKeys.Reset();
	for (auto It = Attributes.CreateIterator(); It; ++It)
	{
		// Columns from an earlier parent go, while the table's own stay and hide parent columns of
		// the same name.
		if (It->Value->bInherited)
		{
			It.RemoveCurrent();
		}
	}
	if (!InParent)
	{
		return;
	}
	TArray<FName> Names;
	TArray<EPCGMetadataTypes> Types;
	InParent->GetAttributes(Names, Types);
	for (const FName Name : Names)
	{
		if (!Attributes.Contains(Name))
		{
			Attributes.Add(Name, InParent->GetConstAttribute(Name)->MakeInheritedColumn(this));
		}
	}
}

void UPCGMetadata::AddDelayedEntries(const TConstArrayView<TTuple<PCGMetadataEntryKey, PCGMetadataEntryKey>> Entries)
{
	const int64 NumAdded = FMath::Min<int64>(NumPlaceholders, Entries.Num());
	const PCGMetadataEntryKey End = FirstEntry + NumEntries + NumPlaceholders;
	for (const TTuple<PCGMetadataEntryKey, PCGMetadataEntryKey>& Entry : Entries)
	{
		// Only a key of this table's placeholders takes a parent, and only an older entry, so that
		// reads that follow parents always end.
		const PCGMetadataEntryKey Key = Entry.Get<0>();
		const PCGMetadataEntryKey ParentKey = Entry.Get<1>();
		// With FirstEntry 10, NumEntries 2 and 3 placeholders, keys 12 to 14 are accepted.
		if (Key >= FirstEntry + NumEntries && Key < End && ParentKey != PCGInvalidEntryKey && ParentKey >= 0 && ParentKey < Key)
		{
			ParentEntryKeys.Add(Key, ParentKey);
		}
	}
	// Raised only after the loop, whose range check needs the old count.
	NumEntries += NumAdded;
	NumPlaceholders = 0;
}

void UPCGMetadata::GetAttributes(TArray<FName>& OutNames, TArray<EPCGMetadataTypes>& OutTypes) const
{
	for (const FName Name : AttributeOrder)
	{
		// The nearest table wins, and both arrays stay parallel.
		if (!OutNames.Contains(Name))
		{
			OutNames.Add(Name);
			OutTypes.Add(Attributes[Name]->GetTypeId());
		}
	}
	if (Parent)
	{
		Parent->GetAttributes(OutNames, OutTypes);
	}
}
