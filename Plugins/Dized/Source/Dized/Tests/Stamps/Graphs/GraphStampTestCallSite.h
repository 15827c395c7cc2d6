#pragma once

#include "CoreMinimal.h"
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"
#include "Stamps/Graphs/VoxelSculptGraphWrappers.h"
#include "GraphStampTestCallSite.generated.h"

// The frames a Blueprint call of the parameter functions makes once its wildcard is resolved:
// the same parameters, a concrete type in place of the placeholder.
UCLASS()
class UGraphStampTestCallSite : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	static void GetDouble(const FVoxelHeightGraphStampRef& Stamp, FName Name, double& Value) {}

	UFUNCTION()
	static void GetFloat(const FVoxelHeightGraphStampRef& Stamp, FName Name, float& Value) {}

	UFUNCTION()
	static void SetFloat(const FVoxelHeightGraphStampRef& Stamp, FName Name, const float& Value, float& OutValue) {}

	UFUNCTION()
	static void SculptGetFloat(const FVoxelHeightSculptGraphWrapper& SculptGraph, FName Name, float& Value) {}

	UFUNCTION()
	static void SculptSetFloat(FVoxelHeightSculptGraphWrapper& SculptGraph, FName Name, const float& Value, FVoxelHeightSculptGraphWrapper& OutSculptGraph, float& OutValue) {}
};
