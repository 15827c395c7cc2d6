/*
 * Checks the height splitter both as a bare node, by counting its generated pins, and inside
 * compiled graphs, by reading one strength output over a list of heights. MakeSplitterGraph builds
 * the common graph and some tests then relink its inputs before compiling. A strength output is
 * selected by layer index, and N boundaries separate N + 1 layers. Pin names use the engine's
 * FName numbering, in which the stored number is one more than the printed suffix, hence the + 1
 * wherever a name is made.
 */
#include "Nodes/VoxelSpatialNodeTestGraph.h"
#include "Nodes/VoxelNode_HeightSplitter.h"

#include <gtest/gtest.h>

using namespace VoxelSpatialNodeTest;

namespace
{
	// Only Z varies, so element i of a result belongs to Heights[i].
	TArray<FVector> AtHeights(const TArray<float>& Heights)
	{
		TArray<FVector> Positions;
		for (const float Height : Heights)
		{
			Positions.Add(FVector(1, 2, Height));
		}
		return Positions;
	}

	// A splitter of NumLayerPins boundaries, Height the positions' Z, boundary i at
	// BoundaryHeights[i] with falloff Falloffs[i] (unlinked defaults); Output reads Strength_Layer.
	FVoxelSerializedGraphBuilder MakeSplitterGraph(const int32 NumLayerPins, const TArray<float>& BoundaryHeights, const TArray<float>& Falloffs, const int32 Layer)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
		Builder.AddNode<FVoxelSpatialTestNode_Z>("Z");
		Builder.AddNode<FVoxelNode_HeightSplitter>("Splitter");
		FVoxelNode_HeightSplitter& Splitter = EditNode<FVoxelNode_HeightSplitter>(Builder, "Splitter");
		Splitter.NumLayerPins = NumLayerPins;
		// The boundary pins exist only after this call, and StorePins then records them on the
		// builder's node. Both must come before the code below sets defaults on those pins or
		// links them.
		Splitter.FixupLayerPins();
		FVoxelSerializedGraphBuilder::StorePins(Builder.Node("Splitter"));

		Builder.Link("Z", "Z", "Splitter", "Height");
		// BoundaryHeights may be shorter than NumLayerPins, even empty; the remaining boundaries
		// keep the node's own defaults. Falloffs needs at least as many entries as
		// BoundaryHeights.
		for (int32 Index = 0; Index < BoundaryHeights.Num(); Index++)
		{
			// Number 1 prints as Height_0. The number also keeps the boundary pin apart from the
			// plain Height input, whose name has no number.
			Builder.Input("Splitter", FName(TEXT("Height"), Index + 1)).DefaultValue = FVoxelPinValue::Make(BoundaryHeights[Index]);
			Builder.Input("Splitter", FName(TEXT("Falloff"), Index + 1)).DefaultValue = FVoxelPinValue::Make(Falloffs[Index]);
		}
		Builder.Link("Splitter", FName(TEXT("Strength"), Layer + 1), "Output", "Value");
		return Builder;
	}

	// Strength_Layer of the splitter over the heights.
	TArray<float> EvaluateLayer(const int32 NumLayerPins, const TArray<float>& BoundaryHeights, const TArray<float>& Falloffs, const int32 Layer, const TArray<float>& Heights)
	{
		const FVoxelNodeEvaluator Evaluator = MakeEvaluator<FVoxelRuntimeTestNode_Output>(MakeSplitterGraph(NumLayerPins, BoundaryHeights, Falloffs, Layer));
		// check is used because gtest's ASSERT macros need a function returning void.
		check(Evaluator.IsValid());
		return VoxelRuntimeTest::ToArray(Evaluate<FVoxelRuntimeTestNode_Output>(Evaluator, AtHeights(Heights)));
	}
}

// The compiled graph Output <- Strength_1 of a splitter whose height is Z of the positions.
TEST(VoxelHeightSplitterNodeTest, OneBoundarySplitsZIntoTwoLayers)
{
	FVoxelMessageRecorder Recorder;
	// With boundary 0 and falloff 10 the upper layer climbs from 0 at -10 to 1 at 10 and passes
	// 0.5 on the boundary. The lower layer is its complement.
	EXPECT_EQ(EvaluateLayer(1, {0}, {10}, 1, {-20, 0, 20}), TArray<float>({0.f, 0.5f, 1.f}));
	EXPECT_EQ(EvaluateLayer(1, {0}, {10}, 0, {-20, 0, 20}), TArray<float>({1.f, 0.5f, 0.f}));
	// Exactly one falloff away from the boundary the blend has already reached its end values.
	EXPECT_EQ(EvaluateLayer(1, {0}, {10}, 1, {-10, 10}), TArray<float>({0.f, 1.f}));
	EXPECT_EQ(EvaluateLayer(1, {0}, {10}, 0, {-10, 10}), TArray<float>({1.f, 0.f}));
	EXPECT_TRUE(Recorder.Messages.IsEmpty());
}

TEST(VoxelHeightSplitterNodeTest, MiddleLayersLieBetweenTheirBoundaries)
{
	// Hard steps at 0 and 100: 50 is the middle layer's, 100 already the top layer's.
	const TArray<float> Heights = {50, 100, -1};
	// Results follow the order 50, 100, -1. With falloff 0 exactly one of the three layers has
	// strength 1 at each height, so reading the three expectations column by column gives a sum of
	// 1.
	EXPECT_EQ(EvaluateLayer(2, {0, 100}, {0, 0}, 0, Heights), TArray<float>({0.f, 0.f, 1.f}));
	EXPECT_EQ(EvaluateLayer(2, {0, 100}, {0, 0}, 1, Heights), TArray<float>({1.f, 0.f, 0.f}));
	EXPECT_EQ(EvaluateLayer(2, {0, 100}, {0, 0}, 2, Heights), TArray<float>({0.f, 1.f, 0.f}));
}

TEST(VoxelHeightSplitterNodeTest, LayerPinsFollowNumLayerPinsWithinTheBound)
{
	struct FCase
	{
		int32 NumLayerPins;
		int32 NumBoundaries;
	};
	// Zero and negative counts give no boundary, and 1000 is cut to the limit on generated pins.
	for (const FCase Case : {FCase{0, 0}, FCase{-3, 0}, FCase{1, 1}, FCase{3, 3}, FCase{1000, GVoxelMaxGeneratedPins}})
	{
		FVoxelNode_HeightSplitter Node;
		Node.NumLayerPins = Case.NumLayerPins;
		Node.FixupLayerPins();
		int32 NumInputs = 0;
		int32 NumOutputs = 0;
		for (const auto& It : Node.GetNameToPin())
		{
			(It.Value->bIsInput ? NumInputs : NumOutputs)++;
		}
		// One Height input plus a Height and a Falloff per boundary: three boundaries give 7
		// inputs and 4 outputs.
		EXPECT_EQ(NumInputs, 1 + 2 * Case.NumBoundaries) << Case.NumLayerPins;
		EXPECT_EQ(NumOutputs, 1 + Case.NumBoundaries) << Case.NumLayerPins;
		EXPECT_TRUE(Node.FindPin(TEXT("Strength_0")).IsValid());
		// Number NumBoundaries + 1 prints as Strength_NumBoundaries, the top layer. The next
		// number must not exist.
		EXPECT_TRUE(Node.FindPin(FName(TEXT("Strength"), Case.NumBoundaries + 1)).IsValid());
		EXPECT_FALSE(Node.FindPin(FName(TEXT("Strength"), Case.NumBoundaries + 2)).IsValid());
		// The bound applies to the pins alone. The requested count is kept, which is what lets the
		// compile message quote 1000.
		EXPECT_EQ(Node.NumLayerPins, Case.NumLayerPins);
	}
}

// No boundary: Strength_0 is left to its default, one zero.
TEST(VoxelHeightSplitterNodeTest, NoBoundaryComputesNothing)
{
	const FVoxelNodeEvaluator Evaluator = MakeEvaluator<FVoxelRuntimeTestNode_Output>(MakeSplitterGraph(0, {}, {}, 0));
	ASSERT_TRUE(Evaluator.IsValid());
	// Two heights go in but one element comes out, which tells the default apart from a computed
	// zero per height.
	EXPECT_EQ(VoxelRuntimeTest::ToArray(EvaluateRaw<FVoxelRuntimeTestNode_Output>(Evaluator, AtHeights({-1, 1}))), TArray<float>({0.f}));
}

TEST(VoxelHeightSplitterNodeTest, TooManyLayersAreReportedWhenCompiled)
{
	TArray<FString> CompileMessages;
	const FVoxelNodeEvaluator Evaluator = MakeEvaluator<FVoxelRuntimeTestNode_Output>(MakeSplitterGraph(1000, {}, {}, 1), &CompileMessages);
	// Too many layers is reported without failing the compile: the evaluator stays usable.
	ASSERT_TRUE(Evaluator.IsValid());
	ASSERT_EQ(CompileMessages.Num(), 1);
	// The limit is spelled out in this text, so changing it means changing this line too.
	EXPECT_TRUE(CompileMessages[0].EndsWith(TEXT(": NumLayerPins is 1000, more than the 256 layers a node can have: only the first 256 are computed")))
		<< TCHAR_TO_UTF8(*CompileMessages[0]);

	TArray<FString> NoMessages;
	// A count exactly at the limit is accepted silently.
	EXPECT_TRUE(MakeEvaluator<FVoxelRuntimeTestNode_Output>(MakeSplitterGraph(GVoxelMaxGeneratedPins, {}, {}, 1), &NoMessages).IsValid());
	EXPECT_TRUE(NoMessages.IsEmpty());
}

// Each output takes the count of its own layer's inputs; a mismatch stops at that layer.
TEST(VoxelHeightSplitterNodeTest, EachLayerHasItsOwnCountAndAMismatchStopsAtItsLayer)
{
	// Falloff_1 of two elements against three heights: layer 0 is written, layer 1 (the first to
	// read Falloff_1) reports and stops, layer 2 is never reached.
	const auto Evaluate = [](const int32 Layer, TArray<FString>& OutMessages)
	{
		FVoxelSerializedGraphBuilder Builder = MakeSplitterGraph(2, {0, 100}, {10, 10}, Layer);
		Builder.AddNode<FVoxelSpatialTestNode_Ramp>("Falloff");
		// Two elements are neither a constant nor the count of the three heights.
		EditNode<FVoxelSpatialTestNode_Ramp>(Builder, "Falloff").Num = 2;
		// Number 2 prints as Falloff_1. The link replaces the default of 10 that MakeSplitterGraph
		// set.
		Builder.Link("Falloff", "Value", "Splitter", FName(TEXT("Falloff"), 2));
		const FVoxelNodeEvaluator Evaluator = MakeEvaluator<FVoxelRuntimeTestNode_Output>(Builder);
		check(Evaluator.IsValid());
		FVoxelMessageRecorder Recorder;
		const FVoxelRuntimePinValue Value = EvaluateRaw<FVoxelRuntimeTestNode_Output>(Evaluator, AtHeights({-20, 0, 20}));
		// Copied out here because the recorder goes out of scope with the lambda.
		OutMessages = Recorder.Messages;
		return VoxelRuntimeTest::ToArray(Value);
	};
	for (int32 Layer = 0; Layer < 3; Layer++)
	{
		TArray<FString> Messages;
		const TArray<float> Strength = Evaluate(Layer, Messages);
		// The report appears even when only Strength_0 is read, so the node works through its
		// layers whichever output is asked for.
		ASSERT_EQ(Messages.Num(), 1) << Layer;
		EXPECT_TRUE(Messages[0].EndsWith(TEXT(": Inputs have different buffer sizes")));
		// Unwritten outputs hold the one-element default.
		EXPECT_EQ(Strength, Layer == 0 ? TArray<float>({1.f, 0.5f, 0.f}) : TArray<float>({0.f})) << Layer;
	}
}

// Boundary inputs of eight elements with a one-element height give eight strengths.
TEST(VoxelHeightSplitterNodeTest, AConstantHeightTakesTheBoundariesCount)
{
	FVoxelSerializedGraphBuilder Builder = MakeSplitterGraph(1, {0}, {10}, 1);
	Builder.Graph.NodeNameToNode.Remove("Z");
	// The link to the removed node has to go as well, so that the default set next is what Height
	// reads.
	Builder.Input("Splitter", "Height").LinkedTo.Reset();
	Builder.Input("Splitter", "Height").DefaultValue = FVoxelPinValue::Make(0.f);
	Builder.AddNode<FVoxelSpatialTestNode_Ramp>("Boundary");
	FVoxelSpatialTestNode_Ramp& Boundary = EditNode<FVoxelSpatialTestNode_Ramp>(Builder, "Boundary");
	// Eight boundaries from Start in increments of Step: -35, -25, -15, -5, 5, 15, 25, 35.
	Boundary.Num = 8;
	Boundary.Start = -35;
	Boundary.Step = 10;
	Builder.Link("Boundary", "Value", "Splitter", FName(TEXT("Height"), 1));
	const FVoxelNodeEvaluator Evaluator = MakeEvaluator<FVoxelRuntimeTestNode_Output>(Builder);
	ASSERT_TRUE(Evaluator.IsValid());
	// Height 0 against boundaries -35, -25, ..., 35 with falloff 10.
	const TArray<float> Strength = VoxelRuntimeTest::ToArray(EvaluateRaw<FVoxelRuntimeTestNode_Output>(Evaluator, AtHeights({1})));
	ASSERT_EQ(Strength.Num(), 8);
	EXPECT_EQ(Strength[0], 1.f);
	// Boundary 3 is at -5, so height 0 lies 5 above it: (5 + 10) / 20 = 0.75 of the way through
	// the blend. Smoothing gives 0.75 * 0.75 * (3 - 2 * 0.75) = 0.84375, which shows that the
	// blend is a smooth step and not linear.
	EXPECT_FLOAT_EQ(Strength[3], 0.84375f);
	EXPECT_EQ(Strength[7], 0.f);
}
