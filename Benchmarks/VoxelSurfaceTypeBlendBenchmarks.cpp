/*
 * Times a library lerp of two blend buffers and a hand-written loop that reads the very same
 * memory through plain structs. The fixture is filled once from a fixed seed and shared, so both
 * sides see equal input on every run. Both benchmarks also share the global allocation counter:
 * each clears it on entry, switches counting on only around the step that creates its output, and
 * divides the total by the iteration count at the end.
 */
#include "VoxelBenchmarkMain.h"
#include "VoxelBenchmarkAllocationCounter.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>

// The blend-buffer lerp of 1e6 three-layer blends against a plain merge-and-quantise loop over
// flat arrays of the same 64-byte elements. Both produce a new output array per call; the
// allocation counter shows the calls make no other allocation.

namespace
{
	constexpr int32 NumElements = 1000000;

	struct FPlainLayer
	{
		uint16 Type;
		uint16 Weight;
	};
	struct FPlainBlend
	{
		FPlainLayer Layers[15];
		int32 NumLayers;
	};
	// The reference casts the library's raw data to FPlainBlend, so 15 * 4 + 4 = 64 bytes must
	// equal the library's element size. The assert covers size alone; a change to the order or
	// width of the fields there has to be mirrored here.
	static_assert(sizeof(FPlainBlend) == 64);

	struct FFixture
	{
		FVoxelSurfaceTypeBlendBuffer A;
		FVoxelSurfaceTypeBlendBuffer B;
		FVoxelFloatBuffer Alpha;

		FFixture()
		{
			std::mt19937 Random(42);
			A.Allocate(NumElements);
			B.Allocate(NumElements);
			Alpha.Allocate(NumElements);
			const auto MakeBlend = [&]
			{
				// Three distinct types of eight, ascending, weights summing to 65535.
				uint16 Types[3];
				int32 Count = 0;
				for (uint16 Candidate = 1; Candidate <= 8 && Count < 3; Candidate++)
				{
					// Takes a candidate with probability needed / remaining, which ends with
					// exactly three. With none taken by candidate 6, three remain and three are
					// needed, so Random() % 3 < 3 accepts each of them.
					if (int32(Random() % (9 - Candidate)) < 3 - Count)
					{
						Types[Count++] = uint16(Candidate * 2);
					}
				}
				const uint16 First = uint16(1 + Random() % 30000);
				const uint16 Second = uint16(1 + Random() % 30000);
				FVoxelSurfaceTypeBlend Blend;
				Blend.AddLayer(FVoxelSurfaceType::FromRawValue(Types[0]), First);
				Blend.AddLayer(FVoxelSurfaceType::FromRawValue(Types[1]), Second);
				// First and Second are at most 30000, so the last weight is at least 5535 and no
				// layer starts out empty.
				Blend.AddLayer(FVoxelSurfaceType::FromRawValue(Types[2]), uint16(65535 - First - Second));
				return Blend;
			};
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				A.Edit(Index) = MakeBlend();
				B.Edit(Index) = MakeBlend();
				// Alpha stays between 0.001 and 0.999, so both inputs contribute to every blend.
				Alpha.Edit(Index) = float(1 + Random() % 999) / 1000.f;
			}
		}
	};

	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	void BM_BlendBufferLerp(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		GNumAllocations = 0;
		for (auto _ : State)
		{
			GCounting = true;
			FVoxelSurfaceTypeBlendBuffer Result = FVoxelSurfaceTypeBlendBuffer::Lerp(Fixture.A, Fixture.B, Fixture.Alpha);
			// Counting stops before the result is used, which keeps the benchmark library's own
			// allocations out of the total.
			GCounting = false;
			benchmark::DoNotOptimize(Result.GetRawData());
			benchmark::ClobberMemory();
		}
		State.counters["allocations_per_iteration"] = double(GNumAllocations) / double(FMath::Max<int64>(State.iterations(), 1));
		State.SetItemsProcessed(State.iterations() * NumElements);
	}

	// The same merge of two type-ordered lists and the same quantisation (floor of w * 65535 / sum,
	// zero weights dropped, the remainder on the last layer), written plainly over flat arrays.
	void LerpReference(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const FPlainBlend* A = static_cast<const FPlainBlend*>(Fixture.A.GetRawData());
		const FPlainBlend* B = static_cast<const FPlainBlend*>(Fixture.B.GetRawData());
		const float* Alphas = static_cast<const float*>(Fixture.Alpha.GetRawData());
		GNumAllocations = 0;
		for (auto _ : State)
		{
			GCounting = true;
			// The elements are left uninitialised, so layers at or past NumLayers hold no
			// meaningful data.
			std::unique_ptr<FPlainBlend[]> Out(new FPlainBlend[NumElements]);
			GCounting = false;
			for (int32 Index = 0; Index < NumElements; Index++)
			{
				const float Alpha = std::fmax(std::fmin(Alphas[Index], 1.f), 0.f);
				const FPlainBlend& BlendA = A[Index];
				const FPlainBlend& BlendB = B[Index];
				// Room for 15 + 15 layers with no type in common. The fixture's three-layer blends
				// give at most six, which fits the 15 layers of a result.
				uint16 Types[30];
				float Weights[30];
				int32 Num = 0;
				int32 IndexA = 0;
				int32 IndexB = 0;
				while (IndexA < BlendA.NumLayers || IndexB < BlendB.NumLayers)
				{
					// 0x10000 is above any uint16, so a finished list loses each comparison. The
					// loop condition keeps one list unfinished, so the smaller value is a real
					// type.
					const uint32 TypeA = IndexA < BlendA.NumLayers ? BlendA.Layers[IndexA].Type : 0x10000;
					const uint32 TypeB = IndexB < BlendB.NumLayers ? BlendB.Layers[IndexB].Type : 0x10000;
					float Weight = 0.f;
					const uint32 Type = TypeA < TypeB ? TypeA : TypeB;
					if (TypeA == Type)
					{
						Weight += BlendA.Layers[IndexA++].Weight * (1.f - Alpha);
					}
					if (TypeB == Type)
					{
						// A type present in both lists passes both tests and advances both
						// indices. With Alpha 0.25, weights 40000 and 20000 give 30000 + 5000 =
						// 35000 in one entry.
						Weight += BlendB.Layers[IndexB++].Weight * Alpha;
					}
					if (Weight > 0.f)
					{
						Types[Num] = uint16(Type);
						Weights[Num++] = Weight;
					}
				}
				double Sum = 0;
				for (int32 Pair = 0; Pair < Num; Pair++)
				{
					Sum += Weights[Pair];
				}
				const double Scale = 65535.0 / Sum;
				FPlainBlend& Result = Out[Index];
				uint32 Total = 0;
				int32 Written = 0;
				for (int32 Pair = 0; Pair < Num; Pair++)
				{
					const uint32 Quantised = uint32(Weights[Pair] * Scale);
					if (Quantised != 0)
					{
						Result.Layers[Written++] = {Types[Pair], uint16(Quantised)};
						Total += Quantised;
					}
				}
				Result.NumLayers = Written;
				// Flooring loses less than one unit per pair, and dropped pairs lose their
				// fraction too. Weights of 35000.4 and 30534.6 become 35000 and 30534, so the last
				// layer gains 1 to bring the total back to 65535. This needs at least one written
				// layer.
				Result.Layers[Written - 1].Weight = uint16(Result.Layers[Written - 1].Weight + 65535 - Total);
			}
			benchmark::DoNotOptimize(Out.get());
			benchmark::ClobberMemory();
		}
		State.counters["allocations_per_iteration"] = double(GNumAllocations) / double(FMath::Max<int64>(State.iterations(), 1));
		State.SetItemsProcessed(State.iterations() * NumElements);
	}
}

BENCHMARK(BM_BlendBufferLerp)->Unit(benchmark::kMillisecond);
BENCHMARK(LerpReference)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
