/*
 * Registers the module with the default implementation, without startup code of its own.
 */
#include "Modules/ModuleManager.h"

IMPLEMENT_MODULE(FDefaultModuleImpl, PCG)
