/*
 * Measures what the texture library function adds on top of its bilinear colour kernel. One
 * constant fixture supplies the texture and the sample positions; the library benchmark wraps the
 * texture in a reference and passes the position buffer, while the other takes raw pointers to the
 * same memory. Each pass creates and destroys its result inside the timed loop, so both allocation
 * and release are part of the figures.
 */
#include "VoxelBenchmarkMain.h"
#include "Textures/VoxelTextureFunctionLibrary.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Kernels/VoxelTextureFunctionLibraryColorKernels.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>
#include <random>

// SampleTexture of a 1024 x 1024 colour texture, bilinear with sRGB decoding, at 10^6 random
// positions, against the colour kernel called directly on the same texels and positions. Both
// allocate their four output planes per call, as the graph function must. Items are samples.

namespace
{
	constexpr int32 TextureSize = 1024;
	constexpr int32 NumSamples = 1000000;

	struct FFixture
	{
		// A shared reference cannot be null, so it is given its object here and filled in by the
		// constructor.
		TSharedRef<FVoxelTextureData> Data = MakeShared<FVoxelTextureData>();
		FVoxelVector2DBuffer Positions;

		FFixture()
		{
			const TSharedRef<FVoxelColorBuffer> Texels = MakeShared<FVoxelColorBuffer>();
			Texels->Allocate(TextureSize * TextureSize);
			std::mt19937 Random(3);
			for (int32 Index = 0; Index < TextureSize * TextureSize; Index++)
			{
				const uint32 Bits = Random();
				// Copies the four random bytes straight into the texel, whichever channel each
				// byte falls on. This relies on a texel being four bytes wide.
				FMemory::Memcpy(&Texels->Edit(Index), &Bits, 4);
			}
			Data->SizeX = TextureSize;
			Data->SizeY = TextureSize;
			Data->Format = EVoxelTextureDataFormat::Color;
			Data->Buffer = Texels;

			Positions.X.Allocate(NumSamples);
			Positions.Y.Allocate(NumSamples);
			// The range is wider than the texture's 1024 and starts below zero, so positions on
			// either side of it occur. The texels draw from the same generator first, so changing
			// TextureSize changes the positions as well.
			std::uniform_real_distribution<float> Anywhere(-1000.f, 3000.f);
			for (int32 Index = 0; Index < NumSamples; Index++)
			{
				Positions.X.Edit(Index) = Anywhere(Random);
				Positions.Y.Edit(Index) = Anywhere(Random);
			}
		}
	};

	const FFixture& GetFixture()
	{
		static const FFixture Fixture;
		return Fixture;
	}

	void BM_SampleTexture_Bilinear_Color(benchmark::State& State)
	{
		const FFixture& Fixture = GetFixture();
		UVoxelTextureFunctionLibrary* Library = NewObject<UVoxelTextureFunctionLibrary>();
		// The benchmark library may call this function several times to settle on an iteration
		// count. Each call roots its own object, and the matching RemoveFromRoot after the loop
		// stops them from piling up.
		Library->AddToRoot();
		FVoxelTextureRef Ref;
		Ref.Data = Fixture.Data;
		for (auto _ : State)
		{
			FVoxelLinearColorBuffer Result = Library->SampleTexture(Ref, Fixture.Positions, float(TextureSize), EVoxelTextureInterpolation::Bilinear, true);
			benchmark::DoNotOptimize(Result.R.GetRawData());
		}
		Library->RemoveFromRoot();
		State.SetItemsProcessed(State.iterations() * NumSamples);
	}
	BENCHMARK(BM_SampleTexture_Bilinear_Color)->Unit(benchmark::kMillisecond);

	void BM_Reference_ColorKernel_Bilinear(benchmark::State& State)
	{
		const FFixture& Fixture = GetFixture();
		// Reads the texels in place through the kernel's own colour type, which must have the same
		// layout as the buffer's elements. The pointer stays valid because the static fixture owns
		// the data.
		const VoxelKernels::FColor* Texels = static_cast<const VoxelKernels::FColor*>(static_cast<const FVoxelTerminalBuffer&>(*Fixture.Data->Buffer).GetRawData());
		const float* X = static_cast<const float*>(Fixture.Positions.X.GetRawData());
		const float* Y = static_cast<const float*>(Fixture.Positions.Y.GetRawData());
		for (auto _ : State)
		{
			FVoxelLinearColorBuffer Result;
			Result.Allocate(NumSamples);
			// The texture size is passed both as a float, as in the library call, and as the two
			// integer dimensions. The output planes go in the order R, G, B, A.
			VoxelTextureFunctionLibrary_SampleBilinear_Color(
				static_cast<float*>(Result.R.GetRawData()), static_cast<float*>(Result.G.GetRawData()),
				static_cast<float*>(Result.B.GetRawData()), static_cast<float*>(Result.A.GetRawData()),
				Texels, X, Y, false, false, NumSamples, true, float(TextureSize), TextureSize, TextureSize);
			benchmark::DoNotOptimize(Result.R.GetRawData());
		}
		State.SetItemsProcessed(State.iterations() * NumSamples);
	}
	BENCHMARK(BM_Reference_ColorKernel_Bilinear)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
