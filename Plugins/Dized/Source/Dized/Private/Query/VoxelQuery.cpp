/*
 * Answers position and grid queries against one layer, returning a buffer with a value for each
 * position. The sampling methods fill the buffer with "no value" first, wrap it in a sparse or
 * bulk query and let the layer's runtime write through a view, so a slot that nobody writes still
 * reads as "no value". The queried layers are carried along in copies of FVoxelQuery, which lets a
 * layer that is already being queried be refused.
 */
#include "Query/VoxelQuery.h"
#include "Query/VoxelLayerQueries.h"
#include "Layers/VoxelLayers.h"
#include "Messages/VoxelMessage.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

namespace VoxelQuery
{
	FString GetObjectName(const FVoxelObjectPtr& Object)
	{
		// The object may be gone by the time a message is built, so a failed resolve gives a
		// placeholder name.
		const UObject* Resolved = Object.Resolve();
		return Resolved ? Resolved->GetName() : FString(TEXT("Invalid"));
	}

	FString GetLayerName(const FVoxelWeakStackLayer& Layer)
	{
		return GetObjectName(Layer.Stack) + TEXT(".") + GetObjectName(Layer.Layer);
	}

	// Num values of "no value" (bits 0xFFFFFFFF).
	FVoxelFloatBuffer MakeVoidBuffer(const int32 Num)
	{
		FVoxelFloatBuffer Buffer;
		if (Num > 0)
		{
			Buffer.Allocate(Num);
			// Setting each byte to 0xFF gives that bit pattern in each float, which is a NaN: test
			// for it with the bits or IsNaN, since == never matches.
			FMemory::Memset(Buffer.GetRawData(), 0xFF, int64(Num) * sizeof(float));
		}
		return Buffer;
	}

	// The view is writable although the buffer is const, which is how the queries fill their
	// results. It owns nothing, so the buffer must stay alive until the query is done.
	TArrayView<float> GetView(const FVoxelFloatBuffer& Buffer)
	{
		return TArrayView<float>(static_cast<float*>(Buffer.GetRawData()), Buffer.Num());
	}

	TArray<FVoxelMetadataRef> GetMetadatas(const FVoxelMetadataOutputs* MetadataOutputs)
	{
		// Null outputs give an empty list, so no metadata is asked for.
		TArray<FVoxelMetadataRef> Result;
		if (MetadataOutputs)
		{
			for (const auto& It : *MetadataOutputs)
			{
				Result.Add(It.Key);
			}
		}
		return Result;
	}

	// Components of different lengths (other than a constant) cannot be read together.
	template <typename PositionsType>
	bool CheckPositions(const PositionsType& Positions, const TCHAR* Function)
	{
		if (Positions.IsValid())
		{
			return true;
		}
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: the position components differ in length"), Function);
		return false;
	}
}

// The layer is added to a copy and this query stays as it was, so QueriedLayers follows one chain
// of nested queries and sibling queries do not block each other.
FVoxelQuery FVoxelQuery::WithQueriedLayer(const FVoxelWeakStackLayer& Layer) const
{
	FVoxelQuery Result(*this);
	Result.QueriedLayers.Add(Layer);
	return Result;
}

// Returns false and reports the whole chain if the layer is already in it, as when layer A samples
// B and B samples A again.
bool FVoxelQuery::CheckCanQuery(const FVoxelWeakStackLayer& Layer) const
{
	if (!QueriedLayers.Contains(Layer))
	{
		return true;
	}
	FString List;
	for (const FVoxelWeakStackLayer& Queried : QueriedLayers)
	{
		if (!List.IsEmpty())
		{
			List += TEXT(", ");
		}
		List += VoxelQuery::GetLayerName(Queried);
	}
	FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot query {0}: already queried in the stack. Queried layers: {1}"), VoxelQuery::GetLayerName(Layer), List);
	return false;
}

TOptional<FVoxelWeakStackLayer> FVoxelQuery::GetUnderlyingHeightLayer(const FVoxelWeakStackLayer& Layer) const
{
	// A height layer is its own answer, with no lookup of its runtime.
	if (Layer.Type == EVoxelLayerType::Height)
	{
		return Layer;
	}
	TSharedPtr<const FVoxelVolumeLayerRuntime> Runtime = Layers.FindVolumeLayer(Layer, DependencyCollector);
	if (!Runtime)
	{
		return {};
	}
	// Only the HeightLayer of the lowest volume layer counts, so the walk goes to the bottom
	// before reading it. The result is unset if that layer has none.
	while (Runtime->LayerBelow)
	{
		Runtime = Runtime->LayerBelow;
	}
	if (!Runtime->HeightLayer)
	{
		return {};
	}
	return Runtime->HeightLayer->WeakStackLayer;
}

FVoxelFloatBuffer FVoxelQuery::SampleHeightLayer(const FVoxelWeakStackLayer& Layer, const FVoxelDoubleVector2DBuffer& Positions) const
{
	return SampleHeightLayerWithAttributes(Layer, Positions, {}, nullptr);
}

FVoxelFloatBuffer FVoxelQuery::SampleHeightLayerWithAttributes(const FVoxelWeakStackLayer& Layer, const FVoxelDoubleVector2DBuffer& Positions, const TArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, const FVoxelMetadataOutputs* MetadataOutputs) const
{
	// Mismatched components give an empty buffer, while a wrong layer type or a layer without a
	// runtime gives a full-length one of "no value". Callers can tell the two apart by Num.
	if (!VoxelQuery::CheckPositions(Positions, TEXT("SampleHeightLayer")))
	{
		return {};
	}
	const FVoxelFloatBuffer Heights = VoxelQuery::MakeVoidBuffer(Positions.Num());
	if (Heights.Num() == 0 || Layer.Type != EVoxelLayerType::Height)
	{
		return Heights;
	}
	const TSharedPtr<const FVoxelHeightLayerRuntime> Runtime = Layers.FindHeightLayer(Layer, DependencyCollector);
	if (!Runtime)
	{
		return Heights;
	}
	// Surface types are requested simply by passing a view that is not empty, and the metadata to
	// query is taken from the keys of MetadataOutputs.
	const FVoxelHeightSparseQuery Query = FVoxelHeightSparseQuery::Create(*this, VoxelQuery::GetView(Heights), SurfaceTypes, MetadataOutputs, Positions, SurfaceTypes.Num() > 0, VoxelQuery::GetMetadatas(MetadataOutputs));
	Runtime->QuerySparse(Query);
	return Heights;
}

FVoxelFloatBuffer FVoxelQuery::SampleVolumeLayer(const FVoxelWeakStackLayer& Layer, const FVoxelDoubleVectorBuffer& Positions) const
{
	return SampleVolumeLayerWithAttributes(Layer, Positions, {}, nullptr);
}

bool FVoxelQuery::IntersectsBounds(const FVoxelWeakStackLayer& Layer, const FVoxelBox& Bounds, const uint8 BehaviorMask) const
{
	if (Layer.Type == EVoxelLayerType::Height)
	{
		const TSharedPtr<const FVoxelHeightLayerRuntime> Runtime = Layers.FindHeightLayer(Layer, DependencyCollector);
		// A layer without a runtime intersects nothing.
		return Runtime && Runtime->IntersectsBounds(*this, Bounds, BehaviorMask, false);
	}
	const TSharedPtr<const FVoxelVolumeLayerRuntime> Runtime = Layers.FindVolumeLayer(Layer, DependencyCollector);
	return Runtime && Runtime->IntersectsBounds(*this, Bounds, BehaviorMask);
}

FVoxelFloatBuffer FVoxelQuery::SampleVolumeLayerWithAttributes(const FVoxelWeakStackLayer& Layer, const FVoxelDoubleVectorBuffer& Positions, const TArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, const FVoxelMetadataOutputs* MetadataOutputs) const
{
	if (!VoxelQuery::CheckPositions(Positions, TEXT("SampleVolumeLayer")))
	{
		return {};
	}
	const FVoxelFloatBuffer Distances = VoxelQuery::MakeVoidBuffer(Positions.Num());
	if (Distances.Num() == 0)
	{
		return Distances;
	}
	const FVoxelVolumeSparseQuery Query = FVoxelVolumeSparseQuery::Create(*this, VoxelQuery::GetView(Distances), SurfaceTypes, MetadataOutputs, Positions, SurfaceTypes.Num() > 0, VoxelQuery::GetMetadatas(MetadataOutputs));
	// A height layer can be sampled in 3D as well, through QueryVolumeSparse. Without a runtime,
	// either branch leaves the distances at "no value".
	if (Layer.Type == EVoxelLayerType::Height)
	{
		if (const TSharedPtr<const FVoxelHeightLayerRuntime> Runtime = Layers.FindHeightLayer(Layer, DependencyCollector))
		{
			Runtime->QueryVolumeSparse(Query);
		}
	}
	else if (const TSharedPtr<const FVoxelVolumeLayerRuntime> Runtime = Layers.FindVolumeLayer(Layer, DependencyCollector))
	{
		Runtime->QuerySparse(Query);
	}
	return Distances;
}

FVoxelFloatBuffer FVoxelQuery::SampleVolumeLayerBulk(const FVoxelWeakStackLayer& Layer, const FVector3d& Start, const FIntVector& Size, const float Step) const
{
	const int64 Num = int64(Size.X) * int64(Size.Y) * int64(Size.Z);
	// Each extent is tested for its sign because the product can hide it: -2 x -2 x 3 is 12.
	if (Size.X < 0 || Size.Y < 0 || Size.Z < 0 || Num > MAX_int32)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("SampleVolumeLayerBulk: invalid size {0}"), Size.ToString());
		return {};
	}
	const FVoxelFloatBuffer Distances = VoxelQuery::MakeVoidBuffer(int32(Num));
	if (Num == 0)
	{
		return Distances;
	}
	// Values are laid out with X fastest, then Y, then Z, so a size of 4 x 5 x 6 returns 120
	// distances. This path takes no surface types or metadata.
	const FVoxelVolumeBulkQuery Query(*this, VoxelQuery::GetView(Distances), Start, Size, Step);
	if (Layer.Type == EVoxelLayerType::Height)
	{
		if (const TSharedPtr<const FVoxelHeightLayerRuntime> Runtime = Layers.FindHeightLayer(Layer, DependencyCollector))
		{
			Runtime->QueryVolumeBulk(Query);
		}
	}
	else if (const TSharedPtr<const FVoxelVolumeLayerRuntime> Runtime = Layers.FindVolumeLayer(Layer, DependencyCollector))
	{
		Runtime->QueryBulk(Query);
	}
	return Distances;
}
