/*
 * Computes a deterministic hilly height field and serves it to voxel height queries as a stamp. A
 * query reaches ApplyBulk or ApplySparse, which evaluate Height at each position; Height sums
 * octaves of ValueNoise, and ValueNoise blends four Lattice hashes. The terrain is copied in at
 * construction and never changes, so both query forms give the same height for the same position.
 */
#pragma once

#include "CoreMinimal.h"
#include "Stamps/VoxelStampRuntime.h"

#include <cmath>

// A value-noise height terrain for benchmarks that need hills under a world: octaves of
// smoothstep-interpolated lattice noise, each half the amplitude and twice the frequency of the
// one before. Deterministic and thread-safe (pure functions of the position).
//
//   FVoxelHeightStamp Stamp;
//   Stamp.Layer = Stack->HeightLayers[0];
//   Manager.Register(MakeShared<FBenchmarkNoiseTerrainStampRuntime>(Stamp, FBenchmarkNoiseTerrain{1600, 1.0 / 4000, 5}));
struct FBenchmarkNoiseTerrain
{
	double Amplitude = 1600;
	double Frequency = 1.0 / 4000;
	uint32 NumOctaves = 5;

	static double Lattice(const int64 X, const int64 Y, const uint32 Seed)
	{
		uint64 Hash = uint64(X) * 0x9E3779B97F4A7C15ull ^ (uint64(Y) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full ^ Seed;
		Hash ^= Hash >> 31;
		Hash *= 0xBF58476D1CE4E5B9ull;
		Hash ^= Hash >> 29;
		// The top 53 bits fit a double exactly, so the result lies in [-1, 1): a hash of 0 gives
		// -1, and the largest value falls just short of 1.
		return double(Hash >> 11) / double(1ull << 53) * 2.0 - 1.0;
	}
	static double ValueNoise(const double X, const double Y, const uint32 Seed)
	{
		// floor rather than truncation keeps negative positions continuous: X = -0.25 falls in
		// cell -1 at fraction 0.75.
		const double FX = std::floor(X);
		const double FY = std::floor(Y);
		const double TX = (X - FX) * (X - FX) * (3 - 2 * (X - FX));
		const double TY = (Y - FY) * (Y - FY) * (3 - 2 * (Y - FY));
		const int64 IX = int64(FX);
		const int64 IY = int64(FY);
		const double A = Lattice(IX, IY, Seed) + (Lattice(IX + 1, IY, Seed) - Lattice(IX, IY, Seed)) * TX;
		const double B = Lattice(IX, IY + 1, Seed) + (Lattice(IX + 1, IY + 1, Seed) - Lattice(IX, IY + 1, Seed)) * TX;
		return A + (B - A) * TY;
	}
	double Height(const double X, const double Y) const
	{
		double Result = 0;
		double OctaveAmplitude = Amplitude;
		double OctaveFrequency = Frequency;
		for (uint32 Octave = 0; Octave < NumOctaves; Octave++)
		{
			// The octave number seeds the lattice, so the octaves do not repeat one pattern at
			// different scales.
			Result += OctaveAmplitude * ValueNoise(X * OctaveFrequency, Y * OctaveFrequency, Octave);
			OctaveAmplitude *= 0.5;
			OctaveFrequency *= 2.0;
		}
		return Result;
	}
};

// A height stamp writing FBenchmarkNoiseTerrain over +-1e6 (Z bounds +-3200) in both query forms.
class FBenchmarkNoiseTerrainStampRuntime : public FVoxelHeightStampRuntime
{
public:
	FBenchmarkNoiseTerrainStampRuntime(const FVoxelHeightStamp& Stamp, const FBenchmarkNoiseTerrain& Terrain)
		: FVoxelHeightStampRuntime(Stamp)
		, Terrain(Terrain)
	{
	}

	FVoxelStampLocalBounds GetAllLocalBounds() const override
	{
		// The Z range has to cover the summed octaves. The defaults reach at most 1600 * (1 + 0.5
		// + 0.25 + 0.125 + 0.0625) = 3100; a larger Amplitude needs a taller box.
		return {FVoxelBox(FVector(-1e6, -1e6, -3200), FVector(1e6, 1e6, 3200))};
	}
	void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform&) const override
	{
		for (int32 Y = Query.Indices.Min.Y; Y < Query.Indices.Max.Y; Y++)
		{
			for (int32 X = Query.Indices.Min.X; X < Query.Indices.Max.X; X++)
			{
				// Max is exclusive, and Heights is addressed from index (0, 0), not from
				// Indices.Min.
				Query.Heights[X + Y * Query.Stride] = float(Terrain.Height(Query.Start.X + Query.Step * X, Query.Start.Y + Query.Step * Y));
			}
		}
	}
	void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform&) const override
	{
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			Query.Heights[Query.GetOutputIndex(Index)] = float(Terrain.Height(Query.Positions.X[Index], Query.Positions.Y[Index]));
		}
	}

private:
	const FBenchmarkNoiseTerrain Terrain;
};
