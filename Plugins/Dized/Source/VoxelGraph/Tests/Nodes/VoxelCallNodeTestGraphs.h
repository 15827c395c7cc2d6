#pragma once

#include "CoreMinimal.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Nodes/VoxelCallFunctionNodes.h"
#include "Nodes/VoxelFunctionInputNodes.h"
#include "Nodes/VoxelNode_FunctionOutput.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelRuntimeTestGraph.h"
#include "Runtime/VoxelRuntimeTestTypes.h"

// Graphs with functions for the tests of the call and function nodes: functions are terminal
// graphs of the graph under test, each holding a serialized graph made with a builder.
namespace VoxelCallNodeTest
{
	using namespace VoxelRuntimeTest;

	inline const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();

	// Writes the node's pins (after promotions or a call node's pin fixup) into its serialized
	// pins: missing ones are added, types follow the node's.
	inline void StorePins(FVoxelSerializedNode& Node)
	{
		for (const auto& It : Node.GetNode()->GetNameToPin())
		{
			const FVoxelPin& Pin = *It.Value;
			TMap<FName, FVoxelSerializedPin>& Pins = Pin.bIsInput ? Node.InputPins : Node.OutputPins;
			if (!Pins.Contains(Pin.Name))
			{
				FVoxelSerializedGraphBuilder::AddPin(Node, Pin.Name, Pin.Type, Pin.bIsInput);
				continue;
			}
			FVoxelSerializedPin& SerializedPin = Pins[Pin.Name];
			SerializedPin.Type = Pin.Type;
			if (Pin.bIsInput && Pin.Type.HasPinDefaultValue() && !SerializedPin.DefaultValue.IsValid())
			{
				SerializedPin.DefaultValue = FVoxelPinValue(Pin.Type.GetPinDefaultValueType());
			}
		}
	}

	// Gives the node's promotable pins Type (their buffer form following it).
	inline void Promote(FVoxelSerializedNode& Node, const FName PinName, const FVoxelPinType& Type)
	{
		FVoxelNode& VoxelNode = *Node.GetNode();
		VoxelNode.PromotePin(VoxelNode.GetPin(PinName), Type);
		StorePins(Node);
	}

	// A function of Graph with one input and one output per entry, all of Type.
	struct FFunction
	{
		UVoxelTerminalGraph* TerminalGraph = nullptr;
		FGuid Guid;
		TArray<FGuid> Inputs;
		TArray<FGuid> Outputs;
	};
	inline FFunction AddFunction(UVoxelGraph& Graph, const int32 NumInputs, const int32 NumOutputs, const FVoxelPinType& Type = FloatBuffer)
	{
		FFunction Function;
		Function.Guid = FGuid::NewGuid();
		Function.TerminalGraph = NewObject<UVoxelTerminalGraph>(&Graph);
		Graph.GetGuidToTerminalGraph().Add(Function.Guid, Function.TerminalGraph);
		for (int32 Index = 0; Index < NumInputs; Index++)
		{
			FVoxelGraphFunctionInput Input;
			Input.Name = FName(TEXT("Input"), Index + 1);
			Input.Type = Type;
			if (Type.HasPinDefaultValue())
			{
				Input.DefaultPinValue = FVoxelPinValue(Type.GetPinDefaultValueType());
			}
			Function.Inputs.Add(FGuid::NewGuid());
			Function.TerminalGraph->GetGuidToFunctionInput().Add(Function.Inputs.Last(), Input);
		}
		for (int32 Index = 0; Index < NumOutputs; Index++)
		{
			FVoxelGraphFunctionOutput Output;
			Output.Name = FName(TEXT("Output"), Index + 1);
			Output.Type = Type;
			Function.Outputs.Add(FGuid::NewGuid());
			Function.TerminalGraph->GetGuidToFunctionOutput().Add(Function.Outputs.Last(), Output);
		}
		return Function;
	}

	inline void SetGraph(UVoxelTerminalGraph& TerminalGraph, const FVoxelSerializedGraphBuilder& Builder)
	{
		TerminalGraph.GetRuntime().GetSerializedGraph() = Builder.Graph;
	}

	// Function input and output nodes of a function, promoted to the member's type.
	inline FVoxelSerializedNode& AddInputNode(FVoxelSerializedGraphBuilder& Builder, const FName Name, const FGuid& Guid, const FVoxelPinType& Type = FloatBuffer)
	{
		FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_FunctionInput>(Name);
		Node.VoxelNode.Get<FVoxelNode_FunctionInput>().Guid = Guid;
		Promote(Node, FVoxelNode_FunctionInput::ValuePinName, Type);
		return Node;
	}
	inline FVoxelSerializedNode& AddOutputNode(FVoxelSerializedGraphBuilder& Builder, const FName Name, const FGuid& Guid, const FVoxelPinType& Type = FloatBuffer)
	{
		FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_FunctionOutput>(Name);
		Node.VoxelNode.Get<FVoxelNode_FunctionOutput>().Guid = Guid;
		Promote(Node, FVoxelNode_FunctionOutput::ValuePinName, Type);
		return Node;
	}

	// A member call of Function, its pins made from the function as the compiler would.
	inline FVoxelSerializedNode& AddCallNode(FVoxelSerializedGraphBuilder& Builder, const FName Name, UVoxelGraph& Graph, const FFunction& Function)
	{
		FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_CallMemberFunction>(Name);
		FVoxelNode_CallMemberFunction& Call = Node.VoxelNode.Get<FVoxelNode_CallMemberFunction>();
		Call.Guid = Function.Guid;
		Call.FixupCallPins(&Graph);
		StorePins(Node);
		return Node;
	}

	inline FName PinName(const FGuid& Guid)
	{
		return FVoxelNode_CallFunction::MakePinName(Guid);
	}

	// The first queryable node of Struct in Graph's compiled main graph.
	inline const FVoxelNode* FindMainNode(const FVoxelGraphEnvironment& Environment, const UScriptStruct* Struct)
	{
		const FVoxelCompiledTerminalGraph* const* Main = Environment.CompiledGraph->GuidToCompiledTerminalGraph.Find(MainTerminalGraphGuid);
		if (!Main || !*Main)
		{
			return nullptr;
		}
		const TArray<const FVoxelNode*>* Nodes = (*Main)->StructToQueryableNodes.Find(Struct);
		return Nodes && Nodes->Num() > 0 ? (*Nodes)[0] : nullptr;
	}

	// Messages that end with Text.
	inline int32 CountEndingWith(const FVoxelMessageRecorder& Recorder, const TCHAR* Text)
	{
		int32 Count = 0;
		for (const FString& Message : Recorder.Messages)
		{
			Count += Message.EndsWith(Text) ? 1 : 0;
		}
		return Count;
	}
}
