#pragma once

#include "CoreMinimal.h"

enum class ECoreRedirectFlags : uint32
{
	None = 0,
	Type_Object = 1 << 0,
	Type_Class = 1 << 1,
	Type_Struct = 1 << 2,
	Type_Enum = 1 << 3,
	Type_Function = 1 << 4,
	Type_Property = 1 << 5,
	Type_Package = 1 << 6,
	Type_AllMask = 0xFF,
};
inline constexpr ECoreRedirectFlags operator|(ECoreRedirectFlags A, ECoreRedirectFlags B) { return ECoreRedirectFlags(uint32(A) | uint32(B)); }
inline constexpr ECoreRedirectFlags operator&(ECoreRedirectFlags A, ECoreRedirectFlags B) { return ECoreRedirectFlags(uint32(A) & uint32(B)); }

// "/Script/Package.Name" split in its parts; an outer for functions ("Class.Function").
struct FCoreRedirectObjectName
{
	FName ObjectName;
	FName OuterName;
	FName PackageName;

	FCoreRedirectObjectName() = default;
	FCoreRedirectObjectName(FName InObjectName, FName InOuterName, FName InPackageName) : ObjectName(InObjectName), OuterName(InOuterName), PackageName(InPackageName) {}
	explicit FCoreRedirectObjectName(const FString& InString);

	FString ToString() const;
	bool IsValid() const { return !ObjectName.IsNone() || !PackageName.IsNone(); }
	bool operator==(const FCoreRedirectObjectName& Other) const { return ObjectName == Other.ObjectName && OuterName == Other.OuterName && PackageName == Other.PackageName; }
	// Parts left unset in this name match anything.
	bool Matches(const FCoreRedirectObjectName& Other) const;

private:
	void KeepObjectWhereOuterIs();
};

struct FCoreRedirect
{
	ECoreRedirectFlags RedirectFlags = ECoreRedirectFlags::None;
	FCoreRedirectObjectName OldName;
	FCoreRedirectObjectName NewName;

	FCoreRedirect(ECoreRedirectFlags InFlags, const FString& InOldName, const FString& InNewName)
		: RedirectFlags(InFlags), OldName(InOldName), NewName(InNewName)
	{
	}
	FCoreRedirect(ECoreRedirectFlags InFlags, const TCHAR* InOldName, const TCHAR* InNewName)
		: FCoreRedirect(InFlags, FString(InOldName), FString(InNewName))
	{
	}
};

// Renames of classes, structures, enumerations and functions, applied where saved data or
// paths name a type.
struct FCoreRedirects
{
	static bool AddRedirectList(TArrayView<const FCoreRedirect> Redirects, const FString& SourceString);
	static bool RemoveRedirectList(TArrayView<const FCoreRedirect> Redirects, const FString& SourceString);
	// The new name when a redirect of that kind matches, else the name unchanged.
	static FCoreRedirectObjectName GetRedirectedName(ECoreRedirectFlags Type, const FCoreRedirectObjectName& OldObjectName);
	static bool IsKnownMissing(ECoreRedirectFlags Type, const FCoreRedirectObjectName& ObjectName) { return false; }
	// Reads "[CoreRedirects]" entries (+ClassRedirects=(OldName="...",NewName="...")) from an ini.
	static void ReadRedirectsFromIni(const FString& IniName);
	static void ClearAllRedirects();
};
