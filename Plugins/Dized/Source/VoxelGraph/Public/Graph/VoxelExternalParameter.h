#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Objects/VoxelVirtualStruct.h"
#include "VoxelExternalParameter.generated.h"

// Base of parameter values that must know which graph parameter they belong to: when the
// runtime value of a graph parameter is one of these, the parameter's GUID is written into
// ParameterGuid of that value.
USTRUCT()
struct FVoxelExternalParameter : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	FGuid ParameterGuid;
};
