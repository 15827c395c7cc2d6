/*
 * Gives the asset its graph, created with it as a default subobject.
 */
#include "Graph/VoxelFunctionLibraryAsset.h"
#include "Graph/VoxelGraph.h"

UVoxelFunctionLibraryAsset::UVoxelFunctionLibraryAsset(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer)
{
	Graph = ObjectInitializer.CreateDefaultSubobject<UVoxelGraph>(this, TEXT("Graph"));
}
