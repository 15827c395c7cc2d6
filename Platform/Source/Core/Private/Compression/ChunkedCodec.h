#pragma once

#include "CoreTypes.h"

// The one codec behind every compression entry point. A payload is a sequence of
// independent zstd frames, one per chunk of input, each recording its decompressed size and
// a checksum of its content. Every thread keeps one zstd context of each kind for all its calls;
// any thread may call at any time. The frames are the chunk table: a decoder walks them, checks
// that the sizes add up before writing anything, and the sequential and threaded paths read
// each other's payloads.
namespace ChunkedCodec
{
	// Input bytes per frame; also the unit of work of the threaded paths.
	constexpr int64 ChunkSize = 256 * 1024;

	// The threaded paths hand chunks to the scheduler's workers only from this many bytes on
	// (input for compression, output for decompression); below it a call runs on its own thread.
	// A chunk takes a millisecond or more to compress at the usual levels but some 50 us to
	// decode, while handing work to a sleeping worker costs tens of microseconds, so decoding
	// is split only when every helper gets several chunks (BM_Decompress in
	// Benchmarks/SerializationBenchmarks.cpp).
	constexpr int64 ParallelCompressThreshold = 4 * ChunkSize;
	constexpr int64 ParallelDecompressThreshold = 16 * ChunkSize;

	int64 CompressBound(int64 UncompressedSize);

	// Returns the payload size, or -1 when the arguments are bad or the output does not fit.
	int64 Compress(void* Out, int64 OutCapacity, const void* In, int64 InSize, int32 ZstdLevel, bool bParallel);

	// What the payload's frames record as their decompressed sizes, added up; -1 when a frame is
	// cut short or malformed, or records more than its blocks can produce. A frame whose record
	// only decoding can confirm (a few compressed bytes claiming many) is decoded into scratch
	// space of one chunk first, so the answer never passes what the payload holds by more than
	// a small multiple of its size. Empty input records 0 bytes.
	int64 GetDecompressedSize(const void* In, int64 InSize);

	// True when the payload decodes to exactly OutSize bytes.
	bool Decompress(void* Out, int64 OutSize, const void* In, int64 InSize, bool bParallel);
}
