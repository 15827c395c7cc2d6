#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"
#include "Modules/ModuleManager.h"

// The game module starts nothing of its own: its settings are read from the class default
// objects at every use and its console variable registers itself.
class FKavriModule : public IModuleInterface
{
};

IMPLEMENT_PRIMARY_GAME_MODULE(FKavriModule, Kavri, "Kavri")
