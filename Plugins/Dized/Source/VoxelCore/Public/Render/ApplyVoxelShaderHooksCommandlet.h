#pragma once

#include "CoreMinimal.h"
#include "Commandlets/Commandlet.h"
#include "ApplyVoxelShaderHooksCommandlet.generated.h"

// Applies the voxel shader hooks from the command line, for build machines that patch shaders
// without opening the editor; runs the engine's default commandlet.
UCLASS(Transient)
class UApplyVoxelShaderHooksCommandlet : public UCommandlet
{
	GENERATED_BODY()
};
