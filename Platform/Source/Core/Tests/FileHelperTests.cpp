/*
 * Checks saving, loading and file management against a real directory that each test gets for
 * itself. A save is expected to write a temporary beside the target, flush it, rename it over the
 * target and flush the directory. Two kinds of interception make those steps visible: a
 * replacement fsync logs the path of each flushed file, and a table of recording calls logs every
 * step and can make a chosen one fail. The fixture for the second kind swaps that table in during
 * SetUp and must put the system's calls back in TearDown, because the table is shared with the
 * other tests.
 */
#include "FileTestDirectory.h"

#include "HAL/FileManager.h"
#include "HAL/FileSystemCalls.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

namespace
{
	// The files flushed to the disk, by path, in order: this program's fsync stands in for the
	// system's and records what it was asked to flush.
	std::mutex SyncedMutex;
	// Guarded by SyncedMutex for both the writes in fsync and the reads in the tests.
	std::vector<std::string> SyncedPaths;
}

// C linkage gives this the system function's symbol name, so calls from this program land here.
// The descriptor is turned into a path at the moment of the flush, since a later rename would
// change the name it leads to.
extern "C" int fsync(int File)
{
	char Link[64];
	std::snprintf(Link, sizeof(Link), "/proc/self/fd/%d", File);
	char Target[PATH_MAX] = {};
	// readlink adds no terminator, so the returned length decides where the path ends.
	const ssize_t Length = ::readlink(Link, Target, sizeof(Target) - 1);
	{
		std::lock_guard<std::mutex> Lock(SyncedMutex);
		// A failed lookup is logged as an empty path, so each flush still leaves an entry.
		SyncedPaths.push_back(Length > 0 ? std::string(Target, size_t(Length)) : std::string());
	}
	// Goes to the kernel directly, because calling fsync by name here would call this function
	// again.
	return int(::syscall(SYS_fsync, File));
}

namespace
{
	using FFileHelperTest = FFileTestDirectory;

	// Returns the raw bytes with no newline or encoding conversion. A file that can't be opened
	// reads as an empty string.
	std::string ReadBytes(const std::filesystem::path& File)
	{
		std::ifstream Stream(File, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
	}
}

TEST_F(FFileHelperTest, BytesRoundTripAndSavesCreateDirectories)
{
	TArray<uint8> Bytes;
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		// The cast wraps modulo 256, so index 37 stores 259 - 256 = 3. As 7 is odd, 1000 steps
		// pass through every byte value, zero and line breaks included.
		Bytes.Add(uint8(Index * 7));
	}
	const FString File = Path("nested/dir/data.bin");
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bytes, *File));
	TArray<uint8> Loaded;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Loaded, *File));
	EXPECT_EQ(Loaded, Bytes);
	EXPECT_EQ(IFileManager::Get().FileSize(*File), 1000);

	// Only the target is left behind: the temporary file was renamed over it.
	TArray<FString> Names;
	IFileManager::Get().FindFiles(Names, *Path("nested/dir"), true, true);
	ASSERT_EQ(Names.Num(), 1);
	EXPECT_EQ(Names[0], FString(TEXT("data.bin")));

	// Loaded still holds 1000 bytes, so a count of 0 below shows that loading replaces the array's
	// contents and that an empty file loads successfully.
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(TArray<uint8>(), *File));
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Loaded, *File));
	EXPECT_EQ(Loaded.Num(), 0);
}

TEST_F(FFileHelperTest, StringEncodings)
{
	// Holds one accented letter and two Chinese characters, none of them ASCII, so the ANSI case
	// has to write three question marks and can't round-trip.
	const FString Text = TEXT("caf\u00E9 \u4E2D\u6587 line\nnext");
	struct FCase
	{
		FFileHelper::EEncodingOptions Encoding;
		std::string Prefix;
		bool bRoundTrips;
	};
	// The UTF-16 prefix is built with an explicit length of 4 because it contains a zero byte,
	// where a plain C string would end: the byte order mark FF FE, then 63 00 for the letter c.
	const FCase Cases[] = {
		{FFileHelper::EEncodingOptions::AutoDetect, "caf\xC3\xA9", true},
		{FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM, "caf\xC3\xA9", true},
		{FFileHelper::EEncodingOptions::ForceUTF8, "\xEF\xBB\xBF" "caf", true},
		{FFileHelper::EEncodingOptions::ForceUnicode, std::string("\xFF\xFE" "c\0", 4), true},
		{FFileHelper::EEncodingOptions::ForceAnsi, "caf? ?? line", false},
	};
	for (const FCase& Case : Cases)
	{
		const FString File = Path("text.txt");
		ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, *File, Case.Encoding));
		EXPECT_EQ(ReadBytes(Root / "text.txt").substr(0, Case.Prefix.size()), Case.Prefix) << int(Case.Encoding);
		FString Loaded;
		ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *File));
		// Compares the outcome with the expectation, so the ANSI case fails if the text
		// unexpectedly survives.
		EXPECT_EQ(Loaded == Text, Case.bRoundTrips) << int(Case.Encoding);
	}
}

TEST_F(FFileHelperTest, StringArraySplitsLines)
{
	const FString File = Path("lines.txt");
	// Mixes both line endings with a blank line. The blank line counts as an element, while the
	// final newline doesn't start a fifth one.
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("a\r\nb\n\nc\n"), *File));
	TArray<FString> Lines;
	ASSERT_TRUE(FFileHelper::LoadFileToStringArray(Lines, *File));
	ASSERT_EQ(Lines.Num(), 4);
	EXPECT_EQ(Lines[0], FString(TEXT("a")));
	EXPECT_EQ(Lines[1], FString(TEXT("b")));
	EXPECT_TRUE(Lines[2].IsEmpty());
	EXPECT_EQ(Lines[3], FString(TEXT("c")));
}

TEST_F(FFileHelperTest, FailuresReturnFalseAndLeaveOutputsAlone)
{
	// The outputs start with recognisable contents, so a failed load that cleared or partly filled
	// them would be noticed.
	TArray<uint8> Bytes;
	Bytes.Add(42);
	FString Text = TEXT("unchanged");
	TArray<FString> Lines;
	Lines.Add(TEXT("unchanged"));

	EXPECT_FALSE(FFileHelper::LoadFileToArray(Bytes, *Path("missing.bin")));
	EXPECT_FALSE(FFileHelper::LoadFileToString(Text, *Path("missing.txt")));
	EXPECT_FALSE(FFileHelper::LoadFileToStringArray(Lines, *Path("missing.txt")));
	// An empty relative path names the test directory itself, which can't be loaded as a file.
	EXPECT_FALSE(FFileHelper::LoadFileToArray(Bytes, *Path("")));
	EXPECT_FALSE(FFileHelper::LoadFileToArray(Bytes, TEXT("")));
	EXPECT_EQ(Bytes.Num(), 1);
	EXPECT_EQ(Text, FString(TEXT("unchanged")));
	EXPECT_EQ(Lines.Num(), 1);

	// A directory cannot be saved over, and saving under a regular file cannot create the directory.
	EXPECT_FALSE(FFileHelper::SaveStringToFile(TEXT("x"), *Path("")));
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("keep"), *Path("file")));
	EXPECT_FALSE(FFileHelper::SaveStringToFile(TEXT("x"), *Path("file/inner.txt")));
	EXPECT_FALSE(FFileHelper::SaveStringToFile(TEXT("x"), TEXT("")));

	// A failed save into a read-only directory leaves the previous file as it was.
	const FString Guarded = Path("guarded/file.txt");
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("previous"), *Guarded));
	// The temporary is created beside the target, so it is write permission on the directory that
	// decides whether the save can work, not that on the file.
	std::filesystem::permissions(Root / "guarded", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
	// A privileged user can write despite the mode bits. The expectations that depend on a refused
	// write are skipped then.
	const bool bCanStillWrite = ::access((Root / "guarded").c_str(), W_OK) == 0;
	if (!bCanStillWrite)
	{
		EXPECT_FALSE(FFileHelper::SaveStringToFile(TEXT("new contents"), *Guarded));
	}
	// Restored before the remaining checks so that TearDown can delete what is inside.
	std::filesystem::permissions(Root / "guarded", std::filesystem::perms::owner_all);
	FString Loaded;
	ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *Guarded));
	if (!bCanStillWrite)
	{
		EXPECT_EQ(Loaded, FString(TEXT("previous")));
	}
	TArray<FString> Names;
	IFileManager::Get().FindFiles(Names, *Path("guarded"), true, true);
	EXPECT_EQ(Names.Num(), 1);
}

TEST_F(FFileHelperTest, FileManagerOperations)
{
	IFileManager& Files = IFileManager::Get();
	ASSERT_TRUE(Files.MakeDirectory(*Path("a/b/c"), true));
	EXPECT_TRUE(Files.DirectoryExists(*Path("a/b/c")));
	// Without the flag for creating parents the call fails, because x doesn't exist.
	EXPECT_FALSE(Files.MakeDirectory(*Path("x/y"), false));

	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("1"), *Path("a/one.ini")));
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("2"), *Path("a/b/two.ini")));
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("3"), *Path("a/b/c/three.txt")));
	EXPECT_EQ(Files.FileSize(*Path("a/b")), -1);
	EXPECT_EQ(Files.FileSize(*Path("a/none")), -1);
	EXPECT_GE(Files.GetFileAgeSeconds(*Path("a/one.ini")), -1.0);
	EXPECT_EQ(Files.GetFileAgeSeconds(*Path("a/none")), -1.0);

	TArray<FString> Found;
	// The pattern matches regardless of case, and the search stays in the named directory: two.ini
	// one level down is not reported.
	Files.FindFiles(Found, *Path("a/*.INI"), true, false);
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Found[0], FString(TEXT("one.ini")));

	Found.Empty();
	Files.FindFiles(Found, *Path("a"), false, true);
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Found[0], FString(TEXT("b")));

	Found.Empty();
	Files.FindFiles(Found, *Path("a/b"), TEXT(".ini"));
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Found[0], FString(TEXT("two.ini")));

	// Found still holds one entry from the search above, so a count of 2 shows that this call
	// starts from an empty array. Its results are full paths, not bare names.
	Files.FindFilesRecursive(Found, *Path("a"), TEXT("t*"), true, false);
	ASSERT_EQ(Found.Num(), 2);
	EXPECT_EQ(Found[0], Path("a/b/c/three.txt"));
	EXPECT_EQ(Found[1], Path("a/b/two.ini"));

	// The destination comes first and the source second. The missing directory "moved" is created
	// on the way.
	EXPECT_TRUE(Files.Move(*Path("moved/one.ini"), *Path("a/one.ini")));
	EXPECT_FALSE(Files.FileExists(*Path("a/one.ini")));
	EXPECT_TRUE(Files.FileExists(*Path("moved/one.ini")));
	EXPECT_FALSE(Files.Move(*Path("moved/x.ini"), *Path("a/one.ini")));
	// Both files exist here, and the last argument forbids replacing the destination.
	EXPECT_FALSE(Files.Move(*Path("a/b/two.ini"), *Path("moved/one.ini"), false));

	EXPECT_TRUE(Files.Delete(*Path("moved/one.ini")));
	// Deleting a file that is already gone counts as success unless the second argument requires
	// it to exist, as in the next call.
	EXPECT_TRUE(Files.Delete(*Path("moved/one.ini")));
	EXPECT_FALSE(Files.Delete(*Path("moved/one.ini"), true, false, true));
	EXPECT_FALSE(Files.Delete(*Path("a"), false, false, true));

	EXPECT_FALSE(Files.DeleteDirectory(*Path("a"), true, false));
	EXPECT_TRUE(Files.DeleteDirectory(*Path("a"), true, true));
	EXPECT_FALSE(FPaths::DirectoryExists(Path("a")));
}

TEST_F(FFileHelperTest, SavesFlushBeforeReplacingKeepTheModeAndClearCrashedTemporaries)
{
	const FString File = Path("save.bin");
	// The links under /proc name resolved paths, so the directory is made canonical too. Otherwise
	// a symbolic link in the temporary path would defeat the comparison.
	const std::string Target = (std::filesystem::canonical(Root) / "save.bin").string();
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("first"), *File));

	// The new contents are on the disk before they replace the old file.
	{
		// The lock must be released before the save below, because the replacement fsync takes the
		// same non-recursive mutex on this thread.
		std::lock_guard<std::mutex> Lock(SyncedMutex);
		SyncedPaths.clear();
	}
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("second"), *File));
	{
		std::lock_guard<std::mutex> Lock(SyncedMutex);
		// Looks for a path that starts with the target's name plus ".tmp.". Paths are logged at
		// flush time, so a match proves that the file was flushed while it still had its temporary
		// name.
		const auto Temporary = std::find_if(SyncedPaths.begin(), SyncedPaths.end(),
			[&](const std::string& Synced) { return Synced.rfind(Target + ".tmp.", 0) == 0; });
		EXPECT_NE(Temporary, SyncedPaths.end()) << "the temporary was not flushed before the rename";
	}

	// Saving over a file keeps its permission bits.
	std::filesystem::permissions(Root / "save.bin", std::filesystem::perms(0640));
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("third"), *File));
	struct stat Status;
	ASSERT_EQ(::stat((Root / "save.bin").c_str(), &Status), 0);
	// The mask drops the file type bits and keeps the permission bits.
	EXPECT_EQ(Status.st_mode & 07777, 0640u);

	// A temporary of a process that died mid-save goes with the next save of the same file;
	// those of a live process, and of other files, stay.
	const pid_t Child = ::fork();
	ASSERT_GE(Child, 0);
	if (Child == 0)
	{
		::_exit(0);
	}
	int ChildStatus = 0;
	// An exited child keeps its process id until it is waited for, so without this step it could
	// still pass for a live process.
	ASSERT_EQ(::waitpid(Child, &ChildStatus, 0), Child);
	// A temporary is named after its target, the writer's process id and a number, as in
	// save.bin.tmp.1234.3 for process 1234. The process id tells a leftover from a save in
	// progress.
	const std::string Dead = "save.bin.tmp." + std::to_string(Child) + ".3";
	const std::string Live = "save.bin.tmp." + std::to_string(::getpid()) + ".4000000000";
	const std::string Other = "other.bin.tmp." + std::to_string(Child) + ".3";
	const std::string NotOurs = "save.bin.tmp.notes";
	for (const std::string& Name : {Dead, Live, Other, NotOurs})
	{
		// The unnamed stream closes at the end of the statement, so each file is complete on disk
		// before the save looks for it.
		std::ofstream(Root / Name) << "half";
	}
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("fourth"), *File));
	EXPECT_FALSE(std::filesystem::exists(Root / Dead));
	EXPECT_TRUE(std::filesystem::exists(Root / Live));
	EXPECT_TRUE(std::filesystem::exists(Root / Other));
	EXPECT_TRUE(std::filesystem::exists(Root / NotOurs));
	FString Loaded;
	ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *File));
	EXPECT_EQ(Loaded, FString(TEXT("fourth")));
}

namespace
{
	// A file layer that records the calls a save makes, by what they act on, and fails the one a
	// test names (with a plausible errno); the calls themselves are the system's.
	std::vector<std::string> GSaveCalls;
	std::string GFailingCall;
	// Descriptor of the directory while it is open, otherwise -1. It is how fsync and close calls
	// on the directory are told from those on the temporary.
	int GDirectoryFile = -1;

	// Logs the call before deciding its fate, so a call made to fail still appears in the list.
	// True tells the caller to set errno and fail.
	bool Record(const std::string& Call)
	{
		GSaveCalls.push_back(Call);
		return Call == GFailingCall;
	}
	std::string Target(const int File)
	{
		return File == GDirectoryFile ? "directory" : "temporary";
	}

	int RecordOpen(const char* Path, const int Flags, const mode_t Mode)
	{
		const bool bDirectory = (Flags & O_DIRECTORY) != 0;
		if (Record(bDirectory ? "open directory" : "open temporary"))
		{
			errno = EACCES;
			return -1;
		}
		const int File = ::open(Path, Flags, Mode);
		if (bDirectory)
		{
			GDirectoryFile = File;
		}
		return File;
	}
	int RecordFChmod(const int File, const mode_t Mode)
	{
		if (Record("fchmod"))
		{
			errno = EPERM;
			return -1;
		}
		return ::fchmod(File, Mode);
	}
	ssize_t RecordWrite(const int File, const void* Data, const size_t Size)
	{
		if (Record("write"))
		{
			errno = ENOSPC;
			return -1;
		}
		return ::write(File, Data, Size);
	}
	int RecordFSync(const int File)
	{
		if (Record("fsync " + Target(File)))
		{
			errno = EIO;
			return -1;
		}
		// Reaches the replacement fsync defined above, so the path is logged there as well.
		return fsync(File);
	}
	int RecordClose(const int File)
	{
		// The name is worked out before the descriptor is forgotten, or closing the directory
		// would be logged as closing the temporary.
		const std::string Call = "close " + Target(File);
		if (File == GDirectoryFile)
		{
			// The system may hand the same number to the next file opened, which must not be taken
			// for the directory.
			GDirectoryFile = -1;
		}
		::close(File);
		// The descriptor has really been closed by now, so a simulated failure leaks nothing.
		// errno is set last so that the real close can't overwrite it.
		if (Record(Call))
		{
			errno = EIO;
			return -1;
		}
		return 0;
	}
	int RecordRename(const char* From, const char* To)
	{
		if (Record("rename"))
		{
			errno = EXDEV;
			return -1;
		}
		return ::rename(From, To);
	}
	int RecordUnlink(const char* Path)
	{
		// The result is ignored on purpose: clean-up can't be made to fail, it is only logged.
		Record("unlink temporary");
		return ::unlink(Path);
	}

	class FFileSaveCallsTest : public FFileTestDirectory
	{
	protected:
		void SetUp() override
		{
			FFileTestDirectory::SetUp();
			// The file a save replaces, written with the system's own calls.
			ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("old"), *Path("save.txt")));
			UE::Core::Private::FFileSystemCalls& Calls = UE::Core::Private::GetFileSystemCalls();
			// Copied before any entry is replaced, since TearDown restores the table from this
			// copy.
			SystemCalls = Calls;
			Calls.Open = RecordOpen;
			Calls.FChmod = RecordFChmod;
			Calls.Write = RecordWrite;
			Calls.FSync = RecordFSync;
			Calls.Close = RecordClose;
			Calls.Rename = RecordRename;
			Calls.Unlink = RecordUnlink;
			GSaveCalls.clear();
			GFailingCall.clear();
			GDirectoryFile = -1;
		}
		void TearDown() override
		{
			UE::Core::Private::GetFileSystemCalls() = SystemCalls;
			FFileTestDirectory::TearDown();
		}

		UE::Core::Private::FFileSystemCalls SystemCalls;
	};
}

// The data reach the disk before they replace the old file, and the replacement reaches it
// before the save reports success.
TEST_F(FFileSaveCallsTest, ASaveFlushesTheDataRenamesAndFlushesTheDirectory)
{
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("new"), *Path("save.txt")));
	const std::vector<std::string> Expected = {
		"open temporary", "fchmod", "write", "fsync temporary", "close temporary",
		"rename",
		"open directory", "fsync directory", "close directory"};
	EXPECT_EQ(GSaveCalls, Expected);
	EXPECT_EQ(ReadBytes(Root / "save.txt"), "new");
}

// Whichever call fails, the save says so and leaves no temporary behind; up to the rename the old
// file stays as it was. A failed flush of the directory fails the save even though the new file
// is in place, since it may not outlast a power loss.
TEST_F(FFileSaveCallsTest, AFailedCallFailsTheSave)
{
	struct FCase
	{
		const char* Call;
		bool bSaved;
		const char* Left;
	};
	// The rename is the dividing line: earlier failures leave "old", later ones leave "new". A
	// failed close of the directory still counts as saved because its flush has already succeeded.
	const FCase Cases[] = {
		{"open temporary", false, "old"},
		{"fchmod", false, "old"},
		{"write", false, "old"},
		{"fsync temporary", false, "old"},
		{"close temporary", false, "old"},
		{"rename", false, "old"},
		{"open directory", false, "new"},
		{"fsync directory", false, "new"},
		{"close directory", true, "new"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Call);
		// The recording calls stay installed, so the previous case's failure has to be switched
		// off before the old contents can be put back. The log is cleared after that save, leaving
		// just the calls of the one under test.
		GFailingCall.clear();
		ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("old"), *Path("save.txt")));
		GSaveCalls.clear();
		GFailingCall = Case.Call;
		EXPECT_EQ(FFileHelper::SaveStringToFile(TEXT("new"), *Path("save.txt")), Case.bSaved);
		// Guards against a name that matches no call, with which the last case would pass without
		// testing anything.
		EXPECT_NE(std::find(GSaveCalls.begin(), GSaveCalls.end(), Case.Call), GSaveCalls.end()) << "the call was never made";
		EXPECT_EQ(ReadBytes(Root / "save.txt"), Case.Left);
		TArray<FString> Names;
		IFileManager::Get().FindFiles(Names, *Path(""), true, true);
		EXPECT_EQ(Names, TArray<FString>({TEXT("save.txt")}));
	}
}
