// The nearest-neighbour and distance-pruning nodes, evaluated in small graphs over point sets, and
// their grid searches against the plain all-pairs rules.

#include "VoxelPCGNeighborTestTypes.h"
#include "Nodes/VoxelPCGNeighborNodes.h"
#include "Nodes/VoxelPCGPointSearch.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Startup/DizedNames.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

namespace
{
	// NaN compares unequal even to itself, so vectors holding it go through SameVector and not
	// plain equality.
	constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
	constexpr double Inf = std::numeric_limits<double>::infinity();
	using FChunkBounds = FVoxelGraphParameters::FPointSetChunkBounds;

	// The double buffer matters here: the nodes under test report Position as missing when it is
	// held as floats, which MakeFloatPositionSet is used to provoke.
	TSharedRef<FVoxelPointSet> MakeSet(const TArray<FVector>& Positions)
	{
		const TSharedRef<FVoxelPointSet> Points = FVoxelPointSet::Create();
		Points->SetNum(Positions.Num());
		const TSharedRef<FVoxelDoubleVectorBuffer> Buffer = MakeShared<FVoxelDoubleVectorBuffer>();
		Buffer->X.Allocate(Positions.Num());
		Buffer->Y.Allocate(Positions.Num());
		Buffer->Z.Allocate(Positions.Num());
		for (int32 Index = 0; Index < Positions.Num(); Index++)
		{
			Buffer->X.Edit(Index) = Positions[Index].X;
			Buffer->Y.Edit(Index) = Positions[Index].Y;
			Buffer->Z.Edit(Index) = Positions[Index].Z;
		}
		Points->Add(DizedNames::Point_Position, Buffer);
		return Points;
	}

	// Num points whose "Position" is held as float vectors.
	TSharedRef<FVoxelPointSet> MakeFloatPositionSet(const int32 Num)
	{
		const TSharedRef<FVoxelPointSet> Points = FVoxelPointSet::Create();
		Points->SetNum(Num);
		const TSharedRef<FVoxelVectorBuffer> Buffer = MakeShared<FVoxelVectorBuffer>();
		Buffer->X.AllocateZeroed(Num);
		Buffer->Y.AllocateZeroed(Num);
		Buffer->Z.AllocateZeroed(Num);
		Points->Add(DizedNames::Point_Position, Buffer);
		return Points;
	}

	// Gives an empty array when the value has no buffer or one of another type. The failure then
	// shows up as a count mismatch in ExpectVectors, not as a bad cast.
	TArray<FVector> GetVectors(const FVoxelRuntimePinValue& Value)
	{
		TArray<FVector> Result;
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		if (!Buffer || !Buffer->GetStruct()->IsChildOf(FVoxelDoubleVectorBuffer::StaticStruct()))
		{
			return Result;
		}
		const FVoxelDoubleVectorBuffer& Vectors = static_cast<const FVoxelDoubleVectorBuffer&>(*Buffer);
		for (int32 Index = 0; Index < Vectors.Num(); Index++)
		{
			Result.Add(FVector(Vectors.X[Index], Vectors.Y[Index], Vectors.Z[Index]));
		}
		return Result;
	}

	// Casts without a type check, so pass only sets whose Position holds doubles. A set without
	// the attribute gives an empty array, and the loop runs over the set's point count, not the
	// buffer's length.
	TArray<FVector> GetPositions(const FVoxelPointSet& Points)
	{
		TArray<FVector> Result;
		const TSharedRef<const FVoxelBuffer>* Buffer = Points.Attributes.Find(DizedNames::Point_Position);
		if (!Buffer)
		{
			return Result;
		}
		const FVoxelDoubleVectorBuffer& Positions = static_cast<const FVoxelDoubleVectorBuffer&>(Buffer->Get());
		for (int32 Index = 0; Index < Points.Num; Index++)
		{
			Result.Add(FVector(Positions.X[Index], Positions.Y[Index], Positions.Z[Index]));
		}
		return Result;
	}

	// Equal, NaN matching NaN per component.
	bool SameVector(const FVector& A, const FVector& B)
	{
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			if (!(A[Axis] == B[Axis] || (std::isnan(A[Axis]) && std::isnan(B[Axis]))))
			{
				return false;
			}
		}
		return true;
	}

	// The count assertion leaves only this helper, so the calling test carries on after a
	// mismatch. It also keeps the loop from indexing past the shorter array.
	void ExpectVectors(const TArray<FVector>& Actual, const TArray<FVector>& Expected, const FString& What)
	{
		ASSERT_EQ(Actual.Num(), Expected.Num()) << TCHAR_TO_UTF8(*What);
		for (int32 Index = 0; Index < Actual.Num(); Index++)
		{
			EXPECT_TRUE(SameVector(Actual[Index], Expected[Index])) << TCHAR_TO_UTF8(*What) << " [" << Index << "] is " << TCHAR_TO_UTF8(*Actual[Index].ToString())
				<< ", expected " << TCHAR_TO_UTF8(*Expected[Index].ToString());
		}
	}

	// Expected value of a rank that has no neighbour within range.
	const FVector None(NaN, NaN, NaN);

	// Graphs of FVoxelPCGTestNode_Points sources feeding the node under test, evaluated through
	// FVoxelPCGTestNode_Output.
	class FVoxelPCGNeighborGraphTest : public ::testing::Test
	{
	protected:
		// Text of each message caught by Consumer, in order of arrival. Tests that evaluate
		// several times reset it between runs where they expect a message.
		TArray<FString> Messages;
		TUniquePtr<FVoxelScopedMessageConsumer> Consumer;
		// Declared before Evaluator, so it is destroyed after the evaluator that Compile creates
		// from it.
		TSharedPtr<FVoxelGraphEnvironment> Environment;
		FVoxelNodeEvaluator Evaluator;

		// What one evaluation yields. Points stays null when the output pin carries no struct, and
		// otherwise shares ownership, so the set can be read after the query's context is gone.
		// PointsMemory is only an address, kept to tell whether a node handed on the very same
		// set. Ranks holds first, second and third neighbours, with one entry per query point
		// after a normal search.
		struct FResult
		{
			TSharedPtr<const FVoxelPointSet> Points;
			const void* PointsMemory = nullptr;
			TArray<FVector> Ranks[3];
		};

		// Sets and Runs are static on the source node, so data left by another test would leak in
		// without this reset. TearDown clears them again.
		void SetUp() override
		{
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
			FVoxelPCGTestNode_Points::Sets.Reset();
			FVoxelPCGTestNode_Points::Runs.Reset();
		}
		void TearDown() override
		{
			FVoxelPCGTestNode_Points::Sets.Reset();
			FVoxelPCGTestNode_Points::Runs.Reset();
			// The consumer's callback captures this fixture, so it is dropped before the fixture
			// is destroyed.
			Consumer.Reset();
		}

		// SetIndex selects the entry of the static Sets array for this source. Tests fill Sets
		// before they evaluate, with an entry for each index that the graph uses.
		static void AddSource(FVoxelSerializedGraphBuilder& Builder, const FName Name, const int32 SetIndex)
		{
			Builder.AddNode<FVoxelPCGTestNode_Points>(Name).VoxelNode.Get<FVoxelPCGTestNode_Points>().SetIndex = SetIndex;
		}

		// Turns the built graph into something Evaluate can run: the serialized graph goes into a
		// transient asset, the environment is made from that asset, and the evaluator from the
		// environment. A test may call it repeatedly, each call replacing the previous environment
		// and evaluator. The assertion ends only this function, not the test.
		void Compile(FVoxelSerializedGraphBuilder& Builder)
		{
			UVoxelGraph* Graph = NewObject<UVoxelGraph>(GetTransientPackage());
			Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
			Environment = FVoxelGraphEnvironment::Create({}, *Graph, {}, FTransform::Identity, FVoxelDependencyCollector::Null);
			Evaluator = FVoxelNodeEvaluator::Create(FVoxelPCGTestNode_Output::StaticStruct(), Environment.ToSharedRef());
			ASSERT_TRUE(Evaluator.IsValid());
		}

		// Sets 0 (queries) and 1 (references), or 0 on both inputs when bSameSet.
		void BuildNeighbors(const float MaxDistance, const float BoundsExtension = 0.f, const bool bSameSet = false)
		{
			FVoxelSerializedGraphBuilder Builder;
			Builder.AddNode<FVoxelPCGTestNode_Output>("Output");
			Builder.AddNode<FVoxelNode_FindNearestNeighbors>("Node");
			AddSource(Builder, "Queries", 0);
			Builder.Link("Queries", "Out", "Node", "QueryPoints");
			if (bSameSet)
			{
				// One source pin feeds both inputs, so queries and references are the same points
				// and Sets needs just one entry.
				Builder.Link("Queries", "Out", "Node", "ReferencePoints");
			}
			else
			{
				AddSource(Builder, "References", 1);
				Builder.Link("References", "Out", "Node", "ReferencePoints");
			}
			// Both settings are given as pin defaults, so changing either one means building and
			// compiling the graph again.
			Builder.Input("Node", "MaxDistance").DefaultValue = FVoxelPinValue::Make(MaxDistance);
			Builder.Input("Node", "BoundsExtension").DefaultValue = FVoxelPinValue::Make(BoundsExtension);
			Builder.Link("Node", "FirstNeighborPosition", "Output", "First");
			Builder.Link("Node", "SecondNeighborPosition", "Output", "Second");
			Builder.Link("Node", "ThirdNeighborPosition", "Output", "Third");
			Compile(Builder);
		}

		// Prunes set 0. Only the Points pin of the output node is linked, so tests read
		// Result.Points here and not the ranks.
		void BuildPrune(const float Distance, const float BoundsExtension = 0.f)
		{
			FVoxelSerializedGraphBuilder Builder;
			Builder.AddNode<FVoxelPCGTestNode_Output>("Output");
			Builder.AddNode<FVoxelNode_PruneByDistance>("Node");
			AddSource(Builder, "In", 0);
			Builder.Link("In", "Out", "Node", "In");
			Builder.Input("Node", "Distance").DefaultValue = FVoxelPinValue::Make(Distance);
			Builder.Input("Node", "BoundsExtension").DefaultValue = FVoxelPinValue::Make(BoundsExtension);
			Builder.Link("Node", "Out", "Output", "Points");
			Compile(Builder);
		}

		// Runs the compiled graph once in a fresh context and copies the results out before that
		// context is destroyed. Needs a successful BuildNeighbors or BuildPrune first. Without a
		// ChunkBox the query carries no chunk bounds at all, which is different from carrying an
		// empty box.
		FResult Evaluate(const TOptional<FVoxelBox>& ChunkBox = {})
		{
			FResult Result;
			const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			FVoxelGraphQuery& Query = Context->MakeQuery();
			if (ChunkBox)
			{
				// The last argument turns on tracking of extended bounds. Without it, growing the
				// bounds records nothing, as ClonesOnlyAQueryWithChunkBounds checks.
				FChunkBounds::Add(Query, *ChunkBox, true);
			}
			const FVoxelPCGTestNode_Output& Output = Evaluator.GetNode<FVoxelPCGTestNode_Output>();
			const FVoxelRuntimePinValue Points = Output.PointsPin.GetSynchronous(Query);
			if (Points.GetStruct())
			{
				const FVoxelPointSet* Set = static_cast<const FVoxelPointSet*>(Points.GetStructMemory(FVoxelPointSet::StaticStruct()));
				Result.PointsMemory = Set;
				// Takes a shared reference to the set, since the pin value and the context both
				// end with this function.
				Result.Points = Set->AsShared();
			}
			Result.Ranks[0] = GetVectors(Output.FirstPin.GetSynchronous(Query));
			Result.Ranks[1] = GetVectors(Output.SecondPin.GetSynchronous(Query));
			Result.Ranks[2] = GetVectors(Output.ThirdPin.GetSynchronous(Query));
			return Result;
		}

		FString AllMessages() const
		{
			return FString::Join(Messages, TEXT("\n"));
		}
		// Compares only the end of the message, so whatever precedes the colon in Text does not
		// matter. The count is asserted first because Messages[0] needs an element.
		void ExpectOnlyMessage(const TCHAR* Text) const
		{
			ASSERT_EQ(Messages.Num(), 1) << TCHAR_TO_UTF8(*AllMessages());
			EXPECT_TRUE(Messages[0].EndsWith(Text)) << TCHAR_TO_UTF8(*Messages[0]);
		}
	};

	// Adds nothing to the fixture. TEST_F takes the suite name from the class, so each node gets a
	// suite of its own.
	class VoxelPCGNearestNeighborsTest : public FVoxelPCGNeighborGraphTest
	{
	};
	class VoxelPCGPruneByDistanceTest : public FVoxelPCGNeighborGraphTest
	{
	};
}

// From the origin, within 10: nearest first, the boundary excluded, ties to the later reference.
TEST_F(VoxelPCGNearestNeighborsTest, FindsTheThreeNearestWithinMaxDistance)
{
	struct FCase
	{
		const TCHAR* Name;
		TArray<FVector> References;
		FVector Expected[3];
	};
	// In the tie case both references lie at distance 1, and the later one, (0, 1, 0), takes first
	// place. In the case across cells the distances are 9, 8, 7 and 0.5, listed from far to near,
	// so each new one belongs ahead of the others and 9 drops off the end of the three ranks. The
	// 9.99 and 10 cases pin the limit down from both sides.
	const FCase Cases[] = {
		{TEXT("four references"), {FVector(3, 0, 0), FVector(0, 4, 0), FVector(0, 0, 5), FVector(6, 0, 0)}, {FVector(3, 0, 0), FVector(0, 4, 0), FVector(0, 0, 5)}},
		{TEXT("exactly at MaxDistance"), {FVector(10, 0, 0)}, {None, None, None}},
		{TEXT("just inside"), {FVector(9.99, 0, 0)}, {FVector(9.99, 0, 0), None, None}},
		{TEXT("equal distances in one cell"), {FVector(1, 0, 0), FVector(0, 1, 0)}, {FVector(0, 1, 0), FVector(1, 0, 0), None}},
		{TEXT("across cells, further ones pushed down"), {FVector(-9, 0, 0), FVector(0, -8, 0), FVector(0, 0, 7), FVector(0, 0.5, 0)}, {FVector(0, 0.5, 0), FVector(0, 0, 7), FVector(0, -8, 0)}},
		{TEXT("non-finite references ignored"), {FVector(NaN, 0, 0), FVector(Inf, 0, 0), FVector(2, 0, 0)}, {FVector(2, 0, 0), None, None}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		// Index 0 is the query set and index 1 the references, matching the sources in
		// BuildNeighbors.
		FVoxelPCGTestNode_Points::Sets = {MakeSet({FVector(0, 0, 0)}), MakeSet(Case.References)};
		BuildNeighbors(10.f);
		const FResult Result = Evaluate();
		for (int32 Rank = 0; Rank < 3; Rank++)
		{
			ExpectVectors(Result.Ranks[Rank], {Case.Expected[Rank]}, FString::Printf(TEXT("rank %d"), Rank));
		}
		EXPECT_EQ(Messages.Num(), 0) << TCHAR_TO_UTF8(*AllMessages());
	}
}

TEST_F(VoxelPCGNearestNeighborsTest, EmptySetsGiveDefaultsOrNaN)
{
	// No query points: the pin default, whatever else is wrong.
	FVoxelPCGTestNode_Points::Sets = {MakeSet({}), MakeSet({FVector(1, 0, 0)})};
	// A MaxDistance of 0 is refused with a message when both sets have points, so the silence
	// checked below shows that the empty set is handled first.
	BuildNeighbors(0.f);
	FResult Result = Evaluate();
	for (const TArray<FVector>& Rank : Result.Ranks)
	{
		ExpectVectors(Rank, {FVector::ZeroVector}, TEXT("no queries"));
	}
	EXPECT_EQ(Messages.Num(), 0) << TCHAR_TO_UTF8(*AllMessages());

	// No references: one NaN vector per output, MaxDistance not looked at.
	FVoxelPCGTestNode_Points::Sets = {MakeSet({FVector(0, 0, 0), FVector(1, 1, 1)}), MakeSet({})};
	BuildNeighbors(0.f);
	Result = Evaluate();
	for (const TArray<FVector>& Rank : Result.Ranks)
	{
		// There are two query points but one vector is expected, so the count of an output does
		// not always equal the count of queries.
		ExpectVectors(Rank, {None}, TEXT("no references"));
	}
	EXPECT_EQ(Messages.Num(), 0) << TCHAR_TO_UTF8(*AllMessages());
}

// Too small, NaN or infinite distances are refused before any cell is made of them.
TEST_F(VoxelPCGNearestNeighborsTest, MaxDistanceMustBeFiniteAndPositive)
{
	struct FCase
	{
		float MaxDistance;
		bool bAccepted;
	};
	// The limit is bracketed by 0.00005, refused, and 0.0001, accepted. 1e30 is finite but its
	// square, 1e60, is beyond the range of a float, so this case also covers a squared distance
	// that overflows.
	for (const FCase& Case : {
		FCase{0.f, false},
		FCase{0.00005f, false},
		FCase{-5.f, false},
		FCase{std::numeric_limits<float>::quiet_NaN(), false},
		FCase{std::numeric_limits<float>::infinity(), false},
		FCase{0.0001f, true},
		FCase{1.e30f, true},
	})
	{
		SCOPED_TRACE(Case.MaxDistance);
		// Messages add up across evaluations, and ExpectOnlyMessage would fail on those left by
		// the previous case.
		Messages.Reset();
		FVoxelPCGTestNode_Points::Sets = {MakeSet({FVector(0, 0, 0)}), MakeSet({FVector(0, 0, 0)})};
		// An extension of 1 makes the growth of the reference bounds equal to MaxDistance, so the
		// accepted 1e30 is also applied to the chunk box given below.
		BuildNeighbors(Case.MaxDistance, 1.f);
		const FResult Result = Evaluate(FVoxelBox(FVector(0), FVector(100)));
		if (Case.bAccepted)
		{
			EXPECT_EQ(Messages.Num(), 0) << TCHAR_TO_UTF8(*AllMessages());
			ExpectVectors(Result.Ranks[0], {FVector::ZeroVector}, TEXT("first"));
			// The reference sits on the query, so the first rank is the zero vector, the same as
			// the pin default on refusal. The NaN in the second rank is what shows that a search
			// really ran.
			ExpectVectors(Result.Ranks[1], {None}, TEXT("second"));
		}
		else
		{
			ExpectOnlyMessage(TEXT(": MaxDistance must be greater than 0"));
			ExpectVectors(Result.Ranks[0], {FVector::ZeroVector}, TEXT("default"));
		}
	}
}

TEST_F(VoxelPCGNearestNeighborsTest, PositionsMustBeDoubleVectors)
{
	// Both sets are wrong here, yet one message is expected, about the queries: they are checked
	// first and the node stops there. The second half supplies valid queries to reach the check of
	// the references.
	FVoxelPCGTestNode_Points::Sets = {MakeFloatPositionSet(2), MakeFloatPositionSet(2)};
	BuildNeighbors(10.f);
	Evaluate();
	ExpectOnlyMessage(TEXT(": QueryPoints missing Position attribute"));

	Messages.Reset();
	FVoxelPCGTestNode_Points::Sets = {MakeSet({FVector(0)}), MakeFloatPositionSet(2)};
	BuildNeighbors(10.f);
	const FResult Result = Evaluate();
	ExpectOnlyMessage(TEXT(": ReferencePoints missing Position attribute"));
	ExpectVectors(Result.Ranks[0], {FVector::ZeroVector}, TEXT("default"));
}

TEST_F(VoxelPCGNearestNeighborsTest, ASetAgainstItselfFindsEachPointFirst)
{
	// The first two points are 3 apart and find each other second. The third is alone, so its
	// second rank stays NaN. The point with a NaN coordinate does not even find itself, because no
	// distance to it compares as less than the limit.
	const TArray<FVector> Positions = {FVector(0, 0, 0), FVector(3, 0, 0), FVector(50, 50, 50), FVector(NaN, 0, 0)};
	FVoxelPCGTestNode_Points::Sets = {MakeSet(Positions)};
	BuildNeighbors(10.f, 0.f, true);
	const FResult Result = Evaluate();
	ExpectVectors(Result.Ranks[0], {FVector(0, 0, 0), FVector(3, 0, 0), FVector(50, 50, 50), None}, TEXT("first"));
	ExpectVectors(Result.Ranks[1], {FVector(3, 0, 0), FVector(0, 0, 0), None, None}, TEXT("second"));
}

// References are asked for over the chunk grown by MaxDistance × BoundsExtension; queries over the
// chunk itself.
TEST_F(VoxelPCGNearestNeighborsTest, ReferencesAreEvaluatedOverExtendedBounds)
{
	struct FCase
	{
		float BoundsExtension;
		FVoxelBox Expected;
	};
	// With MaxDistance 10, an extension of 2 grows each side by 20, from 0..100 to -20..120. An
	// extension of -60 would move each side inwards by 600 and turn the box inside out, so it
	// collapses to the centre, 50. With 0 the box is unchanged but is still recorded as extended.
	for (const FCase& Case : {
		FCase{2.f, FVoxelBox(FVector(-20), FVector(120))},
		FCase{-60.f, FVoxelBox(FVector(50), FVector(50))},
		FCase{0.f, FVoxelBox(FVector(0), FVector(100))},
	})
	{
		SCOPED_TRACE(Case.BoundsExtension);
		// Cleared for each case because the number of runs is asserted below: one for each source.
		FVoxelPCGTestNode_Points::Runs.Reset();
		FVoxelPCGTestNode_Points::Sets = {MakeSet({FVector(0)}), MakeSet({FVector(1, 0, 0)})};
		BuildNeighbors(10.f, Case.BoundsExtension);
		const FResult Result = Evaluate(FVoxelBox(FVector(0), FVector(100)));
		ExpectVectors(Result.Ranks[0], {FVector(1, 0, 0)}, TEXT("first"));
		ASSERT_EQ(FVoxelPCGTestNode_Points::Runs.Num(), 2);
		for (const FVoxelPCGTestPointsRun& Run : FVoxelPCGTestNode_Points::Runs)
		{
			EXPECT_TRUE(Run.bHasChunkBounds);
			EXPECT_EQ(Run.ChunkBounds.Min, FVector(0));
			EXPECT_EQ(Run.ChunkBounds.Max, FVector(100));
			// Growing the bounds for the references must not show in the query that evaluates the
			// query points.
			EXPECT_EQ(Run.bHasExtendedBounds, Run.SetIndex == 1);
			if (Run.SetIndex == 1)
			{
				EXPECT_EQ(Run.ExtendedBounds.Min, Case.Expected.Min);
				EXPECT_EQ(Run.ExtendedBounds.Max, Case.Expected.Max);
			}
		}
	}
}

// Calls MakeExtendedBoundsQuery directly on a hand-made context, without a graph asset, so the
// identity of the returned query and of its parameters can be checked.
TEST(VoxelPCGNearestExtendedBoundsTest, ClonesOnlyAQueryWithChunkBounds)
{
	const TSharedRef<FVoxelGraphEnvironment> Environment = MakeShared<FVoxelGraphEnvironment>(FVoxelObjectPtr(), MakeShared<FVoxelCompiledGraph>(), TVoxelHashMap<FGuid, FVoxelRuntimePinValue>(), FTransform::Identity, false);
	FVoxelCompiledTerminalGraph TerminalGraph;
	FVoxelGraphContext Context(*Environment, TerminalGraph, FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context.MakeQuery();
	// Without chunk bounds there is nothing to grow, so the same query comes back and no clone is
	// made.
	EXPECT_EQ(&FVoxelPCGUtilities::MakeExtendedBoundsQuery(Query, FVector(5)), &Query);

	// Untracked bounds: a clone with its own copy, nothing recorded.
	const FChunkBounds& Untracked = FChunkBounds::Add(Query, FVoxelBox(FVector(0), FVector(10)), false);
	FVoxelGraphQuery& UntrackedClone = FVoxelPCGUtilities::MakeExtendedBoundsQuery(Query, FVector(5));
	EXPECT_NE(&UntrackedClone, &Query);
	EXPECT_NE(UntrackedClone.FindParameter<FChunkBounds>(), &Untracked);
	EXPECT_FALSE(UntrackedClone.FindParameter<FChunkBounds>()->bHasExtendedBounds);

	// Tracked: the clone's copy takes in the grown box, a NaN axis is not grown, and the
	// original keeps its bounds.
	const FChunkBounds& Tracked = FChunkBounds::Add(Query, FVoxelBox(FVector(0), FVector(10)), true);
	// Gives the original an extended box before cloning, to show that the clone merges its grown
	// box with this one instead of replacing it.
	Tracked.ExtendBounds(FVoxelBox(FVector(-1), FVector(3)));
	// On X the chunk's 0..10 grows by 5 to -5..15, which already covers -1..3. Y and Z are not
	// grown, since NaN and infinity are both ignored, so 0..10 merged with -1..3 gives -1..10.
	FVoxelGraphQuery& Clone = FVoxelPCGUtilities::MakeExtendedBoundsQuery(Query, FVector(5, NaN, Inf));
	const FChunkBounds* Copy = Clone.FindParameter<FChunkBounds>();
	ASSERT_TRUE(Copy);
	EXPECT_TRUE(Copy->bHasExtendedBounds);
	EXPECT_EQ(Copy->ExtendedBounds.Min, FVector(-5, -1, -1));
	EXPECT_EQ(Copy->ExtendedBounds.Max, FVector(15, 10, 10));
	EXPECT_EQ(Copy->ChunkBounds.Max, FVector(10));
	// The clone must own its parameter: the original query still finds the same object, with the
	// box it had before the call.
	EXPECT_EQ(Query.FindParameter<FChunkBounds>(), &Tracked);
	EXPECT_EQ(Tracked.ExtendedBounds.Min, FVector(-1));
	EXPECT_EQ(Tracked.ExtendedBounds.Max, FVector(3));
}

namespace
{
	// Num is the length of the longest column, so a shorter column does not reduce the number of
	// points.
	FVoxelPCGUtilities::FPositionColumns ToColumns(const TArray<double>& X, const TArray<double>& Y, const TArray<double>& Z)
	{
		FVoxelPCGUtilities::FPositionColumns Columns;
		Columns.X = X;
		Columns.Y = Y;
		Columns.Z = Z;
		Columns.Num = FMath::Max3(X.Num(), Y.Num(), Z.Num());
		return Columns;
	}

	// Splits positions into one array per axis, the layout that the search functions take, and
	// owns those arrays. The tests keep it in a local for the whole search.
	struct FColumns
	{
		TArray<double> X, Y, Z;

		explicit FColumns(const TArray<FVector>& Positions)
		{
			for (const FVector& Position : Positions)
			{
				X.Add(Position.X);
				Y.Add(Position.Y);
				Z.Add(Position.Z);
			}
		}
		FVoxelPCGUtilities::FPositionColumns Get() const
		{
			return ToColumns(X, Y, Z);
		}
	};

	// Every reference against the query; with distinct distances the visiting order does not matter.
	void BruteNearest(const TArray<FVector>& Queries, const TArray<FVector>& References, const float MaxDistance, TArray<FVector> (&Out)[3])
	{
		for (const FVector& Query : Queries)
		{
			// Squared distances, in ascending order. FLT_MAX marks a free rank, so the first match
			// in range takes rank 0.
			float Best[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
			FVector Found[3] = {None, None, None};
			for (const FVector& Reference : References)
			{
				const double DX = Reference.X - Query.X;
				const double DY = Reference.Y - Query.Y;
				const double DZ = Reference.Z - Query.Z;
				// Differences are taken in double, so points far from the origin keep their
				// precision, and only the squared sum is narrowed to float. The brackets fix the
				// order of the additions and with it the rounding.
				const float D = float((DX * DX + DY * DY) + DZ * DZ);
				// Written as a negated less-than so that a NaN distance is skipped too. A distance
				// equal to the limit is also out.
				if (!(D < MaxDistance * MaxDistance))
				{
					continue;
				}
				for (int32 Rank = 0; Rank < 3; Rank++)
				{
					// Inserts into the sorted ranks. With squares 4, 9 and 25 held, a new 16 fails
					// against 4 and 9, takes rank 2 and pushes 25 out; a new 6 takes rank 1 and
					// moves 9 to rank 2. On a tie the earlier reference keeps its rank here,
					// whereas the node favours the later one, hence the need for distinct
					// distances.
					if (D < Best[Rank])
					{
						for (int32 Move = 2; Move > Rank; Move--)
						{
							Best[Move] = Best[Move - 1];
							Found[Move] = Found[Move - 1];
						}
						Best[Rank] = D;
						Found[Rank] = Reference;
						break;
					}
				}
			}
			for (int32 Rank = 0; Rank < 3; Rank++)
			{
				// Appends for each query even when nothing was found, so that entry N of a rank
				// belongs to query N. Out must be empty on entry for this to hold.
				Out[Rank].Add(Found[Rank]);
			}
		}
	}

	// Coordinates lie between -Size and Size. The caller's generator is advanced, so successive
	// calls give different points, while the fixed seeds in the tests repeat the same sequence on
	// each run.
	TArray<FVector> RandomPoints(std::mt19937& Random, const int32 Num, const double Size)
	{
		std::uniform_real_distribution<double> Coordinate(-Size, Size);
		TArray<FVector> Result;
		for (int32 Index = 0; Index < Num; Index++)
		{
			Result.Add(FVector(Coordinate(Random), Coordinate(Random), Coordinate(Random)));
		}
		return Result;
	}

	// Calls the search without a graph and gathers its output columns back into vectors. It
	// appends to Out, which must start empty like that of BruteNearest.
	void RunNearest(const TArray<FVector>& Queries, const TArray<FVector>& References, const float MaxDistance, TArray<FVector> (&Out)[3])
	{
		const FColumns QueryColumns(Queries);
		const FColumns ReferenceColumns(References);
		TArray<double> Storage[9];
		FVoxelPCGUtilities::FNeighborColumns Neighbors;
		for (int32 Rank = 0; Rank < 3; Rank++)
		{
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				// Sized before the columns below are bound to it, because the search writes its
				// results through them into this storage. Array Rank * 3 + Axis holds one
				// coordinate of one rank, so Y of the third neighbour is array 7. The zero fill
				// makes a slot the search left unwritten differ from the NaN of a missing
				// neighbour.
				Storage[Rank * 3 + Axis].SetNumZeroed(Queries.Num());
			}
			Neighbors.X[Rank] = Storage[Rank * 3];
			Neighbors.Y[Rank] = Storage[Rank * 3 + 1];
			Neighbors.Z[Rank] = Storage[Rank * 3 + 2];
		}
		FVoxelPCGUtilities::FindNearestNeighbors(QueryColumns.Get(), ReferenceColumns.Get(), MaxDistance, Neighbors);
		for (int32 Rank = 0; Rank < 3; Rank++)
		{
			for (int32 Index = 0; Index < Queries.Num(); Index++)
			{
				Out[Rank].Add(FVector(Storage[Rank * 3][Index], Storage[Rank * 3 + 1][Index], Storage[Rank * 3 + 2][Index]));
			}
		}
	}

	// The greedy rule in its plain form: a point is dropped if a point kept before it is closer
	// than Distance. Returns indices in ascending order. At distance 10, points at 0, 6 and 12
	// keep 0 and 12, because 36 is below 100 while 144 is not, and the dropped 6 is not compared
	// with 12.
	TArray<int32> BrutePrune(const TArray<FVector>& Positions, const float Distance)
	{
		// The product is formed in float and then widened, so it carries float rounding, while the
		// distances below stay in double.
		const double T = double(Distance * Distance);
		TArray<int32> Kept;
		for (int32 Index = 0; Index < Positions.Num(); Index++)
		{
			bool bDropped = false;
			for (const int32 Other : Kept)
			{
				const FVector Delta = Positions[Other] - Positions[Index];
				// The strict comparison keeps points exactly at Distance, and it is false for NaN,
				// so a non-finite position or distance drops nothing through it.
				bDropped |= (Delta.X * Delta.X + Delta.Y * Delta.Y) + Delta.Z * Delta.Z < T;
			}
			if (!bDropped)
			{
				Kept.Add(Index);
			}
		}
		return Kept;
	}
}

// Compact sets (a dense grid) and sets spread far apart for a small distance (cells far past
// 32 bits, a hashed grid) give the all-pairs result.
TEST(VoxelPCGNearestSearchTest, MatchesAllPairsForCompactAndFarSpreadSets)
{
	struct FCase
	{
		const TCHAR* Name;
		double Size;
		float MaxDistance;
		double Offset;
	};
	std::mt19937 Random(7);
	// In the third case positions reach 1e7 at a distance of 0.001, a ratio of 1e10 against about
	// 4.3e9 values in 32 bits. In the last, doubles near 1e10 are about 0.000002 apart, still fine
	// enough to resolve a distance of 0.01.
	for (const FCase& Case : {
		FCase{TEXT("compact"), 100., 12.f, 0.},
		FCase{TEXT("sparse"), 1.e4, 900.f, 0.},
		FCase{TEXT("cells past 32 bits"), 1.e7, 0.001f, 0.},
		FCase{TEXT("far from the origin"), 1., 0.01f, 1.e10},
	})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		TArray<FVector> References = RandomPoints(Random, 400, Case.Size);
		TArray<FVector> Queries = RandomPoints(Random, 100, Case.Size);
		for (int32 Index = 0; Index < 50; Index++)
		{
			// Queries next to references, so that some are found at every scale.
			Queries.Add(References[Index] + FVector(Case.MaxDistance * 0.3, 0, 0));
			// This companion is 0.4 of the distance from its reference on Y, while the query is
			// 0.3 away on X. The query is therefore 0.5 from the companion, and both are in range
			// at different distances, which avoids a tie.
			References.Add(References[Index] + FVector(0, Case.MaxDistance * 0.4, 0));
		}
		for (FVector& Position : References)
		{
			// The offset is added after the close pairs are made, and the rounded positions go to
			// both searches, so rounding affects the two alike.
			Position += FVector(Case.Offset);
		}
		for (FVector& Position : Queries)
		{
			Position += FVector(Case.Offset);
		}
		TArray<FVector> Expected[3];
		TArray<FVector> Actual[3];
		BruteNearest(Queries, References, Case.MaxDistance, Expected);
		RunNearest(Queries, References, Case.MaxDistance, Actual);
		int32 NumFound = 0;
		for (int32 Rank = 0; Rank < 3; Rank++)
		{
			ExpectVectors(Actual[Rank], Expected[Rank], FString::Printf(TEXT("rank %d"), Rank));
			NumFound += Expected[Rank].FilterByPredicate([](const FVector& V) { return !std::isnan(V.X); }).Num();
		}
		// Guards against a test that passes because both searches found nothing. The 50 added
		// queries each have two references in range, so about 100 matches are expected even in the
		// widest spread.
		EXPECT_GT(NumFound, 50);
	}
}

TEST_F(VoxelPCGPruneByDistanceTest, KeepsPointsInOrderUnlessAKeptOneIsCloser)
{
	struct FCase
	{
		const TCHAR* Name;
		TArray<FVector> Positions;
		float Distance;
		TArray<FVector> Expected;
	};
	// At distance 10, point 5 is dropped by 0, point 10 stays because it is exactly 10 from 0, and
	// 15 is dropped by 10. In the diagonal case the limit squared is 16: the second point is 12
	// from the first and goes, while the third is 43 from the first and stays, although it is only
	// 11 from the dropped one. NaN compares false with each distance, so even duplicates survive
	// it.
	const FCase Cases[] = {
		{TEXT("0 5 10 15 at 10"), {FVector(0, 0, 0), FVector(5, 0, 0), FVector(10, 0, 0), FVector(15, 0, 0)}, 10.f, {FVector(0, 0, 0), FVector(10, 0, 0)}},
		{TEXT("0 5 10 15 at 5"), {FVector(0, 0, 0), FVector(5, 0, 0), FVector(10, 0, 0), FVector(15, 0, 0)}, 5.f, {FVector(0, 0, 0), FVector(5, 0, 0), FVector(10, 0, 0), FVector(15, 0, 0)}},
		{TEXT("a dropped point does not count"), {FVector(0, 0, 0), FVector(6, 0, 0), FVector(12, 0, 0)}, 10.f, {FVector(0, 0, 0), FVector(12, 0, 0)}},
		{TEXT("same position"), {FVector(3, 4, 5), FVector(3, 4, 5)}, 1.f, {FVector(3, 4, 5)}},
		{TEXT("diagonal across cells"), {FVector(9, 9, 9), FVector(11, 11, 11), FVector(12, 12, 14)}, 4.f, {FVector(9, 9, 9), FVector(12, 12, 14)}},
		{TEXT("non-finite points stay"), {FVector(NaN, 0, 0), FVector(0, 0, 0), FVector(Inf, 0, 0), FVector(1, 0, 0)}, 10.f, {FVector(NaN, 0, 0), FVector(0, 0, 0), FVector(Inf, 0, 0)}},
		{TEXT("infinite distance keeps the first"), {FVector(0, 0, 0), FVector(1.e20, 0, 0), FVector(-5, 3, 0)}, std::numeric_limits<float>::infinity(), {FVector(0, 0, 0)}},
		{TEXT("NaN distance drops nothing"), {FVector(0, 0, 0), FVector(0, 0, 0), FVector(1, 0, 0)}, std::numeric_limits<float>::quiet_NaN(), {FVector(0, 0, 0), FVector(0, 0, 0), FVector(1, 0, 0)}},
		{TEXT("small distance far from the origin"), {FVector(1.e10, 0, 0), FVector(1.e10 + 0.0005, 0, 0), FVector(1.e10 + 0.002, 0, 0), FVector(-1.e12, 0, 0)}, 0.001f, {FVector(1.e10, 0, 0), FVector(1.e10 + 0.002, 0, 0), FVector(-1.e12, 0, 0)}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		Messages.Reset();
		FVoxelPCGTestNode_Points::Sets = {MakeSet(Case.Positions)};
		BuildPrune(Case.Distance);
		const FResult Result = Evaluate();
		// Asserted, not expected, because the next line dereferences the set.
		ASSERT_TRUE(Result.Points);
		ExpectVectors(GetPositions(*Result.Points), Case.Expected, TEXT("kept"));
		EXPECT_EQ(Messages.Num(), 0) << TCHAR_TO_UTF8(*AllMessages());
	}
}

TEST_F(VoxelPCGPruneByDistanceTest, TinyDistancePassesInItself)
{
	for (const float Distance : {0.f, 0.00005f, -3.f})
	{
		SCOPED_TRACE(Distance);
		FVoxelPCGTestNode_Points::Runs.Reset();
		// Float positions: not looked at.
		FVoxelPCGTestNode_Points::Sets = {MakeFloatPositionSet(3)};
		BuildPrune(Distance);
		const FResult Result = Evaluate();
		ASSERT_EQ(FVoxelPCGTestNode_Points::Runs.Num(), 1);
		// The same address as the source's set means that the input was handed through, not copied
		// into an equal set.
		EXPECT_EQ(Result.PointsMemory, FVoxelPCGTestNode_Points::Runs[0].Memory);
		EXPECT_EQ(Messages.Num(), 0) << TCHAR_TO_UTF8(*AllMessages());
	}
}

TEST_F(VoxelPCGPruneByDistanceTest, EmptyOrPositionlessInGivesAnEmptySet)
{
	// An empty input is a normal case and gives no message. Positions of the wrong type below also
	// yield a valid set of zero points, but with a message.
	FVoxelPCGTestNode_Points::Sets = {MakeSet({})};
	BuildPrune(10.f);
	FResult Result = Evaluate();
	ASSERT_TRUE(Result.Points);
	EXPECT_EQ(Result.Points->Num, 0);
	EXPECT_EQ(Messages.Num(), 0) << TCHAR_TO_UTF8(*AllMessages());

	FVoxelPCGTestNode_Points::Sets = {MakeFloatPositionSet(3)};
	BuildPrune(10.f);
	Result = Evaluate();
	ASSERT_TRUE(Result.Points);
	EXPECT_EQ(Result.Points->Num, 0);
	ExpectOnlyMessage(TEXT(": Missing attribute Position"));
}

TEST_F(VoxelPCGPruneByDistanceTest, SurvivorsKeepTheirAttributes)
{
	// At distance 5 the points at 0 and 20 survive, indices 0 and 2. A survivor in the middle of
	// the set shows that attributes are picked by index and not just cut to the new length.
	const TSharedRef<FVoxelPointSet> Points = MakeSet({FVector(0, 0, 0), FVector(1, 0, 0), FVector(20, 0, 0), FVector(21, 0, 0)});
	const TSharedRef<FVoxelFloatBuffer> Density = MakeShared<FVoxelFloatBuffer>();
	Density->Allocate(4);
	for (int32 Index = 0; Index < 4; Index++)
	{
		Density->Edit(Index) = 0.1f * float(Index);
	}
	Points->Add(TEXT("Density"), Density);
	FVoxelPCGTestNode_Points::Sets = {Points};
	BuildPrune(5.f);
	const FResult Result = Evaluate();
	ASSERT_TRUE(Result.Points);
	ExpectVectors(GetPositions(*Result.Points), {FVector(0, 0, 0), FVector(20, 0, 0)}, TEXT("kept"));
	const TSharedRef<const FVoxelBuffer>* Kept = Result.Points->Attributes.Find(TEXT("Density"));
	ASSERT_TRUE(Kept);
	const FVoxelFloatBuffer& KeptDensity = static_cast<const FVoxelFloatBuffer&>(Kept->Get());
	ASSERT_EQ(KeptDensity.Num(), 2);
	EXPECT_EQ(KeptDensity[0], 0.f);
	// Exact comparison works because 0.1f times 2 is a plain doubling and gives the same float as
	// 0.2f.
	EXPECT_EQ(KeptDensity[1], 0.2f);
}

// A one-element "Position" puts every point at one place: only the first stays.
TEST_F(VoxelPCGPruneByDistanceTest, OnePositionForAllKeepsPointZero)
{
	const TSharedRef<FVoxelPointSet> Points = FVoxelPointSet::Create();
	Points->SetNum(5);
	// The set has five points but borrows the buffer of a one-point set, so all five read the same
	// position.
	Points->Add(DizedNames::Point_Position, MakeSet({FVector(4, 4, 4)})->Attributes.FindChecked(DizedNames::Point_Position));
	// Numbers the points, since with equal positions nothing else would tell which one was kept.
	const TSharedRef<FVoxelInt32Buffer> Index = MakeShared<FVoxelInt32Buffer>();
	Index->Allocate(5);
	for (int32 Point = 0; Point < 5; Point++)
	{
		Index->Edit(Point) = Point;
	}
	Points->Add(TEXT("Index"), Index);
	FVoxelPCGTestNode_Points::Sets = {Points};
	BuildPrune(1.f);
	const FResult Result = Evaluate();
	ASSERT_TRUE(Result.Points);
	ASSERT_EQ(Result.Points->Num, 1);
	EXPECT_EQ(static_cast<const FVoxelInt32Buffer&>(Result.Points->Attributes.FindChecked(TEXT("Index")).Get())[0], 0);
}

TEST_F(VoxelPCGPruneByDistanceTest, InIsEvaluatedOverExtendedBounds)
{
	FVoxelPCGTestNode_Points::Sets = {MakeSet({FVector(0)})};
	BuildPrune(10.f, 2.f);
	Evaluate(FVoxelBox(FVector(0), FVector(100)));
	ASSERT_EQ(FVoxelPCGTestNode_Points::Runs.Num(), 1);
	EXPECT_TRUE(FVoxelPCGTestNode_Points::Runs[0].bHasExtendedBounds);
	// Distance 10 times an extension of 2 grows each side of 0..100 by 20.
	EXPECT_EQ(FVoxelPCGTestNode_Points::Runs[0].ExtendedBounds.Min, FVector(-20));
	EXPECT_EQ(FVoxelPCGTestNode_Points::Runs[0].ExtendedBounds.Max, FVector(120));
}

// Runs the search directly on columns, without a graph, and compares the kept indices with
// BrutePrune, so order counts as well as choice.
TEST(VoxelPCGPruneSearchTest, MatchesTheGreedyRuleForCompactAndFarSpreadSets)
{
	struct FCase
	{
		const TCHAR* Name;
		double Size;
		float Distance;
		double Offset;
	};
	std::mt19937 Random(11);
	for (const FCase& Case : {
		FCase{TEXT("compact"), 30., 9.f, 0.},
		FCase{TEXT("sparse"), 1.e5, 9000.f, 0.},
		FCase{TEXT("cells past 32 bits"), 1.e7, 0.001f, 0.},
		FCase{TEXT("far from the origin"), 0.05, 0.01f, 1.e10},
	})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		TArray<FVector> Positions = RandomPoints(Random, 600, Case.Size);
		for (int32 Index = 0; Index < 100; Index++)
		{
			// Half the distance on two axes puts the copy about 0.71 of the distance from its
			// original. Where the original is kept, its later copy must go, so there is something
			// to prune even when the random points are far apart.
			Positions.Add(Positions[Index] + FVector(Case.Distance * 0.5, Case.Distance * 0.5, 0));
		}
		for (FVector& Position : Positions)
		{
			Position += FVector(Case.Offset);
		}
		const FColumns Columns(Positions);
		const TArray<int32> Kept = FVoxelPCGUtilities::PruneByDistance(Columns.Get(), Case.Distance);
		const TArray<int32> Expected = BrutePrune(Positions, Case.Distance);
		EXPECT_EQ(Kept, Expected);
		// Confirms that the rule dropped at least one point, as two full lists would also be
		// equal.
		EXPECT_LT(Expected.Num(), Positions.Num());
	}
}
