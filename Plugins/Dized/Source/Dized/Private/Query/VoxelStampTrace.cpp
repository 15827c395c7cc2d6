/*
 * Samples one position through a layer and returns what each stamp evaluation left there, in the
 * order the evaluations ran. The four hooks are called while the query samples; each hands its
 * layer, stamp and values to Record, which appends a record and remembers the value for the next
 * one. The sampled result itself is dropped, as the records are the output. The hooks capture
 * locals by reference, so the query must not outlive this function.
 */
#include "Query/VoxelStampTrace.h"
#include "Query/VoxelLayerQueries.h"
#include "Layers/VoxelLayers.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Dependencies/VoxelDependencyCollector.h"

TArray<FVoxelStampTraceRecord> QueryStampsAtPosition(const FVoxelLayers& Layers, const FVoxelWeakStackLayer& Layer, const FVector& Position, const int32 LOD)
{
	TArray<FVoxelStampTraceRecord> Records;
	float Previous;
	// All bits set is a NaN, so the first record's previous value cannot be mistaken for a real
	// distance.
	FMemory::Memset(&Previous, 0xFF, sizeof(float));

	const auto Record = [&](const FVoxelWeakStackLayer& StackLayer, const FVoxelStampRuntime& StampRuntime, const TArrayView<float> Values)
	{
		// A query of several values is another evaluation than the single point traced.
		if (Values.Num() != 1)
		{
			return;
		}
		float Value = Values[0];
		if (StampRuntime.IsHeight())
		{
			// Turns a height into a signed vertical distance, positive above the surface: Z 100
			// over height 30 gives 70. Height and volume records can then share one chain of
			// previous values.
			Value = float(Position.Z - Value);
		}
		Records.Add({StackLayer, StampRuntime.AsShared(), Previous, Value});
		Previous = Value;
	};

	FVoxelQueryHooks Hooks;
	Hooks.AfterHeightBulk = [&](const FVoxelHeightLayerRuntime& LayerRuntime, const FVoxelStampRuntime& StampRuntime, const FVoxelHeightBulkQuery& Query)
	{
		Record(LayerRuntime.WeakStackLayer, StampRuntime, Query.Heights);
	};
	Hooks.AfterHeightSparse = [&](const FVoxelHeightLayerRuntime& LayerRuntime, const FVoxelStampRuntime& StampRuntime, const FVoxelHeightSparseQuery& Query)
	{
		Record(LayerRuntime.WeakStackLayer, StampRuntime, Query.Heights);
	};
	Hooks.AfterVolumeBulk = [&](const FVoxelVolumeLayerRuntime& LayerRuntime, const FVoxelStampRuntime& StampRuntime, const FVoxelVolumeBulkQuery& Query)
	{
		Record(LayerRuntime.WeakStackLayer, StampRuntime, Query.Distances);
	};
	Hooks.AfterVolumeSparse = [&](const FVoxelVolumeLayerRuntime& LayerRuntime, const FVoxelStampRuntime& StampRuntime, const FVoxelVolumeSparseQuery& Query)
	{
		Record(LayerRuntime.WeakStackLayer, StampRuntime, Query.Distances);
	};

	// Held in a local because the query is given a plain reference to the table.
	const TSharedRef<const FVoxelSurfaceTypeTable> SurfaceTypeTable = FVoxelSurfaceTypeTable::Get();
	const FVoxelQuery Query(LOD, Layers, *SurfaceTypeTable, FVoxelDependencyCollector::Null, &Hooks);

	FVoxelDoubleVectorBuffer Positions;
	Positions.X.Allocate(1);
	Positions.Y.Allocate(1);
	Positions.Z.Allocate(1);
	Positions.X.Edit(0) = Position.X;
	Positions.Y.Edit(0) = Position.Y;
	Positions.Z.Edit(0) = Position.Z;

	// Asking for surface types makes the surface-type stamps show too, as in any attribute query.
	FVoxelSurfaceTypeBlend SurfaceType;
	(void)Query.SampleVolumeLayerWithAttributes(Layer, Positions, TArrayView<FVoxelSurfaceTypeBlend>(&SurfaceType, 1), nullptr);
	return Records;
}
