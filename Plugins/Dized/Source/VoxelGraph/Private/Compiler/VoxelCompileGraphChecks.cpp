#include "Compiler/VoxelCompileGraph.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelNode.h"

namespace
{
// "A, B, C": the titles of Nodes, in order.
FString JoinNodes(const TConstArrayView<FVoxelCompileNode*> Nodes)
{
	TArray<FString> Titles;
	for (const FVoxelCompileNode* Node : Nodes)
	{
		Titles.Add(Node->NodeRef.GetDisplayText());
	}
	return FString::Join(Titles, TEXT(", "));
}
}

bool FVoxelCompileGraph::HasNodePinMetadata(const FVoxelCompilePin& Pin, const EVoxelPinMetadataFlags Flag)
{
	FVoxelNode* VoxelNode = Pin.GetNode().VoxelNode.Get();
	if (!VoxelNode)
	{
		return false;
	}
	const TSharedPtr<FVoxelPin> NodePin = VoxelNode->FindPin(Pin.Name);
	return NodePin && EnumHasAnyFlags(NodePin->Metadata, Flag);
}

void FVoxelCompileGraph::AddWildcardErrors()
{
	for (FVoxelCompileNode* Node : Nodes)
	{
		for (const FVoxelCompilePin* Pin : Node->Pins)
		{
			if (Pin->Type.IsWildcard())
			{
				Node->AddError(TEXT("Wildcard pin ") + Pin->Name.ToString() + TEXT(" needs to be converted. Please connect it to another pin or right click it -> Convert"));
			}
		}
	}
}

void FVoxelCompileGraph::AddNoDefaultErrors()
{
	for (FVoxelCompileNode* Node : Nodes)
	{
		for (const FVoxelCompilePin* Pin : Node->Pins)
		{
			if (Pin->LinkedTo.Num() == 0 && HasNodePinMetadata(*Pin, EVoxelPinMetadataFlags::NoDefault))
			{
				Node->AddError(TEXT("Pin ") + Pin->Name.ToString() + TEXT(" needs to be connected"));
			}
		}
	}
}

void FVoxelCompileGraph::CheckForLoops()
{
	TArray<FVoxelCompileNode*> Left = Nodes;
	TSet<const FVoxelCompileNode*> Done;
	bool bRemovedAny = true;
	while (bRemovedAny && Left.Num() > 0)
	{
		bRemovedAny = false;
		for (int32 Index = 0; Index < Left.Num();)
		{
			bool bIsReady = true;
			for (const FVoxelCompilePin* Pin : Left[Index]->InputPins)
			{
				for (const FVoxelCompilePin* Source : Pin->LinkedTo)
				{
					bIsReady &= Done.Contains(Source->Node);
				}
			}
			if (!bIsReady)
			{
				Index++;
				continue;
			}
			Done.Add(Left[Index]);
			Left.RemoveAtSwap(Index, 1, EAllowShrinking::No);
			bRemovedAny = true;
		}
	}
	if (Left.Num() > 0)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Loop detected: {0}"), JoinNodes(Left));
	}
}

void FVoxelCompileGraph::CheckNodeGuids()
{
	TMap<FGuid, const FVoxelCompileNode*> GuidToNode;
	for (const FVoxelCompileNode* Node : Nodes)
	{
		if (!Node->VoxelNode || !Node->VoxelNode->NodeGuid.IsValid())
		{
			continue;
		}
		if (const FVoxelCompileNode* const* First = GuidToNode.Find(Node->VoxelNode->NodeGuid))
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Duplicated node GUID: {0} and {1} have the same GUID"), Node->MakeToken(), (*First)->MakeToken());
			continue;
		}
		GuidToNode.Add(Node->VoxelNode->NodeGuid, Node);
	}
}
