#include "ChunkedCodec.h"

#include "Async/ParallelFor.h"

#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{
	// One decoding context per thread: making one per frame costs as much as decoding a small frame.
	ZSTD_DCtx* GetThreadDecompressionContext()
	{
		struct FContext
		{
			ZSTD_DCtx* Context = ZSTD_createDCtx();
			~FContext()
			{
				ZSTD_freeDCtx(Context);
			}
		};
		thread_local FContext Context;
		return Context.Context;
	}

	struct FFrame
	{
		const uint8* Data = nullptr;
		int64 CompressedSize = 0;
		int64 DecompressedOffset = 0;
		int64 DecompressedSize = 0;
	};

	int64 NumChunks(int64 Size)
	{
		return Size == 0 ? 1 : (Size + ChunkedCodec::ChunkSize - 1) / ChunkedCodec::ChunkSize;
	}

	// Runs Job(Index) for every index, on this thread alone or spread over the engine's workers
	// (the caller takes part); stops handing out work once a job reports failure.
	template <typename JobType>
	bool RunJobs(const TCHAR* Name, int64 NumJobs, bool bParallel, const JobType& Job)
	{
		std::atomic<bool> bFailed{ false };
		auto RunOne = [&](int64 Index)
		{
			if (!bFailed.load(std::memory_order_relaxed) && !Job(Index))
			{
				bFailed = true;
			}
		};
		if (!bParallel || NumJobs < 2 || NumJobs > int64(INT32_MAX))
		{
			for (int64 Index = 0; Index < NumJobs && !bFailed; ++Index)
			{
				RunOne(Index);
			}
			return !bFailed;
		}
		ParallelFor(Name, int32(NumJobs), 1, [&](int32 Index) { RunOne(Index); });
		return !bFailed;
	}

	// Splits a payload into frames and checks that their recorded sizes add up to exactly
	// the expected output, before anything is decoded.
	bool ParseFrames(const uint8* In, int64 InSize, int64 ExpectedSize, std::vector<FFrame>& OutFrames)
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
				return false;
			}
			const unsigned long long ContentSize = ZSTD_getFrameContentSize(Frame.Data, FrameSize);
			if (ContentSize == ZSTD_CONTENTSIZE_UNKNOWN || ContentSize == ZSTD_CONTENTSIZE_ERROR
				|| ContentSize > (unsigned long long)(ExpectedSize - Decompressed))
			{
				return false;
			}
			Frame.CompressedSize = int64(FrameSize);
			Frame.DecompressedOffset = Decompressed;
			Frame.DecompressedSize = int64(ContentSize);
			OutFrames.push_back(Frame);
			Offset += int64(FrameSize);
			Decompressed += int64(ContentSize);
		}
		return Decompressed == ExpectedSize;
	}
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
	const int64 Chunks = NumChunks(InSize);
	// Chunks are compressed into private scratch space first so that a payload that turns
	// out not to fit leaves the caller's buffer untouched beyond its capacity.
	std::vector<std::vector<uint8>> Compressed(static_cast<size_t>(Chunks));
	const bool bOk = RunJobs(TEXT("OodleCompressParallel.PF"), Chunks, bParallel, [&](int64 Index)
	{
		const int64 Begin = Index * ChunkSize;
		const int64 Size = std::min(ChunkSize, InSize - Begin);
		std::vector<uint8>& Frame = Compressed[size_t(Index)];
		Frame.resize(ZSTD_compressBound(size_t(Size)));
		ZSTD_CCtx* Context = ZSTD_createCCtx();
		if (!Context)
		{
			return false;
		}
		// The checksum is what turns a flipped payload byte into a failed decode instead of
		// silently different data.
		size_t Result = ZSTD_CCtx_setParameter(Context, ZSTD_c_compressionLevel, ZstdLevel);
		if (!ZSTD_isError(Result))
		{
			Result = ZSTD_CCtx_setParameter(Context, ZSTD_c_checksumFlag, 1);
		}
		if (!ZSTD_isError(Result))
		{
			Result = ZSTD_compress2(Context, Frame.data(), Frame.size(), Input ? Input + Begin : nullptr, size_t(Size));
		}
		ZSTD_freeCCtx(Context);
		if (ZSTD_isError(Result))
		{
			return false;
		}
		Frame.resize(Result);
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
	uint8* Output = static_cast<uint8*>(Out);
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

	std::vector<FFrame> Frames;
	if (!ParseFrames(static_cast<const uint8*>(In), InSize, OutSize, Frames))
	{
		return false;
	}
	uint8* Output = static_cast<uint8*>(Out);
	return RunJobs(TEXT("OodleDecompressParallel.PF"), int64(Frames.size()), bParallel, [&](int64 Index)
	{
		const FFrame& Frame = Frames[size_t(Index)];
		// The frame's blocks are decoded against its recorded size, so a lying block header
		// makes zstd fail rather than write past this frame's slot.
		ZSTD_DCtx* Context = GetThreadDecompressionContext();
		if (!Context)
		{
			return false;
		}
		const size_t Result = ZSTD_decompressDCtx(Context, Output ? Output + Frame.DecompressedOffset : nullptr, size_t(Frame.DecompressedSize),
			Frame.Data, size_t(Frame.CompressedSize));
		return !ZSTD_isError(Result) && int64(Result) == Frame.DecompressedSize;
	});
}
