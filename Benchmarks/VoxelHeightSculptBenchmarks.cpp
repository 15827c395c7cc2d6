/*
 * Times a height sculpt lookup at scattered points against a hand-written loop over the same
 * heights. One fixture, built on first use and shared by the two benchmarks, holds the heights
 * twice: packed into a tree of near, mid, far and root chunks, and as a flat float grid. Both
 * copies come from the same height function, so the two sides interpolate equal data. Each
 * iteration first refills its output with NaN, and that fill is part of both timings.
 */
#include "Engine/World.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelQuery.h"
#include "Query/VoxelLayerQueries.h"
#include "Sculpt/Height/VoxelHeightSculptChunkLoader.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "VoxelBenchmarkMain.h"

// A 64 x 64 sparse height query at level of detail 0 of a height sculpt whose near chunks are all
// in memory (5 x 5 near tiles, 16-bit heights), through the chunk loader, against a plain bilinear
// loop over a dense float grid of the same heights at the same positions. Both write every point.

namespace
{
	constexpr int32 Size = 64;
	constexpr int32 NumTiles = 5;
	constexpr int32 GridSize = NumTiles * 16;

	// The shift by 22 keeps the top 10 bits of the hash, so heights run from 0 to 1023 / 16 =
	// 63.9375 in steps of 1/16, which a float holds exactly. For X = 1, Y = 0 the hash is
	// 2654435761, the shift gives 632 and the height is 39.5.
	float HeightAt(const int32 X, const int32 Y)
	{
		return float(((uint32(X) * 2654435761u) ^ (uint32(Y) * 40503u)) >> 22) / 16.f;
	}

	TRefCountPtr<const FVoxelSculptPackedHeights> PackTile(const int32 TileX, const int32 TileY)
	{
		FVoxelSculptPackedHeights* Packed = new FVoxelSculptPackedHeights();
		Packed->BitsPerValue = 16;
		Packed->Offset = 0.f;
		// The step has to match the 1/16 spacing of HeightAt: a height of 39.5 becomes code 632,
		// and 632 / 16 is 39.5 again, so packing loses nothing against the float grid.
		Packed->Step = 1.f / 16.f;
		Packed->Mask = 0xFFFF;
		Packed->Codes.SetNumZeroed(FVoxelSculptPackedHeights::GetNumWords(16) + 1);
		uint16* Codes = reinterpret_cast<uint16*>(Packed->Codes.GetData());
		for (int32 Y = 0; Y < 16; Y++)
		{
			for (int32 X = 0; X < 16; X++)
			{
				Codes[X + 16 * Y] = uint16(HeightAt(TileX * 16 + X, TileY * 16 + Y) * 16.f);
			}
		}
		return TRefCountPtr<const FVoxelSculptPackedHeights>(Packed);
	}

	template <typename ChunkType>
	TSharedRef<ChunkType> MakeChunk()
	{
		return FVoxelUtilities::MakeSharedStruct<ChunkType>(ChunkType::StaticStruct());
	}

	struct FFixture
	{
		UWorld* World = nullptr;
		TSharedPtr<FVoxelLayers> Layers;
		FVoxelBulkPtr Root;
		TArray<float> Grid;
		FVoxelDoubleVector2DBuffer Positions;
		TArray<double> X;
		TArray<double> Y;

		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Layers = FVoxelLayers::Get(World);

			const TSharedRef<FVoxelHeightMidChunk> Mid = MakeChunk<FVoxelHeightMidChunk>();
			for (int32 TileY = 0; TileY < NumTiles; TileY++)
			{
				for (int32 TileX = 0; TileX < NumTiles; TileX++)
				{
					const TSharedRef<FVoxelHeightNearChunk> Near = MakeChunk<FVoxelHeightNearChunk>();
					Near->Tile.Heights = PackTile(TileX, TileY);
					// The child index is row-major with 16 tiles per row: tile (3, 2) goes to 2 *
					// 16 + 3 = 35. The largest here is 4 * 16 + 4 = 68, which fits uint8.
					Mid->Children.Add(FVoxelBulkPtr::Create(Near), uint8(TileY * 16 + TileX));
				}
			}
			Mid->Children.Rebuild();
			const TSharedRef<FVoxelHeightFarChunk> Far = MakeChunk<FVoxelHeightFarChunk>();
			Far->Children.Add(FVoxelBulkPtr::Create(Mid), 0);
			Far->Children.Rebuild();
			const TSharedRef<FVoxelSculptHeightData> Data = MakeChunk<FVoxelSculptHeightData>();
			Data->FarChunks.Add(FIntPoint(0, 0), FVoxelBulkPtr::Create(Far));
			Data->FarChunks.SortAndRebuild();
			Root = FVoxelBulkPtr::Create(Data);

			Grid.SetNumUninitialized(GridSize * GridSize);
			for (int32 GY = 0; GY < GridSize; GY++)
			{
				for (int32 GX = 0; GX < GridSize; GX++)
				{
					Grid[GX + GY * GridSize] = HeightAt(GX, GY);
				}
			}
			Positions.X.Allocate(Size * Size);
			Positions.Y.Allocate(Size * Size);
			for (int32 PY = 0; PY < Size; PY++)
			{
				for (int32 PX = 0; PX < Size; PX++)
				{
					const int32 Index = PX + PY * Size;
					// The largest coordinate is 63 * 1.1 + 0.61 = 69.91 and none is negative, so
					// the reference's upper neighbours reach at most index 70 of a grid of 80. A
					// larger Size or spacing needs more tiles.
					Positions.X.Edit(Index) = PX * 1.1 + 0.37;
					Positions.Y.Edit(Index) = PY * 1.1 + 0.61;
					X.Add(Positions.X[Index]);
					Y.Add(Positions.Y[Index]);
				}
			}
		}
	};

	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	void BM_HeightSculptSparseQuery(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
		const FVoxelQuery Query(0, *Fixture.Layers, *Table, FVoxelDependencyCollector::Null);
		const FVoxelSculptHeightData& Data = static_cast<const FVoxelSculptHeightData&>(*Fixture.Root.GetValue());
		TArray<float> Heights;
		Heights.SetNumUninitialized(Size * Size);
		// The query is built once and writes into Heights, so the array must keep its allocation
		// during the loop.
		const FVoxelHeightSparseQuery Sparse = FVoxelHeightSparseQuery::Create(Query, Heights, {}, nullptr, Fixture.Positions, false, {});
		for (auto _ : State)
		{
			FMemory::Memset(Heights.GetData(), 0xFF, Heights.Num() * sizeof(float));
			FVoxelHeightSculptChunkLoader::Load(Data, nullptr, Sparse, FVoxelHeightTransform(), EVoxelStampBehavior::AffectShape,
				EVoxelHeightBlendMode::Override, 1.f, true, 2, Fixture.Root.GetHash());
			benchmark::DoNotOptimize(Heights.GetData());
		}
		const int32 Last = Size * Size - 1;
		// NaN differs from itself, so this fails if the first or last point still holds the fill
		// value.
		check(Heights[0] == Heights[0] && Heights[Last] == Heights[Last]);
	}
	BENCHMARK(BM_HeightSculptSparseQuery);

	void BM_HeightSculptSparseQuery_Reference(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		TArray<float> Heights;
		Heights.SetNumUninitialized(Size * Size);
		const float* Grid = Fixture.Grid.GetData();
		const double* X = Fixture.X.GetData();
		const double* Y = Fixture.Y.GetData();
		for (auto _ : State)
		{
			FMemory::Memset(Heights.GetData(), 0xFF, Heights.Num() * sizeof(float));
			for (int32 Index = 0; Index < Size * Size; Index++)
			{
				const int32 X0 = int32(FMath::FloorToDouble(X[Index]));
				const int32 Y0 = int32(FMath::FloorToDouble(Y[Index]));
				const float FX = float(X[Index] - X0);
				const float FY = float(Y[Index] - Y0);
				// Point 65 (PX = 1, PY = 1) lies at (1.47, 1.71): X0 and Y0 are 1, Row is Grid +
				// 81, and the fractions are 0.47 and 0.71.
				const float* Row = Grid + X0 + Y0 * GridSize;
				const float Bottom = Row[0] + (Row[1] - Row[0]) * FX;
				const float Top = Row[GridSize] + (Row[GridSize + 1] - Row[GridSize]) * FX;
				Heights[Index] = Bottom + (Top - Bottom) * FY;
			}
			benchmark::DoNotOptimize(Heights.GetData());
		}
	}
	BENCHMARK(BM_HeightSculptSparseQuery_Reference);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
