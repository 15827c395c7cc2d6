/*
 * Samples a heightmap's heights, surface types and metadata at a list of 2D positions, filling
 * just what the request asks for. Heights come straight from a kernel. Surface types and metadata
 * share one pass over the weight layers, whose sampled weights are then painted into blends or
 * copied into metadata buffers. An unset result means invalid height data or position buffers of
 * unusable sizes.
 */
#include "Stamps/Heightmaps/VoxelHeightmapSampling.h"
#include "Stamps/Heightmaps/VoxelHeightmapWeightLayers.h"
#include "Kernels/VoxelNode_SampleHeightmapKernels.h"

TOptional<FVoxelHeightmapSamples> SampleVoxelHeightmap(const FVoxelHeightmapRef& Heightmap, const FVoxelVector2DBuffer& Positions, const FVoxelHeightmapSampleRequest& Request)
{
	if (!Heightmap.HeightData || !Heightmap.HeightData->IsValid())
	{
		return {};
	}
	const int32 Num = FMath::Max(Positions.X.Num(), Positions.Y.Num());
	// X and Y must each hold Num values or a single constant: sizes 8 and 1 give 8 points, while 8
	// and 3 are rejected, as is an empty buffer next to a constant.
	if (Num <= 0 || (Positions.X.Num() != Num && Positions.X.Num() != 1) || (Positions.Y.Num() != Num && Positions.Y.Num() != 1))
	{
		return {};
	}
	// Positions is const, so the constants are expanded in local copies. The raw pointers are
	// taken after the expansion to cover Num values, and X and Y must stay alive while the kernels
	// read them.
	FVoxelFloatBuffer X = Positions.X;
	FVoxelFloatBuffer Y = Positions.Y;
	X.ExpandConstantIfNeeded(Num);
	Y.ExpandConstantIfNeeded(Num);
	const float* DataX = static_cast<const float*>(X.GetRawData());
	const float* DataY = static_cast<const float*>(Y.GetRawData());
	const FVoxelHeightmapHeightData& Data = *Heightmap.HeightData;

	FVoxelHeightmapSamples Samples;
	Samples.Num = Num;
	if (Request.bHeight)
	{
		Samples.Heights.Allocate(Num);
		float* Out = static_cast<float*>(Samples.Heights.GetRawData());
		// Multiplies out (Sample * HeightScale + HeightOffset) * ScaleZ + OffsetZ. With
		// HeightScale 100, HeightOffset 10, ScaleZ 2 and OffsetZ 5, Scale is 200 and Offset is 25,
		// so a sample of 0.5 stands for 125.
		const float Scale = Data.HeightScale * Heightmap.ScaleZ;
		const float Offset = Data.HeightOffset * Heightmap.ScaleZ + Heightmap.OffsetZ;
		if (Data.bIsUInt16)
		{
			VoxelNode_SampleHeightmap_uint16(DataX, DataY, Out, Num, Request.bUseBicubic, Scale / 65535.f, Offset, Heightmap.ScaleXY, Data.SizeX, Data.SizeY, Data.GetUInt16Samples());
		}
		else
		{
			VoxelNode_SampleHeightmap_float(DataX, DataY, Out, Num, Request.bUseBicubic, Scale, Offset, Heightmap.ScaleXY, Data.SizeX, Data.SizeY, Data.GetFloatSamples());
		}
	}
	if (Request.bSurfaceTypes && Request.bSurfaceTypeBuffer)
	{
		Samples.SurfaceTypeBuffer = MakeShared<FVoxelSurfaceTypeBlendBuffer>();
		Samples.SurfaceTypeBuffer->Allocate(Num);
	}
	else if (Request.bSurfaceTypes)
	{
		Samples.SurfaceTypes.SetNum(Num);
	}
	for (const FVoxelMetadataRef& Metadata : Request.Metadatas)
	{
		// Each valid metadata gets its default buffer once, so one that no layer feeds still
		// returns Num values.
		if (Metadata.IsValid() && !Samples.Metadatas.Contains(Metadata.Index))
		{
			Samples.Metadatas.Add(Metadata.Index, Metadata.MakeDefaultBuffer(Num));
		}
	}
	if (!Request.bSurfaceTypes && Samples.Metadatas.IsEmpty())
	{
		return Samples;
	}

	const FVoxelHeightmapSampledLayers Layers = VoxelHeightmapWeightLayers::Sample(Heightmap.Weights, Request.Metadatas, Num, Request.bSurfaceTypes, !Samples.Metadatas.IsEmpty(),
		[&](const FVoxelHeightmapStampWeightLayer& Layer, float* OutWeights)
		{
			// A weightmap 512 samples wide over a heightmap 1024 wide gives a ratio of 0.5.
			const VoxelKernels::float2 Ratio{float(Layer.Data->SizeX) / float(Data.SizeX), float(Layer.Data->SizeY) / float(Data.SizeY)};
			VoxelNode_SampleHeightmap_SampleWeightmap(DataX, DataY, OutWeights, Num, Layer.Strength, Layer.bUseBicubic, Heightmap.ScaleXY, Ratio,
				Layer.Data->SizeX, Layer.Data->SizeY, Layer.Data->Samples.GetData());
		});
	if (Request.bSurfaceTypes)
	{
		FVoxelFloatBuffer One;
		One.Allocate(1);
		One.Edit(0) = 1.f;
		if (Request.bSurfaceTypeBuffer)
		{
			FVoxelSurfaceTypeBlendBuffer& Buffer = *Samples.SurfaceTypeBuffer;
			VoxelHeightmapWeightLayers::PaintSurfaceTypes(Layers, Heightmap.DefaultSurfaceType, Num, [&](const int32 Index) -> FVoxelSurfaceTypeBlend&
			{
				return Buffer.Edit(Index);
			});
		}
		else
		{
			VoxelHeightmapWeightLayers::PaintSurfaceTypes(Layers, Heightmap.DefaultSurfaceType, One, Num, [&](const int32 Index, const FVoxelSurfaceTypeBlend& Blend, float)
			{
				Samples.SurfaceTypes[Index] = Blend;
			});
		}
	}
	for (const FVoxelHeightmapSampledLayer& Layer : Layers)
	{
		const TSharedRef<FVoxelBuffer>* Output = Layer.bMetadata ? Samples.Metadatas.Find(Layer.Layer->Metadata.Index) : nullptr;
		// Weights are floats, so a metadata buffer of another type keeps its defaults. When
		// several layers carry the same metadata, the last one overwrites the others.
		if (Output && (*Output)->GetStruct() == FVoxelFloatBuffer::StaticStruct())
		{
			(*Output)->CopyFrom(Layer.Weights, 0, 0, Num);
		}
	}
	return Samples;
}
