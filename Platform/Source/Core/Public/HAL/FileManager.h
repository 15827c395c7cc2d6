#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"

// File system operations on paths. Failures return false (or -1 for sizes) and, unless asked
// to be quiet, log what failed and why.
class IFileManager
{
public:
	static IFileManager& Get();

	virtual ~IFileManager() = default;

	// Size in bytes, or -1 when the file does not exist or is a directory.
	virtual int64 FileSize(const TCHAR* Filename) = 0;

	virtual bool FileExists(const TCHAR* Filename) = 0;
	virtual bool DirectoryExists(const TCHAR* Directory) = 0;

	// Deletes a file; deleting a missing file succeeds unless bRequireExists.
	virtual bool Delete(const TCHAR* Filename, bool bRequireExists = false, bool bEvenReadOnly = false, bool bQuiet = false) = 0;

	// Moves (renames) a file, creating the destination directory; fails if Dest exists and !bReplace.
	virtual bool Move(const TCHAR* Dest, const TCHAR* Src, bool bReplace = true, bool bEvenIfReadOnly = false, bool bAttributes = false, bool bDoNotRetryOrError = false) = 0;

	// Creates a directory (with its parents when bTree); an existing directory succeeds.
	virtual bool MakeDirectory(const TCHAR* Path, bool bTree = false) = 0;

	// Deletes a directory (its contents too when bTree); a missing one succeeds unless bRequireExists.
	virtual bool DeleteDirectory(const TCHAR* Path, bool bRequireExists = false, bool bTree = false) = 0;

	// Appends the names (without their directory) of the entries matching a wildcard path such as
	// "Dir/*.ini" ('*' and '?', either case); a directory path alone lists everything in it. Sorted by name.
	virtual void FindFiles(TArray<FString>& FileNames, const TCHAR* Filename, bool bFiles, bool bDirectories) = 0;

	// Appends the names of the files in Directory with the extension ("ini" or ".ini"; empty for all).
	virtual void FindFiles(TArray<FString>& FileNames, const TCHAR* Directory, const TCHAR* FileExtension) = 0;

	// Full paths of the entries under StartDirectory whose name matches the wildcard, sorted.
	virtual void FindFilesRecursive(TArray<FString>& FileNames, const TCHAR* StartDirectory, const TCHAR* Filename, bool bFiles, bool bDirectories, bool bClearFileNames = true) = 0;

	// Seconds since the file was last modified, or -1 when there is no such file.
	virtual double GetFileAgeSeconds(const TCHAR* Filename) = 0;
};
