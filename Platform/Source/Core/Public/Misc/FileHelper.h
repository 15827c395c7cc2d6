#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ArrayView.h"
#include "Containers/UnrealString.h"

class IFileManager;

// Whole-file loads and saves. Every failure returns false and logs the file and the reason.
// Saves write a temporary file next to the target, flush it to the disk, rename it over the
// target (keeping the target's permission bits) and flush the directory: a failed save leaves
// the previous file (or no file) behind, never a partial one, and a save that returned true
// outlasts a power loss. When only the last flush fails the new file may already be in place,
// but the save still returns false.
struct FFileHelper
{
	enum class EHashOptions
	{
		None = 0,
	};

	enum class EEncodingOptions
	{
		// UTF-8 without a byte-order mark (plain ASCII text is therefore written byte for byte).
		AutoDetect,
		// One byte per character; characters above 0x7F are written as '?'.
		ForceAnsi,
		// UTF-16 little-endian with a byte-order mark.
		ForceUnicode,
		// UTF-8 with a byte-order mark.
		ForceUTF8,
		ForceUTF8WithoutBOM,
	};

	static bool LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename, uint32 Flags = 0);

	// Decodes UTF-8 (with or without a byte-order mark) or UTF-16 with a byte-order mark.
	static bool LoadFileToString(FString& Result, const TCHAR* Filename, EHashOptions VerifyFlags = EHashOptions::None, uint32 ReadFlags = 0);

	// One string per line, without the line breaks ("\n" or "\r\n"); a final line break adds no empty line.
	static bool LoadFileToStringArray(TArray<FString>& Result, const TCHAR* Filename);

	// Text to a string, as LoadFileToString decodes a file's bytes.
	static void BufferToString(FString& Result, const uint8* Buffer, int32 Size);

	static bool SaveArrayToFile(TArrayView<const uint8> Array, const TCHAR* Filename, IFileManager* FileManager = nullptr, uint32 WriteFlags = 0);

	static bool SaveStringToFile(const FString& String, const TCHAR* Filename, EEncodingOptions EncodingOptions = EEncodingOptions::AutoDetect, IFileManager* FileManager = nullptr, uint32 WriteFlags = 0);
};
