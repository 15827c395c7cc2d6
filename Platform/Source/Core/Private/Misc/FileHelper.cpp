/*
 * Loads whole files as bytes, text or lines, and saves bytes or text by replacing the target in
 * one step. Loading goes from LoadFileToStringArray through LoadFileToString to LoadFileToArray,
 * with BufferToString choosing the decoding from a leading byte order mark. Both save functions
 * end in WriteFileAtomically, and text is fully encoded in memory before the disk is touched. A
 * failed load or save is logged and returns false.
 */
#include "Misc/FileHelper.h"

#include "HAL/FileManager.h"
#include "HAL/FileSystemCalls.h"
#include "HAL/FileSystemPath.h"
#include "Logging/LogMacros.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogFileHelper, Log, All);

namespace
{
	namespace fs = std::filesystem;
	using UE::Core::Private::DescribeError;
	using UE::Core::Private::FFileSystemCalls;
	using UE::Core::Private::GetFileSystemCalls;
	using UE::Core::Private::ToFilesystemPath;

	FString DescribeErrno(int Errno)
	{
		return DescribeError(std::error_code(Errno, std::generic_category()));
	}

	// Temporaries are "<target>.tmp.<pid>.<counter>": the process id says whether the save that
	// wrote one may still be running.
	constexpr const char* TemporaryInfix = ".tmp.";

	// Removes the temporaries a save of this target left when its process died mid-write. Those
	// of live processes (this one included) may belong to a save in progress and stay.
	void RemoveStaleTemporaries(const fs::path& Target)
	{
		std::error_code Error;
		const fs::path Directory = Target.has_parent_path() ? Target.parent_path() : fs::path(".");
		const std::string Prefix = Target.filename().string() + TemporaryInfix;
		// An error while opening or walking the directory ends the loop quietly: the cleanup is a
		// courtesy and does not stop the save.
		for (fs::directory_iterator It(Directory, Error), End; !Error && It != End; It.increment(Error))
		{
			const std::string Name = It->path().filename().string();
			if (Name.size() <= Prefix.size() || Name.compare(0, Prefix.size(), Prefix) != 0)
			{
				continue;
			}
			const std::string Rest = Name.substr(Prefix.size());
			const size_t Dot = Rest.find('.');
			// Ten digits are enough for the largest uint32 counter, 4294967295, and keep
			// std::stoll below from overflowing. For the target "a.txt", the name
			// "a.txt.tmp.4242.7" leaves "4242.7", which is process 4242 and counter 7;
			// "4242.7.bak" is refused because "7.bak" is not a number.
			const auto IsNumber = [](const std::string& Text) { return !Text.empty() && Text.size() <= 10 && Text.find_first_not_of("0123456789") == std::string::npos; };
			if (Dot == std::string::npos || !IsNumber(Rest.substr(0, Dot)) || !IsNumber(Rest.substr(Dot + 1)))
			{
				continue;
			}
			const long long Owner = std::stoll(Rest.substr(0, Dot));
			// Signal 0 delivers nothing and only asks whether the process exists. Just ESRCH
			// proves that it is gone; EPERM, for instance, means it lives under another user. Zero
			// must be excluded first, since kill would take it as the caller's own process group.
			if (Owner <= 0 || Owner > std::numeric_limits<pid_t>::max() || pid_t(Owner) == ::getpid() || ::kill(pid_t(Owner), 0) == 0 || errno != ESRCH)
			{
				continue;
			}
			std::error_code RemoveError;
			fs::remove(It->path(), RemoveError);
		}
	}

	// Writes all the bytes, retrying short and interrupted writes; false with errno set.
	bool WriteAll(const FFileSystemCalls& Calls, const int File, const uint8* Data, int64 Size)
	{
		while (Size > 0)
		{
			// Capped at 1 GiB per call; the loop advances by what was really written, so a larger
			// buffer takes several rounds.
			const ssize_t Written = Calls.Write(File, Data, size_t(std::min<int64>(Size, 1 << 30)));
			if (Written < 0 && errno == EINTR)
			{
				continue;
			}
			if (Written <= 0)
			{
				// A write of zero bytes sets no errno, so one is supplied for the caller's
				// message, and giving up here avoids looping forever without progress.
				if (Written == 0)
				{
					errno = EIO;
				}
				return false;
			}
			Data += Written;
			Size -= Written;
		}
		return true;
	}

	// Flushes the file to the disk; false with errno set.
	bool SyncAll(const FFileSystemCalls& Calls, const int File)
	{
		while (Calls.FSync(File) != 0)
		{
			if (errno != EINTR)
			{
				return false;
			}
		}
		return true;
	}

	// Writes the bytes to a temporary file beside the target, flushes it to the disk, renames it
	// over the target, which keeps its permission bits, and flushes the directory, in which the
	// rename lives: a crash or a power loss at any point leaves either the old file or the new one
	// whole, never a part, and a save that succeeded stays. A flush that fails fails the save, also
	// once the new file has replaced the old: the replacement may not outlast a power loss.
	bool WriteFileAtomically(const TCHAR* Filename, const uint8* Data, int64 Size)
	{
		if (!Filename || !*Filename)
		{
			UE_LOG(LogFileHelper, Error, TEXT("Could not save a file: no file name given"));
			return false;
		}
		const fs::path Target = ToFilesystemPath(Filename);
		std::error_code Error;
		if (fs::is_directory(Target, Error))
		{
			UE_LOG(LogFileHelper, Error, TEXT("Could not save '%s': it is a directory"), Filename);
			return false;
		}
		if (Target.has_parent_path())
		{
			fs::create_directories(Target.parent_path(), Error);
			if (Error)
			{
				UE_LOG(LogFileHelper, Error, TEXT("Could not save '%s': cannot create its directory: %s"), Filename, *DescribeError(Error));
				return false;
			}
		}
		RemoveStaleTemporaries(Target);

		const FFileSystemCalls& Calls = GetFileSystemCalls();
		// Shared by all threads, so two saves of the same target running at once in this process
		// get different temporaries.
		static std::atomic<uint32> Counter{0};
		fs::path Temporary = Target;
		Temporary += TemporaryInfix + std::to_string(::getpid()) + "." + std::to_string(Counter.fetch_add(1));

		struct stat Existing;
		// False for a new file, which then keeps the mode it was created with.
		const bool bReplaces = ::stat(Target.c_str(), &Existing) == 0 && S_ISREG(Existing.st_mode);

		int WriteErrno = 0;
		const int File = Calls.Open(Temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
		bool bWritten = File >= 0;
		// The mode given to open is narrowed by the umask, so the old bits are set explicitly: a
		// target with 0640 is replaced by a file with 0640. This comes before the write, so the
		// contents never sit under wider permissions than the old file had.
		if (bWritten && bReplaces && Calls.FChmod(File, Existing.st_mode & 07777) != 0)
		{
			bWritten = false;
		}
		bWritten = bWritten && WriteAll(Calls, File, Data, Size) && SyncAll(Calls, File);
		// Saved before Close and Unlink can overwrite errno; it has a meaning only when bWritten
		// is false.
		WriteErrno = errno;
		// The file is closed on failure too, but a close error counts only if all went well so
		// far, so the message names the first cause. Some file systems report a failed write only
		// at this point.
		if (File >= 0 && Calls.Close(File) != 0 && bWritten)
		{
			bWritten = false;
			WriteErrno = errno;
		}
		if (!bWritten)
		{
			Calls.Unlink(Temporary.c_str());
			UE_LOG(LogFileHelper, Error, TEXT("Could not save '%s': writing failed: %s"), Filename, *DescribeErrno(WriteErrno));
			return false;
		}
		if (Calls.Rename(Temporary.c_str(), Target.c_str()) != 0)
		{
			const int RenameErrno = errno;
			Calls.Unlink(Temporary.c_str());
			UE_LOG(LogFileHelper, Error, TEXT("Could not save '%s': replacing the file failed: %s"), Filename, *DescribeErrno(RenameErrno));
			return false;
		}
		// A bare name such as "a.txt" has an empty parent path, which cannot be opened, so the
		// current directory stands in.
		const fs::path Directory = Target.has_parent_path() ? Target.parent_path() : fs::path(".");
		const int DirectoryFile = Calls.Open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
		if (DirectoryFile < 0)
		{
			UE_LOG(LogFileHelper, Error, TEXT("Could not save '%s': its directory cannot be opened to flush the new file's name to the disk: %s"), Filename, *DescribeErrno(errno));
			return false;
		}
		const bool bSynced = SyncAll(Calls, DirectoryFile);
		const int SyncErrno = errno;
		Calls.Close(DirectoryFile);
		if (!bSynced)
		{
			UE_LOG(LogFileHelper, Error, TEXT("Could not save '%s': flushing the new file's name to the disk failed: %s"), Filename, *DescribeErrno(SyncErrno));
			return false;
		}
		return true;
	}

	void AppendUtf16(std::string& Bytes, TCHAR Char)
	{
		// Low byte first, whatever the byte order of the machine: U+20AC becomes AC 20.
		Bytes.push_back(char(Char & 0xFF));
		Bytes.push_back(char(Char >> 8));
	}
}

bool FFileHelper::LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename, uint32 Flags)
{
	if (!Filename || !*Filename)
	{
		UE_LOG(LogFileHelper, Warning, TEXT("Could not load a file: no file name given"));
		return false;
	}
	const fs::path Path = ToFilesystemPath(Filename);
	std::error_code Error;
	if (fs::is_directory(Path, Error))
	{
		UE_LOG(LogFileHelper, Warning, TEXT("Could not load '%s': it is a directory"), Filename);
		return false;
	}
	// Opened at the end so that tellg gives the size. Directories are ruled out above because
	// Linux lets them be opened for reading and fails only later.
	std::ifstream Stream(Path, std::ios::binary | std::ios::ate);
	if (!Stream)
	{
		UE_LOG(LogFileHelper, Warning, TEXT("Could not load '%s': %s"), Filename, *DescribeErrno(errno));
		return false;
	}
	const std::streamoff Size = Stream.tellg();
	// tellg returns -1 on failure, and the upper limit is the largest count an int32 can hold,
	// 2147483647 bytes.
	if (Size < 0 || Size > std::streamoff(std::numeric_limits<int32>::max()))
	{
		UE_LOG(LogFileHelper, Warning, TEXT("Could not load '%s': its size cannot be read or exceeds 2 GiB"), Filename);
		return false;
	}
	TArray<uint8> Bytes;
	Bytes.SetNumUninitialized(int32(Size));
	Stream.seekg(0);
	if (Size > 0 && !Stream.read(reinterpret_cast<char*>(Bytes.GetData()), Size))
	{
		UE_LOG(LogFileHelper, Warning, TEXT("Could not load '%s': reading failed: %s"), Filename, *DescribeErrno(errno));
		return false;
	}
	// Result is touched only once every byte has been read, so a failed load leaves the caller's
	// array as it was.
	Result = MoveTemp(Bytes);
	return true;
}

void FFileHelper::BufferToString(FString& Result, const uint8* Buffer, int32 Size)
{
	if (!Buffer || Size <= 0)
	{
		Result.Empty();
		return;
	}
	const bool bUtf16LE = Size >= 2 && Buffer[0] == 0xFF && Buffer[1] == 0xFE;
	const bool bUtf16BE = Size >= 2 && Buffer[0] == 0xFE && Buffer[1] == 0xFF;
	if (bUtf16LE || bUtf16BE)
	{
		std::u16string Text;
		Text.reserve(size_t(Size / 2));
		// Starts behind the two-byte mark. FF FE 41 00 and FE FF 00 41 both give "A"; the test on
		// Index + 1 drops an odd last byte, so five bytes also yield one character.
		for (int32 Index = 2; Index + 1 < Size; Index += 2)
		{
			Text.push_back(bUtf16LE ? TCHAR(Buffer[Index] | (Buffer[Index + 1] << 8)) : TCHAR((Buffer[Index] << 8) | Buffer[Index + 1]));
		}
		Result = FString(Text.c_str());
		return;
	}
	int32 Start = 0;
	if (Size >= 3 && Buffer[0] == 0xEF && Buffer[1] == 0xBB && Buffer[2] == 0xBF)
	{
		Start = 3;
	}
	const FUTF8ToTCHAR Converted(reinterpret_cast<const ANSICHAR*>(Buffer + Start), Size - Start);
	Result = FString(Converted.Get());
}

bool FFileHelper::LoadFileToString(FString& Result, const TCHAR* Filename, EHashOptions VerifyFlags, uint32 ReadFlags)
{
	TArray<uint8> Bytes;
	if (!LoadFileToArray(Bytes, Filename))
	{
		return false;
	}
	BufferToString(Result, Bytes.GetData(), Bytes.Num());
	return true;
}

bool FFileHelper::LoadFileToStringArray(TArray<FString>& Result, const TCHAR* Filename)
{
	FString Text;
	if (!LoadFileToString(Text, Filename))
	{
		return false;
	}
	Result.Empty();
	int32 LineStart = 0;
	// Runs one step past the last character so that a final line without a newline is still added.
	for (int32 Index = 0; Index <= Text.Len(); ++Index)
	{
		if (Index == Text.Len() || Text[Index] == TEXT('\n'))
		{
			int32 LineEnd = Index;
			if (LineEnd > LineStart && Text[LineEnd - 1] == TEXT('\r'))
			{
				--LineEnd;
			}
			// Keeps a closing newline from producing an extra empty line: "a\r\nb\n" gives "a" and
			// "b", while "a\n\n" gives "a" and an empty line. An empty text gives no lines.
			if (Index < Text.Len() || LineStart < Text.Len())
			{
				Result.Add(Text.Mid(LineStart, LineEnd - LineStart));
			}
			LineStart = Index + 1;
		}
	}
	return true;
}

bool FFileHelper::SaveArrayToFile(TArrayView<const uint8> Array, const TCHAR* Filename, IFileManager* FileManager, uint32 WriteFlags)
{
	return WriteFileAtomically(Filename, Array.GetData(), Array.Num());
}

bool FFileHelper::SaveStringToFile(const FString& String, const TCHAR* Filename, EEncodingOptions EncodingOptions, IFileManager* FileManager, uint32 WriteFlags)
{
	std::string Bytes;
	switch (EncodingOptions)
	{
	case EEncodingOptions::ForceAnsi:
		for (int32 Index = 0; Index < String.Len(); ++Index)
		{
			// Works per UTF-16 unit, so a character stored as a surrogate pair becomes two
			// question marks.
			Bytes.push_back(String[Index] <= 0x7F ? char(String[Index]) : '?');
		}
		break;
	case EEncodingOptions::ForceUnicode:
		// Written low byte first, the mark becomes FF FE, by which BufferToString recognises the
		// encoding on loading.
		AppendUtf16(Bytes, TCHAR(0xFEFF));
		for (int32 Index = 0; Index < String.Len(); ++Index)
		{
			AppendUtf16(Bytes, String[Index]);
		}
		break;
	case EEncodingOptions::ForceUTF8:
		Bytes = "\xEF\xBB\xBF";
		[[fallthrough]];
	case EEncodingOptions::AutoDetect:
	case EEncodingOptions::ForceUTF8WithoutBOM:
	{
		const FTCHARToUTF8 Converted(*String, String.Len());
		Bytes.append(Converted.Get(), size_t(Converted.Length()));
		break;
	}
	}
	return WriteFileAtomically(Filename, reinterpret_cast<const uint8*>(Bytes.data()), int64(Bytes.size()));
}
