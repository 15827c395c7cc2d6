#pragma once

#include "CoreMinimal.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Nodes/VoxelSpatialNodeTestTypes.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelRuntimeTestGraph.h"
#include "Runtime/VoxelRuntimeTestTypes.h"

// Evaluating the graphs of the position-aware node tests.
namespace VoxelSpatialNodeTest
{
	// Node Name's voxel node in Builder, to change its settings before it is compiled.
	template <typename T>
	T& EditNode(FVoxelSerializedGraphBuilder& Builder, const FName Name)
	{
		return Builder.Node(Name).VoxelNode.Get<T>();
	}

	// One more element of the variadic pin ArrayName of node Name, stored with Default.
	inline FVoxelSerializedPin& AddArrayElement(FVoxelSerializedGraphBuilder& Builder, const FName Name, const FName ArrayName, const FVoxelPinValue& Default)
	{
		FVoxelSerializedNode& Node = Builder.Node(Name);
		FVoxelNode& VoxelNode = Node.VoxelNode.Get<FVoxelNode>();
		const FName PinName = VoxelNode.AddPinToArray(ArrayName);
		check(!PinName.IsNone());
		FVoxelSerializedPin& Pin = FVoxelSerializedGraphBuilder::AddPin(Node, PinName, VoxelNode.GetPin(PinName).Type, true);
		Pin.DefaultValue = Default;
		return Pin;
	}

	// The compiled node of type T (the first when there are several).
	template <typename T>
	const T& FindCompiledNode(const FVoxelNodeEvaluator& Evaluator)
	{
		for (const TSharedPtr<FVoxelNode>& Node : Evaluator.CompiledTerminalGraph->Nodes)
		{
			if (Node->GetStruct()->IsChildOf(T::StaticStruct()))
			{
				return static_cast<const T&>(*Node);
			}
		}
		check(false);
		return *static_cast<const T*>(nullptr);
	}

	// The evaluator of OutputType's node in Builder's graph; the texts the compiler reported go to
	// OutCompileMessages when given.
	template <typename OutputType>
	FVoxelNodeEvaluator MakeEvaluator(const FVoxelSerializedGraphBuilder& Builder, TArray<FString>* OutCompileMessages = nullptr)
	{
		UVoxelGraph& Graph = VoxelRuntimeTest::MakeGraph(Builder);
		const TSharedRef<FVoxelGraphEnvironment> Environment = VoxelRuntimeTest::MakeEnvironment(Graph);
		for (const TSharedRef<FVoxelMessage>& Message : Graph.GetMainTerminalGraph().GetRuntime().CompileMessages)
		{
			if (OutCompileMessages)
			{
				OutCompileMessages->Add(Message->ToString());
			}
		}
		return FVoxelNodeEvaluator::Create(OutputType::StaticStruct(), Environment);
	}

	// A query over the 3D positions Positions, or the 2D ones Positions2D when given instead.
	inline FVoxelGraphQuery& MakeQuery(FVoxelGraphContext& Context, const TArray<FVector>& Positions, const TArray<FVector2D>& Positions2D)
	{
		FVoxelGraphQuery& Query = Context.MakeQuery();
		if (Positions2D.Num() > 0)
		{
			FVoxelVector2DBuffer Buffer;
			Buffer.Allocate(Positions2D.Num());
			for (int32 Index = 0; Index < Positions2D.Num(); Index++)
			{
				Buffer.SetGeneric(Index, FVoxelRuntimePinValue::Make(Positions2D[Index]));
			}
			Query.AddParameter<FVoxelGraphParameters::FPosition2D>().SetLocalFloat(Buffer);
		}
		else
		{
			Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(VoxelRuntimeTest::MakePositions(Positions));
		}
		return Query;
	}

	// The value the output node of OutputType reads.
	template <typename OutputType>
	FVoxelRuntimePinValue Evaluate(const FVoxelNodeEvaluator& Evaluator, const TArray<FVector>& Positions, const TArray<FVector2D>& Positions2D = {})
	{
		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		return Evaluator.GetNode<OutputType>().ValuePin.GetSynchronous(MakeQuery(*Context, Positions, Positions2D));
	}

	// The same as its producer left it: without the output's own size check, so that an empty
	// buffer stays empty.
	template <typename OutputType>
	FVoxelRuntimePinValue EvaluateRaw(const FVoxelNodeEvaluator& Evaluator, const TArray<FVector>& Positions, const TArray<FVector2D>& Positions2D = {})
	{
		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& Query = MakeQuery(*Context, Positions, Positions2D);
		const FVoxelInputPinRef& Pin = Evaluator.GetNode<OutputType>().ValuePin;
		if (Pin.NeedsCompute(Query))
		{
			Pin.ComputeUpstream(Query);
			Context->RunTasks();
		}
		return Pin.GetValue(Query);
	}

	// The elements of a buffer value of T; empty for any other value.
	template <typename T>
	TArray<T> ToArrayOf(const FVoxelRuntimePinValue& Value)
	{
		TArray<T> Result;
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		for (int32 Index = 0; Buffer && Index < Buffer->Num(); Index++)
		{
			Result.Add(Buffer->GetGeneric(Index).Get<T>());
		}
		return Result;
	}

	inline TArray<FVector> MakeGrid(const int32 Num)
	{
		TArray<FVector> Positions;
		for (int32 Index = 0; Index < Num; Index++)
		{
			Positions.Add(FVector(Index * 3.7, Index * -1.3 + 5, Index * 0.9 - 40));
		}
		return Positions;
	}
}
