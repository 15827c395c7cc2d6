#pragma once

#include "CoreTypes.h"
#include "Templates/Function.h"

// Lets voxel modules react to console-variable changes: OnChanged runs each time the engine reports
// that some console variable changed, OnTick on every game-thread tick; both in registration order.
class FVoxelConsoleVariableHelper
{
public:
	static void Register(TFunction<void()> OnChanged, TFunction<void()> OnTick);

	static void CallOnChanged();
	static void CallOnTick();
};
