#pragma once

#include "CoreMinimal.h"
#include "Runtime/VoxelGraphContext.h"

class FVoxelDependencyCollector;
class FVoxelGraphEnvironment;
class UVoxelTerminalGraph;
struct FVoxelCompiledTerminalGraph;
struct FVoxelNode;

// What a caller outside the graph module keeps to evaluate one output node of a graph:
//
//     const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FMyOutputNode::StaticStruct(), Environment);
//     if (!Evaluator.IsValid()) { return; }           // the reason was reported
//     const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(DependencyCollector);
//     FVoxelGraphQuery& Query = Context->MakeQuery();
//     Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(Positions);
//     const FVoxelRuntimePinValue Value = Evaluator.GetNode<FMyOutputNode>().ValuePin.GetSynchronous(Query);
//
// The evaluator holds the environment, which holds the compiled graph; it may be shared by
// threads, each evaluating in a context of its own.
struct VOXELGRAPH_API FVoxelNodeEvaluator
{
	const FVoxelNode* Node = nullptr;
	TSharedPtr<const FVoxelGraphEnvironment> Environment;
	const FVoxelCompiledTerminalGraph* CompiledTerminalGraph = nullptr;

	// The output node of NodeStruct in TerminalGraph (the main terminal graph of the hierarchy
	// when null), or Node itself when given; empty on failure, with an error reported when the
	// graph has not exactly one output node or it is of another type.
	[[nodiscard]] static FVoxelNodeEvaluator Create(
		const UScriptStruct* NodeStruct,
		const TSharedRef<const FVoxelGraphEnvironment>& Environment,
		UVoxelTerminalGraph* TerminalGraph = nullptr,
		const FVoxelNode* Node = nullptr);

	[[nodiscard]] bool IsValid() const
	{
		return Node != nullptr;
	}
	template <typename T>
	[[nodiscard]] const T& GetNode() const
	{
		return static_cast<const T&>(*Node);
	}
	[[nodiscard]] TUniquePtr<FVoxelGraphContext> MakeContext(FVoxelDependencyCollector& DependencyCollector) const;
};
