/*
 * A UPROPERTY inside a structure that has no USTRUCT markup.
 */
#pragma once
#include "PropertyOutside.generated.h"

struct FPlain
{
	UPROPERTY()
	int32 Value = 0;
};
