/*
 * Samples weight layers and turns their weights into surface type blends. Sample keeps the layers
 * that are of use to the caller and has a callback fill one weight buffer for each.
 * PaintSurfaceTypes groups those buffers by surface type and blending through FPainter, then
 * builds one blend per point. Groups and sampled layers hold pointers instead of copies, so the
 * source layers and the sampled array must stay alive and unmoved while painting.
 */
#include "Stamps/Heightmaps/VoxelHeightmapWeightLayers.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeBlendBuilder.h"

namespace
{
	// The sampled maps of one surface type and blending.
	struct FGroup
	{
		FVoxelSurfaceType SurfaceType;
		TArray<const FVoxelFloatBuffer*, TInlineAllocator<4>> Weights;

		// The sum is not limited here: two maps at 0.7 and 0.6 give 1.3.
		float GetWeight(const int32 Index) const
		{
			float Sum = 0.f;
			for (const FVoxelFloatBuffer* Buffer : Weights)
			{
				Sum += (*Buffer)[Index];
			}
			return Sum;
		}
	};
	using FGroups = TArray<FGroup, TInlineAllocator<16>>;

	void AddToGroup(FGroups& Groups, const FVoxelHeightmapSampledLayer& Layer)
	{
		for (FGroup& Group : Groups)
		{
			// Maps with the same surface type join one group, and groups keep the order in which
			// their first map appeared.
			if (Group.SurfaceType == Layer.Layer->SurfaceType)
			{
				Group.Weights.Add(&Layer.Weights);
				return;
			}
		}
		FGroup& Group = Groups.AddDefaulted_GetRef();
		Group.SurfaceType = Layer.Layer->SurfaceType;
		Group.Weights.Add(&Layer.Weights);
	}
}

FVoxelHeightmapSampledLayers VoxelHeightmapWeightLayers::Sample(
	const TConstArrayView<FVoxelHeightmapStampWeightLayer> Layers,
	const TConstArrayView<FVoxelMetadataRef> Metadatas,
	const int32 Num,
	const bool bSurfaceTypes,
	const bool bMetadata,
	const FSampleLayer SampleLayer)
{
	FVoxelHeightmapSampledLayers Result;
	if (Num <= 0)
	{
		return Result;
	}
	for (const FVoxelHeightmapStampWeightLayer& Layer : Layers)
	{
		// One layer can serve both purposes and is still sampled once. A layer that serves neither
		// is dropped before any buffer is allocated.
		const bool bLayerSurfaceType = bSurfaceTypes && !Layer.SurfaceType.IsNull();
		const bool bLayerMetadata = bMetadata && Layer.Metadata.IsValid() && Metadatas.Contains(Layer.Metadata);
		if (!bLayerSurfaceType && !bLayerMetadata)
		{
			continue;
		}
		FVoxelHeightmapSampledLayer& Sampled = Result.AddDefaulted_GetRef();
		// Points into the caller's array, which therefore has to outlive the result.
		Sampled.Layer = &Layer;
		Sampled.bSurfaceType = bLayerSurfaceType;
		Sampled.bMetadata = bLayerMetadata;
		Sampled.Weights.Allocate(Num);
		SampleLayer(Layer, static_cast<float*>(Sampled.Weights.GetRawData()));
	}
	return Result;
}

namespace
{
	// The groups of the maps that paint surface types, weight-blended and alpha-blended apart.
	struct FPainter
	{
		FGroups WeightBlended;
		FGroups AlphaBlended;
		FVoxelSurfaceTypeBlend Default;
		FVoxelSurfaceTypeBlendBuilder Builder;
		FVoxelSurfaceTypeBlend Scratch;

		FPainter(const TConstArrayView<FVoxelHeightmapSampledLayer> Layers, const FVoxelSurfaceType DefaultSurfaceType)
		{
			for (const FVoxelHeightmapSampledLayer& Layer : Layers)
			{
				if (Layer.bSurfaceType)
				{
					AddToGroup(Layer.Layer->Type == EVoxelHeightmapWeightType::WeightBlended ? WeightBlended : AlphaBlended, Layer);
				}
			}
			if (!DefaultSurfaceType.IsNull())
			{
				Default.AddLayer(DefaultSurfaceType, 65535);
			}
		}

		// Builds the base from the weight-blended groups, then lays the alpha-blended groups over
		// it in order, so a later group covers earlier ones. Builder and Scratch are members so
		// that they are reused from point to point.
		void Paint(const int32 Index, FVoxelSurfaceTypeBlend& Blend)
		{
			Builder.Reset();
			for (const FGroup& Group : WeightBlended)
			{
				const float Weight = Group.GetWeight(Index);
				if (Weight != 0.f)
				{
					Builder.Add(Group.SurfaceType, Weight);
				}
			}
			Blend.Reset();
			if (Builder.Num() > 0)
			{
				Builder.Build(Blend);
			}
			// The default shows only where the weight-blended groups produced nothing; it is not
			// mixed in with them.
			if (Blend.IsEmpty())
			{
				Blend = Default;
			}
			for (const FGroup& Group : AlphaBlended)
			{
				const float Weight = Group.GetWeight(Index);
				if (Weight != 0.f)
				{
					// The lerp reads Blend while writing its result, hence the detour through
					// Scratch. Clamping turns a summed weight of 1.3 into full cover.
					FVoxelSurfaceTypeBlend::LerpWithSurfaceType(Scratch, Blend, Group.SurfaceType, FMath::Clamp(Weight, 0.f, 1.f));
					Blend = Scratch;
				}
			}
		}
	};
}

void VoxelHeightmapWeightLayers::PaintSurfaceTypes(
	const TConstArrayView<FVoxelHeightmapSampledLayer> Layers,
	const FVoxelSurfaceType DefaultSurfaceType,
	const FVoxelFloatBuffer& Alphas,
	const int32 Num,
	const FWriteBlend WriteBlend)
{
	// A single alpha is accepted as a constant for all points; otherwise there must be at least
	// Num of them, or nothing is painted.
	if (Alphas.Num() != 1 && Alphas.Num() < Num)
	{
		return;
	}
	FPainter Painter(Layers, DefaultSurfaceType);
	FVoxelSurfaceTypeBlend Blend;
	for (int32 Index = 0; Index < Num; Index++)
	{
		const float Alpha = Alphas[Index];
		// Points the stamp does not reach are skipped, so the callback never sees them and their
		// outputs stay as they were.
		if (Alpha == 0.f)
		{
			continue;
		}
		Painter.Paint(Index, Blend);
		WriteBlend(Index, Blend, Alpha);
	}
}

void VoxelHeightmapWeightLayers::PaintSurfaceTypes(
	const TConstArrayView<FVoxelHeightmapSampledLayer> Layers,
	const FVoxelSurfaceType DefaultSurfaceType,
	const int32 Num,
	const FEditBlend EditBlend)
{
	FPainter Painter(Layers, DefaultSurfaceType);
	for (int32 Index = 0; Index < Num; Index++)
	{
		// This overload has no alphas: every point is painted, directly into the blend that the
		// callback returns, which saves a copy.
		Painter.Paint(Index, EditBlend(Index));
	}
}
