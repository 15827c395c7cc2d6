#pragma once

#include "CoreMinimal.h"
#include "Startup/VoxelDeveloperSettings.h"
#include "VoxelShaderHooksSettings.generated.h"

// Per-user editor settings of the shader hooks; none of its own yet, so the settings page exists
// where users look for it.
UCLASS(Config = EditorPerProjectUserSettings)
class UVoxelShaderHooksSettings : public UVoxelDeveloperSettings
{
	GENERATED_BODY()

public:
	virtual FName GetContainerName() const override;
};
