/*
 * Gives Blueprint graphs typed access to height stamps through FVoxelHeightStampRef, one property
 * per getter and setter. A graph usually starts from a made or cast reference, then passes it
 * through the setters, whose OutStamp output lets calls be chained.
 */
#pragma once

#include "CoreMinimal.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelStampBlueprintFunctionLibrary.h"
#include "VoxelHeightStamp_K2.generated.h"

// Blueprint access to the properties of height stamps (Stamps/VoxelHeightStamp.h): cast, break and
// set through a stamp reference. Game thread.
UCLASS()
class UVoxelHeightStamp_K2 : public UVoxelStampBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// Callable because a pure function must have an output and this one has none; values are read
	// through the getters.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height")
	static void Break(const FVoxelHeightStampRef& Stamp);

	// A reference sharing Stamp's holder when it holds a height stamp; else an empty one.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height")
	static FVoxelHeightStampRef CastToHeightStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result);

	// The output array belongs to the caller, so changing it leaves the stamp alone until it is
	// passed to SetAdditionalLayers.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height")
	static void GetAdditionalLayers(const FVoxelHeightStampRef& Stamp, TArray<UVoxelHeightLayer*>& AdditionalLayers);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height")
	static void GetBlendMode(const FVoxelHeightStampRef& Stamp, EVoxelHeightBlendMode& BlendMode);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height")
	static void GetHeightPaddingMultiplier(const FVoxelHeightStampRef& Stamp, float& HeightPaddingMultiplier);

	// Layer may be null, since SetLayer accepts null.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height")
	static void GetLayer(const FVoxelHeightStampRef& Stamp, UVoxelHeightLayer*& Layer);

	// Takes no property values, so they are set afterwards. As a pure node it runs again for each
	// executed node that reads it; store the result in a variable before calling several setters
	// on it.
	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height")
	static void Make(FVoxelHeightStampRef& Stamp);

	UFUNCTION(BlueprintPure, Category = "Voxel|Stamp|Height")
	static void MakeCopy(const FVoxelHeightStampRef& Stamp, FVoxelHeightStampRef& Copy);

	// Takes a whole list, so adding one layer means reading the current array, appending to it and
	// passing it back.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height")
	static void SetAdditionalLayers(const FVoxelHeightStampRef& Stamp, FVoxelHeightStampRef& OutStamp, const TArray<UVoxelHeightLayer*>& AdditionalLayers);

	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height")
	static void SetBlendMode(const FVoxelHeightStampRef& Stamp, FVoxelHeightStampRef& OutStamp, EVoxelHeightBlendMode BlendMode);

	// A factor, not a distance; a default-constructed stamp has 0.1.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height")
	static void SetHeightPaddingMultiplier(const FVoxelHeightStampRef& Stamp, FVoxelHeightStampRef& OutStamp, float HeightPaddingMultiplier);

	// A null layer is accepted.
	UFUNCTION(BlueprintCallable, Category = "Voxel|Stamp|Height")
	static void SetLayer(const FVoxelHeightStampRef& Stamp, FVoxelHeightStampRef& OutStamp, UVoxelHeightLayer* Layer);
};
