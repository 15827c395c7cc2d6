#pragma once

// Loading of stamps saved with a single layer list: the list moves into Layer and AdditionalLayers
// once, and a stamp already in the new form is left alone.

#include "CoreMinimal.h"

namespace Dized
{
	// The former layer list moves into Layer (its first entry) and AdditionalLayers (the rest),
	// only while Layer is still the default and AdditionalLayers empty.
	template <typename LayerType>
	void MigrateStampLayers(TObjectPtr<LayerType>& Layer, TArray<TObjectPtr<LayerType>>& VoxelLayers, TArray<TObjectPtr<LayerType>>& AdditionalLayers, const LayerType* DefaultLayer)
	{
		if (VoxelLayers.IsEmpty() || Layer != DefaultLayer || !AdditionalLayers.IsEmpty())
		{
			return;
		}
		Layer = VoxelLayers[0];
		VoxelLayers.RemoveAt(0);
		AdditionalLayers = MoveTemp(VoxelLayers);
		VoxelLayers.Empty();
	}
}
