#pragma once

#include "CoreMinimal.h"
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelSerializedGraphBuilder.h"
#include "Nodes/VoxelNode_UFunction.h"

// Serialized graphs around one template node whose pins the editor would have resolved, and
// what its expansion made.
//
//     FVoxelComputeNodeTestGraph Test;
//     Test.AddTemplate<FVoxelTemplateNode_Less>("Less", {{"A", FloatType}, {"B", Int32Type}, {"Result", BoolType}});
//     Test.Builder.Input("Less", "A").DefaultValue = FVoxelPinValue::Make(1.5f);
//     const TSharedRef<FVoxelCompileGraph> Graph = Test.Expand();
//     Test.Describe(*Graph); // {"Int32ToDouble", "FloatToDouble", "VoxelComputeNode_Less_Double"}, in creation order
struct FVoxelComputeNodeTestGraph
{
	FVoxelSerializedGraphBuilder Builder;

	// The template node T with the pins of Types promoted to them (element pins of a variadic
	// pin first added up to ArrayNum), every pin stored with its type's default value.
	template <typename T>
	FVoxelSerializedNode& AddTemplate(const FName Name, const TArray<TPair<FName, FVoxelPinType>>& Types, const int32 ArrayNum = 0)
	{
		FVoxelSerializedNode& Node = Builder.AddNode<T>(Name);
		FVoxelNode& VoxelNode = Node.VoxelNode.Get<T>();
		for (const auto& It : VoxelNode.GetNameToVariadicPin())
		{
			while (It.Value->PinNames.Num() < ArrayNum)
			{
				VoxelNode.AddPinToArray(It.Key);
			}
		}
		for (const auto& [PinName, Type] : Types)
		{
			VoxelNode.PromotePin(VoxelNode.GetPin(PinName), Type);
		}
		Node.InputPins.Reset();
		Node.OutputPins.Reset();
		for (const auto& It : VoxelNode.GetNameToPin())
		{
			FVoxelSerializedGraphBuilder::AddPin(Node, It.Value->Name, It.Value->Type, It.Value->bIsInput);
		}
		return Node;
	}

	// Translated, templates replaced, pass-throughs removed.
	TSharedRef<FVoxelCompileGraph> Expand()
	{
		const TSharedRef<FVoxelCompileGraph> Graph = Builder.Translate();
		Graph->ReplaceTemplates();
		Graph->RemovePassthroughs();
		return Graph;
	}

	// A library function's name, or a node structure's name.
	static FString Describe(const FVoxelCompileNode& Node)
	{
		if (const FVoxelNode_UFunction* Function = Node.GetVoxelNodeAs<FVoxelNode_UFunction>())
		{
			return Function->GetFunction()->GetName();
		}
		return Node.VoxelNode ? Node.VoxelNode->GetStruct()->GetName() : Node.Pins[0]->Name.ToString();
	}

	// The nodes the expansion of the template node made, in creation order.
	static TArray<FString> DescribeExpansion(const FVoxelCompileGraph& Graph)
	{
		TArray<const FVoxelCompileNode*> Nodes;
		for (const FVoxelCompileNode* Node : Graph.GetNodes())
		{
			if (Node->NodeRef.TemplateInstance > 0)
			{
				Nodes.Add(Node);
			}
		}
		Nodes.Sort([](const FVoxelCompileNode& A, const FVoxelCompileNode& B) { return A.NodeRef.TemplateInstance < B.NodeRef.TemplateInstance; });
		TArray<FString> Result;
		for (const FVoxelCompileNode* Node : Nodes)
		{
			Result.Add(Describe(*Node));
		}
		return Result;
	}

	static const FVoxelCompileNode* FindNode(const FVoxelCompileGraph& Graph, const FName Title)
	{
		for (const FVoxelCompileNode* Node : Graph.GetNodes())
		{
			if (Node->NodeRef.EdGraphNodeTitle == Title && Node->NodeRef.TemplateInstance == 0)
			{
				return Node;
			}
		}
		return nullptr;
	}
};
