/*
 * A misspelled property specifier, which ApplyPropertySpecifiers reports as unknown.
 */
#pragma once
#include "UnknownSpecifier.generated.h"

USTRUCT()
struct FBad
{
	GENERATED_BODY()

	UPROPERTY(EditAnywher)
	int32 Value = 0;
};
