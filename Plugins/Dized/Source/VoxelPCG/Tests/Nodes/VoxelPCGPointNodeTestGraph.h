/*
 * Builds, compiles and evaluates graphs of point nodes whose inputs come from a static registry of
 * values. The graph object clears that registry, creates the output node, and collects nodes,
 * sources and links in its builder until Evaluate turns them into a new graph and reads the three
 * output pins. FVoxelPCGTestPoints assembles the input sets through chained calls, and the
 * VoxelPCGTestRead functions take the resulting values apart. Sources and links must be added
 * before Evaluate, and pointers read from a result depend on that result staying alive.
 */
#pragma once

// Small graphs of point nodes fed by FVoxelPCGTestNode_Value sources and read through
// FVoxelPCGTestNode_PointOutput, and the point sets they run on:
//
//     FVoxelPCGPointGraph Graph;
//     Graph.AddSource("In", FVoxelPCGPointGraph::MakeSetValue(Points));
//     Graph.AddNode<FVoxelNode_ApplyScale>("Node");
//     Graph.Link("In", "Value", "Node", "In");
//     Graph.Link("Node", "Out", "Output", "Points");
//     const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate();

#include "CoreMinimal.h"
#include "VoxelPCGPointNodeTestTypes.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Startup/DizedNames.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

// Point sets built attribute by attribute.
class FVoxelPCGTestPoints
{
public:
	TSharedRef<FVoxelPointSet> Points = FVoxelPointSet::Create();

	// Sets the point count only. Each setter below sizes its buffer from the array it is given,
	// not from this number.
	explicit FVoxelPCGTestPoints(const int32 Num)
	{
		Points->SetNum(Num);
	}

	FVoxelPCGTestPoints& Positions(const TArray<FVector>& Values)
	{
		FVoxelDoubleVectorBuffer Buffer;
		Fill(Buffer.X, Buffer.Y, Buffer.Z, Values);
		return Add(DizedNames::Point_Position, MoveTemp(Buffer));
	}
	FVoxelPCGTestPoints& Vectors(const FName Name, const TArray<FVector>& Values)
	{
		FVoxelVectorBuffer Buffer;
		Fill(Buffer.X, Buffer.Y, Buffer.Z, Values);
		return Add(Name, MoveTemp(Buffer));
	}
	// Takes double-precision quaternions and narrows each component to float, so expected values
	// should be narrowed the same way before an exact comparison.
	FVoxelPCGTestPoints& Rotations(const TArray<FQuat>& Values)
	{
		FVoxelQuaternionBuffer Buffer;
		// The four components are separate float buffers, and each needs its storage before Edit
		// can write to it.
		for (FVoxelFloatBuffer* Member : {&Buffer.X, &Buffer.Y, &Buffer.Z, &Buffer.W})
		{
			Member->Allocate(Values.Num());
		}
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.X.Edit(Index) = float(Values[Index].X);
			Buffer.Y.Edit(Index) = float(Values[Index].Y);
			Buffer.Z.Edit(Index) = float(Values[Index].Z);
			Buffer.W.Edit(Index) = float(Values[Index].W);
		}
		return Add(DizedNames::Point_Rotation, MoveTemp(Buffer));
	}
	FVoxelPCGTestPoints& Floats(const FName Name, const TArray<float>& Values)
	{
		FVoxelFloatBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.Edit(Index) = Values[Index];
		}
		return Add(Name, MoveTemp(Buffer));
	}
	FVoxelPCGTestPoints& Ids(const TArray<uint64>& Values)
	{
		FVoxelPointIdBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.Edit(Index).PointId = Values[Index];
		}
		return Add(DizedNames::Point_Id, MoveTemp(Buffer));
	}

	// Takes temporaries or moved buffers: for a plain variable BufferType would deduce to a
	// reference type, which MakeShared cannot create. Returning the object itself is what allows
	// chains such as Positions(...).Ids(...).
	template <typename BufferType>
	FVoxelPCGTestPoints& Add(const FName Name, BufferType&& Buffer)
	{
		const TSharedRef<BufferType> Shared = MakeShared<BufferType>(MoveTemp(Buffer));
		(void)Shared->Num();
		Points->Add(Name, Shared);
		return *this;
	}

private:
	// X, Y and Z share one MemberType, so a call cannot mix precisions. The same body serves both:
	// FVector components are stored unchanged in double buffers and narrowed to float in the
	// others.
	template <typename MemberType, typename ValueType>
	static void Fill(MemberType& X, MemberType& Y, MemberType& Z, const TArray<ValueType>& Values)
	{
		X.Allocate(Values.Num());
		Y.Allocate(Values.Num());
		Z.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			X.Edit(Index) = Values[Index].X;
			Y.Edit(Index) = Values[Index].Y;
			Z.Edit(Index) = Values[Index].Z;
		}
	}
};

// Reading what came out.
namespace VoxelPCGTestRead
{
	// Null when the pin gave no value or a struct that is not a point set. The pointer refers to
	// memory held through Value, so Value must outlive its use.
	inline const FVoxelPointSet* GetSet(const FVoxelRuntimePinValue& Value)
	{
		return Value.GetStruct() && Value.GetStruct()->IsChildOf(FVoxelPointSet::StaticStruct())
			? static_cast<const FVoxelPointSet*>(Value.GetStructMemory(FVoxelPointSet::StaticStruct()))
			: nullptr;
	}

	// Requires exactly BufferType: a buffer of a derived struct gives null here, just as an absent
	// attribute does.
	template <typename BufferType>
	const BufferType* Find(const FVoxelPointSet& Points, const FName Name)
	{
		const TSharedRef<const FVoxelBuffer>* Buffer = Points.Attributes.Find(Name);
		return Buffer && (*Buffer)->GetStruct() == BufferType::StaticStruct() ? static_cast<const BufferType*>(&Buffer->Get()) : nullptr;
	}

	// The elements of a vector-like buffer of any precision (X, Y, Z members).
	template <typename BufferType>
	TArray<FVector> Vectors(const BufferType& Buffer)
	{
		// Runs over the buffer's own count, not a point count, so a buffer holding a single value
		// gives one element however many points the set has.
		TArray<FVector> Result;
		for (int32 Index = 0; Index < Buffer.Num(); Index++)
		{
			Result.Add(FVector(Buffer.X[Index], Buffer.Y[Index], Buffer.Z[Index]));
		}
		return Result;
	}
	inline TArray<FVector> Positions(const FVoxelPointSet& Points)
	{
		const FVoxelDoubleVectorBuffer* Buffer = Find<FVoxelDoubleVectorBuffer>(Points, DizedNames::Point_Position);
		return Buffer ? Vectors(*Buffer) : TArray<FVector>();
	}
	inline TArray<float> Floats(const FVoxelBuffer& Buffer)
	{
		TArray<float> Result;
		// The cast is unchecked: the caller must already know that this is a float buffer, for
		// example from Find.
		const FVoxelFloatBuffer& Floats = static_cast<const FVoxelFloatBuffer&>(Buffer);
		for (int32 Index = 0; Index < Floats.Num(); Index++)
		{
			Result.Add(Floats[Index]);
		}
		return Result;
	}
}

class FVoxelPCGPointGraph
{
public:
	FVoxelSerializedGraphBuilder Builder;
	// Grows over the whole life of the object, across several evaluations, whereas CompileMessages
	// is refilled by each Evaluate. A test that evaluates twice resets this one itself if it wants
	// to count messages per run.
	TArray<FString> Messages;
	// The messages of the last compilation.
	TArray<FString> CompileMessages;

	// Holds the pin values themselves, so that the sets returned by GetPoints and GetOther stay
	// valid as long as the result does. Calling either on a temporary result leaves a pointer that
	// may dangle after the statement.
	struct FResult
	{
		FVoxelRuntimePinValue Points;
		FVoxelRuntimePinValue Other;
		FVoxelRuntimePinValue Value;

		const FVoxelPointSet* GetPoints() const
		{
			return VoxelPCGTestRead::GetSet(Points);
		}
		const FVoxelPointSet* GetOther() const
		{
			return VoxelPCGTestRead::GetSet(Other);
		}
	};

	// ValueType: the type the test reads on "Value" (none when it reads only point sets).
	explicit FVoxelPCGPointGraph(const FVoxelPinType& ValueType = FVoxelPinType::Make<float>().GetBufferType())
		: Consumer([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); })
	{
		// The registry and the runs are static, shared by every graph object. Creating or
		// destroying a second graph while one is in use would wipe the first one's sources, so
		// keep one alive at a time.
		FVoxelPCGTestNode_Value::Registry.Reset();
		FVoxelPCGTestNode_Value::Runs.Reset();
		AddNode<FVoxelPCGTestNode_PointOutput>("Output", [&](FVoxelPCGTestNode_PointOutput& Node)
		{
			Node.PromotePin(Node.GetPin("Value"), ValueType);
		});
	}
	~FVoxelPCGPointGraph()
	{
		FVoxelPCGTestNode_Value::Registry.Reset();
		FVoxelPCGTestNode_Value::Runs.Reset();
	}

	static FVoxelRuntimePinValue MakeSetValue(const TSharedRef<FVoxelPointSet>& Points)
	{
		return FVoxelRuntimePinValue::MakeStruct(FVoxelPointSet::StaticStruct(), &Points.Get());
	}
	template <typename BufferType>
	static FVoxelRuntimePinValue MakeBufferValue(BufferType Buffer)
	{
		return FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
	}

	// A node of class T, set up by Setup before its pins are stored.
	template <typename T>
	T& AddNode(const FName Name, TFunctionRef<void(T&)> Setup = [](T&) {})
	{
		FVoxelSerializedNode& Node = Builder.AddNode<T>(Name);
		T& VoxelNode = Node.VoxelNode.Get<T>();
		// Setup has to come before StorePins: a pin promoted in it, such as "Value", is then
		// stored with its promoted type and can be linked as that type.
		Setup(VoxelNode);
		FVoxelSerializedGraphBuilder::StorePins(Node);
		return VoxelNode;
	}
	// A source of Value under Key (the registry entry the test may read back).
	void AddSource(const FName Name, const FVoxelRuntimePinValue& Value, const int32 Key)
	{
		// The node itself carries just the key, while its pin takes the type of Value. Sources in
		// one graph need different keys to stay apart.
		FVoxelPCGTestNode_Value::Registry.Add(Key, Value);
		AddNode<FVoxelPCGTestNode_Value>(Name, [&](FVoxelPCGTestNode_Value& Node)
		{
			Node.Key = Key;
			Node.PromotePin(Node.GetPin("Value"), Value.GetType());
		});
	}
	void Link(const FName FromNode, const FName FromPin, const FName ToNode, const FName ToPin)
	{
		Builder.Link(FromNode, FromPin, ToNode, ToPin);
	}
	FVoxelSerializedPin& Input(const FName NodeName, const FName PinName)
	{
		return Builder.Input(NodeName, PinName);
	}
	// Compiles and reads the three outputs in one query; the query gets ChunkBounds (tracked)
	// and Points as its point set when given.
	FResult Evaluate(const TOptional<FVoxelBox>& ChunkBounds = {}, const TSharedPtr<const FVoxelPointSet>& QueryPoints = nullptr)
	{
		FResult Result;
		// A new graph is made on each call, so a test may change the builder and evaluate again
		// without state from the earlier compilation.
		UVoxelGraph* Graph = NewObject<UVoxelGraph>(GetTransientPackage());
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		const TSharedPtr<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::Create({}, *Graph, {}, FTransform::Identity, FVoxelDependencyCollector::Null);
		const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelPCGTestNode_PointOutput::StaticStruct(), Environment.ToSharedRef());
		CompileMessages.Reset();
		// Read after the evaluator is created and before its validity is checked, so messages are
		// available to the test whether or not compilation succeeded.
		for (const TSharedRef<FVoxelMessage>& Message : Graph->GetMainTerminalGraph().GetRuntime().CompileMessages)
		{
			CompileMessages.Add(Message->ToString());
		}
		if (!Evaluator.IsValid())
		{
			// This marks the test as failed without stopping it. The caller gets a result with
			// empty values, whose GetPoints and GetOther return null.
			ADD_FAILURE() << "the graph does not compile: " << TCHAR_TO_UTF8(*FString::Join(CompileMessages, TEXT("\n")));
			return Result;
		}
		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& Query = Context->MakeQuery();
		if (ChunkBounds)
		{
			FVoxelGraphParameters::FPointSetChunkBounds::Add(Query, *ChunkBounds, true);
		}
		if (QueryPoints)
		{
			Query.AddParameter<FVoxelGraphParameters::FPointSet>().PointSet = QueryPoints;
		}
		const FVoxelPCGTestNode_PointOutput& Output = Evaluator.GetNode<FVoxelPCGTestNode_PointOutput>();
		// All three pins are read from the same query, so the chunk bounds and point set added
		// above apply to each of them.
		Result.Points = Output.PointsPin.GetSynchronous(Query);
		Result.Other = Output.OtherPin.GetSynchronous(Query);
		Result.Value = Output.ValuePin.GetSynchronous(Query);
		return Result;
	}

	FString AllMessages() const
	{
		return FString::Join(Messages, TEXT("\n"));
	}
	// Exactly one message was reported, holding Text after the node's name.
	void ExpectOnlyMessage(const FString& Text) const
	{
		ASSERT_EQ(Messages.Num(), 1) << TCHAR_TO_UTF8(*AllMessages());
		// Looks for Text anywhere in the message and respects case, so a distinctive part of the
		// wording is enough.
		EXPECT_TRUE(Messages[0].Contains(Text, ESearchCase::CaseSensitive)) << TCHAR_TO_UTF8(*Messages[0]) << " should hold " << TCHAR_TO_UTF8(*Text);
	}

private:
	// Declared last so that it is created after Messages and destroyed before it: its callback
	// writes there through the captured this. For the same reason the graph object must stay at
	// one address.
	FVoxelScopedMessageConsumer Consumer;
};
