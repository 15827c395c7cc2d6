// Bulk storage saves, re-saves and compaction at sculpt-asset scale, and compressed blobs
// against libzstd called directly on the same bytes.

#include "VoxelMinimal/VoxelBulkStorage.h"
#include "VoxelMinimal/Utilities/VoxelCompressionUtilities.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/DelayedAutoRegister.h"
#include "Modules/ModuleManager.h"
#include "UObject/UObjectGlobals.h"
#include "CoreGlobals.h"
#include "HAL/PlatformTLS.h"
#include "Async/Fundamental/Scheduler.h"

#include <benchmark/benchmark.h>
#include <zstd.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>

namespace
{
	// Must stay a multiple of ValuesPerGroup: MakeRoot divides the two, and leaves past the last
	// full group would not be reachable from the root.
	constexpr int32 NumValues = 10000;
	constexpr int32 ValuesPerGroup = 100;

	struct FBenchLeaf : public FVoxelBulkData
	{
		TArray<uint8> Bytes;
		virtual void Serialize(FArchive& Ar) override
		{
			Ar << Bytes;
		}
	};

	// Serves for both the root, whose children are groups, and the groups, whose children are
	// leaves. That is why the children are serialised against the base struct and not one concrete
	// type.
	struct FBenchGroup : public FVoxelBulkData
	{
		TArray<FVoxelBulkPtr> Children;
		virtual void Serialize(FArchive& Ar) override
		{
			for (FVoxelBulkPtr& Child : Children)
			{
				Child.Serialize(Ar, FVoxelBulkData::StaticStruct());
			}
		}
	};

	FVoxelBulkPtr MakeLeaf(std::mt19937& Random, const uint32 Salt)
	{
		const TSharedRef<FBenchLeaf> Leaf = MakeShared<FBenchLeaf>();
		// The remainder lies between 0 and 61440, so sizes run from 4096 to 65536 bytes, both
		// included. The average is about 34 KiB, which puts the whole tree near 350 MB.
		const int32 Size = 4096 + int32(Random() % (60 * 1024 + 1));
		Leaf->Bytes.SetNumUninitialized(Size);
		for (int32 Index = 0; Index < Size; Index++)
		{
			Leaf->Bytes[Index] = uint8(Random());
		}
		// Stamps the salt over the first four bytes, so two leaves made with different salts
		// differ whatever the generator produced. The minimum size of 4096 guarantees the room.
		std::memcpy(Leaf->Bytes.GetData(), &Salt, 4);
		return FVoxelBulkPtr::Create(Leaf);
	}

	// 10k leaves of 4 to 64 KiB under 100 groups under one root, as a sculpt tree shares them.
	struct FTree
	{
		TArray<FVoxelBulkPtr> Leaves;

		// Builds new group and root nodes on each call but shares the leaves by pointer, so a new
		// version costs little memory. Leaf 307 becomes child 7 of group 3.
		FVoxelBulkPtr MakeRoot() const
		{
			const TSharedRef<FBenchGroup> Root = MakeShared<FBenchGroup>();
			for (int32 Group = 0; Group < NumValues / ValuesPerGroup; Group++)
			{
				const TSharedRef<FBenchGroup> Node = MakeShared<FBenchGroup>();
				for (int32 Index = 0; Index < ValuesPerGroup; Index++)
				{
					Node->Children.Add(Leaves[Group * ValuesPerGroup + Index]);
				}
				Root->Children.Add(FVoxelBulkPtr::Create(Node));
			}
			return FVoxelBulkPtr::Create(Root);
		}
	};

	// Built once, on first use, with a fixed seed, so runs see the same bytes. It is handed out by
	// reference: a benchmark that replaces leaves has to copy the tree first, or later benchmarks
	// would start from the altered one.
	FTree& GetTree()
	{
		static FTree Tree = []
		{
			FTree Result;
			std::mt19937 Random(7);
			for (int32 Index = 0; Index < NumValues; Index++)
			{
				Result.Leaves.Add(MakeLeaf(Random, uint32(Index)));
			}
			return Result;
		}();
		return Tree;
	}

	// A new version with 1% of the leaves replaced.
	FVoxelBulkPtr ChangeOnePercent(FTree& Tree, std::mt19937& Random, uint32& Salt)
	{
		// Makes 100 draws with repetition, so slightly fewer than 100 distinct leaves may change.
		// Salt is advanced in the caller's variable, which keeps salts from repeating between
		// successive versions.
		for (int32 Index = 0; Index < NumValues / 100; Index++)
		{
			Tree.Leaves[int32(Random() % NumValues)] = MakeLeaf(Random, Salt++);
		}
		return Tree.MakeRoot();
	}

	// Reads one numeric field of the process status file, which Linux gives in kB. Returns -1 when
	// the file cannot be read or has no such line, so callers must test for it.
	int64 ReadStatusKiB(const char* Key)
	{
		std::ifstream Status("/proc/self/status");
		std::string Line;
		while (std::getline(Status, Line))
		{
			// Matches at the start of the line only. For "VmRSS:   123456 kB" the rest is handed
			// to stoll, which skips the blanks, stops at the unit and gives 123456.
			if (Line.rfind(Key, 0) == 0)
			{
				return std::stoll(Line.substr(strlen(Key)));
			}
		}
		return -1;
	}

	// Resets the peak resident size, so that a later VmHWM is the peak of what ran since.
	bool ResetPeakResident()
	{
		std::ofstream ClearRefs("/proc/self/clear_refs");
		ClearRefs << "5";
		return bool(ClearRefs);
	}

	void BM_BulkStorageFullSave(benchmark::State& State)
	{
		FTree& Tree = GetTree();
		const FVoxelBulkPtr Root = Tree.MakeRoot();
		int64 Written = 0;
		for (auto _ : State)
		{
			// A fresh storage per iteration means nothing is stored yet, so each save has to write
			// the whole tree. Reusing one would turn this into the re-save benchmark.
			const TSharedRef<FVoxelBulkPayloadStorage> Storage = MakeShared<FVoxelBulkPayloadStorage>();
			if (!Storage->Save({Root}, int64(1) << 40))
			{
				State.SkipWithError("save failed");
			}
			Written = Storage->GetTotalSize();
		}
		State.counters["BytesWritten"] = double(Written);
	}

	// Keeps one storage for all iterations and measures how much each new version adds to it. The
	// first full save happens before the loop and serves only as the baseline size.
	void BM_BulkStorageResaveOnePercent(benchmark::State& State)
	{
		FTree Tree = GetTree();
		const TSharedRef<FVoxelBulkPayloadStorage> Storage = MakeShared<FVoxelBulkPayloadStorage>();
		Storage->Save({Tree.MakeRoot()}, int64(1) << 40);
		const int64 FullSize = Storage->GetTotalSize();
		std::mt19937 Random(11);
		// Starts far above the salts 0 to 9999 of the original leaves, so a replacement cannot
		// equal one of them.
		uint32 Salt = 1000000;
		int64 Written = 0;
		for (auto _ : State)
		{
			// Generating random leaves is kept out of the timing, as is reading the size; only the
			// save itself is measured.
			State.PauseTiming();
			const FVoxelBulkPtr Root = ChangeOnePercent(Tree, Random, Salt);
			const int64 Before = Storage->GetTotalSize();
			State.ResumeTiming();
			if (!Storage->Save({Root}, int64(1) << 40))
			{
				State.SkipWithError("save failed");
			}
			Written = Storage->GetTotalSize() - Before;
		}
		State.counters["BytesWritten"] = double(Written);
		// Taken from the last iteration. A hundredth of the leaves change, so a value near 0.01
		// means little beyond them was written, while 1 would mean a full rewrite.
		State.counters["WrittenOverFullSave"] = double(Written) / double(FullSize);
	}

	void BM_BulkStorageCompaction(benchmark::State& State)
	{
		FTree Tree = GetTree();
		const TSharedRef<FVoxelBulkPayloadStorage> Storage = MakeShared<FVoxelBulkPayloadStorage>();
		Storage->Save({Tree.MakeRoot()}, int64(1) << 40);
		std::mt19937 Random(13);
		uint32 Salt = 2000000;
		double PeakRatio = 0;
		int64 Reachable = 0;
		for (auto _ : State)
		{
			State.PauseTiming();
			// Waste: ten re-saves of 1% each, kept while they are under the limit.
			FVoxelBulkPtr Root;
			for (int32 Round = 0; Round < 10; Round++)
			{
				Root = ChangeOnePercent(Tree, Random, Salt);
				Storage->Save({Root}, int64(1) << 40);
			}
			// The resident size has to be read before the save, as it is the base line from which
			// the extra memory is counted. Resetting the peak next discards the higher marks left
			// by building the tree.
			const int64 ResidentBefore = ReadStatusKiB("VmRSS:");
			const bool bReset = ResetPeakResident();
			State.ResumeTiming();
			// Saves the root that the last round already stored, so there is no new content. With
			// the limit at 1 instead of 2^40 the accumulated waste is over it, and the time is
			// that of the compaction.
			if (!Storage->Save({Root}, 1))
			{
				State.SkipWithError("compaction failed");
			}
			State.PauseTiming();
			Reachable = Storage->GetTotalSize();
			const int64 Peak = ReadStatusKiB("VmHWM:");
			if (bReset && Peak > 0)
			{
				// Converts KiB to bytes and relates them to the compacted size. Growth from
				// 1000000 to 1340000 KiB with 348160000 reachable bytes gives 1.0, one complete
				// extra copy. If the peak could not be reset or read, the previous value stays.
				PeakRatio = double(Peak - ResidentBefore) * 1024.0 / double(Reachable);
			}
			// The timer has to be running when an iteration ends, because the next one begins by
			// pausing it.
			State.ResumeTiming();
		}
		State.counters["ReachableBytes"] = double(Reachable);
		State.counters["PeakExtraOverReachable"] = PeakRatio;
	}

	// The benchmarks receive these as the numbers 0 and 1 through Arg and cast them back, so the
	// order of the entries is part of the benchmark registration.
	enum class EBlobInput
	{
		// Short random runs between constant stretches: compresses very well.
		Repetitive,
		// 16-bit heights of a smooth surface with a little noise, as sculpt chunks hold.
		Heights,
	};

	// The seed is fixed, so calls with the same size and kind return identical bytes. The codec
	// and the zstd reference depend on that to work on the same input.
	TArray64<uint8> MakeBlobInput(const int64 Size, const EBlobInput Kind = EBlobInput::Repetitive)
	{
		TArray64<uint8> Bytes;
		Bytes.SetNumUninitialized(Size);
		std::mt19937 Random(1);
		if (Kind == EBlobInput::Heights)
		{
			// Writes two bytes at a time, low byte first, so Size should be even. A height of
			// 1000, 0x3E8, is stored as E8 03. Rows are 1024 cells wide, which makes 8 MiB a
			// surface of 1024 by 4096.
			for (int64 Index = 0; Index + 1 < Size; Index += 2)
			{
				const int64 Cell = Index / 2;
				const double X = double(Cell % 1024);
				const double Y = double(Cell / 1024);
				const int32 Height = int32(8000.0 * std::sin(X * 0.01) * std::cos(Y * 0.013)) + int32(Random() % 7);
				Bytes[Index] = uint8(Height);
				Bytes[Index + 1] = uint8(Height >> 8);
			}
			return Bytes;
		}
		for (int64 Index = 0; Index < Size; Index++)
		{
			// Each 512-byte block has 64 random bytes followed by 448 copies of its block number
			// modulo 256. Index 1030 is 6 into block 2 and random; index 1100 is 76 into it and
			// becomes 2.
			Bytes[Index] = (Index % 512 < 64) ? uint8(Random()) : uint8(Index / 512);
		}
		return Bytes;
	}

	// The level the sculpt saves ask for (Optimal3) is served by this zstd level.
	constexpr int32 ReferenceZstdLevel = 12;
	constexpr int64 BlobInputSize = 8 << 20;

	void BM_BlobCompress(benchmark::State& State, const bool bParallel)
	{
		const TArray64<uint8> Input = MakeBlobInput(BlobInputSize, EBlobInput(State.range(0)));
		TArray64<uint8> Blob;
		for (auto _ : State)
		{
			if (!FVoxelUtilities::Compress(Input, Blob, bParallel))
			{
				State.SkipWithError("compress failed");
			}
			benchmark::DoNotOptimize(Blob.GetData());
		}
		State.SetBytesProcessed(int64(State.iterations()) * BlobInputSize);
	}

	void BM_ZstdCompress(benchmark::State& State)
	{
		const TArray64<uint8> Input = MakeBlobInput(BlobInputSize, EBlobInput(State.range(0)));
		TArray64<uint8> Output;
		// The bound is zstd's worst case for this input size, so the call cannot run out of room
		// even on incompressible data.
		Output.SetNumUninitialized(int64(ZSTD_compressBound(size_t(BlobInputSize))));
		for (auto _ : State)
		{
			const size_t Size = ZSTD_compress(Output.GetData(), size_t(Output.Num()), Input.GetData(), size_t(Input.Num()), ReferenceZstdLevel);
			benchmark::DoNotOptimize(Size);
		}
		State.SetBytesProcessed(int64(State.iterations()) * BlobInputSize);
	}

	// The blob is compressed without parallelism in both variants, so that Single and Parallel
	// differ only in how they decode.
	void BM_BlobDecompress(benchmark::State& State, const bool bParallel)
	{
		TArray64<uint8> Blob;
		(void)FVoxelUtilities::Compress(MakeBlobInput(BlobInputSize, EBlobInput(State.range(0))), Blob, false);
		State.counters["CompressedBytes"] = double(Blob.Num());
		TArray64<uint8> Output;
		for (auto _ : State)
		{
			if (!FVoxelUtilities::Decompress(Blob, Output, bParallel))
			{
				State.SkipWithError("decompress failed");
			}
			benchmark::DoNotOptimize(Output.GetData());
		}
		State.SetBytesProcessed(int64(State.iterations()) * BlobInputSize);
	}

	// The reference: libzstd decoding the payload of the same blob BM_BlobDecompress decodes (the
	// codec's 256 KiB frames, each with its size and checksum) in one call with one reused context,
	// which walks the frames one after the other and checks each checksum as the codec does.
	void BM_ZstdDecompress(benchmark::State& State)
	{
		TArray64<uint8> Blob;
		(void)FVoxelUtilities::Compress(MakeBlobInput(BlobInputSize, EBlobInput(State.range(0))), Blob, false);
		const uint8* Payload = Blob.GetData() + FVoxelUtilities::CompressedBlobHeaderSize;
		const size_t PayloadSize = size_t(Blob.Num() - FVoxelUtilities::CompressedBlobHeaderSize);
		State.counters["CompressedBytes"] = double(Blob.Num());
		TArray64<uint8> Output;
		Output.SetNumUninitialized(BlobInputSize);
		ZSTD_DCtx* Context = ZSTD_createDCtx();
		// An untimed trial decode that proves the header offset is right: an error code or a short
		// result differs from the input size. It also touches the output pages before timing
		// starts.
		if (ZSTD_decompressDCtx(Context, Output.GetData(), size_t(Output.Num()), Payload, PayloadSize) != size_t(BlobInputSize))
		{
			State.SkipWithError("the blob's payload is not a sequence of zstd frames of the input");
		}
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(ZSTD_decompressDCtx(Context, Output.GetData(), size_t(Output.Num()), Payload, PayloadSize));
		}
		ZSTD_freeDCtx(Context);
		State.SetBytesProcessed(int64(State.iterations()) * BlobInputSize);
	}
}

// Wall-clock time is used because the default CPU time covers the calling thread and would miss
// work done on the scheduler's workers. The iteration count is fixed, as each save handles
// hundreds of megabytes.
BENCHMARK(BM_BulkStorageFullSave)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// Enough re-saves that the payload's occasional growth is paid for as often as it happens.
BENCHMARK(BM_BulkStorageResaveOnePercent)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_BulkStorageCompaction)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BlobCompress, Single, false)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BlobCompress, Parallel, true)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZstdCompress)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BlobDecompress, Single, false)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BlobDecompress, Parallel, true)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZstdDecompress)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Brings up just enough of the engine by hand, and the order matters: thread identity, then
// workers, then reflected classes, then the module that uses them. The teardown unloads the
// modules while the workers still exist.
int main(int Argc, char** Argv)
{
	GGameThreadId = FPlatformTLS::GetCurrentThreadId();
	GIsGameThreadIdInitialized = true;
	LowLevelTasks::FScheduler::Get().StartWorkers(4, 4);
	ProcessNewlyLoadedUObjects();
	FModuleManager::Get().LoadModule(FName(TEXT("VoxelCore")));
	// Runs the delayed registrations a normal engine start would trigger, in phase order. Phases
	// that have already run are skipped so that their callbacks are not run twice.
	for (int32 Phase = 0; Phase <= int32(EDelayedRegisterRunPhase::DeviceProfileManagerReady); ++Phase)
	{
		if (!FDelayedAutoRegisterHelper::HasPhaseRun(EDelayedRegisterRunPhase(Phase)))
		{
			FDelayedAutoRegisterHelper::RunCallbacks(EDelayedRegisterRunPhase(Phase));
		}
	}
	IPluginManager::Get().OnLoadingPhaseComplete().Broadcast(ELoadingPhase::PostDefault, true);

	benchmark::Initialize(&Argc, Argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();

	FModuleManager::Get().UnloadModulesAtShutdown();
	LowLevelTasks::FScheduler::Get().StopWorkers();
	return 0;
}
