#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

// The "kavri.pbd." console variables, made at static initialisation and read on the game thread
// every tick (CVarKavriPBDDebug.GetValueOnGameThread()).
extern TAutoConsoleVariable<int32> CVarKavriPBDEnable;
extern TAutoConsoleVariable<int32> CVarKavriPBDDebug;
extern TAutoConsoleVariable<int32> CVarKavriPBDFluid;
extern TAutoConsoleVariable<int32> CVarKavriPBDFlesh;
extern TAutoConsoleVariable<int32> CVarKavriPBDForceLOD;
extern TAutoConsoleVariable<int32> CVarKavriPBDScreenSpaceFluid;
