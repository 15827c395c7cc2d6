// The stored size of a volume sculpt after a sphere of radius 24 voxels: every near chunk of the
// sphere's box (8 x 8 x 8 chunks, one level of border around the sphere) holds the sphere's
// distances, packed at the default 0.5 % error or as float pairs, and the mid, far and root levels
// above them. The counters give the bytes of all levels per near voxel against the 4 bytes of a
// raw float per voxel (the reference, which keeps the same voxels as one dense float array).

#include "VoxelBenchmarkMain.h"

#include "Sculpt/Volume/VoxelSculptVolumeData.h"

namespace
{
	constexpr float Radius = 24.f;
	// Near chunks -4 ... 3 on every axis: voxels [-32, 32).
	constexpr int32 MinChunk = -4;
	constexpr int32 NumChunks = 8;
	constexpr int32 NumVoxels = NumChunks * NumChunks * NumChunks * 512;

	float SphereDistance(const FIntVector& Voxel)
	{
		return float(FVector3d(Voxel).Size()) - Radius;
	}

	FVoxelSculptTileList MakeTileList(const FIntVector& NearKey, const bool bFloatPairs)
	{
		float Distances[512];
		for (int32 Index = 0; Index < 512; Index++)
		{
			Distances[Index] = SphereDistance(NearKey * 8 + FIntVector(Index & 7, (Index >> 3) & 7, Index >> 6));
		}
		FVoxelSculptTileList TileList;
		if (!bFloatPairs)
		{
			TileList.Values = FVoxelSculptPackedValues::Pack(Distances, FIntVector::ZeroValue, FIntVector(8, 8, 8), 0.5f);
			return TileList;
		}
		const TRefCountPtr<FVoxelVolumeSculptFloatDistances> Pair = new FVoxelVolumeSculptFloatDistances();
		for (int32 Index = 0; Index < 512; Index++)
		{
			Pair->AddDistances[Index] = Distances[Index];
			Pair->RemoveDistances[Index] = -Distances[Index];
		}
		TileList.Values = Pair;
		return TileList;
	}

	FVoxelBulkPtr BuildSphere(const bool bFloatPairs)
	{
		FVoxelVolumeNearTileLists TileLists;
		for (int32 Z = 0; Z < NumChunks; Z++)
		{
			for (int32 Y = 0; Y < NumChunks; Y++)
			{
				for (int32 X = 0; X < NumChunks; X++)
				{
					const FIntVector Key = FIntVector(X, Y, Z) + FIntVector(MinChunk);
					TileLists.Add(Key, MakeTileList(Key, bFloatPairs));
				}
			}
		}
		const TSharedRef<FVoxelSculptVolumeData> Root = MakeShared<FVoxelSculptVolumeData>();
		Root->Chunks = FVoxelSculptVolumeData::Update({}, FVoxelIntBox(FIntVector(MinChunk * 8), FIntVector((MinChunk + NumChunks) * 8)), TileLists, 0.5f);
		Root->ComputeBounds();
		return FVoxelBulkPtr::Create(Root);
	}

	// The blob bytes of every chunk of the tree, children by hash, as storage keeps them.
	int64 CountBytes(const FVoxelBulkPtr& Ptr)
	{
		int64 Bytes = FVoxelBulkPtr::SerializeToBytes(Ptr).Num();
		const TSharedPtr<FVoxelBulkData> Value = Ptr.GetValue();
		if (Ptr.GetStruct() == FVoxelSculptVolumeData::StaticStruct())
		{
			for (const FVoxelVolumeFarChunkMap::FEntry& Entry : static_cast<const FVoxelSculptVolumeData&>(*Value).Chunks)
			{
				Bytes += CountBytes(Entry.Chunk);
			}
		}
		else if (const FVoxelVolumeBulkPtrIndexedArray* Children = FVoxelVolumeChunk::GetChildren(*Value))
		{
			for (const FVoxelVolumeBulkPtrIndexedArray::FEntry& Entry : *Children)
			{
				Bytes += CountBytes(Entry.Child);
			}
		}
		return Bytes;
	}

	void Report(benchmark::State& State, const int64 Bytes)
	{
		State.counters["bytes_per_voxel"] = double(Bytes) / NumVoxels;
		State.counters["ratio_to_floats"] = double(Bytes) / (4. * NumVoxels);
	}
}

// Building and storing the sphere's tree; Arg 1: float pairs.
static void BM_SphereTree(benchmark::State& State)
{
	const bool bFloatPairs = State.range(0) != 0;
	int64 Bytes = 0;
	for (auto _ : State)
	{
		const FVoxelBulkPtr Root = BuildSphere(bFloatPairs);
		Bytes = CountBytes(Root);
		benchmark::DoNotOptimize(Bytes);
	}
	Report(State, Bytes);
}

// The reference: the same voxels' distances as one dense array of raw floats.
static void BM_RawFloats(benchmark::State& State)
{
	TArray<float> Floats;
	for (auto _ : State)
	{
		Floats.Reset(NumVoxels);
		for (int32 Z = MinChunk * 8; Z < (MinChunk + NumChunks) * 8; Z++)
		{
			for (int32 Y = MinChunk * 8; Y < (MinChunk + NumChunks) * 8; Y++)
			{
				for (int32 X = MinChunk * 8; X < (MinChunk + NumChunks) * 8; X++)
				{
					Floats.Add(SphereDistance(FIntVector(X, Y, Z)));
				}
			}
		}
		benchmark::DoNotOptimize(Floats.GetData());
	}
	Report(State, Floats.Num() * int64(sizeof(float)));
}

BENCHMARK(BM_SphereTree)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawFloats)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
	FModuleManager::Get().LoadModule(FName(TEXT("Dized")));
	return RunVoxelBenchmarks(argc, argv);
}
