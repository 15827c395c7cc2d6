#pragma once

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"
#include "Stamps/Graphs/VoxelVolumeGraphStamp.h"
#include "Stamps/Graphs/VoxelSculptGraphWrappers.h"
#include "VoxelParameterBlueprintLibrary.generated.h"

// Blueprints test, read and write the parameters of the graph behind a graph stamp or a sculpt
// graph, by name. The value pins are wildcards (reflected as int32 placeholders; the thunks read
// the property and memory the caller's frame holds), so a Blueprint connects a value of any type
// a graph pin can hold:
//
//     K2_SetVoxelHeightGraphParameter(Stamp, "Amplitude", 3.0, Unused);   // stored, then Update
//     K2_GetVoxelHeightGraphParameter(Stamp, "Amplitude", Amplitude);     // 3.0
//
// A stamp setter edits the stamp every copy of the reference shares and pushes it to its world
// (FVoxelStampRef::Update); a sculpt setter edits the caller's wrapper in place and also hands it
// back. Failures are reported ("Stamp is not valid", "Failed to get parameter: {0}", "Parameter
// {0} has type {1}, but type {2} was expected", ...) and leave the outputs unchanged; nothing
// happens when no value is connected. The setters never write OutValue. Game thread.
UCLASS()
class UVoxelParameterBlueprintLibrary : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION(BlueprintPure, Category = "Voxel|Parameters")
	static bool HasVoxelHeightGraphParameter(const FVoxelHeightGraphStampRef& Stamp, FName Name);

	UFUNCTION(BlueprintPure, Category = "Voxel|Parameters")
	static bool HasVoxelVolumeGraphParameter(const FVoxelVolumeGraphStampRef& Stamp, FName Name);

	UFUNCTION(BlueprintPure, Category = "Voxel|Parameters")
	static bool HasVoxelHeightSculptGraphParameter(const FVoxelHeightSculptGraphWrapper& SculptGraph, FName Name);

	UFUNCTION(BlueprintPure, Category = "Voxel|Parameters")
	static bool HasVoxelVolumeSculptGraphParameter(const FVoxelVolumeSculptGraphWrapper& SculptGraph, FName Name);

	// Only the thunks run: the placeholders have no native body.
	UFUNCTION(BlueprintPure, CustomThunk, Category = "Voxel|Parameters", meta = (CustomStructureParam = "Value"))
	static void K2_GetVoxelHeightGraphParameter(const FVoxelHeightGraphStampRef& Stamp, FName Name, int32& Value);

	UFUNCTION(BlueprintPure, CustomThunk, Category = "Voxel|Parameters", meta = (CustomStructureParam = "Value"))
	static void K2_GetVoxelVolumeGraphParameter(const FVoxelVolumeGraphStampRef& Stamp, FName Name, int32& Value);

	UFUNCTION(BlueprintPure, CustomThunk, Category = "Voxel|Parameters", meta = (CustomStructureParam = "Value"))
	static void K2_GetVoxelHeightSculptGraphParameter(const FVoxelHeightSculptGraphWrapper& SculptGraph, FName Name, int32& Value);

	UFUNCTION(BlueprintPure, CustomThunk, Category = "Voxel|Parameters", meta = (CustomStructureParam = "Value"))
	static void K2_GetVoxelVolumeSculptGraphParameter(const FVoxelVolumeSculptGraphWrapper& SculptGraph, FName Name, int32& Value);

	UFUNCTION(BlueprintCallable, CustomThunk, Category = "Voxel|Parameters", meta = (CustomStructureParam = "Value,OutValue"))
	static void K2_SetVoxelHeightGraphParameter(const FVoxelHeightGraphStampRef& Stamp, FName Name, const int32& Value, int32& OutValue);

	UFUNCTION(BlueprintCallable, CustomThunk, Category = "Voxel|Parameters", meta = (CustomStructureParam = "Value,OutValue"))
	static void K2_SetVoxelVolumeGraphParameter(const FVoxelVolumeGraphStampRef& Stamp, FName Name, const int32& Value, int32& OutValue);

	UFUNCTION(BlueprintCallable, CustomThunk, Category = "Voxel|Parameters", meta = (CustomStructureParam = "Value,OutValue"))
	static void K2_SetVoxelHeightSculptGraphParameter(UPARAM(ref) FVoxelHeightSculptGraphWrapper& SculptGraph, FName Name, const int32& Value, FVoxelHeightSculptGraphWrapper& OutSculptGraph, int32& OutValue);

	UFUNCTION(BlueprintCallable, CustomThunk, Category = "Voxel|Parameters", meta = (CustomStructureParam = "Value,OutValue"))
	static void K2_SetVoxelVolumeSculptGraphParameter(UPARAM(ref) FVoxelVolumeSculptGraphWrapper& SculptGraph, FName Name, const int32& Value, FVoxelVolumeSculptGraphWrapper& OutSculptGraph, int32& OutValue);

	// What the thunks do once the wildcards are read; a null Property means no value was
	// connected. Graph and Overrides are the wrapper's, of either sculpt kind.
	static void GetStampParameter(const FVoxelStampRef& Stamp, FName Name, const FProperty* Property, void* Memory);
	static void SetStampParameter(const FVoxelStampRef& Stamp, FName Name, const FProperty* Property, const void* Memory);
	static bool HasSculptGraphParameter(const UVoxelGraph* Graph, FName Name);
	static void GetSculptGraphParameter(const UVoxelGraph* Graph, const FVoxelParameterOverrides& Overrides, FName Name, const FProperty* Property, void* Memory);
	static void SetSculptGraphParameter(const UVoxelGraph* Graph, FVoxelParameterOverrides& Overrides, FName Name, const FProperty* Property, const void* Memory);
};
