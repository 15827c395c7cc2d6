/*
 * Checks template nodes by building a small graph around them, compiling it and reading the values
 * that come out. A test types the node's pins with AddTemplate, sets defaults or links positions,
 * then calls Evaluate, which adds the output node, compiles and runs a query. Builder carries the
 * graph between these steps, so it is reset before a second graph is built in the same test.
 * Evaluate also leaves the compiled structure names in CompiledNodes. The last test compiles by
 * hand because its graph is meant to fail.
 */
#include "Runtime/VoxelVectorNodeTestTypes.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelRuntimeTestGraph.h"
#include "Runtime/VoxelRuntimeTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Nodes/VoxelClampNodes.h"
#include "Nodes/VoxelFloatMathNodes.h"
#include "Nodes/VoxelNearlyEqualNodes.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelVectorNodes.h"
#include "Startup/VoxelStartupFunctions.h"

#include <gtest/gtest.h>

using namespace VoxelRuntimeTest;

namespace
{
// Compiled graphs of one template node whose inputs are unlinked (their default values) or fed
// by the query's positions, read by an output node of its result type.
class VoxelVectorNodeValueTest : public ::testing::Test
{
protected:
	FVoxelSerializedGraphBuilder Builder;

	// The kernels are registered by the start-up functions.
	static void SetUpTestSuite()
	{
		FVoxelStartupFunctions::RunPhase0();
	}
	// The structures of the last evaluated graph's compiled nodes.
	TArray<FString> CompiledNodes;

	// Gives the template node's pins their types, in its saved pins too.
	template <typename T>
	void AddTemplate(const TMap<FName, FVoxelPinType>& Types, const FName NodeName = "Template")
	{
		FVoxelSerializedNode& Node = Builder.AddNode<T>(NodeName);
		FVoxelNode& VoxelNode = *Node.GetNode();
		for (const auto& [PinName, Type] : Types)
		{
			VoxelNode.PromotePin(VoxelNode.GetPin(PinName), Type);
		}
		// Covers all pins of the node, not only those named in Types. FindChecked halts if a pin
		// has no saved counterpart.
		for (const auto& It : VoxelNode.GetNameToPin())
		{
			FVoxelSerializedPin& Pin = (It.Value->bIsInput ? Node.InputPins : Node.OutputPins).FindChecked(It.Key);
			Pin.Type = It.Value->Type;
			if (It.Value->bIsInput && Pin.Type.HasPinDefaultValue())
			{
				// Replaces the saved default with one of the pin's new type, so SetDefault has to
				// be called after AddTemplate.
				Pin.DefaultValue = FVoxelPinValue(Pin.Type.GetPinDefaultValueType());
			}
		}
	}
	// A Double template node of its single input (if any) set to Input.
	template <typename T>
	double EvaluateDouble(const TOptional<double> Input = {})
	{
		// Discards the previous graph, so one test can call this repeatedly although the node
		// names stay the same.
		Builder = {};
		const FVoxelPinType Double = FVoxelPinType::Make<double>().GetBufferType();
		TMap<FName, FVoxelPinType> Types;
		for (const FName Name : T::OwnPinNames.GetNames())
		{
			Types.Add(Name, Double);
		}
		AddTemplate<T>(Types);
		for (const FName Name : T::OwnPinNames.GetNames())
		{
			// Without Input the defaults stay as they are, which suits GetPI; with it, every pin
			// but ReturnValue gets the same value.
			if (Name != "ReturnValue" && Input)
			{
				SetDefault(Name, FVoxelPinValue::Make(*Input));
			}
		}
		const TArray<double> Values = Evaluate<FVoxelMathNodeTest_DoubleOutput, double>("ReturnValue");
		// Anything but exactly one element yields -1, which none of the expected results here
		// equals, so the comparison fails.
		return Values.Num() == 1 ? Values[0] : -1.;
	}
	void SetDefault(const FName PinName, const FVoxelPinValue& Value)
	{
		Builder.Input("Template", PinName).DefaultValue = Value;
	}

	// Links ResultPin of ResultNode to a new output node, compiles Builder's graph, runs it at
	// Positions and returns the elements. ElementType has to be the element type of OutputType's
	// pin. A graph that does not compile, or a value of the wrong type, records a test failure and
	// returns an empty array; the caller keeps running.
	template <typename OutputType, typename ElementType>
	TArray<ElementType> Evaluate(const FName ResultPin, const TArray<FVector>& Positions = {FVector(0)}, const FName ResultNode = "Template")
	{
		Builder.AddNode<OutputType>("Output");
		Builder.Link(ResultNode, ResultPin, "Output", "Value");
		UVoxelGraph& Graph = MakeGraph(Builder);
		const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(OutputType::StaticStruct(), MakeEnvironment(Graph));
		TArray<ElementType> Result;
		if (!Evaluator.IsValid())
		{
			FString Messages;
			for (const TSharedRef<FVoxelMessage>& Message : Graph.GetMainTerminalGraph().GetRuntime().CompileMessages)
			{
				Messages += Message->ToString() + TEXT("\n");
			}
			ADD_FAILURE() << "the graph does not compile:\n" << TCHAR_TO_UTF8(*Messages);
			return Result;
		}
		CompiledNodes.Reset();
		for (const TSharedPtr<FVoxelNode>& Node : Evaluator.CompiledTerminalGraph->Nodes)
		{
			// Templates have to be replaced by typed nodes during compilation; one left over fails
			// the test without stopping it.
			EXPECT_FALSE(Node->GetStruct()->IsChildOf(FVoxelTemplateNode::StaticStruct()));
			CompiledNodes.Add(Node->GetStruct()->GetName());
		}
		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& Query = Context->MakeQuery();
		Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions(Positions));
		const FVoxelRuntimePinValue Value = Evaluator.GetNode<OutputType>().ValuePin.GetSynchronous(Query);
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		// Checked before the elements are read as ElementType; a result that is not a buffer also
		// ends up here.
		if (!Buffer || !(Buffer->GetInnerType() == FVoxelPinType::Make<ElementType>()))
		{
			ADD_FAILURE() << "not a buffer of the expected type: " << TCHAR_TO_UTF8(*Value.GetType().ToString());
			return Result;
		}
		for (int32 Index = 0; Buffer && Index < Buffer->Num(); Index++)
		{
			Result.Add(Buffer->GetGeneric(Index).Get<ElementType>());
		}
		return Result;
	}
};

// Single-precision subtraction brings 1.05 within 0.05 of 1; double precision does not.
TEST_F(VoxelVectorNodeValueTest, NearlyEqualInFloatAndInDouble)
{
	for (const bool bDouble : {false, true})
	{
		Builder = {};
		const FVoxelPinType Type = (bDouble ? FVoxelPinType::Make<double>() : FVoxelPinType::Make<float>()).GetBufferType();
		AddTemplate<FVoxelTemplateNode_NearlyEqual>({{"A", Type}, {"B", Type}, {"ErrorTolerance", Type}, {"Result", FVoxelPinType::Make<bool>().GetBufferType()}});
		SetDefault("A", bDouble ? FVoxelPinValue::Make(1.0) : FVoxelPinValue::Make(1.f));
		SetDefault("B", bDouble ? FVoxelPinValue::Make(1.05) : FVoxelPinValue::Make(1.05f));
		SetDefault("ErrorTolerance", bDouble ? FVoxelPinValue::Make(0.05) : FVoxelPinValue::Make(0.05f));
		// In float, 1.05f - 1 is about 0.04999995, below 0.05f; in double, 1.05 - 1 is about
		// 0.05000000000000004, above 0.05.
		EXPECT_EQ((Evaluate<FVoxelMathNodeTest_BoolOutput, bool>("Result")), TArray<bool>({!bDouble})) << bDouble;
	}
}

// Per component against a scalar tolerance: near only when all three components are.
TEST_F(VoxelVectorNodeValueTest, NearlyEqualOfVectors)
{
	const FVoxelPinType Vector = FVoxelPinType::Make<FVector>().GetBufferType();
	AddTemplate<FVoxelTemplateNode_NearlyEqual>({{"A", Vector}, {"B", Vector}, {"ErrorTolerance", FVoxelPinType::Make<float>().GetBufferType()}, {"Result", FVoxelPinType::Make<bool>().GetBufferType()}});
	Builder.AddNode<FVoxelMathNodeTest_Positions>("Positions");
	Builder.Link("Positions", "Position", "Template", "A");
	SetDefault("B", FVoxelPinValue::Make(FVector(1, 2, 3)));
	SetDefault("ErrorTolerance", FVoxelPinValue::Make(0.5f));
	// Against (1, 2, 3) the second position differs by 0.4 in each component and passes. The last
	// three differ by 1 in a single component, Z, X and Y in turn, so ignoring one component would
	// show.
	EXPECT_EQ((Evaluate<FVoxelMathNodeTest_BoolOutput, bool>("Result", {FVector(1, 2, 3), FVector(1.4, 2.4, 2.6), FVector(1, 2, 4), FVector(2, 2, 3), FVector(1, 3, 3)})),
		TArray<bool>({true, true, false, false, false}));
}

// One node per component: the power of each component by the repeated exponent.
TEST_F(VoxelVectorNodeValueTest, PowerOfThePositions)
{
	const FVoxelPinType Vector = FVoxelPinType::Make<FVector>().GetBufferType();
	AddTemplate<FVoxelTemplateNode_Power>({{"Base", Vector}, {"Exp", FVoxelPinType::Make<float>().GetBufferType()}, {"ReturnValue", Vector}});
	Builder.AddNode<FVoxelMathNodeTest_Positions>("Positions");
	Builder.Link("Positions", "Position", "Template", "Base");
	SetDefault("Exp", FVoxelPinValue::Make(2.f));
	// Negative bases are included: with exponent 2, -2 gives 4 and -5 gives 25.
	const TArray<FVector> Values = Evaluate<FVoxelMathNodeTest_VectorOutput, FVector>("ReturnValue", {FVector(1, -2, 3), FVector(0, 4, -5)});
	ASSERT_EQ(Values.Num(), 2);
	EXPECT_TRUE(Values[0].Equals(FVector(1, 4, 9), 1e-4)) << TCHAR_TO_UTF8(*Values[0].ToString());
	EXPECT_TRUE(Values[1].Equals(FVector(0, 16, 25), 1e-4)) << TCHAR_TO_UTF8(*Values[1].ToString());
}

// Pi is a scalar, so a vector result is expected to hold it in all three components.
TEST_F(VoxelVectorNodeValueTest, GetPIIntoAVector)
{
	AddTemplate<FVoxelTemplateNode_GetPI>({{"ReturnValue", FVoxelPinType::Make<FVector>().GetBufferType()}});
	const float Pi = 3.1415927f;
	EXPECT_EQ((Evaluate<FVoxelMathNodeTest_VectorOutput, FVector>("ReturnValue")), TArray<FVector>({FVector(Pi, Pi, Pi)}));
}

// The Double nodes keep the single-precision pi and its factors, widened.
TEST_F(VoxelVectorNodeValueTest, DoubleNodesKeepSinglePrecisionConstants)
{
	// The float nearest to pi, widened; the nearest double would be 3.141592653589793.
	EXPECT_EQ(EvaluateDouble<FVoxelTemplateNode_GetPI>(), 3.1415927410125732);
	// Compared exactly, because the expected side does the same double multiplication by the
	// widened factor; the product is about 179.99999, not 180.
	EXPECT_EQ(EvaluateDouble<FVoxelTemplateNode_RadiansToDegrees>(3.141592653589793), 3.141592653589793 * 57.2957763671875);
	EXPECT_NEAR(EvaluateDouble<FVoxelTemplateNode_RadiansToDegrees>(3.141592653589793), 179.99999011687993, 1e-12);
	EXPECT_EQ(EvaluateDouble<FVoxelTemplateNode_DegreesToRadians>(180.), 180. * 0.01745329238474369);
	EXPECT_NEAR(EvaluateDouble<FVoxelTemplateNode_DegreesToRadians>(180.), 3.1415926292538643, 1e-15);
	EXPECT_NEAR(EvaluateDouble<FVoxelTemplateNode_AsinDegrees>(1.), 89.99999505843996, 1e-12);
	// The expected values fit the float pi / 2, 1.5707963705, minus a double asin: at 1 about
	// 4.37e-8 is left instead of 0, and at -1 the two add up to 3.1415926973.
	EXPECT_NEAR(EvaluateDouble<FVoxelTemplateNode_Acos>(1.), 4.371139006309477e-08, 1e-22);
	EXPECT_NEAR(EvaluateDouble<FVoxelTemplateNode_Acos>(-1.), 3.141592697301183, 1e-15);
	// 180 degrees become 3.14159262925 radians, about 2.43e-8 short of pi, and the sine there is
	// almost exactly that gap.
	EXPECT_NEAR(EvaluateDouble<FVoxelTemplateNode_SinDegrees>(180.), 2.4335929e-8, 1e-14);
	EXPECT_EQ(EvaluateDouble<FVoxelTemplateNode_SinDegrees>(0.), 0.);
}

// The Double XY and slope nodes work in single precision, or with its pi / 2 and 180 / pi.
TEST_F(VoxelVectorNodeValueTest, DoubleVectorNodesKeepSinglePrecision)
{
	const FVoxelPinType DoubleVector = FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType();
	const FVoxelPinType Double = FVoxelPinType::Make<double>().GetBufferType();
	AddTemplate<FVoxelTemplateNode_LengthXY>({{"Vector", DoubleVector}, {"ReturnValue", Double}});
	// 2^24 + 1 has no float representation and rounds to 2^24, so a length of 16777216 shows that
	// single precision was used.
	SetDefault("Vector", FVoxelPinValue::Make(FVoxelDoubleVector{16777217., 0., 0.}));
	EXPECT_EQ((Evaluate<FVoxelMathNodeTest_DoubleOutput, double>("ReturnValue")), TArray<double>({16777216.}));

	Builder = {};
	AddTemplate<FVoxelTemplateNode_NormalToSlope>({{"Vector", DoubleVector}, {"ReturnValue", Double}});
	SetDefault("Vector", FVoxelPinValue::Make(FVoxelDoubleVector{0., 0., 1.}));
	const TArray<double> Up = Evaluate<FVoxelMathNodeTest_DoubleOutput, double>("ReturnValue");
	ASSERT_EQ(Up.Num(), 1);
	// A straight-up normal leaves the float pi / 2 remainder of 4.371e-8 radians, which times
	// 57.29578 is about 2.504e-6 degrees.
	EXPECT_NEAR(Up[0], 2.5044e-6, 1e-9);
}

// Output <- Clamp(Length(V), 0, 7), V the positions: typed nodes only, no template left.
TEST_F(VoxelVectorNodeValueTest, ClampOfTheLengthOfThePositions)
{
	const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();
	AddTemplate<FVoxelTemplateNode_Length>({{"Vector", FVoxelPinType::Make<FVector>().GetBufferType()}, {"ReturnValue", FloatBuffer}});
	AddTemplate<FVoxelTemplateNode_Clamp>({{"Value", FloatBuffer}, {"Min", FloatBuffer}, {"Max", FloatBuffer}, {"Result", FloatBuffer}}, "Clamp");
	Builder.Input("Clamp", "Min").DefaultValue = FVoxelPinValue::Make(0.f);
	Builder.Input("Clamp", "Max").DefaultValue = FVoxelPinValue::Make(7.f);
	Builder.AddNode<FVoxelMathNodeTest_Positions>("Positions");
	Builder.Link("Positions", "Position", "Template", "Vector");
	Builder.Link("Template", "ReturnValue", "Clamp", "Value");
	// The lengths are 5, 0 and 10; only the last exceeds the maximum of 7.
	EXPECT_EQ((Evaluate<FVoxelRuntimeTestNode_Output, float>("Result", {FVector(3, 4, 0), FVector(0, 0, 0), FVector(6, 8, 0)}, "Clamp")), TArray<float>({5.f, 0.f, 7.f}));
	EXPECT_TRUE(CompiledNodes.Contains(TEXT("VoxelComputeNode_Length_3D_Float")));
	EXPECT_TRUE(CompiledNodes.Contains(TEXT("VoxelComputeNode_Clamp_Float")));
}

// A vector node whose typed result does not fit its output fails the whole compilation rather
// than leaving the output's consumer without a source.
TEST_F(VoxelVectorNodeValueTest, AFailedExpansionFailsTheCompilation)
{
	// The input is a 3D vector but the result pin is declared 2D, the misfit that makes the
	// expansion fail.
	AddTemplate<FVoxelTemplateNode_Normalize>({{"Vector", FVoxelPinType::Make<FVector>().GetBufferType()}, {"ReturnValue", FVoxelPinType::Make<FVector2D>().GetBufferType()}});
	Builder.AddNode<FVoxelMathNodeTest_Positions>("Positions");
	Builder.Link("Positions", "Position", "Template", "Vector");
	// Built without Evaluate, which would record a test failure for a graph that does not compile.
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	AddTemplate<FVoxelTemplateNode_Length>({{"Vector", FVoxelPinType::Make<FVector2D>().GetBufferType()}, {"ReturnValue", FVoxelPinType::Make<float>().GetBufferType()}}, "Length");
	Builder.Link("Template", "ReturnValue", "Length", "Vector");
	Builder.Link("Length", "ReturnValue", "Output", "Value");
	UVoxelGraph& Graph = MakeGraph(Builder);
	// Has to exist before Create, so that it is there when compilation reports its messages.
	FVoxelMessageRecorder Recorder;
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), MakeEnvironment(Graph));
	EXPECT_FALSE(Evaluator.IsValid());
	// Two messages are expected in two places: the recorder sees the summary, and the graph's
	// runtime keeps the one about the expansion.
	EXPECT_TRUE(Recorder.Messages.ContainsByPredicate([](const FString& Message) { return Message.EndsWith(TEXT(": failed to compile")); }));
	EXPECT_TRUE(Graph.GetMainTerminalGraph().GetRuntime().CompileMessages.ContainsByPredicate([](const TSharedRef<FVoxelMessage>& Message)
	{
		return Message->ToString().Contains(TEXT("internal error when expanding template node"));
	}));
}
}
