// The graph side of procedural points: the bounds a node passes in, the point output's pins, and
// the input and merge nodes handing sets on.

#include "Graph/VoxelPCGFunctionLibrary.h"
#include "Graph/VoxelPCGGraph.h"
#include "Nodes/VoxelPCGPointNodes.h"
#include "VoxelPCGPointGraphTest.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
	// Gives the library a query without parameters, with no graph built for it, and collects the
	// messages raised as text. Each test adds to the query what its case needs.
	class VoxelPCGFunctionLibraryTest : public ::testing::Test
	{
	protected:
		FVoxelCompiledTerminalGraph CompiledTerminalGraph;
		TSharedRef<FVoxelGraphEnvironment> Environment = MakeShared<FVoxelGraphEnvironment>(nullptr, MakeShared<FVoxelCompiledGraph>(), TVoxelHashMap<FGuid, FVoxelRuntimePinValue>(), FTransform::Identity, false);
		// Built in SetUp from the two members above, which are declared first and so outlive it.
		TUniquePtr<FVoxelGraphContext> Context;
		// Made by Context, so not to be used once TearDown has reset that.
		FVoxelGraphQuery* GraphQuery = nullptr;
		UVoxelPCGFunctionLibrary* Library = nullptr;
		TArray<FString> Messages;
		TUniquePtr<FVoxelScopedMessageConsumer> Consumer;

		void SetUp() override
		{
			Context = MakeUnique<FVoxelGraphContext>(*Environment, CompiledTerminalGraph, FVoxelDependencyCollector::Null);
			GraphQuery = &Context->MakeQuery();
			Library = NewObject<UVoxelPCGFunctionLibrary>();
			Library->Query = GraphQuery;
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		}
		void TearDown() override
		{
			// The consumer goes first: its lambda writes to Messages through this, and whatever
			// the context raises while it is destroyed stays out of the list.
			Consumer.Reset();
			Context.Reset();
		}
	};

	// As strings, names can be compared with literal lists, number suffix included, and a failed
	// comparison prints readable text.
	TArray<FString> Names(const TArray<FName>& Values)
	{
		TArray<FString> Result;
		for (const FName& Value : Values)
		{
			Result.Add(Value.ToString());
		}
		return Result;
	}
}

TEST_F(VoxelPCGFunctionLibraryTest, WithoutBoundsGivesTheZeroBoxAndSaysSo)
{
	// The query has no bounds parameter at all here, which has a message of its own, different
	// from the one for a box that is present but rejected.
	const FVoxelBox Bounds = Library->GetPCGBounds();
	EXPECT_EQ(Bounds.Min, FVector::ZeroVector);
	EXPECT_EQ(Bounds.Max, FVector::ZeroVector);
	ASSERT_EQ(Messages.Num(), 1);
	// Only the ending is compared, which leaves the text in front of the colon free to vary.
	EXPECT_TRUE(Messages[0].EndsWith(TEXT(": No bounds passed in input"))) << TCHAR_TO_UTF8(*Messages[0]);
}

TEST_F(VoxelPCGFunctionLibraryTest, BoundsAreCheckedBeforeUse)
{
	constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
	constexpr double Inf = std::numeric_limits<double>::infinity();
	struct FCase
	{
		FVoxelBox Bounds;
		bool bValid;
	};
	// One parameter serves all cases: its box is overwritten through this reference, so the
	// library has to read it anew on each call.
	FVoxelGraphParameters::FPointSetChunkBounds& Parameter = GraphQuery->AddParameter<FVoxelGraphParameters::FPointSetChunkBounds>();
	for (const FCase& Case : {
		// A box that is flat on one axis is still valid, as with X from 5 to 5 in the second case.
		// Rejected are the all-zero box, one whose Z runs from 10 down to 0, and those holding NaN
		// or infinity.
		FCase{FVoxelBox(FVector(-1000., -1000., 0.), FVector(1000., 1000., 200.)), true},
		FCase{FVoxelBox(FVector(5., 0., 0.), FVector(5., 10., 10.)), true},
		FCase{FVoxelBox(FVector::ZeroVector, FVector::ZeroVector), false},
		FCase{FVoxelBox(FVector(0., 0., 10.), FVector(1., 1., 0.)), false},
		FCase{FVoxelBox(FVector(NaN, 0., 0.), FVector(1., 1., 1.)), false},
		FCase{FVoxelBox(FVector(0., 0., 0.), FVector(Inf, 1., 1.)), false},
	})
	{
		// Without this, the message of one rejected box would be counted again for the next.
		Messages.Reset();
		Parameter.ChunkBounds = Case.Bounds;
		const FVoxelBox Bounds = Library->GetPCGBounds();
		if (Case.bValid)
		{
			EXPECT_EQ(Bounds.Min, Case.Bounds.Min);
			EXPECT_EQ(Bounds.Max, Case.Bounds.Max);
			EXPECT_EQ(Messages.Num(), 0);
		}
		else
		{
			EXPECT_EQ(Bounds.Min, FVector::ZeroVector);
			EXPECT_EQ(Bounds.Max, FVector::ZeroVector);
			ASSERT_EQ(Messages.Num(), 1);
			EXPECT_TRUE(Messages[0].EndsWith(TEXT(": No or invalid bounds passed in input"))) << TCHAR_TO_UTF8(*Messages[0]);
		}
	}
}

// Repeated names, and "Points", take the next free number suffix; each is one more input pin.
TEST(VoxelPCGOutputPointsTest, PinNamesBecomeDistinctPins)
{
	FVoxelOutputNode_OutputPoints Node;
	// "Points" is the name of the node's fixed pin, so it counts as taken before the list is read.
	Node.PinNames = {TEXT("Points"), TEXT("A"), TEXT("A")};
	Node.FixupPins();
	EXPECT_EQ(Names(Node.PinNames), (TArray<FString>{TEXT("Points_0"), TEXT("A"), TEXT("A_0")}));

	TArray<FString> PinNames;
	for (const auto& It : Node.GetNameToPin())
	{
		EXPECT_TRUE(It.Value->bIsInput);
		EXPECT_EQ(It.Value->Type, FVoxelPinType::Make<FVoxelPointSet>());
		PinNames.Add(It.Key.ToString());
	}
	// The fixed pin comes first, then one pin for each name in list order. GetPointPins must give
	// the same order.
	EXPECT_EQ(PinNames, (TArray<FString>{TEXT("Points"), TEXT("Points_0"), TEXT("A"), TEXT("A_0")}));
	TArray<FString> RefNames;
	for (const FVoxelInputPinRef* Pin : Node.GetPointPins())
	{
		RefNames.Add(Pin->Name.ToString());
	}
	EXPECT_EQ(RefNames, PinNames);

	// A second fix-up rebuilds the extra pins from the list as it now is.
	Node.PinNames.RemoveAt(0);
	// The list is now A, A_0, A. As A_0 is taken, the new entry becomes A_1.
	Node.PinNames.Add(TEXT("A"));
	Node.FixupPins();
	EXPECT_EQ(Names(Node.PinNames), (TArray<FString>{TEXT("A"), TEXT("A_0"), TEXT("A_1")}));
	// The pin of the removed name has to go too, not just its entry in the list.
	EXPECT_FALSE(Node.FindPin(TEXT("Points_0")));
	EXPECT_TRUE(Node.FindPin(TEXT("A_1")));
}

TEST(VoxelPCGOutputPointsTest, PCGGraphsOutputPoints)
{
	EXPECT_EQ(GetDefault<UVoxelPCGGraph>()->GetOutputNodeStruct(), FVoxelOutputNode_OutputPoints::StaticStruct());
}

namespace
{
	using VoxelPCGPassedPointsTest = FVoxelPCGPointGraphTest;
}

// The input node hands on the very set the element passes in, as a point-set value: no copy.
TEST_F(VoxelPCGPassedPointsTest, TheInputNodeHandsOnTheSetPassedIn)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelPCGTestNode_Output>("Output");
	Builder.AddNode<FVoxelNode_GetInputPoints>("Input");
	Builder.Link("Input", "Points", "Output", "Points");
	Compile(Builder);
	const TSharedRef<FVoxelPointSet> Passed = VoxelPCGPointTestSets::MakePoints({FVector(1, 2, 3), FVector(4, 5, 6)}, {7, 8});

	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	Query.AddParameter<FVoxelGraphParameters::FPointSet>().PointSet = Passed;
	// Nothing is linked into the input node, so the set can reach this pin only by way of the
	// query parameter.
	const FVoxelRuntimePinValue Value = Evaluator.GetNode<FVoxelPCGTestNode_Output>().PointsPin.GetSynchronous(Query);
	ASSERT_EQ(Value.GetStruct(), FVoxelPointSet::StaticStruct());
	EXPECT_EQ(Value.GetType(), FVoxelPinType::Make<FVoxelPointSet>());
	// Compares addresses: a copy holding the same points would fail here.
	EXPECT_EQ(Value.GetStructMemory(FVoxelPointSet::StaticStruct()), &Passed.Get());
	ExpectNoMessage();
}

// With one non-empty input the merge node outputs that very set; several are concatenated in
// input order into a new one; with none it outputs an empty set.
TEST_F(VoxelPCGPassedPointsTest, MergeHandsOnASingleNonEmptySetAndConcatenatesSeveral)
{
	// The sets hold 3, 5 and 0 points, and the full ones start at X 1 and X 10, so the count and
	// the first position together tell which set came out, or which came first.
	FVoxelPCGTestNode_Points::Sets = {
		VoxelPCGPointTestSets::MakePoints({FVector(1, 0, 0), FVector(2, 0, 0), FVector(3, 0, 0)}, {}),
		VoxelPCGPointTestSets::MakePoints({FVector(10, 0, 0), FVector(20, 0, 0), FVector(30, 0, 0), FVector(40, 0, 0), FVector(50, 0, 0)}, {}),
		FVoxelPointSet::Create(),
	};
	struct FCase
	{
		const char* What;
		// The set each of the two inputs is linked to; -1 for an unlinked input.
		int32 Sources[2];
		int32 ExpectedNum;
		// The set the output is, or -1 for a set of its own.
		int32 Same;
		double FirstX;
	};
	// In the third case set 1 is on the first input, so the result has 5 + 3 = 8 points and starts
	// at X 10. A start at 1 would mean that the order of the inputs was not kept.
	const FCase Cases[] = {
		{"one linked input", {0, -1}, 3, 0, 1.},
		{"an empty input before a full one", {2, 1}, 5, 1, 10.},
		{"two full inputs", {1, 0}, 8, -1, 10.},
		{"nothing linked", {-1, -1}, 0, -1, 0.},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		FVoxelSerializedGraphBuilder Builder = MakeBuilder<FVoxelNode_MergePoints>();
		for (int32 Input = 0; Input < 2; Input++)
		{
			if (Case.Sources[Input] == -1)
			{
				continue;
			}
			const FName Source(FString::Printf(TEXT("Source%d"), Input));
			AddSource(Builder, Source, Case.Sources[Input]);
			Builder.Link(Source, "Out", "Node", FName(FString::Printf(TEXT("Input_%d"), Input)));
		}
		Compile(Builder);
		// Runs is static and would still hold the runs of the previous case, which would then be
		// checked against this case's Same.
		FVoxelPCGTestNode_Points::Runs.Reset();
		const TSharedRef<const FVoxelPointSet> Merged = Evaluate();
		ExpectNoMessage();
		EXPECT_EQ(Merged->Num, Case.ExpectedNum);
		for (const FVoxelPCGTestPointsRun& Run : FVoxelPCGTestNode_Points::Runs)
		{
			// Checks both directions: the run of set Same must have the output's address, and the
			// run of another set must not. With Same at -1, no source set may be the output. With
			// nothing linked there are no source nodes, and so nothing to compare.
			EXPECT_EQ(Run.Memory == &Merged.Get(), Run.SetIndex == Case.Same) << "set " << Run.SetIndex;
		}
		// An empty result has no first position to read.
		if (Case.ExpectedNum > 0)
		{
			const FVoxelDoubleVectorBuffer* Positions = VoxelPCGPointTestSets::Find<FVoxelDoubleVectorBuffer>(*Merged, TEXT("Position"));
			ASSERT_TRUE(Positions);
			EXPECT_EQ(Positions->X[0], Case.FirstX);
		}
	}
}
