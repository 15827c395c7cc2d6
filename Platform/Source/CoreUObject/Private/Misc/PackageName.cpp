/*
 * Translates between long package names such as /Game/Maps/Town and file paths, using a
 * process-wide table of mount points. Each entry pairs a name root with a content directory, and a
 * conversion swaps one prefix for the other. The first matching entry wins, so order of
 * registration matters when roots overlap. One mutex guards the table. The remaining functions
 * work on the text of a name or path alone, except for the existence check, which also asks the
 * file system.
 */
#include "Misc/PackageName.h"

#include "HAL/FileManager.h"
#include "Misc/Paths.h"

#include <mutex>
#include <vector>

namespace
{
	// Both paths end in a slash, which RegisterMountPoint ensures before storing them.
	struct FMountPoint
	{
		FString RootPath;     // "/Game/"
		FString ContentPath;  // "/abs/Content/"
	};

	struct FMountPoints
	{
		std::mutex Mutex;
		std::vector<FMountPoint> Points;
	};

	FMountPoints& GetMountPoints()
	{
		// Created on first use, so mount points can be registered during static initialisation
		// elsewhere.
		static FMountPoints Points;
		return Points;
	}

	// Without the slash, the root /Game would also match /GameExtra/Town as a prefix.
	FString WithTrailingSlash(const FString& Path)
	{
		return Path.EndsWith(TEXT("/")) ? Path : Path + TEXT("/");
	}
}

void FPackageName::RegisterMountPoint(const FString& RootPath, const FString& ContentPath)
{
	FMountPoints& Points = GetMountPoints();
	std::scoped_lock Lock(Points.Mutex);
	const FMountPoint Point{WithTrailingSlash(RootPath), WithTrailingSlash(ContentPath)};
	// Registering a known root again, in whatever case, replaces the entry where it stands, so a
	// root occurs once and keeps its place in the lookup order.
	for (FMountPoint& Existing : Points.Points)
	{
		if (Existing.RootPath.Equals(Point.RootPath, ESearchCase::IgnoreCase))
		{
			Existing = Point;
			return;
		}
	}
	Points.Points.push_back(Point);
}

// A root that is not registered is ignored.
void FPackageName::UnRegisterMountPoint(const FString& RootPath, const FString& ContentPath)
{
	FMountPoints& Points = GetMountPoints();
	std::scoped_lock Lock(Points.Mutex);
	const FString Root = WithTrailingSlash(RootPath);
	for (size_t Index = 0; Index < Points.Points.size(); ++Index)
	{
		if (Points.Points[Index].RootPath.Equals(Root, ESearchCase::IgnoreCase))
		{
			Points.Points.erase(Points.Points.begin() + Index);
			return;
		}
	}
}

void FPackageName::GetRegisteredMountPoints(TArray<FString>& OutRootPaths)
{
	FMountPoints& Points = GetMountPoints();
	std::scoped_lock Lock(Points.Mutex);
	OutRootPaths.Reset();
	for (const FMountPoint& Point : Points.Points)
	{
		OutRootPaths.Add(Point.RootPath);
	}
}

bool FPackageName::TryConvertLongPackageNameToFilename(const FString& InLongPackageName, FString& OutFilename, const FString& InExtension)
{
	FMountPoints& Points = GetMountPoints();
	std::scoped_lock Lock(Points.Mutex);
	// Applies just while no mount point is registered. Mid(6) drops the six characters of
	// "/Game/", so /Game/Maps/Town becomes Maps/Town below the project's content directory.
	if (Points.Points.empty() && InLongPackageName.StartsWith(TEXT("/Game/")))
	{
		OutFilename = FPaths::ProjectContentDir() / InLongPackageName.Mid(6) + InExtension;
		return true;
	}
	for (const FMountPoint& Point : Points.Points)
	{
		if (InLongPackageName.StartsWith(Point.RootPath, ESearchCase::IgnoreCase))
		{
			// With /Game/ mounted on /abs/Content/, /Game/Maps/Town and the extension .umap give
			// /abs/Content/Maps/Town.umap.
			OutFilename = Point.ContentPath + InLongPackageName.Mid(Point.RootPath.Len()) + InExtension;
			return true;
		}
	}
	return false;
}

// Returns an empty string when no mount point fits.
FString FPackageName::LongPackageNameToFilename(const FString& InLongPackageName, const FString& InExtension)
{
	FString Result;
	TryConvertLongPackageNameToFilename(InLongPackageName, Result, InExtension);
	return Result;
}

bool FPackageName::TryConvertFilenameToLongPackageName(const FString& InFilename, FString& OutPackageName)
{
	FMountPoints& Points = GetMountPoints();
	std::scoped_lock Lock(Points.Mutex);
	FString Filename = InFilename;
	const int32 Dot = Filename.Find(TEXT("."), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
	const int32 Slash = Filename.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
	// A dot counts as the start of an extension only after the last slash, so /abs/v1.2/Town stays
	// whole. A name with no slash works too, because INDEX_NONE is -1 and lies below the dot's
	// index.
	if (Dot != INDEX_NONE && Dot > Slash)
	{
		Filename = Filename.Left(Dot);
	}
	for (const FMountPoint& Point : Points.Points)
	{
		if (Filename.StartsWith(Point.ContentPath))
		{
			OutPackageName = Point.RootPath + Filename.Mid(Point.ContentPath.Len());
			return true;
		}
	}
	return false;
}

bool FPackageName::IsValidLongPackageName(const FString& InLongPackageName, bool bIncludeReadOnlyRoots, FText* OutReason)
{
	// Judges the text alone; the package need be neither mounted nor on disk. An object path such
	// as /Game/Town.Town fails because of its dot.
	if (!InLongPackageName.StartsWith(TEXT("/")) || InLongPackageName.EndsWith(TEXT("/")) || InLongPackageName.Contains(TEXT(".")) || InLongPackageName.Contains(TEXT(":"))
		|| InLongPackageName.Contains(TEXT("//")) || InLongPackageName.Contains(TEXT("\\")))
	{
		if (OutReason)
		{
			*OutReason = FText::FromString(FString::Printf(TEXT("%s is not a long package name"), *InLongPackageName));
		}
		return false;
	}
	return true;
}

bool FPackageName::DoesPackageExist(const FString& LongPackageName, FString* OutFilename)
{
	FString Filename;
	if (!TryConvertLongPackageNameToFilename(LongPackageName, Filename, GetAssetPackageExtension()))
	{
		return false;
	}
	if (!IFileManager::Get().FileExists(*Filename))
	{
		// The map extension is tried second, so an asset file wins when both exist.
		Filename = LongPackageNameToFilename(LongPackageName, GetMapPackageExtension());
		if (!IFileManager::Get().FileExists(*Filename))
		{
			return false;
		}
	}
	if (OutFilename)
	{
		*OutFilename = Filename;
	}
	return true;
}

FString FPackageName::ObjectPathToPackageName(const FString& InObjectPath)
{
	FString Path = InObjectPath;
	const int32 Quote = Path.Find(TEXT("'"));
	if (Quote != INDEX_NONE && Path.EndsWith(TEXT("'")))
	{
		// Strips the class prefix and both quotes. For T'/G/A.A' the length is 9 and Quote is 1,
		// so Mid(2, 6) gives /G/A.A, which the scan below cuts to /G/A.
		Path = Path.Mid(Quote + 1, Path.Len() - Quote - 2);
	}
	int32 End = Path.Len();
	for (int32 Index = 0; Index < Path.Len(); ++Index)
	{
		if (Path[Index] == TEXT('.') || Path[Index] == TEXT(':'))
		{
			End = Index;
			break;
		}
	}
	return Path.Left(End);
}

FString FPackageName::ObjectPathToObjectName(const FString& InObjectPath)
{
	// Searching from the end finds the innermost name: /G/A.A:B gives B. Text with no separator is
	// returned whole.
	for (int32 Index = InObjectPath.Len() - 1; Index >= 0; --Index)
	{
		if (InObjectPath[Index] == TEXT('.') || InObjectPath[Index] == TEXT(':'))
		{
			return InObjectPath.Mid(Index + 1);
		}
	}
	return InObjectPath;
}

FString FPackageName::GetShortName(const FString& LongName)
{
	const int32 Slash = LongName.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
	return Slash == INDEX_NONE ? LongName : LongName.Mid(Slash + 1);
}

FName FPackageName::GetShortFName(FName LongName)
{
	return FName(*GetShortName(LongName.ToString()));
}

FString FPackageName::GetLongPackagePath(const FString& InLongPackageName)
{
	const int32 Slash = InLongPackageName.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
	// /Game/Maps/Town gives /Game/Maps, and /Town gives an empty string. A name with no slash
	// comes back unchanged.
	return Slash == INDEX_NONE ? InLongPackageName : InLongPackageName.Left(Slash);
}
