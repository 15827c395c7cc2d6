#include "FunctionLibraries/VoxelFunctionCallContext.h"
#include "Nodes/VoxelNode.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"

void FVoxelFunctionCallBase::RaiseBufferSizeError() const
{
	if (!Node)
	{
		// Only a reflected call made without a node gets here.
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Inputs have different buffer sizes"), TEXT("Unknown node"));
		return;
	}
	FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Inputs have different buffer sizes"), FVoxelMessageToken_NodeRef::Make(Node->GetNodeRef()));
}

bool FVoxelFunctionCallBase::TryGetCommonNum(const std::initializer_list<int32> Nums, int32& OutNum) const
{
	check(Nums.size() > 0);
	int32 Num = *Nums.begin();
	for (const int32 OtherNum : Nums)
	{
		if (Num == 1)
		{
			Num = OtherNum;
		}
		else if (OtherNum != 1 && OtherNum != Num)
		{
			RaiseBufferSizeError();
			return false;
		}
	}
	OutNum = Num;
	return true;
}
