/*
 * Keeps the elements of a buffer whose condition is true, and lets one template node do so for
 * several buffers under a shared condition. The template's FixupBuffers generates paired value and
 * filtered pins, and ExpandPins turns each pair into one FVoxelNode_FilterBuffer call. At run time
 * that node locates both inputs, then a queued task gathers the kept elements into the output.
 */
#include "Nodes/VoxelFilterBufferNodes.h"
#include "Nodes/VoxelNodeValueUtilities.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Compiler/VoxelCompileNode.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"

void FVoxelNode_FilterBuffer::Compute(FVoxelGraphQuery& Query) const
{
	VoxelNodeValues::Locate(ValuePin, Query);
	VoxelNodeValues::Locate(ConditionPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelRuntimePinValue& Value = ValuePin.GetValue(Query);
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		const FVoxelBuffer* ConditionBuffer = ConditionPin.GetValue(Query).GetBuffer();
		if (!Buffer || !ConditionBuffer)
		{
			return;
		}
		// Read as bytes: only 1 keeps an element, whatever else a loaded condition holds.
		const FVoxelBoolBuffer& Condition = static_cast<const FVoxelBoolBuffer&>(*ConditionBuffer);
		const uint8* Bytes = static_cast<const uint8*>(Condition.GetRawData());
		const int32 Num = Condition.Num();
		// A single condition decides for the whole buffer, whatever its size: the value passes
		// through unchanged or the output is empty.
		if (Num == 1)
		{
			if (Bytes[0] == 1)
			{
				VoxelNodeValues::Store(Query, OutValuePin, Value);
			}
			else
			{
				VoxelNodeValues::StoreBuffer(Query, OutValuePin, *VoxelNodeValues::MakeEmptyFor(OutValuePin));
			}
			return;
		}
		// From here the condition has 0 or at least 2 elements, and the value has to match that
		// count or be a constant.
		int32 RunningNum = Num;
		if (!VoxelNodeValues::CombineNum(RunningNum, Buffer->Num()))
		{
			RaiseBufferSizeError();
			return;
		}

		// Positions of the kept elements in ascending order, so the output keeps the input's
		// order: condition 1, 0, 1 over a, b, c gives indices 0, 2 and the result a, c.
		TArray<int32> Indices;
		Indices.Reserve(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			if (Bytes[Index] == 1)
			{
				Indices.Add(Index);
			}
		}
		if (Buffer->Num() == 1)
		{
			// A constant gathers to itself: give it the kept count.
			const TSharedRef<FVoxelBuffer> Result = VoxelNodeValues::MakeEmptyFor(OutValuePin);
			// A constant 7 under the condition 1, 0, 1 becomes the two elements 7, 7. With nothing
			// kept, the result stays allocated at 0.
			Result->Allocate(Indices.Num());
			if (Indices.Num() > 0)
			{
				Result->CopyFrom(*Buffer, 0, 0, Indices.Num());
			}
			VoxelNodeValues::StoreBuffer(Query, OutValuePin, *Result);
			return;
		}
		if (Indices.Num() == 0)
		{
			VoxelNodeValues::StoreBuffer(Query, OutValuePin, *VoxelNodeValues::MakeEmptyFor(OutValuePin));
			return;
		}
		VoxelNodeValues::StoreBuffer(Query, OutValuePin, *Buffer->Gather(Indices));
	});
}

FVoxelTemplateNode_FilterBuffer::FVoxelTemplateNode_FilterBuffer()
{
	FixupBuffers();
}

void FVoxelTemplateNode_FilterBuffer::FixupBuffers()
{
	// The loop below walks both arrays with one index, so pins are left alone when the arrays are
	// not in pairs.
	if (ValuePins.Num() != FilteredValuePins.Num())
	{
		return;
	}
	TArray<FVoxelPinType> Types;
	for (int32 Index = 0; Index < ValuePins.Num(); Index++)
	{
		// The type is saved before the pin goes, so pins that survive a change of count keep
		// theirs: going from 3 to 2 keeps the first two, and added pins start as wildcards.
		Types.Add(GetPin(ValuePins[Index].Name).Type);
		RemovePin(ValuePins[Index].Name);
		RemovePin(FilteredValuePins[Index].Name);
	}
	ValuePins.Reset();
	FilteredValuePins.Reset();

	const int32 NumPins = FMath::Clamp(NumBufferPins, 0, GVoxelMaxGeneratedPins);
	for (int32 Index = 0; Index < NumPins; Index++)
	{
		const FVoxelPinType Wildcard = FVoxelPinType::MakeWildcard().GetBufferType();
		// FName stores its number one above the one it prints, so Index 0 gives Value_1.
		FVoxelInputPinRef& Input = ValuePins.Add_GetRef(CreateInputPin(Wildcard, FName(TEXT("Value"), Index + 2)));
		FVoxelOutputPinRef& Output = FilteredValuePins.Add_GetRef(CreateOutputPin(Wildcard, FName(TEXT("FilteredValue"), Index + 2)));
		if (Types.IsValidIndex(Index))
		{
			// The type is held by both the reference and the pin, and the two have to agree.
			Input.Type = Types[Index];
			Output.Type = Types[Index];
			GetPin(Input.Name).Type = Types[Index];
			GetPin(Output.Name).Type = Types[Index];
		}
	}
}

void FVoxelTemplateNode_FilterBuffer::PostSerialize()
{
	// The loaded NumBufferPins may differ from the count the constructor built pins for, so they
	// are rebuilt before the base class runs.
	FixupBuffers();
	FVoxelNode::PostSerialize();
}

void FVoxelTemplateNode_FilterBuffer::ExpandPins(FVoxelCompileNode& Node, const TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins, TArray<FVoxelCompilePin*>& OutPins) const
{
	if (NumBufferPins > GVoxelMaxGeneratedPins)
	{
		FVoxelMessage::Report(
			EVoxelMessageSeverity::Warning,
			TEXT("{0}: too many buffers asked for: only the first {1} are filtered"),
			Node.MakeToken(),
			FString::FromInt(GVoxelMaxGeneratedPins));
	}

	// Inputs follow the compile node's input pins, whose order is the saved graph's: find
	// each by name.
	auto FindInput = [&](const FName Name) -> FVoxelCompilePin*
	{
		for (int32 Index = 0; Index < Node.InputPins.Num() && Index < Inputs.Num(); Index++)
		{
			if (Node.InputPins[Index]->Name == Name)
			{
				return Inputs[Index];
			}
		}
		return nullptr;
	};
	FVoxelCompilePin* Condition = FindInput(ConditionPin.Name);
	// Adds one entry per output pin, null where its pair or the condition is missing, so OutPins
	// stays aligned with Node.OutputPins.
	for (const FVoxelCompilePin* Output : Node.OutputPins)
	{
		const int32 Pair = FilteredValuePins.IndexOfByPredicate([&](const FVoxelOutputPinRef& PinRef) { return PinRef.Name == Output->Name; });
		FVoxelCompilePin* Value = Pair == INDEX_NONE ? nullptr : FindInput(ValuePins[Pair].Name);
		// The filtered type is the value's: the generic output takes it from the pair.
		OutPins.Add(Value && Condition ? Call(FVoxelNode_FilterBuffer::StaticStruct(), {Value, Condition}, &Output->Type) : nullptr);
	}
}
