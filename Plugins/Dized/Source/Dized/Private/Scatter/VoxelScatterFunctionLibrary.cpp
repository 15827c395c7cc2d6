/*
 * Derives point ids from a seed and a position, and offers graph functions that read a scatter
 * chunk's bounds and generate points for it. The bodies in the namespace take the caller as a
 * parameter, so the library methods and the registered native functions share them. They depend on
 * chunk bounds stored as a query parameter, and GeneratePoints also on the parameter that leads to
 * the layers. Without these they raise an error and give back a default result.
 */
#include "Scatter/VoxelScatterFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelQuery.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Scatter/VoxelHeightPointGeneration.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Scatter/VoxelVolumePointGeneration.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"

#include <bit>

uint64 FVoxelScatterIds::Mix(const uint64 Value, const uint32 Key)
{
	// Key gives each input its own variant of the hash. The shift after the last multiplication is
	// left to MakePointId, which does it once on the combined value.
	uint64 X = Value ^ (Value >> 33) ^ uint64(Key);
	X *= 0xff51afd7ed558ccdull;
	X ^= X >> 33;
	X *= 0xc4ceb9fe1a85ec53ull;
	return X;
}

uint64 FVoxelScatterIds::MakePointId(const int32 Seed, const double X, const double Y, const double Z)
{
	// Different keys keep equal inputs from cancelling in the XOR: with one shared key, X equal to
	// Y would drop both out of the id. The doubles are hashed by their bits, so 0.0 and -0.0 give
	// different ids.
	const uint64 Hash =
		Mix(uint64(int64(Seed)), 0xecaa0261u) ^
		Mix(std::bit_cast<uint64>(X), 0x59d020e0u) ^
		Mix(std::bit_cast<uint64>(Y), 0xc6f63f5fu) ^
		Mix(std::bit_cast<uint64>(Z), 0x341c5ddeu);
	return Hash ^ (Hash >> 33);
}

// One body per function, reached by the reflected call on the library object and by the native
// implementation on the call context.
namespace VoxelScatterFunctions
{
	const FVoxelGraphParameters::FPointSetChunkBounds* FindChunkBounds(const FVoxelFunctionCallBase& Caller)
	{
		// Null when the call has no query or the query carries no chunk bounds. The error is then
		// already raised, so callers just return.
		const FVoxelGraphParameters::FPointSetChunkBounds* ChunkBounds = Caller.Query ? Caller.Query->FindParameter<FVoxelGraphParameters::FPointSetChunkBounds>() : nullptr;
		if (!ChunkBounds)
		{
			Caller.RaiseError(TEXT("{0}: Cannot query scatter bounds here"));
		}
		return ChunkBounds;
	}

	FVoxelBox GetScatterBounds(const FVoxelFunctionCallBase& Caller, const bool bExtendedBounds)
	{
		const FVoxelGraphParameters::FPointSetChunkBounds* ChunkBounds = FindChunkBounds(Caller);
		if (!ChunkBounds)
		{
			return FVoxelBox();
		}
		return bExtendedBounds && ChunkBounds->bHasExtendedBounds ? ChunkBounds->ExtendedBounds : ChunkBounds->ChunkBounds;
	}

	// OutPoints is the result record's set, already empty: it stays so on every failure.
	void GeneratePoints(
		const FVoxelFunctionCallBase& Caller,
		const FVoxelWeakStackLayer& Layer,
		const float DistanceBetweenPoints,
		const EVoxelHeightScatterType HeightScatterType,
		const float Looseness,
		const float MinCellArea,
		const FVoxelSeed& Seed,
		const bool bQuerySurfaceTypes,
		const bool bResolveSurfaceTypes,
		const FVoxelMetadataRefBuffer& MetadatasToQuery,
		FVoxelPointSet& OutPoints)
	{
		const FVoxelGraphParameters::FPointSetChunkBounds* ChunkBounds = FindChunkBounds(Caller);
		if (!ChunkBounds)
		{
			return;
		}
		// Caller.Query can be followed here because FindChunkBounds would have returned null
		// without it.
		const FVoxelGraphParameters::FQuery* QueryParameter = Caller.Query->FindParameter<FVoxelGraphParameters::FQuery>();
		if (!QueryParameter || !QueryParameter->Query)
		{
			Caller.RaiseError(TEXT("{0}: Cannot query here"));
			return;
		}
		// Cells and point counts derive from the spacing through integer conversions: 0, a
		// negative or a NaN spacing would make them infinite.
		if (!(DistanceBetweenPoints > 0.f) || !FMath::IsFinite(DistanceBetweenPoints))
		{
			Caller.RaiseError(TEXT("{0}: DistanceBetweenPoints must be positive and finite, not {1}"), FString::SanitizeFloat(DistanceBetweenPoints));
			return;
		}

		const FVoxelQuery& Query = *QueryParameter->Query;
		const FVoxelBox Bounds = ChunkBounds->bHasExtendedBounds ? ChunkBounds->ExtendedBounds : ChunkBounds->ChunkBounds;
		constexpr uint8 AffectShape = 1;
		// A layer that cannot be queried, is absent or does not meet the box gives an empty set,
		// with no error raised here.
		if (!Query.CheckCanQuery(Layer) ||
			!Query.Layers.HasLayer(Layer, Caller.Query->Context.DependencyCollector) ||
			!Query.IntersectsBounds(Layer, Bounds, AffectShape))
		{
			return;
		}

		// Points are generated over the extended box when there is one, and the chunk's own box is
		// then passed separately; otherwise this stays unset.
		TOptional<FVoxelBox> NeighborBounds;
		if (ChunkBounds->bHasExtendedBounds)
		{
			NeighborBounds = ChunkBounds->ChunkBounds;
		}

		TArray<FVoxelMetadataRef, TInlineAllocator<8>> Metadatas;
		for (int32 Index = 0; Index < MetadatasToQuery.Num(); Index++)
		{
			FVoxelMetadataRef Metadata;
			Metadata.Index = MetadatasToQuery[Index];
			// One attribute per metadata: a name can hold only one.
			if (Metadata.IsValid() && !Metadatas.Contains(Metadata))
			{
				Metadatas.Add(Metadata);
			}
		}

		// Volume layers take MinCellArea and the others HeightScatterType, so one of the two goes
		// unused. The values are matched to the parameter struct by position: their order must
		// follow its fields.
		const TSharedRef<FVoxelPointSet> Points = Layer.Type == EVoxelLayerType::Volume
			? FVoxelVolumePointGeneration::Generate({
				Query,
				Bounds,
				NeighborBounds,
				Seed.Seed,
				double(DistanceBetweenPoints),
				Looseness,
				MinCellArea,
				Layer,
				bQuerySurfaceTypes,
				bResolveSurfaceTypes,
				Metadatas,
			})
			: FVoxelHeightPointGeneration::Generate({
				Query,
				Bounds,
				NeighborBounds,
				Seed.Seed,
				HeightScatterType,
				double(DistanceBetweenPoints),
				Looseness,
				Layer,
				bQuerySurfaceTypes,
				bResolveSurfaceTypes,
				Metadatas,
			});
		OutPoints.Num = Points->Num;
		OutPoints.Attributes = MoveTemp(Points->Attributes);
	}
}

FVoxelBox UVoxelScatterFunctionLibrary::GetScatterBounds(const bool bExtendedBounds) const
{
	return VoxelScatterFunctions::GetScatterBounds(*this, bExtendedBounds);
}

FVoxelPointSet UVoxelScatterFunctionLibrary::GeneratePoints(
	const FVoxelWeakStackLayer& Layer,
	const float DistanceBetweenPoints,
	const EVoxelHeightScatterType HeightScatterType,
	const float Looseness,
	const float MinCellArea,
	const FVoxelSeed& Seed,
	const bool bQuerySurfaceTypes,
	const bool bResolveSurfaceTypes,
	const FVoxelMetadataRefBuffer& MetadatasToQuery)
{
	FVoxelPointSet Points;
	VoxelScatterFunctions::GeneratePoints(*this, Layer, DistanceBetweenPoints, HeightScatterType, Looseness, MinCellArea, Seed, bQuerySurfaceTypes, bResolveSurfaceTypes, MetadatasToQuery, Points);
	return Points;
}

// Name serves as variable suffix, reflected function name and namespace body, so the method and
// its body must be called the same. The function name is passed as text, which the compiler does
// not check.
#define VOXEL_SCATTER_FUNCTION_REGISTRATION(Name) \
	static const FVoxelNativeFunctionRegistration GVoxelScatterFunctionRegistration_##Name(&UVoxelScatterFunctionLibrary::StaticClass, TEXT(#Name), &FVoxelFunctionCallArguments::CallBody<&VoxelScatterFunctions::Name>);

VOXEL_SCATTER_FUNCTION_REGISTRATION(GetScatterBounds)
VOXEL_SCATTER_FUNCTION_REGISTRATION(GeneratePoints)

#undef VOXEL_SCATTER_FUNCTION_REGISTRATION
