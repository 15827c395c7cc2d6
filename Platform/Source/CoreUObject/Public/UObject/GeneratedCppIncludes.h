#pragma once

// Everything the header tool's generated sources use.
#include "CoreMinimal.h"
#include "UObject/Class.h"
#include "UObject/CppStructOps.h"
#include "UObject/Interface.h"
#include "UObject/NoExportTypes.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilders.h"
#include "UObject/Stack.h"
#include "UObject/UnrealType.h"
