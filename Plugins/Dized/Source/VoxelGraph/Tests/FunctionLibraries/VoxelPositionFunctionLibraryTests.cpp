/*
 * Checks how graph code reads query positions by four routes: direct calls on the library object,
 * the registered native implementations, an unlinked pin that the compiler feeds, and a small
 * graph run from position to curve. The fixture builds one environment, context and query, and the
 * library objects reach them through their Query pointer. A test therefore adds a position
 * parameter to Query before it calls the library; without one the call records a message and gives
 * zero positions. The two graph tests instead build a serialized graph, compile it to an evaluator
 * and compare its output with values known in advance.
 */
#include "FunctionLibraries/VoxelBasicFunctionLibrary.h"
#include "FunctionLibraries/VoxelPositionFunctionLibrary.h"
#include "FunctionLibraries/VoxelCurveFunctionLibrary.h"
#include "FunctionLibraries/VoxelMathFunctionLibrary.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "PinTypes/VoxelRuntimeCurve.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Nodes/VoxelDomainWarpNodes.h"
#include "Nodes/VoxelSpatialNodeTestGraph.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Runtime/VoxelRuntimeTestGraph.h"

#include <gtest/gtest.h>

using namespace VoxelRuntimeTest;

namespace
{
	// There is no rotation or scale, so going from local to world adds 100 to X and leaves Y and Z
	// alone. A mix-up of the two spaces shows as a difference of exactly 100 in X.
	const FTransform TestTransform(FQuat::Identity, FVector(100, 0, 0));

	// The buffer is sized first, because SetGeneric writes to an index that must already exist.
	// Each value goes through a typed pin value, so the X and Y components are split by the buffer
	// itself.
	FVoxelVector2DBuffer MakePositions2D(const TArray<FVector2D>& Values)
	{
		FVoxelVector2DBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.SetGeneric(Index, FVoxelRuntimePinValue::Make(Values[Index]));
		}
		return Buffer;
	}

	// A library whose calls read Query, in an environment translated by (100, 0, 0).
	struct FPositionLibraryFixture : ::testing::Test
	{
		// The order of these members matters, since C++ initialises them as declared: Context
		// needs Empty's environment and terminal graph, and Query is a reference obtained from
		// Context. Moving Context above Empty would read members that are not constructed yet.
		FEmptyEnvironment Empty{TestTransform};
		FVoxelGraphContext Context{*Empty.Environment, Empty.CompiledTerminalGraph, FVoxelDependencyCollector::Null};
		FVoxelGraphQuery& Query = Context.MakeQuery();
		UVoxelPositionFunctionLibrary* Library = NewObject<UVoxelPositionFunctionLibrary>();
		UVoxelBasicFunctionLibrary* Basic = NewObject<UVoxelBasicFunctionLibrary>();
		// Collects the messages raised while a test body runs, so that a test can demand either
		// silence or an exact number of reports.
		FVoxelMessageRecorder Recorder;

		FPositionLibraryFixture()
		{
			// Both objects keep a plain pointer to the query that Context made, so they must not
			// be called once the fixture is gone.
			Library->Query = &Query;
			Basic->Query = &Query;
		}
	};
}

TEST_F(FPositionLibraryFixture, ThreeDPositionsInBothSpacesAndPrecisionsShareTheQuerysBuffers)
{
	const FVoxelVectorBuffer Positions = MakePositions({FVector(1, 2, 3), FVector(-4, 5, 6)});
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(Positions);

	const FVoxelVectorBuffer Local = Library->GetPosition3D(EVoxelPositionSpace::LocalSpace, false);
	// Equal raw pointers prove that the local query hands out the parameter's own storage.
	// Comparing values alone would also pass for a copy.
	EXPECT_EQ(Local.X.GetRawData(), Positions.X.GetRawData());
	EXPECT_EQ(Local.GetGeneric(1).Get<FVector>(), FVector(-4, 5, 6));
	// The second position is (-4, 5, 6), and -4 + 100 gives the expected world X of 96.
	EXPECT_EQ(Library->GetPosition3D(EVoxelPositionSpace::WorldSpace, false).GetGeneric(1).Get<FVector>(), FVector(96, 5, 6));
	EXPECT_EQ(Library->GetPosition3D_Double(EVoxelPositionSpace::WorldSpace, false).GetGeneric(0).Get<FVoxelDoubleVector>(), FVoxelDoubleVector(101, 2, 3));

	// The 2D functions read X and Y of the 3D positions, shared.
	const FVoxelVector2DBuffer Local2D = Library->GetPosition2D(EVoxelPositionSpace::LocalSpace);
	EXPECT_EQ(Local2D.X.GetRawData(), Positions.X.GetRawData());
	EXPECT_EQ(Local2D.GetGeneric(0).Get<FVector2D>(), FVector2D(1, 2));
	// Again -4 + 100 = 96, now in double precision and with Z dropped.
	EXPECT_EQ(Library->GetPosition2D_Double(EVoxelPositionSpace::WorldSpace).GetGeneric(1).Get<FVoxelDoubleVector2D>(), FVoxelDoubleVector2D(96, 5));
	EXPECT_TRUE(Recorder.Messages.IsEmpty());
}

TEST_F(FPositionLibraryFixture, ThreeDPositionsFallBackToTheTwoDOnesOnlyWhenAsked)
{
	const FVoxelVector2DBuffer Positions = MakePositions2D({FVector2D(1, 2), FVector2D(3, 4), FVector2D(5, 6)});
	Query.AddParameter<FVoxelGraphParameters::FPosition2D>().SetLocalFloat(Positions);

	// The second argument allows the fallback. Only 2D positions were added, so X and Y come
	// straight from that parameter and Z has to be filled in.
	const FVoxelVectorBuffer Fallback = Library->GetPosition3D(EVoxelPositionSpace::LocalSpace, true);
	EXPECT_EQ(Fallback.X.GetRawData(), Positions.X.GetRawData());
	EXPECT_EQ(Fallback.Y.GetRawData(), Positions.Y.GetRawData());
	EXPECT_EQ(Fallback.Num(), 3);
	// Z holds a single value while X and Y hold three. A component of size one serves every index,
	// which is why reading index 2 below still gives a Z of 0. This is an ASSERT because the later
	// reads rely on that shape.
	ASSERT_EQ(Fallback.Z.Num(), 1);
	EXPECT_EQ(Fallback.GetGeneric(2).Get<FVector>(), FVector(5, 6, 0));
	EXPECT_TRUE(Recorder.Messages.IsEmpty());

	// With the fallback refused, the call still returns a usable buffer: one zero vector, whatever
	// the number of 2D positions, plus one recorded message.
	const FVoxelVectorBuffer Refused = Library->GetPosition3D(EVoxelPositionSpace::LocalSpace, false);
	EXPECT_EQ(Refused.Num(), 1);
	EXPECT_EQ(Refused.GetGeneric(0).Get<FVector>(), FVector::ZeroVector);
	ASSERT_EQ(Recorder.Messages.Num(), 1);
	// Only the end of the message is compared, so whatever is put before the colon may change
	// freely.
	EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT(": Cannot query 3D positions here, use GetPosition2D"))) << TCHAR_TO_UTF8(*Recorder.Messages[0]);
}

TEST_F(FPositionLibraryFixture, AQueryWithoutPositionsReportsAndGivesTheOrigin)
{
	EXPECT_EQ(Library->GetPosition2D(EVoxelPositionSpace::WorldSpace).GetGeneric(0).Get<FVector2D>(), FVector2D::ZeroVector);
	// Allowing the fallback changes nothing when there are no 2D positions either. The two calls,
	// one 2D and one 3D, leave one message each, hence the count of two below.
	EXPECT_EQ(Library->GetPosition3D_Double(EVoxelPositionSpace::LocalSpace, true).Num(), 1);
	ASSERT_EQ(Recorder.Messages.Num(), 2);
	for (const FString& Message : Recorder.Messages)
	{
		EXPECT_TRUE(Message.EndsWith(TEXT(": Cannot query positions here"))) << TCHAR_TO_UTF8(*Message);
	}
}

TEST_F(FPositionLibraryFixture, TheBasicLibraryReadsTheQuerysEnvironment)
{
	EXPECT_TRUE(Basic->GetLocalToWorldTransform().Equals(TestTransform));
	EXPECT_FALSE(Basic->IsPreviewScene());
	// Without a query there is no environment to ask, and the transform must come back as identity
	// instead of the call failing.
	Basic->Query = nullptr;
	EXPECT_TRUE(Basic->GetLocalToWorldTransform().Equals(FTransform::Identity));
}

// The native implementations graphs call give what the reflected functions give.
TEST_F(FPositionLibraryFixture, TheNativePathAgreesWithTheReflectedOne)
{
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions({FVector(1, 2, 3), FVector(-4, 5, 6)}));
	// Calls a function the way a graph does, with an array of pointers to pin values: the inputs
	// in declared order, then the output record. The result is whatever the implementation wrote
	// into that last record.
	const auto CallNative = [&](const TCHAR* Name, const EVoxelPositionSpace Space) -> FVoxelRuntimePinValue
	{
		const UFunction* Function = UVoxelPositionFunctionLibrary::StaticClass()->FindFunctionByName(Name);
		check(Function);
		const FVoxelNativeFunction Implementation = FVoxelNativeFunctionRegistration::FindImplementation(Function);
		check(Implementation);
		TArray<FVoxelRuntimePinValue> Records;
		Records.Add(FVoxelRuntimePinValue::Make(Space));
		// NumParms counts the return value too. The 3D functions have the space, the fallback flag
		// and the return value, which makes 3, while the 2D ones have no flag and stop at 2.
		if (Function->NumParms == 3)
		{
			Records.Add(FVoxelRuntimePinValue::Make(false));
		}
		Records.Add(FVoxelFunctionCallArguments::MakeOutput(FVoxelPinType::MakeFromFunctionProperty(*Function->GetReturnProperty())));
		// Pointers are taken only once Records is complete, because a further Add could move the
		// array's storage and leave them dangling.
		TArray<FVoxelRuntimePinValue*> Pointers;
		for (FVoxelRuntimePinValue& Record : Records)
		{
			Pointers.Add(&Record);
		}
		Implementation(FVoxelFunctionCallContext(nullptr, &Query), Pointers.GetData(), Pointers.Num());
		return Records.Last();
	};
	for (const EVoxelPositionSpace Space : {EVoxelPositionSpace::LocalSpace, EVoxelPositionSpace::WorldSpace})
	{
		EXPECT_TRUE(CallNative(TEXT("GetPosition3D"), Space).GetBuffer()->Identical(Library->GetPosition3D(Space, false)));
		EXPECT_TRUE(CallNative(TEXT("GetPosition3D_Double"), Space).GetBuffer()->Identical(Library->GetPosition3D_Double(Space, false)));
		EXPECT_TRUE(CallNative(TEXT("GetPosition2D"), Space).GetBuffer()->Identical(Library->GetPosition2D(Space)));
		EXPECT_TRUE(CallNative(TEXT("GetPosition2D_Double"), Space).GetBuffer()->Identical(Library->GetPosition2D_Double(Space)));
	}
	// Guards the comparisons above: world and local X differ by 100 here, so Identical has to say
	// no. If it always agreed, the loop would prove nothing.
	EXPECT_FALSE(CallNative(TEXT("GetPosition3D"), EVoxelPositionSpace::WorldSpace).GetBuffer()->Identical(Library->GetPosition3D(EVoxelPositionSpace::LocalSpace, false)));
	EXPECT_TRUE(Recorder.Messages.IsEmpty());
}

// A warp of zero amplitude whose Position pin is left unlinked: the compiler feeds it from
// GetPosition3D, which gives the query's positions.
TEST(VoxelPositionFunctionLibraryTest, AnUnlinkedPositionPinReadsTheQuerysPositions)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelSpatialTestNode_VectorOutput>("Output");
	Builder.AddNode<FVoxelNode_DomainWarp3D>("Warp");
	Builder.Link("Warp", "Value", "Output", "Value");
	Builder.Input("Warp", "FeatureScale").DefaultValue = FVoxelPinValue::Make(10.f);
	const FVoxelNodeEvaluator Evaluator = VoxelSpatialNodeTest::MakeEvaluator<FVoxelSpatialTestNode_VectorOutput>(Builder);
	ASSERT_TRUE(Evaluator.IsValid());

	FVoxelMessageRecorder Recorder;
	const TArray<FVector> Positions = {FVector(1, 2, 3), FVector(-7, 0.5, 40)};
	// With no amplitude the warp moves nothing, so its output must equal the input exactly. Had
	// the pin kept a constant default, both results would be the same point.
	EXPECT_EQ(VoxelSpatialNodeTest::ToArrayOf<FVector>(VoxelSpatialNodeTest::Evaluate<FVoxelSpatialTestNode_VectorOutput>(Evaluator, Positions)), Positions);
	EXPECT_TRUE(Recorder.Messages.IsEmpty());
}

namespace
{
	// A library-call node of Class's FunctionName in Builder, with the pins the function gives it.
	FVoxelSerializedNode& AddFunctionNode(FVoxelSerializedGraphBuilder& Builder, const FName Name, const UClass* Class, const FName FunctionName)
	{
		UFunction* Function = FVoxelNode_UFunction::FindLibraryFunction(Class, FunctionName);
		check(Function);
		const TSharedRef<FVoxelNode_UFunction> VoxelNode = FVoxelNode_UFunction::Make(Function);
		// The node lives in the graph's map, so use the returned reference before adding another
		// node, which may move the entries.
		FVoxelSerializedNode& Node = Builder.Graph.NodeNameToNode.Add(Name);
		Node.VoxelNode = FVoxelInstancedStruct::Make(*VoxelNode);
		Node.StructName = FName(FVoxelNode_UFunction::StaticStruct()->GetName());
		Node.EdGraphNodeName = Name;
		Node.EdGraphNodeTitle = Name;
		// The serialized pins are copied from the node instance, so their names, types and
		// directions match the function's signature. Link and Input can then address them by name.
		for (const auto& It : Node.VoxelNode.Get<FVoxelNode>().GetNameToPin())
		{
			FVoxelSerializedGraphBuilder::AddPin(Node, It.Value->Name, It.Value->Type, It.Value->bIsInput);
		}
		return Node;
	}
}

// Output <- SampleCurve(Z of BreakVector(GetPosition3D), an inline curve (0, 0)-(1, 1), fast).
TEST(VoxelPositionFunctionLibraryTest, ACurveOfTheHeightEvaluatesEndToEnd)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	AddFunctionNode(Builder, "Position", UVoxelPositionFunctionLibrary::StaticClass(), TEXT("GetPosition3D"));
	AddFunctionNode(Builder, "Break", UVoxelMathFunctionLibrary::StaticClass(), TEXT("BreakVector"));
	AddFunctionNode(Builder, "Sample", UVoxelCurveFunctionLibrary::StaticClass(), TEXT("SampleCurve"));
	Builder.Link("Position", "ReturnValue", "Break", "Value");
	Builder.Link("Break", "Z", "Sample", "Value");
	Builder.Link("Sample", "ReturnValue", "Output", "Value");

	FVoxelCurve Curve;
	Curve.Curve.Keys.SetNum(2);
	// The keys are (0, 0) and (1, 1) with linear interpolation, so between them the curve returns
	// its input unchanged.
	for (int32 Index = 0; Index < 2; Index++)
	{
		Curve.Curve.Keys[Index].Time = float(Index);
		Curve.Curve.Keys[Index].Value = float(Index);
		Curve.Curve.Keys[Index].InterpMode = ERichCurveInterpMode::RCIM_Linear;
	}
	// Constant extrapolation holds the end values outside the keys. Of the heights used below, -5
	// gives 0, 0.25 gives 0.25 and 2 gives 1.
	Curve.Curve.PreInfinityExtrap = ERichCurveExtrapolation::RCCE_Constant;
	Curve.Curve.PostInfinityExtrap = ERichCurveExtrapolation::RCCE_Constant;
	Builder.Input("Sample", "Curve").DefaultValue = FVoxelPinValue::Make(Curve);
	Builder.Input("Sample", "bFastCurve").DefaultValue = FVoxelPinValue::Make(true);

	TArray<FString> CompileMessages;
	const FVoxelNodeEvaluator Evaluator = VoxelSpatialNodeTest::MakeEvaluator<FVoxelRuntimeTestNode_Output>(Builder, &CompileMessages);
	ASSERT_TRUE(Evaluator.IsValid()) << (CompileMessages.IsEmpty() ? "" : TCHAR_TO_UTF8(*CompileMessages[0]));

	FVoxelDependencyCollector Collector(TEXT("EndToEnd"));
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(Collector);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions({FVector(0, 0, -5), FVector(3, 1, 0.25), FVector(-2, 8, 2)}));
	// Created after compilation, so it holds only what evaluation reports; compile errors were
	// gathered separately in CompileMessages.
	FVoxelMessageRecorder Recorder;
	EXPECT_EQ(ToArray(Evaluator.GetNode<FVoxelRuntimeTestNode_Output>().ValuePin.GetSynchronous(Query)), TArray<float>({0.f, 0.25f, 1.f}));
	EXPECT_TRUE(Recorder.Messages.IsEmpty()) << (Recorder.Messages.IsEmpty() ? "" : TCHAR_TO_UTF8(*Recorder.Messages[0]));
	EXPECT_EQ(Collector.NumDependencies(), 1);
}
