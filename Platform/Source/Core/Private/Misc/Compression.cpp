/*
 * Compresses and restores memory blocks through ChunkedCodec behind the engine's format names. The
 * name is only checked against the known list and never reaches the codec, so each valid name
 * gives the same encoding. Callers size the output buffer with CompressMemoryBound, compress into
 * it, and must remember the uncompressed size for UncompressMemory.
 */
#include "Misc/Compression.h"

#include "Compression/ChunkedCodec.h"
#include "Logging/LogMacros.h"

DEFINE_LOG_CATEGORY_STATIC(LogCompression, Log, All);

const FName NAME_Zlib(TEXT("Zlib"));
const FName NAME_Gzip(TEXT("Gzip"));
const FName NAME_LZ4(TEXT("LZ4"));
const FName NAME_Oodle(TEXT("Oodle"));

namespace
{
	// The level every format name gets: a balanced default, as the engine's formats use.
	constexpr int32 DefaultCodecLevel = 3;
}

bool FCompression::IsFormatValid(FName FormatName)
{
	return FormatName == NAME_Zlib || FormatName == NAME_Gzip || FormatName == NAME_LZ4 || FormatName == NAME_Oodle;
}

int32 FCompression::CompressMemoryBound(FName FormatName, int32 UncompressedSize, ECompressionFlags, int32)
{
	if (!IsFormatValid(FormatName) || UncompressedSize < 0)
	{
		UE_LOG(LogCompression, Error, TEXT("CompressMemoryBound: unknown format %s or negative size %d"),
			*FormatName.ToString(), UncompressedSize);
		return 0;
	}
	const int64 Bound = ChunkedCodec::CompressBound(UncompressedSize);
	// The bound is computed in 64 bits; one that does not fit in int32 gives 0, the same result as
	// for bad arguments, but without a log line.
	return Bound > int64(INT32_MAX) ? 0 : int32(Bound);
}

// CompressedSize is the buffer's capacity on entry and the number of bytes used on success.
bool FCompression::CompressMemory(FName FormatName, void* CompressedBuffer, int32& CompressedSize,
	const void* UncompressedBuffer, int32 UncompressedSize, ECompressionFlags Flags, int32)
{
	if (!IsFormatValid(FormatName))
	{
		UE_LOG(LogCompression, Error, TEXT("CompressMemory: unknown format %s"), *FormatName.ToString());
		return false;
	}
	// Speed is tested first, so it wins when both bias flags are set: level 1 for speed, 9 for
	// size, 3 otherwise.
	const int32 Level = (Flags & COMPRESS_BiasSpeed) ? 1 : (Flags & COMPRESS_BiasSize) ? 9 : DefaultCodecLevel;
	const int64 Result = ChunkedCodec::Compress(CompressedBuffer, CompressedSize, UncompressedBuffer, UncompressedSize, Level, false);
	if (Result < 0)
	{
		UE_LOG(LogCompression, Error, TEXT("CompressMemory: %d bytes do not fit in %d bytes"), UncompressedSize, CompressedSize);
		return false;
	}
	CompressedSize = int32(Result);
	return true;
}

bool FCompression::UncompressMemory(FName FormatName, void* UncompressedBuffer, int32 UncompressedSize,
	const void* CompressedBuffer, int32 CompressedSize, ECompressionFlags, int32)
{
	if (!IsFormatValid(FormatName))
	{
		UE_LOG(LogCompression, Error, TEXT("UncompressMemory: unknown format %s"), *FormatName.ToString());
		return false;
	}
	// UncompressedSize is the size expected, not just a capacity; a mismatch is treated like
	// corrupt data.
	if (!ChunkedCodec::Decompress(UncompressedBuffer, UncompressedSize, CompressedBuffer, CompressedSize, false))
	{
		UE_LOG(LogCompression, Warning, TEXT("UncompressMemory: corrupt data or size mismatch (%d compressed, %d expected)"),
			CompressedSize, UncompressedSize);
		return false;
	}
	return true;
}
