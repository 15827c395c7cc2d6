#pragma once

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "PinValues/VoxelPinValue.h"
#include "VoxelPinValueBlueprintLibrary.generated.h"

// Pin values for Blueprints: a wildcard of any pin type in, a pin value out, and back.
//
//     Value = MakeVoxelPinValue(Speed);                     // a Float pin value
//     BreakVoxelPinValue(Value, bIsValid, OutDistance);      // into a double: bIsValid true
//
// Value and OutValue are reflected as an int32 placeholder; the thunks read the property and
// address the caller's frame holds for them. Failures are reported through FVoxelMessage
// ("Invalid value", or "Requested {0} type with {1} type value") and leave the outputs as they
// were: an empty pin value, or bIsValid false with OutValue untouched. Game thread.
UCLASS()
class VOXELGRAPH_API UVoxelPinValueBlueprintLibrary : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// Only the thunks run: the placeholders have no native body.
	UFUNCTION(BlueprintPure, CustomThunk, meta = (CustomStructureParam = "Value"))
	static FVoxelPinValue K2_MakeVoxelPinValue(const int32& Value);

	UFUNCTION(BlueprintPure, CustomThunk, meta = (CustomStructureParam = "OutValue"))
	static void K2_BreakVoxelPinValue(const FVoxelPinValue& Value, bool& bIsValid, int32& OutValue);

	// What the thunks do once the wildcard is read; Property is null when it did not resolve.
	static FVoxelPinValue MakeVoxelPinValue(const FProperty* Property, const void* Memory);
	static bool BreakVoxelPinValue(const FVoxelPinValue& Value, const FProperty* Property, void* Memory);
};
