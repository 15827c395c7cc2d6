#pragma once

#include "CoreMinimal.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Nodes/VoxelNode.h"
#include "VoxelComputeNode.generated.h"

// The base of the pointwise nodes whose values a kernel computes: once the node's linked inputs
// are computed, one kernel call runs over all elements, one-element inputs passed as constants.
//
//     static const FVoxelComputeNodeKernelRegistration GRegistration(TEXT("VoxelComputeNode_Add_Float"), &AddKernel);
//
// The kernel is found by the node structure's name when the node becomes a runtime node; a node
// without a registered kernel computes nothing (its outputs take default values). Kernels are
// registered by static initialisers and read without a lock afterwards.

using FVoxelComputeNodeKernel = void (*)(const VoxelKernels::FVoxelInputBuffer* Inputs, void* const* Outputs, int32 Num);

struct VOXELGRAPH_API FVoxelComputeNodeKernelRegistration
{
	FVoxelComputeNodeKernelRegistration(const TCHAR* StructName, FVoxelComputeNodeKernel Kernel);

	// Null when none is registered under the name.
	[[nodiscard]] static FVoxelComputeNodeKernel Find(FName StructName);
};

struct FVoxelGraphQuery;

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelComputeNodeKernel Kernel = nullptr;
	// One per input and output pin, in pin order; filled when the node becomes a runtime node.
	TArray<FVoxelInputPinRef> ComputeInputPinRefs;
	TArray<FVoxelOutputPinRef> ComputeOutputPinRefs;

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void Compute(FVoxelGraphQuery& Query) const override;

	// The per-element statement the kernel computes, pins named in braces ("{ReturnValue} =
	// {A} + {B}"); kernel include files it needs are appended to Includes. Empty here.
	virtual FString GetExpression(TArray<FString>& Includes) const
	{
		return {};
	}

	// The kernel task: the element count of the buffer inputs (a mismatch is reported and
	// writes nothing), then one kernel call whose results go to the output slots.
	void RunKernel(FVoxelGraphQuery& Query, TConstArrayView<const FVoxelRuntimePinValue*> InputValues) const;
};
