/*
 * Runs compute nodes on the CPU by matching each node's structure name to a kernel function and
 * feeding it raw arrays. Start-up registrants fill one shared map; Initialize looks the kernel up
 * and binds the pin references; Compute queues the upstream work, then a task that collects the
 * input values for RunKernel. RunKernel settles a common element count, calls the kernel and
 * writes the results to the query's value slots. Registration has to come before Initialize, as a
 * node without a kernel computes nothing.
 */
#include "Nodes/VoxelComputeNode.h"
#include "Buffers/VoxelBuffer.h"
#include "Buffers/VoxelBufferStruct.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "HAL/IConsoleManager.h"
#include "Kernels/VoxelComputeNodeArithmeticKernels.h"
#include "Kernels/VoxelComputeNodeClampKernels.h"
#include "Kernels/VoxelComputeNodeComparisonKernels.h"
#include "Kernels/VoxelComputeNodeInterpolateKernels.h"
#include "Kernels/VoxelComputeNodeLerpKernels.h"
#include "Kernels/VoxelComputeNodeLogicKernels.h"
#include "Kernels/VoxelComputeNodeMiscellaneousKernels.h"
#include "Kernels/VoxelComputeNodeNearlyEqualKernels.h"
#include "Kernels/VoxelComputeNodeNoiseKernels.h"
#include "Kernels/VoxelComputeNodeRandomKernels.h"
#include "Kernels/VoxelComputeNodeRoundingKernels.h"
#include "Kernels/VoxelComputeNodeTrigonometryKernels.h"
#include "Kernels/VoxelComputeNodeVectorKernels.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Startup/VoxelStartupFunctions.h"

namespace
{
	// Made on first use: registrations of other files may run before this file's globals.
	FVoxelComputeNodeKernelMap& GetKernelMap()
	{
		static FVoxelComputeNodeKernelMap Kernels;
		return Kernels;
	}

	// The terminal buffers of Buffer in layout order: itself, or a struct buffer's members.
	template <typename LambdaType>
	void ForeachTerminalBuffer(const FVoxelBuffer& Buffer, LambdaType&& Lambda)
	{
		// A buffer has to be one of the two kinds: anything that is not a struct buffer must pass
		// the check below before the cast to a terminal buffer.
		if (Buffer.GetStruct()->IsChildOf(FVoxelBufferStruct::StaticStruct()))
		{
			const FVoxelBufferStruct& Struct = static_cast<const FVoxelBufferStruct&>(Buffer);
			for (int32 Index = 0; Index < Struct.NumTerminalBuffers(); Index++)
			{
				Lambda(Struct.GetTerminalBuffer(Index));
			}
			return;
		}
		check(Buffer.GetStruct()->IsChildOf(FVoxelTerminalBuffer::StaticStruct()));
		Lambda(static_cast<const FVoxelTerminalBuffer&>(Buffer));
	}

	FAutoConsoleVariableRef CVarVoxelDisableReconstructOnError(
		TEXT("voxel.graphs.DisableReconstructOnError"),
		GVoxelDisableReconstructOnError,
		TEXT("Disable reconstructing voxel graph nodes when graph fails to compile"));
}

// Bound only when this file's globals are initialized, so the functions here call GetKernelMap()
// instead and work before that.
FVoxelComputeNodeKernelMap& GVoxelComputeNodeKernels = GetKernelMap();
// Constant-initialized, so it already holds false when the console variable above binds to it,
// although it is defined later.
bool GVoxelDisableReconstructOnError = false;

// One phase-0 start-up function per kernel of the lists: the kernel "VoxelNode_<Key>" under its
// structure name <Key>.
#define VOXEL_REGISTER_COMPUTE_NODE_KERNEL(ReturnType, Name, Parameters, Arguments) \
	static const FVoxelStartupFunctionRegistrant GVoxelRegister_##Name(0, [] \
	{ \
		FVoxelComputeNodeKernelRegistration::Add(FName(&#Name[sizeof("VoxelNode_") - 1]), &Name); \
	});

// In the macro, sizeof("VoxelNode_") is 11 with the terminator, so the index 10 skips just the
// prefix and VoxelNode_X is stored as X. X has to equal the struct's reflected name, which has no
// leading F, or Initialize will not find it.
VOXEL_KERNEL_LIST_VoxelComputeNodeArithmetic(VOXEL_REGISTER_COMPUTE_NODE_KERNEL)
VOXEL_KERNEL_LIST_VoxelComputeNodeClamp(VOXEL_REGISTER_COMPUTE_NODE_KERNEL)
VOXEL_KERNEL_LIST_VoxelComputeNodeComparison(VOXEL_REGISTER_COMPUTE_NODE_KERNEL)
VOXEL_KERNEL_LIST_VoxelComputeNodeInterpolate(VOXEL_REGISTER_COMPUTE_NODE_KERNEL)
VOXEL_KERNEL_LIST_VoxelComputeNodeLerp(VOXEL_REGISTER_COMPUTE_NODE_KERNEL)
VOXEL_KERNEL_LIST_VoxelComputeNodeLogic(VOXEL_REGISTER_COMPUTE_NODE_KERNEL)
VOXEL_KERNEL_LIST_VoxelComputeNodeMiscellaneous(VOXEL_REGISTER_COMPUTE_NODE_KERNEL)
VOXEL_KERNEL_LIST_VoxelComputeNodeNearlyEqual(VOXEL_REGISTER_COMPUTE_NODE_KERNEL)
VOXEL_KERNEL_LIST_VoxelComputeNodeNoise(VOXEL_REGISTER_COMPUTE_NODE_KERNEL)
VOXEL_KERNEL_LIST_VoxelComputeNodeRandom(VOXEL_REGISTER_COMPUTE_NODE_KERNEL)
VOXEL_KERNEL_LIST_VoxelComputeNodeRounding(VOXEL_REGISTER_COMPUTE_NODE_KERNEL)
VOXEL_KERNEL_LIST_VoxelComputeNodeTrigonometry(VOXEL_REGISTER_COMPUTE_NODE_KERNEL)
VOXEL_KERNEL_LIST_VoxelComputeNodeVector(VOXEL_REGISTER_COMPUTE_NODE_KERNEL)

#undef VOXEL_REGISTER_COMPUTE_NODE_KERNEL

FVoxelComputeNodeKernelRegistration::FVoxelComputeNodeKernelRegistration(const TCHAR* StructName, const FVoxelComputeNodeKernel Kernel)
{
	Add(FName(StructName), Kernel);
}

// The first kernel registered under a name stays: a later one is ignored, which also keeps
// Add_CheckNew from meeting an existing key.
void FVoxelComputeNodeKernelRegistration::Add(const FName StructName, const FVoxelComputeNodeKernel Kernel)
{
	FVoxelComputeNodeKernelMap& Kernels = GetKernelMap();
	if (!Kernels.Find(StructName))
	{
		Kernels.Add_CheckNew(StructName, Kernel);
	}
}

FVoxelComputeNodeKernel FVoxelComputeNodeKernelRegistration::Find(const FName StructName)
{
	const FVoxelComputeNodeKernel* Kernel = GetKernelMap().Find(StructName);
	return Kernel ? *Kernel : nullptr;
}

// Binds the kernel and one reference per pin. Kernel stays null when no kernel has the struct's
// name, and Compute tests for that.
void FVoxelComputeNode::Initialize(FVoxelPinRefInitializer& Initializer)
{
	Kernel = FVoxelComputeNodeKernelRegistration::Find(FName(GetStruct()->GetName()));

	// The arrays below are the node's only references: member references a class may declare
	// are left unbound.
	Initializer.Reset();

	// Counted first so that both arrays can reserve their full size before the first reference is
	// handed out.
	int32 NumInputs = 0;
	int32 NumOutputs = 0;
	for (const auto& It : GetNameToPin())
	{
		(It.Value->bIsInput ? NumInputs : NumOutputs)++;
	}
	// The initializer keeps pointers to the references: no reallocation past this point.
	ComputeInputPinRefs.Reset(NumInputs);
	ComputeOutputPinRefs.Reset(NumOutputs);
	// Both arrays follow the pin map's order, and RunKernel passes buffers in array order.
	// Reordering a node's pins therefore changes which kernel argument each one feeds.
	for (const auto& It : GetNameToPin())
	{
		if (It.Value->bIsInput)
		{
			FVoxelInputPinRef& PinRef = ComputeInputPinRefs.Emplace_GetRef();
			PinRef.Name = It.Value->Name;
			Initializer.InitializeInputPinRef(PinRef);
		}
		else
		{
			FVoxelOutputPinRef& PinRef = ComputeOutputPinRefs.Emplace_GetRef();
			PinRef.Name = It.Value->Name;
			Initializer.InitializeOutputPinRef(PinRef);
		}
	}
}

// Works in two steps: upstream nodes are queued first, and the task queued after them reads their
// values. The task captures the node and the query by address, so both have to outlive it.
void FVoxelComputeNode::Compute(FVoxelGraphQuery& Query) const
{
	if (!Kernel)
	{
		return;
	}
	for (const FVoxelInputPinRef& PinRef : ComputeInputPinRefs)
	{
		if (PinRef.NeedsCompute(Query))
		{
			PinRef.QueueComputeUpstream(Query);
		}
	}
	Query.Context.QueueTask([this, &Query]
	{
		TArray<const FVoxelRuntimePinValue*, TInlineAllocator<16>> InputValues;
		for (const FVoxelInputPinRef& PinRef : ComputeInputPinRefs)
		{
			InputValues.Add(&PinRef.GetValue(Query));
		}
		RunKernel(Query, InputValues);
	});
}

// Sizes the inputs, wraps plain values as one-element buffers, allocates the outputs, flattens
// everything to raw pointers, calls the kernel and stores the results.
void FVoxelComputeNode::RunKernel(FVoxelGraphQuery& Query, const TConstArrayView<const FVoxelRuntimePinValue*> InputValues) const
{
	// Over every terminal member: a struct buffer's members need not agree, and the kernel
	// reads Num elements of each member that is not a constant.
	int32 Num = 1;
	bool bSizesMatch = true;
	for (const FVoxelRuntimePinValue* Value : InputValues)
	{
		const FVoxelBuffer* Buffer = Value->GetBuffer();
		if (!Buffer)
		{
			continue;
		}
		ForeachTerminalBuffer(*Buffer, [&](const FVoxelTerminalBuffer& Terminal)
		{
			const int32 BufferNum = Terminal.Num();
			// A count of 1 fits any other. Sizes 1, 8, 1, 8 give Num = 8; sizes 8, 4 are a
			// mismatch; sizes 1, 0 give 0, which a further 1 leaves alone.
			if (Num == 1)
			{
				Num = BufferNum;
			}
			else if (BufferNum != 1 && BufferNum != Num)
			{
				bSizesMatch = false;
			}
		});
	}
	if (!bSizesMatch)
	{
		RaiseBufferSizeError();
		return;
	}

	// With no elements the kernel is not called, but linked outputs still receive an empty value
	// so that readers do not find a stale slot.
	if (Num == 0)
	{
		for (const FVoxelOutputPinRef& PinRef : ComputeOutputPinRefs)
		{
			if (PinRef.ValueSlotIndex == -1)
			{
				continue;
			}
			FVoxelRuntimePinValue Empty = FVoxelRuntimePinValue::Make(MoveTemp(*FVoxelBuffer::MakeEmpty(PinRef.Type.GetInnerType())));
			Empty.SetType(PinRef.Type);
			Query.Values[PinRef.ValueSlotIndex] = MoveTemp(Empty);
		}
		return;
	}

	TArray<TSharedPtr<const FVoxelBuffer>, TInlineAllocator<16>> InputBuffers;
	for (const FVoxelRuntimePinValue* Value : InputValues)
	{
		if (Value->GetBuffer())
		{
			InputBuffers.Add(StaticCastSharedPtr<const FVoxelBuffer>(Value->GetSharedStructMemory()));
			continue;
		}
		// A plain value becomes a buffer of one element, so the kernel sees a single input form
		// and gets the constant flag set below.
		const TSharedRef<FVoxelBuffer> Constant = FVoxelBuffer::MakeEmpty(Value->GetType());
		Constant->Allocate(1);
		Constant->SetGeneric(0, *Value);
		InputBuffers.Add(Constant);
	}

	// Made for unlinked outputs too: the kernel takes a pointer for each output, and only the
	// storing step skips a slot of -1.
	TArray<TSharedRef<FVoxelBuffer>, TInlineAllocator<16>> OutputBuffers;
	for (const FVoxelOutputPinRef& PinRef : ComputeOutputPinRefs)
	{
		const TSharedRef<FVoxelBuffer> Buffer = FVoxelBuffer::MakeEmpty(PinRef.Type.GetInnerType());
		Buffer->Allocate(Num);
		OutputBuffers.Add(Buffer);
	}

	// A struct buffer with three terminal members adds three entries in a row. These are bare
	// pointers: InputBuffers and OutputBuffers own the memory and have to live until the kernel
	// returns.
	TArray<VoxelKernels::FVoxelInputBuffer, TInlineAllocator<64>> KernelInputs;
	for (const TSharedPtr<const FVoxelBuffer>& Buffer : InputBuffers)
	{
		ForeachTerminalBuffer(*Buffer, [&](const FVoxelTerminalBuffer& Terminal)
		{
			// The second field tells the kernel that this member has a single element to repeat,
			// so it must not index past 0 there.
			KernelInputs.Add({Terminal.GetRawData(), uint8(Terminal.Num() == 1)});
		});
	}
	TArray<void*, TInlineAllocator<64>> KernelOutputs;
	for (const TSharedRef<FVoxelBuffer>& Buffer : OutputBuffers)
	{
		ForeachTerminalBuffer(*Buffer, [&](const FVoxelTerminalBuffer& Terminal)
		{
			KernelOutputs.Add(Terminal.GetRawData());
		});
	}

	Kernel(KernelInputs.GetData(), KernelOutputs.GetData(), Num);

	for (int32 Index = 0; Index < ComputeOutputPinRefs.Num(); Index++)
	{
		const FVoxelOutputPinRef& PinRef = ComputeOutputPinRefs[Index];
		if (PinRef.ValueSlotIndex == -1)
		{
			continue;
		}
		// A buffer output is moved out whole, while a plain output takes element 0.
		// OutputBuffers[Index] must not be read after the move.
		FVoxelRuntimePinValue Result = PinRef.Type.IsBuffer()
			? FVoxelRuntimePinValue::Make(MoveTemp(*OutputBuffers[Index]))
			: OutputBuffers[Index]->GetGeneric(0);
		Result.SetType(PinRef.Type);
		Query.Values[PinRef.ValueSlotIndex] = MoveTemp(Result);
	}
}
