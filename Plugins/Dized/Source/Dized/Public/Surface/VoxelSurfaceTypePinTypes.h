#pragma once

#include "CoreMinimal.h"
#include "PinTypes/VoxelObjectPinType.h"
#include "UObject/ObjectPtr.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "VoxelSurfaceTypePinTypes.generated.h"

class UVoxelSurfaceTypeInterface;

// Let a surface type or blend pin be edited as a surface-type asset. An asset becomes its
// surface type (registered on first use), or the single full layer of it for a blend; a blend
// shows as the asset of its top layer. Anything not a surface-type asset gives the default.
USTRUCT()
struct FVoxelSurfaceTypePinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override;
	UScriptStruct* GetStruct() const override;
	FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const override;
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};

USTRUCT()
struct FVoxelSurfaceTypeBlendPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override;
	UScriptStruct* GetStruct() const override;
	FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const override;
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};

// A surface-type asset picked in the editor or by Blueprint.
USTRUCT(BlueprintType)
struct FVoxelSurfaceTypePicker
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Default")
	TObjectPtr<UVoxelSurfaceTypeInterface> SurfaceType = nullptr;
};
