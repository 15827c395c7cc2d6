/*
 * Checks how a parameter node gets its value at run time, and that customize and preview nodes
 * stay queryable without computing anything. One fixture compiles a graph once; each evaluation
 * then pairs that compiled graph with a fresh environment holding the values under test. The
 * parameter's guid ties it all together: it is the key in the graph, in both nodes and in the
 * value map. Reported messages are handed back with the result, so a fallback value can be told
 * from a real one.
 */
#include "Nodes/VoxelCallNodeTestGraphs.h"
#include "Nodes/VoxelNode_CustomizeParameter.h"
#include "Nodes/VoxelNode_Parameter.h"
#include "Nodes/VoxelNode_Preview.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelGraphQuery.h"

#include <gtest/gtest.h>

using namespace VoxelCallNodeTest;

namespace
{
	// Output <- Parameter (a float buffer parameter), and a Customize node of it.
	struct FParameterGraph
	{
		UVoxelGraph* Graph = NewObject<UVoxelGraph>(GetTransientPackage());
		FGuid Guid = FGuid::NewGuid();
		TSharedPtr<FVoxelGraphEnvironment> Compiled;

		// The order matters: the parameter and the nodes have to be in the graph before
		// MakeEnvironment, since Compiled is made from what the graph holds at that moment.
		FParameterGraph()
		{
			Graph->GetGuidToParameter().Add(Guid, FVoxelParameter{TEXT("Height"), FloatBuffer});
			FVoxelSerializedGraphBuilder Builder;
			FVoxelSerializedNode& Parameter = Builder.AddNode<FVoxelNode_Parameter>("Parameter");
			Parameter.VoxelNode.Get<FVoxelNode_Parameter>().ParameterGuid = Guid;
			Parameter.VoxelNode.Get<FVoxelNode_Parameter>().ParameterName = TEXT("Height");
			// The Value pin gets the same type as the graph's parameter. The mistyped case below
			// relies on this pin being a float buffer.
			Promote(Parameter, FVoxelNode_Parameter::ValuePinName, FloatBuffer);
			// Linked to nothing, so its presence after compilation can't come from the output
			// depending on it.
			FVoxelSerializedNode& Customize = Builder.AddNode<FVoxelNode_CustomizeParameter>("Customize");
			Customize.VoxelNode.Get<FVoxelNode_CustomizeParameter>().ParameterGuid = Guid;
			Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
			Builder.Link("Parameter", "Value", "Output", "Value");
			SetGraph(Graph->GetMainTerminalGraph(), Builder);
			Compiled = MakeEnvironment(*Graph);
		}

		// Values stands in place of the defaults in Compiled->ParameterValues, so an empty map
		// really means a missing parameter. OutMessages is overwritten, not appended to.
		FVoxelRuntimePinValue Evaluate(TVoxelHashMap<FGuid, FVoxelRuntimePinValue>&& Values, TArray<FString>& OutMessages) const
		{
			const TSharedRef<FVoxelGraphEnvironment> Environment = MakeShared<FVoxelGraphEnvironment>(
				nullptr, Compiled->CompiledGraph, MoveTemp(Values), FTransform::Identity, false);
			const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), Environment);
			check(Evaluator.IsValid());
			// Has to exist before GetSynchronous runs the graph, or the messages of that run would
			// not be in it.
			FVoxelMessageRecorder Recorder;
			const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			FVoxelGraphQuery& Query = Context->MakeQuery();
			// Two positions, to match the two heights the first test passes in.
			Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions({FVector(0), FVector(1)}));
			const FVoxelRuntimePinValue Result = Evaluator.GetNode<FVoxelRuntimeTestNode_Output>().ValuePin.GetSynchronous(Query);
			OutMessages = Recorder.Messages;
			return Result;
		}
	};
}

TEST(VoxelParameterNodes, TheEnvironmentsValueIsPassedOnShared)
{
	FParameterGraph Graph;
	FVoxelFloatBuffer Heights;
	Heights.Allocate(2);
	Heights.Edit(0) = 3.f;
	Heights.Edit(1) = 4.f;
	// Kept in a local because the map is moved into the environment, and the buffer pointer is
	// compared afterwards.
	const FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::Make(MoveTemp(Heights));
	TVoxelHashMap<FGuid, FVoxelRuntimePinValue> Values;
	Values.Add(Graph.Guid, Value);
	TArray<FString> Messages;
	const FVoxelRuntimePinValue Result = Graph.Evaluate(MoveTemp(Values), Messages);
	EXPECT_EQ(ToArray(Result), TArray<float>({3.f, 4.f}));
	// Equal elements would also hold for a copy; only the same data pointer shows that the buffer
	// is shared.
	EXPECT_EQ(static_cast<const FVoxelFloatBuffer*>(Result.GetBuffer())->GetRawData(), static_cast<const FVoxelFloatBuffer*>(Value.GetBuffer())->GetRawData());
	EXPECT_TRUE(Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));

	// The environment made from the graph holds the parameter's default.
	const FVoxelRuntimePinValue* Default = Graph.Compiled->ParameterValues.Find(Graph.Guid);
	ASSERT_TRUE(Default);
	EXPECT_EQ(Default->GetType(), FloatBuffer);
}

TEST(VoxelParameterNodes, AMissingOrMistypedParameterIsAnInternalError)
{
	FParameterGraph Graph;
	TArray<FString> Messages;
	// Both messages keep their leading blank.
	EXPECT_EQ(ToArray(Graph.Evaluate({}, Messages)), TArray<float>({0.f}));
	// Evaluate replaces the array, so the second call below again expects one message, not two.
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].StartsWith(TEXT(" "))) << TCHAR_TO_UTF8(*Messages[0]);
	// Only the start and the end are compared; whatever stands between them may change without
	// failing here.
	EXPECT_TRUE(Messages[0].EndsWith(TEXT(": INTERNAL ERROR: Missing parameter"))) << TCHAR_TO_UTF8(*Messages[0]);

	// A uniform float is not converted for a float-buffer pin.
	TVoxelHashMap<FGuid, FVoxelRuntimePinValue> Values;
	Values.Add(Graph.Guid, FVoxelRuntimePinValue::Make(5.f));
	EXPECT_EQ(ToArray(Graph.Evaluate(MoveTemp(Values), Messages)), TArray<float>({0.f}));
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].StartsWith(TEXT(" "))) << TCHAR_TO_UTF8(*Messages[0]);
	EXPECT_TRUE(Messages[0].EndsWith(TEXT(": INTERNAL ERROR: Invalid parameter type"))) << TCHAR_TO_UTF8(*Messages[0]);
}

TEST(VoxelParameterNodes, CustomizeAndPreviewNodesAreKeptAndComputeNothing)
{
	FVoxelNode_CustomizeParameter Customize;
	const TArray<FName> Expected = {TEXT("IsVisible"), TEXT("IsReadOnly"), TEXT("DisplayName")};
	EXPECT_EQ(Customize.GetDeclaredPinNames(), Expected);
	EXPECT_EQ(Customize.GetPin(TEXT("IsVisible")).Type, FVoxelPinType::Make<bool>());
	EXPECT_EQ(Customize.GetPin(TEXT("IsReadOnly")).Type, FVoxelPinType::Make<bool>());
	EXPECT_EQ(Customize.GetPin(TEXT("DisplayName")).Type, FVoxelPinType::Make<FName>());
	EXPECT_TRUE(Customize.IsQueryable());
	FVoxelNode_Preview Preview;
	EXPECT_TRUE(Preview.GetPin(TEXT("Value")).Type.IsWildcard());
	EXPECT_FALSE(Preview.GetPin(TEXT("Value")).IsPromotable());
	EXPECT_TRUE(Preview.IsQueryable());

	// The customize node survives compilation; running it queues nothing.
	FParameterGraph Graph;
	// FindRef gives null for a guid that isn't there, hence the assert before Main is used.
	const FVoxelCompiledTerminalGraph* Main = Graph.Compiled->CompiledGraph->GuidToCompiledTerminalGraph.FindRef(MainTerminalGraphGuid);
	ASSERT_TRUE(Main);
	const TArray<const FVoxelNode*>* Customizes = Main->StructToQueryableNodes.Find(FVoxelNode_CustomizeParameter::StaticStruct());
	// Both halves guard the [0] below: the list may be absent, or hold another number of nodes.
	ASSERT_TRUE(Customizes && Customizes->Num() == 1);
	FVoxelGraphContext Context(*Graph.Compiled, *Main, FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context.MakeQuery();
	(*Customizes)[0]->Compute(Query);
	// Compute is the only thing run in this context, so a task found here could only be its own.
	EXPECT_EQ(Context.GetTaskInsertPoint(), nullptr);
}
