/*
 * One UPROPERTY followed by a declaration of two members at once.
 */
#pragma once
#include "MultipleDeclarators.generated.h"

USTRUCT()
struct FTwo
{
	GENERATED_BODY()

	UPROPERTY()
	int32 A, B;
};
