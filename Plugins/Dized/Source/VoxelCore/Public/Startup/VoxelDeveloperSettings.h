#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "VoxelDeveloperSettings.generated.h"

// Base of the voxel settings classes, listed under "Plugins" in the project settings. When the
// default object of a subclass is made it applies the console variables that the engine ini
// lists under the section named by the class path ("[/Script/Module.Class]"), with the system
// settings priority. Game thread.
UCLASS(Abstract)
class UVoxelDeveloperSettings : public UDeveloperSettings
{
	GENERATED_BODY()

public:
	UVoxelDeveloperSettings(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	virtual FName GetContainerName() const override;
	virtual void PostInitProperties() override;
};
