/*
 * Compares the packing function with a hand-written conversion loop on identical input. The
 * channels are filled once from a fixed seed and shared by both benchmarks, so generating random
 * numbers stays out of the timed loops. Each iteration on either side produces a new byte array,
 * so allocation is part of both measurements.
 */
#include "Math/Float16.h"
#include "Query/VoxelRenderTargetPacking.h"
#include "VoxelBenchmarkMain.h"

#include <bit>
#include <random>

// Packing a 1024 x 1024 RTF_RGBA16f export (four full channels: heights with holes, three more
// varying channels) against a plain loop converting the same floats to halves into a fresh byte
// array. Items are texels.

namespace
{
	constexpr int32 Size = 1024;
	constexpr int32 NumTexels = Size * Size;

	struct FChannels
	{
		TArray<float> Channels[4];

		FChannels()
		{
			std::mt19937 Random(7);
			std::uniform_real_distribution<float> Height(-500.f, 500.f);
			for (int32 Channel = 0; Channel < 4; Channel++)
			{
				Channels[Channel].SetNumUninitialized(NumTexels);
				// In channel 0 the indices 0, 16, 32 and so on hold NaN, 65,536 of the 1,048,576
				// values. No random number is drawn for those, because the conditional evaluates
				// just one branch.
				for (int32 Index = 0; Index < NumTexels; Index++)
				{
					// Every 16th height is the no-value NaN.
					Channels[Channel][Index] = Channel == 0 && Index % 16 == 0 ? std::bit_cast<float>(0xFFFFFFFFu) : Height(Random);
				}
			}
		}
	};

	const FChannels& GetChannels()
	{
		static const FChannels Channels;
		return Channels;
	}

	void BM_PackRGBA16f(benchmark::State& State)
	{
		const FChannels& Input = GetChannels();
		for (auto _ : State)
		{
			TArray<uint8> Bytes = FVoxelRenderTargetPacking::Pack(RTF_RGBA16f, NumTexels, Input.Channels[0], Input.Channels[1], Input.Channels[2], Input.Channels[3]);
			benchmark::DoNotOptimize(Bytes.GetData());
		}
		State.SetItemsProcessed(State.iterations() * NumTexels);
	}

	void BM_PlainHalfLoopRGBA16f(benchmark::State& State)
	{
		const FChannels& Input = GetChannels();
		const float* R = Input.Channels[0].GetData();
		const float* G = Input.Channels[1].GetData();
		const float* B = Input.Channels[2].GetData();
		const float* A = Input.Channels[3].GetData();
		for (auto _ : State)
		{
			TArray<uint8> Bytes;
			// Four halves of two bytes make 8 bytes per texel. The memory can stay uninitialized
			// because the loop below writes all of it.
			Bytes.SetNumUninitialized(NumTexels * 8);
			uint16* Halves = reinterpret_cast<uint16*>(Bytes.GetData());
			for (int32 Index = 0; Index < NumTexels; Index++)
			{
				// Channels are interleaved per texel: texel 3 fills halves 12 to 15 in the order
				// R, G, B, A.
				Halves[Index * 4 + 0] = FFloat16::FloatToHalfBits(R[Index]);
				Halves[Index * 4 + 1] = FFloat16::FloatToHalfBits(G[Index]);
				Halves[Index * 4 + 2] = FFloat16::FloatToHalfBits(B[Index]);
				Halves[Index * 4 + 3] = FFloat16::FloatToHalfBits(A[Index]);
			}
			benchmark::DoNotOptimize(Bytes.GetData());
		}
		State.SetItemsProcessed(State.iterations() * NumTexels);
	}
}

BENCHMARK(BM_PackRGBA16f)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainHalfLoopRGBA16f)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
