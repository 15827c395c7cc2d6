/*
 * Times one call that samples heights, surface types and a metadata from a heightmap against the
 * same results assembled from the kernels by hand. The fixture makes the assets and positions
 * once, on first use. Both benchmarks read the same FVoxelHeightmapRef, so height scale, offsets
 * and weight settings come from one place. Each iteration produces fresh results on both sides.
 */
#include "PinValues/VoxelRuntimePinValue.h"
#include "Kernels/VoxelNode_SampleHeightmapKernels.h"
#include "Metadata/VoxelMetadata.h"
#include "Stamps/Heightmaps/VoxelHeightmapSampling.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "Surface/VoxelSurfaceTypeBlendBuilder.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelBenchmarkMain.h"

// The heightmap sampling node's evaluation with its "Height", "SurfaceType" and one metadata
// output read, at 256^2 positions over a 260 x 260 float heightmap (bilinear, cells of 100) whose
// one weight-blended map paints Rock over the default Grass and writes Wetness. The reference does
// the same work by hand: the two kernels, one builder per position (the default where the map
// gives 0) written into the pin's blend buffer, and the weights copied into the metadata buffer.

namespace
{
	constexpr int32 MapSize = 260;
	constexpr int32 Size = 256;
	constexpr int32 Num = Size * Size;

	struct FFixture
	{
		FVoxelHeightmapRef Ref;
		FVoxelVector2DBuffer Positions;
		FVoxelMetadataRef Wetness;
		FVoxelSurfaceType Grass;
		FVoxelSurfaceType Rock;

		FFixture()
		{
			UVoxelSurfaceTypeAsset* GrassAsset = NewObject<UVoxelSurfaceTypeAsset>();
			UVoxelSurfaceTypeAsset* RockAsset = NewObject<UVoxelSurfaceTypeAsset>();
			UVoxelFloatMetadata* WetnessAsset = NewObject<UVoxelFloatMetadata>();
			UVoxelHeightmap* Heightmap = NewObject<UVoxelHeightmap>();
			for (UObject* Object : TArray<UObject*>{GrassAsset, RockAsset, WetnessAsset, Heightmap})
			{
				// The fixture is not a UObject, so the garbage collector does not see what it
				// refers to; rooting keeps these objects alive for later benchmarks.
				Object->AddToRoot();
			}
			Heightmap->DefaultSurfaceType = GrassAsset;
			const TSharedRef<FVoxelHeightmapHeightData> Heights = MakeShared<FVoxelHeightmapHeightData>();
			Heights->SizeX = MapSize;
			Heights->SizeY = MapSize;
			Heights->bIsUInt16 = false;
			Heights->MaxHeight = 1.f;
			Heights->Samples.SetNumUninitialized(int64(MapSize) * MapSize * 4);
			float* HeightSamples = reinterpret_cast<float*>(Heights->Samples.GetData());
			for (int32 Index = 0; Index < MapSize * MapSize; Index++)
			{
				// The unsigned product wraps at 32 bits and its upper half is kept, so the values
				// lie between 0 and 1, in line with MaxHeight. Index 1 gives 40503 / 65535, about
				// 0.618.
				HeightSamples[Index] = float((Index * 2654435761u) >> 16) / 65535.f;
			}
			Heightmap->Height->Data = Heights;

			UVoxelHeightmap_Weight* RockMap = NewObject<UVoxelHeightmap_Weight>(Heightmap);
			RockMap->SurfaceType = RockAsset;
			RockMap->Type = EVoxelHeightmapWeightType::WeightBlended;
			RockMap->Metadata = WetnessAsset;
			const TSharedRef<FVoxelHeightmapWeightData> Weights = MakeShared<FVoxelHeightmapWeightData>();
			Weights->SizeX = MapSize;
			Weights->SizeY = MapSize;
			Weights->Samples.SetNumUninitialized(int64(MapSize) * MapSize);
			// In the first row column 129 gets 0, while column 130 gets (130 * 40503) >> 8 =
			// 20567, which the uint8 cast cuts to 87.
			for (int32 Index = 0; Index < MapSize * MapSize; Index++)
			{
				// Half the map without rock, so both branches of the blend run.
				Weights->Samples[Index] = (Index % MapSize) < MapSize / 2 ? 0 : uint8((Index * 40503u) >> 8);
			}
			RockMap->Data = Weights;
			Heightmap->Weights.Add(RockMap);

			// Made only after the heights and the weight map are in place, since the benchmarks
			// read both through this ref.
			Ref = MakeHeightmapRef(*Heightmap);
			Wetness = FVoxelMetadataRef(WetnessAsset);
			Grass = FVoxelSurfaceType(GrassAsset);
			Rock = FVoxelSurfaceType(RockAsset);
			Positions.X.Allocate(Num);
			Positions.Y.Allocate(Num);
			for (int32 Index = 0; Index < Num; Index++)
			{
				// X runs from -12783 to 12717 and Y from -12769 to 12731, one cell per step. The
				// added 17 and 31 keep the points 0.17 and 0.31 of a cell away from multiples of
				// 100, so the interpolation has real fractions to work with.
				Positions.X.Edit(Index) = (Index % Size - Size / 2) * 100.f + 17.f;
				Positions.Y.Edit(Index) = (Index / Size - Size / 2) * 100.f + 31.f;
			}
		}
	};

	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	void BM_HeightmapNodeSurfaceTypeAndMetadata(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		FVoxelHeightmapSampleRequest Request;
		Request.bHeight = true;
		Request.bSurfaceTypes = true;
		Request.bSurfaceTypeBuffer = true;
		Request.Metadatas = {Fixture.Wetness};
		for (auto _ : State)
		{
			TOptional<FVoxelHeightmapSamples> Samples = SampleVoxelHeightmap(Fixture.Ref, Fixture.Positions, Request);
			// What the node hands its "SurfaceType" pin.
			const FVoxelRuntimePinValue SurfaceTypes = FVoxelRuntimePinValue::Make(MoveTemp(*Samples->SurfaceTypeBuffer));
			benchmark::DoNotOptimize(Samples->Heights.GetRawData());
			benchmark::DoNotOptimize(SurfaceTypes.GetBuffer());
		}
	}
	BENCHMARK(BM_HeightmapNodeSurfaceTypeAndMetadata)->Unit(benchmark::kMicrosecond);

	void BM_HeightmapNodeSurfaceTypeAndMetadata_Reference(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const FVoxelHeightmapHeightData& Data = *Fixture.Ref.HeightData;
		const FVoxelHeightmapStampWeightLayer& Layer = Fixture.Ref.Weights[0];
		const float* X = static_cast<const float*>(Fixture.Positions.X.GetRawData());
		const float* Y = static_cast<const float*>(Fixture.Positions.Y.GetRawData());
		for (auto _ : State)
		{
			FVoxelFloatBuffer Heights;
			Heights.Allocate(Num);
			// Two linear steps folded into one: (s * HeightScale + HeightOffset) * ScaleZ +
			// OffsetZ. With 2, 1, 10 and 5 for these four, Scale is 20 and Offset 15, and a sample
			// s of 0.5 gives 25 either way.
			const float Scale = Data.HeightScale * Fixture.Ref.ScaleZ;
			const float Offset = Data.HeightOffset * Fixture.Ref.ScaleZ + Fixture.Ref.OffsetZ;
			VoxelNode_SampleHeightmap_float(X, Y, static_cast<float*>(Heights.GetRawData()), Num, false, Scale, Offset, Fixture.Ref.ScaleXY, Data.SizeX, Data.SizeY, Data.GetFloatSamples());

			FVoxelFloatBuffer Weights;
			Weights.Allocate(Num);
			// Weight cells per height cell on each axis. Both maps are 260 wide here, so it is 1;
			// a 130-wide weight map would give 0.5, which an integer division would turn into 0.
			const VoxelKernels::float2 Ratio{float(Layer.Data->SizeX) / float(Data.SizeX), float(Layer.Data->SizeY) / float(Data.SizeY)};
			VoxelNode_SampleHeightmap_SampleWeightmap(X, Y, static_cast<float*>(Weights.GetRawData()), Num, Layer.Strength, Layer.bUseBicubic, Fixture.Ref.ScaleXY, Ratio,
				Layer.Data->SizeX, Layer.Data->SizeY, Layer.Data->Samples.GetData());

			FVoxelSurfaceTypeBlendBuffer SurfaceTypes;
			SurfaceTypes.Allocate(Num);
			FVoxelSurfaceTypeBlend Default;
			Default.AddLayer(Fixture.Grass, 65535);
			FVoxelSurfaceTypeBlendBuilder Builder;
			for (int32 Index = 0; Index < Num; Index++)
			{
				FVoxelSurfaceTypeBlend& Blend = SurfaceTypes.Edit(Index);
				const float Weight = Weights[Index];
				// Clears the entry first, so that the IsEmpty test below speaks only of this
				// position.
				Blend.Reset();
				if (Weight != 0.f)
				{
					Builder.Reset();
					Builder.Add(Fixture.Rock, Weight);
					Builder.Build(Blend);
				}
				// Catches a zero weight as well as a build that yields no layer, so no position is
				// left without a surface type.
				if (Blend.IsEmpty())
				{
					Blend = Default;
				}
			}

			const TSharedRef<FVoxelBuffer> Wetness = Fixture.Wetness.MakeDefaultBuffer(Num);
			Wetness->CopyFrom(Weights, 0, 0, Num);
			const FVoxelRuntimePinValue SurfaceTypeValue = FVoxelRuntimePinValue::Make(MoveTemp(SurfaceTypes));
			benchmark::DoNotOptimize(Heights.GetRawData());
			benchmark::DoNotOptimize(SurfaceTypeValue.GetBuffer());
		}
	}
	BENCHMARK(BM_HeightmapNodeSurfaceTypeAndMetadata_Reference)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
