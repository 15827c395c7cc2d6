#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"
#include "Modules/ModuleManager.h"

class FVoxelCoreModule : public IModuleInterface
{
};

IMPLEMENT_MODULE(FVoxelCoreModule, VoxelCore)
