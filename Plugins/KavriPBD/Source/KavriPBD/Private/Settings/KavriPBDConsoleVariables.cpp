/*
 * Defines the console variables that switch the solver and its parts and override its level of
 * detail and fluid rendering.
 */
#include "Settings/KavriPBDConsoleVariables.h"

TAutoConsoleVariable<int32> CVarKavriPBDEnable(TEXT("kavri.pbd.Enable"), 1,
	TEXT("Enable the Kavri PBD solver (0 off, 1 on). Combined with the project setting."));
TAutoConsoleVariable<int32> CVarKavriPBDDebug(TEXT("kavri.pbd.Debug"), 0,
	TEXT("Debug draw PBD particles (0 off, 1 fluid, 2 flesh, 3 both). Enables a GPU readback."));
TAutoConsoleVariable<int32> CVarKavriPBDFluid(TEXT("kavri.pbd.Fluid"), 1, TEXT("Enable the fluid solve."));
TAutoConsoleVariable<int32> CVarKavriPBDFlesh(TEXT("kavri.pbd.Flesh"), 1, TEXT("Enable the flesh solve."));
// No override is -1, since 0 is a tier itself.
TAutoConsoleVariable<int32> CVarKavriPBDForceLOD(TEXT("kavri.pbd.ForceLOD"), -1,
	TEXT("Force every character to this LOD tier (-1 automatic, 0..3)."));
// Here too 0 is taken: it turns the rendering off even where the project setting has it on.
TAutoConsoleVariable<int32> CVarKavriPBDScreenSpaceFluid(TEXT("kavri.pbd.ScreenSpaceFluid"), -1,
	TEXT("Screen-space fluid rendering (-1 use project setting, 0 off, 1 on)."));
