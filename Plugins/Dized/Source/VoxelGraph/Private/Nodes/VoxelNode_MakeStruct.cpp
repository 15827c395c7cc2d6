/*
 * Builds a user defined struct from one input pin per member. FixupMemberPins derives the pins
 * from the struct type on the output pin, Initialize registers them, and Compute requests them
 * before queueing the task that assembles the result. A buffer output collects member buffers,
 * while a uniform one fills a map from pin name to value.
 */
#include "Nodes/VoxelNode_MakeStruct.h"
#include "Nodes/VoxelNodeValueUtilities.h"
#include "PinValues/VoxelRuntimeStruct.h"

void FVoxelNode_MakeStruct::FixupMemberPins()
{
	for (const FVoxelInputPinRef& MemberPin : MemberPins)
	{
		// The old pins go before new ones are made, since a member that kept its name would
		// otherwise meet its own earlier pin.
		RemovePin(MemberPin.Name);
	}
	MemberPins.Reset();
	VoxelStructNodes::ForEachMemberPin(GetPin(StructPin.Name).Type, [&](const FName Name, const FVoxelPinType& Type)
	{
		MemberPins.Add(CreateInputPin(Type, Name));
	});
}

void FVoxelNode_MakeStruct::Initialize(FVoxelPinRefInitializer& Initializer)
{
	for (FVoxelInputPinRef& MemberPin : MemberPins)
	{
		Initializer.InitializeInputPinRef(MemberPin);
	}
}

void FVoxelNode_MakeStruct::PostSerialize()
{
	FVoxelNode::PostSerialize();
	FixupMemberPins();
}

void FVoxelNode_MakeStruct::Compute(FVoxelGraphQuery& Query) const
{
	for (const FVoxelInputPinRef& MemberPin : MemberPins)
	{
		VoxelNodeValues::Locate(MemberPin, Query);
	}
	Query.Context.QueueTask([this, &Query]
	{
		const UUserDefinedStruct* Struct = VoxelStructNodes::GetUserDefinedStruct(StructPin.Type);
		if (!Struct)
		{
			return;
		}
		if (StructPin.Type.IsBuffer())
		{
			FVoxelRuntimeStructBuffer Buffer(*Struct);
			for (const FVoxelInputPinRef& MemberPin : MemberPins)
			{
				const TSharedPtr<FVoxelBuffer> Member = ConstCastSharedPtr<FVoxelBuffer>(StaticCastSharedPtr<const FVoxelBuffer>(MemberPin.GetValue(Query).GetSharedStructMemory()));
				// A member that is missing or uniform is left out, so the struct buffer receives
				// member buffers and nothing else.
				if (Member && MemberPin.GetValue(Query).GetType().IsBuffer())
				{
					Buffer.SetMemberBuffer(MemberPin.Name, Member.ToSharedRef());
				}
			}
			VoxelNodeValues::StoreBuffer(Query, StructPin, Buffer);
			return;
		}

		const TSharedRef<FVoxelRuntimeStruct> Value = MakeShared<FVoxelRuntimeStruct>();
		Value->Struct = Struct;
		Value->PropertyNameToValue.Reserve(MemberPins.Num());
		for (const FVoxelInputPinRef& MemberPin : MemberPins)
		{
			// The first pin wins when two share a name.
			if (!Value->PropertyNameToValue.Contains(MemberPin.Name))
			{
				Value->PropertyNameToValue.Add(MemberPin.Name, MemberPin.GetValue(Query));
			}
		}
		VoxelNodeValues::Store(Query, StructPin, FVoxelRuntimePinValue::MakeRuntimeStruct(*Struct, Value));
	});
}
