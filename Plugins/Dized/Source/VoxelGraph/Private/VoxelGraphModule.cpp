#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"
#include "Modules/ModuleManager.h"

// The graph module has nothing to start yet: its kernels need no set-up.
class FVoxelGraphModule : public IModuleInterface
{
};

IMPLEMENT_MODULE(FVoxelGraphModule, VoxelGraph)
