/*
 * Runs library functions by two routes, the reflected exec thunk through ProcessEvent and the
 * registered native implementation, so that their results can be compared. The reflected route
 * builds a raw parameter block laid out by the UFunction, while the native route passes pin values
 * in declaration order with the outputs in place. Buffer results are compared terminal by terminal
 * at bit level. Messages raised on the way are caught by a scoped consumer, and a lasting test
 * node gives them a title.
 */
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

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace VoxelFunctionLibraryTests
{
	using VoxelTestBuffers::MakeBuffer;

	// Every message reported while it lives, as text.
	struct FMessageLog
	{
		TArray<FString> Errors;
		TArray<TSharedRef<FVoxelMessage>> Messages;
		// Declared last, so it is built after the arrays it fills and destroyed before them. The
		// lambda keeps this object's address, so a log has to stay where it was created.
		FVoxelScopedMessageConsumer Consumer{[this](const TSharedRef<FVoxelMessage>& Message)
		{
			Messages.Add(Message);
			Errors.Add(Message->ToString());
		}};
	};

	// A node with a title, to be named by messages.
	inline FVoxelNode& GetTestNode()
	{
		// Built once on first use and never deleted, so references to it stay valid for the whole
		// run.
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

	// Leaves out only the return value. A non-const reference parameter would count as an input
	// here, unlike in GetParameters, so CallReflected suits functions whose one output is the
	// return value.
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
		// The block is at least one byte, for functions without parameters, and 16-byte aligned.
		// InitializeStruct has to construct the parameters before anything is copied onto them,
		// and DestroyStruct has to run before the memory is freed.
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
		// Returned lives inside the parameter block, so the result takes its own hold on the
		// storage before DestroyStruct ends the original.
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
		// The output record follows the inputs, matching a declaration order in which the return
		// value comes last.
		Records.Add(FVoxelFunctionCallArguments::MakeOutput(FVoxelPinType::MakeFromFunctionProperty(*Function.GetReturnProperty())));
		TArray<FVoxelRuntimePinValue*> Pointers;
		// Addresses are taken only once Records is full, since a growing array may move its
		// elements.
		for (FVoxelRuntimePinValue& Record : Records)
		{
			Pointers.Add(&Record);
		}
		Implementation(FVoxelFunctionCallContext(Node, nullptr), Pointers.GetData(), Pointers.Num());
		return ShareBuffer(*Records.Last().GetBuffer());
	}
	// Lets callers treat both kinds of buffer alike: a terminal buffer yields itself and a struct
	// buffer its members in order. The pointers are borrowed, so Buffer has to outlive them.
	inline TArray<const FVoxelTerminalBuffer*> GetTerminals(const FVoxelBuffer& Buffer)
	{
		if (!Buffer.GetStruct()->IsChildOf(FVoxelBufferStruct::StaticStruct()))
		{
			return {static_cast<const FVoxelTerminalBuffer*>(&Buffer)};
		}
		const FVoxelBufferStruct& StructBuffer = static_cast<const FVoxelBufferStruct&>(Buffer);
		TArray<const FVoxelTerminalBuffer*> Result;
		for (int32 Member = 0; Member < StructBuffer.NumTerminalBuffers(); Member++)
		{
			Result.Add(&StructBuffer.GetTerminalBuffer(Member));
		}
		return Result;
	}

	// Same structure, and every member the same count and the same bits.
	inline void ExpectSameBuffer(const FVoxelBuffer& A, const FVoxelBuffer& B)
	{
		ASSERT_EQ(A.GetStruct(), B.GetStruct());
		const TArray<const FVoxelTerminalBuffer*> TerminalsA = GetTerminals(A);
		const TArray<const FVoxelTerminalBuffer*> TerminalsB = GetTerminals(B);
		ASSERT_EQ(TerminalsA.Num(), TerminalsB.Num());
		for (int32 Member = 0; Member < TerminalsA.Num(); Member++)
		{
			SCOPED_TRACE(Member);
			ASSERT_EQ(TerminalsA[Member]->Num(), TerminalsB[Member]->Num());
			// Empty members already agree, and memcmp must not be given a pointer that may be
			// null, even for zero bytes.
			if (TerminalsA[Member]->Num() == 0)
			{
				continue;
			}
			// Comparing bytes lets equal NaN patterns match, which a float comparison would
			// refuse, and tells 0 from -0.
			EXPECT_EQ(std::memcmp(TerminalsA[Member]->GetRawData(), TerminalsB[Member]->GetRawData(), size_t(TerminalsA[Member]->Num()) * TerminalsA[Member]->GetTypeSize()), 0);
		}
	}

	// The parameters of a reflected function: inputs (by value or const reference) and outputs
	// (other references, then the return value), each in declaration order.
	inline void GetParameters(const UFunction& Function, TArray<const FProperty*>& OutInputs, TArray<const FProperty*>& OutOutputs)
	{
		for (const FProperty* Property : Function.GetOwnProperties())
		{
			// A const reference carries both the out and the const flag, so CPF_OutParm alone
			// doesn't make an output. For SmoothMin this gives two outputs and three inputs.
			const bool bOutput = Property->HasAnyPropertyFlags(CPF_ReturnParm) ||
				(Property->HasAnyPropertyFlags(CPF_OutParm) && !Property->HasAnyPropertyFlags(CPF_ConstParm));
			(bOutput ? OutOutputs : OutInputs).Add(Property);
		}
	}

	inline bool IsBufferProperty(const FProperty& Property)
	{
		const FStructProperty* StructProperty = CastField<FStructProperty>(&Property);
		return StructProperty && StructProperty->Struct->IsChildOf(FVoxelBuffer::StaticStruct());
	}

	// Calls Function on Library through its exec thunk and through its native implementation with
	// the same inputs, one value per input parameter, and expects every output to agree: buffers
	// member by member, bit for bit; other values as their property compares them.
	inline void ExpectBothPathsAgree(UObject& Library, UFunction& Function, const FVoxelNode* Node, const TConstArrayView<FVoxelRuntimePinValue> Inputs)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Function.GetName()));
		TArray<const FProperty*> InputProperties;
		TArray<const FProperty*> OutputProperties;
		GetParameters(Function, InputProperties, OutputProperties);
		ASSERT_EQ(InputProperties.Num(), Inputs.Num());

		const auto Allocate = [&]
		{
			uint8* Parms = static_cast<uint8*>(FMemory::Malloc(FMath::Max<int32>(Function.ParmsSize, 1), 16));
			Function.InitializeStruct(Parms);
			return Parms;
		};
		const auto Write = [](const FProperty& Property, const FVoxelRuntimePinValue& Value, void* Memory)
		{
			if (const FStructProperty* StructProperty = CastField<FStructProperty>(&Property))
			{
				StructProperty->Struct->CopyScriptStruct(Memory, Value.GetStructMemory(StructProperty->Struct));
				return;
			}
			Value.ExportToProperty(Property, Memory);
		};

		uint8* Reflected = Allocate();
		for (int32 Index = 0; Index < Inputs.Num(); Index++)
		{
			Write(*InputProperties[Index], Inputs[Index], InputProperties[Index]->ContainerPtrToValuePtr<void>(Reflected));
		}
		Library.ProcessEvent(&Function, Reflected);

		const FVoxelNativeFunction Implementation = FVoxelNativeFunctionRegistration::FindImplementation(&Function);
		ASSERT_TRUE(Implementation);
		TArray<FVoxelRuntimePinValue> Records;
		TArray<FVoxelRuntimePinValue*> Pointers;
		for (const FProperty* Property : Function.GetOwnProperties())
		{
			const int32 InputIndex = InputProperties.IndexOfByKey(Property);
			// Records follows the full declaration order, so inputs are looked up by position. For
			// two outputs followed by three inputs, records 2 to 4 hold inputs 0 to 2, and records
			// 0 and 1 are fresh outputs.
			Records.Add(InputIndex != INDEX_NONE ? Inputs[InputIndex] : FVoxelFunctionCallArguments::MakeOutput(FVoxelPinType::MakeFromFunctionProperty(*Property)));
		}
		for (FVoxelRuntimePinValue& Record : Records)
		{
			Pointers.Add(&Record);
		}
		Implementation(FVoxelFunctionCallContext(Node, nullptr), Pointers.GetData(), Pointers.Num());

		// A second block gives the native outputs the same layout as the reflected ones, so the
		// property itself can compare them. Only outputs are written; the inputs keep their
		// initial values.
		uint8* Native = Allocate();
		for (const FProperty* Property : OutputProperties)
		{
			SCOPED_TRACE(TCHAR_TO_UTF8(*Property->GetName()));
			// The position among the function's own properties is also the index in Records, which
			// was filled by the same walk.
			const FVoxelRuntimePinValue& Record = Records[Function.GetOwnProperties().IndexOfByKey(Property)];
			void* NativeValue = Property->ContainerPtrToValuePtr<void>(Native);
			Write(*Property, Record, NativeValue);
			const void* ReflectedValue = Property->ContainerPtrToValuePtr<void>(Reflected);
			if (IsBufferProperty(*Property))
			{
				ExpectSameBuffer(*static_cast<const FVoxelBuffer*>(ReflectedValue), *static_cast<const FVoxelBuffer*>(NativeValue));
			}
			else
			{
				EXPECT_TRUE(Property->Identical(ReflectedValue, NativeValue));
			}
		}
		Function.DestroyStruct(Reflected);
		Function.DestroyStruct(Native);
		FMemory::Free(Reflected);
		FMemory::Free(Native);
	}
}
