#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

#include <utility>

// Paths of the project and path text helpers. Paths use '/' and directories returned by the
// *Dir() functions end with '/'.
//
// The project directory is the current working directory, or the directory given on the command
// line with -ProjectDir=<dir> (relative to the working directory). There is no engine install:
// EngineDir() is the project's "Platform/" directory, which stands in for it.
class FPaths
{
public:
	static FString ProjectDir();
	static FString ProjectConfigDir();
	static FString ProjectSavedDir();
	static FString ProjectContentDir();
	static FString ProjectPluginsDir();
	static FString ProjectIntermediateDir();
	static FString ProjectLogDir();
	static FString EngineDir();
	static FString EngineConfigDir();
	static FString EngineContentDir();

	// "a/b/c.txt" -> "c.txt".
	static FString GetCleanFilename(const FString& InPath);

	// "a/b/c.txt" -> "c" (or "a/b/c" without bRemovePath).
	static FString GetBaseFilename(const FString& InPath, bool bRemovePath = true);

	// "a/b/c.txt" -> "txt" (or ".txt"); "" when the file name has no '.'.
	static FString GetExtension(const FString& InPath, bool bIncludeDot = false);

	// "a/b/c.txt" -> "a/b".
	static FString GetPath(const FString& InPath);

	// Replaces or adds the extension ("txt" or ".txt").
	static FString SetExtension(const FString& InPath, const FString& InNewExtension);

	// Replaces the extension only where there is one.
	static FString ChangeExtension(const FString& InPath, const FString& InNewExtension);

	static bool FileExists(const FString& InPath);
	static bool DirectoryExists(const FString& InPath);

	static bool IsRelative(const FString& InPath);

	// Backslashes become '/'.
	static void NormalizeFilename(FString& InPath);

	// As NormalizeFilename, and drops a trailing '/' (except for the root).
	static void NormalizeDirectoryName(FString& InPath);

	// Removes "./" parts and "dir/.." pairs; false, leaving the path as it was, when ".." climbs above its start.
	static bool CollapseRelativeDirectories(FString& InPath);

	static void RemoveDuplicateSlashes(FString& InPath);

	// An absolute, normalised, collapsed path; relative paths are taken from the working directory.
	static FString ConvertRelativePathToFull(const FString& InPath);
	static FString ConvertRelativePathToFull(const FString& BasePath, const FString& InPath);

	// Turns a path into the standard form used to compare and report files: absolute, normalised and collapsed.
	static void MakeStandardFilename(FString& InPath);

	// Joins parts with single '/' between them; empty parts are skipped.
	template <typename... PathTypes>
	static FString Combine(PathTypes&&... InPaths)
	{
		const FString Parts[] = {FString(std::forward<PathTypes>(InPaths))...};
		return CombineInternal(Parts, int32(sizeof...(PathTypes)));
	}

private:
	static FString CombineInternal(const FString* Parts, int32 NumParts);
};
