#pragma once

#include "CoreMinimal.h"
#include "Subsystems/Subsystem.h"
#include "EngineSubsystem.generated.h"

// A subsystem made once, when the engine starts.
UCLASS(Abstract)
class UEngineSubsystem : public USubsystem
{
	GENERATED_BODY()
};
