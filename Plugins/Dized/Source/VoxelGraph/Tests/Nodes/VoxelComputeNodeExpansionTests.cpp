/*
 * Expands template nodes into compute nodes and checks which nodes come out, by name and in order,
 * without evaluating anything. Each case resolves a template's pins to chosen types, runs the
 * expansion passes and compares the resulting node list. Conversions and vector makes or breaks
 * come before the compute nodes they feed, and a vector result is put together last. Combinations
 * that can't be expanded must instead report one internal error.
 */
#include "Nodes/VoxelComputeNodeTestGraph.h"
#include "Compiler/VoxelCompilerTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Nodes/VoxelBooleanNodes.h"
#include "Nodes/VoxelClampNodes.h"
#include "Nodes/VoxelComparisonNodes.h"
#include "Nodes/VoxelInterpolateNodes.h"
#include "Nodes/VoxelLerpNodes.h"
#include "Nodes/VoxelRoundingNodes.h"

#include <gtest/gtest.h>

namespace
{
const FVoxelPinType Bool = FVoxelPinType::Make<bool>();
const FVoxelPinType Float = FVoxelPinType::Make<float>();
const FVoxelPinType Double = FVoxelPinType::Make<double>();
const FVoxelPinType Int32 = FVoxelPinType::Make<int32>();
const FVoxelPinType Int64 = FVoxelPinType::Make<int64>();
const FVoxelPinType Vector = FVoxelPinType::Make<FVector>();
const FVoxelPinType IntVector = FVoxelPinType::Make<FIntVector>();
const FVoxelPinType IntPoint = FVoxelPinType::Make<FIntPoint>();
const FVoxelPinType Name = FVoxelPinType::Make<FName>();

// Refused expansions are compared with this exact text, so a change to the compiler's wording has
// to be made here too.
const FString InternalError = TEXT("Template: internal error when expanding template node");

// The template node "Template" of T, its pins resolved to Types, its first output read by a
// test node that accepts any type; returns what the expansion made.
template <typename T>
TArray<FString> ExpandTemplate(const TArray<TPair<FName, FVoxelPinType>>& Types, TArray<FString>& OutMessages, const int32 ArrayNum = 0)
{
	FVoxelComputeNodeTestGraph Test;
	Test.AddTemplate<T>("Template", Types, ArrayNum);
	const TSharedRef<FVoxelCompileGraph> Graph = Test.Builder.Translate();
	// Starts after Translate, so OutMessages holds what the two passes below report and nothing
	// from building the graph.
	FVoxelMessageRecorder Recorder;
	Graph->ReplaceTemplates();
	Graph->RemovePassthroughs();
	OutMessages = Recorder.Messages;
	return FVoxelComputeNodeTestGraph::DescribeExpansion(*Graph);
}

// For expansions that must succeed: any message fails the test and the first one is printed. The
// check doesn't stop the test, so the node list is still returned and compared by the caller.
template <typename T>
TArray<FString> ExpandTemplate(const TArray<TPair<FName, FVoxelPinType>>& Types, const int32 ArrayNum = 0)
{
	TArray<FString> Messages;
	TArray<FString> Result = ExpandTemplate<T>(Types, Messages, ArrayNum);
	EXPECT_TRUE(Messages.IsEmpty()) << (Messages.Num() ? TCHAR_TO_UTF8(*Messages[0]) : "");
	return Result;
}

// Compares the whole message list, so a second message fails as surely as a missing one. The node
// list of the failed expansion is ignored.
template <typename T>
void ExpectInternalError(const TArray<TPair<FName, FVoxelPinType>>& Types, const int32 ArrayNum = 0)
{
	TArray<FString> Messages;
	ExpandTemplate<T>(Types, Messages, ArrayNum);
	EXPECT_EQ(Messages, TArray<FString>({InternalError}));
}
}

TEST(VoxelComputeNodeExpansion, ComparisonsPickTheElementTypeFromBothOperands)
{
	// Float and Int32 meet in Double, which holds every value of both, so each operand gets a
	// conversion. In Float, 16777217 would become 16777216.
	EXPECT_EQ(ExpandTemplate<FVoxelTemplateNode_Less>({{"A", Float}, {"B", Int32}, {"Result", Bool}}),
		TArray<FString>({TEXT("FloatToDouble"), TEXT("Int32ToDouble"), TEXT("VoxelComputeNode_Less_Double")}));
	// Operands that already share a type get no conversion, and the integer kernel is used
	// directly.
	EXPECT_EQ(ExpandTemplate<FVoxelTemplateNode_Less>({{"A", Int32}, {"B", Int32}, {"Result", Bool}}),
		TArray<FString>({TEXT("VoxelComputeNode_Less_Int32")}));
	EXPECT_EQ(ExpandTemplate<FVoxelTemplateNode_Greater>({{"A", Float}, {"B", Float}, {"Result", Bool}}),
		TArray<FString>({TEXT("VoxelComputeNode_Greater_Float")}));
	// A is already Double, so only B is converted. Double wins even over Int64, although it can't
	// hold every integer beyond 2^53.
	EXPECT_EQ(ExpandTemplate<FVoxelTemplateNode_LessEqual>({{"A", Double}, {"B", Int64}, {"Result", Bool}}),
		TArray<FString>({TEXT("Int64ToDouble"), TEXT("VoxelComputeNode_LessEqual_Double")}));
	// Only the Int32 buffer is widened.
	EXPECT_EQ(ExpandTemplate<FVoxelTemplateNode_GreaterEqual>({{"A", Int32.GetBufferType()}, {"B", Int64.GetBufferType()}, {"Result", Bool.GetBufferType()}}),
		TArray<FString>({TEXT("Int32ToInt64"), TEXT("VoxelComputeNode_GreaterEqual_Int64")}));
}

TEST(VoxelComputeNodeExpansion, ComparisonsRefuseOperandsWithoutAnOrder)
{
	// Equal types alone are not enough, as two names are refused, and a Bool isn't converted to
	// suit a Float on the other side.
	ExpectInternalError<FVoxelTemplateNode_Less>({{"A", Name}, {"B", Name}, {"Result", Bool}});
	ExpectInternalError<FVoxelTemplateNode_Less>({{"A", Bool}, {"B", Float}, {"Result", Bool}});
	// A vector would reach the scalar kernel as three records.
	ExpectInternalError<FVoxelTemplateNode_Greater>({{"A", Vector}, {"B", Vector}, {"Result", Bool}});
	// Float operands are accepted by the concrete comparisons, so the refusal here comes from the
	// base template itself.
	ExpectInternalError<FVoxelTemplateNode_CompareBase>({{"A", Float}, {"B", Float}, {"Result", Bool}});
}

TEST(VoxelComputeNodeExpansion, BooleanFoldsNestFromTheRight)
{
	// Three inputs need two nodes: for inputs 0, 1 and 2 the result is 0 AND (1 AND 2).
	FVoxelComputeNodeTestGraph Test;
	Test.AddTemplate<FVoxelTemplateNode_BooleanAND>("And", {{"Result", Bool}}, 3);
	const TSharedRef<FVoxelCompileGraph> Graph = Test.Expand();
	EXPECT_EQ(FVoxelComputeNodeTestGraph::DescribeExpansion(*Graph), TArray<FString>({TEXT("VoxelComputeNode_BooleanAND"), TEXT("VoxelComputeNode_BooleanAND")}));

	// The first node made combines the last two inputs; the second takes the first input and it.
	TArray<const FVoxelCompileNode*> Ands;
	for (const FVoxelCompileNode* Node : Graph->GetNodes())
	{
		// A positive TemplateInstance marks nodes made by the expansion, which leaves out the
		// test's own reader node.
		if (Node->NodeRef.TemplateInstance > 0)
		{
			Ands.Add(Node);
		}
	}
	// Sorting by instance number gives the order of creation, whatever order GetNodes returns.
	// TArray::Sort dereferences pointer elements, hence the reference parameters.
	Ands.Sort([](const FVoxelCompileNode& A, const FVoxelCompileNode& B) { return A.NodeRef.TemplateInstance < B.NodeRef.TemplateInstance; });
	ASSERT_EQ(Ands.Num(), 2);
	EXPECT_TRUE(Ands[1]->GetPin("B").IsLinkedTo(Ands[0]->GetPin("ReturnValue")));
	// Unlinked element pins carry their defaults onto the compute nodes' inputs.
	EXPECT_EQ(Ands[0]->GetPin("A").LinkedTo.Num(), 0);
	EXPECT_EQ(Ands[1]->GetPin("A").LinkedTo.Num(), 0);

	for (const bool bIsBuffer : {false, true})
	{
		const FVoxelPinType Type = bIsBuffer ? Bool.GetBufferType() : Bool;
		// With ArrayNum left at 0 a single node results, as for two inputs. N inputs take N - 1
		// nodes, so the four below give three. Only the count is checked here, for scalars and
		// buffers alike.
		EXPECT_EQ(ExpandTemplate<FVoxelTemplateNode_BooleanOR>({{"Result", Type}}).Num(), 1);
		EXPECT_EQ(ExpandTemplate<FVoxelTemplateNode_BooleanNAND>({{"Result", Type}}, 4).Num(), 3);
	}
	ExpectInternalError<FVoxelTemplateNode_MultiInputBooleanNode>({{"Result", Bool}});
}

TEST(VoxelComputeNodeExpansion, ClampWorksPerComponentInTheResultsFamily)
{
	// The scalar Min and Max are first spread into vectors, then all three operands are broken up.
	// One clamp runs per component and a final make joins them: 2 + 3 + 3 + 1 = 9 nodes.
	EXPECT_EQ(ExpandTemplate<FVoxelTemplateNode_Clamp>({{"Value", Vector}, {"Min", Float}, {"Max", Float}, {"Result", Vector}}),
		TArray<FString>({TEXT("MakeVector"), TEXT("MakeVector"), TEXT("BreakVector"), TEXT("BreakVector"), TEXT("BreakVector"),
			TEXT("VoxelComputeNode_Clamp_Float"), TEXT("VoxelComputeNode_Clamp_Float"), TEXT("VoxelComputeNode_Clamp_Float"), TEXT("MakeVector")}));
	// Nothing needs spreading here. Two components mean two integer clamps, fed by one break for
	// each operand.
	EXPECT_EQ(ExpandTemplate<FVoxelTemplateNode_Clamp>({{"Value", IntPoint}, {"Min", IntPoint}, {"Max", IntPoint}, {"Result", IntPoint}}),
		TArray<FString>({TEXT("BreakIntPoint"), TEXT("BreakIntPoint"), TEXT("BreakIntPoint"), TEXT("VoxelComputeNode_Clamp_Int32"), TEXT("VoxelComputeNode_Clamp_Int32"), TEXT("MakeIntPoint")}));
	// The result type decides: Value and Min are widened to Int64, while Max already has that
	// type.
	EXPECT_EQ(ExpandTemplate<FVoxelTemplateNode_Clamp>({{"Value", Int32}, {"Min", Int32}, {"Max", Int64}, {"Result", Int64}}),
		TArray<FString>({TEXT("Int32ToInt64"), TEXT("Int32ToInt64"), TEXT("VoxelComputeNode_Clamp_Int64")}));
	EXPECT_EQ(ExpandTemplate<FVoxelTemplateNode_MappedRangeValueUnclamped>({{"Value", Double}, {"InMin", Double}, {"InMax", Double}, {"OutMin", Double}, {"OutMax", Double}, {"Result", Double}}),
		TArray<FString>({TEXT("VoxelComputeNode_MappedRangeValueUnclamped_Double")}));
	// Integers are fine for Clamp but not for a mapped range, which is refused even when every pin
	// agrees on Int32.
	ExpectInternalError<FVoxelTemplateNode_MappedRangeValueClamped>({{"Value", Int32}, {"InMin", Int32}, {"InMax", Int32}, {"OutMin", Int32}, {"OutMax", Int32}, {"Result", Int32}});
	ExpectInternalError<FVoxelTemplateNode_Clamp>({{"Value", Bool}, {"Min", Bool}, {"Max", Bool}, {"Result", Bool}});
}

TEST(VoxelComputeNodeExpansion, LerpBroadcastsScalarsAndSharesClamp)
{
	FVoxelComputeNodeTestGraph Test;
	// A is the only vector operand, so B and Alpha are both spread to three components before the
	// split.
	Test.AddTemplate<FVoxelTemplateNode_Lerp>("Lerp", {{"A", Vector}, {"B", Float}, {"Alpha", Float}, {"Result", Vector}});
	const TSharedRef<FVoxelCompileGraph> Graph = Test.Expand();
	EXPECT_EQ(FVoxelComputeNodeTestGraph::DescribeExpansion(*Graph),
		TArray<FString>({TEXT("MakeVector"), TEXT("MakeVector"), TEXT("BreakVector"), TEXT("BreakVector"), TEXT("BreakVector"),
			TEXT("VoxelComputeNode_Lerp"), TEXT("VoxelComputeNode_Lerp"), TEXT("VoxelComputeNode_Lerp"), TEXT("MakeVector")}));
	// Clamp stays one Bool on each node instead of being split, while ReturnValue is the Float of
	// a single component. The list above already proves that three such nodes exist, so the loop
	// can't pass by finding none.
	for (const FVoxelCompileNode* Node : Graph->GetNodes())
	{
		if (Node->VoxelNode && Node->VoxelNode->GetStruct() == FVoxelComputeNode_Lerp::StaticStruct())
		{
			EXPECT_EQ(Node->GetPin("Clamp").Type, Bool);
			EXPECT_EQ(Node->GetPin("ReturnValue").Type, Float);
		}
	}

	// Three nodes share the curve, Exp and Steps; only A, B and Alpha are split.
	EXPECT_EQ(ExpandTemplate<FVoxelTemplateNode_Interpolate>({{"A", Vector}, {"B", Vector}, {"Alpha", Float}, {"Result", Vector}}).FilterByPredicate([](const FString& Name)
	{
		return Name == TEXT("VoxelComputeNode_Interpolate");
	}).Num(), 3);
	// The Float result sets the type, so an Int32 operand becomes Float here, whereas a comparison
	// of Int32 with Float goes to Double.
	EXPECT_EQ(ExpandTemplate<FVoxelTemplateNode_SmoothStep>({{"A", Int32}, {"B", Float}, {"Alpha", Float}, {"Result", Float}}),
		TArray<FString>({TEXT("Int32ToFloat"), TEXT("VoxelComputeNode_SmoothStep")}));
	// Float only: a Double result gets a float pin.
	ExpectInternalError<FVoxelTemplateNode_Lerp>({{"A", Double}, {"B", Double}, {"Alpha", Double}, {"Result", Double}});
	ExpectInternalError<FVoxelTemplateNode_LerpBase>({{"A", Float}, {"B", Float}, {"Alpha", Float}, {"Result", Float}});
}

TEST(VoxelComputeNodeExpansion, RoundingConvertsByTheResultType)
{
	const FVoxelPinType VectorBuffer = Vector.GetBufferType();
	const FVoxelPinType IntVectorBuffer = IntVector.GetBufferType();
	// Rounding and the change to Int32 happen in one kernel, so no separate conversion follows the
	// three floors.
	EXPECT_EQ(ExpandTemplate<FVoxelTemplateNode_Floor>({{"Value", VectorBuffer}, {"Result", IntVectorBuffer}}),
		TArray<FString>({TEXT("BreakVector"), TEXT("VoxelComputeNode_Floor_FloatToInt32"), TEXT("VoxelComputeNode_Floor_FloatToInt32"), TEXT("VoxelComputeNode_Floor_FloatToInt32"), TEXT("MakeIntVector")}));
	// An integer operand is accepted when the result is floating point: it is converted first and
	// then rounded as a float.
	EXPECT_EQ(ExpandTemplate<FVoxelTemplateNode_Ceil>({{"Value", Int32}, {"Result", Float}}),
		TArray<FString>({TEXT("Int32ToFloat"), TEXT("VoxelComputeNode_Ceil_FloatToFloat")}));
	// Index 2 is the three-component Int64 type, as the final make shows. The scalar Value is
	// spread to a vector and broken again before the three rounds.
	EXPECT_EQ(ExpandTemplate<FVoxelTemplateNode_Round>({{"Value", Double}, {"Result", FVoxelTemplateNode::GetInt64Types()[2]}}),
		TArray<FString>({TEXT("MakeDoubleVector"), TEXT("BreakDoubleVector"), TEXT("VoxelComputeNode_Round_DoubleToInt64"), TEXT("VoxelComputeNode_Round_DoubleToInt64"), TEXT("VoxelComputeNode_Round_DoubleToInt64"), TEXT("MakeInt64Vector")}));
	// No integer-to-integer rounding.
	ExpectInternalError<FVoxelTemplateNode_Round>({{"Value", Int32}, {"Result", Int32}});
	// Widening to Int64 makes no difference: an integer operand with an integer result is refused.
	ExpectInternalError<FVoxelTemplateNode_Floor>({{"Value", Int32}, {"Result", Int64}});
	ExpectInternalError<FVoxelTemplateNode_AbstractMathConvert>({{"Value", Float}, {"Result", Float}});
}

// A template that expands into nothing fails: its output's consumers would lose their source.
TEST(VoxelComputeNodeExpansion, AMissingResultIsAnInternalError)
{
	// Int32 to Int32 rounding has no kernel, which makes it a handy way to get an expansion
	// without a result.
	FVoxelComputeNodeTestGraph Test;
	Test.AddTemplate<FVoxelTemplateNode_Round>("Template", {{"Value", Int32}, {"Result", Int32}});
	Test.Builder.AddNode<FVoxelCompilerTestNode_Output>("Output");
	const TSharedRef<FVoxelCompileGraph> Graph = Test.Builder.Translate();
	FVoxelMessageRecorder Recorder;
	Graph->ReplaceTemplates();
	EXPECT_EQ(Recorder.Messages, TArray<FString>({InternalError}));
	// The failed template must be gone from the graph as well, not just reported.
	EXPECT_EQ(FVoxelComputeNodeTestGraph::FindNode(*Graph, "Template"), nullptr);
}

// What a damaged graph may hold: operands the compute node would read as another type.
TEST(VoxelComputeNodeExpansion, OperandsOfAnotherElementTypeAreRefused)
{
	ExpectInternalError<FVoxelTemplateNode_Lerp>({{"A", Bool}, {"B", Float}, {"Alpha", Float}, {"Result", Float}});
	ExpectInternalError<FVoxelTemplateNode_Floor>({{"Value", Bool}, {"Result", Float}});
	// Min and Max match the result, so Value alone causes the refusal. Integers may be widened or
	// turned into floating point, but a Float operand is not cut down to an integer.
	ExpectInternalError<FVoxelTemplateNode_Clamp>({{"Value", Float}, {"Min", Int64}, {"Max", Int64}, {"Result", Int64}});
	ExpectInternalError<FVoxelTemplateNode_Clamp>({{"Value", Float}, {"Min", Int32}, {"Max", Int32}, {"Result", Int32}});
}
