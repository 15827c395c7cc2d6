/*
 * Looks up a function's native implementation once, at construction, and sends each call through
 * the stored pointer.
 */
#include "FunctionLibraries/VoxelUFunctionCache.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"

FVoxelUFunctionCache::FVoxelUFunctionCache(const UFunction* InFunction)
	: Function(InFunction)
	, Implementation(FVoxelNativeFunctionRegistration::FindImplementation(InFunction))
{
}

void FVoxelUFunctionCache::Call(const FVoxelNode& Node, const FVoxelGraphQuery& Query, FVoxelRuntimePinValue* const* Arguments, const int32 NumArguments) const
{
	// Without an implementation the call leaves Arguments as they were.
	if (!Implementation)
	{
		return;
	}
	Implementation(FVoxelFunctionCallContext(&Node, &Query), Arguments, NumArguments);
}
