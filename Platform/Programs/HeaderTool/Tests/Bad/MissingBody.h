/*
 * A reflected structure with a property but no GENERATED_BODY line.
 */
#pragma once
#include "MissingBody.generated.h"

USTRUCT()
struct FNoBody
{
	UPROPERTY()
	int32 Value = 0;
};
