#pragma once

#include "CoreMinimal.h"
#include "UObject/Interface.h"
#include "VoxelStampComponentInterface.generated.h"

class USceneComponent;

// Gives a stamp the components around the one that holds it: a stamp that follows another
// component (a spline stamp its spline) asks for it by class from its FixupComponents.
UINTERFACE(Abstract)
class UVoxelStampComponentInterface : public UInterface
{
	GENERATED_BODY()
};

class IVoxelStampComponentInterface
{
	GENERATED_BODY()

public:
	// A component of Class near the stamp's own, or null.
	virtual USceneComponent* FindComponent(const UClass* Class) const = 0;
};
