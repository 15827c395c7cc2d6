#pragma once

#include "CoreTypes.h"

namespace EAxis
{
	enum Type
	{
		None,
		X,
		Y,
		Z,
	};
}
