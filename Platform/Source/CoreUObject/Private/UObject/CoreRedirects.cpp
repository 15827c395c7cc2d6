#include "UObject/CoreRedirects.h"

#include "Misc/ConfigCacheIni.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace
{
	struct FRedirectEntry
	{
		FCoreRedirect Redirect;
		FString Source;
	};

	struct FNameHash
	{
		size_t operator()(const FName Name) const
		{
			return GetTypeHash(Name);
		}
	};

	// The entries in the order they were added, and where to look for the ones that can match a
	// name: a redirect naming an object matches only that object name, so a lookup reads the
	// entries of its object name and those naming none, not every entry (a project's ini can
	// hold many thousands).
	struct FRedirectTable
	{
		std::mutex Mutex;
		std::vector<FRedirectEntry> Entries;
		std::unordered_map<FName, std::vector<size_t>, FNameHash> ByObjectName;
		std::vector<size_t> WithoutObjectName;

		void Index(const size_t EntryIndex)
		{
			const FName ObjectName = Entries[EntryIndex].Redirect.OldName.ObjectName;
			(ObjectName.IsNone() ? WithoutObjectName : ByObjectName[ObjectName]).push_back(EntryIndex);
		}
		void Reindex()
		{
			ByObjectName.clear();
			WithoutObjectName.clear();
			for (size_t EntryIndex = 0; EntryIndex < Entries.size(); ++EntryIndex)
			{
				Index(EntryIndex);
			}
		}
	};

	FRedirectTable& GetTable()
	{
		static FRedirectTable Table;
		return Table;
	}

	// A part of a name, without the blanks at its ends: the printed name joins the parts, and the
	// text read back is trimmed only at its own ends, so "/Package\t.:." must read as "/Package".
	FName ReadPart(const FString& Part)
	{
		return FName(*Part.TrimStartAndEnd());
	}
}

FCoreRedirectObjectName::FCoreRedirectObjectName(const FString& InString)
{
	// "/Script/Package.Outer.Object", "/Script/Package.Object", or a bare "Object".
	FString Text = InString;
	Text.TrimStartAndEndInline();
	// No outer before a leading dot: the rest alone is the name (".Object", "./Script/Package").
	while (Text.StartsWith(TEXT(".")))
	{
		Text.RightChopInline(1);
		Text.TrimStartInline();
	}
	if (!Text.StartsWith(TEXT("/")))
	{
		const int32 Dot = Text.Find(TEXT("."));
		if (Dot == INDEX_NONE)
		{
			ObjectName = ReadPart(Text);
		}
		else
		{
			OuterName = ReadPart(Text.Left(Dot));
			ObjectName = ReadPart(Text.Mid(Dot + 1));
			KeepObjectWhereOuterIs();
		}
		return;
	}
	const int32 FirstDot = Text.Find(TEXT("."));
	if (FirstDot == INDEX_NONE)
	{
		PackageName = ReadPart(Text);
		return;
	}
	PackageName = ReadPart(Text.Left(FirstDot));
	// Separators with no outer before them are dropped, blanks between them too:
	// "/Script/Package. .Outer.Object" would print as "/Script/Package.Outer.Object", which reads
	// with that outer.
	FString Rest = Text.Mid(FirstDot + 1).TrimStart();
	while (Rest.StartsWith(TEXT(".")) || Rest.StartsWith(TEXT(":")))
	{
		Rest.RightChopInline(1);
		Rest.TrimStartInline();
	}
	const int32 Separator = Rest.Find(TEXT("."));
	const int32 Colon = Rest.Find(TEXT(":"));
	const int32 Split = Separator == INDEX_NONE ? Colon : (Colon == INDEX_NONE ? Separator : FMath::Min(Separator, Colon));
	if (Split == INDEX_NONE)
	{
		ObjectName = ReadPart(Rest);
	}
	else
	{
		OuterName = ReadPart(Rest.Left(Split));
		ObjectName = ReadPart(Rest.Mid(Split + 1));
	}
	KeepObjectWhereOuterIs();
}

void FCoreRedirectObjectName::KeepObjectWhereOuterIs()
{
	// An outer without an object ("/Script/Package.Outer.", "Outer.None") prints as the object
	// alone, so it is read as that object.
	if (ObjectName.IsNone() && !OuterName.IsNone())
	{
		ObjectName = OuterName;
		OuterName = FName();
	}
}

FString FCoreRedirectObjectName::ToString() const
{
	FString Result;
	if (!PackageName.IsNone())
	{
		Result = PackageName.ToString();
	}
	if (!OuterName.IsNone())
	{
		Result += (Result.IsEmpty() ? TEXT("") : TEXT(".")) + OuterName.ToString();
	}
	if (!ObjectName.IsNone())
	{
		Result += (Result.IsEmpty() ? TEXT("") : TEXT(".")) + ObjectName.ToString();
	}
	return Result;
}

bool FCoreRedirectObjectName::Matches(const FCoreRedirectObjectName& Other) const
{
	return (ObjectName.IsNone() || ObjectName == Other.ObjectName) && (OuterName.IsNone() || OuterName == Other.OuterName) && (PackageName.IsNone() || PackageName == Other.PackageName);
}

bool FCoreRedirects::AddRedirectList(TArrayView<const FCoreRedirect> Redirects, const FString& SourceString)
{
	// A list is added whole or not at all.
	for (const FCoreRedirect& Redirect : Redirects)
	{
		if (!Redirect.OldName.IsValid() || !Redirect.NewName.IsValid())
		{
			UE_LOG(LogTemp, Error, TEXT("core redirect from %s is malformed (%s -> %s)"), *SourceString, *Redirect.OldName.ToString(), *Redirect.NewName.ToString());
			return false;
		}
	}
	FRedirectTable& Table = GetTable();
	std::scoped_lock Lock(Table.Mutex);
	for (const FCoreRedirect& Redirect : Redirects)
	{
		Table.Entries.push_back({Redirect, SourceString});
		Table.Index(Table.Entries.size() - 1);
	}
	return true;
}

bool FCoreRedirects::RemoveRedirectList(TArrayView<const FCoreRedirect> Redirects, const FString& SourceString)
{
	FRedirectTable& Table = GetTable();
	std::scoped_lock Lock(Table.Mutex);
	bool bRemoved = false;
	for (const FCoreRedirect& Redirect : Redirects)
	{
		for (size_t Index = 0; Index < Table.Entries.size(); ++Index)
		{
			const FRedirectEntry& Entry = Table.Entries[Index];
			if (Entry.Source == SourceString && Entry.Redirect.OldName == Redirect.OldName && Entry.Redirect.NewName == Redirect.NewName)
			{
				Table.Entries.erase(Table.Entries.begin() + Index);
				bRemoved = true;
				break;
			}
		}
	}
	if (bRemoved)
	{
		Table.Reindex();
	}
	return bRemoved;
}

FCoreRedirectObjectName FCoreRedirects::GetRedirectedName(ECoreRedirectFlags Type, const FCoreRedirectObjectName& OldObjectName)
{
	FRedirectTable& Table = GetTable();
	std::scoped_lock Lock(Table.Mutex);
	// The first entry added that matches, among the two lists that can hold one.
	const auto FirstMatch = [&](const std::vector<size_t>* Candidates)
	{
		if (Candidates)
		{
			for (const size_t EntryIndex : *Candidates)
			{
				const FCoreRedirect& Redirect = Table.Entries[EntryIndex].Redirect;
				if (uint32(Redirect.RedirectFlags & Type) != 0 && Redirect.OldName.Matches(OldObjectName))
				{
					return EntryIndex;
				}
			}
		}
		return Table.Entries.size();
	};
	const auto Named = Table.ByObjectName.find(OldObjectName.ObjectName);
	const size_t First = std::min(FirstMatch(Named != Table.ByObjectName.end() ? &Named->second : nullptr), FirstMatch(&Table.WithoutObjectName));
	if (First < Table.Entries.size())
	{
		const FRedirectEntry& Entry = Table.Entries[First];
		// Parts the new name leaves out are kept from the old one.
		FCoreRedirectObjectName Result = OldObjectName;
		if (!Entry.Redirect.NewName.ObjectName.IsNone())
		{
			Result.ObjectName = Entry.Redirect.NewName.ObjectName;
		}
		if (!Entry.Redirect.NewName.OuterName.IsNone())
		{
			Result.OuterName = Entry.Redirect.NewName.OuterName;
		}
		if (!Entry.Redirect.NewName.PackageName.IsNone())
		{
			Result.PackageName = Entry.Redirect.NewName.PackageName;
		}
		return Result;
	}
	return OldObjectName;
}

void FCoreRedirects::ReadRedirectsFromIni(const FString& IniName)
{
	if (!GConfig)
	{
		return;
	}
	struct FKind
	{
		const TCHAR* Key;
		ECoreRedirectFlags Flags;
	};
	const FKind Kinds[] = {
		{TEXT("ClassRedirects"), ECoreRedirectFlags::Type_Class},
		{TEXT("StructRedirects"), ECoreRedirectFlags::Type_Struct},
		{TEXT("EnumRedirects"), ECoreRedirectFlags::Type_Enum},
		{TEXT("FunctionRedirects"), ECoreRedirectFlags::Type_Function},
		{TEXT("PropertyRedirects"), ECoreRedirectFlags::Type_Property},
		{TEXT("PackageRedirects"), ECoreRedirectFlags::Type_Package},
	};
	TArray<FCoreRedirect> Redirects;
	for (const FKind& Kind : Kinds)
	{
		TArray<FString> Values;
		GConfig->GetArray(TEXT("CoreRedirects"), Kind.Key, Values, IniName);
		for (const FString& Value : Values)
		{
			// (OldName="...",NewName="...")
			auto Extract = [&Value](const TCHAR* Key)
			{
				const int32 At = Value.Find(Key);
				if (At == INDEX_NONE)
				{
					return FString();
				}
				const int32 Open = Value.Find(TEXT("\""), ESearchCase::CaseSensitive, ESearchDir::FromStart, At);
				const int32 Close = Open == INDEX_NONE ? INDEX_NONE : Value.Find(TEXT("\""), ESearchCase::CaseSensitive, ESearchDir::FromStart, Open + 1);
				return Close == INDEX_NONE ? FString() : Value.Mid(Open + 1, Close - Open - 1);
			};
			// An entry that names nothing is skipped alone, not with the rest of the ini's redirects.
			const FCoreRedirect Redirect(Kind.Flags, Extract(TEXT("OldName")), Extract(TEXT("NewName")));
			if (!Redirect.OldName.IsValid() || !Redirect.NewName.IsValid())
			{
				UE_LOG(LogTemp, Warning, TEXT("[CoreRedirects] %s: cannot read %s"), Kind.Key, *Value);
				continue;
			}
			Redirects.Add(Redirect);
		}
	}
	AddRedirectList(Redirects, IniName);
}

void FCoreRedirects::ClearAllRedirects()
{
	FRedirectTable& Table = GetTable();
	std::scoped_lock Lock(Table.Mutex);
	Table.Entries.clear();
	Table.Reindex();
}
