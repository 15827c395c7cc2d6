/*
 * Evaluates a voxel graph over a set of PCG points and writes the resulting points and attributes
 * into PCG point data. The evaluation runs on the calling thread and only fills a pending-writes
 * object: one point array and one list of attribute writers for each requested pin. Apply then
 * moves these into the point data objects and their metadata, which must happen on the game
 * thread. The returned future tells the caller when that has been done.
 */
#include "Evaluation/VoxelPCGGraphOnPoints.h"
#include "PCGPointData.h"
#include "Metadata/PCGMetadata.h"
#include "Nodes/VoxelPCGPointNodes.h"
#include "Query/VoxelQuery.h"
#include "Layers/VoxelLayers.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Scatter/VoxelPointSet.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"

namespace
{
	// The point properties travel as their own attributes; only the others become metadata.
	bool IsPointProperty(const FName Name)
	{
		static const FName Properties[] = {"Position", "Rotation", "Scale", "Density", "BoundsMin", "BoundsMax", "Color", "Steepness", "Id"};
		for (const FName& Property : Properties)
		{
			if (Name == Property)
			{
				return true;
			}
		}
		return false;
	}
}

FVoxelFuture FVoxelPCGUtilities::ComputeGraphOnPoints(
	const FVoxelNodeEvaluator& Evaluator,
	const TSharedRef<FVoxelDependencyCollector>& DependencyCollector,
	const FVoxelBox& Bounds,
	const FVector& WorldOrigin,
	const TVoxelHashSet<FName>& OutputPinNames,
	const TSharedPtr<const FVoxelLayers>& Layers,
	const TSharedPtr<const FVoxelSurfaceTypeTable>& SurfaceTypeTable,
	const TConstArrayView<FPCGPoint> Points,
	const TMap<FName, EPCGMetadataTypes>& AttributeTypes,
	const TMap<FName, TSharedRef<const FVoxelBuffer>>& Attributes,
	const TVoxelHashMap<FName, FVoxelObjectPtr>& OutputPointDatas)
{
	// With no valid evaluator or no requested pins this gains no points or writers, so Apply
	// leaves the point data as it was.
	FVoxelPCGPendingPointWrites Pending;
	Pending.OutputPointDatas = OutputPointDatas;

	if (Evaluator.IsValid() && OutputPinNames.Num() > 0)
	{
		const TSharedRef<FVoxelPointSet> PointSet = FVoxelPointSet::Create();
		PointSet->SetNum(Points.Num());
		for (const auto& It : Attributes)
		{
			PointSet->Add(It.Key, It.Value);
		}
		// Last, so that an input attribute named like a property gives way to the point's own value.
		AddPointProperties(*PointSet, Points, WorldOrigin);

		// The query keeps references to these: they must outlive the evaluation below.
		const TSharedRef<const FVoxelLayers> QueryLayers = Layers ? Layers.ToSharedRef() : TSharedRef<const FVoxelLayers>(FVoxelLayers::Empty());
		const TSharedRef<const FVoxelSurfaceTypeTable> QuerySurfaceTypes = SurfaceTypeTable ? SurfaceTypeTable.ToSharedRef() : FVoxelSurfaceTypeTable::Get();
		const FVoxelQuery LayerQuery(0, *QueryLayers, *QuerySurfaceTypes, *DependencyCollector);

		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(*DependencyCollector);
		FVoxelGraphQuery& Query = Context->MakeQuery();
		// The parameter stores the address of a local, which is why the pins below are evaluated
		// synchronously, before LayerQuery goes out of scope.
		Query.AddParameter<FVoxelGraphParameters::FQuery>().Query = &LayerQuery;
		Query.AddParameter<FVoxelGraphParameters::FPointSet>().PointSet = PointSet;
		FVoxelGraphParameters::FPointSetChunkBounds::Add(Query, FVoxelBox(Bounds.Min + WorldOrigin, Bounds.Max + WorldOrigin), false);

		for (const FVoxelInputPinRef* Pin : Evaluator.GetNode<FVoxelOutputNode_OutputPoints>().GetPointPins())
		{
			if (!OutputPinNames.Contains(Pin->Name))
			{
				continue;
			}
			TArray<FPCGPoint>& OutPoints = Pending.OutputPoints->FindOrAdd(Pin->Name);
			TArray<FVoxelPCGAttributeWriter>& OutWriters = Pending.Writers.FindOrAdd(Pin->Name);

			const FVoxelRuntimePinValue Value = Pin->GetSynchronous(Query);
			const FVoxelPointSet* Result = static_cast<const FVoxelPointSet*>(Value.GetStructMemory(FVoxelPointSet::StaticStruct()));
			if (!Result)
			{
				// The empty array stays in the map, so Apply clears this pin's point data, whereas
				// a pin that was never evaluated has no entry and is skipped.
				OutPoints.Reset();
				continue;
			}
			OutPoints.SetNum(Result->Num);
			ApplyPointProperties(*Result, OutPoints, WorldOrigin);
			for (const auto& It : Result->Attributes)
			{
				if (!IsPointProperty(It.Key))
				{
					// Only a writer is queued here, because the target metadata is first reached
					// in Apply.
					MakeAttributeWriter(It.Key, It.Value, OutPoints, AttributeTypes, OutWriters);
				}
			}
		}
	}

	if (IsInGameThread())
	{
		Pending.Apply();
		return {};
	}

	// The promise is set after Apply, so whatever waits on the future finds the points already
	// written.
	const FVoxelPromise Promise;
	Dized::AsyncTask(EVoxelTaskThread::GameThread, [Pending = MoveTemp(Pending), Promise]() mutable
	{
		Pending.Apply();
		Promise.Set();
	});
	return Promise.GetFuture();
}

void FVoxelPCGPendingPointWrites::Apply()
{
	check(IsInGameThread());
	for (const auto& It : OutputPointDatas)
	{
		UPCGPointData* Data = Cast<UPCGPointData>(It.Value.Resolve());
		TArray<FPCGPoint>* Points = OutputPoints->Find(It.Key);
		const TArray<FVoxelPCGAttributeWriter>* PinWriters = Writers.Find(It.Key);
		// The target object may have gone since the evaluation was requested, and a pin the graph
		// did not evaluate has neither points nor writers.
		if (!Data || !Points || !PinWriters)
		{
			continue;
		}
		if (!Data->MutableMetadata())
		{
			Data->InitializeMetadata();
		}
		UPCGMetadata& Metadata = *Data->MutableMetadata();

		TArray<TTuple<PCGMetadataEntryKey, PCGMetadataEntryKey>> Entries;
		Entries.Reserve(Points->Num());
		for (FPCGPoint& Point : *Points)
		{
			// Every point gets an entry of its own whose parent is its former one, so values it
			// does not override are still inherited. A point with entry 7 gets a new key K and
			// adds the pair (K, 7).
			const PCGMetadataEntryKey ParentKey = Point.MetadataEntry;
			Point.MetadataEntry = Metadata.AddEntryPlaceholder();
			Entries.Emplace(Point.MetadataEntry, ParentKey);
		}
		Metadata.AddDelayedEntries(Entries);

		// Writers run once the points carry their new keys, and before the array is moved away
		// below.
		for (const FVoxelPCGAttributeWriter& Writer : *PinWriters)
		{
			Writer(Metadata, *Points);
		}
		Data->SetPoints(MoveTemp(*Points));
	}
}
