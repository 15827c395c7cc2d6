#pragma once

#include "CoreTypes.h"

// Thread priorities; the numeric values are fixed (callers pass them by value).
enum EThreadPriority : int32
{
	TPri_Normal,
	TPri_AboveNormal,
	TPri_BelowNormal,
	TPri_Highest,
	TPri_Lowest,
	TPri_SlightlyBelowNormal,
	TPri_TimeCritical,
	TPri_Num,
};
