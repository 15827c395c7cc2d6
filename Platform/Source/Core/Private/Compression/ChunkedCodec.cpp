#include "ChunkedCodec.h"

#include "Async/ParallelFor.h"

#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
	struct FFrame
	{
		const uint8* Data = nullptr;
		int64 CompressedSize = 0;
		int64 DecompressedOffset = 0;
		int64 DecompressedSize = 0;
		// The frame's compressed blocks record more than this frame's size can vouch for: only
		// decoding it tells whether they hold it.
		bool bClaimUnvouched = false;
	};

	// A block never produces more than this, whatever its kind.
	constexpr int64 MaxBlockSize = 128 * 1024;

	// Compressed blocks that claim up to this many times their frame's size are taken at their
	// word before decoding; a lie among them costs at most that much room beyond what the
	// payload holds. Past it a frame is decoded into scratch space first.
	constexpr int64 VouchedRatio = 32;

	// What a frame's blocks can produce, read from their headers.
	struct FFrameBlocks
	{
		// Raw and run-length blocks: exactly what they produce.
		int64 ExactSize = 0;
		int64 NumCompressed = 0;
	};

	uint32 ReadLittleEndian(const uint8* Bytes, int32 Num)
	{
		uint32 Value = 0;
		for (int32 Index = Num - 1; Index >= 0; --Index)
		{
			Value = (Value << 8) | Bytes[Index];
		}
		return Value;
	}

	// Walks the headers of one whole frame (its size as zstd found it); false when they do not
	// add up to exactly that size. Skippable frames hold no blocks.
	bool ReadFrameBlocks(const uint8* Frame, int64 FrameSize, FFrameBlocks& Out)
	{
		Out = FFrameBlocks();
		// The least frame of either kind: magic, one descriptor or size word, one block header.
		if (FrameSize < 8)
		{
			return false;
		}
		const uint32 Magic = ReadLittleEndian(Frame, 4);
		if ((Magic & 0xFFFFFFF0u) == 0x184D2A50u)
		{
			return true;
		}
		if (Magic != 0xFD2FB528u)
		{
			return false;
		}
		const uint8 Descriptor = Frame[4];
		const int32 ContentSizeFlag = Descriptor >> 6;
		const bool bSingleSegment = (Descriptor >> 5) & 1;
		const bool bChecksum = (Descriptor >> 2) & 1;
		static constexpr int32 DictionaryIdBytes[] = { 0, 1, 2, 4 };
		int64 Offset = 5 + (bSingleSegment ? 0 : 1) + DictionaryIdBytes[Descriptor & 3]
			+ (ContentSizeFlag == 0 ? (bSingleSegment ? 1 : 0) : (int64(1) << ContentSizeFlag));
		for (bool bLast = false; !bLast;)
		{
			if (Offset + 3 > FrameSize)
			{
				return false;
			}
			const uint32 Header = ReadLittleEndian(Frame + Offset, 3);
			Offset += 3;
			bLast = (Header & 1) != 0;
			const int64 BlockSize = int64(Header >> 3);
			if (BlockSize > MaxBlockSize)
			{
				return false;
			}
			switch ((Header >> 1) & 3)
			{
			case 0: // raw
				Out.ExactSize += BlockSize;
				Offset += BlockSize;
				break;
			case 1: // one byte repeated
				Out.ExactSize += BlockSize;
				Offset += 1;
				break;
			case 2:
				Out.NumCompressed++;
				Offset += BlockSize;
				break;
			default:
				return false;
			}
		}
		return Offset + (bChecksum ? 4 : 0) == FrameSize;
	}

	struct FCCtxDeleter
	{
		void operator()(ZSTD_CCtx* Context) const
		{
			ZSTD_freeCCtx(Context);
		}
	};

	struct FDCtxDeleter
	{
		void operator()(ZSTD_DCtx* Context) const
		{
			ZSTD_freeDCtx(Context);
		}
	};

	// One context of each kind per thread, kept for the thread's life: creating a context costs
	// more than decoding a small frame, and the scheduler's workers are long-lived. Null when
	// zstd could not allocate one; the next call tries again.
	ZSTD_CCtx* GetCompressionContext()
	{
		thread_local std::unique_ptr<ZSTD_CCtx, FCCtxDeleter> Context;
		if (!Context)
		{
			Context.reset(ZSTD_createCCtx());
		}
		return Context.get();
	}

	ZSTD_DCtx* GetDecompressionContext()
	{
		thread_local std::unique_ptr<ZSTD_DCtx, FDCtxDeleter> Context;
		if (!Context)
		{
			Context.reset(ZSTD_createDCtx());
		}
		return Context.get();
	}

	int64 NumChunks(int64 Size)
	{
		return Size == 0 ? 1 : (Size + ChunkedCodec::ChunkSize - 1) / ChunkedCodec::ChunkSize;
	}

	// Runs Job(Index) for every index and stops handing out work once a job reports failure.
	// Small amounts stay on the calling thread: below the threshold, waking workers costs more
	// than the work they would take.
	template <typename JobType>
	bool RunJobs(const TCHAR* DebugName, int64 NumJobs, bool bParallel, const JobType& Job)
	{
		std::atomic<bool> bFailed{ false };
		auto RunOne = [&](int32 Index)
		{
			if (!bFailed.load(std::memory_order_relaxed) && !Job(int64(Index)))
			{
				bFailed = true;
			}
		};
		if (!bParallel || NumJobs < 2)
		{
			for (int64 Index = 0; Index < NumJobs && !bFailed; ++Index)
			{
				RunOne(int32(Index));
			}
		}
		else
		{
			// Job counts come from sizes bounded by int64 over 256 KiB chunks; a loop over more
			// than 2^31 chunks (512 TiB of input) cannot be given to one call anyway.
			if (NumJobs > int64(std::numeric_limits<int32>::max()))
			{
				return false;
			}
			ParallelFor(DebugName, int32(NumJobs), 1, RunOne, EParallelForFlags::Unbalanced);
		}
		return !bFailed;
	}

	// Compresses one chunk into Out (at most Capacity bytes); -1 on failure.
	int64 CompressChunk(uint8* Out, int64 Capacity, const uint8* In, int64 Size, int32 ZstdLevel)
	{
		ZSTD_CCtx* Context = GetCompressionContext();
		if (!Context)
		{
			return -1;
		}
		// A reused context must not carry a failed call's state or another level into this one.
		ZSTD_CCtx_reset(Context, ZSTD_reset_session_and_parameters);
		// The checksum is what turns a flipped payload byte into a failed decode instead of
		// silently different data.
		size_t Result = ZSTD_CCtx_setParameter(Context, ZSTD_c_compressionLevel, ZstdLevel);
		if (!ZSTD_isError(Result))
		{
			Result = ZSTD_CCtx_setParameter(Context, ZSTD_c_checksumFlag, 1);
		}
		if (!ZSTD_isError(Result))
		{
			Result = ZSTD_compress2(Context, Out, size_t(Capacity), In, size_t(Size));
		}
		return ZSTD_isError(Result) ? -1 : int64(Result);
	}

	// Splits a payload into frames and adds up their recorded sizes, stopping at the first frame
	// that would take the total past MaxSize; nothing is decoded. The total, or -1 when a frame is
	// malformed, records no size, records more than a chunk (no payload of ours has such a frame),
	// records other than its blocks can produce, or the total would pass MaxSize. The size field
	// and the blocks are written by the same input, so the field alone vouches for nothing: a
	// frame recording a chunk's worth over a few raw bytes would make every caller that sizes its
	// output from the total allocate for bytes that are not there.
	int64 ParseFrames(const uint8* In, int64 InSize, int64 MaxSize, std::vector<FFrame>* OutFrames)
	{
		int64 Offset = 0;
		int64 Decompressed = 0;
		while (Offset < InSize)
		{
			FFrame Frame;
			Frame.Data = In + Offset;
			const size_t FrameSize = ZSTD_findFrameCompressedSize(Frame.Data, size_t(InSize - Offset));
			if (ZSTD_isError(FrameSize) || FrameSize == 0)
			{
				return -1;
			}
			const unsigned long long ContentSize = ZSTD_getFrameContentSize(Frame.Data, FrameSize);
			if (ContentSize == ZSTD_CONTENTSIZE_UNKNOWN || ContentSize == ZSTD_CONTENTSIZE_ERROR
				|| ContentSize > (unsigned long long)ChunkedCodec::ChunkSize
				|| ContentSize > (unsigned long long)(MaxSize - Decompressed))
			{
				return -1;
			}
			FFrameBlocks Blocks;
			if (!ReadFrameBlocks(Frame.Data, int64(FrameSize), Blocks))
			{
				return -1;
			}
			const int64 CompressedClaim = int64(ContentSize) - Blocks.ExactSize;
			if (CompressedClaim < 0 || CompressedClaim > Blocks.NumCompressed * MaxBlockSize)
			{
				return -1;
			}
			Frame.bClaimUnvouched = CompressedClaim > VouchedRatio * int64(FrameSize);
			Frame.CompressedSize = int64(FrameSize);
			Frame.DecompressedOffset = Decompressed;
			Frame.DecompressedSize = int64(ContentSize);
			if (OutFrames)
			{
				OutFrames->push_back(Frame);
			}
			Offset += int64(FrameSize);
			Decompressed += int64(ContentSize);
		}
		return Decompressed;
	}
}

int64 ChunkedCodec::GetDecompressedSize(const void* In, int64 InSize)
{
	if (InSize < 0 || (InSize > 0 && !In))
	{
		return -1;
	}
	std::vector<FFrame> Frames;
	const int64 Total = ParseFrames(static_cast<const uint8*>(In), InSize, std::numeric_limits<int64>::max(), &Frames);
	if (Total < 0)
	{
		return -1;
	}
	// Frames whose compressed blocks claim more than their size vouches for are decoded here,
	// into room of one chunk, so that the total is what a caller may allocate on its word.
	thread_local std::vector<uint8> Scratch;
	for (const FFrame& Frame : Frames)
	{
		if (!Frame.bClaimUnvouched)
		{
			continue;
		}
		ZSTD_DCtx* Context = GetDecompressionContext();
		if (!Context)
		{
			return -1;
		}
		Scratch.resize(size_t(ChunkSize));
		ZSTD_DCtx_reset(Context, ZSTD_reset_session_only);
		const size_t Result = ZSTD_decompressDCtx(Context, Scratch.data(), size_t(Frame.DecompressedSize),
			Frame.Data, size_t(Frame.CompressedSize));
		if (ZSTD_isError(Result) || int64(Result) != Frame.DecompressedSize)
		{
			return -1;
		}
	}
	return Total;
}

int64 ChunkedCodec::CompressBound(int64 UncompressedSize)
{
	if (UncompressedSize < 0)
	{
		return 0;
	}
	const int64 FullChunks = UncompressedSize / ChunkSize;
	const int64 Tail = UncompressedSize % ChunkSize;
	int64 Bound = FullChunks * int64(ZSTD_compressBound(size_t(ChunkSize)));
	if (Tail > 0 || FullChunks == 0)
	{
		Bound += int64(ZSTD_compressBound(size_t(Tail)));
	}
	return Bound;
}

int64 ChunkedCodec::Compress(void* Out, int64 OutCapacity, const void* In, int64 InSize, int32 ZstdLevel, bool bParallel)
{
	if (InSize < 0 || OutCapacity < 0 || (InSize > 0 && !In) || (OutCapacity > 0 && !Out))
	{
		return -1;
	}

	const uint8* Input = static_cast<const uint8*>(In);
	uint8* Output = static_cast<uint8*>(Out);
	const int64 Chunks = NumChunks(InSize);
	const int64 ChunkBound = int64(ZSTD_compressBound(size_t(ChunkSize)));
	auto ChunkInput = [&](int64 Index, int64& OutSize)
	{
		const int64 Begin = Index * ChunkSize;
		OutSize = std::min(ChunkSize, InSize - Begin);
		return Input ? Input + Begin : nullptr;
	};
	std::vector<int64> Sizes(static_cast<size_t>(Chunks));

	if (OutCapacity >= CompressBound(InSize))
	{
		// Room for every chunk's worst case: each chunk is compressed straight into its own slot
		// of the caller's buffer, and the slots are then closed up in order (each moves down,
		// never over a slot still to be moved).
		const bool bOk = RunJobs(TEXT("OodleCompressParallel.PF"), Chunks, bParallel && InSize >= ParallelCompressThreshold, [&](int64 Index)
		{
			int64 Size = 0;
			const uint8* Chunk = ChunkInput(Index, Size);
			const int64 Capacity = std::min(ChunkBound, OutCapacity - Index * ChunkBound);
			Sizes[size_t(Index)] = CompressChunk(Output + Index * ChunkBound, Capacity, Chunk, Size, ZstdLevel);
			return Sizes[size_t(Index)] >= 0;
		});
		if (!bOk)
		{
			return -1;
		}
		int64 Total = 0;
		for (int64 Index = 0; Index < Chunks; ++Index)
		{
			if (Index * ChunkBound != Total)
			{
				std::memmove(Output + Total, Output + Index * ChunkBound, size_t(Sizes[size_t(Index)]));
			}
			Total += Sizes[size_t(Index)];
		}
		return Total;
	}

	// A buffer below the worst case: chunks go to private scratch space first, so that a payload
	// that turns out not to fit leaves the caller's buffer untouched beyond its capacity.
	std::vector<std::vector<uint8>> Compressed(static_cast<size_t>(Chunks));
	const bool bOk = RunJobs(TEXT("OodleCompressParallel.PF"), Chunks, bParallel && InSize >= ParallelCompressThreshold, [&](int64 Index)
	{
		int64 Size = 0;
		const uint8* Chunk = ChunkInput(Index, Size);
		std::vector<uint8>& Frame = Compressed[size_t(Index)];
		Frame.resize(ZSTD_compressBound(size_t(Size)));
		const int64 Result = CompressChunk(Frame.data(), int64(Frame.size()), Chunk, Size, ZstdLevel);
		if (Result < 0)
		{
			return false;
		}
		Frame.resize(size_t(Result));
		return true;
	});
	if (!bOk)
	{
		return -1;
	}
	int64 Total = 0;
	for (const std::vector<uint8>& Frame : Compressed)
	{
		Total += int64(Frame.size());
	}
	if (Total > OutCapacity)
	{
		return -1;
	}
	for (const std::vector<uint8>& Frame : Compressed)
	{
		std::memcpy(Output, Frame.data(), Frame.size());
		Output += Frame.size();
	}
	return Total;
}

bool ChunkedCodec::Decompress(void* Out, int64 OutSize, const void* In, int64 InSize, bool bParallel)
{
	if (OutSize < 0 || InSize < 0 || (OutSize > 0 && !Out) || (InSize > 0 && !In))
	{
		return false;
	}
	if (InSize == 0)
	{
		return OutSize == 0;
	}

	// The sizes must add up to exactly the expected output before anything is written.
	std::vector<FFrame> Frames;
	if (ParseFrames(static_cast<const uint8*>(In), InSize, OutSize, &Frames) != OutSize)
	{
		return false;
	}
	uint8* Output = static_cast<uint8*>(Out);
	return RunJobs(TEXT("OodleDecompressParallel.PF"), int64(Frames.size()), bParallel && OutSize >= ParallelDecompressThreshold, [&](int64 Index)
	{
		const FFrame& Frame = Frames[size_t(Index)];
		ZSTD_DCtx* Context = GetDecompressionContext();
		if (!Context)
		{
			return false;
		}
		// A frame that failed half-way on this thread before must not leave state behind.
		ZSTD_DCtx_reset(Context, ZSTD_reset_session_only);
		// The frame's blocks are decoded against its recorded size, so a lying block header
		// makes zstd fail rather than write past this frame's slot.
		const size_t Result = ZSTD_decompressDCtx(Context, Output ? Output + Frame.DecompressedOffset : nullptr,
			size_t(Frame.DecompressedSize), Frame.Data, size_t(Frame.CompressedSize));
		return !ZSTD_isError(Result) && int64(Result) == Frame.DecompressedSize;
	});
}
