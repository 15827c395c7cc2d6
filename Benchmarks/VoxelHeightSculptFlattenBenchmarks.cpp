// A height flatten over loaded sculpt data, from decoded grids to the new root, against the
// plain loop that decodes the same tiles, sets the disc and packs the written tiles again. Both
// are timed by the wall clock: the flatten splits its rows across worker threads, whose time the
// calling thread's CPU time would leave out.

#include "VoxelBenchmarkMain.h"
#include "Sculpt/Height/VoxelHeightSculptApply.h"
#include "Sculpt/Height/VoxelHeightModifiers.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightDiff.h"

namespace
{
	using namespace FVoxelSculptHeightUtilities;

	// 6 x 6 written tiles and their margin: near keys 0 ... 7.
	constexpr int32 RangeTiles = 8;
	constexpr float Precision = 0.01f;

	struct FFixture
	{
		TSharedPtr<FVoxelSculptHeightData> Root;
		FVoxelHeightSculptLoadedChunks Loaded;
		FVoxelHeightSculptApplyContext Context;
		TSharedPtr<FVoxelHeightModifierRuntime> Runtime;
		TArray<TRefCountPtr<const FVoxelSculptPackedHeights>> Tiles;

		FFixture()
		{
			TArray<FVoxelBulkPtrIndexedArray::FEntry> Nears;
			for (int32 Y = 0; Y < RangeTiles; Y++)
			{
				for (int32 X = 0; X < RangeTiles; X++)
				{
					float Values[256];
					for (int32 Index = 0; Index < 256; Index++)
					{
						Values[Index] = 100.f + 0.37f * float(16 * X + Index % 16) - 0.21f * float(16 * Y + Index / 16);
					}
					const TSharedRef<FVoxelHeightNearChunk> Near = MakeShared<FVoxelHeightNearChunk>();
					Near->Tile.Heights = BuildPackedHeights(Values, FIntPoint(0, 0), 16, false, Precision);
					Tiles.Add(Near->Tile.Heights);
					Loaded.NearKeyToChunk.Add(FIntPoint(X, Y), Near);
					Nears.Add({FVoxelBulkPtr::Create(Near), GetChildIndex(FIntPoint(X, Y))});
				}
			}
			Nears.Sort([](const auto& A, const auto& B) { return A.Index < B.Index; });
			const FVoxelBulkPtr Mid = MakeMidChunk(Nears, Precision);
			Root = MakeShared<FVoxelSculptHeightData>();
			Root->FarChunks.Add(FIntPoint(0, 0), MakeFarChunk({{Mid, 0}}, Precision));
			Root->FarChunks.SortAndRebuild();
			FVoxelSculptHeightDiffUtilities::ComputeBounds(*Root);

			Context.Precision = Precision;
			Context.bValid = true;

			FVoxelFlattenHeightModifier Flatten;
			Flatten.Center = FVector2D(64, 64);
			Flatten.Radius = 40.f;
			Flatten.TargetHeight = 90.f;
			Runtime = Flatten.MakeRuntime();
		}
	};

	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	void BM_HeightSculptFlatten(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		for (auto _ : State)
		{
			const TSharedRef<FVoxelHeightSculptApplyState> ApplyState = FVoxelHeightSculptApply::MakeState(
				Fixture.Loaded, FIntPoint(0, 0), FIntPoint(RangeTiles, RangeTiles), Fixture.Context);
			FVoxelHeightSculptApply::ApplyModifier(*ApplyState, *Fixture.Runtime, Fixture.Context);
			const TSharedRef<FVoxelSculptHeightData> NewRoot = FVoxelHeightSculptApply::Build(*ApplyState, *Fixture.Root, Precision);
			benchmark::DoNotOptimize(NewRoot->FarChunks.Num());
		}
	}

	// Decode every tile of the range into one grid, set the disc, pack the 6 x 6 written tiles.
	void BM_PlainDecodeSetPack(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		constexpr int32 Size = 16 * RangeTiles;
		TArray<float> Grid;
		Grid.SetNumUninitialized(Size * Size);
		for (auto _ : State)
		{
			for (int32 Tile = 0; Tile < RangeTiles * RangeTiles; Tile++)
			{
				const int32 TileX = Tile % RangeTiles;
				const int32 TileY = Tile / RangeTiles;
				const FVoxelSculptPackedHeights& Packed = *Fixture.Tiles[Tile];
				for (int32 Index = 0; Index < 256; Index++)
				{
					Grid[16 * TileX + Index % 16 + Size * (16 * TileY + Index / 16)] = DecodeHeight(Packed, Index);
				}
			}
			for (int32 Y = 16; Y < Size - 16; Y++)
			{
				for (int32 X = 16; X < Size - 16; X++)
				{
					const double DX = X - 64.0;
					const double DY = Y - 64.0;
					if (DX * DX + DY * DY <= 40.0 * 40.0)
					{
						Grid[X + Size * Y] = 90.f;
					}
				}
			}
			int32 NumPacked = 0;
			for (int32 TileY = 1; TileY < RangeTiles - 1; TileY++)
			{
				for (int32 TileX = 1; TileX < RangeTiles - 1; TileX++)
				{
					NumPacked += BuildPackedHeights(Grid.GetData(), FIntPoint(16 * TileX, 16 * TileY), Size, false, Precision).IsValid();
				}
			}
			benchmark::DoNotOptimize(NumPacked);
		}
	}
}

BENCHMARK(BM_HeightSculptFlatten)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainDecodeSetPack)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
