/*
 * Applies a heightmap stamp to height queries. Initialize copies what it needs from the heightmap
 * asset and the stamp's own settings into the runtime, and the other runtime methods rely on it
 * having returned true. ApplyBulk blends heights over a grid, while ApplySparse handles separate
 * points and can also blend surface types and metadata. In the sparse path one kernel pass yields
 * an alpha per point, and those alphas then drive the weightmap sampling and each later blend.
 */
#include "Stamps/Heightmaps/VoxelHeightmapStamp.h"
#include "Stamps/Heightmaps/VoxelHeightmapWeightLayers.h"
#include "Stamps/VoxelStampBlendSurface.h"
#include "Stamps/VoxelStampKernelTransforms.h"
#include "Kernels/VoxelHeightmapStampKernels.h"
#include "Metadata/VoxelRuntimeMetadataOverrides.h"
#include "Query/VoxelLayerQueries.h"

namespace
{
	using VoxelStampKernelTransforms::ToKernel;

	// The query's positions and output slots as the kernels read them: one value per point. The
	// storage keeps expanded constants alive for the call.
	struct FKernelSparseQuery
	{
		VoxelKernels::FVoxelHeightSparseQuery Query{};
		FVoxelDoubleBuffer X;
		FVoxelDoubleBuffer Y;
		FVoxelInt32Buffer Indices;
		// The smallest and largest output slot written.
		int32 MinSlot = 0;
		// With MinSlot 0 this describes an empty range, which fits an output of any size.
		int32 MaxSlot = -1;

		explicit FKernelSparseQuery(const FVoxelHeightSparseQuery& Source)
		{
			const int32 Num = Source.Num;
			// Query keeps raw pointers into these buffers, so the buffers are members and are
			// expanded before the pointers are taken.
			X = Source.Positions.X;
			Y = Source.Positions.Y;
			X.ExpandConstantIfNeeded(Num);
			Y.ExpandConstantIfNeeded(Num);
			Query.Heights = Source.Heights.GetData();
			Query.Num = Num;
			Query.X = static_cast<const double*>(X.GetRawData());
			Query.Y = static_cast<const double*>(Y.GetRawData());
			// Without indices, point i is counted as slot i, which makes Num - 1 the largest slot.
			Query.OutputIndices = nullptr;
			MaxSlot = Num - 1;
			if (Source.Indices)
			{
				Indices = *Source.Indices;
				Indices.ExpandConstantIfNeeded(Num);
				Query.OutputIndices = static_cast<const int32*>(Indices.GetRawData());
				// The range starts inverted so that the first index sets it. Indices 7, 2 and 9
				// give slots 2 to 9, which fit an output of 10 elements but not one of 9.
				MinSlot = MAX_int32;
				MaxSlot = -1;
				for (int32 Index = 0; Index < Num; Index++)
				{
					MinSlot = FMath::Min(MinSlot, Query.OutputIndices[Index]);
					MaxSlot = FMath::Max(MaxSlot, Query.OutputIndices[Index]);
				}
			}
		}

		// Every slot is an element of an output of OutputNum elements.
		bool FitsIn(const int32 OutputNum) const
		{
			return MinSlot >= 0 && MaxSlot < OutputNum;
		}
	};

	VoxelKernels::FVoxelHeightBulkQuery ToKernel(const FVoxelHeightBulkQuery& Query)
	{
		VoxelKernels::FVoxelHeightBulkQuery Result;
		Result.Indices = {Query.Indices.Min.X, Query.Indices.Min.Y, Query.Indices.Max.X, Query.Indices.Max.Y};
		Result.Start = {Query.Start.X, Query.Start.Y};
		Result.Step = Query.Step;
		// The heights are not copied: the kernel works on the query's own storage, which must stay
		// alive during the call.
		Result.Heights = Query.Heights.GetData();
		Result.StrideY = Query.Stride;
		return Result;
	}

	float* GetData(FVoxelFloatBuffer& Buffer)
	{
		return static_cast<float*>(Buffer.GetRawData());
	}
}

UObject* FVoxelHeightmapStamp::GetAsset() const
{
	return Heightmap;
}

FVoxelHeightmapStampRef::FVoxelHeightmapStampRef()
{
	// A new reference starts out with the holder of a default heightmap stamp, taken from a
	// temporary FVoxelStampRef.
	Holder = FVoxelStampRef(FVoxelHeightmapStamp()).Holder;
}

FVoxelHeightmapInstancedStampRef::FVoxelHeightmapInstancedStampRef()
{
	Holder = FVoxelStampRef(FVoxelHeightmapStamp()).Holder;
}

// Returns false when there is no heightmap, no height object or no valid height data. The methods
// below dereference HeightData without a check, so they may run only after this has returned true.
bool FVoxelHeightmapStampRuntime::Initialize(FVoxelDependencyCollector& DependencyCollector)
{
	const UVoxelHeightmap* Heightmap = HeightmapStamp->Heightmap;
	if (!Heightmap || !Heightmap->Height)
	{
		return false;
	}
	const UVoxelHeightmap_Height& Height = *Heightmap->Height;
	ScaleXY = Heightmap->ScaleXY;
	// A surface type set on the stamp wins over the one on the heightmap asset.
	DefaultSurfaceType = FVoxelSurfaceType(HeightmapStamp->DefaultSurfaceType ? HeightmapStamp->DefaultSurfaceType.Get() : Heightmap->DefaultSurfaceType.Get());
	ScaleZ = Height.ScaleZ;
	OffsetZ = Height.OffsetZ;
	bUseBicubic = Height.bUseBicubic;
	HeightData = Height.Data;
	MetadataOverrides = FVoxelRuntimeMetadataOverrides::Create(HeightmapStamp->MetadataOverrides);
	// Sizes that do not match the bytes would send the kernels past the samples.
	if (!HeightData || !HeightData->IsValid())
	{
		return false;
	}

	// Index counts positions in the asset's Weights, null entries included, because the stamp's
	// remaps refer to those positions. With entries A, null and C, a remap with Index 2 applies to
	// C, even though C can end up second at most in the runtime's Weights.
	for (int32 Index = 0; Index < Heightmap->Weights.Num(); Index++)
	{
		const UVoxelHeightmap_Weight* Weight = Heightmap->Weights[Index];
		if (!Weight)
		{
			continue;
		}
		const UVoxelSurfaceTypeInterface* SurfaceType = Weight->SurfaceType;
		if (const FVoxelHeightmapStampWeightmapSurfaceType* Remap = HeightmapStamp->WeightmapSurfaceTypes.FindByPredicate([&](const FVoxelHeightmapStampWeightmapSurfaceType& Entry) { return Entry.Index == Index; }))
		{
			// The first entry with this index is used, and if its surface type is null the weight
			// keeps its own.
			if (Remap->SurfaceType)
			{
				SurfaceType = Remap->SurfaceType;
			}
		}
		if (TOptional<FVoxelHeightmapStampWeightLayer> Layer = FVoxelHeightmapStampWeightLayer::Make(Weight, FVoxelSurfaceType(SurfaceType)))
		{
			Weights.Add(MoveTemp(*Layer));
		}
	}
	return true;
}

// Gives the factor for samples as they are stored. Raw 16-bit samples run up to 65535, so the
// division is folded in here: with HeightScale 100 and ScaleZ 2, a raw 65535 still maps to 200
// before the offset.
float FVoxelHeightmapStampRuntime::GetHeightScale() const
{
	const float Scale = HeightData->HeightScale * ScaleZ;
	return HeightData->bIsUInt16 ? Scale / 65535.f : Scale;
}

float FVoxelHeightmapStampRuntime::GetHeightOffset() const
{
	return HeightData->HeightOffset * ScaleZ + OffsetZ;
}

// Min and Override pass through unchanged; every other mode is applied as Max.
EVoxelHeightBlendMode FVoxelHeightmapStampRuntime::GetBlendMode() const
{
	const EVoxelHeightBlendMode BlendMode = GetHeightStamp().BlendMode;
	return BlendMode == EVoxelHeightBlendMode::Min || BlendMode == EVoxelHeightBlendMode::Override ? BlendMode : EVoxelHeightBlendMode::Max;
}

// The heightmap is centred on the local origin: 1024 samples at a ScaleXY of 100 span -51200 to
// 51200. The Min and Max calls keep X and Y ordered when ScaleXY is negative.
FVoxelBox FVoxelHeightmapStampRuntime::GetLocalBounds() const
{
	const double X = 0.5 * HeightData->SizeX * ScaleXY;
	const double Y = 0.5 * HeightData->SizeY * ScaleXY;
	const float MinZ = (HeightData->MinHeight * HeightData->HeightScale + HeightData->HeightOffset) * ScaleZ + OffsetZ;
	const float MaxZ = (HeightData->MaxHeight * HeightData->HeightScale + HeightData->HeightOffset) * ScaleZ + OffsetZ;
	return FVoxelBox(FVector(FMath::Min(-X, X), FMath::Min(-Y, Y), MinZ), FVector(FMath::Max(-X, X), FMath::Max(-Y, Y), MaxZ));
}

// Blends heights only, so a stamp that does not affect the shape has nothing to do here.
void FVoxelHeightmapStampRuntime::ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Transform) const
{
	if (!AffectsShape())
	{
		return;
	}
	const FVoxelHeightStamp& Stamp = GetHeightStamp();
	const VoxelKernels::FVoxelHeightBulkQuery KernelQuery = ToKernel(Query);
	const VoxelKernels::FVoxelHeightTransform KernelTransform = ToKernel(Transform);
	// The cast carries the numeric value over, so both enums must keep the same values for the
	// same modes.
	const VoxelKernels::EVoxelHeightBlendMode BlendMode = VoxelKernels::EVoxelHeightBlendMode(GetBlendMode());
	const FVoxelHeightmapHeightData& Data = *HeightData;
	if (Data.bIsUInt16)
	{
		VoxelHeightmapStamp_ApplyHeightmap_uint16(KernelQuery, KernelTransform, BlendMode, Stamp.bApplyOnVoid, Stamp.Smoothness, bUseBicubic,
			GetHeightScale(), GetHeightOffset(), ScaleXY, Data.SizeX, Data.SizeY, Data.GetUInt16Samples());
	}
	else
	{
		VoxelHeightmapStamp_ApplyHeightmap_float(KernelQuery, KernelTransform, BlendMode, Stamp.bApplyOnVoid, Stamp.Smoothness, bUseBicubic,
			GetHeightScale(), GetHeightOffset(), ScaleXY, Data.SizeX, Data.SizeY, Data.GetFloatSamples());
	}
}

// Works out which of shape, surface types and metadata this stamp can change for the query, and
// stops early if there are none. Heights and alphas come first, then the weight layers are sampled
// with those alphas, and surface types and metadata are blended last.
void FVoxelHeightmapStampRuntime::ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform) const
{
	if (Query.Num <= 0)
	{
		return;
	}
	const FVoxelHeightStamp& Stamp = GetHeightStamp();
	const bool bShape = AffectsShape();
	// Painting needs a query that asks for surface types and something to paint: a default surface
	// type or at least one layer with its own.
	const bool bSurfaceTypes = EnumHasAnyFlags(Stamp.Behavior, EVoxelStampBehavior::AffectSurfaceType)
		&& Query.bQuerySurfaceTypes
		&& (!DefaultSurfaceType.IsNull() || Weights.ContainsByPredicate([](const FVoxelHeightmapStampWeightLayer& Layer) { return !Layer.SurfaceType.IsNull(); }));
	// Likewise, metadata is worth the work only if an override or a weight layer supplies one of
	// the queried metadatas.
	const bool bMetadata = EnumHasAnyFlags(Stamp.Behavior, EVoxelStampBehavior::AffectMetadata)
		&& Query.MetadatasToQuery.Num() > 0
		&& (MetadataOverrides->HasAnyQueriedMetadata(Query.MetadatasToQuery) || Weights.ContainsByPredicate([&](const FVoxelHeightmapStampWeightLayer& Layer)
		{
			return Layer.Metadata.IsValid() && Query.MetadatasToQuery.Contains(Layer.Metadata);
		}));
	if (!bShape && !bSurfaceTypes && !bMetadata)
	{
		return;
	}

	// Built after the early return, since it may expand buffers and scan all the indices. It has
	// to live to the end of the method because the kernels read through its pointers.
	const FKernelSparseQuery Kernel(Query);
	const VoxelKernels::FVoxelHeightTransform KernelTransform = ToKernel(Transform);
	const VoxelKernels::EVoxelHeightBlendMode BlendMode = VoxelKernels::EVoxelHeightBlendMode(GetBlendMode());
	const FVoxelHeightmapHeightData& Data = *HeightData;
	// The two flags separate writing heights from writing alphas, so one kernel serves shape-only,
	// alpha-only and combined passes. Alphas may be null only when bWriteAlphas is false.
	const auto ApplyHeights = [&](float* Alphas, const bool bWriteHeights, const bool bWriteAlphas)
	{
		if (Data.bIsUInt16)
		{
			VoxelHeightmapStamp_ApplyHeightmap_Sparse_uint16(Kernel.Query, KernelTransform, Alphas, bWriteHeights, bWriteAlphas, BlendMode, Stamp.bApplyOnVoid,
				Stamp.Smoothness, bUseBicubic, GetHeightScale(), GetHeightOffset(), ScaleXY, Data.SizeX, Data.SizeY, Data.GetUInt16Samples());
		}
		else
		{
			VoxelHeightmapStamp_ApplyHeightmap_Sparse_float(Kernel.Query, KernelTransform, Alphas, bWriteHeights, bWriteAlphas, BlendMode, Stamp.bApplyOnVoid,
				Stamp.Smoothness, bUseBicubic, GetHeightScale(), GetHeightOffset(), ScaleXY, Data.SizeX, Data.SizeY, Data.GetFloatSamples());
		}
	};
	if (!bSurfaceTypes && !bMetadata)
	{
		ApplyHeights(nullptr, true, false);
		return;
	}

	const int32 Num = Query.Num;
	FVoxelFloatBuffer Alphas;
	Alphas.Allocate(Num);
	// Runs even if the stamp leaves the shape alone: heights then stay untouched, but the steps
	// below still need the alphas. It must come before the sampling, which reads them.
	ApplyHeights(GetData(Alphas), bShape, true);

	const FVoxelHeightmapSampledLayers Layers = VoxelHeightmapWeightLayers::Sample(Weights, Query.MetadatasToQuery, Num, bSurfaceTypes, bMetadata,
		[&](const FVoxelHeightmapStampWeightLayer& Layer, float* OutWeights)
		{
			const VoxelKernels::float2 Ratio{float(Layer.Data->SizeX) / float(Data.SizeX), float(Layer.Data->SizeY) / float(Data.SizeY)};
			VoxelHeightmapStamp_SampleWeightmap(Kernel.Query, KernelTransform, OutWeights, static_cast<const float*>(Alphas.GetRawData()), Layer.Strength,
				Layer.bUseBicubic, ScaleXY, Ratio, Layer.Data->SizeX, Layer.Data->SizeY, Layer.Data->Samples.GetData());
		});

	// If even one slot falls outside SurfaceTypes, no surface type is painted, because the
	// callback indexes the array directly.
	if (bSurfaceTypes && Kernel.FitsIn(Query.SurfaceTypes.Num()))
	{
		VoxelHeightmapWeightLayers::PaintSurfaceTypes(Layers, DefaultSurfaceType, Alphas, Num, [&](const int32 Index, const FVoxelSurfaceTypeBlend& Blend, const float Alpha)
		{
			FVoxelSurfaceTypeBlend& Output = Query.SurfaceTypes[Query.GetOutputIndex(Index)];
			// Output is both the destination and the starting value of the lerp, so the old blend
			// is copied out first.
			const FVoxelSurfaceTypeBlend Current = Output;
			FVoxelSurfaceTypeBlend::Lerp(Output, Current, Blend, Alpha);
		});
	}
	if (bMetadata && Query.MetadataOutputs)
	{
		for (const FVoxelHeightmapSampledLayer& Layer : Layers)
		{
			FVoxelBuffer* const* Output = Layer.bMetadata ? Query.MetadataOutputs->Find(Layer.Layer->Metadata) : nullptr;
			// The kernel writes every slot: only a float buffer holding them all is written.
			if (Output && *Output && (*Output)->GetStruct() == FVoxelFloatBuffer::StaticStruct() && Kernel.FitsIn((*Output)->Num()))
			{
				VoxelHeightmapStamp_BlendMetadata(Kernel.Query, static_cast<float*>(static_cast<FVoxelFloatBuffer*>(*Output)->GetRawData()),
					static_cast<const float*>(Layer.Weights.GetRawData()), static_cast<const float*>(Alphas.GetRawData()));
			}
		}
		// Overrides come after the weight layers, so they are applied over what the layers have
		// just written.
		FVoxelStampUtilities::ApplyMetadata(Query, *MetadataOverrides, {}, Alphas);
	}
}
