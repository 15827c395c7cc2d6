/*
 * Keeps references to objects as path text and turns them into objects on demand. Setting a path
 * parses the text, writes it out and parses it again, and keeps the result only if both readings
 * agree, so a stored path reads back as the same path. Archives and text import use the same
 * setters. FSoftObjectPtr adds a weak pointer as a cache: it tries the cache, then a search in
 * memory, and loads only in LoadSynchronous.
 */
#include "UObject/SoftObjectPath.h"

#include "PropertyTextUtils.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/UnrealType.h"

using namespace UE::CoreUObject::Private;

namespace
{
	// Both path types travel as their text form, so the archive layout does not depend on how a path is held.
	template<typename PathType, typename SetterType>
	void SerializePathText(FArchive& Ar, const PathType& Path, SetterType&& SetFromText)
	{
		// When loading, this text is just a starting value that the archive overwrites; when
		// saving, it is what gets written.
		FString Text = Path.ToString();
		Ar << Text;
		if (Ar.IsLoading())
		{
			SetFromText(Text);
		}
	}

	// Null is written as a bare None even in delimited text, and both ParseText methods read that
	// back as null.
	void ExportPathText(FString& ValueStr, bool bIsNull, const FString& PathText, int32 PortFlags)
	{
		if (bIsNull)
		{
			ValueStr += TEXT("None");
		}
		else if (PortFlags & PPF_Delimited)
		{
			AppendQuotedString(ValueStr, PathText);
		}
		else
		{
			ValueStr += PathText;
		}
	}

	// A quoted or bare path token; null when the text cannot be read at all.
	const TCHAR* ReadPathText(const TCHAR* Buffer, FString& Text)
	{
		const TCHAR* Start = SkipWhitespace(Buffer);
		return *Start == TEXT('"') ? ReadQuotedString(Start, Text) : FPropertyHelpers::ReadToken(Start, Text, true);
	}
}

FTopLevelAssetPath::FTopLevelAssetPath(const UObject* Object)
{
	if (Object)
	{
		TrySetPath(Object->GetPathName());
	}
}

// On failure the path becomes null; the earlier value is not kept. The second parse catches text
// that changes on the way: "/Game/A ." gives the package "/Game/A " with no asset, which is
// trimmed to "/Game/A" when read back, so it is refused.
bool FTopLevelAssetPath::TrySetPath(const FString& InPath)
{
	FTopLevelAssetPath Reread;
	if (!ParseText(InPath) || !Reread.ParseText(ToString()) || !(Reread == *this))
	{
		Reset();
		return false;
	}
	return true;
}

// Empty text and "None" are valid and give a null path; false means the text is malformed.
bool FTopLevelAssetPath::ParseText(const FString& InPath)
{
	FString Path = InPath;
	Path.TrimStartAndEndInline();
	if (Path.IsEmpty() || Path == TEXT("None"))
	{
		Reset();
		return true;
	}
	const int32 Dot = Path.Find(TEXT("."));
	if (!Path.StartsWith(TEXT("/")) || Path.Contains(TEXT(":")))
	{
		Reset();
		return false;
	}
	if (Dot == INDEX_NONE)
	{
		PackageName = FName(*Path);
		AssetName = FName();
		return true;
	}
	// Splits at the first dot, so any later dots stay in the asset name.
	PackageName = FName(*Path.Left(Dot));
	AssetName = FName(*Path.Mid(Dot + 1));
	return true;
}

FString FTopLevelAssetPath::ToString() const
{
	if (PackageName.IsNone())
	{
		return FString();
	}
	return AssetName.IsNone() ? PackageName.ToString() : PackageName.ToString() + TEXT(".") + AssetName.ToString();
}

bool FTopLevelAssetPath::Serialize(FArchive& Ar)
{
	SerializePathText(Ar, *this, [this](const FString& Text) { TrySetPath(Text); });
	return true;
}

bool FTopLevelAssetPath::ExportTextItem(FString& ValueStr, const FTopLevelAssetPath& DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	ExportPathText(ValueStr, IsNull(), ToString(), PortFlags);
	return true;
}

// Buffer advances only on success. Malformed path text is an error here, unlike in
// FSoftObjectPath::ImportTextItem.
bool FTopLevelAssetPath::ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText)
{
	FString Text;
	const TCHAR* After = ReadPathText(Buffer, Text);
	if (!After || !TrySetPath(Text))
	{
		return false;
	}
	Buffer = After;
	return true;
}

FSoftObjectPath::FSoftObjectPath(const UObject* Object)
{
	if (Object)
	{
		SetPath(Object->GetPathName());
	}
}

void FSoftObjectPath::SetPath(const FString& InPath)
{
	ParseText(InPath);
	FSoftObjectPath Reread;
	Reread.ParseText(ToString());
	if (!(Reread == *this))
	{
		Reset();
	}
}

void FSoftObjectPath::ParseText(const FString& InPath)
{
	FString Path = InPath;
	Path.TrimStartAndEndInline();
	// Class'/Game/Path.Asset' form.
	const int32 Quote = Path.Find(TEXT("'"));
	// The length test makes sure the closing quote is not the same character as the opening one.
	// For Class'/Game/A.B' the quote is at 5 and the length is 16, so Mid(6, 9) gives /Game/A.B.
	if (Quote != INDEX_NONE && Path.EndsWith(TEXT("'")) && Path.Len() > Quote + 1)
	{
		Path = Path.Mid(Quote + 1, Path.Len() - Quote - 2);
	}
	Path.TrimQuotesInline();
	if (Path.IsEmpty() || Path == TEXT("None"))
	{
		Reset();
		return;
	}
	// A colon decides the split by itself; dots are looked at only when there is none.
	const int32 Colon = Path.Find(TEXT(":"));
	if (Colon != INDEX_NONE)
	{
		AssetPath.TrySetPath(Path.Left(Colon));
		SubPathString = Path.Mid(Colon + 1);
	}
	else
	{
		// "/Game/Pkg.Asset.Sub" names a subobject too.
		const int32 FirstDot = Path.Find(TEXT("."));
		const int32 SecondDot = FirstDot == INDEX_NONE ? INDEX_NONE : Path.Find(TEXT("."), ESearchCase::CaseSensitive, ESearchDir::FromStart, FirstDot + 1);
		// For "/Game/Pkg.Asset.Sub" the dots are at 9 and 15, giving the asset "/Game/Pkg.Asset"
		// and the subobject "Sub". ToString then writes it with a colon, as "/Game/Pkg.Asset:Sub".
		if (SecondDot != INDEX_NONE)
		{
			AssetPath.TrySetPath(Path.Left(SecondDot));
			SubPathString = Path.Mid(SecondDot + 1);
		}
		else
		{
			AssetPath.TrySetPath(Path);
			SubPathString.Empty();
		}
	}
	// TrySetPath resets the asset path on malformed text. Dropping the sub path as well keeps the
	// rule that a null path carries no leftover text.
	if (AssetPath.IsNull())
	{
		SubPathString.Empty();
	}
}

FString FSoftObjectPath::ToString() const
{
	if (AssetPath.IsNull())
	{
		return FString();
	}
	return SubPathString.IsEmpty() ? AssetPath.ToString() : AssetPath.ToString() + TEXT(":") + SubPathString;
}

// Only searches objects already in memory; TryLoad is the one that loads.
UObject* FSoftObjectPath::ResolveObject() const
{
	if (IsNull())
	{
		return nullptr;
	}
	return StaticFindObject(nullptr, nullptr, *ToString());
}

UObject* FSoftObjectPath::TryLoad() const
{
	if (UObject* Found = ResolveObject())
	{
		return Found;
	}
	if (IsNull())
	{
		return nullptr;
	}
	return StaticLoadObject(nullptr, nullptr, *ToString(), nullptr, LOAD_Quiet | LOAD_NoWarn);
}

bool FSoftObjectPath::Serialize(FArchive& Ar)
{
	SerializePathText(Ar, *this, [this](const FString& Text) { SetPath(Text); });
	return true;
}

bool FSoftObjectPath::ExportTextItem(FString& ValueStr, const FSoftObjectPath& DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	ExportPathText(ValueStr, IsNull(), ToString(), PortFlags);
	return true;
}

// Fails only when no token can be read. Text that is read but is not a valid path sets this to
// null, still moves Buffer on and returns true.
bool FSoftObjectPath::ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText)
{
	FString Text;
	const TCHAR* After = ReadPathText(Buffer, Text);
	if (!After)
	{
		return false;
	}
	SetPath(Text);
	Buffer = After;
	return true;
}

// An object found at the path that is not a class gives null.
UClass* FSoftClassPath::ResolveClass() const
{
	UObject* Object = ResolveObject();
	return Object && Object->IsA(UClass::StaticClass()) ? static_cast<UClass*>(Object) : nullptr;
}

UClass* FSoftClassPath::TryLoadClass() const
{
	UObject* Object = TryLoad();
	return Object && Object->IsA(UClass::StaticClass()) ? static_cast<UClass*>(Object) : nullptr;
}

FSoftObjectPtr& FSoftObjectPtr::operator=(const UObject* Object)
{
	ObjectPath = FSoftObjectPath(Object);
	WeakPtr = Object;
	return *this;
}

// A dead or empty weak pointer leads to a new search by path, so an object recreated under the
// same path is found again. A miss is not remembered: the next call searches once more.
UObject* FSoftObjectPtr::Get() const
{
	if (UObject* Cached = WeakPtr.Get())
	{
		return Cached;
	}
	UObject* Resolved = ObjectPath.ResolveObject();
	WeakPtr = Resolved;
	return Resolved;
}

UObject* FSoftObjectPtr::LoadSynchronous() const
{
	if (UObject* Found = Get())
	{
		return Found;
	}
	UObject* Loaded = ObjectPath.TryLoad();
	WeakPtr = Loaded;
	return Loaded;
}

void FSoftObjectPtr::Serialize(FArchive& Ar)
{
	ObjectPath.Serialize(Ar);
	if (Ar.IsLoading())
	{
		// The cached object belonged to the old path; left in place, Get would return it for the
		// new one.
		WeakPtr.Reset();
	}
}

namespace UE::CoreUObject::Private
{
	bool IsClassChildOf(const UObject* Object, const UClass* Base)
	{
		// Object must itself be a class; an instance of Base gives false.
		return Object && Object->IsA(UClass::StaticClass()) && static_cast<const UClass*>(Object)->IsChildOf(Base);
	}
}
