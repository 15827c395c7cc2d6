/*
 * Tests the nodes that call a graph function, an external library's function or a parent's main
 * graph. The evaluating tests build a called graph and a calling one, compile them into an
 * environment and evaluator, then pull an output node's value through a query and check both the
 * result and the recorded messages. Several of them change or replace the called side's compiled
 * form after the caller was compiled, which is how the outdated-call messages are reached. A call
 * that fails yields 0 and reports one message.
 */
#include "Nodes/VoxelCallNodeTestGraphs.h"
#include "Nodes/VoxelCallNodeTestTypes.h"
#include "FunctionLibraries/VoxelFunctionRecursion.h"
#include "HAL/IConsoleManager.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Graph/VoxelFunctionLibraryAsset.h"

#include <gtest/gtest.h>

using namespace VoxelCallNodeTest;

namespace
{
	// Restores the console variable when the test ends.
	struct FScopedMaxRecursionDepth
	{
		// Read before the constructor body runs, since member initialisers come first, so it holds
		// the value from before Set. Set writes through the console variable, and the destructor
		// puts the old value back even when an ASSERT leaves the test early.
		const int32 Previous = GVoxelMaxRecursionDepth;
		explicit FScopedMaxRecursionDepth(const int32 Value)
		{
			Set(Value);
		}
		~FScopedMaxRecursionDepth()
		{
			Set(Previous);
		}
		static void Set(const int32 Value)
		{
			IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.graphs.MaxRecursionDepth"));
			check(Variable);
			Variable->Set(Value);
		}
	};

	// Pulls the main graph's output value at the given positions, by default just the origin. The
	// query must hold its positions before the pin is asked, as that request runs the nodes
	// feeding it.
	FVoxelRuntimePinValue Evaluate(const FVoxelNodeEvaluator& Evaluator, FVoxelGraphContext& Context, const TArray<FVector>& Positions = {FVector(0)})
	{
		FVoxelGraphQuery& Query = Context.MakeQuery();
		Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions(Positions));
		return Evaluator.GetNode<FVoxelRuntimeTestNode_Output>().ValuePin.GetSynchronous(Query);
	}

	// F() = F() + 1 through one call node inside F; the main graph outputs F().
	UVoxelGraph& MakeSelfCallingGraph()
	{
		UVoxelGraph& Graph = *NewObject<UVoxelGraph>(GetTransientPackage());
		const FFunction Function = AddFunction(Graph, 0, 1);
		{
			FVoxelSerializedGraphBuilder Builder;
			// The call is placed inside F and names F's own GUID, which makes the recursion. It
			// has no other end than the depth limit.
			AddCallNode(Builder, "Call", Graph, Function);
			Builder.AddNode<FVoxelRuntimeTestNode_Add>("Add");
			// The 1 added here makes the result count how many times F's body ran.
			Builder.Input("Add", "B").DefaultValue = FVoxelPinValue::Make(1.f);
			AddOutputNode(Builder, "Output", Function.Outputs[0]);
			Builder.Link("Call", PinName(Function.Outputs[0]), "Add", "A");
			Builder.Link("Add", "Result", "Output", "Value");
			SetGraph(*Function.TerminalGraph, Builder);
		}
		// The main graph's own call starts the recursion, and is a second call node beside the one
		// inside F.
		FVoxelSerializedGraphBuilder Builder;
		AddCallNode(Builder, "Call", Graph, Function);
		Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
		Builder.Link("Call", PinName(Function.Outputs[0]), "Output", "Value");
		SetGraph(Graph.GetMainTerminalGraph(), Builder);
		return Graph;
	}
}

TEST(VoxelCallFunctionNodes, PinNamesAreTheGuidsThirtyTwoDigits)
{
	// The words are chosen to show zero padding and the high bit: each word must print as eight
	// upper-case digits, so 0 becomes 00000000.
	const FGuid Guid(0x0123ABCD, 0xFFFFFFFF, 0, 0x80000001);
	EXPECT_EQ(FVoxelNode_CallFunction::MakePinName(Guid).ToString(), TEXT("0123ABCDFFFFFFFF0000000080000001"));
	FGuid Parsed;
	ASSERT_TRUE(FVoxelNode_CallFunction::ParsePinName(FVoxelNode_CallFunction::MakePinName(Guid), Parsed));
	EXPECT_EQ(Parsed, Guid);

	// Anything but that exact form is no GUID pin.
	for (const TCHAR* Name : {TEXT("0123ABCDFFFFFFFF0000000080000001X"), TEXT("0123ABCDFFFFFFFF000000008000000G"), TEXT("0123ABCDFFFFFFFF000000008000000"), TEXT("0123ABCD-FFFF-FFFF-0000-000080000001"), TEXT("Value"), TEXT("")})
	{
		// In turn: one character too many, a digit that is not hexadecimal, 31 digits, the
		// hyphenated form, a plain name and the empty name.
		EXPECT_FALSE(FVoxelNode_CallFunction::ParsePinName(FName(Name), Parsed)) << TCHAR_TO_UTF8(Name);
	}
	// The text is valid here, but the name also has a number, which makes it another name that
	// prints with a suffix.
	EXPECT_FALSE(FVoxelNode_CallFunction::ParsePinName(FName(TEXT("0123ABCDFFFFFFFF0000000080000001"), 2), Parsed));

	// Words compare unsigned, A first.
	EXPECT_TRUE(FVoxelNode_CallFunction::IsGuidLess(FGuid(1, 0xFFFFFFFF, 0, 0), FGuid(0x80000000, 0, 0, 0)));
	// 0x80000000 would be negative as a signed int and sort before 4.
	EXPECT_TRUE(FVoxelNode_CallFunction::IsGuidLess(FGuid(1, 2, 3, 4), FGuid(1, 2, 3, 0x80000000)));
	// Equal GUIDs are not less, as a sort predicate requires.
	EXPECT_FALSE(FVoxelNode_CallFunction::IsGuidLess(FGuid(1, 2, 3, 4), FGuid(1, 2, 3, 4)));
}

TEST(VoxelCallFunctionNodes, PinsFollowTheCalledFunction)
{
	UVoxelGraph& Graph = *NewObject<UVoxelGraph>(GetTransientPackage());
	const FFunction Function = AddFunction(Graph, 2, 1, FVoxelPinType::Make<int32>());

	FVoxelNode_CallMemberFunction Call;
	// The GUID says which function to look up, so it must be set before the pins are fixed up.
	Call.Guid = Function.Guid;
	Call.FixupCallPins(&Graph);
	ASSERT_EQ(Call.GetNameToPin().Num(), 3);
	for (const FGuid& Guid : Function.Inputs)
	{
		const TSharedPtr<FVoxelPin> Pin = Call.FindPin(PinName(Guid));
		ASSERT_TRUE(Pin);
		EXPECT_TRUE(Pin->bIsInput);
		EXPECT_EQ(Pin->Type, FVoxelPinType::Make<int32>());
		EXPECT_FALSE(Pin->IsPromotable());
	}
	ASSERT_TRUE(Call.FindPin(PinName(Function.Outputs[0])));
	EXPECT_FALSE(Call.FindPin(PinName(Function.Outputs[0]))->bIsInput);

	// A function that is gone leaves the node without pins; a member call of another graph
	// follows that graph.
	Call.Guid = FGuid::NewGuid();
	Call.FixupCallPins(&Graph);
	EXPECT_EQ(Call.GetNameToPin().Num(), 0);
	// Owner has no such function, so finding three pins shows that ContextOverride is searched in
	// its place.
	UVoxelGraph& Owner = *NewObject<UVoxelGraph>(GetTransientPackage());
	Call.Guid = Function.Guid;
	Call.ContextOverride = &Graph;
	Call.FixupCallPins(&Owner);
	EXPECT_EQ(Call.GetNameToPin().Num(), 3);
	// With an override set, the pins stay even without an owner graph.
	Call.FixupCallPins(nullptr);
	EXPECT_EQ(Call.GetNameToPin().Num(), 3);

	FVoxelNode_CallExternalFunction External;
	External.Guid = Function.Guid;
	// No FunctionLibrary is set, and the function in the graph passed in must not serve as a
	// substitute.
	External.FixupCallPins(&Graph);
	EXPECT_EQ(External.GetNameToPin().Num(), 0);
}

TEST(VoxelCallFunctionNodes, RecursionStopsAtTheConsoleVariablesDepth)
{
	UVoxelGraph& Graph = MakeSelfCallingGraph();
	// One evaluator serves every case, so the limit has to be read while evaluating, not while
	// compiling.
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), MakeEnvironment(Graph));
	ASSERT_TRUE(Evaluator.IsValid());

	// Each successful call adds one; the call that finds the limit reached gives 0. With 0 even
	// the main graph's call fails.
	const struct
	{
		int32 MaxDepth;
		// Above 0 this is MaxDepth + 1: with 3, the main graph's call and three nested calls each
		// run F and add 1, and the next nested call gives 0, so 4.
		float Expected;
	} Cases[] = {{16, 17.f}, {3, 4.f}, {0, 0.f}, {1, 2.f}};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.MaxDepth);
		const FScopedMaxRecursionDepth Depth(Case.MaxDepth);
		FVoxelMessageRecorder Recorder;
		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		EXPECT_EQ(ToArray(Evaluate(Evaluator, *Context)), TArray<float>({Case.Expected}));
		ASSERT_EQ(Recorder.Messages.Num(), 1);
		EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT(": Max recursion depth reached"))) << TCHAR_TO_UTF8(*Recorder.Messages[0]);
		// Counts must return to 0 even when the deepest call failed; one left raised would lower
		// the depth available to later calls on the same context.
		for (const auto& It : Context->CallCounts)
		{
			EXPECT_EQ(It.Value, 0);
		}
		// With a limit of 0 the call inside F is never reached, which leaves one entry; otherwise
		// both call nodes have been counted.
		EXPECT_EQ(Context->CallCounts.Num(), Case.MaxDepth == 0 ? 1 : 2);
	}
}

TEST(VoxelCallFunctionNodes, AnOutputComputesOnlyWhatItNeedsAndOutputsShareTheChildQuery)
{
	// X = Tally1(Tally3()), Y = Tally2(Tally3()): Tally3 is shared.
	UVoxelGraph& Graph = *NewObject<UVoxelGraph>(GetTransientPackage());
	FFunction Function = AddFunction(Graph, 0, 2);
	// Fixes which GUID goes where, whatever values AddFunction gave: Outputs[0], the lesser, is Y
	// and Outputs[1] is X.
	Function.Outputs.Sort([](const FGuid& A, const FGuid& B) { return FVoxelNode_CallFunction::IsGuidLess(A, B); });
	{
		FVoxelSerializedGraphBuilder Builder;
		for (const int32 Id : {1, 2, 3})
		{
			// The name's number is Id + 1, so number 2 is tally 1, 3 is tally 2 and 4 is tally 3
			// in the links below. Runs are counted under 101, 102 and 103.
			Builder.AddNode<FVoxelCallNodeTestNode_Tally>(FName(TEXT("Tally"), Id + 1)).VoxelNode.Get<FVoxelCallNodeTestNode_Tally>().Id = 100 + Id;
		}
		AddOutputNode(Builder, "X", Function.Outputs[1]);
		AddOutputNode(Builder, "Y", Function.Outputs[0]);
		Builder.Link(FName(TEXT("Tally"), 4), "Value", FName(TEXT("Tally"), 2), "In");
		Builder.Link(FName(TEXT("Tally"), 4), "Value", FName(TEXT("Tally"), 3), "In");
		Builder.Link(FName(TEXT("Tally"), 2), "Value", "X", "Value");
		Builder.Link(FName(TEXT("Tally"), 3), "Value", "Y", "Value");
		SetGraph(*Function.TerminalGraph, Builder);
	}
	FVoxelSerializedGraphBuilder Builder;
	AddCallNode(Builder, "Call", Graph, Function);
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("OutputY");
	// A second output type lets FindMainNode, which searches by struct, tell the two output nodes
	// apart.
	Builder.AddNode<FVoxelRuntimeTestNode_OtherOutput>("OutputX");
	Builder.Link("Call", PinName(Function.Outputs[0]), "OutputY", "Value");
	Builder.Link("Call", PinName(Function.Outputs[1]), "OutputX", "Value");
	SetGraph(Graph.GetMainTerminalGraph(), Builder);

	const TSharedRef<FVoxelGraphEnvironment> Environment = MakeEnvironment(Graph);
	const FVoxelNode* OutputY = FindMainNode(*Environment, FVoxelRuntimeTestNode_Output::StaticStruct());
	const FVoxelNode* OutputX = FindMainNode(*Environment, FVoxelRuntimeTestNode_OtherOutput::StaticStruct());
	ASSERT_TRUE(OutputX && OutputY);
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), Environment, nullptr, OutputY);
	ASSERT_TRUE(Evaluator.IsValid());

	TMap<int32, int32>& Runs = FVoxelCallNodeTestNode_Tally::NumRuns();
	// The counts live outside the nodes and outlast a single test, so runs from earlier tests are
	// cleared first.
	Runs.Reset();
	FVoxelMessageRecorder Recorder;
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions({FVector(0)}));
	EXPECT_EQ(ToArray(static_cast<const FVoxelRuntimeTestNode_Output&>(*OutputY).ValuePin.GetSynchronous(Query)), TArray<float>({2.f}));
	EXPECT_EQ(Runs.FindRef(102), 1);
	EXPECT_EQ(Runs.FindRef(103), 1);
	// Tally1 feeds X alone, so asking for Y must not run it; FindRef gives 0 for a key that was
	// never added.
	EXPECT_EQ(Runs.FindRef(101), 0);

	// X reuses the child query: the shared node does not run again.
	EXPECT_EQ(ToArray(static_cast<const FVoxelRuntimeTestNode_OtherOutput&>(*OutputX).ValuePin.GetSynchronous(Query)), TArray<float>({2.f}));
	EXPECT_EQ(Runs.FindRef(101), 1);
	EXPECT_EQ(Runs.FindRef(102), 1);
	EXPECT_EQ(Runs.FindRef(103), 1);
	EXPECT_TRUE(Recorder.Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Recorder.Messages, TEXT("\n")));
}

TEST(VoxelCallFunctionNodes, ACallMadeBeforeTheFunctionChangedIsOutdated)
{
	// The main graph calls F(): Out; F is then compiled again with its outputs changed, and the
	// main graph is evaluated against that new form without having been compiled again.
	UVoxelGraph& Graph = *NewObject<UVoxelGraph>(GetTransientPackage());
	const FFunction Function = AddFunction(Graph, 0, 1);
	// Replaces F's outputs and nodes and compiles F alone. The main graph's compiled form keeps
	// the pins it had.
	const auto SetFunction = [&](const TArray<FGuid>& Outputs)
	{
		UVoxelTerminalGraph& TerminalGraph = *Function.TerminalGraph;
		TerminalGraph.GetGuidToFunctionOutput().Reset();
		FVoxelSerializedGraphBuilder Builder;
		for (int32 Index = 0; Index < Outputs.Num(); Index++)
		{
			FVoxelGraphFunctionOutput Output;
			Output.Type = FloatBuffer;
			TerminalGraph.GetGuidToFunctionOutput().Add(Outputs[Index], Output);
			AddOutputNode(Builder, FName(TEXT("Out"), Index + 1), Outputs[Index]);
		}
		SetGraph(TerminalGraph, Builder);
		TerminalGraph.GetRuntime().EnsureIsCompiled(true);
	};
	SetFunction(Function.Outputs);
	FVoxelSerializedGraphBuilder Builder;
	AddCallNode(Builder, "Call", Graph, Function);
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	Builder.Link("Call", PinName(Function.Outputs[0]), "Output", "Value");
	SetGraph(Graph.GetMainTerminalGraph(), Builder);
	// Made while call and function still agree; its compiled graph is the caller each later
	// evaluation starts from.
	const TSharedRef<FVoxelGraphEnvironment> Environment = MakeEnvironment(Graph);

	const auto EvaluateAgainstTheFunction = [&]
	{
		// A copy, so that swapping in F's newest form leaves Environment's own graph as it was.
		// FindChecked needs F to be there already, which the first SetFunction saw to.
		const TSharedRef<FVoxelCompiledGraph> CompiledGraph = MakeShared<FVoxelCompiledGraph>(*Environment->CompiledGraph);
		CompiledGraph->GuidToCompiledTerminalGraph.FindChecked(Function.Guid) = Function.TerminalGraph->GetRuntime().GetCompiledGraph().Graph.Get();
		const TSharedRef<FVoxelGraphEnvironment> NewEnvironment = MakeShared<FVoxelGraphEnvironment>(nullptr, CompiledGraph, TVoxelHashMap<FGuid, FVoxelRuntimePinValue>(), FTransform::Identity, false);
		const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), NewEnvironment);
		// A check rather than ASSERT_TRUE, since the ASSERT macros need a function that returns
		// void and this lambda returns the messages.
		check(Evaluator.IsValid());
		FVoxelMessageRecorder Recorder;
		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		// 0 is expected in every state of F tried below, so the messages alone tell the states
		// apart.
		EXPECT_EQ(ToArray(Evaluate(Evaluator, *Context)), TArray<float>({0.f}));
		return Recorder.Messages;
	};

	// Unchanged: the output node's unlinked Value gives its default, typed as the call's output.
	TArray<FString> Messages = EvaluateAgainstTheFunction();
	EXPECT_TRUE(Messages.IsEmpty());

	// An input the call was made without: the function's input node finds nothing to read.
	{
		UVoxelTerminalGraph& TerminalGraph = *Function.TerminalGraph;
		FVoxelGraphFunctionInput Input;
		Input.Type = FloatBuffer;
		const FGuid InputGuid = FGuid::NewGuid();
		// The compiled call has no pin for this GUID, so the read made by F's input node fails at
		// evaluation.
		TerminalGraph.GetGuidToFunctionInput().Add(InputGuid, Input);
		FVoxelSerializedGraphBuilder Builder;
		AddInputNode(Builder, "In", InputGuid);
		AddOutputNode(Builder, "Out", Function.Outputs[0]);
		Builder.Link("In", "Value", "Out", "Value");
		SetGraph(TerminalGraph, Builder);
		TerminalGraph.GetRuntime().EnsureIsCompiled(true);
		Messages = EvaluateAgainstTheFunction();
		ASSERT_EQ(Messages.Num(), 1);
		// Contains rather than EndsWith, because the message goes on after this text.
		EXPECT_TRUE(Messages[0].Contains(TEXT(": No matching input found on "))) << TCHAR_TO_UTF8(*Messages[0]);
		// SetFunction resets the outputs but not the inputs, so this one is removed here or it
		// would remain in the cases below.
		TerminalGraph.GetGuidToFunctionInput().Reset();
	}

	// The output the call reads is kept, but F now has a second one that the compiled call has no
	// pin for.
	SetFunction({Function.Outputs[0], FGuid::NewGuid()});
	Messages = EvaluateAgainstTheFunction();
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].EndsWith(TEXT(": Outdated function call: missing function output"))) << TCHAR_TO_UTF8(*Messages[0]);

	// One output again, but under a new GUID, so the pin the call was compiled with matches
	// nothing in F.
	SetFunction({FGuid::NewGuid()});
	Messages = EvaluateAgainstTheFunction();
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].EndsWith(TEXT(": Outdated function call"))) << TCHAR_TO_UTF8(*Messages[0]);
}

TEST(VoxelCallFunctionNodes, ExternalCallsRunTheLibrarysFunction)
{
	// Library function F() = Tally() = 1.
	UVoxelFunctionLibraryAsset& Library = *NewObject<UVoxelFunctionLibraryAsset>(GetTransientPackage());
	const FFunction Function = AddFunction(Library.GetGraph(), 0, 1);
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelCallNodeTestNode_Tally>("Tally");
		AddOutputNode(Builder, "Out", Function.Outputs[0]);
		Builder.Link("Tally", "Value", "Out", "Value");
		SetGraph(*Function.TerminalGraph, Builder);
	}
	UVoxelGraph& Graph = *NewObject<UVoxelGraph>(GetTransientPackage());
	FVoxelSerializedGraphBuilder Builder;
	FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_CallExternalFunction>("Call");
	FVoxelNode_CallExternalFunction& Call = Node.VoxelNode.Get<FVoxelNode_CallExternalFunction>();
	// Library and GUID must be set before FixupCallPins, which makes the pins from them; StorePins
	// then records those pins on the serialized node for the link below.
	Call.FunctionLibrary = &Library;
	Call.Guid = Function.Guid;
	Call.FixupCallPins(&Graph);
	StorePins(Node);
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	Builder.Link("Call", PinName(Function.Outputs[0]), "Output", "Value");
	SetGraph(Graph.GetMainTerminalGraph(), Builder);

	FVoxelMessageRecorder Recorder;
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), MakeEnvironment(Graph));
	ASSERT_TRUE(Evaluator.IsValid());
	// The output, and the one message reported when Error is given.
	const auto Run = [&](const float Expected, const TCHAR* Error = nullptr)
	{
		// The recorder is shared by all runs, so older messages, including those from building the
		// evaluator, are dropped first.
		Recorder.Messages.Reset();
		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		EXPECT_EQ(ToArray(Evaluate(Evaluator, *Context)), TArray<float>({Expected}));
		ASSERT_EQ(Recorder.Messages.Num(), Error ? 1 : 0) << TCHAR_TO_UTF8(*FString::Join(Recorder.Messages, TEXT("\n")));
		if (Error)
		{
			EXPECT_TRUE(Recorder.Messages[0].EndsWith(Error)) << TCHAR_TO_UTF8(*Recorder.Messages[0]);
		}
	};
	Run(1.f);

	// What the runtime node holds once built decides: bound to no form of a library that has
	// none, then without the library.
	FVoxelNode_CallExternalFunction* RuntimeCall = nullptr;
	// The edits below must reach the node that evaluates, which is the one in the compiled graph,
	// not Call in the builder.
	for (const TSharedPtr<FVoxelNode>& RuntimeNode : Evaluator.CompiledTerminalGraph->Nodes)
	{
		if (RuntimeNode->GetStruct() == FVoxelNode_CallExternalFunction::StaticStruct())
		{
			RuntimeCall = static_cast<FVoxelNode_CallExternalFunction*>(RuntimeNode.Get());
		}
	}
	ASSERT_TRUE(RuntimeCall);
	// The cached form is a weak pointer. Holding a strong one here keeps the library's form alive
	// while the cache is reset, and allows it to be restored at the end.
	const TSharedPtr<const FVoxelCompiledGraph> CompiledLibrary = RuntimeCall->CachedCompiledGraph.Pin();
	ASSERT_TRUE(CompiledLibrary);
	// A form dropped since is found again through the library.
	RuntimeCall->CachedCompiledGraph.Reset();
	Run(1.f);
	RuntimeCall->FunctionLibrary = NewObject<UVoxelFunctionLibraryAsset>(GetTransientPackage());
	Run(0.f, TEXT(": Failed to compile function"));
	RuntimeCall->FunctionLibrary = nullptr;
	Run(0.f, TEXT(": FunctionLibrary is null"));
	RuntimeCall->FunctionLibrary = &Library;
	RuntimeCall->CachedCompiledGraph = CompiledLibrary;
}

TEST(VoxelCallFunctionNodes, AFunctionThatFailedToCompileIsNotFound)
{
	// The function lacks the node of its output.
	UVoxelGraph& Graph = *NewObject<UVoxelGraph>(GetTransientPackage());
	const FFunction Function = AddFunction(Graph, 0, 1);
	SetGraph(*Function.TerminalGraph, FVoxelSerializedGraphBuilder());
	FVoxelSerializedGraphBuilder Builder;
	AddCallNode(Builder, "Call", Graph, Function);
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	Builder.Link("Call", PinName(Function.Outputs[0]), "Output", "Value");
	SetGraph(Graph.GetMainTerminalGraph(), Builder);

	FVoxelMessageRecorder Recorder;
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), MakeEnvironment(Graph));
	// The main graph still compiles when a function it calls does not; the failure shows up when
	// the call is evaluated.
	ASSERT_TRUE(Evaluator.IsValid());
	EXPECT_EQ(CountEndingWith(Recorder, TEXT(": failed to compile")), 1);
	// The compile failure was counted just above; clearing it leaves what the call itself reports.
	Recorder.Messages.Reset();
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	EXPECT_EQ(ToArray(Evaluate(Evaluator, *Context)), TArray<float>({0.f}));
	ASSERT_EQ(Recorder.Messages.Num(), 1);
	EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT(": Failed to find function"))) << TCHAR_TO_UTF8(*Recorder.Messages[0]);
}

TEST(VoxelCallFunctionNodes, AParentCallHandsOnTheInputsOfTheParentsOutputNode)
{
	// Parent: Output <- Tally (1). Child: Output <- CallParentMainGraph(Parent).Value.
	const auto MakeParent = [](const int32 NumOutputNodes)
	{
		UVoxelGraph& Parent = *NewObject<UVoxelGraph>(GetTransientPackage());
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelCallNodeTestNode_Tally>("Tally");
		for (int32 Index = 0; Index < NumOutputNodes; Index++)
		{
			// A number of 0 means no number, so the first node is named plain Output, the name
			// OutputNodeName gives below; the second prints as Output_0.
			const FName Name(TEXT("Output"), Index);
			Builder.AddNode<FVoxelRuntimeTestNode_Output>(Name);
			Builder.Link("Tally", "Value", Name, "Value");
		}
		Builder.Graph.OutputNodeName = "Output";
		SetGraph(Parent.GetMainTerminalGraph(), Builder);
		return &Parent;
	};
	const auto Run = [](UVoxelGraph& Parent, TArray<FString>& OutMessages)
	{
		UVoxelGraph& Child = *NewObject<UVoxelGraph>(GetTransientPackage());
		FVoxelSerializedGraphBuilder Builder;
		FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_CallParentMainGraph>("Parent");
		FVoxelNode_CallParentMainGraph& Call = Node.VoxelNode.Get<FVoxelNode_CallParentMainGraph>();
		Call.ContextOverride = &Parent;
		Call.FixupCallPins(&Child);
		StorePins(Node);
		// The one output pin mirrors the Value input of the parent's output node; the call has no
		// inputs here.
		check(Node.OutputPins.Contains("Value") && Node.OutputPins.Num() == 1 && Node.InputPins.IsEmpty());
		Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
		Builder.Link("Parent", "Value", "Output", "Value");
		SetGraph(Child.GetMainTerminalGraph(), Builder);

		FVoxelMessageRecorder Recorder;
		const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), MakeEnvironment(Child));
		check(Evaluator.IsValid());
		Recorder.Messages.Reset();
		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		const TArray<float> Result = ToArray(Evaluate(Evaluator, *Context));
		OutMessages = Recorder.Messages;
		return Result;
	};

	TArray<FString> Messages;
	EXPECT_EQ(Run(*MakeParent(1), Messages), TArray<float>({1.f}));
	EXPECT_TRUE(Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));

	// A second output node makes the parent's result ambiguous: no value is handed on, though the
	// named node still exists.
	EXPECT_EQ(Run(*MakeParent(2), Messages), TArray<float>({0.f}));
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].EndsWith(TEXT(": Outdated function call: multiple parent output nodes"))) << TCHAR_TO_UTF8(*Messages[0]);

	// A child compiled against its parent, the parent then edited and compiled again while the
	// child's compiled form runs on (the call finds the parent's new form): the parent lost its
	// output node, or its output node is now one without the Value input.
	const auto RunAgainstChangedParent = [&](const bool bKeepAnOutputNode, TArray<FString>& OutMessages)
	{
		// The parent starts with one proper output node, so the child's call gets its Value pin
		// and compiles before the parent changes.
		UVoxelGraph& Parent = *MakeParent(1);
		UVoxelGraph& Child = *NewObject<UVoxelGraph>(GetTransientPackage());
		FVoxelSerializedGraphBuilder Builder;
		FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_CallParentMainGraph>("Parent");
		FVoxelNode_CallParentMainGraph& Call = Node.VoxelNode.Get<FVoxelNode_CallParentMainGraph>();
		Call.ContextOverride = &Parent;
		Call.FixupCallPins(&Child);
		StorePins(Node);
		Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
		Builder.Link("Parent", "Value", "Output", "Value");
		SetGraph(Child.GetMainTerminalGraph(), Builder);

		FVoxelMessageRecorder Recorder;
		const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), MakeEnvironment(Child));
		if (!Evaluator.IsValid())
		{
			// Returns no elements, which differs from the expected single 0, and hands back the
			// messages that explain it.
			OutMessages = Recorder.Messages;
			return TArray<float>();
		}

		FVoxelSerializedGraphBuilder ParentBuilder;
		ParentBuilder.AddNode<FVoxelCallNodeTestNode_Tally>("Tally");
		if (bKeepAnOutputNode)
		{
			// Same name as before but with Height in place of Value: the output node is found, and
			// its missing input is what gets reported.
			ParentBuilder.AddNode<FVoxelCallNodeTestNode_HeightOutput>("Output");
			ParentBuilder.Link("Tally", "Value", "Output", "Height");
			ParentBuilder.Graph.OutputNodeName = "Output";
		}
		SetGraph(Parent.GetMainTerminalGraph(), ParentBuilder);
		Parent.GetMainTerminalGraph().GetRuntime().EnsureIsCompiled(true);
		const TSharedRef<const FVoxelCompiledGraph> NewParent = UVoxelGraph::GetCompiledGraph(Parent, FVoxelDependencyCollector::Null);
		// The new form is put into the child's runtime call by hand, because the child itself is
		// not compiled again.
		for (const TSharedPtr<FVoxelNode>& RuntimeNode : Evaluator.CompiledTerminalGraph->Nodes)
		{
			if (RuntimeNode->GetStruct() == FVoxelNode_CallParentMainGraph::StaticStruct())
			{
				static_cast<FVoxelNode_CallParentMainGraph&>(*RuntimeNode).CachedCompiledGraph = NewParent;
			}
		}

		Recorder.Messages.Reset();
		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		const TArray<float> Result = ToArray(Evaluate(Evaluator, *Context));
		OutMessages = Recorder.Messages;
		return Result;
	};
	EXPECT_EQ(RunAgainstChangedParent(false, Messages), TArray<float>({0.f}));
	ASSERT_EQ(Messages.Num(), 1) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
	EXPECT_TRUE(Messages[0].EndsWith(TEXT(": Outdated function call: missing parent output node"))) << TCHAR_TO_UTF8(*Messages[0]);
	EXPECT_EQ(RunAgainstChangedParent(true, Messages), TArray<float>({0.f}));
	ASSERT_EQ(Messages.Num(), 1) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
	EXPECT_TRUE(Messages[0].EndsWith(TEXT(": Outdated parent call"))) << TCHAR_TO_UTF8(*Messages[0]);

	// A parent without that output node gives the node no pins.
	UVoxelGraph& Empty = *NewObject<UVoxelGraph>(GetTransientPackage());
	FVoxelNode_CallParentMainGraph Call;
	Call.ContextOverride = &Empty;
	Call.FixupCallPins(nullptr);
	EXPECT_TRUE(Call.GetNameToPin().IsEmpty());

	// A graph whose parent call names the graph itself compiles once, without recursing.
	UVoxelGraph& Self = *MakeParent(1);
	FVoxelSerializedGraph& Serialized = Self.GetMainTerminalGraph().GetRuntime().GetSerializedGraph();
	// The node is added straight to the serialized graph of a parent that already exists, without
	// a builder, so struct name and node names are filled in by hand.
	FVoxelSerializedNode& SelfCall = Serialized.NodeNameToNode.Add("Self");
	SelfCall.VoxelNode.InitializeAs<FVoxelNode_CallParentMainGraph>().ContextOverride = &Self;
	SelfCall.StructName = FName(FVoxelNode_CallParentMainGraph::StaticStruct()->GetName());
	SelfCall.EdGraphNodeName = SelfCall.EdGraphNodeTitle = "Self";
	Self.GetMainTerminalGraph().GetRuntime().EnsureIsCompiled(false);
	EXPECT_TRUE(Self.GetMainTerminalGraph().GetRuntime().GetCompiledGraph().bIsSet);
}
