/*
 * Packs bytes into a self-describing blob, a header of three 64-bit fields followed by an Oodle
 * payload, and unpacks it again. Compress writes the payload behind space kept for the header and
 * fills the header in last. Both Decompress overloads share one template that checks the header
 * against the blob, then against the payload, before it allocates any output. Empty data and an
 * empty blob stand for each other, without a header.
 */
#include "Utilities/VoxelCompressionUtilities.h"
#include "Startup/VoxelCoreGlobals.h"

#include <cstring>
#include <limits>

namespace
{
	// Copied to and from the blob byte for byte, so changing the fields or their order changes the
	// stored format.
	struct FBlobHeader
	{
		uint64 Magic = 0;
		uint64 UncompressedSize = 0;
		uint64 CompressedSize = 0;
	};
	static_assert(sizeof(FBlobHeader) == FVoxelUtilities::CompressedBlobHeaderSize);

	// The payload size when the header is sound and the blob holds exactly that payload, -1 otherwise.
	int64 CheckBlob(TConstArrayView64<uint8> Blob, int64 MaxOutput, FBlobHeader& OutHeader)
	{
		if (Blob.Num() < FVoxelUtilities::CompressedBlobHeaderSize)
		{
			return -1;
		}
		// Copied rather than cast, because the blob's bytes need not be aligned for uint64.
		std::memcpy(&OutHeader, Blob.GetData(), sizeof(OutHeader));
		if (OutHeader.Magic != FVoxelUtilities::CompressedBlobMagic)
		{
			return -1;
		}
		const uint64 PayloadSize = uint64(Blob.Num() - FVoxelUtilities::CompressedBlobHeaderSize);
		// The payload must fill the rest of the blob exactly. A 124-byte blob has 24 bytes of
		// header, so CompressedSize must be 100; truncated or extended blobs fail here.
		if (OutHeader.CompressedSize != PayloadSize)
		{
			return -1;
		}
		// The claimed size must fit the output array, the overall cap and the allowed ratio to the
		// payload, whichever is smallest.
		const uint64 Limit = std::min<uint64>(
			uint64(std::min(MaxOutput, FVoxelUtilities::MaxCompressedBlobUncompressedSize)),
			PayloadSize * uint64(FVoxelUtilities::MaxCompressedBlobRatio));
		if (OutHeader.UncompressedSize > Limit)
		{
			return -1;
		}
		return int64(PayloadSize);
	}

	// Any failure leaves OutData empty, as does an empty blob, so only the return value tells them
	// apart. Blob must not view OutData, which is reset first.
	template <typename ArrayType>
	bool DecompressInto(TConstArrayView64<uint8> Blob, ArrayType& OutData, bool bParallel)
	{
		using SizeType = typename ArrayType::SizeType;
		OutData.Reset();
		if (Blob.Num() == 0)
		{
			return true;
		}
		FBlobHeader Header;
		// The output array's own index type sets the limit, which makes the SizeType cast below
		// lossless. A claim of 3 GiB is refused for TArray with its 32-bit sizes.
		const int64 PayloadSize = CheckBlob(Blob, int64(std::numeric_limits<SizeType>::max()), Header);
		if (PayloadSize < 0)
		{
			return false;
		}
		const int64 OutputSize = int64(Header.UncompressedSize);
		const uint8* Payload = Blob.GetData() + FVoxelUtilities::CompressedBlobHeaderSize;
		// A claim within the ratio bound can still be far more than the payload holds (a large
		// payload, its size field raised): the payload's own chunk sizes must agree with it before
		// any room is allocated.
		if (FOodleDataCompression::GetDecompressedSize(Payload, PayloadSize) != OutputSize)
		{
			return false;
		}
		OutData.SetNumUninitialized(SizeType(OutputSize), EAllowShrinking::No);
		const bool bDecoded = bParallel
			? FOodleDataCompression::DecompressParallel(OutData.GetData(), OutputSize, Payload, PayloadSize)
			: FOodleDataCompression::Decompress(OutData.GetData(), OutputSize, Payload, PayloadSize);
		if (!bDecoded)
		{
			// Discards whatever a failed decode had already written.
			OutData.Reset();
			return false;
		}
		return true;
	}
}

// Data must not view OutBlob, which is reset before Data is read. On failure OutBlob is empty and
// its memory released.
bool FVoxelUtilities::Compress(
	TConstArrayView64<uint8> Data,
	TArray64<uint8>& OutBlob,
	bool bParallel,
	FOodleDataCompression::ECompressor Compressor,
	FOodleDataCompression::ECompressionLevel Level)
{
	OutBlob.Reset();
	if (Data.Num() == 0)
	{
		return true;
	}

	const int64 Capacity = FOodleDataCompression::CompressedBufferSizeNeeded(Data.Num());
	// Reserves the largest size the compressor may need plus the header, so the payload is written
	// straight to its final place.
	OutBlob.SetNumUninitialized(Capacity + CompressedBlobHeaderSize);
	uint8* Payload = OutBlob.GetData() + CompressedBlobHeaderSize;
	const int64 CompressedSize = bParallel
		? FOodleDataCompression::CompressParallel(Payload, Capacity, Data.GetData(), Data.Num(), Compressor, Level)
		: FOodleDataCompression::Compress(Payload, Capacity, Data.GetData(), Data.Num(), Compressor, Level);

	// A header with no payload would read back as nothing at all: the save must fail instead.
	if (CompressedSize <= 0 || CompressedSize > Capacity)
	{
		UE_LOG(LogVoxel, Error, TEXT("Compressing %lld bytes failed"), Data.Num());
		OutBlob.Empty();
		return false;
	}

	// Trims the unused capacity from the count but keeps the allocation, so the blob can hold more
	// memory than its size suggests.
	OutBlob.SetNum(CompressedSize + CompressedBlobHeaderSize, EAllowShrinking::No);
	const FBlobHeader Header{CompressedBlobMagic, uint64(Data.Num()), uint64(CompressedSize)};
	std::memcpy(OutBlob.GetData(), &Header, sizeof(Header));
	return true;
}

bool FVoxelUtilities::Decompress(TConstArrayView64<uint8> Blob, TArray64<uint8>& OutData, bool bParallel)
{
	return DecompressInto(Blob, OutData, bParallel);
}

bool FVoxelUtilities::Decompress(TConstArrayView64<uint8> Blob, TArray<uint8>& OutData, bool bParallel)
{
	return DecompressInto(Blob, OutData, bParallel);
}
