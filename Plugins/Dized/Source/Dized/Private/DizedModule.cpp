#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"
#include "Modules/ModuleManager.h"

// The world module has nothing to start yet: its kernels need no set-up, and the world runtime,
// stamps and meshing that will start here are still to come.
class FDizedModule : public IModuleInterface
{
};

IMPLEMENT_MODULE(FDizedModule, Dized)
