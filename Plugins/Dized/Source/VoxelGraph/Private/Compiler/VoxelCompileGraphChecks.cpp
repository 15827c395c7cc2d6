/*
 * Validates a compile graph and reports what is wrong without changing any link or node order. The
 * parameter, function input, function output and GUID checks each sweep Nodes, look up the GUID
 * held by a node and report unknown or repeated ones. The function checks run only where
 * ChecksFunctionMembers allows, which also guarantees them a terminal graph. Wildcard and
 * unconnected-pin errors are attached to the node itself, while loops are found by a cheap count
 * first and named by a slower sweep.
 */
#include "Compiler/VoxelCompileGraph.h"
#include "Graph/VoxelFunctionLibraryAsset.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelFunctionInputNodes.h"
#include "Nodes/VoxelNode_CustomizeParameter.h"
#include "Nodes/VoxelNode_FunctionOutput.h"
#include "Nodes/VoxelNode_Parameter.h"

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

template <typename... ArgTypes>
void ReportError(const TCHAR* Format, const ArgTypes&... Args)
{
	FVoxelMessage::Report(EVoxelMessageSeverity::Error, Format, Args...);
}

// Nodes grouped by a GUID, groups in order of first appearance.
using FNodeGroups = TArray<TPair<FGuid, TArray<FVoxelCompileNode*>>>;

void AddToGroup(FNodeGroups& Groups, const FGuid& Guid, FVoxelCompileNode* Node)
{
	// The linear search keeps groups in order of first appearance, so messages follow node order.
	// The returned pointer is used at once, before another group can reallocate the array.
	auto* Group = Groups.FindByPredicate([&](const auto& Pair) { return Pair.Key == Guid; });
	if (!Group)
	{
		Group = &Groups.Emplace_GetRef(Guid, TArray<FVoxelCompileNode*>());
	}
	Group->Value.Add(Node);
}
}

UVoxelGraph* FVoxelCompileGraph::GetOwningGraph() const
{
	// Null for a missing terminal graph and for a class default object, so callers must handle
	// having no owner.
	return TerminalGraph && !TerminalGraph->HasAnyFlags(RF_ClassDefaultObject) ? TerminalGraph->GetOuterGraph() : nullptr;
}

bool FVoxelCompileGraph::ChecksFunctionMembers() const
{
	if (!TerminalGraph)
	{
		return false;
	}
	const FGuid Guid = TerminalGraph->GetGuid();
	if (Guid == EditorTerminalGraphGuid)
	{
		return false;
	}
	// The main graph of a function library is a function too. The library asset is the outer of
	// the graph that owns this terminal graph.
	const UVoxelGraph* Graph = GetOwningGraph();
	const bool bIsLibraryGraph = Graph && Graph->GetOuter() && Graph->GetOuter()->IsA<UVoxelFunctionLibraryAsset>();
	// Graphs other than the main one count as functions; the main one counts only when its owning
	// graph sits inside a library asset.
	return Guid != MainTerminalGraphGuid || bIsLibraryGraph;
}

void FVoxelCompileGraph::CheckParameters()
{
	const UVoxelGraph* Graph = GetOwningGraph();
	// Without an owning graph no lookup succeeds, so each parameter node is reported.
	const auto HasParameter = [&](const FGuid& Guid) { return Graph && Graph->FindParameter(Guid); };
	// One sweep finds both kinds of node (each sweep reads every node's object); they are then
	// checked kind by kind.
	TArray<TPair<FVoxelCompileNode*, const FVoxelNode_Parameter*>> Parameters;
	TArray<TPair<FVoxelCompileNode*, const FVoxelNode_CustomizeParameter*>> Customizes;
	for (FVoxelCompileNode* Node : Nodes)
	{
		if (const FVoxelNode_Parameter* Parameter = Node->GetVoxelNodeAs<FVoxelNode_Parameter>())
		{
			Parameters.Emplace(Node, Parameter);
		}
		if (const FVoxelNode_CustomizeParameter* Customize = Node->GetVoxelNodeAs<FVoxelNode_CustomizeParameter>())
		{
			Customizes.Emplace(Node, Customize);
		}
	}
	for (const auto& [Node, Parameter] : Parameters)
	{
		if (!HasParameter(Parameter->ParameterGuid))
		{
			ReportError(TEXT("{0}: No parameter named {1}"), Node->MakeToken(), Parameter->ParameterName.ToString());
		}
	}
	FNodeGroups Customizations;
	for (const auto& [Node, Customize] : Customizes)
	{
		if (!HasParameter(Customize->ParameterGuid))
		{
			ReportError(TEXT("{0}: No parameter named {1}"), Node->MakeToken(), Customize->ParameterName.ToString());
			// Unknown parameters stay out of the groups, so such a node is reported once and not
			// again as a conflict.
			continue;
		}
		AddToGroup(Customizations, Customize->ParameterGuid, Node);
	}
	for (const auto& [Guid, Group] : Customizations)
	{
		// Three nodes customizing one parameter give a single message that names all three.
		if (Group.Num() > 1)
		{
			ReportError(TEXT("Conflicting Customize nodes: {0}"), JoinNodes(Group));
		}
	}
}

void FVoxelCompileGraph::CheckFunctionInputs()
{
	if (!ChecksFunctionMembers())
	{
		return;
	}
	FNodeGroups Defaults;
	FNodeGroups Previews;
	for (FVoxelCompileNode* Node : Nodes)
	{
		const FVoxelNode_FunctionInputBase* Input = Node->GetVoxelNodeAs<FVoxelNode_FunctionInputBase>();
		const bool bIsDefault = Node->GetVoxelNodeAs<FVoxelNode_FunctionInputDefault>() != nullptr;
		const bool bIsPreview = Node->GetVoxelNodeAs<FVoxelNode_FunctionInputPreview>() != nullptr;
		// Other classes derived from the input base are ignored. Plain input nodes pass through
		// for the GUID check below but join no group, since several of them may stand for the same
		// input.
		if (!Input || !(bIsDefault || bIsPreview || Node->GetVoxelNodeAs<FVoxelNode_FunctionInput>()))
		{
			continue;
		}
		if (!TerminalGraph->FindInput(Input->Guid))
		{
			ReportError(TEXT("{0}: No input with GUID {1}"), Node->MakeToken(), Input->Guid.ToString());
			// Skipping unknown GUIDs keeps them out of both groups, which is what lets the
			// reporting loop dereference FindInput without a null check.
			continue;
		}
		if (bIsDefault)
		{
			AddToGroup(Defaults, Input->Guid, Node);
		}
		if (bIsPreview)
		{
			AddToGroup(Previews, Input->Guid, Node);
		}
	}
	// Both kinds share one loop, with all default conflicts reported before any preview conflict.
	for (const auto& [Format, Groups] : {
			 TPair<const TCHAR*, const FNodeGroups*>(TEXT("Multiple default value input nodes for input {0}: {1}"), &Defaults),
			 TPair<const TCHAR*, const FNodeGroups*>(TEXT("Multiple preview input nodes for input {0}: {1}"), &Previews)})
	{
		for (const auto& [Guid, Group] : *Groups)
		{
			if (Group.Num() > 1)
			{
				ReportError(Format, TerminalGraph->FindInput(Guid)->Name.ToString(), JoinNodes(Group));
			}
		}
	}
}

void FVoxelCompileGraph::CheckFunctionOutputs()
{
	if (!ChecksFunctionMembers())
	{
		return;
	}
	TMap<FGuid, const FVoxelCompileNode*> GuidToNode;
	for (const FVoxelCompileNode* Node : Nodes)
	{
		const FVoxelNode_FunctionOutput* Output = Node->GetVoxelNodeAs<FVoxelNode_FunctionOutput>();
		if (!Output)
		{
			continue;
		}
		if (!TerminalGraph->FindOutput(Output->Guid))
		{
			ReportError(TEXT("{0}: No output named {1}"), Node->MakeToken(), Output->Guid.ToString());
			continue;
		}
		if (const FVoxelCompileNode* const* Recorded = GuidToNode.Find(Output->Guid))
		{
			ReportError(TEXT("Duplicated output nodes: {0}, {1}"), (*Recorded)->MakeToken(), Node->MakeToken());
			// The first node stays recorded, so three nodes for one output give two errors, each
			// naming the first node and one of the later ones.
			continue;
		}
		GuidToNode.Add(Output->Guid, Node);
	}
	// The reverse check: outputs the terminal graph declares but no node recorded above provides.
	// It has to follow the sweep, which fills GuidToNode completely.
	for (const FGuid& Guid : TerminalGraph->GetAllFunctionOutputGuids())
	{
		if (!GuidToNode.Contains(Guid))
		{
			const FVoxelGraphFunctionOutput* Output = TerminalGraph->FindOutput(Guid);
			ReportError(TEXT("{0}: Missing function output node for {1}"), TerminalGraph, Output ? Output->Name.ToString() : Guid.ToString());
		}
	}
}

bool FVoxelCompileGraph::HasNodePinMetadata(const FVoxelCompilePin& Pin, const EVoxelPinMetadataFlags Flag)
{
	// Metadata set on the compile pin replaces that of the voxel node's pin entirely: if it is set
	// without Flag, the answer is false even when the node's own pin has the flag.
	if (Pin.NodePinMetadata.IsSet())
	{
		return EnumHasAnyFlags(Pin.NodePinMetadata.GetValue(), Flag);
	}
	FVoxelNode* VoxelNode = Pin.GetNode().VoxelNode.Get();
	if (!VoxelNode)
	{
		return false;
	}
	// Matched by name, so a compile pin with no counterpart of that name on the voxel node has no
	// flags.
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
			// One link is enough to satisfy the pin; the flag is looked up only for unlinked pins.
			if (Pin->LinkedTo.Num() == 0 && HasNodePinMetadata(*Pin, EVoxelPinMetadataFlags::NoDefault))
			{
				Node->AddError(TEXT("Pin ") + Pin->Name.ToString() + TEXT(" needs to be connected"));
			}
		}
	}
}

bool FVoxelCompileGraph::HasLoops() const
{
	// Peels the nodes all of whose sources are peeled, counting each node's links in (by node
	// index: a map of them cost a hash lookup per link).
	TArray<int32> NumLinksIn;
	// Left uninitialized because the loop below writes each slot: NodeIndex is the node's position
	// in Nodes.
	NumLinksIn.SetNumUninitialized(Nodes.Num());
	TArray<const FVoxelCompileNode*> Ready;
	for (const FVoxelCompileNode* Node : Nodes)
	{
		int32 NumLinks = 0;
		for (const FVoxelCompilePin* Pin : Node->InputPins)
		{
			// Links are counted, not distinct sources. A source feeding two inputs of a node adds
			// 2 here and takes 2 away when it is peeled, so the node becomes ready exactly once.
			NumLinks += Pin->LinkedTo.Num();
		}
		NumLinksIn[Node->NodeIndex] = NumLinks;
		if (NumLinks == 0)
		{
			Ready.Add(Node);
		}
	}
	int32 NumPeeled = 0;
	while (Ready.Num() > 0)
	{
		const FVoxelCompileNode* Node = Ready.Pop(EAllowShrinking::No);
		NumPeeled++;
		for (const FVoxelCompilePin* Pin : Node->OutputPins)
		{
			for (const FVoxelCompilePin* Consumer : Pin->LinkedTo)
			{
				// Removed nodes have index -1, which IsValidIndex rejects.
				const int32 Index = Consumer->Node->NodeIndex;
				// A node no longer in the graph is not counted.
				int32* NumLinks = Nodes.IsValidIndex(Index) && Nodes[Index] == Consumer->Node ? &NumLinksIn[Index] : nullptr;
				if (NumLinks && --*NumLinks == 0)
				{
					Ready.Add(Consumer->Node);
				}
			}
		}
	}
	// Nodes on a loop, or fed by one, never reach zero. With A feeding B, B and C feeding each
	// other and C feeding D, only A is peeled: 1 < 4, so there is a loop.
	return NumPeeled < Nodes.Num();
}

void FVoxelCompileGraph::CheckForLoops()
{
	// The sweeps below name the nodes left in the order they leave them in, but can take a sweep
	// per node; they only run once a linear peeling has found a loop.
	if (!HasLoops())
	{
		return;
	}
	// A copy, because the sweeps take nodes out of it and the graph itself must stay as it is.
	TArray<FVoxelCompileNode*> Left = Nodes;
	TSet<const FVoxelCompileNode*> Done;
	// Stops once a whole sweep removes nothing, since Done can then no longer grow and no further
	// node can become ready.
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
					// One unfinished source keeps the node waiting. A node with no links in is
					// ready at once.
					bIsReady &= Done.Contains(Source->Node);
				}
			}
			if (!bIsReady)
			{
				Index++;
				continue;
			}
			Done.Add(Left[Index]);
			// The last node moves into this slot, so Index stays put and that node is examined
			// next.
			Left.RemoveAtSwap(Index, 1, EAllowShrinking::No);
			bRemovedAny = true;
		}
	}
	if (Left.Num() > 0)
	{
		// What is left includes nodes downstream of the loop as well as those on it, as they wait
		// for sources that never finish.
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Loop detected: {0}"), JoinNodes(Left));
	}
}

void FVoxelCompileGraph::CheckNodeGuids()
{
	TMap<FGuid, const FVoxelCompileNode*> GuidToNode;
	for (const FVoxelCompileNode* Node : Nodes)
	{
		// Nodes without a valid GUID are skipped; otherwise two of them would count as duplicates
		// of each other.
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
