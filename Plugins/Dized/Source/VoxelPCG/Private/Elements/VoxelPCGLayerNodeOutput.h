#pragma once

// The start of every execution of a node that reads one layer at the points it is given (the
// query, the projection): the output gets what they all read, the node's own settings after:
//
//     const TSharedPtr<FPCGVoxelQueryOutput> Output = FVoxelPCGLayerNode::MakeOutput<FPCGVoxelQueryOutput>(Context, *this);
//     if (Output) { Output->ValueAttribute = HeightOrDistanceAttribute; }
//
// Game thread.

#include "CoreMinimal.h"
#include "Elements/VoxelPCGLayerNode.h"
#include "Engine/World.h"
#include "Layers/VoxelLayers.h"
#include "PCGComponent.h"
#include "Surface/VoxelSurfaceTypeTable.h"

namespace FVoxelPCGLayerNode
{
	// A new output with the world's layers and surface types, the settings' layer, level of detail,
	// surface-type and metadata choices, and the duplicated point inputs. Null, with nothing
	// duplicated, where GetComponentWithLayer gives no component.
	template <typename OutputType, typename SettingsType>
	TSharedPtr<OutputType> MakeOutput(FPCGContext& Context, const SettingsType& Settings)
	{
		const UPCGComponent* Component = GetComponentWithLayer(Context, Settings.Layer);
		if (!Component)
		{
			return nullptr;
		}
		const TSharedRef<OutputType> Output = MakeShared<OutputType>();
		Output->Layers = FVoxelLayers::Get(Component->GetWorld());
		Output->SurfaceTypeTable = FVoxelSurfaceTypeTable::Get();
		Output->WeakLayer = FVoxelWeakStackLayer(Settings.Layer);
		Output->LOD = Settings.LOD;
		Output->bQuerySurfaceTypes = Settings.bQuerySurfaceTypes;
		Output->bResolveSmartSurfaceTypes = Settings.bResolveSmartSurfaceTypes;
		Output->Metadatas = MakeMetadataRefs(Settings.NewMetadatasToQuery);
		Output->InputToOutputs = DuplicatePointInputs(Context);
		return Output;
	}
}
