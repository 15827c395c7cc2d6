#include "Nodes/VoxelNode_BreakStruct.h"
#include "Nodes/VoxelNodeValueUtilities.h"

void FVoxelNode_BreakStruct::FixupMemberPins()
{
	for (const FVoxelOutputPinRef& MemberPin : MemberPins)
	{
		RemovePin(MemberPin.Name);
	}
	MemberPins.Reset();
	VoxelStructNodes::ForEachMemberPin(GetPin(StructPin.Name).Type, [&](const FName Name, const FVoxelPinType& Type)
	{
		MemberPins.Add(CreateOutputPin(Type, Name));
	});
}

void FVoxelNode_BreakStruct::Initialize(FVoxelPinRefInitializer& Initializer)
{
	for (FVoxelOutputPinRef& MemberPin : MemberPins)
	{
		Initializer.InitializeOutputPinRef(MemberPin);
	}
}

void FVoxelNode_BreakStruct::PostSerialize()
{
	FVoxelNode::PostSerialize();
	FixupMemberPins();
}

void FVoxelNode_BreakStruct::Compute(FVoxelGraphQuery& Query) const
{
	VoxelNodeValues::Locate(StructPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		if (!VoxelStructNodes::GetUserDefinedStruct(StructPin.Type))
		{
			return;
		}
		const FVoxelRuntimePinValue& Value = StructPin.GetValue(Query);
		if (Value.GetType().IsBuffer())
		{
			const FVoxelBuffer* Buffer = Value.GetBuffer();
			if (!Buffer || Buffer->GetStruct() != FVoxelRuntimeStructBuffer::StaticStruct())
			{
				return;
			}
			const FVoxelRuntimeStructBuffer& StructBuffer = static_cast<const FVoxelRuntimeStructBuffer&>(*Buffer);
			for (const FVoxelOutputPinRef& MemberPin : MemberPins)
			{
				const TSharedPtr<FVoxelBuffer>* Member = StructBuffer.GetMembers().Find(MemberPin.Name);
				if (MemberPin.ValueSlotIndex != -1 && Member && *Member)
				{
					VoxelNodeValues::Store(Query, MemberPin, VoxelNodeValues::MakeSharedBufferValue(**Member));
				}
			}
			return;
		}

		if (Value.GetStruct() != FVoxelRuntimeStruct::StaticStruct())
		{
			return;
		}
		const FVoxelRuntimeStruct& RuntimeStruct = Value.Get<FVoxelRuntimeStruct>();
		for (const FVoxelOutputPinRef& MemberPin : MemberPins)
		{
			if (const FVoxelRuntimePinValue* Member = RuntimeStruct.PropertyNameToValue.Find(MemberPin.Name))
			{
				VoxelNodeValues::Store(Query, MemberPin, *Member);
			}
		}
	});
}
