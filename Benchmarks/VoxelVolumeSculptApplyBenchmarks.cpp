// A 24-voxel sphere applied to an empty volume sculpt, from the filled grid to the new data,
// against the plain loop that fills the same grid, takes the sphere minimum, jump-floods it and
// packs each interior 8 x 8 x 8 window.

#include "VoxelBenchmarkMain.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptContext.h"
#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Utilities/VoxelDistanceFieldUtilities.h"

namespace
{
	constexpr float Radius = 24.f;
	constexpr float MaxErrorPercentage = 0.5f;

	struct FFixture
	{
		TSharedRef<const FVoxelSculptVolumeData> Data = MakeShared<FVoxelSculptVolumeData>();
		TSharedRef<const FVoxelVolumeSculptPreviousProvider> Provider = MakeShared<FVoxelVolumeSculptVoidProvider>();
		TSharedPtr<FVoxelVolumeModifierRuntime> Runtime;
		FVoxelIntBox ChunkBox;

		FFixture()
		{
			FVoxelSphereVolumeModifier Sphere;
			Sphere.Center = FVector(0.);
			Sphere.Radius = Radius;
			Runtime = Sphere.MakeRuntime();
			// GetChunkBox hands its result back through ChunkBox, and both benchmarks take their
			// grid size from it, so they cover the same chunks.
			ensure(FVoxelVolumeSculptUtilities::GetChunkBox(FMatrix::Identity, Runtime->GetBounds(), ChunkBox));
		}
	};

	// The static is built on the first call, which a benchmark makes before its timed loop, so
	// making the sphere's runtime stays out of the times.
	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	void BM_VolumeSculptApplySphere(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const FVoxelVolumeChunkMap NoChunks;
		for (auto _ : State)
		{
			// Apply writes into the grid, so each iteration needs a new one, and its creation is
			// part of the measured time.
			const TSharedRef<FVoxelVolumeSculptGrid> Grid = FVoxelVolumeSculptGrid::Create(Fixture.ChunkBox, Fixture.Data, Fixture.Provider, NoChunks);
			Fixture.Runtime->Apply(FVoxelVolumeModifierContext(*Grid, FMatrix::Identity));
			const TSharedRef<FVoxelSculptVolumeData> NewData = FVoxelVolumeSculptGrid::BuildNewData(*Grid, false, MaxErrorPercentage);
			benchmark::DoNotOptimize(NewData->Chunks.Num());
		}
	}

	void BM_PlainFillSphereFloodPack(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const FIntVector SizeInChunks = Fixture.ChunkBox.Max - Fixture.ChunkBox.Min;
		// A chunk is 8 voxels wide: chunks -4 to 4 would give a size of 64 and an origin of -32.
		const FIntVector Size = SizeInChunks * 8;
		const FIntVector Origin = Fixture.ChunkBox.Min * 8;
		TArray<float> Grid;
		Grid.SetNumUninitialized(Size.X * Size.Y * Size.Z);
		for (auto _ : State)
		{
			for (float& Value : Grid)
			{
				// NaN marks a voxel without a distance. The refill is needed because the steps
				// below write to the same array, and the minimum would otherwise keep the last
				// iteration's values.
				Value = NAN;
			}
			// The outer 8 voxels, one chunk on each side, stay NaN going into the flood.
			for (int32 Z = 8; Z < Size.Z - 8; Z++)
			{
				for (int32 Y = 8; Y < Size.Y - 8; Y++)
				{
					for (int32 X = 8; X < Size.X - 8; X++)
					{
						const FVector P(Origin.X + X, Origin.Y + Y, Origin.Z + Z);
						const float Shape = float(P.Size() - double(Radius));
						float& Value = Grid[X + Size.X * (Y + Size.Y * Z)];
						Value = FMath::IsNaN(Value) ? Shape : FMath::Min(Value, Shape);
					}
				}
			}
			FVoxelDistanceFieldUtilities::JumpFlood(Size, Grid);
			int32 NumPacked = 0;
			// Skipping the first and last chunk leaves the windows the sphere loop wrote: 8 chunks
			// an axis give 6 x 6 x 6 windows.
			for (int32 Z = 1; Z < SizeInChunks.Z - 1; Z++)
			{
				for (int32 Y = 1; Y < SizeInChunks.Y - 1; Y++)
				{
					for (int32 X = 1; X < SizeInChunks.X - 1; X++)
					{
						// Counting the valid results gives the loop a value that depends on the
						// packing.
						NumPacked += FVoxelSculptPackedValues::Pack(Grid.GetData(), FIntVector(X, Y, Z) * 8, Size, MaxErrorPercentage).IsValid();
					}
				}
			}
			benchmark::DoNotOptimize(NumPacked);
		}
	}
}

BENCHMARK(BM_VolumeSculptApplySphere)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFillSphereFloodPack)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
