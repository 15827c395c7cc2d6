#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Utilities/VoxelObjectUtilities.h"

#include <gtest/gtest.h>

#include <string>

// One template node on a compile graph, fed by sources of given types and read by a consumer,
// then the template pass: what the expansion made, by name, and where the links go.
class FVoxelMathNodeExpansion
{
public:
	FVoxelSerializedGraph SerializedGraph;
	FVoxelCompileGraph Graph{nullptr, SerializedGraph};
	FVoxelMessageRecorder Recorder;
	TArray<FVoxelCompilePin*> Sources;
	FVoxelCompileNode* Consumer = nullptr;

	template <typename T>
	static FVoxelPinType Uniform()
	{
		return FVoxelPinType::Make<T>();
	}
	template <typename T>
	static FVoxelPinType Buffer()
	{
		return FVoxelPinType::Make<T>().GetBufferType();
	}
	static FVoxelPinType LinearColor(const bool bBuffer = false)
	{
		const FVoxelPinType Type = FVoxelTemplateNode::GetFloatTypes()[3];
		return bBuffer ? Type.GetBufferType() : Type;
	}

	// The template's inputs take InputTypes in pin order, its output OutputType.
	void Expand(const UScriptStruct* Struct, const TArray<FVoxelPinType>& InputTypes, const FVoxelPinType& OutputType)
	{
		const TSharedRef<FVoxelNode> VoxelNode = FVoxelUtilities::MakeSharedStruct<FVoxelNode>(Struct);
		FVoxelCompileNode& Template = Graph.NewNode(EVoxelCompileNodeType::Struct, MakeRef("Template"));
		int32 InputIndex = 0;
		FVoxelCompilePin* Output = nullptr;
		for (const auto& It : VoxelNode->GetNameToPin())
		{
			if (!It.Value->bIsInput)
			{
				Output = &Template.NewOutputPin(It.Key, OutputType);
				continue;
			}
			FVoxelCompileNode& Source = Graph.NewNode(EVoxelCompileNodeType::Passthrough, MakeRef("Source"));
			FVoxelCompilePin& SourcePin = Source.NewOutputPin(FName(FString::Printf(TEXT("Source%d"), InputIndex)), InputTypes[InputIndex]);
			SourcePin.MakeLinkTo(Template.NewInputPin(It.Key, InputTypes[InputIndex]));
			Sources.Add(&SourcePin);
			InputIndex++;
		}
		ASSERT_EQ(InputIndex, InputTypes.Num());
		ASSERT_TRUE(Output);
		Template.SetVoxelNode(VoxelNode);
		Consumer = &Graph.NewNode(EVoxelCompileNodeType::Passthrough, MakeRef("Consumer"));
		Output->MakeLinkTo(Consumer->NewInputPin("Result", OutputType));
		Consumer->NewOutputPin("Out", OutputType);
		Graph.ReplaceTemplates();
	}

	static FVoxelGraphNodeRef MakeRef(const FName Title)
	{
		FVoxelGraphNodeRef Ref;
		Ref.NodeId = Title;
		Ref.EdGraphNodeTitle = Title;
		return Ref;
	}

	// Struct nodes by struct or library function name; pass-through nodes are left out.
	static FString Describe(const FVoxelCompileNode& Node)
	{
		if (const FVoxelNode_UFunction* Function = Node.GetVoxelNodeAs<FVoxelNode_UFunction>())
		{
			return Function->GetFunction()->GetName();
		}
		return Node.VoxelNode->GetStruct()->GetName();
	}
	// The struct nodes the expansion left, sorted (removing the template reorders the graph).
	std::string AddedNodes() const
	{
		TArray<FString> Result;
		for (const FVoxelCompileNode* Node : Graph.GetNodes())
		{
			if (Node->Type == EVoxelCompileNodeType::Struct)
			{
				Result.Add(Describe(*Node));
			}
		}
		return Sorted(Result);
	}
	static std::string Sorted(TArray<FString> Names)
	{
		Names.Sort();
		return TCHAR_TO_UTF8(*FString::Join(Names, TEXT(", ")));
	}
	TArray<const FVoxelCompileNode*> NodesOf(const FString& Name) const
	{
		TArray<const FVoxelCompileNode*> Result;
		for (const FVoxelCompileNode* Node : Graph.GetNodes())
		{
			if (Node->Type == EVoxelCompileNodeType::Struct && Describe(*Node) == Name)
			{
				Result.Add(Node);
			}
		}
		return Result;
	}
	int32 Count(const FString& Name) const
	{
		return NodesOf(Name).Num();
	}

	// The pin feeding Input, through pass-through nodes; null when unlinked.
	static const FVoxelCompilePin* SourceOf(const FVoxelCompilePin& Input)
	{
		const FVoxelCompilePin* Pin = Input.LinkedTo.Num() == 1 ? Input.LinkedTo[0] : nullptr;
		while (Pin && Pin->GetNode().Type == EVoxelCompileNodeType::Passthrough && Pin->GetNode().InputPins.Num() > 0)
		{
			const FVoxelCompilePin& Forwarded = *Pin->GetNode().InputPins[Pin->GetNode().OutputPins.IndexOfByKey(Pin)];
			Pin = Forwarded.LinkedTo.Num() == 1 ? Forwarded.LinkedTo[0] : nullptr;
		}
		return Pin;
	}
	// What the consumer reads in place of the template's output.
	const FVoxelCompilePin* Result() const
	{
		return SourceOf(*Consumer->InputPins[0]);
	}
	bool ReportedInternalError() const
	{
		return Recorder.Messages.Contains(TEXT("Template: internal error when expanding template node"));
	}
};

class VoxelMathNodeExpansionTest : public ::testing::Test, public FVoxelMathNodeExpansion
{
};
