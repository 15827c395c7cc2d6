// The compiled form of a graph asset as a dependency: what was built from it hears when a terminal
// graph it was made from stores a new compilation, and asking again gives the new one.

#include "Nodes/VoxelCallNodeTestGraphs.h"
#include "Nodes/VoxelCallNodeTestTypes.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Graph/VoxelFunctionLibraryAsset.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelGraphQuery.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VoxelCallNodeTest;

namespace
{
	// Output <- Add(PositionX, B).
	FVoxelSerializedGraphBuilder MakeAddBuilder(const float B)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
		Builder.AddNode<FVoxelRuntimeTestNode_Add>("Add");
		Builder.AddNode<FVoxelRuntimeTestNode_PositionX>("X");
		Builder.Input("Add", "B").DefaultValue = FVoxelPinValue::Make(B);
		Builder.Link("Add", "Result", "Output", "Value");
		Builder.Link("X", "X", "Add", "A");
		return Builder;
	}

	// A user of Graph's compiled form: its tracker counts the invalidations.
	struct FUser
	{
		TSharedPtr<const FVoxelCompiledGraph> Compiled;
		TSharedPtr<FVoxelDependencyTracker> Tracker;
		TSharedRef<int32> NumInvalidations = MakeShared<int32>(0);

		explicit FUser(UVoxelGraph& Graph)
		{
			FVoxelDependencyCollector Collector(FName(TEXT("Test")));
			Compiled = UVoxelGraph::GetCompiledGraph(Graph, Collector);
			Tracker = Collector.Finalize(nullptr, [Count = NumInvalidations](const FVoxelInvalidationToken&) { ++*Count; });
		}
	};

	const FVoxelCompiledTerminalGraph* FindTerminal(const FVoxelCompiledGraph& Compiled, const FGuid& Guid)
	{
		const FVoxelCompiledTerminalGraph* const* Found = Compiled.GuidToCompiledTerminalGraph.Find(Guid);
		return Found ? *Found : nullptr;
	}

	// F() = 1 + Bias in a function library; Graph's main graph outputs F().
	struct FLibraryCall
	{
		UVoxelFunctionLibraryAsset* Library = nullptr;
		UVoxelGraph* Graph = nullptr;
		FFunction Function;

		FLibraryCall()
		{
			Library = NewObject<UVoxelFunctionLibraryAsset>(GetTransientPackage());
			Function = AddFunction(Library->GetGraph(), 0, 1);
			SetBias(0.f);
			Graph = NewObject<UVoxelGraph>(GetTransientPackage());
			FVoxelSerializedGraphBuilder Builder;
			FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_CallExternalFunction>("Call");
			FVoxelNode_CallExternalFunction& Call = Node.VoxelNode.Get<FVoxelNode_CallExternalFunction>();
			Call.FunctionLibrary = Library;
			Call.Guid = Function.Guid;
			Call.FixupCallPins(Graph);
			StorePins(Node);
			Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
			Builder.Link("Call", PinName(Function.Outputs[0]), "Output", "Value");
			SetGraph(Graph->GetMainTerminalGraph(), Builder);
		}
		void SetBias(const float Bias) const
		{
			FVoxelSerializedGraphBuilder Builder;
			Builder.AddNode<FVoxelCallNodeTestNode_Tally>("Tally");
			Builder.AddNode<FVoxelRuntimeTestNode_Add>("Add");
			Builder.Input("Add", "B").DefaultValue = FVoxelPinValue::Make(Bias);
			AddOutputNode(Builder, "Out", Function.Outputs[0]);
			Builder.Link("Tally", "Value", "Add", "A");
			Builder.Link("Add", "Result", "Out", "Value");
			SetGraph(*Function.TerminalGraph, Builder);
		}
	};
}

TEST(VoxelCompiledGraphTest, ARecompiledTerminalGraphDropsTheFormAndTellsItsUsers)
{
	struct FCase
	{
		const char* Name;
		// Returns the graph whose form is watched; Edit then recompiles what it was made from.
		std::function<UVoxelGraph&()> Make;
		std::function<void(UVoxelGraph&)> Edit;
		// The terminal graph whose entry of the form must change.
		std::function<FGuid(UVoxelGraph&)> ChangedGuid;
		bool bEditFails = false;
	};
	const auto MainGuid = [](UVoxelGraph&) { return MainTerminalGraphGuid; };
	// Kept alive for the library case: the graph alone does not reference it.
	const TSharedRef<FLibraryCall> LibraryCall = MakeShared<FLibraryCall>();
	const FCase Cases[] = {
		{"its own main graph", [] () -> UVoxelGraph& { return MakeGraph(MakeAddBuilder(1.f)); },
			[](UVoxelGraph& Graph)
			{
				SetGraph(Graph.GetMainTerminalGraph(), MakeAddBuilder(2.f));
				Graph.GetMainTerminalGraph().GetRuntime().EnsureIsCompiled(true);
			},
			MainGuid},
		{"a main graph that now fails", [] () -> UVoxelGraph& { return MakeGraph(MakeAddBuilder(1.f)); },
			[](UVoxelGraph& Graph)
			{
				FVoxelSerializedGraphBuilder Builder = MakeAddBuilder(1.f);
				Builder.Link("Add", "Result", "Add", "B");
				SetGraph(Graph.GetMainTerminalGraph(), Builder);
				Graph.GetMainTerminalGraph().GetRuntime().EnsureIsCompiled(true);
			},
			MainGuid, true},
		{"the main graph of its base graph", [] () -> UVoxelGraph&
			{
				UVoxelGraph& Base = MakeGraph(MakeAddBuilder(1.f));
				UVoxelGraph& Derived = *NewObject<UVoxelGraph>(GetTransientPackage());
				Derived.GetGuidToTerminalGraph().Remove(MainTerminalGraphGuid);
				Derived.SetBaseGraph(&Base);
				return Derived;
			},
			[](UVoxelGraph& Derived)
			{
				UVoxelTerminalGraph& BaseMain = Derived.GetBaseGraph()->GetMainTerminalGraph();
				SetGraph(BaseMain, MakeAddBuilder(2.f));
				BaseMain.GetRuntime().EnsureIsCompiled(true);
			},
			MainGuid},
		{"a library function its main graph calls", [LibraryCall] () -> UVoxelGraph& { return *LibraryCall->Graph; },
			[LibraryCall](UVoxelGraph&)
			{
				LibraryCall->SetBias(5.f);
				LibraryCall->Function.TerminalGraph->GetRuntime().EnsureIsCompiled(true);
			},
			MainGuid},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FVoxelMessageRecorder Recorder;
		UVoxelGraph& Graph = Case.Make();
		const FUser User(Graph);
		const FGuid Guid = Case.ChangedGuid(Graph);
		const FVoxelCompiledTerminalGraph* Before = FindTerminal(*User.Compiled, Guid);
		ASSERT_TRUE(Before);
		EXPECT_EQ(&UVoxelGraph::GetCompiledGraph(Graph, FVoxelDependencyCollector::Null).Get(), User.Compiled.Get());
		EXPECT_EQ(*User.NumInvalidations, 0);

		Case.Edit(Graph);
		EXPECT_EQ(*User.NumInvalidations, 1);
		EXPECT_TRUE(User.Tracker->IsInvalidated());
		const TSharedRef<const FVoxelCompiledGraph> After = UVoxelGraph::GetCompiledGraph(Graph, FVoxelDependencyCollector::Null);
		EXPECT_NE(&After.Get(), User.Compiled.Get());
		ASSERT_TRUE(After->GuidToCompiledTerminalGraph.Contains(Guid));
		const FVoxelCompiledTerminalGraph* Now = FindTerminal(*After, Guid);
		EXPECT_EQ(Now, Graph.FindTerminalGraph(Guid)->GetRuntime().GetCompiledGraph().Graph.Get());
		if (Case.bEditFails)
		{
			EXPECT_EQ(Now, nullptr);
		}
		else
		{
			EXPECT_NE(Now, nullptr);
			EXPECT_NE(Now, Before);
		}
		// The old form is left as it was for whoever still holds it.
		EXPECT_EQ(FindTerminal(*User.Compiled, Guid), Before);

		// A user of the new form is told of the next change too; a failure that fails again
		// leaves the form as it was.
		const FUser Next(Graph);
		Case.Edit(Graph);
		EXPECT_EQ(*Next.NumInvalidations, Case.bEditFails ? 0 : 1);
	}
}

TEST(VoxelCompiledGraphTest, ChangingTheBaseGraphDropsTheForm)
{
	UVoxelGraph& Base = MakeGraph(MakeAddBuilder(1.f));
	UVoxelGraph& Derived = *NewObject<UVoxelGraph>(GetTransientPackage());
	Derived.GetGuidToTerminalGraph().Remove(MainTerminalGraphGuid);
	const FUser User(Derived);
	EXPECT_FALSE(User.Compiled->GuidToCompiledTerminalGraph.Contains(MainTerminalGraphGuid));

	Derived.SetBaseGraph(&Base);
	EXPECT_EQ(*User.NumInvalidations, 1);
	EXPECT_TRUE(FindTerminal(*UVoxelGraph::GetCompiledGraph(Derived, FVoxelDependencyCollector::Null), MainTerminalGraphGuid));

	// The same base again changes nothing.
	const FUser Next(Derived);
	Derived.SetBaseGraph(&Base);
	EXPECT_EQ(*Next.NumInvalidations, 0);
}

TEST(VoxelCompiledGraphTest, GraphsCallingThemselvesOrEachOtherRecompileAFiniteNumberOfTimes)
{
	// Main calls F of the same graph through a context override naming the graph itself.
	UVoxelGraph& Self = *NewObject<UVoxelGraph>(GetTransientPackage());
	const FFunction Function = AddFunction(Self, 0, 1);
	const auto SetFunction = [&](const float B)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelCallNodeTestNode_Tally>("Tally");
		Builder.AddNode<FVoxelRuntimeTestNode_Add>("Add");
		Builder.Input("Add", "B").DefaultValue = FVoxelPinValue::Make(B);
		AddOutputNode(Builder, "Out", Function.Outputs[0]);
		Builder.Link("Tally", "Value", "Add", "A");
		Builder.Link("Add", "Result", "Out", "Value");
		SetGraph(*Function.TerminalGraph, Builder);
	};
	SetFunction(0.f);
	{
		FVoxelSerializedGraphBuilder Builder;
		FVoxelSerializedNode& Node = AddCallNode(Builder, "Call", Self, Function);
		Node.VoxelNode.Get<FVoxelNode_CallMemberFunction>().ContextOverride = &Self;
		Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
		Builder.Link("Call", PinName(Function.Outputs[0]), "Output", "Value");
		SetGraph(Self.GetMainTerminalGraph(), Builder);
	}
	UVoxelTerminalGraphRuntime& Main = Self.GetMainTerminalGraph().GetRuntime();
	int32 NumMainCompilations = 0;
	Main.OnCompiled.AddLambda([&] { NumMainCompilations++; });

	const FUser User(Self);
	const int32 FirstCompilations = NumMainCompilations;
	EXPECT_EQ(FirstCompilations, 1);
	EXPECT_EQ(*User.NumInvalidations, 0);

	// Editing the function recompiles the main graph once, for its call; the form asked for
	// afterwards holds both new compilations.
	SetFunction(3.f);
	Function.TerminalGraph->GetRuntime().EnsureIsCompiled(true);
	EXPECT_EQ(NumMainCompilations, FirstCompilations + 1);
	EXPECT_EQ(*User.NumInvalidations, 1);
	const TSharedRef<const FVoxelCompiledGraph> After = UVoxelGraph::GetCompiledGraph(Self, FVoxelDependencyCollector::Null);
	EXPECT_EQ(FindTerminal(*After, MainTerminalGraphGuid), Main.GetCompiledGraph().Graph.Get());
	EXPECT_EQ(FindTerminal(*After, Function.Guid), Function.TerminalGraph->GetRuntime().GetCompiledGraph().Graph.Get());

	// Two libraries calling each other: an edit of one ends.
	FLibraryCall First;
	FLibraryCall Second;
	const auto CallFrom = [](const FLibraryCall& Caller, const FLibraryCall& Callee)
	{
		FVoxelSerializedGraphBuilder Builder;
		FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_CallExternalFunction>("Call");
		FVoxelNode_CallExternalFunction& Call = Node.VoxelNode.Get<FVoxelNode_CallExternalFunction>();
		Call.FunctionLibrary = Callee.Library;
		Call.Guid = Callee.Function.Guid;
		Call.FixupCallPins(&Caller.Library->GetGraph());
		StorePins(Node);
		AddOutputNode(Builder, "Out", Caller.Function.Outputs[0]);
		Builder.Link("Call", PinName(Callee.Function.Outputs[0]), "Out", "Value");
		SetGraph(*Caller.Function.TerminalGraph, Builder);
	};
	CallFrom(First, Second);
	CallFrom(Second, First);
	FVoxelMessageRecorder Recorder;
	const FUser FirstUser(First.Library->GetGraph());
	const FUser SecondUser(Second.Library->GetGraph());
	CallFrom(First, Second);
	First.Function.TerminalGraph->GetRuntime().EnsureIsCompiled(true);
	EXPECT_EQ(*FirstUser.NumInvalidations, 1);
	EXPECT_EQ(*SecondUser.NumInvalidations, 1);
}

TEST(VoxelCompiledGraphTest, AGraphCallingItselfOrItsCallerDoesNotKeepItsOldFormsAlive)
{
	// Main outputs F() of the same graph through a context override naming the graph itself;
	// F() = Tally() + B.
	UVoxelGraph& Self = *NewObject<UVoxelGraph>(GetTransientPackage());
	const FFunction Function = AddFunction(Self, 0, 1);
	const auto SetFunction = [&](const float B)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelCallNodeTestNode_Tally>("Tally");
		Builder.AddNode<FVoxelRuntimeTestNode_Add>("Add");
		Builder.Input("Add", "B").DefaultValue = FVoxelPinValue::Make(B);
		AddOutputNode(Builder, "Out", Function.Outputs[0]);
		Builder.Link("Tally", "Value", "Add", "A");
		Builder.Link("Add", "Result", "Out", "Value");
		SetGraph(*Function.TerminalGraph, Builder);
		Function.TerminalGraph->GetRuntime().EnsureIsCompiled(true);
	};
	SetFunction(0.f);
	{
		FVoxelSerializedGraphBuilder Builder;
		FVoxelSerializedNode& Node = AddCallNode(Builder, "Call", Self, Function);
		Node.VoxelNode.Get<FVoxelNode_CallMemberFunction>().ContextOverride = &Self;
		Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
		Builder.Link("Call", PinName(Function.Outputs[0]), "Output", "Value");
		SetGraph(Self.GetMainTerminalGraph(), Builder);
	}
	FVoxelMessageRecorder Recorder;
	// What the main graph outputs at the origin, through a fresh environment.
	const auto Evaluate = [&]
	{
		const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), MakeEnvironment(Self));
		EXPECT_TRUE(Evaluator.IsValid());
		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& Query = Context->MakeQuery();
		Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions({FVector(0)}));
		return ToArray(Evaluator.GetNode<FVoxelRuntimeTestNode_Output>().ValuePin.GetSynchronous(Query));
	};
	const TArray<float> AtZero = Evaluate();
	ASSERT_EQ(AtZero.Num(), 1);

	// The graph keeps its current form and the one it dropped last (a call still bound to it may
	// run until its own recompile); two edits later nothing holds the first one.
	// The main graph's compiled form holds the call bound to a form holding it.
	const TWeakPtr<const FVoxelCompiledGraph> First = UVoxelGraph::GetCompiledGraph(Self, FVoxelDependencyCollector::Null);
	const TWeakPtr<const FVoxelCompiledTerminalGraph> FirstMain = Self.GetMainTerminalGraph().GetRuntime().GetCompiledGraph().Graph;
	SetFunction(3.f);
	EXPECT_TRUE(First.IsValid());
	EXPECT_EQ(Evaluate(), TArray<float>({AtZero[0] + 3.f}));
	SetFunction(5.f);
	EXPECT_FALSE(First.IsValid());
	EXPECT_FALSE(FirstMain.IsValid());
	EXPECT_EQ(Evaluate(), TArray<float>({AtZero[0] + 5.f}));
	EXPECT_EQ(Recorder.Messages.Num(), 0) << TCHAR_TO_UTF8(*FString::Join(Recorder.Messages, TEXT("\n")));

	// Two library functions calling each other: their first forms go as well.
	FLibraryCall A;
	FLibraryCall B;
	const auto CallFrom = [](const FLibraryCall& Caller, const FLibraryCall& Callee)
	{
		FVoxelSerializedGraphBuilder Builder;
		FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_CallExternalFunction>("Call");
		FVoxelNode_CallExternalFunction& Call = Node.VoxelNode.Get<FVoxelNode_CallExternalFunction>();
		Call.FunctionLibrary = Callee.Library;
		Call.Guid = Callee.Function.Guid;
		Call.FixupCallPins(&Caller.Library->GetGraph());
		StorePins(Node);
		AddOutputNode(Builder, "Out", Caller.Function.Outputs[0]);
		Builder.Link("Call", PinName(Callee.Function.Outputs[0]), "Out", "Value");
		SetGraph(*Caller.Function.TerminalGraph, Builder);
		Caller.Function.TerminalGraph->GetRuntime().EnsureIsCompiled(true);
	};
	CallFrom(A, B);
	CallFrom(B, A);
	const TWeakPtr<const FVoxelCompiledGraph> FirstOfA = UVoxelGraph::GetCompiledGraph(A.Library->GetGraph(), FVoxelDependencyCollector::Null);
	const TWeakPtr<const FVoxelCompiledGraph> FirstOfB = UVoxelGraph::GetCompiledGraph(B.Library->GetGraph(), FVoxelDependencyCollector::Null);
	const TWeakPtr<const FVoxelCompiledTerminalGraph> FirstFunctionOfA = A.Function.TerminalGraph->GetRuntime().GetCompiledGraph().Graph;
	const TWeakPtr<const FVoxelCompiledTerminalGraph> FirstFunctionOfB = B.Function.TerminalGraph->GetRuntime().GetCompiledGraph().Graph;
	// Each kept by its graph as the form dropped last at most until both were edited twice.
	for (int32 Edit = 0; Edit < 2; Edit++)
	{
		CallFrom(A, B);
		CallFrom(B, A);
	}
	EXPECT_FALSE(FirstOfA.IsValid());
	EXPECT_FALSE(FirstOfB.IsValid());
	EXPECT_FALSE(FirstFunctionOfA.IsValid());
	EXPECT_FALSE(FirstFunctionOfB.IsValid());
}
