/*
 * Gives library functions their error reporting and the shared check of buffer sizes.
 */
#include "FunctionLibraries/VoxelFunctionCallContext.h"
#include "Nodes/VoxelNode.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"

void FVoxelFunctionCallBase::RaiseBufferSizeError() const
{
	RaiseError(TEXT("{0}: Inputs have different buffer sizes"));
}

FVoxelMessageArg FVoxelFunctionCallBase::GetNodeArgument() const
{
	if (!Node)
	{
		// Only a reflected call made without a node gets here.
		return FVoxelMessageArg(TEXT("Unknown node"));
	}
	return FVoxelMessageArg(FVoxelMessageToken_NodeRef::Make(Node->GetNodeRef()));
}

// A count of 1 fits any other count: {1, 8, 1} gives 8, while {4, 1, 8} is reported as an error.
// OutNum is left untouched on failure.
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
