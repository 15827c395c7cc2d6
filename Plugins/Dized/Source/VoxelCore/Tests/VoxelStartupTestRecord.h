#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"

// What the test start-up functions recorded, in the order they ran.
TArray<FString>& GetVoxelStartupTestRecord();
