#include "Nodes/VoxelNode_AppendNames.h"
#include "Nodes/VoxelNodeValueUtilities.h"
#include "Misc/StringBuilder.h"

void FVoxelNode_AppendNames::Compute(FVoxelGraphQuery& Query) const
{
	VoxelNodeValues::Locate(NamesPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		TStringBuilder<1024> Builder;
		for (const FVoxelInputPinRef& Element : NamesPin.Pins)
		{
			const FVoxelRuntimePinValue& Value = Element.GetValue(Query);
			if (Value.GetType().GetInternalType() == EVoxelPinInternalType::Name && !Value.GetType().IsBuffer())
			{
				Value.Get<FName>().AppendString(Builder);
			}
		}
		VoxelNodeValues::Store(Query, NamePin, FVoxelRuntimePinValue::Make(FName(Builder.ToString())));
	});
}
