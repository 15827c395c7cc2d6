#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"

// The engine's data-compression entry points. Every compressor and level is served by one
// lossless codec here, so blobs written by this build read back only in this build.
namespace FOodleDataCompression
{
	enum class ECompressor : uint8
	{
		NotSet = 0,
		Selkie = 1,
		Mermaid = 2,
		Kraken = 3,
		Leviathan = 4,
	};

	enum class ECompressionLevel : int8
	{
		HyperFast4 = -4,
		HyperFast3 = -3,
		HyperFast2 = -2,
		HyperFast1 = -1,
		None = 0,
		SuperFast = 1,
		VeryFast = 2,
		Fast = 3,
		Normal = 4,
		Optimal1 = 5,
		Optimal2 = 6,
		Optimal3 = 7,
		Optimal4 = 8,
		Optimal5 = 9,
	};

	const TCHAR* ECompressorToString(ECompressor Compressor);
	const TCHAR* ECompressionLevelToString(ECompressionLevel Level);

	// Worst-case output size of Compress and CompressParallel for an input of this size.
	int64 CompressedBufferSizeNeeded(int64 InUncompressedSize);
	int64 GetMaximumCompressedSize(int64 InUncompressedSize);

	// Returns the compressed size, or 0 on failure (bad arguments, buffer too small).
	// The payload is always made of independent chunks, so CompressIndependentChunks and
	// DiskSize change nothing.
	int64 Compress(void* OutCompressedData, int64 InCompressedBufferSize, const void* InUncompressedData,
		int64 InUncompressedSize, ECompressor Compressor, ECompressionLevel Level,
		bool CompressIndependentChunks = false, int64 DiskSize = 0);

	// False when the payload is corrupt, truncated or does not decode to exactly
	// InUncompressedSize bytes; the output is then unspecified but never overrun.
	bool Decompress(void* OutUncompressedData, int64 InUncompressedSize, const void* InCompressedData,
		int64 InCompressedSize);

	// The size the payload's chunks record: what a Decompress of it needs room for, known before
	// allocating that room. -1 when a chunk is cut short or malformed, or records more than its
	// blocks hold. Read from the chunks' headers, except that a chunk whose few compressed bytes
	// claim much is decoded into a chunk of scratch space to confirm it, so a forged payload
	// never gets more than a small multiple of its own size in room beyond what it decodes to;
	// a payload whose size reads fine may still fail to decode.
	int64 GetDecompressedSize(const void* InCompressedData, int64 InCompressedSize);

	// Same payload as Compress (either decoder reads either form), with chunks spread over threads.
	int64 CompressParallel(void* OutCompressedData, int64 InCompressedBufferSize, const void* InUncompressedData,
		int64 InUncompressedSize, ECompressor Compressor, ECompressionLevel Level,
		bool CompressIndependentChunks = false);
	bool CompressParallel(TArray64<uint8>& OutCompressed, const void* InData, int64 InDataSize,
		ECompressor Compressor, ECompressionLevel Level, bool CompressIndependentChunks = false);

	bool DecompressParallel(void* OutUncompressedData, int64 InUncompressedSize, const void* InCompressedData,
		int64 InCompressedSize);
}
