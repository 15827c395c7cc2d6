/*
 * Works out the project's and engine's directories and edits path strings. The directory getters
 * all build on ProjectDir, which reads the command line afresh on each call and falls back to the
 * current directory; their results end in a slash, so a file name can be appended directly. The
 * other methods are mostly pure string work, where '/' is the normal separator and '\' is accepted
 * until NormalizeFilename replaces it. Only the existence checks and the current directory lookup
 * ask the file system.
 */
#include "Misc/Paths.h"

#include "HAL/FileSystemPath.h"
#include "Misc/CommandLine.h"
#include "Misc/CommandLineSwitches.h"
#include "Misc/Parse.h"

#include <vector>

namespace
{
	FString WithTrailingSlash(FString Path)
	{
		// An empty path becomes "/", which is the root and not the current directory.
		if (Path.IsEmpty() || Path[Path.Len() - 1] != TEXT('/'))
		{
			Path += TEXT("/");
		}
		return Path;
	}

	FString CurrentDirectory()
	{
		std::error_code Error;
		const std::filesystem::path Current = std::filesystem::current_path(Error);
		// With the error_code overload a failed lookup does not throw; the root stands in, so
		// callers still get an absolute path.
		return Error ? FString(TEXT("/")) : UE::Core::Private::FromFilesystemPath(Current);
	}

	// Index of the last '/' or '\', or INDEX_NONE.
	int32 FindLastSeparator(const FString& Path)
	{
		for (int32 Index = Path.Len() - 1; Index >= 0; --Index)
		{
			if (Path[Index] == TEXT('/') || Path[Index] == TEXT('\\'))
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}

	// Index of the '.' that starts the extension of the file name, or INDEX_NONE.
	int32 FindExtensionDot(const FString& Path)
	{
		// INDEX_NONE is -1, so a path without a separator starts its name at 0. Stopping at
		// NameStart keeps the dot of a directory out: "v1.2/readme" has no extension.
		const int32 NameStart = FindLastSeparator(Path) + 1;
		for (int32 Index = Path.Len() - 1; Index >= NameStart; --Index)
		{
			if (Path[Index] == TEXT('.'))
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}

	FAutoCommandLineSwitch GProjectDirSwitch(TEXT("-ProjectDir=<dir>"),
		TEXT("the project's directory, holding Config/, Content/, Plugins/, Saved/ and the engine's Platform/ (default the current directory)"),
		[](const FString& Dir)
		{
			// An empty string means the directory exists; otherwise the text is the message for
			// the user. ProjectDir itself does not repeat this check.
			return FPaths::DirectoryExists(Dir) ? FString() : FString::Printf(TEXT("-ProjectDir= needs an existing directory, not %s"), *FCommandLineSwitches::Quote(Dir));
		});
}

FString FPaths::ProjectDir()
{
	FString Dir;
	if (FParse::Value(FCommandLine::Get(), TEXT("ProjectDir="), Dir) && !Dir.IsEmpty())
	{
		// Made absolute against the current directory, so a relative -ProjectDir= gives full
		// paths.
		return WithTrailingSlash(ConvertRelativePathToFull(Dir));
	}
	return WithTrailingSlash(CurrentDirectory());
}

FString FPaths::ProjectConfigDir()
{
	return ProjectDir() + TEXT("Config/");
}

FString FPaths::ProjectSavedDir()
{
	return ProjectDir() + TEXT("Saved/");
}

FString FPaths::ProjectContentDir()
{
	return ProjectDir() + TEXT("Content/");
}

FString FPaths::ProjectPluginsDir()
{
	return ProjectDir() + TEXT("Plugins/");
}

FString FPaths::ProjectIntermediateDir()
{
	return ProjectDir() + TEXT("Intermediate/");
}

FString FPaths::ProjectLogDir()
{
	return ProjectSavedDir() + TEXT("Logs/");
}

FString FPaths::EngineDir()
{
	return ProjectDir() + TEXT("Platform/");
}

FString FPaths::EngineConfigDir()
{
	return EngineDir() + TEXT("Config/");
}

FString FPaths::EngineContentDir()
{
	return EngineDir() + TEXT("Content/");
}

FString FPaths::GetCleanFilename(const FString& InPath)
{
	return InPath.Mid(FindLastSeparator(InPath) + 1);
}

FString FPaths::GetBaseFilename(const FString& InPath, bool bRemovePath)
{
	const int32 Dot = FindExtensionDot(InPath);
	// The last dot counts: "a/b.tar.gz" gives "a/b.tar", or "b.tar" with bRemovePath. A name such
	// as ".cfg" is all extension and leaves an empty base.
	const FString WithoutExtension = Dot == INDEX_NONE ? InPath : InPath.Left(Dot);
	return bRemovePath ? GetCleanFilename(WithoutExtension) : WithoutExtension;
}

FString FPaths::GetExtension(const FString& InPath, bool bIncludeDot)
{
	const int32 Dot = FindExtensionDot(InPath);
	if (Dot == INDEX_NONE)
	{
		return FString();
	}
	return InPath.Mid(bIncludeDot ? Dot : Dot + 1);
}

FString FPaths::GetPath(const FString& InPath)
{
	const int32 Separator = FindLastSeparator(InPath);
	return Separator == INDEX_NONE ? FString() : InPath.Left(Separator);
}

// The new extension may come with or without its dot: "a/b.txt" with "md" or ".md" gives "a/b.md".
// An empty one strips the extension.
FString FPaths::SetExtension(const FString& InPath, const FString& InNewExtension)
{
	const FString Base = GetBaseFilename(InPath, false);
	if (InNewExtension.IsEmpty())
	{
		return Base;
	}
	return InNewExtension[0] == TEXT('.') ? Base + InNewExtension : Base + TEXT(".") + InNewExtension;
}

FString FPaths::ChangeExtension(const FString& InPath, const FString& InNewExtension)
{
	// Unlike SetExtension, this never adds an extension to a name that has none.
	return FindExtensionDot(InPath) == INDEX_NONE ? InPath : SetExtension(InPath, InNewExtension);
}

bool FPaths::FileExists(const FString& InPath)
{
	std::error_code Error;
	// The error_code overload reports a missing or unreadable path as false instead of throwing. A
	// directory is not a regular file and gives false.
	return !InPath.IsEmpty() && std::filesystem::is_regular_file(UE::Core::Private::ToFilesystemPath(*InPath), Error);
}

bool FPaths::DirectoryExists(const FString& InPath)
{
	std::error_code Error;
	return !InPath.IsEmpty() && std::filesystem::is_directory(UE::Core::Private::ToFilesystemPath(*InPath), Error);
}

bool FPaths::IsRelative(const FString& InPath)
{
	// An empty path counts as relative, so ConvertRelativePathToFull turns it into the base path.
	return InPath.IsEmpty() || (InPath[0] != TEXT('/') && InPath[0] != TEXT('\\'));
}

void FPaths::NormalizeFilename(FString& InPath)
{
	InPath.ReplaceInline(TEXT("\\"), TEXT("/"));
}

void FPaths::NormalizeDirectoryName(FString& InPath)
{
	NormalizeFilename(InPath);
	// Stopping at length 1 keeps the root "/" from becoming an empty string.
	while (InPath.Len() > 1 && InPath[InPath.Len() - 1] == TEXT('/'))
	{
		InPath = InPath.Left(InPath.Len() - 1);
	}
}

// Resolves "." and ".." by text alone, without looking at links on disk: "/a/./b/../c/" becomes
// "/a/c/". All work is done on a copy, so InPath is unchanged when false is returned.
bool FPaths::CollapseRelativeDirectories(FString& InPath)
{
	FString Path = InPath;
	NormalizeFilename(Path);
	const bool bAbsolute = !Path.IsEmpty() && Path[0] == TEXT('/');
	const bool bTrailingSlash = !Path.IsEmpty() && Path[Path.Len() - 1] == TEXT('/');

	std::vector<FString> Parts;
	int32 Start = 0;
	for (int32 Index = 0; Index <= Path.Len(); ++Index)
	{
		// The extra round at Index == Len closes the last part, which has no slash after it.
		if (Index == Path.Len() || Path[Index] == TEXT('/'))
		{
			const FString Part = Path.Mid(Start, Index - Start);
			Start = Index + 1;
			// Empty parts come from a leading, trailing or doubled slash; dropping them also folds
			// "a//b" into "a/b".
			if (Part.IsEmpty() || Part == TEXT("."))
			{
				continue;
			}
			if (Part == TEXT(".."))
			{
				if (Parts.empty())
				{
					// A ".." with nothing left to remove would climb above the start of the path,
					// as in "../x" or "/..".
					return false;
				}
				Parts.pop_back();
				continue;
			}
			Parts.push_back(Part);
		}
	}

	FString Result = bAbsolute ? FString(TEXT("/")) : FString();
	for (size_t Index = 0; Index < Parts.size(); ++Index)
	{
		if (Index > 0)
		{
			Result += TEXT("/");
		}
		Result += Parts[Index];
	}
	// Without parts Result is already "/" or empty, and another slash would give "//" or turn a
	// relative path into the root.
	if (bTrailingSlash && !Parts.empty())
	{
		Result += TEXT("/");
	}
	InPath = Result;
	return true;
}

void FPaths::RemoveDuplicateSlashes(FString& InPath)
{
	// Repeated because one replacement pass can leave a new pair: "///" may first become "//".
	while (InPath.Contains(TEXT("//")))
	{
		InPath.ReplaceInline(TEXT("//"), TEXT("/"));
	}
}

FString FPaths::ConvertRelativePathToFull(const FString& InPath)
{
	return ConvertRelativePathToFull(CurrentDirectory(), InPath);
}

FString FPaths::ConvertRelativePathToFull(const FString& BasePath, const FString& InPath)
{
	FString Full = IsRelative(InPath) ? Combine(BasePath, InPath) : InPath;
	NormalizeFilename(Full);
	// Done before collapsing, which leaves its input alone when it refuses a path; the slashes are
	// then still folded.
	RemoveDuplicateSlashes(Full);
	CollapseRelativeDirectories(Full);
	return Full;
}

void FPaths::MakeStandardFilename(FString& InPath)
{
	InPath = ConvertRelativePathToFull(InPath);
}

// Joins the parts with one '/' at each seam: "a/" and "/b", or "a" and "b", both give "a/b". Empty
// parts add no slash, and a leading slash is kept only on the first non-empty part.
FString FPaths::CombineInternal(const FString* Parts, int32 NumParts)
{
	FString Result;
	for (int32 Index = 0; Index < NumParts; ++Index)
	{
		const FString& Part = Parts[Index];
		if (Part.IsEmpty())
		{
			continue;
		}
		if (Result.IsEmpty())
		{
			Result = Part;
			continue;
		}
		const bool bEndsWithSlash = Result[Result.Len() - 1] == TEXT('/');
		const bool bStartsWithSlash = Part[0] == TEXT('/');
		if (bEndsWithSlash && bStartsWithSlash)
		{
			Result += Part.Mid(1);
		}
		else if (bEndsWithSlash || bStartsWithSlash)
		{
			Result += Part;
		}
		else
		{
			Result += TEXT("/") + Part;
		}
	}
	return Result;
}
