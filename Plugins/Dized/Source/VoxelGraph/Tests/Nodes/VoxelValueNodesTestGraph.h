#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelValueNodesTestTypes.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelRuntimeTestGraph.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Graph/VoxelTestBuffers.h"

#include <gtest/gtest.h>

// A serialized graph of nodes set up in code, compiled and evaluated through its output node:
//
//     FVoxelValueNodesTestGraph Graph(FVoxelPinType::Make<int32>());
//     Graph.AddNode<FVoxelNode_ArrayLength>("Length", [](FVoxelNode& Node) { ... });
//     Graph.Link("Length", "Result");                       // into the output
//     const FVoxelRuntimePinValue Value = Graph.Evaluate();
namespace VoxelValueNodesTest
{
	// Element Index of a buffer value, or the value itself.
	template <typename T>
	T Element(const FVoxelRuntimePinValue& Value, const int32 Index = 0)
	{
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		return Buffer ? Buffer->GetGeneric(Index).Get<T>() : Value.Get<T>();
	}
	template <typename T>
	TArray<T> Elements(const FVoxelRuntimePinValue& Value)
	{
		TArray<T> Result;
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		for (int32 Index = 0; Buffer && Index < Buffer->Num(); Index++)
		{
			Result.Add(Buffer->GetGeneric(Index).Get<T>());
		}
		return Result;
	}
	// A buffer value of the given elements.
	template <typename BufferType, typename T>
	FVoxelRuntimePinValue MakeBuffer(const TArray<T>& Values)
	{
		return FVoxelRuntimePinValue::Make(VoxelTestBuffers::MakeBuffer<BufferType>(std::vector<T>(Values.GetData(), Values.GetData() + Values.Num())));
	}
	// The same elements, typed as a buffer array.
	inline FVoxelRuntimePinValue AsArray(FVoxelRuntimePinValue Value)
	{
		Value.SetType(Value.GetType().GetBufferArrayType());
		return Value;
	}

	class FGraph
	{
	public:
		FVoxelSerializedGraphBuilder Builder;
		// The graph asset of the last Evaluate.
		UVoxelGraph* LastGraph = nullptr;

		explicit FGraph(const FVoxelPinType& OutputType)
		{
			AddNode<FVoxelValueNodesTestNode_Output>("Output", [&](FVoxelValueNodesTestNode_Output& Node)
			{
				Node.PromotePin(Node.GetPin("Value"), OutputType);
			});
		}

		// A node of class T, set up by Setup before its pins are stored.
		template <typename T>
		T& AddNode(const FName Name, TFunctionRef<void(T&)> Setup = [](T&) {})
		{
			FVoxelSerializedNode& Node = Builder.AddNode<T>(Name);
			T& VoxelNode = Node.VoxelNode.Get<T>();
			Setup(VoxelNode);
			FVoxelSerializedGraphBuilder::StorePins(Node);
			return VoxelNode;
		}
		// A source of Value, typed Type (Value's own type when unset).
		void AddSource(const FName Name, const FVoxelRuntimePinValue& Value, const FVoxelPinType* Type = nullptr)
		{
			static int32 NextKey = 1;
			const int32 Key = NextKey++;
			FVoxelValueNodesTestNode_Source::Registry().Add(Key, Value);
			AddNode<FVoxelValueNodesTestNode_Source>(Name, [&](FVoxelValueNodesTestNode_Source& Node)
			{
				Node.Key = Key;
				Node.PromotePin(Node.GetPin("Value"), Type ? *Type : Value.GetType());
			});
		}
		void Link(const FName FromNode, const FName FromPin, const FName ToNode = "Output", const FName ToPin = "Value")
		{
			Builder.Link(FromNode, FromPin, ToNode, ToPin);
		}
		FVoxelSerializedPin& Input(const FName NodeName, const FName PinName)
		{
			return Builder.Input(NodeName, PinName);
		}

		// The messages of the last compilation.
		TArray<FString> GetCompileMessages() const
		{
			TArray<FString> Messages;
			for (const TSharedRef<FVoxelMessage>& Message : LastGraph->GetMainTerminalGraph().GetRuntime().CompileMessages)
			{
				Messages.Add(Message->ToString());
			}
			return Messages;
		}

		// Compiles the graph and reads the output once, over NumPositions positions (X = 0, 1,
		// ...) when given. An empty value when the graph does not compile.
		FVoxelRuntimePinValue Evaluate(const int32 NumPositions = -1)
		{
			UVoxelGraph& Graph = VoxelRuntimeTest::MakeGraph(Builder);
			LastGraph = &Graph;
			const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelValueNodesTestNode_Output::StaticStruct(), VoxelRuntimeTest::MakeEnvironment(Graph));
			if (!Evaluator.IsValid())
			{
				for (const FString& Message : GetCompileMessages())
				{
					ADD_FAILURE() << TCHAR_TO_UTF8(*Message);
				}
				return {};
			}
			const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			FVoxelGraphQuery& Query = Context->MakeQuery();
			if (NumPositions >= 0)
			{
				TArray<FVector> Positions;
				for (int32 Index = 0; Index < NumPositions; Index++)
				{
					Positions.Add(FVector(Index, 0, 0));
				}
				Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(VoxelRuntimeTest::MakePositions(Positions));
			}
			return Evaluator.GetNode<FVoxelValueNodesTestNode_Output>().ValuePin.GetSynchronous(Query);
		}
	};
}
