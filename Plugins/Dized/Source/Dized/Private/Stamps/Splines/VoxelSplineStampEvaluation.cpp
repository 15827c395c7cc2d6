/*
 * Finds the spline component beside a stamp's component by asking the stamp component interface
 * for it, and refreshes that spline's metadata from a graph.
 */
#include "Stamps/Splines/VoxelSplineStampEvaluation.h"
#include "Graph/VoxelGraph.h"
#include "Stamps/Splines/VoxelSplineMetadata.h"

namespace VoxelSplineStamp
{
	UVoxelSplineComponent* FindSplineComponent(const FVoxelStampRuntime& Runtime)
	{
		const IVoxelStampComponentInterface* Interface = Cast<IVoxelStampComponentInterface>(Runtime.GetComponent().Resolve());
		return Interface ? Cast<UVoxelSplineComponent>(Interface->FindComponent(UVoxelSplineComponent::StaticClass())) : nullptr;
	}

	void FixupSplineMetadata(UVoxelGraph* Graph, const IVoxelStampComponentInterface& Interface)
	{
		// Each step passes null on, so a missing graph also ends at the check below and *Graph is
		// reached only when set.
		UVoxelSplineComponent* Spline = Graph ? Cast<UVoxelSplineComponent>(Interface.FindComponent(UVoxelSplineComponent::StaticClass())) : nullptr;
		UVoxelSplineMetadata* Metadata = Spline ? Spline->Metadata.Get() : nullptr;
		if (!Metadata)
		{
			return;
		}
		Metadata->UpdateFromGraph(*Graph);
	}
}
