// Volume modifiers over a 128^3 working grid (112^3 writable) against plain loops doing the same
// per-voxel work over the same Z slices: the sphere's smooth union (Smoothness 0.25), and the
// smoothing pass against a 27-point stencil over a snapshot.

#include "VoxelBenchmarkMain.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeModifiers.h"
#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Tasks/VoxelParallelFor.h"

namespace
{
	constexpr int32 Size = 128;
	// Besides setting the writable range 8 to 119, this margin lets the stencil read one voxel to
	// each side without a bounds test.
	constexpr int32 Border = 8;
	constexpr float Radius = 400.f;

	TSharedRef<FVoxelVolumeSculptGrid> MakeGrid()
	{
		const TSharedRef<FVoxelVolumeSculptGrid> Grid = MakeShared<FVoxelVolumeSculptGrid>();
		Grid->SizeInChunks = FIntVector(Size / 8);
		Grid->Size = FIntVector(Size);
		Grid->NumVoxels = Size * Size * Size;
		Grid->ChunkMin = FIntVector(-Size / 16);
		Grid->Distances.SetNumUninitialized(Grid->NumVoxels);
		for (int32 Index = 0; Index < Grid->NumVoxels; Index++)
		{
			// A ground plane at z = 0 with a little relief.
			const int32 Z = Index / (Size * Size);
			Grid->Distances[Index] = float(Z - Size / 2) + float(Index % 5) * 0.1f;
		}
		return Grid;
	}

	// A uniform scale of 10 with no translation. The plain loops write this 10 out as a literal,
	// so a change here must be made there too.
	const FMatrix VoxelToWorld = FMatrix(FVector(10, 0, 0), FVector(0, 10, 0), FVector(0, 0, 10), FVector(0));

	void BM_SphereModifier(benchmark::State& State)
	{
		const TSharedRef<FVoxelVolumeSculptGrid> Grid = MakeGrid();
		FVoxelSphereVolumeModifier Sphere;
		Sphere.Radius = Radius;
		// Together with the radius this gives the blend width K = 400 * 0.25 = 100 used by the
		// plain loop.
		Sphere.Smoothness = 0.25f;
		const TSharedRef<FVoxelVolumeModifierRuntime> Runtime = Sphere.MakeRuntime().ToSharedRef();
		for (auto _ : State)
		{
			Runtime->Apply(FVoxelVolumeModifierContext(*Grid, VoxelToWorld));
			benchmark::DoNotOptimize(Grid->Distances.GetData());
		}
	}

	void BM_PlainSmoothUnion(benchmark::State& State)
	{
		const TSharedRef<FVoxelVolumeSculptGrid> Grid = MakeGrid();
		const float K = Radius * 0.25f;
		const float Scale = 10.f;
		const FVector Origin = FVector(Grid->ChunkMin * 8) * 10.;
		for (auto _ : State)
		{
			float* Distances = Grid->Distances.GetData();
			// The loop covers 112 slices, and Border is added back to get the real Z. Each voxel
			// reads and writes only its own value, so the slices can run in parallel without a
			// copy.
			Dized::ParallelFor(Size - 2 * Border, [&](const int64 Start, const int64 End)
			{
				for (int32 Z = Border + int32(Start); Z < Border + int32(End); Z++)
				{
					for (int32 Y = Border; Y < Size - Border; Y++)
					{
						for (int32 X = Border; X < Size - Border; X++)
						{
							const int32 Index = X + (Y + Z * Size) * Size;
							const FVector P = Origin + FVector(X, Y, Z) * 10.;
							// The stored distance is in voxels while the sphere's is in world
							// units, so it is scaled by 10 here and divided again when stored.
							const float F = Distances[Index] * Scale;
							const float S = float(P.Size() - double(Radius));
							float T = 0.5f - 0.5f * (S - F) / K;
							// Clamping T limits the blend to where the two distances differ by
							// less than K. With S - F = 200, T is -0.5 and clamps to 0, leaving F
							// unchanged; with S - F = -200 it clamps to 1 and gives S.
							T = T > 1.f ? 1.f : (T < 0.f ? 0.f : T);
							// A lerp from F to S minus K * T * (1 - T). For S = F = 0, T is 0.5
							// and the result is -25, stored as -2.5 voxels.
							Distances[Index] = ((S - F) * T + F - (1.f - T) * (K * T)) / Scale;
						}
					}
				}
			});
			benchmark::DoNotOptimize(Grid->Distances.GetData());
		}
	}

	void BM_SmoothModifier(benchmark::State& State)
	{
		const TSharedRef<FVoxelVolumeSculptGrid> Grid = MakeGrid();
		FVoxelSmoothVolumeModifier Smooth;
		// The farthest grid corner is about 1108 units from the centre, so the brush reaches the
		// whole grid. With no falloff either, one fixed set of weights can stand in for it in the
		// plain stencil.
		Smooth.Radius = 1.e5f;
		Smooth.Strength = 0.5f;
		Smooth.Brush.CircularBrushData.Falloff.Type = EVoxelFalloffType::None;
		const TSharedRef<FVoxelVolumeModifierRuntime> Runtime = Smooth.MakeRuntime().ToSharedRef();
		for (auto _ : State)
		{
			Runtime->Apply(FVoxelVolumeModifierContext(*Grid, VoxelToWorld));
			benchmark::DoNotOptimize(Grid->Distances.GetData());
		}
	}

	void BM_Plain27PointStencil(benchmark::State& State)
	{
		const TSharedRef<FVoxelVolumeSculptGrid> Grid = MakeGrid();
		// The 0.5 is the modifier's Strength. Wc is 1 / 14 and Wn is 1 / 28, so Wc + 26 * Wn = 1
		// and a constant field keeps its value.
		const float Wc = 1.f / (1.f + 26.f * 0.5f);
		const float Wn = 0.5f / (1.f + 26.f * 0.5f);
		for (auto _ : State)
		{
			// Neighbours must be read as they were before the pass. Without the copy, a voxel
			// would mix old and new values, and slices running in parallel would read what others
			// are writing. The copy is part of the timed work.
			const TArray<float> Snapshot = Grid->Distances;
			const float* Previous = Snapshot.GetData();
			float* Distances = Grid->Distances.GetData();
			Dized::ParallelFor(Size - 2 * Border, [&](const int64 Start, const int64 End)
			{
				for (int32 Z = Border + int32(Start); Z < Border + int32(End); Z++)
				{
					for (int32 Y = Border; Y < Size - Border; Y++)
					{
						for (int32 X = Border; X < Size - Border; X++)
						{
							const int32 Index = X + (Y + Z * Size) * Size;
							float Sum = 0.f;
							for (int32 DZ = -1; DZ <= 1; DZ++)
							{
								for (int32 DY = -1; DY <= 1; DY++)
								{
									for (int32 DX = -1; DX <= 1; DX++)
									{
										if (DX != 0 || DY != 0 || DZ != 0)
										{
											const float V = Previous[Index + DX + (DY + DZ * Size) * Size];
											// V == V fails only for NaN. Such a neighbour adds
											// nothing, and the other weights are not raised to
											// make up for it.
											Sum += V == V ? Wn * V : 0.f;
										}
									}
								}
							}
							const float V = Distances[Index];
							// The centre can be read from the live array because each voxel is
							// written once per pass, after this read. A NaN centre stays NaN.
							Distances[Index] = V == V ? Wc * V + Sum : V;
						}
					}
				}
			});
			benchmark::DoNotOptimize(Grid->Distances.GetData());
		}
	}
}

// Wall-clock time is used because the plain loops spread their work over threads, which the main
// thread's CPU time would not show.
BENCHMARK(BM_SphereModifier)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSmoothUnion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmoothModifier)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Plain27PointStencil)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
