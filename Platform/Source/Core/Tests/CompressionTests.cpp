/*
 * Compresses generated data, decompresses it and compares, then damages, cuts or forges payloads
 * and expects them to be refused. FOodleDataCompression has a sequential and a parallel form whose
 * payloads must be interchangeable, so many tests run both through CompressBytes and
 * DecompressBytes. A payload is a row of zstd frames, each holding a chunk of at most 256 KiB, and
 * this is why sizes around that number recur. The helpers from TestCompressedFrames.h build frames
 * by hand for cases the compressor would not produce, and the last test covers the named formats
 * of FCompression.
 */
#include "Async/ParallelFor.h"
#include "Compression/OodleDataCompression.h"
#include "Misc/Compression.h"
#include "TestCompressedFrames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace FOodleDataCompression;

namespace
{
	// Half random, half repetitive, so both stored and well-compressed blocks occur.
	std::vector<uint8> MakeInput(size_t Size, uint32 Seed)
	{
		std::vector<uint8> Bytes(Size);
		// A fixed seed gives the same bytes on every run, so a failure can be repeated.
		std::mt19937 Random(Seed);
		for (size_t Index = 0; Index < Size; ++Index)
		{
			// The kind changes every 4096 bytes: indices 0 to 4095 cycle through 0 to 60, 4096 to
			// 8191 are random, and so on. Inputs of 4096 bytes or fewer are therefore purely
			// repetitive.
			Bytes[Index] = (Index / 4096) % 2 ? uint8(Random()) : uint8(Index % 61);
		}
		return Bytes;
	}

	std::vector<uint8> CompressBytes(const std::vector<uint8>& Input, bool bParallel)
	{
		// The buffer starts at the worst-case bound and is cut to the real size below.
		std::vector<uint8> Out(size_t(CompressedBufferSizeNeeded(int64(Input.size()))));
		const int64 Size = bParallel
			? CompressParallel(Out.data(), int64(Out.size()), Input.data(), int64(Input.size()), ECompressor::Leviathan, ECompressionLevel::Optimal3)
			: Compress(Out.data(), int64(Out.size()), Input.data(), int64(Input.size()), ECompressor::Leviathan, ECompressionLevel::Optimal3);
		// EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
		// a function that returns one. The clamp below then keeps a failed result from becoming a
		// huge size.
		EXPECT_GT(Size, 0);
		Out.resize(size_t(Size > 0 ? Size : 0));
		return Out;
	}

	bool DecompressBytes(const std::vector<uint8>& Payload, std::vector<uint8>& Out, bool bParallel)
	{
		// Out must already have the size of the original data, for the decoder is told that size
		// and fails if the payload holds more or less.
		return bParallel
			? DecompressParallel(Out.data(), int64(Out.size()), Payload.data(), int64(Payload.size()))
			: Decompress(Out.data(), int64(Out.size()), Payload.data(), int64(Payload.size()));
	}
}

TEST(OodleDataCompression, RoundTripsEverySizeThroughEveryPathPair)
{
	// Covers nothing, part of a chunk, exactly one chunk and one byte over it; the last size makes
	// twenty full chunks and a rest of 17 bytes.
	const size_t Sizes[] = { 0, 1, 100, 256 * 1024, 256 * 1024 + 1, 5 * 1024 * 1024 + 17 };
	for (size_t Size : Sizes)
	{
		const std::vector<uint8> Input = MakeInput(Size, uint32(Size));
		for (bool bParallelCompress : { false, true })
		{
			const std::vector<uint8> Payload = CompressBytes(Input, bParallelCompress);
			ASSERT_LE(int64(Payload.size()), CompressedBufferSizeNeeded(int64(Size)));
			for (bool bParallelDecompress : { false, true })
			{
				// The fill value makes bytes the decoder never wrote stand out in the comparison.
				std::vector<uint8> Output(Size, 0xCD);
				ASSERT_TRUE(DecompressBytes(Payload, Output, bParallelDecompress))
					<< Size << " bytes, compress parallel " << bParallelCompress << ", decompress parallel " << bParallelDecompress;
				EXPECT_TRUE(Output == Input) << Size;
			}
		}
	}
}

TEST(OodleDataCompression, ThreadedPayloadsEqualSequentialOnesAtEverySize)
{
	// Sizes on both sides of the thresholds at which the work moves to the scheduler's workers.
	const size_t Sizes[] = { 1024 * 1024 - 1, 1024 * 1024, 4 * 1024 * 1024, 4 * 1024 * 1024 + 3 };
	for (size_t Size : Sizes)
	{
		const std::vector<uint8> Input = MakeInput(Size, uint32(Size));
		const std::vector<uint8> Sequential = CompressBytes(Input, false);
		// The payloads must be equal byte for byte, not just decode alike, so stored data does not
		// depend on whether threads were used.
		EXPECT_TRUE(CompressBytes(Input, true) == Sequential) << Size;
		std::vector<uint8> Output(Size);
		// Decodes the sequential payload in parallel, which also covers reading across the two
		// forms.
		ASSERT_TRUE(DecompressBytes(Sequential, Output, true)) << Size;
		EXPECT_TRUE(Output == Input) << Size;
	}
}

TEST(OodleDataCompression, CallsFromManyWorkersAtOnceKeepTheirOwnContexts)
{
	// Each worker reuses its own zstd contexts; a context shared between threads, or one left
	// broken by a failed call, shows up as a wrong or failed round trip here. The threaded
	// paths nest inside this loop, so a wait that does not help would hang.
	constexpr int32 NumCalls = 12;
	// Each call writes its own element, so no lock is needed, and the results are checked after
	// the loop on the calling thread.
	std::vector<int32> Failures(NumCalls, 0);
	ParallelFor(NumCalls, [&](int32 Call)
	{
		// Sizes run from 300000 to 1070000 bytes, and the last one alone exceeds 1 MiB.
		const std::vector<uint8> Input = MakeInput(size_t(300000 + Call * 70000), uint32(Call));
		std::vector<uint8> Payload(size_t(CompressedBufferSizeNeeded(int64(Input.size()))));
		// For twelve calls the level expression gives -4 to 7, so neighbouring calls ask the
		// contexts for different settings.
		const int64 Size = CompressParallel(Payload.data(), int64(Payload.size()), Input.data(), int64(Input.size()),
			ECompressor::Kraken, ECompressionLevel(Call % 14 - 4));
		Payload.resize(size_t(Size > 0 ? Size : 0));

		std::vector<uint8> Corrupt = Payload;
		// Flips a single bit in the middle of a copy, leaving Payload intact for the round trip.
		Corrupt[Corrupt.size() / 2] ^= 0x40;
		std::vector<uint8> Output(Input.size());
		// The failing decode comes before the good one so that the latter runs after a failure on
		// the same thread; swapping them would lose that check.
		const bool bCorruptRejected = !Decompress(Output.data(), int64(Output.size()), Corrupt.data(), int64(Corrupt.size()));
		const bool bRoundTrip = Size > 0 && (Call % 2 ? DecompressParallel(Output.data(), int64(Output.size()), Payload.data(), Size)
			: Decompress(Output.data(), int64(Output.size()), Payload.data(), Size));
		// The two faults add up as 1 and 2, so a 3 means both occurred.
		Failures[size_t(Call)] = (bCorruptRejected ? 0 : 1) + (bRoundTrip && Output == Input ? 0 : 2);
	});
	for (int32 Call = 0; Call < NumCalls; ++Call)
	{
		EXPECT_EQ(Failures[size_t(Call)], 0) << "call " << Call << " (1: corrupt payload accepted, 2: round trip failed)";
	}
}

TEST(OodleDataCompression, EveryCompressorAndLevelRoundTrips)
{
	// The 20000 bytes span three repetitive and two random stretches, so each level meets both
	// kinds.
	const std::vector<uint8> Input = MakeInput(20000, 5);
	for (ECompressor Compressor : { ECompressor::NotSet, ECompressor::Selkie, ECompressor::Mermaid, ECompressor::Kraken, ECompressor::Leviathan })
	{
		// Counting through the enum relies on its values having no gaps, since a level the codec
		// does not know makes Compress return 0.
		for (int32 Level = int32(ECompressionLevel::HyperFast4); Level <= int32(ECompressionLevel::Optimal5); ++Level)
		{
			std::vector<uint8> Payload(size_t(CompressedBufferSizeNeeded(int64(Input.size()))));
			const int64 Size = Compress(Payload.data(), int64(Payload.size()), Input.data(), int64(Input.size()), Compressor, ECompressionLevel(Level));
			ASSERT_GT(Size, 0) << int32(Compressor) << " level " << Level;
			std::vector<uint8> Output(Input.size());
			ASSERT_TRUE(Decompress(Output.data(), int64(Output.size()), Payload.data(), Size));
			EXPECT_TRUE(Output == Input);
		}
	}
}

TEST(OodleDataCompression, CorruptedPayloadFailsOnEveryByte)
{
	// At 3000 bytes the input is purely repetitive and its payload short, which keeps a full
	// decode for every payload byte affordable.
	const std::vector<uint8> Input = MakeInput(3000, 9);
	for (bool bParallel : { false, true })
	{
		const std::vector<uint8> Payload = CompressBytes(Input, bParallel);
		for (size_t Index = 0; Index < Payload.size(); ++Index)
		{
			std::vector<uint8> Corrupt = Payload;
			// XOR with a nonzero value changes the byte whatever it was, so no round tests an
			// intact payload.
			Corrupt[Index] ^= 0x5A;
			std::vector<uint8> Output(Input.size());
			EXPECT_FALSE(DecompressBytes(Corrupt, Output, bParallel)) << "byte " << Index;
		}
	}
}

TEST(OodleDataCompression, TruncatedExtendedOrMissizedPayloadFails)
{
	// Two chunks, so a cut can fall between frames as well as inside one.
	const std::vector<uint8> Input = MakeInput(256 * 1024 + 5000, 13);
	const std::vector<uint8> Payload = CompressBytes(Input, true);
	std::vector<uint8> Output(Input.size());
	for (bool bParallel : { false, true })
	{
		// The step grows with the length, giving 0, 1, 2, 3, 5, 7, 10 and so on: dense near the
		// first header, sparse later.
		for (size_t Length = 0; Length < Payload.size(); Length += 1 + Length / 3)
		{
			const std::vector<uint8> Truncated(Payload.begin(), Payload.begin() + Length);
			EXPECT_FALSE(DecompressBytes(Truncated, Output, bParallel)) << "length " << Length;
		}
		std::vector<uint8> Extended = Payload;
		// Even one zero byte after the last frame must be refused, not ignored as padding.
		Extended.push_back(0);
		EXPECT_FALSE(DecompressBytes(Extended, Output, bParallel));

		// The output size has to match exactly: one byte less must not cut the data, and one more
		// must not leave a byte unfilled.
		std::vector<uint8> Shorter(Input.size() - 1);
		std::vector<uint8> Longer(Input.size() + 1);
		EXPECT_FALSE(DecompressBytes(Payload, Shorter, bParallel));
		EXPECT_FALSE(DecompressBytes(Payload, Longer, bParallel));
	}
}

TEST(OodleDataCompression, DecompressedSizeIsReadFromTheChunksAlone)
{
	for (const size_t Size : { size_t(0), size_t(1), size_t(256 * 1024), size_t(3 * 256 * 1024 + 77) })
	{
		SCOPED_TRACE(Size);
		// Odd sizes take the parallel path, here 1 and 786509; the other two are compressed
		// sequentially.
		const std::vector<uint8> Payload = CompressBytes(MakeInput(Size, 5), Size % 2 == 1);
		EXPECT_EQ(GetDecompressedSize(Payload.data(), int64(Payload.size())), int64(Size));
		// A cut inside a chunk reads as malformed; one between chunks reads as the chunks before it.
		for (size_t Length = 1; Length < Payload.size(); Length += 1 + Length / 2)
		{
			// One comparison covers both outcomes, as -1 and the total of fewer chunks are each
			// below Size. For Size 0 it leaves just -1.
			EXPECT_LT(GetDecompressedSize(Payload.data(), int64(Length)), int64(Size)) << "length " << Length;
		}
	}
	const std::vector<uint8> Garbage = MakeInput(5000, 8);
	EXPECT_EQ(GetDecompressedSize(Garbage.data(), int64(Garbage.size())), -1);
	// No bytes means no chunks, hence size 0 even with a null pointer; a null pointer with a
	// length is malformed.
	EXPECT_EQ(GetDecompressedSize(nullptr, 0), 0);
	EXPECT_EQ(GetDecompressedSize(nullptr, 5), -1);
}

TEST(OodleDataCompression, ChunksRecordingMoreThanTheirBlocksHoldAreRefused)
{
	// Hand-made payloads whose frame headers record more than their blocks produce: the size
	// must read as malformed, not as the record, for a caller allocates what it reads.
	constexpr uint32 Chunk = 256 * 1024;
	const std::vector<uint8> Bytes(48000, 0x3C);
	struct FCase
	{
		const char* Name;
		std::vector<uint8> Payload;
	};
	std::vector<FCase> Cases;
	{
		FCase& Case = Cases.emplace_back(FCase{ "a gigabyte over raw blocks", {} });
		// The header claims 1073741824 bytes where the single raw block holds 48000.
		AppendTestFrameHeader(Case.Payload, 1u << 30);
		AppendTestRawBlock(Case.Payload, Bytes, true);
	}
	{
		FCase& Case = Cases.emplace_back(FCase{ "a chunk over raw blocks", {} });
		// Two raw blocks give 96000 bytes against the 262144 recorded.
		AppendTestFrameHeader(Case.Payload, Chunk);
		AppendTestRawBlock(Case.Payload, Bytes, false);
		AppendTestRawBlock(Case.Payload, Bytes, true);
	}
	{
		FCase& Case = Cases.emplace_back(FCase{ "one byte past a repeated-byte block", {} });
		AppendTestFrameHeader(Case.Payload, 1001);
		// Block kind 1 stores one byte and a repeat count, so this yields 1000 bytes, one fewer
		// than recorded.
		AppendTestBlockHeader(Case.Payload, 1, 1000, true);
		Case.Payload.push_back(9);
	}
	{
		FCase& Case = Cases.emplace_back(FCase{ "more than two compressed blocks can hold", {} });
		// A zstd block decodes to at most 128 KiB, so two reach 262144 and the record of 262145 is
		// impossible before anything is decoded.
		AppendTestFrameHeader(Case.Payload, 2 * 128 * 1024 + 1);
		AppendTestTinyCompressedBlock(Case.Payload, 1, false);
		AppendTestTinyCompressedBlock(Case.Payload, 2, true);
	}
	{
		// Within what the blocks' kinds allow, so only decoding tells: many such frames would
		// claim some twelve thousand times their size.
		FCase& Case = Cases.emplace_back(FCase{ "a chunk over two one-byte compressed blocks", {} });
		// Each frame records 262144 bytes but its two blocks decode to one byte apiece, so a
		// hundred of them would claim 26214400 bytes for 200.
		for (int32 Frame = 0; Frame < 100; ++Frame)
		{
			AppendTestFrameHeader(Case.Payload, Chunk);
			AppendTestTinyCompressedBlock(Case.Payload, 1, false);
			AppendTestTinyCompressedBlock(Case.Payload, 2, true);
		}
	}
	{
		// The codec writes no frame of more than a chunk, so none is read either.
		FCase& Case = Cases.emplace_back(FCase{ "a frame of more than a chunk", {} });
		// This record is true, since the blocks repeat to 131072 + 131072 + 1 = 262145 bytes; the
		// frame is refused for its size alone.
		AppendTestFrameHeader(Case.Payload, Chunk + 1);
		AppendTestBlockHeader(Case.Payload, 1, 128 * 1024, false);
		Case.Payload.push_back(1);
		AppendTestBlockHeader(Case.Payload, 1, 128 * 1024, false);
		Case.Payload.push_back(1);
		AppendTestBlockHeader(Case.Payload, 1, 1, true);
		Case.Payload.push_back(1);
	}
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		EXPECT_EQ(GetDecompressedSize(Case.Payload.data(), int64(Case.Payload.size())), -1);
		std::vector<uint8> Output(Chunk);
		// Decoding must refuse what the size query refuses, so a caller that skips the query gets
		// the same answer.
		EXPECT_FALSE(Decompress(Output.data(), int64(Output.size()), Case.Payload.data(), int64(Case.Payload.size())));
	}

	// The same shapes telling the truth read and decode as what they hold.
	std::vector<uint8> Honest;
	// The total is 97002: 48000 raw, 1000 repeated, 1, 48000 raw and 1. Without this payload, the
	// refusals above could pass simply because hand-made frames were never accepted.
	AppendTestFrameHeader(Honest, 2 * 48000 + 1000 + 2);
	AppendTestRawBlock(Honest, Bytes, false);
	AppendTestBlockHeader(Honest, 1, 1000, false);
	Honest.push_back(9);
	AppendTestTinyCompressedBlock(Honest, 1, false);
	AppendTestRawBlock(Honest, Bytes, false);
	AppendTestTinyCompressedBlock(Honest, 2, true);
	ASSERT_EQ(GetDecompressedSize(Honest.data(), int64(Honest.size())), 2 * 48000 + 1000 + 2);
	std::vector<uint8> Output(2 * 48000 + 1000 + 2);
	ASSERT_TRUE(Decompress(Output.data(), int64(Output.size()), Honest.data(), int64(Honest.size())));
	// Checks the seams between blocks: the repeated 9s start at 48000, the first tiny block's byte
	// follows them at 49000, and the second one's ends the output.
	EXPECT_EQ(Output[48000], 9);
	EXPECT_EQ(Output[49000], 1);
	EXPECT_EQ(Output.back(), 2);
}

TEST(OodleDataCompression, DenselyCompressedChunksReadTheirTrueSize)
{
	// A repeated two-byte word compresses into a few bytes a chunk, far past what a chunk's
	// size vouches for, so reading its size decodes it: it must still read as what it holds.
	for (const size_t Size : { size_t(4), size_t(256 * 1024), size_t(5 * 256 * 1024 + 8) })
	{
		SCOPED_TRACE(Size);
		std::vector<uint8> Input(Size);
		for (size_t Index = 0; Index < Size; ++Index)
		{
			// Even indices take the low byte 0x80 and odd ones the high byte 0x3F.
			Input[Index] = uint8(0x3F80 >> (8 * (Index % 2)));
		}
		const std::vector<uint8> Payload = CompressBytes(Input, true);
		EXPECT_EQ(GetDecompressedSize(Payload.data(), int64(Payload.size())), int64(Size));
	}
}

TEST(OodleDataCompression, EmptyPayloadOnlyDecodesToNothing)
{
	uint8 Byte = 0;
	// Null pointers are accepted when both sizes are 0, but an empty payload cannot fill even one
	// byte of output.
	EXPECT_TRUE(Decompress(nullptr, 0, nullptr, 0));
	EXPECT_FALSE(Decompress(&Byte, 1, nullptr, 0));
	EXPECT_FALSE(DecompressParallel(&Byte, 1, &Byte, 0));
}

TEST(OodleDataCompression, BadArgumentsAndSmallBuffersFailWithoutWritingPastTheEnd)
{
	const std::vector<uint8> Input = MakeInput(100000, 17);
	const std::vector<uint8> Payload = CompressBytes(Input, false);

	for (bool bParallel : { false, true })
	{
		// The buffer is 64 bytes longer than the capacity passed on, so an overrun lands in owned
		// memory and shows as a changed 0xEE.
		std::vector<uint8> Guarded(Payload.size() - 1 + 64, 0xEE);
		// One byte less than the Leviathan payload needs. The calls below use Kraken, so the
		// expected failure relies on Kraken needing at least as many bytes for this input.
		const int64 Capacity = int64(Payload.size() - 1);
		const int64 Size = bParallel
			? CompressParallel(Guarded.data(), Capacity, Input.data(), int64(Input.size()), ECompressor::Kraken, ECompressionLevel::Optimal3)
			: Compress(Guarded.data(), Capacity, Input.data(), int64(Input.size()), ECompressor::Kraken, ECompressionLevel::Optimal3);
		EXPECT_EQ(Size, 0);
		for (size_t Index = size_t(Capacity); Index < Guarded.size(); ++Index)
		{
			ASSERT_EQ(Guarded[Index], 0xEE);
		}
	}

	std::vector<uint8> Out(1024);
	// A negative size, an unknown compressor and an unknown level each give 0, the same result as
	// a buffer that is too small.
	EXPECT_EQ(Compress(Out.data(), 1024, Input.data(), -1, ECompressor::Kraken, ECompressionLevel::Normal), 0);
	EXPECT_EQ(Compress(Out.data(), 1024, Input.data(), 10, ECompressor(42), ECompressionLevel::Normal), 0);
	EXPECT_EQ(Compress(Out.data(), 1024, Input.data(), 10, ECompressor::Kraken, ECompressionLevel(42)), 0);
	EXPECT_FALSE(Decompress(Out.data(), -1, Payload.data(), int64(Payload.size())));
	EXPECT_FALSE(Decompress(nullptr, int64(Input.size()), Payload.data(), int64(Payload.size())));
}

TEST(OodleDataCompression, ArrayFormOfParallelCompression)
{
	// 700000 bytes make two full chunks and a partial third.
	const std::vector<uint8> Input = MakeInput(700000, 21);
	TArray64<uint8> Payload;
	// This form sizes the array itself, so Payload.Num() is the compressed size and no bound is
	// computed here.
	ASSERT_TRUE(CompressParallel(Payload, Input.data(), int64(Input.size()), ECompressor::Leviathan, ECompressionLevel::Optimal3));
	std::vector<uint8> Output(Input.size());
	ASSERT_TRUE(DecompressParallel(Output.data(), int64(Output.size()), Payload.GetData(), Payload.Num()));
	EXPECT_TRUE(Output == Input);

	EXPECT_FALSE(CompressParallel(Payload, Input.data(), -5, ECompressor::Leviathan, ECompressionLevel::Optimal3));
	// The array still held the earlier payload; a failed call empties it, so stale data cannot
	// pass for a result.
	EXPECT_EQ(Payload.Num(), 0);
}

TEST(Compression, NamedFormatsRoundTripAndRejectBadInput)
{
	const std::vector<uint8> Input = MakeInput(50000, 23);
	for (FName Format : { NAME_Zlib, NAME_Gzip, NAME_LZ4, NAME_Oodle })
	{
		ASSERT_TRUE(FCompression::IsFormatValid(Format));
		std::vector<uint8> Payload(size_t(FCompression::CompressMemoryBound(Format, int32(Input.size()))));
		// Goes in as the buffer's capacity and comes back as the number of bytes written.
		int32 CompressedSize = int32(Payload.size());
		ASSERT_TRUE(FCompression::CompressMemory(Format, Payload.data(), CompressedSize, Input.data(), int32(Input.size())));
		ASSERT_GT(CompressedSize, 0);

		std::vector<uint8> Output(Input.size());
		ASSERT_TRUE(FCompression::UncompressMemory(Format, Output.data(), int32(Output.size()), Payload.data(), CompressedSize));
		EXPECT_TRUE(Output == Input);

		Payload[size_t(CompressedSize) / 2] ^= 0xFF;
		EXPECT_FALSE(FCompression::UncompressMemory(Format, Output.data(), int32(Output.size()), Payload.data(), CompressedSize));
		// The shorter length ends just before the flipped byte, so this call fails because the
		// data is cut, not because it is damaged.
		EXPECT_FALSE(FCompression::UncompressMemory(Format, Output.data(), int32(Output.size()), Payload.data(), CompressedSize / 2));
	}

	const FName Unknown(TEXT("NoSuchFormat"));
	int32 Size = 100;
	uint8 Buffer[100];
	EXPECT_FALSE(FCompression::IsFormatValid(Unknown));
	// An unknown format has a bound of 0, so a caller has to check for that before using it as a
	// buffer size.
	EXPECT_EQ(FCompression::CompressMemoryBound(Unknown, 10), 0);
	EXPECT_FALSE(FCompression::CompressMemory(Unknown, Buffer, Size, Input.data(), 10));
	EXPECT_FALSE(FCompression::UncompressMemory(Unknown, Buffer, 10, Buffer, 10));

	// Too small a destination fails and reports no size.
	Size = 4;
	EXPECT_FALSE(FCompression::CompressMemory(NAME_Zlib, Buffer, Size, Input.data(), int32(Input.size())));
	// Size still holds the capacity, so it is the return value that tells failure from a result of
	// 4 bytes.
	EXPECT_EQ(Size, 4);
}
