// Height sculpt saves of 256 near chunks (one mid chunk, every near tile filled): writing the save
// bytes against the floor of copying them once, and writing and reading them against the reference
// of hashing the same bytes with SHA-1 plus copying them (the save does not hash its bytes, so that
// is no floor); compressed saves against the codec alone on the same bytes.

#include "VoxelBenchmarkMain.h"

#include "Sculpt/Height/VoxelHeightSculptSave.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightDiff.h"
#include "Misc/SecureHash.h"
#include "Utilities/VoxelCompressionUtilities.h"

#include <cstring>

namespace
{
	FVoxelBulkPtr MakeRoot()
	{
		TArray<FVoxelBulkPtrIndexedArray::FEntry> Nears;
		for (int32 Index = 0; Index < 256; Index++)
		{
			float Heights[256];
			for (int32 Sample = 0; Sample < 256; Sample++)
			{
				// Smooth terrain with some detail: codes of several bits, as sculpted tiles have.
				const float X = float(Index % 16 * 16 + Sample % 16);
				const float Y = float(Index / 16 * 16 + Sample / 16);
				Heights[Sample] = 300.f * FMath::Sin(X * 0.02f) * FMath::Cos(Y * 0.03f) + float((Index * 7 + Sample * 13) % 5);
			}
			const TSharedRef<FVoxelHeightNearChunk> Near = MakeShared<FVoxelHeightNearChunk>();
			Near->Tile.Heights = FVoxelSculptHeightUtilities::BuildPackedHeights(Heights, FIntPoint::ZeroValue, 16, false, 1.f);
			Nears.Add({FVoxelBulkPtr::Create(Near), uint8(Index)});
		}
		const FVoxelBulkPtr Mid = FVoxelSculptHeightUtilities::MakeMidChunk(Nears, 1.f);
		const FVoxelBulkPtr Far = FVoxelSculptHeightUtilities::MakeFarChunk({{Mid, 0}}, 1.f);
		const TSharedRef<FVoxelSculptHeightData> Root = MakeShared<FVoxelSculptHeightData>();
		Root->FarChunks.Add(FIntPoint(0, 0), Far);
		Root->FarChunks.SortAndRebuild();
		FVoxelSculptHeightDiffUtilities::ComputeBounds(*Root);
		return FVoxelBulkPtr::Create(Root);
	}

	struct FFixture
	{
		FVoxelBulkPtr Root = MakeRoot();
		TArray64<uint8> Bytes;
		TArray64<uint8> Compressed;

		FFixture()
		{
			FVoxelSculptHeightData& Data = static_cast<FVoxelSculptHeightData&>(*Root.GetValue());
			check(FVoxelHeightSculptUtilities::WriteSaveBytes(Data, false, Bytes));
			check(FVoxelHeightSculptUtilities::WriteSaveBytes(Data, true, Compressed));
		}
	};

	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	void Report(benchmark::State& State, const int64 Bytes)
	{
		State.SetBytesProcessed(State.iterations() * Bytes);
		State.counters["bytes"] = double(Bytes);
	}
}

static void BM_GetSave(benchmark::State& State)
{
	FFixture& Fixture = GetFixture();
	const bool bCompress = State.range(0) != 0;
	FVoxelSculptHeightData& Data = static_cast<FVoxelSculptHeightData&>(*Fixture.Root.GetValue());
	TArray64<uint8> Bytes;
	for (auto _ : State)
	{
		check(FVoxelHeightSculptUtilities::WriteSaveBytes(Data, bCompress, Bytes));
		benchmark::DoNotOptimize(Bytes.GetData());
	}
	Report(State, Fixture.Bytes.Num());
}

static void BM_LoadFromSave(benchmark::State& State)
{
	FFixture& Fixture = GetFixture();
	FVoxelHeightSculptSaveData Save;
	Save.bCompressed = State.range(0) != 0;
	Save.Bytes = Save.bCompressed ? Fixture.Compressed : Fixture.Bytes;
	for (auto _ : State)
	{
		// What the load task does: read the root, then hash it into a bulk pointer.
		const TSharedPtr<FVoxelSculptHeightData> Root = FVoxelHeightSculptUtilities::ReadSaveBytes(Save);
		check(Root);
		const FVoxelBulkPtr Ptr = FVoxelBulkPtr::Create(Root.ToSharedRef());
		benchmark::DoNotOptimize(Ptr.GetHash());
	}
	Report(State, Fixture.Bytes.Num());
}

// The floor of the uncompressed write: the save bytes copied once into an array of their size,
// which every write of them does at least.
static void BM_CopySaveBytes(benchmark::State& State)
{
	FFixture& Fixture = GetFixture();
	TArray64<uint8> Copy;
	Copy.SetNumUninitialized(Fixture.Bytes.Num());
	for (auto _ : State)
	{
		std::memcpy(Copy.GetData(), Fixture.Bytes.GetData(), Fixture.Bytes.Num());
		benchmark::DoNotOptimize(Copy.GetData());
		benchmark::ClobberMemory();
	}
	Report(State, Fixture.Bytes.Num());
}

// A reference of the uncompressed paths, not a floor: SHA-1 of the save bytes and a copy of them,
// what a save that digests its bytes would pay. The write does not digest them; the load parses
// every chunk and hashes each one with the bulk hash instead.
static void BM_Sha1AndCopy(benchmark::State& State)
{
	FFixture& Fixture = GetFixture();
	TArray64<uint8> Copy;
	Copy.SetNumUninitialized(Fixture.Bytes.Num());
	uint8 Hash[20];
	for (auto _ : State)
	{
		FSHA1::HashBuffer(Fixture.Bytes.GetData(), Fixture.Bytes.Num(), Hash);
		std::memcpy(Copy.GetData(), Fixture.Bytes.GetData(), Fixture.Bytes.Num());
		benchmark::DoNotOptimize(Hash);
		benchmark::DoNotOptimize(Copy.GetData());
	}
	Report(State, Fixture.Bytes.Num());
}

// The references of the compressed paths: the codec alone on the same bytes. For the load it is a
// floor: the decompressed bytes are then parsed and hashed as above.
static void BM_CodecCompress(benchmark::State& State)
{
	FFixture& Fixture = GetFixture();
	TArray64<uint8> Blob;
	for (auto _ : State)
	{
		check(FVoxelUtilities::Compress(Fixture.Bytes, Blob, true, FOodleDataCompression::ECompressor::Leviathan, FOodleDataCompression::ECompressionLevel::Optimal3));
		benchmark::DoNotOptimize(Blob.GetData());
	}
	Report(State, Fixture.Bytes.Num());
}

static void BM_CodecDecompress(benchmark::State& State)
{
	FFixture& Fixture = GetFixture();
	TArray64<uint8> Bytes;
	for (auto _ : State)
	{
		check(FVoxelUtilities::Decompress(Fixture.Compressed, Bytes, true));
		benchmark::DoNotOptimize(Bytes.GetData());
	}
	Report(State, Fixture.Bytes.Num());
}

BENCHMARK(BM_GetSave)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFromSave)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopySaveBytes)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sha1AndCopy)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CodecCompress)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CodecDecompress)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
	FModuleManager::Get().LoadModule(FName(TEXT("Dized")));
	return RunVoxelBenchmarks(argc, argv);
}
