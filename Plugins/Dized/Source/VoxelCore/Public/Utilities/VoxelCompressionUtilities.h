#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ArrayView.h"
#include "Compression/OodleDataCompression.h"

// Compressed blobs: large saved byte streams stored as a 24-byte header and the engine
// compressor's payload.
//
//     TArray64<uint8> Blob;
//     if (!FVoxelUtilities::Compress(Bytes, Blob, true, Leviathan, Optimal3)) { fail the save }
//     TArray64<uint8> Restored;
//     if (!FVoxelUtilities::Decompress(Blob, Restored, true)) { fail the load }
//
// Layout, little-endian: uint64 magic "OODLE_VO", uint64 UncompressedSize, uint64
// CompressedSize, then CompressedSize payload bytes. An empty input is an empty blob (no
// header). Both functions are pure and may run on any thread; the parallel forms spread the
// work over the engine's workers. Every malformed blob is rejected before anything is
// allocated for it, and a rejection leaves the output empty.
namespace FVoxelUtilities
{
	constexpr uint64 CompressedBlobMagic = 0x4F565F454C444F4Full; // "OODLE_VO"
	constexpr int64 CompressedBlobHeaderSize = 24;
	// No blob may claim more than this; sculpt saves stay far below it.
	constexpr int64 MaxCompressedBlobUncompressedSize = int64(1) << 36;
	// The codec never expands a payload this far, so a header claiming more is forged and
	// must not make us allocate for it. Its densest frame, 256 KiB of one repeated byte, still
	// takes 21 bytes (frame header, two run-length blocks, checksum): a ratio of about 12,500.
	constexpr int64 MaxCompressedBlobRatio = int64(1) << 14;

	// False when the compressor fails: OutBlob is then empty and the caller must fail its save.
	[[nodiscard]] bool Compress(
		TConstArrayView64<uint8> Data,
		TArray64<uint8>& OutBlob,
		bool bParallel,
		FOodleDataCompression::ECompressor Compressor = FOodleDataCompression::ECompressor::Leviathan,
		FOodleDataCompression::ECompressionLevel Level = FOodleDataCompression::ECompressionLevel::Optimal3);

	// OutData is emptied (its capacity kept) and filled only on success.
	[[nodiscard]] bool Decompress(TConstArrayView64<uint8> Blob, TArray64<uint8>& OutData, bool bParallel);
	// The same into a 32-bit array: a blob claiming more than it can hold is rejected.
	[[nodiscard]] bool Decompress(TConstArrayView64<uint8> Blob, TArray<uint8>& OutData, bool bParallel);
}
