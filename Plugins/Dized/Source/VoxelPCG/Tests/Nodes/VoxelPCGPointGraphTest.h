/*
 * Evaluates one point node in a small graph and checks what it returns and reports. A test fills
 * the static source sets, gets a builder from MakeBuilder, adds links and pin defaults, then calls
 * Compile before Evaluate, because Evaluate uses the evaluator that Compile leaves in the fixture.
 * Reported messages pile up in one array that the Expect methods inspect, so a test with several
 * cases resets it between them. The helpers after the fixture build typed attribute buffers for
 * the inputs and turn output attributes back into plain arrays.
 */
#pragma once

#include "CoreMinimal.h"
#include "VoxelPCGNeighborTestTypes.h"
#include "Scatter/VoxelPointSet.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

// A graph whose node under test feeds the "Points" pin of FVoxelPCGTestNode_Output, with point
// sources of FVoxelPCGTestNode_Points; every message raised meanwhile is kept.
class FVoxelPCGPointGraphTest : public ::testing::Test
{
protected:
	TArray<FString> Messages;
	// Its callback captures this and appends to Messages, so TearDown drops it while the fixture
	// is still whole.
	TUniquePtr<FVoxelScopedMessageConsumer> Consumer;
	TSharedPtr<FVoxelGraphEnvironment> Environment;
	FVoxelNodeEvaluator Evaluator;

	void SetUp() override
	{
		Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		// Both arrays are static and outlive a fixture, so without this reset a test would see the
		// sets and runs of the one before it.
		FVoxelPCGTestNode_Points::Sets.Reset();
		FVoxelPCGTestNode_Points::Runs.Reset();
	}
	void TearDown() override
	{
		FVoxelPCGTestNode_Points::Sets.Reset();
		FVoxelPCGTestNode_Points::Runs.Reset();
		Consumer.Reset();
	}

	static void AddSource(FVoxelSerializedGraphBuilder& Builder, const FName Name, const int32 SetIndex)
	{
		Builder.AddNode<FVoxelPCGTestNode_Points>(Name).VoxelNode.Get<FVoxelPCGTestNode_Points>().SetIndex = SetIndex;
	}

	// Output "Output" and the node under test "Node", whose "Out" is linked to the output.
	template <typename NodeType>
	static FVoxelSerializedGraphBuilder MakeBuilder()
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelPCGTestNode_Output>("Output");
		Builder.AddNode<NodeType>("Node");
		Builder.Link("Node", "Out", "Output", "Points");
		return Builder;
	}

	// The fatal assertion at the end leaves only this method: the calling test goes on to
	// Evaluate, which therefore checks the evaluator again.
	void Compile(const FVoxelSerializedGraphBuilder& Builder)
	{
		UVoxelGraph* Graph = NewObject<UVoxelGraph>(GetTransientPackage());
		// The built graph has to be in place before the environment and the evaluator are created
		// from this object.
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		Environment = FVoxelGraphEnvironment::Create({}, *Graph, {}, FTransform::Identity, FVoxelDependencyCollector::Null);
		Evaluator = FVoxelNodeEvaluator::Create(FVoxelPCGTestNode_Output::StaticStruct(), Environment.ToSharedRef());
		if (!Evaluator.IsValid())
		{
			for (const TSharedRef<FVoxelMessage>& Message : Graph->GetMainTerminalGraph().GetRuntime().CompileMessages)
			{
				ADD_FAILURE() << TCHAR_TO_UTF8(*Message->ToString());
			}
		}
		ASSERT_TRUE(Evaluator.IsValid()) << TCHAR_TO_UTF8(*AllMessages());
	}

	// The set on "Points"; an empty set when the node gave none.
	TSharedRef<const FVoxelPointSet> Evaluate(const TOptional<FVoxelBox>& ChunkBox = {})
	{
		// Reached after a failed Compile, which has already recorded the failure; an empty set
		// lets the test finish without using an invalid evaluator.
		if (!Evaluator.IsValid())
		{
			return FVoxelPointSet::Create();
		}
		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& Query = Context->MakeQuery();
		if (ChunkBox)
		{
			FVoxelGraphParameters::FPointSetChunkBounds::Add(Query, *ChunkBox, true);
		}
		const FVoxelRuntimePinValue Points = Evaluator.GetNode<FVoxelPCGTestNode_Output>().PointsPin.GetSynchronous(Query);
		if (!Points.GetStruct())
		{
			return FVoxelPointSet::Create();
		}
		// The shared reference keeps the set alive after the context, the query and the pin value
		// go out of scope on return.
		return static_cast<const FVoxelPointSet*>(Points.GetStructMemory(FVoxelPointSet::StaticStruct()))->AsShared();
	}

	FString AllMessages() const
	{
		return FString::Join(Messages, TEXT("\n"));
	}
	// Format as the node reports it, "{0}: ..."; {0} becomes the node's name.
	static FString Tail(const TCHAR* Format)
	{
		// "{0}: Invalid bounds" becomes ": Invalid bounds", which matches whatever name the node
		// is given in the message.
		return FString(Format).Replace(TEXT("{0}"), TEXT(""));
	}
	int32 CountMessages(const TCHAR* Format) const
	{
		int32 Count = 0;
		for (const FString& Message : Messages)
		{
			// EndsWith ignores case by default, so this compares the wording and not the capitals.
			Count += Message.EndsWith(Tail(Format)) ? 1 : 0;
		}
		return Count;
	}
	void ExpectOnlyMessage(const TCHAR* Format) const
	{
		// Fatal on purpose: with no message at all, reading Messages[0] below would be out of
		// range.
		ASSERT_EQ(Messages.Num(), 1) << TCHAR_TO_UTF8(*AllMessages());
		EXPECT_TRUE(Messages[0].EndsWith(Tail(Format))) << TCHAR_TO_UTF8(*Messages[0]);
	}
	void ExpectNoMessage() const
	{
		EXPECT_EQ(Messages.Num(), 0) << TCHAR_TO_UTF8(*AllMessages());
	}
};

// Point sets to feed and read the nodes with.
namespace VoxelPCGPointTestSets
{
	inline TSharedRef<FVoxelDoubleVectorBuffer> MakeDoubleVectors(const TArray<FVector>& Values)
	{
		const TSharedRef<FVoxelDoubleVectorBuffer> Buffer = MakeShared<FVoxelDoubleVectorBuffer>();
		Buffer->Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer->X.Edit(Index) = Values[Index].X;
			Buffer->Y.Edit(Index) = Values[Index].Y;
			Buffer->Z.Edit(Index) = Values[Index].Z;
		}
		return Buffer;
	}

	// Single-precision counterpart of MakeDoubleVectors. Stored as "Position" it gives an
	// attribute with the right name but the wrong type, which is how a test provokes the missing
	// attribute message. Large coordinates lose digits: 16777217 is stored as 16777216.
	inline TSharedRef<FVoxelVectorBuffer> MakeFloatVectors(const TArray<FVector>& Values)
	{
		const TSharedRef<FVoxelVectorBuffer> Buffer = MakeShared<FVoxelVectorBuffer>();
		Buffer->Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer->X.Edit(Index) = float(Values[Index].X);
			Buffer->Y.Edit(Index) = float(Values[Index].Y);
			Buffer->Z.Edit(Index) = float(Values[Index].Z);
		}
		return Buffer;
	}

	inline TSharedRef<FVoxelQuaternionBuffer> MakeQuats(const TArray<FQuat4f>& Values)
	{
		const TSharedRef<FVoxelQuaternionBuffer> Buffer = MakeShared<FVoxelQuaternionBuffer>();
		Buffer->Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer->X.Edit(Index) = Values[Index].X;
			Buffer->Y.Edit(Index) = Values[Index].Y;
			Buffer->Z.Edit(Index) = Values[Index].Z;
			Buffer->W.Edit(Index) = Values[Index].W;
		}
		return Buffer;
	}

	inline TSharedRef<FVoxelPointIdBuffer> MakeIds(const TArray<uint64>& Values)
	{
		const TSharedRef<FVoxelPointIdBuffer> Buffer = MakeShared<FVoxelPointIdBuffer>();
		Buffer->Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer->Edit(Index).PointId = Values[Index];
		}
		return Buffer;
	}

	// Points at Positions with identifiers Ids (none when empty).
	inline TSharedRef<FVoxelPointSet> MakePoints(const TArray<FVector>& Positions, const TArray<uint64>& Ids)
	{
		const TSharedRef<FVoxelPointSet> Points = FVoxelPointSet::Create();
		Points->SetNum(Positions.Num());
		Points->Add(TEXT("Position"), MakeDoubleVectors(Positions));
		if (Ids.Num() > 0)
		{
			Points->Add(TEXT("Id"), MakeIds(Ids));
		}
		return Points;
	}

	// Accepts BufferType and structs derived from it, and gives null both for an absent name and
	// for another type, so the static cast is reached only when the type fits. The pointer is
	// borrowed from Points: the caller must hold the set while using it.
	template <typename BufferType>
	const BufferType* Find(const FVoxelPointSet& Points, const FName Name)
	{
		const TSharedRef<const FVoxelBuffer>* Buffer = Points.Attributes.Find(Name);
		return Buffer && (*Buffer)->GetStruct()->IsChildOf(BufferType::StaticStruct()) ? static_cast<const BufferType*>(&Buffer->Get()) : nullptr;
	}

	// Gives an empty array when the attribute is absent or not double precision, the same result
	// as for a set without points. The loop runs to the set's count and not the buffer's, because
	// a buffer of one value can stand for every point.
	inline TArray<FVector> GetPositions(const FVoxelPointSet& Points)
	{
		TArray<FVector> Result;
		if (const FVoxelDoubleVectorBuffer* Buffer = Find<FVoxelDoubleVectorBuffer>(Points, TEXT("Position")))
		{
			for (int32 Index = 0; Index < Points.Num; Index++)
			{
				Result.Add(FVector(Buffer->X[Index], Buffer->Y[Index], Buffer->Z[Index]));
			}
		}
		return Result;
	}

	inline TArray<FQuat4f> GetRotations(const FVoxelPointSet& Points)
	{
		TArray<FQuat4f> Result;
		if (const FVoxelQuaternionBuffer* Buffer = Find<FVoxelQuaternionBuffer>(Points, TEXT("Rotation")))
		{
			for (int32 Index = 0; Index < Points.Num; Index++)
			{
				Result.Add(FQuat4f(Buffer->X[Index], Buffer->Y[Index], Buffer->Z[Index], Buffer->W[Index]));
			}
		}
		return Result;
	}

	inline TArray<FVector3f> GetScales(const FVoxelPointSet& Points)
	{
		TArray<FVector3f> Result;
		if (const FVoxelVectorBuffer* Buffer = Find<FVoxelVectorBuffer>(Points, TEXT("Scale")))
		{
			for (int32 Index = 0; Index < Points.Num; Index++)
			{
				Result.Add(FVector3f(Buffer->X[Index], Buffer->Y[Index], Buffer->Z[Index]));
			}
		}
		return Result;
	}

	// Returns identifiers in point order, so two results can be compared index by index; tests
	// that check uniqueness put them in a TSet and compare counts.
	inline TArray<uint64> GetIds(const FVoxelPointSet& Points)
	{
		TArray<uint64> Result;
		if (const FVoxelPointIdBuffer* Buffer = Find<FVoxelPointIdBuffer>(Points, TEXT("Id")))
		{
			for (int32 Index = 0; Index < Points.Num; Index++)
			{
				Result.Add((*Buffer)[Index].PointId);
			}
		}
		return Result;
	}
}
