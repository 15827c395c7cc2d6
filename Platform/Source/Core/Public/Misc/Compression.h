#pragma once

#include "CoreTypes.h"
#include "UObject/NameTypes.h"

enum ECompressionFlags : int32
{
	COMPRESS_NoFlags = 0,
	COMPRESS_BiasMemory = 0x10,
	COMPRESS_BiasSize = COMPRESS_BiasMemory,
	COMPRESS_BiasSpeed = 0x20,
	COMPRESS_SourceIsPadded = 0x80,
	COMPRESS_OptionsFlagsMask = 0xF0,
	COMPRESS_ForPackaging = 0x100,
	COMPRESS_ForPurposeMask = 0xF00,
};

// Format names the compression entry points accept. All of them are served by the same
// lossless codec, so data is only readable by this build.
extern const FName NAME_Zlib;
extern const FName NAME_Gzip;
extern const FName NAME_LZ4;
extern const FName NAME_Oodle;

struct FCompression
{
	static bool IsFormatValid(FName FormatName);

	// Worst-case compressed size; 0 for an unknown format or a negative size.
	static int32 CompressMemoryBound(FName FormatName, int32 UncompressedSize,
		ECompressionFlags Flags = COMPRESS_NoFlags, int32 CompressionData = 0);

	// On entry CompressedSize is the capacity of CompressedBuffer; on success it is the bytes written.
	static bool CompressMemory(FName FormatName, void* CompressedBuffer, int32& CompressedSize,
		const void* UncompressedBuffer, int32 UncompressedSize,
		ECompressionFlags Flags = COMPRESS_NoFlags, int32 CompressionData = 0);

	// False on corrupt input or when the data does not decode to exactly UncompressedSize bytes.
	static bool UncompressMemory(FName FormatName, void* UncompressedBuffer, int32 UncompressedSize,
		const void* CompressedBuffer, int32 CompressedSize,
		ECompressionFlags Flags = COMPRESS_NoFlags, int32 CompressionData = 0);
};
