#pragma once
#include "Unterminated.generated.h"

USTRUCT()
struct FBroken
{
	GENERATED_BODY()

	UPROPERTY(meta = (DisplayName = "x")
	int32 Value = 0;
};
