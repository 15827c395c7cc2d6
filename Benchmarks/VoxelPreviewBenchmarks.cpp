#include "VoxelBenchmarkMain.h"
#include "Preview/VoxelFloatPreviewHandlers.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Utilities/VoxelObjectUtilities.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

// FillColors of the float grayscale handler over a 512 x 512 preview against the plain loop that
// does the same per pixel (a magenta pixel for a value that is not finite, else the value
// normalised to the buffer's range in grey), on the same buffer and range. FillColors is measured
// with its parallel pass (argument 1) and inline under "voxel.NoAsync" (argument 0), the plain loop's
// single thread.
namespace
{
	constexpr int32 Resolution = 512;
	constexpr int32 NumPixels = Resolution * Resolution;

	// Values of a terrain-like range, one in 64 void (NaN), as graphs hand them over.
	FVoxelFloatBuffer MakeValues()
	{
		std::mt19937 Random(42);
		std::uniform_real_distribution<float> Distribution(-100.f, 100.f);
		FVoxelFloatBuffer Buffer;
		Buffer.Allocate(NumPixels);
		for (int32 Index = 0; Index < NumPixels; Index++)
		{
			Buffer.Edit(Index) = Index % 64 == 63 ? NAN : Distribution(Random);
		}
		return Buffer;
	}

	TSharedRef<FVoxelPreviewHandler_Grayscale_Float> MakeHandler()
	{
		const TSharedRef<FVoxelPreviewHandler_Grayscale_Float> Handler =
			FVoxelUtilities::MakeSharedStruct<FVoxelPreviewHandler_Grayscale_Float>(FVoxelPreviewHandler_Grayscale_Float::StaticStruct());
		Handler->Resolution = Resolution;
		Handler->SetValue(FVoxelRuntimePinValue::Make(MakeValues()));
		return Handler;
	}

	void PlainNormalise(const float* Values, const float Min, const float Max, FLinearColor* Colors, const int32 Num)
	{
		const float Range = Max - Min;
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float Value = Values[Index];
			if (!std::isfinite(Value))
			{
				Colors[Index] = FLinearColor(1.f, 0.f, 1.f, 1.f);
				continue;
			}
			const float Gray = (Value - Min) / Range;
			Colors[Index] = FLinearColor(Gray, Gray, Gray, 1.f);
		}
	}
}

static void BM_FillColors(benchmark::State& State)
{
	const bool bParallel = State.range(0) != 0;
	const TSharedRef<FVoxelPreviewHandler_Grayscale_Float> Handler = MakeHandler();
	TArray<FLinearColor> Colors;
	Colors.SetNumUninitialized(NumPixels);

	GVoxelNoAsync.store(!bParallel);
	for (auto _ : State)
	{
		Handler->FillColors(Colors);
		benchmark::DoNotOptimize(Colors.GetData());
		benchmark::ClobberMemory();
	}
	GVoxelNoAsync.store(false);
	State.SetItemsProcessed(State.iterations() * NumPixels);
}
BENCHMARK(BM_FillColors)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_PlainNormaliseLoop(benchmark::State& State)
{
	const TSharedRef<FVoxelPreviewHandler_Grayscale_Float> Handler = MakeHandler();
	const float* Values = static_cast<const float*>(Handler->Buffer->GetRawData());
	TArray<FLinearColor> Colors;
	Colors.SetNumUninitialized(NumPixels);

	for (auto _ : State)
	{
		PlainNormalise(Values, Handler->MinValue, Handler->MaxValue, Colors.GetData(), NumPixels);
		benchmark::DoNotOptimize(Colors.GetData());
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * NumPixels);
}
BENCHMARK(BM_PlainNormaliseLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
