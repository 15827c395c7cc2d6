/*
 * Adapts the engine's compressor and level enums to the chunked zstd codec, which does the
 * compressing and decoding. The compression entry points meet in one helper that validates both
 * enums, turns the level into a zstd level and changes the codec's -1 into a logged 0.
 * Decompression and size queries go straight to the codec and return its result as is. The serial
 * and parallel variants differ only in the flag they pass on, so either kind of decoder reads
 * either kind of payload.
 */
#include "Compression/OodleDataCompression.h"

#include "ChunkedCodec.h"
#include "Logging/LogMacros.h"

DEFINE_LOG_CATEGORY_STATIC(LogOodleCompression, Log, All);

namespace
{
	using namespace FOodleDataCompression;

	// The compressor is checked but never passed on, so two valid compressors at the same level
	// give the same payload.
	bool IsValidCompressor(ECompressor Compressor)
	{
		return uint8(Compressor) <= uint8(ECompressor::Leviathan);
	}

	// Levels keep their order: each named level maps to a codec level that is at least as
	// strong as the one before it. The compressor only names a speed/size trade-off in the
	// engine; here the level alone decides. The codec levels are the ones that buy ratio on
	// 256 KiB chunks (BM_ZstdChunkLevel in Benchmarks/SerializationBenchmarks.cpp): 4 to 8 each
	// gain a little over the one before, 9 to 12 gain nothing over 8 at up to seven times its
	// time, and only 15 and 19 find the long matches of sculpted heights, at ten times and more.
	bool ToCodecLevel(ECompressionLevel Level, int32& OutLevel)
	{
		static constexpr int32 Levels[] = { -4, -3, -2, -1, 1, 1, 2, 3, 4, 6, 7, 8, 15, 19 };
		// The index is the distance from HyperFast4: a level 9 steps above it selects Levels[9],
		// which is 6. A value below HyperFast4 gives a negative index, hence the signed arithmetic
		// and the check at both ends.
		const int32 Index = int32(Level) - int32(ECompressionLevel::HyperFast4);
		if (Index < 0 || Index >= int32(UE_ARRAY_COUNT(Levels)))
		{
			return false;
		}
		OutLevel = Levels[Index];
		return true;
	}

	int64 CompressImpl(void* Out, int64 OutCapacity, const void* In, int64 InSize,
		ECompressor Compressor, ECompressionLevel Level, bool bParallel)
	{
		int32 CodecLevel = 0;
		if (!IsValidCompressor(Compressor) || !ToCodecLevel(Level, CodecLevel))
		{
			UE_LOG(LogOodleCompression, Error, TEXT("Compress: invalid compressor %d or level %d"), int32(Compressor), int32(Level));
			return 0;
		}
		const int64 Result = ChunkedCodec::Compress(Out, OutCapacity, In, InSize, CodecLevel, bParallel);
		if (Result < 0)
		{
			UE_LOG(LogOodleCompression, Error, TEXT("Compress failed: %lld bytes into a buffer of %lld bytes"),
				(long long)InSize, (long long)OutCapacity);
			// Zero is unambiguous as a failure: even empty input compresses to one frame with a
			// header, so success is always positive.
			return 0;
		}
		return Result;
	}
}

const TCHAR* FOodleDataCompression::ECompressorToString(ECompressor Compressor)
{
	switch (Compressor)
	{
	case ECompressor::NotSet: return TEXT("NotSet");
	case ECompressor::Selkie: return TEXT("Selkie");
	case ECompressor::Mermaid: return TEXT("Mermaid");
	case ECompressor::Kraken: return TEXT("Kraken");
	case ECompressor::Leviathan: return TEXT("Leviathan");
	}
	// Reached by values that match no case, such as an integer cast to the enum.
	return TEXT("invalid");
}

const TCHAR* FOodleDataCompression::ECompressionLevelToString(ECompressionLevel Level)
{
	switch (Level)
	{
	case ECompressionLevel::HyperFast4: return TEXT("HyperFast4");
	case ECompressionLevel::HyperFast3: return TEXT("HyperFast3");
	case ECompressionLevel::HyperFast2: return TEXT("HyperFast2");
	case ECompressionLevel::HyperFast1: return TEXT("HyperFast1");
	case ECompressionLevel::None: return TEXT("None");
	case ECompressionLevel::SuperFast: return TEXT("SuperFast");
	case ECompressionLevel::VeryFast: return TEXT("VeryFast");
	case ECompressionLevel::Fast: return TEXT("Fast");
	case ECompressionLevel::Normal: return TEXT("Normal");
	case ECompressionLevel::Optimal1: return TEXT("Optimal1");
	case ECompressionLevel::Optimal2: return TEXT("Optimal2");
	case ECompressionLevel::Optimal3: return TEXT("Optimal3");
	case ECompressionLevel::Optimal4: return TEXT("Optimal4");
	case ECompressionLevel::Optimal5: return TEXT("Optimal5");
	}
	return TEXT("invalid");
}

// The sum of the worst cases of the separate chunks: 600 KiB counts as two full 256 KiB chunks
// plus one of 88 KiB. Empty input still needs room for one frame; a negative size gives 0.
int64 FOodleDataCompression::CompressedBufferSizeNeeded(int64 InUncompressedSize)
{
	return ChunkedCodec::CompressBound(InUncompressedSize);
}

int64 FOodleDataCompression::GetMaximumCompressedSize(int64 InUncompressedSize)
{
	return ChunkedCodec::CompressBound(InUncompressedSize);
}

int64 FOodleDataCompression::Compress(void* OutCompressedData, int64 InCompressedBufferSize, const void* InUncompressedData,
	int64 InUncompressedSize, ECompressor Compressor, ECompressionLevel Level, bool, int64)
{
	return CompressImpl(OutCompressedData, InCompressedBufferSize, InUncompressedData, InUncompressedSize, Compressor, Level, false);
}

// InUncompressedSize is the exact decoded size, not a capacity: if the frames' recorded sizes add
// up to anything else, this returns false before writing. A frame that fails to decode later can
// leave the output partly written.
bool FOodleDataCompression::Decompress(void* OutUncompressedData, int64 InUncompressedSize, const void* InCompressedData,
	int64 InCompressedSize)
{
	return ChunkedCodec::Decompress(OutUncompressedData, InUncompressedSize, InCompressedData, InCompressedSize, false);
}

// Worker threads are used only from 1 MiB of input (4 chunks of 256 KiB); smaller input runs on
// the calling thread.
int64 FOodleDataCompression::CompressParallel(void* OutCompressedData, int64 InCompressedBufferSize, const void* InUncompressedData,
	int64 InUncompressedSize, ECompressor Compressor, ECompressionLevel Level, bool)
{
	return CompressImpl(OutCompressedData, InCompressedBufferSize, InUncompressedData, InUncompressedSize, Compressor, Level, true);
}

bool FOodleDataCompression::CompressParallel(TArray64<uint8>& OutCompressed, const void* InData, int64 InDataSize,
	ECompressor Compressor, ECompressionLevel Level, bool)
{
	// Emptied first so that every failure path leaves an empty array. InData must therefore not
	// point into OutCompressed.
	OutCompressed.Reset();
	const int64 Bound = CompressedBufferSizeNeeded(InDataSize);
	// Only a negative size ends here, since empty input has a positive bound.
	if (Bound <= 0)
	{
		return false;
	}
	// Offering the full bound lets the codec compress each chunk directly into this array instead
	// of into separate scratch buffers.
	OutCompressed.SetNumUninitialized(Bound);
	const int64 Size = CompressImpl(OutCompressed.GetData(), Bound, InData, InDataSize, Compressor, Level, true);
	if (Size <= 0)
	{
		OutCompressed.Reset();
		return false;
	}
	// The codec has packed the frames together at the front, so cutting the array to Size drops
	// only unused room.
	OutCompressed.SetNum(Size);
	return true;
}

// Failure is -1 here, unlike the 0 of the compression calls, because 0 is the valid answer for an
// empty payload.
int64 FOodleDataCompression::GetDecompressedSize(const void* InCompressedData, int64 InCompressedSize)
{
	return ChunkedCodec::GetDecompressedSize(InCompressedData, InCompressedSize);
}

// Frames are spread over workers only from 4 MiB of output (16 chunks).
bool FOodleDataCompression::DecompressParallel(void* OutUncompressedData, int64 InUncompressedSize, const void* InCompressedData,
	int64 InCompressedSize)
{
	return ChunkedCodec::Decompress(OutUncompressedData, InUncompressedSize, InCompressedData, InCompressedSize, true);
}
