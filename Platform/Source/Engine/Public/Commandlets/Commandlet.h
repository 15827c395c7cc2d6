#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Commandlet.generated.h"

// A command-line task run instead of the game loop.
UCLASS(Abstract, Transient)
class UCommandlet : public UObject
{
	GENERATED_BODY()

public:
	// The process exit code.
	virtual int32 Main(const FString& Params)
	{
		return 0;
	}
};
