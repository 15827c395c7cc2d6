#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionCallContext.h"

class UClass;
class UFunction;

// Binds a library function to its native implementation, by the library's class and the
// function's name. Registrations are static records made before the engine runs and kept for
// the process:
//
//     static const FVoxelNativeFunctionRegistration GRegistration(&UMyFunctionLibrary::StaticClass, TEXT("Twice"), &Twice_Native);
//     const FVoxelNativeFunction Native = FVoxelNativeFunctionRegistration::FindImplementation(Function);   // null without one
//
// Registrations queue up unresolved; the first lookup resolves them all (the class getter, then
// the function of that name on the class or its super classes) and later lookups resolve only
// those made since, so lookups made once pending registrations are resolved search no class
// and no name. A record whose class or function is not found is dropped silently; of two for
// one function the one resolved first stays. Lookups may run on any threads at once: the
// pending records are resolved under a lock, and the map they go to is read without one.
struct VOXELGRAPH_API FVoxelNativeFunctionRegistration
{
	using FGetClass = UClass* (*)();

	FGetClass GetClass = nullptr;
	const TCHAR* FunctionName = nullptr;
	FVoxelNativeFunction Implementation = nullptr;
	// The registration made before this one, while both are pending.
	FVoxelNativeFunctionRegistration* Next = nullptr;

	FVoxelNativeFunctionRegistration(FGetClass InGetClass, const TCHAR* InFunctionName, FVoxelNativeFunction InImplementation);
	FVoxelNativeFunctionRegistration(const FVoxelNativeFunctionRegistration&) = delete;
	FVoxelNativeFunctionRegistration& operator=(const FVoxelNativeFunctionRegistration&) = delete;

	// Null for a function without a registration.
	[[nodiscard]] static FVoxelNativeFunction FindImplementation(const UFunction* Function);
};
