/*
 * Replaces the separate input, default and preview nodes of each function input with one generated
 * node that carries all three roles. CollapseInputs groups the nodes by input GUID, then
 * CollapseInput builds the replacement, copies the old links onto its pins and removes the input
 * nodes. Default and preview nodes are removed last, once their links have been copied.
 */
#include "Compiler/VoxelCompileGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelFunctionInputNodes.h"

namespace
{
// The nodes standing for one function input.
struct FInputGroup
{
	FGuid Guid;
	FVoxelCompileNode* DefaultNode = nullptr;
	FVoxelCompileNode* PreviewNode = nullptr;
	TArray<FVoxelCompileNode*> InputNodes;
};
}

void FVoxelCompileGraph::CollapseInputs()
{
	TArray<FInputGroup> Groups;
	// Grouping finishes before anything is replaced, because creating and removing nodes changes
	// the array walked here.
	for (FVoxelCompileNode* Node : Nodes)
	{
		const FVoxelNode_FunctionInputBase* Input = Node->GetVoxelNodeAs<FVoxelNode_FunctionInputBase>();
		if (!Input)
		{
			continue;
		}
		FInputGroup* Group = Groups.FindByPredicate([&](const FInputGroup& Other) { return Other.Guid == Input->Guid; });
		if (!Group)
		{
			Group = &Groups.Emplace_GetRef();
			Group->Guid = Input->Guid;
		}
		if (Node->GetVoxelNodeAs<FVoxelNode_FunctionInputDefault>())
		{
			// A later default node for the same input replaces an earlier one; the preview node
			// below follows the same rule.
			Group->DefaultNode = Node;
		}
		else if (Node->GetVoxelNodeAs<FVoxelNode_FunctionInputPreview>())
		{
			Group->PreviewNode = Node;
		}
		else if (Node->GetVoxelNodeAs<FVoxelNode_FunctionInput>())
		{
			Group->InputNodes.Add(Node);
		}
	}

	for (const FInputGroup& Group : Groups)
	{
		// A group with only default or preview nodes gets no replacement and no error; those nodes
		// are simply removed below.
		const FVoxelGraphFunctionInput* Input = Group.InputNodes.Num() > 0 && TerminalGraph ? TerminalGraph->FindInput(Group.Guid) : nullptr;
		if (Group.InputNodes.Num() > 0 && !Input)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid input"));
		}
		if (Input)
		{
			CollapseInput(Group.InputNodes, Group.DefaultNode, Group.PreviewNode, Group.Guid, *Input);
		}
		for (FVoxelCompileNode* Node : {Group.DefaultNode, Group.PreviewNode})
		{
			if (Node)
			{
				RemoveNode(*Node);
			}
		}
	}
}

void FVoxelCompileGraph::CollapseInput(
	const TConstArrayView<FVoxelCompileNode*> InputNodes,
	const FVoxelCompileNode* DefaultNode,
	const FVoxelCompileNode* PreviewNode,
	const FGuid& Guid,
	const FVoxelGraphFunctionInput& Input)
{
	// Needs at least one input node, which the caller ensures. The first one lends its reference
	// to the generated node.
	FVoxelGraphNodeRef NodeRef = InputNodes[0]->NodeRef;
	NodeRef.bIsGenerated = true;
	FVoxelCompileNode& Node = NewNode(EVoxelCompileNodeType::Struct, NodeRef);
	const TSharedRef<FVoxelNode_FunctionInput_WithDefaults> VoxelNode = MakeShared<FVoxelNode_FunctionInput_WithDefaults>();
	VoxelNode->Guid = Guid;
	for (const FName PinName : {FVoxelNode_FunctionInput_WithDefaults::DefaultPinName, FVoxelNode_FunctionInput_WithDefaults::PreviewPinName, FVoxelNode_FunctionInput_WithDefaults::ValuePinName})
	{
		VoxelNode->PromotePin(VoxelNode->GetPin(PinName), Input.Type);
	}
	Node.SetVoxelNode(VoxelNode);

	// Types that cannot have a pin default get an empty value instead.
	const FVoxelPinValue DefaultValue = Input.Type.HasPinDefaultValue() ? FVoxelPinValue(Input.Type.GetPinDefaultValueType()) : FVoxelPinValue();
	FVoxelCompilePin& DefaultPin = Node.NewInputPin(FVoxelNode_FunctionInput_WithDefaults::DefaultPinName, Input.Type, DefaultValue);
	if (DefaultNode && DefaultNode->InputPins.Num() > 0)
	{
		VoxelNode->bHasDefaultNode = true;
		DefaultNode->InputPins[0]->CopyAllLinksTo(DefaultPin);
	}
	FVoxelCompilePin& PreviewPin = Node.NewInputPin(FVoxelNode_FunctionInput_WithDefaults::PreviewPinName, Input.Type, DefaultValue);
	if (PreviewNode && PreviewNode->InputPins.Num() > 0)
	{
		VoxelNode->bHasPreviewNode = true;
		PreviewNode->InputPins[0]->CopyAllLinksTo(PreviewPin);
	}
	// The input's own default value is used only when no default node exists and the input allows
	// a default.
	if (!DefaultNode && !Input.bNoDefault)
	{
		VoxelNode->DefaultValue = Input.DefaultPinValue;
	}

	FVoxelCompilePin& Value = Node.NewOutputPin(FVoxelNode_FunctionInput_WithDefaults::ValuePinName, Input.Type);
	for (FVoxelCompileNode* InputNode : InputNodes)
	{
		if (InputNode->OutputPins.Num() > 0)
		{
			// Consumers of all the input nodes end up on the one Value pin. Links must be copied
			// before RemoveNode breaks them.
			InputNode->OutputPins[0]->CopyAllLinksToUnique(Value);
		}
		RemoveNode(*InputNode);
	}
}
