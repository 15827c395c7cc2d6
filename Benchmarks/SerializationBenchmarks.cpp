#include "Compression/OodleDataCompression.h"
#include "Hash/CityHash.h"
#include "Misc/Crc.h"
#include "Misc/SecureHash.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"

#include <benchmark/benchmark.h>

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

	void BM_Compress(benchmark::State& State, bool bParallel)
	{
		const std::vector<uint8> Input = MakeData(size_t(State.range(0)));
		std::vector<uint8> Output(size_t(FOodleDataCompression::CompressedBufferSizeNeeded(int64(Input.size()))));
		for (auto _ : State)
		{
			const int64 Size = bParallel
				? FOodleDataCompression::CompressParallel(Output.data(), int64(Output.size()), Input.data(), int64(Input.size()),
					FOodleDataCompression::ECompressor::Leviathan, FOodleDataCompression::ECompressionLevel::Optimal3)
				: FOodleDataCompression::Compress(Output.data(), int64(Output.size()), Input.data(), int64(Input.size()),
					FOodleDataCompression::ECompressor::Leviathan, FOodleDataCompression::ECompressionLevel::Optimal3);
			benchmark::DoNotOptimize(Size);
		}
		State.SetBytesProcessed(int64(State.iterations()) * State.range(0));
	}

	void BM_Decompress(benchmark::State& State, bool bParallel)
	{
		const std::vector<uint8> Input = MakeData(size_t(State.range(0)));
		std::vector<uint8> Payload(size_t(FOodleDataCompression::CompressedBufferSizeNeeded(int64(Input.size()))));
		Payload.resize(size_t(FOodleDataCompression::CompressParallel(Payload.data(), int64(Payload.size()), Input.data(), int64(Input.size()),
			FOodleDataCompression::ECompressor::Leviathan, FOodleDataCompression::ECompressionLevel::Optimal3)));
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

	void BM_Sha1(benchmark::State& State)
	{
		const std::vector<uint8> Input = MakeData(size_t(State.range(0)));
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(FSHA1::HashBuffer(Input.data(), Input.size()));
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

BENCHMARK_CAPTURE(BM_Compress, Single, false)->Arg(8 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compress, Parallel, true)->Arg(8 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decompress, Single, false)->Arg(8 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decompress, Parallel, true)->Arg(8 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha1)->Arg(1 << 20);
BENCHMARK(BM_CityHash64)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_MemCrc32)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_ArchiveSmallValues);

BENCHMARK_MAIN();
