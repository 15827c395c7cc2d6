#pragma once

#include "CoreMinimal.h"
#include "Messages/VoxelMessage.h"

struct FVoxelNode;
struct FVoxelGraphQuery;
struct FVoxelRuntimePinValue;

// What a function library body knows of its call: the query being evaluated and the node that
// calls it. Library objects and the native call context both derive from it, and the bodies run
// on this base, so either path reaches the same code with the same view of its caller:
//
//     FVoxelVectorBuffer MakeThing(const FVoxelFunctionCallBase& Caller, const FVoxelFloatBuffer& X, const FVoxelFloatBuffer& Y)
//     {
//         int32 Num = 0;
//         if (!Caller.TryGetCommonNum({X.Num(), Y.Num()}, Num))
//         {
//             return Zero;   // the mismatch is reported, naming Caller.Node
//         }
//         ...
//     }
//
// Both pointers are null unless the caller set them; graph evaluation always sets both. Reads
// only: any number of calls may share one base on any threads.
struct VOXELGRAPH_API FVoxelFunctionCallBase
{
	const FVoxelGraphQuery* Query = nullptr;
	const FVoxelNode* Node = nullptr;

	// Reports "{0}: Inputs have different buffer sizes" as an error, {0} the calling node.
	void RaiseBufferSizeError() const;

	// Reports an error whose format begins "{0}: ": {0} is the calling node, Args the arguments
	// after it, already text.
	template <typename... ArgTypes>
	void RaiseError(const TCHAR* Format, const ArgTypes&... Args) const
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, Format, GetNodeArgument(), Args...);
	}
	// The calling node as a message argument ("Unknown node" without one).
	[[nodiscard]] FVoxelMessageArg GetNodeArgument() const;

	// The element count of a result combining buffers of these counts element by element, the
	// counts folded in order: a count of 1 is a constant and fits any other, all other counts
	// must be equal (0 included). A mismatch is reported and leaves OutNum unchanged.
	[[nodiscard]] bool TryGetCommonNum(std::initializer_list<int32> Nums, int32& OutNum) const;
};

// The call context of the native path: built on the stack for one call, with the query and the
// calling node, and handed to the function's native implementation.
struct VOXELGRAPH_API FVoxelFunctionCallContext : public FVoxelFunctionCallBase
{
	FVoxelFunctionCallContext() = default;
	FVoxelFunctionCallContext(const FVoxelNode* InNode, const FVoxelGraphQuery* InQuery)
	{
		Node = InNode;
		Query = InQuery;
	}
};

// A native implementation of a library function: one argument record per reflected parameter
// of the function, in declaration order with the return value last. Input records hold the
// values; output records hold a default value of the parameter's type, whose buffer or
// structure the implementation writes in place. The count is fixed by the function's signature.
using FVoxelNativeFunction = void (*)(const FVoxelFunctionCallContext& Context, FVoxelRuntimePinValue* const* Arguments, int32 NumArguments);
