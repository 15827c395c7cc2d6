#pragma once

#include "CoreTypes.h"
#include "Containers/StringConv.h"
#include "Containers/UnrealString.h"

#include <filesystem>
#include <string>

namespace UE::Core::Private
{
	// File system paths are UTF-8 bytes on this platform; text is converted only here.
	inline std::filesystem::path ToFilesystemPath(const TCHAR* Path)
	{
		const FTCHARToUTF8 Converted(Path ? Path : TEXT(""));
		return std::filesystem::path(std::string(Converted.Get(), size_t(Converted.Length())));
	}

	inline FString FromFilesystemPath(const std::filesystem::path& Path)
	{
		const std::string Utf8 = Path.generic_string();
		const FUTF8ToTCHAR Converted(Utf8.data(), int32(Utf8.size()));
		return FString(Converted.Get());
	}

	// The system's reason for the last failed call, for messages.
	inline FString DescribeError(const std::error_code& Error)
	{
		return FString(UTF8_TO_TCHAR(Error.message().c_str()));
	}
}
