/*
 * Compiles a graph whose main graph calls a function, evaluates it at one position and checks
 * where the function's input gets its value: the caller's link, a Default or Preview node in the
 * function, the value typed on the caller's pin or the input's stored default. FInputGraph holds
 * the asset and two builders; a test edits the builders, and evaluation then writes them into the
 * asset and compiles it. Tally nodes count their runs in a table shared by the tests, so a test
 * that reads the counts resets it first. The last two tests check how nodes declare and find their
 * pins.
 */
#include "Nodes/VoxelCallNodeTestGraphs.h"
#include "Nodes/VoxelCallNodeTestTypes.h"
#include "Nodes/VoxelLocalVariableNodes.h"
#include "Nodes/VoxelOutputNode.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelGraphQuery.h"

#include <gtest/gtest.h>

using namespace VoxelCallNodeTest;

namespace
{
	// A graph whose function F has one input of InputType and one float-buffer output, and whose
	// main graph outputs F, called with the input unlinked (its pin default set to CallerValue
	// when given) or linked to Tally 7.
	struct FInputGraph
	{
		UVoxelGraph* Graph = nullptr;
		FFunction Function;
		// Edits stay in these builders until Evaluate, or the test's own evaluation function,
		// writes them into the asset.
		FVoxelSerializedGraphBuilder FunctionBuilder;
		FVoxelSerializedGraphBuilder MainBuilder;

		explicit FInputGraph(const FVoxelPinType& InputType = FloatBuffer)
		{
			Graph = NewObject<UVoxelGraph>(GetTransientPackage());
			Function = AddFunction(*Graph, 1, 1);
			FVoxelGraphFunctionInput& Input = Function.TerminalGraph->GetGuidToFunctionInput()[Function.Inputs[0]];
			Input.Type = InputType;
			// Types without a pin default, such as buffer arrays, store a default of their exposed
			// type instead.
			Input.DefaultPinValue = InputType.HasPinDefaultValue() ? FVoxelPinValue(InputType.GetPinDefaultValueType()) : FVoxelPinValue(InputType.GetExposedType());
			AddInputNode(FunctionBuilder, "In", Function.Inputs[0], InputType);
			// Nothing is linked to the function's output yet; each test links its own source, or
			// the input never reaches the result.
			AddOutputNode(FunctionBuilder, "Out", Function.Outputs[0]);
			AddCallNode(MainBuilder, "Call", *Graph, Function);
			MainBuilder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
			MainBuilder.Link("Call", PinName(Function.Outputs[0]), "Output", "Value");
		}

		// Gives the asset's own entry, not a copy, so a test can change the stored default or
		// bNoDefault. This has to happen before the graph is evaluated.
		FVoxelGraphFunctionInput& GetInput() const
		{
			return Function.TerminalGraph->GetGuidToFunctionInput()[Function.Inputs[0]];
		}

		// Evaluates the main graph over one position of Z; the messages of the evaluation.
		TArray<float> Evaluate(TArray<FString>* OutMessages = nullptr, const float Z = 0.f)
		{
			// Both graphs must be in the asset before MakeEnvironment, since that is what gets
			// compiled. An asset compiles once, so an FInputGraph is meant for a single
			// evaluation.
			SetGraph(*Function.TerminalGraph, FunctionBuilder);
			SetGraph(Graph->GetMainTerminalGraph(), MainBuilder);
			// Created before the evaluator so that messages from compiling are recorded too and
			// can be shown if it fails.
			FVoxelMessageRecorder Recorder;
			const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), MakeEnvironment(*Graph));
			if (!Evaluator.IsValid())
			{
				ADD_FAILURE() << TCHAR_TO_UTF8(*FString::Join(Recorder.Messages, TEXT("\n")));
				return {};
			}
			const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			FVoxelGraphQuery& Query = Context->MakeQuery();
			Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions({FVector(0, 0, Z)}));
			const TArray<float> Result = ToArray(Evaluator.GetNode<FVoxelRuntimeTestNode_Output>().ValuePin.GetSynchronous(Query));
			// A caller that passes no array expects no messages, and any message then fails the
			// test; a test that expects one has to pass an array.
			if (OutMessages)
			{
				*OutMessages = Recorder.Messages;
			}
			else
			{
				EXPECT_TRUE(Recorder.Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Recorder.Messages, TEXT("\n")));
			}
			return Result;
		}
	};
}

TEST(VoxelFunctionInputNodes, TheCallersValueIsComputedInTheCallingQuery)
{
	FInputGraph Graph;
	Graph.FunctionBuilder.Link("In", "Value", "Out", "Value");
	Graph.MainBuilder.AddNode<FVoxelCallNodeTestNode_Tally>("Tally");
	// Tally gives its input plus one, so 6 arrives as 7. Its Id is left at 0, the key the run
	// count is read under.
	Graph.MainBuilder.Input("Tally", "In").DefaultValue = FVoxelPinValue::Make(6.f);
	Graph.MainBuilder.Link("Tally", "Value", "Call", PinName(Graph.Function.Inputs[0]));
	FVoxelCallNodeTestNode_Tally::NumRuns().Reset();
	EXPECT_EQ(Graph.Evaluate(), TArray<float>({7.f}));
	EXPECT_EQ(FVoxelCallNodeTestNode_Tally::NumRuns().FindRef(0), 1);
}

TEST(VoxelFunctionInputNodes, AnInputTheFunctionNeverReadsIsNeverComputed)
{
	FInputGraph Graph;
	Graph.FunctionBuilder.AddNode<FVoxelCallNodeTestNode_Tally>("Own");
	// The function's own Tally gets another Id so that its runs are counted apart from the
	// caller's.
	Graph.FunctionBuilder.Node("Own").VoxelNode.Get<FVoxelCallNodeTestNode_Tally>().Id = 1;
	Graph.FunctionBuilder.Link("Own", "Value", "Out", "Value");
	Graph.MainBuilder.AddNode<FVoxelCallNodeTestNode_Tally>("Tally");
	Graph.MainBuilder.Link("Tally", "Value", "Call", PinName(Graph.Function.Inputs[0]));
	FVoxelCallNodeTestNode_Tally::NumRuns().Reset();
	EXPECT_EQ(Graph.Evaluate(), TArray<float>({1.f}));
	EXPECT_EQ(FVoxelCallNodeTestNode_Tally::NumRuns().FindRef(1), 1);
	// FindRef gives 0 for a missing key, so a node that never ran passes without an entry in the
	// table.
	EXPECT_EQ(FVoxelCallNodeTestNode_Tally::NumRuns().FindRef(0), 0);
}

TEST(VoxelFunctionInputNodes, AnUnlinkedInputTakesTheFirstDefaultThereIs)
{
	// The function's Default node wins over the caller's typed value.
	{
		FInputGraph Graph;
		Graph.FunctionBuilder.Link("In", "Value", "Out", "Value");
		FVoxelSerializedNode& Default = Graph.FunctionBuilder.AddNode<FVoxelNode_FunctionInputDefault>("Default");
		// The Guid ties the Default node to the input it serves.
		Default.VoxelNode.Get<FVoxelNode_FunctionInputDefault>().Guid = Graph.Function.Inputs[0];
		Promote(Default, FVoxelNode_FunctionInputDefault::DefaultPinName, FloatBuffer);
		Graph.FunctionBuilder.AddNode<FVoxelCallNodeTestNode_Tally>("Tally");
		// The three sources can be told apart by the result: 42 is 41 plus one from the node
		// linked to Default, while the caller's typed value would give 3.
		Graph.FunctionBuilder.Input("Tally", "In").DefaultValue = FVoxelPinValue::Make(41.f);
		Graph.FunctionBuilder.Link("Tally", "Value", "Default", "Default");
		Graph.MainBuilder.Input("Call", PinName(Graph.Function.Inputs[0])).DefaultValue = FVoxelPinValue::Make(3.f);
		EXPECT_EQ(Graph.Evaluate(), TArray<float>({42.f}));
	}
	// Else the value typed on the caller's pin.
	{
		FInputGraph Graph;
		Graph.FunctionBuilder.Link("In", "Value", "Out", "Value");
		// The stored default of 9 must lose to the 3 typed on the caller's pin.
		Graph.GetInput().DefaultPinValue = FVoxelPinValue::Make(9.f);
		Graph.MainBuilder.Input("Call", PinName(Graph.Function.Inputs[0])).DefaultValue = FVoxelPinValue::Make(3.f);
		EXPECT_EQ(Graph.Evaluate(), TArray<float>({3.f}));
	}

	// A type without pin defaults: the input's stored default, else an error.
	const FVoxelPinType ArrayType = FVoxelPinType::Make<float>().GetBufferArrayType();
	for (const bool bNoDefault : {false, true})
	{
		SCOPED_TRACE(bNoDefault);
		FInputGraph Graph(ArrayType);
		// The array's element count stands in for its content: 3 means the stored default was
		// used, 0 that the input was empty.
		Graph.FunctionBuilder.AddNode<FVoxelCallNodeTestNode_ArrayNum>("Num");
		Graph.FunctionBuilder.Link("In", "Value", "Num", "Values");
		Graph.FunctionBuilder.Link("Num", "Num", "Out", "Value");
		FVoxelPinValue Stored(ArrayType);
		for (const float Element : {1.f, 2.f, 3.f})
		{
			Stored.GetArray().Add(FVoxelTerminalPinValue(FVoxelPinValue::Make(Element)));
		}
		Graph.GetInput().DefaultPinValue = Stored;
		// The stored array stays in place in both rounds, so the flag alone must keep it from
		// being used.
		Graph.GetInput().bNoDefault = bNoDefault;
		TArray<FString> Messages;
		// Without a value the input's array is its type's default: empty.
		EXPECT_EQ(Graph.Evaluate(&Messages), TArray<float>({bNoDefault ? 0.f : 3.f}));
		if (bNoDefault)
		{
			ASSERT_EQ(Messages.Num(), 1);
			EXPECT_TRUE(Messages[0].EndsWith(TEXT(": No valid default value for input found"))) << TCHAR_TO_UTF8(*Messages[0]);
		}
		else
		{
			EXPECT_TRUE(Messages.IsEmpty());
		}
	}
}

TEST(VoxelFunctionInputNodes, ANodeOfTheFunctionThatMovesThePositionsMovesTheCallersInput)
{
	FInputGraph Graph;
	Graph.FunctionBuilder.AddNode<FVoxelCallNodeTestNode_RaisedBy100>("Raise");
	Graph.FunctionBuilder.Link("In", "Value", "Raise", "In");
	Graph.FunctionBuilder.Link("Raise", "Value", "Out", "Value");
	Graph.MainBuilder.AddNode<FVoxelCallNodeTestNode_PositionZ>("Z");
	Graph.MainBuilder.Link("Z", "Z", "Call", PinName(Graph.Function.Inputs[0]));
	// The position starts at Z 5 and the function's node raises it by 100 before reading its
	// input. The caller's node therefore sees 105, which shows that the input is computed with the
	// positions of the query that reads it.
	EXPECT_EQ(Graph.Evaluate(nullptr, 5.f), TArray<float>({105.f}));
}

TEST(VoxelFunctionInputNodes, AFunctionEvaluatedAloneReadsItsPreviewValuesInAPreviewOnly)
{
	// Evaluates the function's own compiled graph directly, with no call node above it, so the
	// input has no caller to ask.
	const auto EvaluateFunction = [](FInputGraph& Graph, const bool bIsPreviewScene, TArray<FString>& OutMessages)
	{
		SetGraph(*Graph.Function.TerminalGraph, Graph.FunctionBuilder);
		SetGraph(Graph.Graph->GetMainTerminalGraph(), Graph.MainBuilder);
		const TSharedRef<FVoxelGraphEnvironment> Compiled = MakeEnvironment(*Graph.Graph);
		// Reuses the compiled graph in a second environment, where the preview flag can be chosen.
		const TSharedRef<FVoxelGraphEnvironment> Environment = MakeShared<FVoxelGraphEnvironment>(
			nullptr, Compiled->CompiledGraph, TVoxelHashMap<FGuid, FVoxelRuntimePinValue>(), FTransform::Identity, bIsPreviewScene);
		const FVoxelCompiledTerminalGraph* Function = Environment->CompiledGraph->GuidToCompiledTerminalGraph.FindRef(Graph.Function.Guid);
		check(Function);
		// The output node is found by its struct among the queryable nodes; the function has just
		// the one, so the first is taken.
		const FVoxelNode_FunctionOutput& Output = static_cast<const FVoxelNode_FunctionOutput&>(*Function->StructToQueryableNodes.FindChecked(FVoxelNode_FunctionOutput::StaticStruct())[0]);

		FVoxelMessageRecorder Recorder;
		FVoxelGraphContext Context(*Environment, *Function, FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& Query = Context.MakeQuery();
		Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions({FVector(0)}));
		const TArray<float> Result = ToArray(Output.ValuePin.GetSynchronous(Query));
		// Assigned rather than appended, so one array can serve several calls in a row.
		OutMessages = Recorder.Messages;
		return Result;
	};
	// Adds a setter node whose struct is known only at run time, so the serialized node is filled
	// in by hand instead of through the templated AddNode. Struct must derive from
	// FVoxelNode_FunctionInputBase, since the cast below does not check it.
	const auto AddSetter = [](FInputGraph& Graph, const UScriptStruct* Struct, const FName PinName, const float Value)
	{
		FVoxelSerializedNode& Node = Graph.FunctionBuilder.Graph.NodeNameToNode.Add(FName(Struct->GetName()));
		Node.VoxelNode.InitializeAs(const_cast<UScriptStruct*>(Struct));
		FVoxelNode& VoxelNode = *Node.GetNode();
		static_cast<FVoxelNode_FunctionInputBase&>(VoxelNode).Guid = Graph.Function.Inputs[0];
		Node.StructName = FName(Struct->GetName());
		Node.EdGraphNodeName = Node.EdGraphNodeTitle = FName(Struct->GetName());
		Promote(Node, PinName, FloatBuffer);
		// What a setter node gives is what is linked to it.
		const FName TallyName(FString(TEXT("Tally")) + Struct->GetName());
		Graph.FunctionBuilder.AddNode<FVoxelCallNodeTestNode_Tally>(TallyName);
		// Tally adds one, so its input is set one lower: for a value of 5 it is given 4.
		Graph.FunctionBuilder.Input(TallyName, "In").DefaultValue = FVoxelPinValue::Make(Value - 1.f);
		Graph.FunctionBuilder.Link(TallyName, "Value", Node.EdGraphNodeName, PinName);
	};

	// A graph asset compiles once: each case has its own.
	const auto MakeGraph = [&](const int32 NumSetters)
	{
		TUniquePtr<FInputGraph> Graph = MakeUnique<FInputGraph>();
		Graph->FunctionBuilder.Link("In", "Value", "Out", "Value");
		Graph->GetInput().DefaultPinValue = FVoxelPinValue::Make(4.f);
		if (NumSetters >= 1)
		{
			AddSetter(*Graph, FVoxelNode_FunctionInputDefault::StaticStruct(), FVoxelNode_FunctionInputDefault::DefaultPinName, 5.f);
		}
		if (NumSetters >= 2)
		{
			AddSetter(*Graph, FVoxelNode_FunctionInputPreview::StaticStruct(), FVoxelNode_FunctionInputPreview::PreviewPinName, 6.f);
		}
		return Graph;
	};
	TArray<FString> Messages;
	// Outside a preview even a function with both setter nodes gives 0 and reports the missing
	// call.
	EXPECT_EQ(EvaluateFunction(*MakeGraph(2), false, Messages), TArray<float>({0.f}));
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].EndsWith(TEXT(": No function call"))) << TCHAR_TO_UTF8(*Messages[0]);

	// In a preview: the Preview node, else the Default node, else the stored default.
	for (const int32 NumSetters : {0, 1, 2})
	{
		SCOPED_TRACE(NumSetters);
		// With 0, 1 or 2 setters the expected values are 4, 5 and 6: each added node takes over
		// from the source before it.
		EXPECT_EQ(EvaluateFunction(*MakeGraph(NumSetters), true, Messages), TArray<float>({4.f + float(NumSetters)}));
		EXPECT_TRUE(Messages.IsEmpty());
	}
	{
		FInputGraph Graph;
		Graph.FunctionBuilder.Link("In", "Value", "Out", "Value");
		// With the stored default ruled out and no setter node, even a preview has nothing to read
		// and falls back to 0 with an error.
		Graph.GetInput().bNoDefault = true;
		EXPECT_EQ(EvaluateFunction(Graph, true, Messages), TArray<float>({0.f}));
		ASSERT_EQ(Messages.Num(), 1);
		EXPECT_TRUE(Messages[0].EndsWith(TEXT(": Input is NoDefault and there is no Set Preview Value node in this function"))) << TCHAR_TO_UTF8(*Messages[0]);
	}
}

TEST(VoxelFunctionInputNodes, OutputNodesFindTheirInputsByName)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	UVoxelGraph& Graph = MakeGraph(Builder);
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), MakeEnvironment(Graph));
	ASSERT_TRUE(Evaluator.IsValid());
	const FVoxelRuntimeTestNode_Output& Output = Evaluator.GetNode<FVoxelRuntimeTestNode_Output>();
	ASSERT_EQ(Output.NameToInputPinRef.Num(), 1);
	// The map points at the node's own pin member, not at a copy; a name the node does not declare
	// is simply absent.
	EXPECT_EQ(Output.NameToInputPinRef.FindRef(TEXT("Value")), &Output.ValuePin);
	EXPECT_EQ(Output.NameToInputPinRef.Find(TEXT("Height")), nullptr);
}

TEST(VoxelFunctionInputNodes, NodesDeclareTheirPins)
{
	const struct
	{
		FVoxelNode* Node;
		// Each pair is a pin's name and whether it is an input, in the order the node declares
		// them.
		std::vector<std::pair<const char*, bool>> Pins;
		bool bPromotable;
	} Cases[] = {
		{new FVoxelNode_FunctionInput(), {{"Value", false}}, true},
		{new FVoxelNode_FunctionInputDefault(), {{"Default", true}}, true},
		{new FVoxelNode_FunctionInputPreview(), {{"Preview", true}}, true},
		{new FVoxelNode_FunctionInput_WithDefaults(), {{"Default", true}, {"Preview", true}, {"Value", false}}, true},
		{new FVoxelNode_FunctionOutput(), {{"Value", true}}, true},
		{new FVoxelNode_LocalVariableDeclaration(), {{"InputPin", true}, {"OutputPin", false}}, false},
		{new FVoxelNode_LocalVariableUsage(), {{"OutputPin", false}}, false},
		{new FVoxelOutputNode(), {}, false},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Node->GetStruct()->GetName()));
		const TArray<FName>& Names = Case.Node->GetDeclaredPinNames();
		ASSERT_EQ(size_t(Names.Num()), Case.Pins.size());
		for (int32 Index = 0; Index < Names.Num(); Index++)
		{
			EXPECT_EQ(Names[Index], FName(Case.Pins[Index].first));
			const FVoxelPin& Pin = Case.Node->GetPin(Names[Index]);
			EXPECT_EQ(Pin.bIsInput, Case.Pins[Index].second);
			EXPECT_TRUE(Pin.Type.IsWildcard());
			EXPECT_EQ(Pin.IsPromotable(), Case.bPromotable);
		}
		delete Case.Node;
	}
	// Being queryable is what lets the evaluation of a lone function above find its output node by
	// struct.
	EXPECT_TRUE(FVoxelNode_FunctionOutput().IsQueryable());
	EXPECT_TRUE(FVoxelOutputNode().IsQueryable());
	EXPECT_FALSE(FVoxelNode_FunctionInput_WithDefaults().IsQueryable());
}
