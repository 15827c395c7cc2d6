#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionCallContext.h"

class UFunction;

// What a function-call node keeps of the library function it calls: the function and its
// native implementation, looked up once. Calls go straight to the implementation; a function
// without one does nothing (the node's outputs keep what they held). Read only once made:
// calls may run on any threads.
//
//     const FVoxelUFunctionCache Cache(Function);
//     Cache.Call(Node, Query, Arguments, NumArguments);
struct VOXELGRAPH_API FVoxelUFunctionCache
{
	const UFunction* Function = nullptr;
	FVoxelNativeFunction Implementation = nullptr;

	explicit FVoxelUFunctionCache(const UFunction* Function);

	void Call(const FVoxelNode& Node, const FVoxelGraphQuery& Query, FVoxelRuntimePinValue* const* Arguments, int32 NumArguments) const;
};
