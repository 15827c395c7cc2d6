#pragma once

#include "CoreMinimal.h"
#include "UObject/StructOpsTypeTraits.h"
#include "Objects/VoxelObjectPtr.h"
#include "VoxelRuntimeObject.generated.h"

// An engine object as graphs carry it: a weak reference that any thread may copy and that
// resolves to null once the object is gone. Default: no object.
USTRUCT()
struct FVoxelRuntimeObject
{
	GENERATED_BODY()

	FVoxelObjectPtr Object;
};

template <>
struct TStructOpsTypeTraits<FVoxelRuntimeObject> : public TStructOpsTypeTraitsBase2<FVoxelRuntimeObject>
{
	enum
	{
		WithZeroConstructor = true,
		WithNoDestructor = true,
	};
};
