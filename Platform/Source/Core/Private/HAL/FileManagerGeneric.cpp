/*
 * Carries out file operations and searches with std::filesystem. Paths are converted on the way in
 * and found names on the way out, and errors are collected in a std::error_code and turned into
 * return values, in several cases with a log line. Searches filter entries by kind and wildcard,
 * append the matches to the caller's array and sort just that new part. The manager has no state
 * of its own, and one instance serves the whole process.
 */
#include "HAL/FileManager.h"

#include "HAL/FileSystemPath.h"
#include "Logging/LogMacros.h"
#include "Misc/Char.h"

#include <algorithm>
#include <chrono>
#include <system_error>

DEFINE_LOG_CATEGORY_STATIC(LogFileManager, Log, All);

namespace
{
	namespace fs = std::filesystem;
	using UE::Core::Private::DescribeError;
	using UE::Core::Private::FromFilesystemPath;
	using UE::Core::Private::ToFilesystemPath;

	// '*' matches any run of characters, '?' any one; letters match either case.
	bool MatchesWildcard(const FString& Name, const FString& Pattern)
	{
		int32 NameIndex = 0;
		int32 PatternIndex = 0;
		// Remembers the latest '*' and where in the name its run ends, so a mismatch can go back
		// there. Earlier stars need no record, as the latest one can absorb whatever they could.
		int32 StarIndex = INDEX_NONE;
		int32 StarNameIndex = 0;
		while (NameIndex < Name.Len())
		{
			if (PatternIndex < Pattern.Len() && (Pattern[PatternIndex] == TEXT('?') || FChar::ToLower(Pattern[PatternIndex]) == FChar::ToLower(Name[NameIndex])))
			{
				++NameIndex;
				++PatternIndex;
			}
			else if (PatternIndex < Pattern.Len() && Pattern[PatternIndex] == TEXT('*'))
			{
				// The star first matches an empty run: the pattern moves on while the name stays.
				StarIndex = PatternIndex++;
				StarNameIndex = NameIndex;
			}
			else if (StarIndex != INDEX_NONE)
			{
				// Lets the star take one more character and retries what follows it. With "*.txt"
				// and "a.b.txt", the first dot matches, 'b' fails against 't', and the run grows
				// until it covers "a.b".
				PatternIndex = StarIndex + 1;
				NameIndex = ++StarNameIndex;
			}
			else
			{
				return false;
			}
		}
		// The name is used up, so only stars, which can match nothing, may remain: "a" matches
		// "a*" but not "a?".
		while (PatternIndex < Pattern.Len() && Pattern[PatternIndex] == TEXT('*'))
		{
			++PatternIndex;
		}
		return PatternIndex == Pattern.Len();
	}

	bool IsWanted(const fs::directory_entry& Entry, bool bFiles, bool bDirectories)
	{
		std::error_code Error;
		// Follows symbolic links, so a link to a directory counts as a directory. What is neither
		// a directory nor a regular file is never wanted.
		if (Entry.is_directory(Error))
		{
			return bDirectories;
		}
		return bFiles && Entry.is_regular_file(Error);
	}

	void SortFrom(TArray<FString>& FileNames, int32 FirstNew)
	{
		// Directory iteration has no defined order, so sorting makes results repeatable. The
		// comparison is by UTF-16 code unit, which puts "B" before "a".
		std::sort(FileNames.GetData() + FirstNew, FileNames.GetData() + FileNames.Num(), [](const FString& A, const FString& B) { return std::u16string_view(*A, A.Len()) < std::u16string_view(*B, B.Len()); });
	}

	class FFileManagerGeneric final : public IFileManager
	{
	public:
		virtual int64 FileSize(const TCHAR* Filename) override
		{
			std::error_code Error;
			const fs::path Path = ToFilesystemPath(Filename);
			// Directories and missing files give -1, so 0 always means an empty file.
			if (!fs::is_regular_file(Path, Error))
			{
				return -1;
			}
			const uintmax_t Size = fs::file_size(Path, Error);
			return Error ? -1 : int64(Size);
		}

		virtual bool FileExists(const TCHAR* Filename) override
		{
			std::error_code Error;
			return fs::is_regular_file(ToFilesystemPath(Filename), Error);
		}

		virtual bool DirectoryExists(const TCHAR* Directory) override
		{
			std::error_code Error;
			return fs::is_directory(ToFilesystemPath(Directory), Error);
		}

		virtual bool Delete(const TCHAR* Filename, bool bRequireExists, bool bEvenReadOnly, bool bQuiet) override
		{
			std::error_code Error;
			const fs::path Path = ToFilesystemPath(Filename);
			// Looks at a link itself rather than its target, so a link to a directory can be
			// deleted and a dangling link still counts as existing.
			const fs::file_status Status = fs::symlink_status(Path, Error);
			if (!fs::exists(Status))
			{
				if (bRequireExists && !bQuiet)
				{
					UE_LOG(LogFileManager, Warning, TEXT("Could not delete '%s': the file does not exist"), Filename);
				}
				// A file that is already gone counts as success unless the caller requires it;
				// bQuiet affects the log, not the result.
				return !bRequireExists;
			}
			// Needed because fs::remove would also delete an empty directory.
			if (fs::is_directory(Status))
			{
				if (!bQuiet)
				{
					UE_LOG(LogFileManager, Warning, TEXT("Could not delete '%s': it is a directory"), Filename);
				}
				return false;
			}
			if (!fs::remove(Path, Error))
			{
				if (!bQuiet)
				{
					UE_LOG(LogFileManager, Warning, TEXT("Could not delete '%s': %s"), Filename, *DescribeError(Error));
				}
				return false;
			}
			return true;
		}

		virtual bool Move(const TCHAR* Dest, const TCHAR* Src, bool bReplace, bool bEvenIfReadOnly, bool bAttributes, bool bDoNotRetryOrError) override
		{
			std::error_code Error;
			const fs::path SrcPath = ToFilesystemPath(Src);
			const fs::path DestPath = ToFilesystemPath(Dest);
			if (!fs::exists(SrcPath, Error))
			{
				UE_LOG(LogFileManager, Warning, TEXT("Could not move '%s' to '%s': the source does not exist"), Src, Dest);
				return false;
			}
			// Checked by hand because fs::rename replaces an existing file without asking.
			if (!bReplace && fs::exists(DestPath, Error))
			{
				UE_LOG(LogFileManager, Warning, TEXT("Could not move '%s' to '%s': the destination exists"), Src, Dest);
				return false;
			}
			if (DestPath.has_parent_path())
			{
				// The error is not tested here: rename sets it afresh and fails by itself if the
				// folder is still missing.
				fs::create_directories(DestPath.parent_path(), Error);
			}
			fs::rename(SrcPath, DestPath, Error);
			if (Error == std::errc::cross_device_link)
			{
				// Another file system: copy, then remove the source only once the copy is complete.
				Error.clear();
				fs::copy_file(SrcPath, DestPath, fs::copy_options::overwrite_existing, Error);
				if (!Error)
				{
					// If this removal fails, the move reports failure although the complete copy
					// is already at the destination.
					fs::remove(SrcPath, Error);
				}
			}
			if (Error)
			{
				UE_LOG(LogFileManager, Warning, TEXT("Could not move '%s' to '%s': %s"), Src, Dest, *DescribeError(Error));
				return false;
			}
			return true;
		}

		virtual bool MakeDirectory(const TCHAR* Path, bool bTree) override
		{
			std::error_code Error;
			const fs::path DirPath = ToFilesystemPath(Path);
			if (fs::is_directory(DirPath, Error))
			{
				return true;
			}
			// With bTree missing parents are created too; without it the parent must already
			// exist.
			if (bTree)
			{
				fs::create_directories(DirPath, Error);
			}
			else
			{
				fs::create_directory(DirPath, Error);
			}
			// Looks again even without an error, since the create calls may find the name taken by
			// something that is not a directory.
			if (Error || !fs::is_directory(DirPath))
			{
				UE_LOG(LogFileManager, Warning, TEXT("Could not create directory '%s': %s"), Path, Error ? *DescribeError(Error) : TEXT("a file is in the way"));
				return false;
			}
			return true;
		}

		virtual bool DeleteDirectory(const TCHAR* Path, bool bRequireExists, bool bTree) override
		{
			std::error_code Error;
			const fs::path DirPath = ToFilesystemPath(Path);
			if (!fs::is_directory(DirPath, Error))
			{
				return !bRequireExists;
			}
			// Without bTree a directory that still has entries is refused by fs::remove and
			// reported as a failure.
			if (bTree)
			{
				fs::remove_all(DirPath, Error);
			}
			else
			{
				fs::remove(DirPath, Error);
			}
			if (Error)
			{
				UE_LOG(LogFileManager, Warning, TEXT("Could not delete directory '%s': %s"), Path, *DescribeError(Error));
				return false;
			}
			return true;
		}

		virtual void FindFiles(TArray<FString>& FileNames, const TCHAR* Filename, bool bFiles, bool bDirectories) override
		{
			const FString Wildcard = Filename ? Filename : TEXT("");
			fs::path Directory = ToFilesystemPath(*Wildcard);
			FString Pattern = TEXT("*");
			std::error_code Error;
			if (!fs::is_directory(Directory, Error))
			{
				Pattern = FromFilesystemPath(Directory.filename());
				Directory = Directory.parent_path();
				if (Directory.empty())
				{
					Directory = ".";
				}
			}
			const int32 FirstNew = FileNames.Num();
			// A directory that cannot be opened sets Error and skips the loop; an error midway
			// ends it, keeping the names found so far.
			for (fs::directory_iterator It(Directory, Error), End; !Error && It != End; It.increment(Error))
			{
				const FString Name = FromFilesystemPath(It->path().filename());
				if (IsWanted(*It, bFiles, bDirectories) && MatchesWildcard(Name, Pattern))
				{
					FileNames.Add(Name);
				}
			}
			SortFrom(FileNames, FirstNew);
		}

		virtual void FindFiles(TArray<FString>& FileNames, const TCHAR* Directory, const TCHAR* FileExtension) override
		{
			FString Extension = FileExtension ? FileExtension : TEXT("");
			// Accepts "txt" and ".txt" alike, so the pattern built below has a single dot.
			if (!Extension.IsEmpty() && Extension[0] == TEXT('.'))
			{
				Extension = Extension.Mid(1);
			}
			FString Wildcard = Directory ? Directory : TEXT("");
			if (!Wildcard.IsEmpty() && Wildcard[Wildcard.Len() - 1] != TEXT('/'))
			{
				Wildcard += TEXT("/");
			}
			Wildcard += Extension.IsEmpty() ? FString(TEXT("*")) : TEXT("*.") + Extension;
			FindFiles(FileNames, *Wildcard, true, false);
		}

		virtual void FindFilesRecursive(TArray<FString>& FileNames, const TCHAR* StartDirectory, const TCHAR* Filename, bool bFiles, bool bDirectories, bool bClearFileNames) override
		{
			if (bClearFileNames)
			{
				FileNames.Empty();
			}
			const FString Pattern = (Filename && *Filename) ? Filename : TEXT("*");
			const int32 FirstNew = FileNames.Num();
			std::error_code Error;
			// Folders that deny access are skipped instead of ending the search.
			for (fs::recursive_directory_iterator It(ToFilesystemPath(StartDirectory), fs::directory_options::skip_permission_denied, Error), End; !Error && It != End; It.increment(Error))
			{
				// The pattern is tested against the last part of the path and does not limit the
				// descent, so matches are found below folders whose own names do not match.
				if (IsWanted(*It, bFiles, bDirectories) && MatchesWildcard(FromFilesystemPath(It->path().filename()), Pattern))
				{
					// Adds the path including the start directory, unlike FindFiles, which adds
					// bare names; the same name may occur in several folders.
					FileNames.Add(FromFilesystemPath(It->path()));
				}
			}
			SortFrom(FileNames, FirstNew);
		}

		virtual double GetFileAgeSeconds(const TCHAR* Filename) override
		{
			std::error_code Error;
			const fs::file_time_type Modified = fs::last_write_time(ToFilesystemPath(Filename), Error);
			if (Error)
			{
				return -1.0;
			}
			// Both times come from the file clock, whose epoch may differ from the system clock's,
			// so the two must not be mixed.
			return std::chrono::duration<double>(fs::file_time_type::clock::now() - Modified).count();
		}
	};
}

// The first call creates the manager; C++ runs that initialisation once, even if several threads
// arrive together.
IFileManager& IFileManager::Get()
{
	// Never destroyed, so files can still be handled during static destruction.
	static FFileManagerGeneric* const Manager = new FFileManagerGeneric();
	return *Manager;
}
