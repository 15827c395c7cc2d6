#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/Class.h"
#include "Objects/VoxelObjectPtr.h"
#include "Objects/VoxelInstancedStruct.h"
#include "Containers/Map.h"
#include "VoxelObjectPinType.generated.h"

// Maps an engine asset class to the small value structure that carries a reference to such
// an asset while graphs run. Each mapping is a structure derived from this one:
//
//     USTRUCT()
//     struct FMyMeshPinType : public FVoxelObjectPinType
//     {
//         GENERATED_BODY()
//         UClass* GetAllowedClass() const override { return UStaticMesh::StaticClass(); }
//         UScriptStruct* GetStruct() const override { return FMyMeshRef::StaticStruct(); }
//     };
//
// The registry lists every such structure once, on first use, and is never rebuilt: their
// structures must be loaded before the first lookup. After that it is read without locking,
// from any thread. Of two pin types with one value structure the first listed is kept.
USTRUCT()
struct FVoxelObjectPinType
{
	GENERATED_BODY()

	FVoxelObjectPinType() = default;
	FVoxelObjectPinType(const FVoxelObjectPinType&) = default;
	FVoxelObjectPinType& operator=(const FVoxelObjectPinType&) = default;
	virtual ~FVoxelObjectPinType() = default;

	virtual UClass* GetAllowedClass() const { return nullptr; }
	virtual UScriptStruct* GetStruct() const { return nullptr; }
	virtual TArray<UClass*> GetAllowedClasses() const;
	// Empty when Struct is not GetStruct().
	virtual FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const { return {}; }
	// A default GetStruct() value, filled from Object when it is of the allowed class.
	virtual FVoxelInstancedStruct MakeStructValue(const UObject* Object) const;

	// Adds a pin type made at run time (one per class of a family of asset classes, say), as the
	// listing above would. Game thread, at module start-up, before any graph reads the registry.
	static void RegisterPinType(const TSharedRef<const FVoxelObjectPinType>& PinType);

	static const TMap<const UScriptStruct*, TSharedRef<const FVoxelObjectPinType>>& GetStructToPinType();
	static const TMap<const UClass*, TArray<TSharedRef<const FVoxelObjectPinType>>>& GetClassToPinTypes();
};
