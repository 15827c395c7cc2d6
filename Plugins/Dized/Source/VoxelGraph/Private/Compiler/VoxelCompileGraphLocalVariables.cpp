/*
 * Removes local variable nodes by wiring the consumers of each declaration and usage straight to
 * whatever feeds the declaration. Validation and grouping come first and edit nothing, so a return
 * on error leaves the graph as it was. Usages are bypassed before declarations, because removing a
 * declaration breaks the input links its usages need.
 */
#include "Compiler/VoxelCompileGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelLocalVariableNodes.h"

namespace
{
// Feeds every consumer of Node's first output from its first input (or its default).
void BypassNode(const FVoxelCompileNode& Node, const FVoxelCompilePin* Input)
{
	// With no input there is nothing to pass on, so the consumers just lose this link when the
	// node is removed.
	if (!Input || Node.OutputPins.Num() == 0)
	{
		return;
	}
	// Looped over as a copy, so link changes made along the way cannot disturb the iteration.
	const TArray<FVoxelCompilePin*, TInlineAllocator<4>> Consumers = Node.OutputPins[0]->LinkedTo;
	for (FVoxelCompilePin* Consumer : Consumers)
	{
		Input->CopyAllLinksTo(*Consumer);
	}
}
}

void FVoxelCompileGraph::RemoveLocalVariables()
{
	const TMap<FGuid, FVoxelGraphLocalVariable>* LocalVariables = TerminalGraph ? &TerminalGraph->GetGuidToLocalVariable() : nullptr;

	TArray<FVoxelCompileNode*> Declarations;
	TMap<FGuid, FVoxelCompileNode*> GuidToDeclaration;
	for (FVoxelCompileNode* Node : Nodes)
	{
		const FVoxelNode_LocalVariableDeclaration* Declaration = Node->GetVoxelNodeAs<FVoxelNode_LocalVariableDeclaration>();
		if (!Declaration)
		{
			continue;
		}
		if (!LocalVariables || !LocalVariables->Contains(Declaration->Guid))
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid local variable node: {0}"), Node->MakeToken());
			return;
		}
		if (FVoxelCompileNode* const* Recorded = GuidToDeclaration.Find(Declaration->Guid))
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Multiple local variable declarations not supported: {0}, {1}"), (*Recorded)->MakeToken(), Node->MakeToken());
			return;
		}
		GuidToDeclaration.Add(Declaration->Guid, Node);
		Declarations.Add(Node);
	}

	// Declarations in the order of their first usage.
	TArray<TPair<FVoxelCompileNode*, TArray<FVoxelCompileNode*>>> DeclarationUsages;
	for (FVoxelCompileNode* Node : Nodes)
	{
		const FVoxelNode_LocalVariableUsage* Usage = Node->GetVoxelNodeAs<FVoxelNode_LocalVariableUsage>();
		if (!Usage)
		{
			continue;
		}
		FVoxelCompileNode* const* Declaration = GuidToDeclaration.Find(Usage->Guid);
		if (!Declaration)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Missing local variable declaration: {0}"), Node->MakeToken());
			return;
		}
		auto* Entry = DeclarationUsages.FindByPredicate([&](const auto& Pair) { return Pair.Key == *Declaration; });
		if (!Entry)
		{
			Entry = &DeclarationUsages.Emplace_GetRef(*Declaration, TArray<FVoxelCompileNode*>());
		}
		Entry->Value.Add(Node);
	}

	for (const auto& [Declaration, Usages] : DeclarationUsages)
	{
		const FVoxelCompilePin* Input = Declaration->InputPins.Num() > 0 ? Declaration->InputPins[0] : nullptr;
		for (FVoxelCompileNode* Usage : Usages)
		{
			// If S feeds the declaration and this usage feeds C, C receives the link from S and
			// the usage can go.
			BypassNode(*Usage, Input);
			RemoveNode(*Usage);
		}
	}
	// Walks all the declarations, including those without usages, which DeclarationUsages does not
	// hold.
	for (FVoxelCompileNode* Declaration : Declarations)
	{
		BypassNode(*Declaration, Declaration->InputPins.Num() > 0 ? Declaration->InputPins[0] : nullptr);
		RemoveNode(*Declaration);
	}
}
