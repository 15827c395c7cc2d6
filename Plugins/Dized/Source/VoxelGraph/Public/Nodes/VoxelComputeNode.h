#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Nodes/VoxelNode.h"
#include "VoxelComputeNode.generated.h"

// The base of the pointwise nodes whose values a kernel computes: once the node's linked inputs
// are computed, one kernel call runs over all elements, one-element inputs passed as constants.
// A concrete node declares its pins in operand order, outputs last, and states what its kernel
// computes per element:
//
//     USTRUCT()
//     struct FVoxelComputeNode_Less_Float : public FVoxelComputeNode
//     {
//         GENERATED_VIRTUAL_STRUCT_BODY()
//         VOXEL_PIN_NAMES(FVoxelComputeNode_Less_Float, A, B, ReturnValue)
//
//         FVoxelInputPinRef APin = DeclarePromotableInputPin<float>(APin, APinName);
//         FVoxelInputPinRef BPin = DeclarePromotableInputPin<float>(BPin, BPinName);
//         FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);
//
//         virtual FString GetExpression(TArray<FString>& Includes) const override { return TEXT("{ReturnValue} = {A} < {B}"); }
//     };
//
// The kernel is found in GVoxelComputeNodeKernels by the node structure's name ("VoxelComputeNode_Less_Float")
// when the node becomes a runtime node; a node without a registered kernel computes nothing (its
// outputs take default values). The program's kernels are registered by start-up phase 0;
// FVoxelComputeNodeKernelRegistration adds one at static initialisation. The registry is read
// without a lock once start-up is over.

using FVoxelComputeNodeKernel = void (*)(const VoxelKernels::FVoxelInputBuffer* Inputs, void* const* Outputs, int32 Num);
using FVoxelComputeNodeKernelMap = TVoxelHashMap<FName, FVoxelComputeNodeKernel>;

// Structure name to kernel; the first registration of a name stays.
extern VOXELGRAPH_API FVoxelComputeNodeKernelMap& GVoxelComputeNodeKernels;

// Read by nothing: kept so that configurations setting it stay valid.
extern VOXELGRAPH_API bool GVoxelDisableReconstructOnError;

struct VOXELGRAPH_API FVoxelComputeNodeKernelRegistration
{
	// Safe from static initialisers. A name already registered keeps its kernel.
	FVoxelComputeNodeKernelRegistration(const TCHAR* StructName, FVoxelComputeNodeKernel Kernel);

	static void Add(FName StructName, FVoxelComputeNodeKernel Kernel);
	// Null when none is registered under the name.
	[[nodiscard]] static FVoxelComputeNodeKernel Find(FName StructName);
};

struct FVoxelGraphQuery;

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual bool IsPureNode() const override
	{
		return true;
	}

	FVoxelComputeNodeKernel Kernel = nullptr;
	// One per input and output pin, in pin order; filled when the node becomes a runtime node.
	TArray<FVoxelInputPinRef> ComputeInputPinRefs;
	TArray<FVoxelOutputPinRef> ComputeOutputPinRefs;

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void Compute(FVoxelGraphQuery& Query) const override;

	// What the kernel computes for one element, pins named in braces ("{ReturnValue} = {A} + {B}");
	// Includes receives the kernel include files the text needs. Data only: nothing evaluates it.
	virtual FString GetExpression(TArray<FString>& Includes) const
	{
		return {};
	}

	// The kernel task: the element count of the buffer inputs (a mismatch, in a struct buffer's
	// members too, is reported and writes nothing), then one kernel call whose results go to the
	// output slots.
	void RunKernel(FVoxelGraphQuery& Query, TConstArrayView<const FVoxelRuntimePinValue*> InputValues) const;

protected:
	// An operand or result pin of element type T: uniform or buffer as the node is linked.
	template <typename T>
	FVoxelInputPinRef DeclarePromotableInputPin(const FVoxelInputPinRef& Member, const FName Name)
	{
		return DeclareInputPin(Member, FVoxelPinType::Make<T>(), Name, EVoxelPinMetadataFlags::None, EVoxelPinFlags::Promotable);
	}
	template <typename T>
	FVoxelOutputPinRef DeclarePromotableOutputPin(const FVoxelOutputPinRef& Member, const FName Name)
	{
		return DeclareOutputPin(Member, FVoxelPinType::Make<T>(), Name, EVoxelPinMetadataFlags::None, EVoxelPinFlags::Promotable);
	}
};
