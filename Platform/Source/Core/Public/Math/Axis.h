/*
 * Names the coordinate axes, with None as 0, so X, Y and Z are 1 to 3, not zero-based indices.
 */
#pragma once

#include "CoreTypes.h"

namespace EAxis
{
	enum Type : int32
	{
		None,
		X,
		Y,
		Z,
	};
}
