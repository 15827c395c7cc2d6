#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "Buffers/VoxelBufferStorage.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Nodes/VoxelNode.h"
#include "Messages/VoxelMessage.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Graph/VoxelTestBuffers.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include <vector>

namespace VoxelFunctionLibraryTests
{
	using VoxelTestBuffers::MakeBuffer;

	// Every message reported while it lives, as text.
	struct FMessageLog
	{
		TArray<FString> Errors;
		TArray<TSharedRef<FVoxelMessage>> Messages;
		FVoxelScopedMessageConsumer Consumer{[this](const TSharedRef<FVoxelMessage>& Message)
		{
			Messages.Add(Message);
			Errors.Add(Message->ToString());
		}};
	};

	// A node with a title, to be named by messages.
	inline FVoxelNode& GetTestNode()
	{
		static FVoxelNode* Node = []
		{
			FVoxelNode* NewNode = new FVoxelNode();
			FVoxelNodeRefs NodeRefs;
			NodeRefs.NodeRef.NodeId = TEXT("TestNode");
			NodeRefs.NodeRef.EdGraphNodeTitle = TEXT("Test Node");
			FVoxelInputPinRefMap InputRefs;
			FVoxelOutputPinRefMap OutputRefs;
			NewNode->InitializeRuntimeNode(0, NodeRefs, InputRefs, OutputRefs);
			return NewNode;
		}();
		return *Node;
	}

	// A new buffer of the same structure sharing Buffer's storage.
	inline TSharedRef<FVoxelBuffer> ShareBuffer(const FVoxelBuffer& Buffer)
	{
		const TSharedRef<FVoxelBuffer> Copy = FVoxelBuffer::MakeEmpty(Buffer.GetInnerType());
		Buffer.GetStruct()->CopyScriptStruct(&*Copy, &Buffer);
		return Copy;
	}

	inline TArray<const FProperty*> GetInputParameters(const UFunction& Function)
	{
		TArray<const FProperty*> Inputs;
		for (const FProperty* Property : Function.GetOwnProperties())
		{
			if (!Property->HasAnyPropertyFlags(CPF_ReturnParm))
			{
				Inputs.Add(Property);
			}
		}
		return Inputs;
	}

	// The function's result through its exec thunk, on Library with the given inputs.
	inline TSharedRef<FVoxelBuffer> CallReflected(UObject& Library, UFunction& Function, const TConstArrayView<const FVoxelBuffer*> Inputs)
	{
		uint8* Parms = static_cast<uint8*>(FMemory::Malloc(FMath::Max<int32>(Function.ParmsSize, 1), 16));
		Function.InitializeStruct(Parms);
		const TArray<const FProperty*> Parameters = GetInputParameters(Function);
		check(Parameters.Num() == Inputs.Num());
		for (int32 Index = 0; Index < Inputs.Num(); Index++)
		{
			Parameters[Index]->CopyCompleteValue(Parameters[Index]->ContainerPtrToValuePtr<void>(Parms), Inputs[Index]);
		}
		Library.ProcessEvent(&Function, Parms);

		const FProperty* ReturnProperty = Function.GetReturnProperty();
		FVoxelBuffer& Returned = *ReturnProperty->ContainerPtrToValuePtr<FVoxelBuffer>(Parms);
		const TSharedRef<FVoxelBuffer> Result = ShareBuffer(Returned);
		Function.DestroyStruct(Parms);
		FMemory::Free(Parms);
		return Result;
	}

	// The function's result through its native implementation, with a context naming Node.
	inline TSharedRef<FVoxelBuffer> CallNative(const UFunction& Function, const FVoxelNode* Node, const TConstArrayView<const FVoxelBuffer*> Inputs)
	{
		const FVoxelNativeFunction Implementation = FVoxelNativeFunctionRegistration::FindImplementation(&Function);
		check(Implementation);
		TArray<FVoxelRuntimePinValue> Records;
		for (const FVoxelBuffer* Input : Inputs)
		{
			Records.Add(FVoxelRuntimePinValue::Make(MoveTemp(*ShareBuffer(*Input))));
		}
		Records.Add(FVoxelFunctionCallArguments::MakeOutput(FVoxelPinType::MakeFromFunctionProperty(*Function.GetReturnProperty())));
		TArray<FVoxelRuntimePinValue*> Pointers;
		for (FVoxelRuntimePinValue& Record : Records)
		{
			Pointers.Add(&Record);
		}
		Implementation(FVoxelFunctionCallContext(Node, nullptr), Pointers.GetData(), Pointers.Num());
		return ShareBuffer(*Records.Last().GetBuffer());
	}
}
