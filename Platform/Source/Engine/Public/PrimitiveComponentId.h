#pragma once

#include "CoreTypes.h"

// Names a primitive component to the renderer for as long as the component lives; 0 names none.
struct FPrimitiveComponentId
{
	uint32 PrimIDValue = 0;

	bool IsValid() const
	{
		return PrimIDValue > 0;
	}
	bool operator==(const FPrimitiveComponentId& Other) const
	{
		return PrimIDValue == Other.PrimIDValue;
	}
};
