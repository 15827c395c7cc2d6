#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace UE::Core::Private
{
	// The system calls a file save makes, in one table: a test puts its own entries in to follow
	// their order or to make one of them fail. The defaults are the system's calls. Nothing changes
	// the table while files are saved.
	struct FFileSystemCalls
	{
		int (*Open)(const char* Path, int Flags, mode_t Mode) = [](const char* Path, int Flags, mode_t Mode) { return ::open(Path, Flags, Mode); };
		int (*FChmod)(int File, mode_t Mode) = ::fchmod;
		ssize_t (*Write)(int File, const void* Data, size_t Size) = ::write;
		int (*FSync)(int File) = ::fsync;
		int (*Close)(int File) = ::close;
		int (*Rename)(const char* From, const char* To) = ::rename;
		int (*Unlink)(const char* Path) = ::unlink;
	};

	inline FFileSystemCalls& GetFileSystemCalls()
	{
		static FFileSystemCalls Calls;
		return Calls;
	}
}
