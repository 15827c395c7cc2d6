/*
 * Times in-place blends of a million values through the metadata callbacks, beside plain loops. A
 * static fixture holds the same input twice, in voxel buffers for the callbacks and in vectors for
 * the loops. A pass mixes new values into the old ones and writes the result over them, so later
 * passes start from what earlier ones left. Since the two sides own separate copies, neither
 * disturbs the other's data.
 */
#include "VoxelBenchmarkMain.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Metadata/VoxelMetadataCallbacks.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// Blending metadata values by per-element alphas, as stamps do, against the compiler's plain
// loops doing the same over std::vector: a clamped mix of floats, and decode, mix, renormalise
// and encode of octahedral normals.
namespace
{
	constexpr int32 NumElements = 1000000;

	struct FFixture
	{
		FVoxelFloatBuffer Alphas;
		FVoxelFloatBuffer NewFloats;
		FVoxelFloatBuffer Floats;
		FVoxelNormalBuffer NewNormals;
		FVoxelNormalBuffer Normals;

		std::vector<float> PlainAlphas;
		std::vector<float> PlainNewFloats;
		std::vector<float> PlainFloats;
		std::vector<uint8_t> PlainNewNormals;
		std::vector<uint8_t> PlainNormals;

		FFixture()
		{
			// The fixed seed gives repeated runs of one build the same input.
			std::mt19937 Random(42);
			std::uniform_real_distribution<float> Unit(0.f, 1.f);
			Alphas.Allocate(NumElements);
			NewFloats.Allocate(NumElements);
			Floats.Allocate(NumElements);
			NewNormals.Allocate(NumElements);
			Normals.Allocate(NumElements);
			PlainAlphas.resize(NumElements);
			PlainNewFloats.resize(NumElements);
			PlainFloats.resize(NumElements);
			PlainNewNormals.resize(2 * NumElements);
			PlainNormals.resize(2 * NumElements);
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				// Alphas a little outside [0, 1] too, so the clamp does work.
				PlainAlphas[Index] = Unit(Random) * 1.2f - 0.1f;
				PlainNewFloats[Index] = Unit(Random);
				PlainFloats[Index] = Unit(Random);
				for (int32 Byte = 0; Byte < 2; Byte++)
				{
					// Raw random bytes will do, because every byte pair decodes to a usable
					// normal.
					PlainNewNormals[2 * Index + Byte] = uint8_t(Random());
					PlainNormals[2 * Index + Byte] = uint8_t(Random());
				}
				Alphas.Edit(Index) = PlainAlphas[Index];
				NewFloats.Edit(Index) = PlainNewFloats[Index];
				Floats.Edit(Index) = PlainFloats[Index];
				NewNormals.Edit(Index).X = PlainNewNormals[2 * Index];
				NewNormals.Edit(Index).Y = PlainNewNormals[2 * Index + 1];
				Normals.Edit(Index).X = PlainNormals[2 * Index];
				Normals.Edit(Index).Y = PlainNormals[2 * Index + 1];
			}
		}
	};

	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	void BM_FloatLerp(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const FVoxelMetadataCallbacks& Callbacks = FVoxelMetadataCallbacks::GetFloat();
		for (auto _ : State)
		{
			// The optional indices are left empty, in line with the reference, which takes new
			// value, alpha and old value from the same position.
			Callbacks.LerpOptionalIndices({}, Fixture.NewFloats, Fixture.Alphas, Fixture.Floats);
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	// The compare-and-select form, which the compiler turns into vector min and max (a NaN alpha
	// gives 1, as in the operation).
	inline float PlainClamp(float Alpha)
	{
		Alpha = Alpha < 1.f ? Alpha : 1.f;
		return Alpha > 0.f ? Alpha : 0.f;
	}

	void BM_FloatLerpReference(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		for (auto _ : State)
		{
			const float* New = Fixture.PlainNewFloats.data();
			const float* Alphas = Fixture.PlainAlphas.data();
			float* Values = Fixture.PlainFloats.data();
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				const float Alpha = PlainClamp(Alphas[Index]);
				// Alpha 0 leaves the value as it was, and otherwise a pass closes that fraction of
				// the gap: from 0.2 towards 1 at alpha 0.5 come 0.6, then 0.8.
				Values[Index] = (New[Index] - Values[Index]) * Alpha + Values[Index];
			}
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	void BM_NormalLerp(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const FVoxelMetadataCallbacks& Callbacks = FVoxelMetadataCallbacks::GetNormal();
		for (auto _ : State)
		{
			Callbacks.LerpOptionalIndices({}, Fixture.NewNormals, Fixture.Alphas, Fixture.Normals);
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	// Maps the bytes to [-1, 1] and takes Z from what X and Y leave of 1. A negative Z means the
	// lower half, where X and Y are moved back towards zero by T: bytes (255, 255) give (1, 1,
	// -1), then (0, 0, -1). The absolute values add up to 1 after that, so the length cannot be
	// zero when it is divided by.
	inline void PlainDecode(const uint8_t* Bytes, float& X, float& Y, float& Z)
	{
		X = Bytes[0] / 255.f * 2.f - 1.f;
		Y = Bytes[1] / 255.f * 2.f - 1.f;
		Z = 1.f - std::fabs(X) - std::fabs(Y);
		const float T = -Z > 0.f ? -Z : 0.f;
		X += X >= 0.f ? -T : T;
		Y += Y >= 0.f ? -T : T;
		const float Scale = 1.f / std::sqrt(X * X + Y * Y + Z * Z);
		X *= Scale;
		Y *= Scale;
		Z *= Scale;
	}

	// Clamped, then truncated: the same as flooring first, without a call to floor.
	inline uint8_t PlainEncodeComponent(const float Value)
	{
		// Maps -1 to 0, 0 to 127 and 1 to 255. The clamps come before the cast because converting
		// an out-of-range float to uint8_t is undefined; a NaN fails the first comparison and
		// becomes 0.
		float Scaled = (Value * 0.5f + 0.5f) * 255.999f;
		Scaled = Scaled > 0.f ? Scaled : 0.f;
		Scaled = Scaled < 255.f ? Scaled : 255.f;
		return uint8_t(Scaled);
	}

	void BM_NormalLerpReference(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		for (auto _ : State)
		{
			const uint8_t* New = Fixture.PlainNewNormals.data();
			const float* Alphas = Fixture.PlainAlphas.data();
			uint8_t* Values = Fixture.PlainNormals.data();
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				float AX, AY, AZ, BX, BY, BZ;
				// A is the old normal and B the new one; both are decoded before the old bytes are
				// overwritten.
				PlainDecode(Values + 2 * Index, AX, AY, AZ);
				PlainDecode(New + 2 * Index, BX, BY, BZ);
				const float Alpha = PlainClamp(Alphas[Index]);
				float X = (BX - AX) * Alpha + AX;
				float Y = (BY - AY) * Alpha + AY;
				float Z = (BZ - AZ) * Alpha + AZ;
				const float SizeSquared = X * X + Y * Y + Z * Z;
				// Nearly opposite normals can cancel near alpha 0.5, leaving no direction to
				// normalise. Such an element gets bytes (0, 0), which decode to (0, 0, -1).
				if (SizeSquared < 1e-8f)
				{
					Values[2 * Index] = 0;
					Values[2 * Index + 1] = 0;
					continue;
				}
				if (SizeSquared != 1.f)
				{
					const float Scale = 1.f / std::sqrt(SizeSquared);
					X *= Scale;
					Y *= Scale;
					Z *= Scale;
				}
				// Dividing by the sum of absolute values projects the normal onto the octahedron.
				// Z is not divided, since only its sign is needed from here on.
				const float L1 = std::fabs(X) + std::fabs(Y) + std::fabs(Z);
				X /= L1;
				Y /= L1;
				if (Z <= 0.f)
				{
					// Both folded values need the unfolded X and Y, hence the temporaries.
					// Straight down, (0, 0) folds to (1, 1) and is stored as (255, 255), the pair
					// that decodes to (0, 0, -1).
					const float FoldedX = (1.f - std::fabs(Y)) * (X >= 0.f ? 1.f : -1.f);
					const float FoldedY = (1.f - std::fabs(X)) * (Y >= 0.f ? 1.f : -1.f);
					X = FoldedX;
					Y = FoldedY;
				}
				Values[2 * Index] = PlainEncodeComponent(X);
				Values[2 * Index + 1] = PlainEncodeComponent(Y);
			}
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * NumElements);
	}
}

BENCHMARK(BM_FloatLerp);
BENCHMARK(BM_FloatLerpReference);
BENCHMARK(BM_NormalLerp);
BENCHMARK(BM_NormalLerpReference);

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
