#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "UObject/Class.h"
#include "VoxelNode_UFunction.generated.h"

// The node that calls a function of a function library.

// The metadata of one pin of a library function, by key.
USTRUCT()
struct FVoxelFunctionNodeMetadataMap
{
	GENERATED_BODY()

	UPROPERTY()
	TMap<FName, FString> MetadataMap;
};

// Calls a function of a function library; keeps the function's name, path and pin metadata beside it.
USTRUCT()
struct VOXELGRAPH_API FVoxelNode_UFunction : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

private:
	UPROPERTY()
	TObjectPtr<UFunction> Function = nullptr;

	UPROPERTY()
	FName CachedName;

	UPROPERTY()
	FString CachedPath;

	UPROPERTY()
	TMap<FName, FVoxelFunctionNodeMetadataMap> MetadataMapCache;
};
