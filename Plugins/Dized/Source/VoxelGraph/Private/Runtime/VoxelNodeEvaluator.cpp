/*
 * Picks the node an evaluation starts from and keeps it together with its environment and compiled
 * terminal graph. Create returns an empty evaluator when no suitable node is found, so its result
 * must be checked before MakeContext is called. Some failures are reported as messages, while
 * others, such as a missing graph or a mismatched explicit node, stay silent.
 */
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelOutputNode.h"

FVoxelNodeEvaluator FVoxelNodeEvaluator::Create(
	const UScriptStruct* NodeStruct,
	const TSharedRef<const FVoxelGraphEnvironment>& Environment,
	UVoxelTerminalGraph* TerminalGraph,
	const FVoxelNode* Node)
{
	UVoxelGraph* Graph = Cast<UVoxelGraph>(Environment->CompiledGraph->Graph.Resolve());
	if (!Graph)
	{
		return {};
	}
	if (!TerminalGraph)
	{
		TerminalGraph = Graph->FindMainTerminalGraphInHierarchy();
		if (!TerminalGraph)
		{
			return {};
		}
	}
	const FVoxelCompiledTerminalGraph* const* Found = Environment->CompiledGraph->GuidToCompiledTerminalGraph.Find(TerminalGraph->GetGuid());
	// A missing entry and a null one are both treated as a failed compilation.
	if (!Found || !*Found)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Failed to compile {0}"), TerminalGraph);
		return {};
	}
	const FVoxelCompiledTerminalGraph* CompiledTerminalGraph = *Found;

	// An explicit node is checked for its type alone; the caller must pass one that belongs to
	// this terminal graph.
	if (Node)
	{
		if (!Node->GetStruct()->IsChildOf(NodeStruct))
		{
			return {};
		}
		return {Node, Environment, CompiledTerminalGraph};
	}
	if (!NodeStruct->IsChildOf(FVoxelOutputNode::StaticStruct()))
	{
		return {};
	}

	// Queryable nodes are filed under their own struct and its parents below FVoxelNode, so
	// looking up the base type finds output nodes of every derived type.
	const TArray<const FVoxelNode*>* OutputNodes = CompiledTerminalGraph->StructToQueryableNodes.Find(FVoxelOutputNode::StaticStruct());
	if (!OutputNodes || OutputNodes->IsEmpty())
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0} is missing an output node of type {1}"), TerminalGraph, NodeStruct->GetName());
		return {};
	}
	// Counts output nodes of all types, before the type is compared: two of them are an error even
	// if just one matches NodeStruct.
	if (OutputNodes->Num() > 1)
	{
		TArray<FString> Names;
		for (const FVoxelNode* OutputNode : *OutputNodes)
		{
			Names.Add(OutputNode->GetNodeRef().GetDisplayText());
		}
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0} has more than one output node: {1}"), TerminalGraph, FString::Join(Names, TEXT(", ")));
		return {};
	}
	const FVoxelNode* OutputNode = (*OutputNodes)[0];
	if (!OutputNode->GetStruct()->IsChildOf(NodeStruct))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0} has an output node of type {1}, but {2} was expected"), TerminalGraph, OutputNode->GetStruct()->GetName(), NodeStruct->GetName());
		return {};
	}
	return {OutputNode, Environment, CompiledTerminalGraph};
}

TUniquePtr<FVoxelGraphContext> FVoxelNodeEvaluator::MakeContext(FVoxelDependencyCollector& DependencyCollector) const
{
	check(IsValid());
	return MakeUnique<FVoxelGraphContext>(*Environment, *CompiledTerminalGraph, DependencyCollector);
}
