#include "Utilities/VoxelCompressionUtilities.h"
#include "Templates/Function.h"
#include "TestCompressedFrames.h"
#include "TestHeap.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
	TArray64<uint8> MakeBytes(const int64 Num)
	{
		TArray64<uint8> Bytes;
		Bytes.SetNumUninitialized(Num);
		for (int64 Index = 0; Index < Num; Index++)
		{
			Bytes[Index] = uint8((Index * 31) ^ (Index >> 7));
		}
		return Bytes;
	}

	TArray64<uint8> CompressChecked(const TArray64<uint8>& Bytes, const bool bParallel)
	{
		TArray64<uint8> Blob;
		EXPECT_TRUE(FVoxelUtilities::Compress(Bytes, Blob, bParallel));
		return Blob;
	}

	void WriteU64(TArray64<uint8>& Blob, const int64 Offset, const uint64 Value)
	{
		std::memcpy(Blob.GetData() + Offset, &Value, 8);
	}
}

TEST(VoxelCompressedBlob, RoundTripsAcrossSizesAndBothEntryPoints)
{
	for (const int64 Num : {int64(0), int64(1), int64(23), int64(24), int64(4096), int64(600000)})
	{
		for (const bool bParallel : {false, true})
		{
			SCOPED_TRACE(testing::Message() << Num << " bytes, parallel " << bParallel);
			const TArray64<uint8> Bytes = MakeBytes(Num);
			const TArray64<uint8> Blob = CompressChecked(Bytes, bParallel);
			if (Num == 0)
			{
				EXPECT_EQ(Blob.Num(), 0);
			}
			else
			{
				ASSERT_GE(Blob.Num(), 24);
				EXPECT_EQ(std::memcmp(Blob.GetData(), "OODLE_VO", 8), 0);
				uint64 Sizes[2];
				std::memcpy(Sizes, Blob.GetData() + 8, 16);
				EXPECT_EQ(Sizes[0], uint64(Num));
				EXPECT_EQ(Sizes[1] + 24, uint64(Blob.Num()));
			}

			// Writers and readers of one store may use either entry point.
			for (const bool bReadParallel : {false, true})
			{
				TArray64<uint8> Restored;
				ASSERT_TRUE(FVoxelUtilities::Decompress(Blob, Restored, bReadParallel));
				EXPECT_EQ(Restored, Bytes);
			}
		}
	}
}

TEST(VoxelCompressedBlob, MalformedBlobsFailAndLeaveTheOutputEmpty)
{
	const TArray64<uint8> Valid = CompressChecked(MakeBytes(5000), false);

	struct FCase
	{
		const char* Rule;
		TFunction<void(TArray64<uint8>&)> Edit;
	};
	const FCase Cases[] = {
		{"23 bytes", [](TArray64<uint8>& Blob) { Blob.SetNum(23); }},
		{"one appended byte", [](TArray64<uint8>& Blob) { Blob.Add(0); }},
		{"one byte missing", [](TArray64<uint8>& Blob) { Blob.Pop(); }},
		{"compressed size too small", [](TArray64<uint8>& Blob) { uint64 Size; std::memcpy(&Size, Blob.GetData() + 16, 8); WriteU64(Blob, 16, Size - 1); }},
		{"uncompressed size off by one", [](TArray64<uint8>& Blob) { WriteU64(Blob, 8, 5001); }},
		{"claims far more than the payload can hold", [](TArray64<uint8>& Blob) { WriteU64(Blob, 8, uint64(1) << 40); }},
		{"claims the whole 64-bit range", [](TArray64<uint8>& Blob) { WriteU64(Blob, 8, ~uint64(0)); }},
		{"corrupt payload", [](TArray64<uint8>& Blob) { Blob[40] ^= 0x5A; Blob[Blob.Num() - 3] ^= 0x77; }},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Rule);
		TArray64<uint8> Blob = Valid;
		Case.Edit(Blob);
		TArray64<uint8> Output = MakeBytes(10);
		EXPECT_FALSE(FVoxelUtilities::Decompress(Blob, Output, false));
		EXPECT_EQ(Output.Num(), 0);
	}

	for (int32 Byte = 0; Byte < 8; Byte++)
	{
		TArray64<uint8> Blob = Valid;
		Blob[Byte] ^= 0x01;
		TArray64<uint8> Output;
		EXPECT_FALSE(FVoxelUtilities::Decompress(Blob, Output, true)) << "magic byte " << Byte;
	}
}

TEST(VoxelCompressedBlob, EveryPrefixOfAValidBlobFails)
{
	const TArray64<uint8> Valid = CompressChecked(MakeBytes(3000), false);
	for (int64 Num = 1; Num < Valid.Num(); Num++)
	{
		TArray64<uint8> Output;
		EXPECT_FALSE(FVoxelUtilities::Decompress(TConstArrayView64<uint8>(Valid.GetData(), Num), Output, false)) << Num;
		EXPECT_EQ(Output.Num(), 0);
	}
}

TEST(VoxelCompressedBlob, HeaderWithoutPayloadCannotClaimBytes)
{
	TArray64<uint8> Blob;
	Blob.SetNumZeroed(24);
	WriteU64(Blob, 0, FVoxelUtilities::CompressedBlobMagic);
	TArray64<uint8> Output;
	// Nothing can be claimed from zero payload bytes, and zero bytes decode to nothing.
	WriteU64(Blob, 8, 1);
	EXPECT_FALSE(FVoxelUtilities::Decompress(Blob, Output, false));
}

TEST(VoxelCompressedBlob, RatioBoundHoldsForTheDensestPayloadAndRejectsForgedClaims)
{
	// One repeated byte is the best case of the codec: it must still fit under the bound.
	TArray64<uint8> Zeros;
	Zeros.SetNumZeroed(int64(16) << 20);
	const TArray64<uint8> Dense = CompressChecked(Zeros, true);
	const int64 PayloadSize = Dense.Num() - FVoxelUtilities::CompressedBlobHeaderSize;
	EXPECT_LT(Zeros.Num(), PayloadSize * FVoxelUtilities::MaxCompressedBlobRatio);
	TArray64<uint8> Restored;
	EXPECT_TRUE(FVoxelUtilities::Decompress(Dense, Restored, true));
	EXPECT_EQ(Restored.Num(), Zeros.Num());

	// A claim one byte past the bound is refused before anything is allocated.
	TArray64<uint8> Forged = Dense;
	WriteU64(Forged, 8, uint64(PayloadSize * FVoxelUtilities::MaxCompressedBlobRatio + 1));
	TArray64<uint8> Output;
	EXPECT_FALSE(FVoxelUtilities::Decompress(Forged, Output, false));
	EXPECT_EQ(Output.Max(), 0);
}

TEST(VoxelCompressedBlob, ThirtyTwoBitOutputRejectsLargerClaimsBeforeAllocating)
{
	// Incompressible bytes, so that the payload is large enough for the claim below to stay
	// within the ratio bound.
	TArray64<uint8> Noise;
	Noise.SetNumUninitialized(200000);
	uint64 State = 0x9E3779B97F4A7C15ull;
	for (uint8& Byte : Noise)
	{
		State ^= State << 13;
		State ^= State >> 7;
		State ^= State << 17;
		Byte = uint8(State >> 56);
	}
	TArray64<uint8> Blob = CompressChecked(Noise, false);
	ASSERT_GT((Blob.Num() - FVoxelUtilities::CompressedBlobHeaderSize) * FVoxelUtilities::MaxCompressedBlobRatio, int64(1) << 31);
	// Within the ratio the payload allows, beyond what a 32-bit array can hold.
	WriteU64(Blob, 8, uint64(1) << 31);
	TArray<uint8> Output;
	EXPECT_FALSE(FVoxelUtilities::Decompress(Blob, Output, false));
	EXPECT_EQ(Output.Num(), 0);
	EXPECT_EQ(Output.Max(), 0);

	TArray<uint8> Restored;
	EXPECT_TRUE(FVoxelUtilities::Decompress(CompressChecked(MakeBytes(70000), true), Restored, true));
	EXPECT_EQ(Restored.Num(), 70000);
}

TEST(VoxelCompressedBlob, ClaimBeyondWhatThePayloadHoldsIsRefusedBeforeAllocating)
{
	// Within the ratio bound, but more than the payload's chunks record: refused with nothing
	// allocated, whichever way the claim is off.
	const TArray64<uint8> Valid = CompressChecked(MakeBytes(300000), true);
	for (const uint64 Claim : {uint64(300001), uint64(299999), uint64(600000), uint64(1) << 30})
	{
		SCOPED_TRACE(Claim);
		TArray64<uint8> Forged = Valid;
		WriteU64(Forged, 8, Claim);
		TArray64<uint8> Output;
		EXPECT_FALSE(FVoxelUtilities::Decompress(Forged, Output, false));
		EXPECT_EQ(Output.Max(), 0);
		TArray<uint8> Output32;
		EXPECT_FALSE(FVoxelUtilities::Decompress(Forged, Output32, true));
		EXPECT_EQ(Output32.Max(), 0);
	}
}

TEST(VoxelCompressedBlob, ForgedFramesCostNoRoomBeyondWhatTheyHold)
{
	// Blobs whose header and frame headers agree on a claim within the ratio bound while the
	// blocks hold almost nothing: a frame claiming the whole size over raw blocks, and frames
	// of a chunk each over two one-byte compressed blocks. A failed call keeps the output's
	// capacity, so the heap after it shows what it allocated.
	auto MakeBlob = [](const std::vector<uint8>& Payload, uint64 Claim)
	{
		TArray64<uint8> Blob;
		Blob.SetNumZeroed(FVoxelUtilities::CompressedBlobHeaderSize + int64(Payload.size()));
		WriteU64(Blob, 0, FVoxelUtilities::CompressedBlobMagic);
		WriteU64(Blob, 8, Claim);
		WriteU64(Blob, 16, Payload.size());
		std::memcpy(Blob.GetData() + FVoxelUtilities::CompressedBlobHeaderSize, Payload.data(), Payload.size());
		return Blob;
	};
	std::vector<uint8> RawPayload;
	{
		const std::vector<uint8> Bytes(47000, 0x5A);
		const uint64 Claim = uint64(47000 + 9 + 3) * FVoxelUtilities::MaxCompressedBlobRatio;
		AppendTestFrameHeader(RawPayload, uint32(Claim));
		AppendTestRawBlock(RawPayload, Bytes, true);
	}
	std::vector<uint8> CompressedPayload;
	for (int32 Frame = 0; Frame < 2000; ++Frame)
	{
		AppendTestFrameHeader(CompressedPayload, 256 * 1024);
		AppendTestTinyCompressedBlock(CompressedPayload, 1, false);
		AppendTestTinyCompressedBlock(CompressedPayload, 2, true);
	}
	const TArray64<uint8> Forged[] = {
		MakeBlob(RawPayload, uint64(RawPayload.size()) * FVoxelUtilities::MaxCompressedBlobRatio),
		MakeBlob(CompressedPayload, uint64(2000) * 256 * 1024),
	};

	// A dense valid blob first, so that the decoder's per-thread state exists before measuring.
	TArray64<uint8> Warm;
	Warm.SetNumZeroed(1 << 20);
	for (int64 Index = 0; Index < Warm.Num(); Index += 2)
	{
		Warm[Index] = 0x3F;
	}
	TArray64<uint8> Restored;
	ASSERT_TRUE(FVoxelUtilities::Decompress(CompressChecked(Warm, false), Restored, false));
	ASSERT_TRUE(Restored == Warm);

	for (const TArray64<uint8>& Blob : Forged)
	{
		SCOPED_TRACE(Blob.Num());
		for (const bool bParallel : {false, true})
		{
			const size_t Before = GetTestHeapBytes();
			TArray64<uint8> Output;
			TArray<uint8> Output32;
			EXPECT_FALSE(FVoxelUtilities::Decompress(Blob, Output, bParallel));
			EXPECT_FALSE(FVoxelUtilities::Decompress(Blob, Output32, bParallel));
			const size_t After = GetTestHeapBytes();
			EXPECT_LE(After - std::min(After, Before), size_t(4 * Blob.Num()));
			EXPECT_EQ(Output.Num(), 0);
			EXPECT_EQ(Output32.Num(), 0);
		}
	}
}

TEST(VoxelCompressedBlob, CompressorFailureIsReportedWithNoBlob)
{
	TArray64<uint8> Blob = MakeBytes(4);
	const bool bCompressed = FVoxelUtilities::Compress(MakeBytes(1000), Blob, false,
		FOodleDataCompression::ECompressor(200), FOodleDataCompression::ECompressionLevel::Optimal3);
	EXPECT_FALSE(bCompressed);
	EXPECT_EQ(Blob.Num(), 0);
}
