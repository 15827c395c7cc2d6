#include "Async/Fundamental/Scheduler.h"
#include "Compression/OodleDataCompression.h"
#include "CoreGlobals.h"
#include "HAL/PlatformTLS.h"
#include "Hash/CityHash.h"
#include "Misc/Crc.h"
#include "Misc/SecureHash.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zstd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
	// Compressible but not trivial: short random runs repeated with variations.
	std::vector<uint8> MakeData(size_t Size)
	{
		std::vector<uint8> Bytes(Size);
		std::mt19937 Random(1);
		for (size_t Index = 0; Index < Size; ++Index)
		{
			Bytes[Index] = (Index % 512 < 64) ? uint8(Random()) : uint8(Index / 512);
		}
		return Bytes;
	}

	// Sculpt-like data: a smooth float height field with a little noise, as serialized chunks hold.
	std::vector<uint8> MakeHeights(size_t Size)
	{
		std::vector<uint8> Bytes(Size);
		std::mt19937 Random(2);
		std::uniform_real_distribution<float> Noise(-0.01f, 0.01f);
		const size_t NumFloats = Size / sizeof(float);
		for (size_t Index = 0; Index < NumFloats; ++Index)
		{
			const float X = float(Index % 256);
			const float Y = float(Index / 256);
			const float Height = 100.0f * std::sin(X * 0.05f) * std::cos(Y * 0.03f) + std::floor(Y / 16.0f) + Noise(Random);
			std::memcpy(Bytes.data() + Index * sizeof(float), &Height, sizeof(float));
		}
		return Bytes;
	}

	// Sculpted terrain as saves hold it: heights on a 1/64 grid, smooth hills, untouched plateaus.
	std::vector<uint8> MakeSculptedHeights(size_t Size)
	{
		std::vector<uint8> Bytes(Size);
		const size_t NumFloats = Size / sizeof(float);
		for (size_t Index = 0; Index < NumFloats; ++Index)
		{
			const float X = float(Index % 256);
			const float Y = float((Index / 256) % 256);
			const bool bSculpted = ((Index / 65536) % 3) != 0 && X > 40.0f && Y > 40.0f;
			const float Raw = bSculpted ? 100.0f * std::sin(X * 0.05f) * std::cos(Y * 0.03f) + 0.01f * X * Y : 12.5f;
			const float Height = std::round(Raw * 64.0f) / 64.0f;
			std::memcpy(Bytes.data() + Index * sizeof(float), &Height, sizeof(float));
		}
		return Bytes;
	}

	std::vector<uint8> MakeInput(int64 Kind, size_t Size)
	{
		return Kind == 0 ? MakeData(Size) : Kind == 1 ? MakeHeights(Size) : MakeSculptedHeights(Size);
	}

	using FOodleLevel = FOodleDataCompression::ECompressionLevel;
	constexpr auto Leviathan = FOodleDataCompression::ECompressor::Leviathan;

	// Args: input size, engine level.
	void BM_Compress(benchmark::State& State, bool bParallel)
	{
		const std::vector<uint8> Input = MakeData(size_t(State.range(0)));
		const FOodleLevel Level = FOodleLevel(State.range(1));
		std::vector<uint8> Output(size_t(FOodleDataCompression::CompressedBufferSizeNeeded(int64(Input.size()))));
		int64 Size = 0;
		for (auto _ : State)
		{
			Size = bParallel
				? FOodleDataCompression::CompressParallel(Output.data(), int64(Output.size()), Input.data(), int64(Input.size()), Leviathan, Level)
				: FOodleDataCompression::Compress(Output.data(), int64(Output.size()), Input.data(), int64(Input.size()), Leviathan, Level);
			benchmark::DoNotOptimize(Size);
		}
		State.SetBytesProcessed(int64(State.iterations()) * State.range(0));
		State.counters["Ratio"] = double(Input.size()) / double(std::max<int64>(Size, 1));
	}

	// The reference: libzstd called directly on the whole input, with one reused context, the
	// same settings (checksum on) and the zstd level Arg 1.
	void BM_ZstdCompress(benchmark::State& State)
	{
		const std::vector<uint8> Input = MakeData(size_t(State.range(0)));
		std::vector<uint8> Output(ZSTD_compressBound(Input.size()));
		ZSTD_CCtx* Context = ZSTD_createCCtx();
		ZSTD_CCtx_setParameter(Context, ZSTD_c_compressionLevel, int(State.range(1)));
		ZSTD_CCtx_setParameter(Context, ZSTD_c_checksumFlag, 1);
		size_t Size = 0;
		for (auto _ : State)
		{
			Size = ZSTD_compress2(Context, Output.data(), Output.size(), Input.data(), Input.size());
			benchmark::DoNotOptimize(Size);
		}
		ZSTD_freeCCtx(Context);
		State.SetBytesProcessed(int64(State.iterations()) * State.range(0));
		State.counters["Ratio"] = double(Input.size()) / double(std::max<size_t>(Size, 1));
	}

	void BM_Decompress(benchmark::State& State, bool bParallel)
	{
		const std::vector<uint8> Input = MakeData(size_t(State.range(0)));
		std::vector<uint8> Payload(size_t(FOodleDataCompression::CompressedBufferSizeNeeded(int64(Input.size()))));
		Payload.resize(size_t(FOodleDataCompression::CompressParallel(Payload.data(), int64(Payload.size()), Input.data(), int64(Input.size()),
			Leviathan, FOodleLevel::Optimal3)));
		std::vector<uint8> Output(Input.size());
		for (auto _ : State)
		{
			const bool bOk = bParallel
				? FOodleDataCompression::DecompressParallel(Output.data(), int64(Output.size()), Payload.data(), int64(Payload.size()))
				: FOodleDataCompression::Decompress(Output.data(), int64(Output.size()), Payload.data(), int64(Payload.size()));
			benchmark::DoNotOptimize(bOk);
		}
		State.SetBytesProcessed(int64(State.iterations()) * State.range(0));
	}

	// The reference: libzstd decoding the very payload BM_Decompress decodes (the codec's 256 KiB
	// frames, each with its size and checksum) in one call with one reused context, which walks
	// the frames one after the other and checks each checksum as the codec does.
	void BM_ZstdDecompress(benchmark::State& State)
	{
		const std::vector<uint8> Input = MakeData(size_t(State.range(0)));
		std::vector<uint8> Payload(size_t(FOodleDataCompression::CompressedBufferSizeNeeded(int64(Input.size()))));
		Payload.resize(size_t(FOodleDataCompression::CompressParallel(Payload.data(), int64(Payload.size()), Input.data(), int64(Input.size()),
			Leviathan, FOodleLevel::Optimal3)));
		std::vector<uint8> Output(Input.size());
		ZSTD_DCtx* Context = ZSTD_createDCtx();
		if (ZSTD_decompressDCtx(Context, Output.data(), Output.size(), Payload.data(), Payload.size()) != Input.size() || Output != Input)
		{
			State.SkipWithError("the codec's payload is not a sequence of zstd frames of the input");
		}
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(ZSTD_decompressDCtx(Context, Output.data(), Output.size(), Payload.data(), Payload.size()));
		}
		ZSTD_freeDCtx(Context);
		State.SetBytesProcessed(int64(State.iterations()) * State.range(0));
	}

	// What each zstd level buys on 256 KiB chunks (the codec's unit) of two kinds of data: the
	// table behind the engine levels' mapping. Args: data kind (0 patterned, 1 noisy heights,
	// 2 sculpted heights), zstd level.
	void BM_ZstdChunkLevel(benchmark::State& State)
	{
		const std::vector<uint8> Input = MakeInput(State.range(0), 4 << 20);
		const size_t Chunk = 256 * 1024;
		std::vector<uint8> Output(ZSTD_compressBound(Chunk));
		ZSTD_CCtx* Context = ZSTD_createCCtx();
		size_t Total = 0;
		for (auto _ : State)
		{
			Total = 0;
			for (size_t Begin = 0; Begin < Input.size(); Begin += Chunk)
			{
				ZSTD_CCtx_reset(Context, ZSTD_reset_session_and_parameters);
				ZSTD_CCtx_setParameter(Context, ZSTD_c_compressionLevel, int(State.range(1)));
				ZSTD_CCtx_setParameter(Context, ZSTD_c_checksumFlag, 1);
				Total += ZSTD_compress2(Context, Output.data(), Output.size(), Input.data() + Begin, Chunk);
			}
			benchmark::DoNotOptimize(Total);
		}
		ZSTD_freeCCtx(Context);
		State.SetBytesProcessed(int64(State.iterations()) * int64(Input.size()));
		State.counters["Ratio"] = double(Input.size()) / double(std::max<size_t>(Total, 1));
	}

	void BM_Sha1(benchmark::State& State)
	{
		const std::vector<uint8> Input = MakeData(size_t(State.range(0)));
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(FSHA1::HashBuffer(Input.data(), Input.size()));
		}
		State.SetBytesProcessed(int64(State.iterations()) * State.range(0));
	}

	// The hasher archive feeds values a few bytes at a time.
	void BM_Sha1SmallUpdates(benchmark::State& State)
	{
		const std::vector<uint8> Input = MakeData(1 << 20);
		const size_t Piece = size_t(State.range(0));
		for (auto _ : State)
		{
			FSHA1 Sha;
			for (size_t Offset = 0; Offset + Piece <= Input.size(); Offset += Piece)
			{
				Sha.Update(Input.data() + Offset, Piece);
			}
			benchmark::DoNotOptimize(Sha.Finalize());
		}
		State.SetBytesProcessed(int64(State.iterations()) * int64(Input.size()));
	}

	// The reference: the system's OpenSSL libcrypto digest of the same bytes.
	void BM_Sha1LibCrypto(benchmark::State& State)
	{
		const std::vector<uint8> Input = MakeData(size_t(State.range(0)));
		uint8 Digest[EVP_MAX_MD_SIZE];
		for (auto _ : State)
		{
			unsigned int Size = 0;
			benchmark::DoNotOptimize(EVP_Digest(Input.data(), Input.size(), Digest, &Size, EVP_sha1(), nullptr));
		}
		State.SetBytesProcessed(int64(State.iterations()) * State.range(0));
	}

	void BM_CityHash64(benchmark::State& State)
	{
		const std::vector<uint8> Input = MakeData(size_t(State.range(0)));
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(CityHash64(reinterpret_cast<const char*>(Input.data()), uint32(Input.size())));
		}
		State.SetBytesProcessed(int64(State.iterations()) * State.range(0));
	}

	void BM_MemCrc32(benchmark::State& State)
	{
		const std::vector<uint8> Input = MakeData(size_t(State.range(0)));
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(FCrc::MemCrc32(Input.data(), int32(Input.size())));
		}
		State.SetBytesProcessed(int64(State.iterations()) * State.range(0));
	}

	// Many small values through a memory writer and back: the per-call cost of the archive.
	void BM_ArchiveSmallValues(benchmark::State& State)
	{
		TArray<uint8> Bytes;
		for (auto _ : State)
		{
			Bytes.Reset();
			FMemoryWriter Writer(Bytes);
			for (int32 Index = 0; Index < 4096; ++Index)
			{
				int32 Value = Index;
				double Real = Index * 0.5;
				Writer << Value << Real;
			}
			FMemoryReader Reader(Bytes);
			int64 Sum = 0;
			for (int32 Index = 0; Index < 4096; ++Index)
			{
				int32 Value = 0;
				double Real = 0;
				Reader << Value << Real;
				Sum += Value;
			}
			benchmark::DoNotOptimize(Sum);
		}
		State.SetItemsProcessed(int64(State.iterations()) * 4096);
	}
}

// Optimal3 (engine level 7, zstd 8 here), what sculpt saves use, and Normal (4, zstd 4); the
// references run zstd at those levels and at 12, the level Optimal3 used to map to.
BENCHMARK_CAPTURE(BM_Compress, Single, false)->Args({ 8 << 20, 7 })->Args({ 8 << 20, 4 })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compress, Parallel, true)->Args({ 8 << 20, 7 })->Args({ 1 << 20, 7 })->Args({ 512 << 10, 7 })->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZstdCompress)->Args({ 8 << 20, 8 })->Args({ 8 << 20, 4 })->Args({ 8 << 20, 12 })->Args({ 1 << 20, 8 })->Args({ 512 << 10, 8 })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decompress, Single, false)->Arg(8 << 20)->Arg(1 << 20)->Arg(512 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decompress, Parallel, true)->Arg(8 << 20)->Arg(1 << 20)->Arg(512 << 10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZstdDecompress)->Arg(8 << 20)->Arg(1 << 20)->Arg(512 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZstdChunkLevel)->ArgsProduct({ { 0, 1, 2 }, { -4, -2, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 19 } })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha1)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_Sha1SmallUpdates)->Arg(8)->Arg(64);
BENCHMARK(BM_Sha1LibCrypto)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_CityHash64)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_MemCrc32)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_ArchiveSmallValues);

int main(int argc, char** argv)
{
	// The parallel paths run on the scheduler's workers, as in the game.
	GGameThreadId = FPlatformTLS::GetCurrentThreadId();
	GIsGameThreadIdInitialized = true;
	LowLevelTasks::FScheduler::Get().StartWorkers();

	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
	{
		return 1;
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();

	LowLevelTasks::FScheduler::Get().StopWorkers();
	return 0;
}
