// The constant answers of the node classes: the base's, and those of every class that differs.

#include "Nodes/VoxelArrayNodes.h"
#include "Nodes/VoxelBooleanNodes.h"
#include "Nodes/VoxelFilterBufferNodes.h"
#include "Nodes/VoxelFunctionInputNodes.h"
#include "Nodes/VoxelNode_AppendNames.h"
#include "Nodes/VoxelNode_CustomizeParameter.h"
#include "Nodes/VoxelNode_FunctionOutput.h"
#include "Nodes/VoxelNode_IsValidObject.h"
#include "Nodes/VoxelNode_MakeValue.h"
#include "Nodes/VoxelNode_Parameter.h"
#include "Nodes/VoxelNode_Preview.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Nodes/VoxelOperatorNodes.h"
#include "Nodes/VoxelOutputNode.h"
#include "Nodes/VoxelPreviewDataNode.h"

#include <gtest/gtest.h>

namespace
{
	// The eight answers in declaration order.
	TArray<bool> Traits(const FVoxelNode& Node)
	{
		// The position in this array is the only link between an answer and its expected value:
		// index 1 is IsPureNode and index 3 IsQueryable. Reordering the calls means reordering
		// every expected array below.
		return {
			Node.ShowPromotablePinsAsWildcards(),
			Node.IsPureNode(),
			Node.HasSideEffects(),
			Node.IsQueryable(),
			Node.CanBeDeleted(),
			Node.CanBeDuplicated(),
			Node.CanBeCollapsed(),
			Node.CanBeDisabled(),
		};
	}
}

TEST(VoxelNodeTraits, BaseAnswersAndTheClassesThatDiffer)
{
	const TArray<bool> Base = {true, false, false, false, true, true, true, true};
	// Differs from Base at index 1 only, as Queryable does at index 3 only, so each names a single
	// changed answer.
	const TArray<bool> Pure = {true, true, false, false, true, true, true, true};
	const TArray<bool> Queryable = {true, false, false, true, true, true, true, true};

	// Every node is a named local because the cases keep references to them; they have to live
	// until the loop is done.
	const FVoxelNode Plain;
	const FVoxelComputeNode_Add_Float Compute;
	const FVoxelTemplateNode_FilterBuffer Template;
	const FVoxelTemplateNode_BooleanAND BooleanAnd;
	const FVoxelTemplateNode_BooleanNAND BooleanNand;
	const FVoxelNode_MakeArray MakeArray;
	const FVoxelNode_AddToArray AddToArray;
	const FVoxelNode_AppendArray AppendArray;
	const FVoxelNode_MakeValue MakeValue{};
	const FVoxelNode_AppendNames AppendNames;
	const FVoxelNode_IsValidObject IsValidObject;
	const FVoxelNode_UFunction LibraryCall;
	const FVoxelNode_FunctionOutput FunctionOutput;
	const FVoxelOutputNode Output;
	const FVoxelNode_CustomizeParameter CustomizeParameter;
	const FVoxelNode_Preview Preview;
	const FVoxelPreviewDataNode PreviewData;
	const FVoxelNode_Parameter Parameter;
	const FVoxelNode_FunctionInput_WithDefaults FunctionInput{};

	struct FCase
	{
		const char* Name;
		// A reference, so that the derived class answers. A member held by value would slice each
		// node down to FVoxelNode.
		const FVoxelNode& Node;
		TArray<bool> Expected;
	};
	// Rows with a literal array differ in their own way: the boolean templates are pure but answer
	// false at index 0, and the output node is queryable but can be neither deleted nor duplicated
	// (indices 4 and 5).
	const FCase Cases[] = {
		{"base", Plain, Base},
		{"compute node", Compute, Pure},
		{"template node", Template, Pure},
		{"boolean AND template", BooleanAnd, {false, true, false, false, true, true, true, true}},
		{"boolean NAND template", BooleanNand, {false, true, false, false, true, true, true, true}},
		{"make array", MakeArray, Pure},
		{"add to array", AddToArray, Pure},
		{"append array", AppendArray, Pure},
		{"make value", MakeValue, Pure},
		{"append names", AppendNames, Pure},
		{"is valid object", IsValidObject, Pure},
		{"function-library call", LibraryCall, Pure},
		{"function output", FunctionOutput, Queryable},
		{"output node", Output, {true, false, false, true, false, false, true, true}},
		{"customize parameter", CustomizeParameter, Queryable},
		{"preview", Preview, Queryable},
		{"preview data", PreviewData, Queryable},
		{"parameter", Parameter, Base},
		{"function input with defaults", FunctionInput, Base},
	};
	for (const FCase& Case : Cases)
	{
		// The name is streamed because two lists of booleans don't tell which row failed. EXPECT
		// rather than ASSERT lets the remaining rows run after a failure.
		EXPECT_EQ(Traits(Case.Node), Case.Expected) << Case.Name;
	}
}
