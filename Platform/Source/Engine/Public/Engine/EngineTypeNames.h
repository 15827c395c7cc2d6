#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"

// The engine's display names of world types and net modes, as diagnostics print them:
//
//     const FString Where = FString(LexToString(World->WorldType)) + TEXT(" ") + ToString(World->GetNetMode());
//
// A value outside the enumeration gives "Unknown".
const TCHAR* LexToString(EWorldType::Type Type);
FString ToString(ENetMode NetMode);
