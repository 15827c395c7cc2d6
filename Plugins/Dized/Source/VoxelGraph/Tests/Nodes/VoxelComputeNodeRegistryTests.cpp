/*
 * Checks the compute nodes from four sides: the global map from names to kernels, the expression
 * text a node hands out, the names and types of its pins, and the numbering of template expansions
 * per thread. The registry test pairs reflected structs with kernels by name, and also writes to
 * that process-wide map. One test goes further and evaluates a whole graph, to see what a node
 * with no kernel gives. The remaining tests create nodes directly and inspect them without
 * compiling anything.
 */
#include "Nodes/VoxelBooleanNodes.h"
#include "Nodes/VoxelClampNodes.h"
#include "Nodes/VoxelComparisonNodes.h"
#include "Nodes/VoxelComputeNodeTestGraph.h"
#include "Nodes/VoxelComputeNodeTestTypes.h"
#include "Nodes/VoxelInterpolateNodes.h"
#include "Nodes/VoxelLerpNodes.h"
#include "Nodes/VoxelRoundingNodes.h"
#include "Compiler/VoxelCompileGraph.h"
#include "HAL/IConsoleManager.h"
#include "Messages/VoxelMessage.h"
#include "Kernels/VoxelComputeNodeClampKernels.h"
#include "Kernels/VoxelComputeNodeLogicKernels.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelRuntimeTestGraph.h"
#include "Runtime/VoxelRuntimeTestTypes.h"
#include "Startup/VoxelStartupFunctions.h"
#include "UObject/UObjectIterator.h"
#include "Utilities/VoxelObjectUtilities.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
FString GetExpression(const UScriptStruct* Struct, TArray<FString>& Includes)
{
	// The instance is made from the reflected struct alone, so a table of UScriptStruct pointers
	// can drive this call; the virtual GetExpression then picks the node's own text. Includes is
	// handed through as it is, without a reset.
	const TSharedRef<FVoxelComputeNode> Node = FVoxelUtilities::MakeSharedStruct<FVoxelComputeNode>(Struct);
	return Node->GetExpression(Includes);
}
}

TEST(VoxelComputeNodeRegistry, EveryComputeNodeFindsItsKernelByName)
{
	// Startup comes first, because the map and the reflected structs are read right below.
	FVoxelStartupFunctions::RunPhase0();

	// The program's own kernels; the test kernels of other files are registered too.
	int32 NumProgramKernels = 0;
	for (const auto& It : GVoxelComputeNodeKernels)
	{
		// The bool adds 0 or 1. The underscore in the prefix matters: a name such as
		// VoxelComputeNodeTestNode_Unregistered does not match and is not counted.
		NumProgramKernels += It.Key.ToString().StartsWith(TEXT("VoxelComputeNode_"));
	}
	// This count is exact, so adding or removing a kernel with the prefix means changing the
	// number here. The struct count further down is a lower bound and lets new structs in.
	EXPECT_EQ(NumProgramKernels, 189);

	int32 NumStructs = 0;
	for (TObjectIterator<UScriptStruct> It; It; ++It)
	{
		// IsChildOf is also true for the struct itself, hence the separate test against the base.
		// The name prefix keeps out test nodes, among them the one that has no kernel on purpose
		// and would fail the lookup below.
		if (*It != FVoxelComputeNode::StaticStruct() && It->IsChildOf(FVoxelComputeNode::StaticStruct()) && It->GetName().StartsWith(TEXT("VoxelComputeNode_")))
		{
			EXPECT_NE(FVoxelComputeNodeKernelRegistration::Find(FName(It->GetName())), nullptr) << TCHAR_TO_UTF8(*It->GetName());
			NumStructs++;
		}
	}
	EXPECT_GE(NumStructs, 161);
	// The loop above asks merely for some kernel. These two lookups compare the function pointer,
	// so a name bound to the wrong kernel shows up.
	EXPECT_EQ(FVoxelComputeNodeKernelRegistration::Find(FName("VoxelComputeNode_Clamp_Float")), &VoxelNode_VoxelComputeNode_Clamp_Float);
	EXPECT_EQ(FVoxelComputeNodeKernelRegistration::Find(FName("VoxelComputeNode_BooleanNAND")), &VoxelNode_VoxelComputeNode_BooleanNAND);
	// The abstract-looking base name is not a prefix match for a longer one: the lookup takes the
	// whole name and gives null when nothing is registered under it.
	EXPECT_EQ(FVoxelComputeNodeKernelRegistration::Find(FName("VoxelComputeNode")), nullptr);

	// The first registration of a name stays.
	FVoxelComputeNodeKernelRegistration::Add(FName("VoxelComputeNode_Clamp_Float"), &VoxelNode_VoxelComputeNode_Clamp_Double);
	// Add was just offered the Double kernel under the Float name. Had it replaced the entry,
	// later tests in this process would run float nodes through a kernel for doubles.
	EXPECT_EQ(FVoxelComputeNodeKernelRegistration::Find(FName("VoxelComputeNode_Clamp_Float")), &VoxelNode_VoxelComputeNode_Clamp_Float);

	const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.graphs.DisableReconstructOnError"));
	// ASSERT rather than EXPECT, since the next line dereferences the pointer.
	ASSERT_NE(Variable, nullptr);
	EXPECT_FALSE(Variable->GetBool());
}

// Output <- Unregistered(A <- Counter): no kernel, so not even the input is computed.
TEST(VoxelComputeNodeRegistry, ANodeWithoutAKernelQueuesNothingAndGivesDefaults)
{
	FVoxelComputeNodeTestGraph Test;
	FVoxelSerializedGraphBuilder& Builder = Test.Builder;
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	// AddTemplate serves a plain compute node here as well: it promotes A to a float buffer and
	// stores the resulting pins. The links come afterwards because it rebuilds the pin lists.
	Test.AddTemplate<FVoxelComputeNodeTestNode_Unregistered>("Node", {{"A", FVoxelPinType::Make<float>().GetBufferType()}});
	Builder.AddNode<FVoxelRuntimeTestNode_Counter>("Counter");
	Builder.Link("Counter", "Value", "Node", "A");
	Builder.Link("Node", "ReturnValue", "Output", "Value");
	UVoxelGraph& Graph = VoxelRuntimeTest::MakeGraph(Builder);
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), VoxelRuntimeTest::MakeEnvironment(Graph));
	// The compile message is read when there is one and replaced by an empty text otherwise, so a
	// failure without messages does not index an empty array.
	ASSERT_TRUE(Evaluator.IsValid()) << (Graph.GetMainTerminalGraph().GetRuntime().CompileMessages.Num() ? TCHAR_TO_UTF8(*Graph.GetMainTerminalGraph().GetRuntime().CompileMessages[0]->ToString()) : "");

	// The counter is shared by all Counter nodes and outlives a test, so it is reset after the
	// graph is compiled and just before the query.
	FVoxelRuntimeTestNode_Counter::NumRuns() = 0;
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	// The default is a single 0. The read is synchronous, so the counter below is checked after
	// the query has finished.
	EXPECT_EQ(VoxelRuntimeTest::ToArray(Evaluator.GetNode<FVoxelRuntimeTestNode_Output>().ValuePin.GetSynchronous(Query)), TArray<float>({0.f}));
	EXPECT_EQ(FVoxelRuntimeTestNode_Counter::NumRuns(), 0);
}

TEST(VoxelComputeNodeRegistry, Expressions)
{
	const struct
	{
		const UScriptStruct* Struct;
		// Names in braces are the node's pin names. The numeric literals follow the node's type:
		// the Float range mapping clamps to 0.f and 1.f, the Double one to 0.d and 1.d.
		const TCHAR* Expression;
	} Cases[] = {
		{FVoxelComputeNode::StaticStruct(), TEXT("")},
		{FVoxelComputeNode_BooleanAND::StaticStruct(), TEXT("{ReturnValue} = {A} && {B}")},
		{FVoxelComputeNode_BooleanOR::StaticStruct(), TEXT("{ReturnValue} = {A} || {B}")},
		{FVoxelComputeNode_BooleanNAND::StaticStruct(), TEXT("{ReturnValue} = !({A} && {B})")},
		{FVoxelComputeNode_Less_Int64::StaticStruct(), TEXT("{ReturnValue} = {A} < {B}")},
		{FVoxelComputeNode_Greater_Float::StaticStruct(), TEXT("{ReturnValue} = {A} > {B}")},
		{FVoxelComputeNode_LessEqual_Double::StaticStruct(), TEXT("{ReturnValue} = {A} <= {B}")},
		{FVoxelComputeNode_GreaterEqual_Int32::StaticStruct(), TEXT("{ReturnValue} = {A} >= {B}")},
		{FVoxelComputeNode_Clamp_Int32::StaticStruct(), TEXT("{ReturnValue} = clamp({Value}, {Min}, {Max})")},
		{FVoxelComputeNode_MappedRangeValueClamped_Float::StaticStruct(), TEXT("{ReturnValue} = lerp({OutMin}, {OutMax}, clamp(({Value} - {InMin}) / ({InMax} - {InMin}), 0.f, 1.f))")},
		{FVoxelComputeNode_MappedRangeValueClamped_Double::StaticStruct(), TEXT("{ReturnValue} = lerp({OutMin}, {OutMax}, clamp(({Value} - {InMin}) / ({InMax} - {InMin}), 0.d, 1.d))")},
		{FVoxelComputeNode_MappedRangeValueUnclamped_Double::StaticStruct(), TEXT("{ReturnValue} = lerp({OutMin}, {OutMax}, ({Value} - {InMin}) / ({InMax} - {InMin}))")},
		{FVoxelComputeNode_Lerp::StaticStruct(), TEXT("{ReturnValue} = lerp_NaN({A}, {B}, {Clamp} ? clamp({Alpha}, 0.f, 1.f) : {Alpha})")},
		{FVoxelComputeNode_SmoothStep::StaticStruct(), TEXT("{ReturnValue} = SmoothStep_NaN({A}, {B}, {Clamp} ? clamp({Alpha}, 0.f, 1.f) : {Alpha})")},
		{FVoxelComputeNode_Ceil_DoubleToDouble::StaticStruct(), TEXT("{ReturnValue} = ceil({Value})")},
		{FVoxelComputeNode_Round_FloatToInt32::StaticStruct(), TEXT("{ReturnValue} = (int32)round({Value})")},
		{FVoxelComputeNode_Floor_DoubleToInt64::StaticStruct(), TEXT("{ReturnValue} = (int64)floor({Value})")},
	};
	for (const auto& Case : Cases)
	{
		// A fresh array for each case, so that an include added by one node cannot be blamed on
		// the next.
		TArray<FString> Includes;
		EXPECT_EQ(GetExpression(Case.Struct, Includes), Case.Expression) << TCHAR_TO_UTF8(*Case.Struct->GetName());
		EXPECT_TRUE(Includes.IsEmpty());
	}

	// The array starts with a foreign entry to show that GetExpression appends: Other.isph stays
	// first and the node's own include follows it.
	TArray<FString> Includes = {TEXT("Other.isph")};
	const FString Interpolate = GetExpression(FVoxelComputeNode_Interpolate::StaticStruct(), Includes);
	EXPECT_EQ(Includes, TArray<FString>({TEXT("Other.isph"), TEXT("VoxelInterpolationNodesImpl.isph")}));
	// The text is long, so its start, its end and two cases are checked instead of the whole. The
	// two cases are ones that take an extra argument: Step passes Steps, EaseInOut passes Exp.
	EXPECT_TRUE(Interpolate.StartsWith(TEXT("switch ({InterpolationType}){default: check(false); {ReturnValue} = 0.f; break;case EVoxelInterpolationType_Linear: ")));
	EXPECT_TRUE(Interpolate.EndsWith(TEXT("case EVoxelInterpolationType_CircularInOut: {ReturnValue} = InterpCircularInOut({A}, {B}, {Alpha}); break;}")));
	EXPECT_TRUE(Interpolate.Contains(TEXT("case EVoxelInterpolationType_Step: {ReturnValue} = InterpStep({A}, {B}, {Alpha}, {Steps}); break;")));
	EXPECT_TRUE(Interpolate.Contains(TEXT("case EVoxelInterpolationType_EaseInOut: {ReturnValue} = InterpEaseInOut({A}, {B}, {Alpha}, {Exp}); break;")));
}

TEST(VoxelComputeNodeRegistry, PinsStandInOperandOrder)
{
	const struct
	{
		TSharedRef<FVoxelNode> Node;
		// Order counts as well as names, because the arrays are compared element by element.
		// MakeBoolGraph in the value tests relies on this order when it deals out default values.
		TArray<FString> Pins;
	} Cases[] = {
		{MakeShared<FVoxelComputeNode_Interpolate>(), {TEXT("InterpolationType"), TEXT("A"), TEXT("B"), TEXT("Alpha"), TEXT("Exp"), TEXT("Steps"), TEXT("ReturnValue")}},
		{MakeShared<FVoxelTemplateNode_Clamp>(), {TEXT("Value"), TEXT("Min"), TEXT("Max"), TEXT("Result")}},
		{MakeShared<FVoxelTemplateNode_MappedRangeValueClamped>(), {TEXT("Value"), TEXT("InMin"), TEXT("InMax"), TEXT("OutMin"), TEXT("OutMax"), TEXT("Result")}},
		{MakeShared<FVoxelTemplateNode_SmoothStep>(), {TEXT("A"), TEXT("B"), TEXT("Alpha"), TEXT("Clamp"), TEXT("Result")}},
	};
	for (const auto& Case : Cases)
	{
		TArray<FString> Pins;
		for (const auto& It : Case.Node->GetNameToPin())
		{
			Pins.Add(It.Key.ToString());
		}
		EXPECT_EQ(Pins, Case.Pins) << TCHAR_TO_UTF8(*Case.Node->GetStruct()->GetName());
	}

	// A comparison keeps its operand type and its result type apart: doubles go in, a bool comes
	// out.
	FVoxelComputeNode_Less_Double Less;
	EXPECT_EQ(Less.GetPin("A").Type, FVoxelPinType::Make<double>());
	EXPECT_TRUE(Less.GetPin("A").IsPromotable());
	EXPECT_EQ(Less.GetPin("ReturnValue").Type, FVoxelPinType::Make<bool>());
	FVoxelComputeNode_Lerp Lerp;
	// Clamp is a switch and not an operand, so its type is fixed.
	EXPECT_FALSE(Lerp.GetPin("Clamp").IsPromotable());
	FVoxelComputeNode_Interpolate Interpolate;
	EXPECT_EQ(Interpolate.GetPin("InterpolationType").Type, FVoxelPinType::Make<EVoxelInterpolationType>());
	FVoxelComputeNode_Floor_DoubleToInt64 Floor;
	EXPECT_EQ(Floor.GetPin("Value").Type, FVoxelPinType::Make<double>());
	// The rounding nodes that convert have different types on both sides, here double in and int64
	// out.
	EXPECT_EQ(Floor.GetPin("ReturnValue").Type, FVoxelPinType::Make<int64>());
	FVoxelTemplateNode_BooleanOR Or;
	// A new variadic node starts with two element pins, so AddTemplate adds pins to it from an
	// ArrayNum of 3 upwards.
	EXPECT_EQ(Or.GetNameToVariadicPin().FindChecked("Input")->PinNames.Num(), 2);
}

// Each thread numbers the nodes of its own expansion.
TEST(VoxelComputeNodeRegistry, ExpansionScopesBelongToTheirThread)
{
	const auto Expand = [](const FName NodeId, TArray<FVoxelGraphNodeRef>& OutRefs)
	{
		FVoxelGraphNodeRef TemplateRef;
		TemplateRef.NodeId = NodeId;
		// MakeNodeRef is static and is not given this object, so it has to find the current scope
		// by itself. Scope must therefore stay alive for the whole loop.
		FVoxelTemplateExpansionScope Scope(TemplateRef);
		for (int32 Index = 0; Index < 1000; Index++)
		{
			OutRefs.Add(FVoxelTemplateExpansionScope::MakeNodeRef({}));
		}
	};
	TArray<FVoxelGraphNodeRef> RefsA;
	TArray<FVoxelGraphNodeRef> RefsB;
	// Both threads expand at the same time, but each fills its own array. RefsA may be read only
	// after the join.
	std::thread Thread([&] { Expand("A", RefsA); });
	Expand("B", RefsB);
	Thread.join();
	for (int32 Index = 0; Index < 1000; Index++)
	{
		EXPECT_EQ(RefsA[Index].NodeId, FName("A"));
		// Numbers start at 1, so index 0 holds 1 and index 999 holds 1000; 0 is left for nodes
		// that no template made, which is how FindNode tells them apart. With a counter shared
		// between threads the two sequences would have gaps.
		EXPECT_EQ(RefsA[Index].TemplateInstance, Index + 1);
		EXPECT_EQ(RefsB[Index].NodeId, FName("B"));
		EXPECT_EQ(RefsB[Index].TemplateInstance, Index + 1);
	}
}
