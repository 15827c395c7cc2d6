/*
 * Checks gradient nodes by compiling small graphs in which a linear field, a constant or a ramp
 * feeds the gradient node, whose result goes to an output node. With a linear field the exact
 * gradient equals the field's weights, so expected results can be read off the arguments. The
 * field node logs the positions it was asked for in a static list, which a test resets just before
 * evaluating and then inspects. The remaining cases cover constants, missing positions and
 * mismatched counts, where a message recorder must be in scope before the evaluation starts.
 */
#include "Nodes/VoxelSpatialNodeTestGraph.h"
#include "Nodes/VoxelGradientNodes.h"

#include <gtest/gtest.h>

using namespace VoxelSpatialNodeTest;

namespace
{
	// Output <- Gradient of Value, Value a linear field of the positions with Weights (or
	// unlinked, a constant, when bLinked is false).
	template <typename GradientType, typename OutputType>
	FVoxelNodeEvaluator MakeGradientGraph(const float Granularity, const bool bNormalize, const bool b2DField, const FVector& Weights, const bool bLinked = true)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<OutputType>("Output");
		Builder.AddNode<GradientType>("Gradient");
		Builder.Link("Gradient", "Gradient", "Output", "Value");
		Builder.Input("Gradient", "Granularity").DefaultValue = FVoxelPinValue::Make(Granularity);
		Builder.Input("Gradient", "Normalize").DefaultValue = FVoxelPinValue::Make(bNormalize);
		// This default is what the gradient reads when bLinked is false; with the field linked
		// below, the link wins over it.
		Builder.Input("Gradient", "Value").DefaultValue = FVoxelPinValue::Make(3.f);
		if (bLinked)
		{
			Builder.AddNode<FVoxelSpatialTestNode_LinearField>("Field");
			FVoxelSpatialTestNode_LinearField& Field = EditNode<FVoxelSpatialTestNode_LinearField>(Builder, "Field");
			Field.b2D = b2DField;
			Field.Weights = Weights;
			Builder.Link("Field", "Value", "Gradient", "Value");
		}
		return MakeEvaluator<OutputType>(Builder);
	}
}

TEST(VoxelGradientNodeTest, A2DGradientSamplesAroundEachPositionAndTakesDifferences)
{
	// Granularity 2 puts the samples one unit either side of a position. With weights 1 and 3, the
	// field differs by 2 between X = 9 and X = 11 and by 6 between Y = 4 and Y = 6; divided by 2
	// that gives the gradient (1, 3).
	const FVoxelNodeEvaluator Evaluator = MakeGradientGraph<FVoxelNode_GetGradient2D, FVoxelSpatialTestNode_Vector2DOutput>(2.f, false, true, FVector(1, 3, 0));
	ASSERT_TRUE(Evaluator.IsValid());

	// The log is static and shared by the tests, so evaluations left by an earlier test would
	// spoil the counts below.
	FVoxelSpatialTestNode_LinearField::Evaluations().Reset();
	FVoxelMessageRecorder Recorder;
	const TArray<FVector2D> Gradient = ToArrayOf<FVector2D>(Evaluate<FVoxelSpatialTestNode_Vector2DOutput>(Evaluator, {}, {FVector2D(10, 5), FVector2D(-4, 8)}));
	EXPECT_TRUE(Recorder.Messages.IsEmpty());
	EXPECT_EQ(Gradient, TArray<FVector2D>({FVector2D(1, 3), FVector2D(1, 3)}));

	// Value ran once, at the samples only.
	const TArray<TArray<FVector>>& Evaluations = FVoxelSpatialTestNode_LinearField::Evaluations();
	// A fatal assertion, because the lines below index the first evaluation.
	ASSERT_EQ(Evaluations.Num(), 1);
	// Two positions with four samples each, requested in one batch.
	ASSERT_EQ(Evaluations[0].Num(), 8);
	// The samples of one position are adjacent, in the order -X, +X, -Y, +Y, and a 2D query leaves
	// Z at 0. The node's differences depend on this order.
	EXPECT_EQ(TArray<FVector>(Evaluations[0].GetData(), 4), TArray<FVector>({FVector(9, 5, 0), FVector(11, 5, 0), FVector(10, 4, 0), FVector(10, 6, 0)}));
}

TEST(VoxelGradientNodeTest, NormalizedGradientsHaveUnitLength)
{
	const FVoxelNodeEvaluator Evaluator = MakeGradientGraph<FVoxelNode_GetGradient2D, FVoxelSpatialTestNode_Vector2DOutput>(2.f, true, true, FVector(1, 3, 0));
	ASSERT_TRUE(Evaluator.IsValid());
	const TArray<FVector2D> Gradient = ToArrayOf<FVector2D>(Evaluate<FVoxelSpatialTestNode_Vector2DOutput>(Evaluator, {}, {FVector2D(10, 5)}));
	ASSERT_EQ(Gradient.Num(), 1);
	// The unnormalized gradient (1, 3) has length sqrt(10) = 3.162, so the components are 1 /
	// 3.162 = 0.3162 and 3 / 3.162 = 0.9487. The tolerance covers the three-digit expectations.
	EXPECT_NEAR(Gradient[0].X, 0.316, 5e-4);
	EXPECT_NEAR(Gradient[0].Y, 0.949, 5e-4);
}

TEST(VoxelGradientNodeTest, A3DGradientSamplesSixNeighbours)
{
	const FVoxelNodeEvaluator Evaluator = MakeGradientGraph<FVoxelNode_GetGradient3D, FVoxelSpatialTestNode_VectorOutput>(1.f, false, false, FVector(1, -2, 4));
	ASSERT_TRUE(Evaluator.IsValid());
	FVoxelSpatialTestNode_LinearField::Evaluations().Reset();
	const TArray<FVector> Gradient = ToArrayOf<FVector>(Evaluate<FVoxelSpatialTestNode_VectorOutput>(Evaluator, {FVector(1, 2, 3), FVector(0, 0, 0), FVector(-7, 4, 2)}));
	// The comparison is exact: the small whole weights and a granularity of 1 lose nothing to
	// rounding. The gradient is the same at the three positions because the field is linear.
	EXPECT_EQ(Gradient, TArray<FVector>({FVector(1, -2, 4), FVector(1, -2, 4), FVector(1, -2, 4)}));
	ASSERT_EQ(FVoxelSpatialTestNode_LinearField::Evaluations().Num(), 1);
	// Three positions with two samples along each of three axes: 3 * 6 = 18.
	EXPECT_EQ(FVoxelSpatialTestNode_LinearField::Evaluations()[0].Num(), 18);
}

// Inside a 3D query the 2D node reads X and Y of the 3D positions.
TEST(VoxelGradientNodeTest, A2DGradientInA3DQueryUsesTheXYView)
{
	const FVoxelNodeEvaluator Evaluator = MakeGradientGraph<FVoxelNode_GetGradient2D, FVoxelSpatialTestNode_Vector2DOutput>(0.5f, false, true, FVector(2, -1, 0));
	ASSERT_TRUE(Evaluator.IsValid());
	FVoxelMessageRecorder Recorder;
	// The positions differ in Z (3 and 6), which must not affect the result or cause a message.
	const TArray<FVector2D> Gradient = ToArrayOf<FVector2D>(Evaluate<FVoxelSpatialTestNode_Vector2DOutput>(Evaluator, {FVector(1, 2, 3), FVector(4, 5, 6)}));
	EXPECT_TRUE(Recorder.Messages.IsEmpty());
	EXPECT_EQ(Gradient, TArray<FVector2D>({FVector2D(2, -1), FVector2D(2, -1)}));
}

TEST(VoxelGradientNodeTest, AConstantValueGivesOneZeroGradient)
{
	// The last argument leaves Value unlinked, so the node sees the constant 3 and the weights go
	// unused. Normalize is on to show that a zero-length gradient stays zero and does not turn
	// into NaN.
	const FVoxelNodeEvaluator Evaluator = MakeGradientGraph<FVoxelNode_GetGradient3D, FVoxelSpatialTestNode_VectorOutput>(1.f, true, false, FVector(1), false);
	ASSERT_TRUE(Evaluator.IsValid());
	// The raw result is read so that its single element stays visible although the query has a
	// whole grid of positions.
	const TArray<FVector> Gradient = ToArrayOf<FVector>(EvaluateRaw<FVoxelSpatialTestNode_VectorOutput>(Evaluator, MakeGrid(5)));
	EXPECT_EQ(Gradient, TArray<FVector>({FVector(0, 0, 0)}));
}

TEST(VoxelGradientNodeTest, A3DGradientInA2DOnlyQueryReportsAndLeavesItsOutputUnset)
{
	const FVoxelNodeEvaluator Evaluator = MakeGradientGraph<FVoxelNode_GetGradient3D, FVoxelSpatialTestNode_VectorOutput>(1.f, false, false, FVector(1));
	ASSERT_TRUE(Evaluator.IsValid());
	FVoxelMessageRecorder Recorder;
	// The 3D list is empty and two 2D positions are given, so the 3D node has no Z to sample
	// along.
	const FVoxelRuntimePinValue Value = EvaluateRaw<FVoxelSpatialTestNode_VectorOutput>(Evaluator, {}, {FVector2D(1, 2), FVector2D(3, 4)});
	ASSERT_EQ(Recorder.Messages.Num(), 1);
	// Only the end of the message is compared, since a prefix precedes the colon.
	EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT(": Cannot query 3D positions here"))) << TCHAR_TO_UTF8(*Recorder.Messages[0]);
	// The default of the output's type: one zero vector.
	EXPECT_EQ(ToArrayOf<FVector>(Value), TArray<FVector>({FVector(0, 0, 0)}));
}

// Samples whose count follows neither the samples nor a constant: a report and one zero gradient.
TEST(VoxelGradientNodeTest, SamplesOfAnotherCountReportAMismatch)
{
	// Built by hand because MakeGradientGraph can feed Value only from the linear field or a
	// constant.
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelSpatialTestNode_VectorOutput>("Output");
	Builder.AddNode<FVoxelNode_GetGradient3D>("Gradient");
	Builder.AddNode<FVoxelSpatialTestNode_Ramp>("Three");
	// A 3D gradient takes six samples per position, so three values can match no number of
	// positions, and they are not a single constant either.
	EditNode<FVoxelSpatialTestNode_Ramp>(Builder, "Three").Num = 3;
	Builder.Link("Three", "Value", "Gradient", "Value");
	Builder.Link("Gradient", "Gradient", "Output", "Value");
	Builder.Input("Gradient", "Granularity").DefaultValue = FVoxelPinValue::Make(1.f);
	const FVoxelNodeEvaluator Evaluator = MakeEvaluator<FVoxelSpatialTestNode_VectorOutput>(Builder);
	ASSERT_TRUE(Evaluator.IsValid());

	FVoxelMessageRecorder Recorder;
	const TArray<FVector> Gradient = ToArrayOf<FVector>(EvaluateRaw<FVoxelSpatialTestNode_VectorOutput>(Evaluator, MakeGrid(2)));
	EXPECT_EQ(Gradient, TArray<FVector>({FVector(0, 0, 0)}));
	// Here the whole message is compared, with no prefix before it.
	EXPECT_EQ(Recorder.Messages, TArray<FString>({TEXT("Input size mismatch")}));
}

// A pin read once for a whole graph (a query with no positions at all, as for an output's
// uniform settings) gives the 2D node nothing to sample: a report, and the output's default.
TEST(VoxelGradientNodeTest, A2DGradientWithoutAnyPositionsReports)
{
	const FVoxelNodeEvaluator Evaluator = MakeGradientGraph<FVoxelNode_GetGradient2D, FVoxelSpatialTestNode_Vector2DOutput>(1.f, false, true, FVector(1));
	ASSERT_TRUE(Evaluator.IsValid());
	FVoxelMessageRecorder Recorder;
	// The query is a reference obtained from the context, so the context is kept in a local until
	// the value has been read.
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	// The pin is read directly because the query is meant to carry no positions, 2D or 3D.
	const FVoxelRuntimePinValue Value = Evaluator.GetNode<FVoxelSpatialTestNode_Vector2DOutput>().ValuePin.GetSynchronous(Query);
	ASSERT_EQ(Recorder.Messages.Num(), 1);
	EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT(": Cannot query 2D positions here"))) << TCHAR_TO_UTF8(*Recorder.Messages[0]);
	EXPECT_EQ(ToArrayOf<FVector2D>(Value), TArray<FVector2D>({FVector2D(0, 0)}));
}
