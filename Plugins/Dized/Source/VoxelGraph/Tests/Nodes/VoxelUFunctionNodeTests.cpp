/*
 * Tests the node that calls a reflected function: the pins it derives from the parameters, how
 * uniform and buffer values are adapted to them, what a function without a native implementation
 * gives, and how a lost function is found again after loading. Static registrations tie two native
 * bodies to library functions before the tests run. FFunctionGraph wires one function node between
 * a source and an output and compiles it on construction; each Evaluate then runs a new query and
 * can also copy out what the function node itself stored.
 */
#include "Nodes/VoxelCallNodeTestGraphs.h"
#include "Nodes/VoxelCallNodeTestTypes.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelGraphQuery.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

using namespace VoxelCallNodeTest;

namespace
{
	FVoxelFloatBuffer ScaleBody(const FVoxelFunctionCallBase&, const FVoxelFloatBuffer& A, const int32 B)
	{
		FVoxelFloatBuffer Result;
		Result.Allocate(A.Num());
		for (int32 Index = 0; Index < A.Num(); Index++)
		{
			Result.Edit(Index) = A[Index] * float(B);
		}
		return Result;
	}

	// Returns the input twice in a row, {1, 2} giving {1, 2, 1, 2}, so that even one element
	// yields a result too long for a uniform pin. For an empty input the loop does not run, so the
	// modulo never divides by zero.
	FVoxelFloatBuffer RepeatBody(const FVoxelFunctionCallBase&, const FVoxelFloatBuffer& A)
	{
		FVoxelFloatBuffer Result;
		Result.Allocate(2 * A.Num());
		for (int32 Index = 0; Index < Result.Num(); Index++)
		{
			Result.Edit(Index) = A[Index % A.Num()];
		}
		return Result;
	}

	// The class is passed as its getter function, so this statement does not itself ask for the
	// class during static initialization.
	const FVoxelNativeFunctionRegistration GScaleRegistration(&UVoxelCallNodeTestLibrary::StaticClass, TEXT("Scale"), &FVoxelFunctionCallArguments::CallBody<&ScaleBody>);
	const FVoxelNativeFunctionRegistration GRepeatRegistration(&UVoxelCallNodeTestLibrary::StaticClass, TEXT("Repeat"), &FVoxelFunctionCallArguments::CallBody<&RepeatBody>);

	UFunction* GetFunction(const TCHAR* Name)
	{
		UFunction* Function = UVoxelCallNodeTestLibrary::StaticClass()->FindFunctionByName(Name);
		// A misspelt name stops here instead of handing a null function to the node.
		check(Function);
		return Function;
	}

	// Output <- ToBuffer <- Function(A, B) with A fed by a uniform constant or by Z, its pins
	// uniform or buffers accordingly; B typed on the pin.
	struct FFunctionGraph
	{
		UVoxelGraph* Graph = NewObject<UVoxelGraph>(GetTransientPackage());
		TSharedPtr<FVoxelGraphEnvironment> Environment;
		FVoxelNodeEvaluator Evaluator;

		FFunctionGraph(const TCHAR* FunctionName, const bool bUniform, const float A, const int32 B = 0)
		{
			FVoxelSerializedGraphBuilder Builder;
			FVoxelSerializedNode& Node = Builder.Graph.NodeNameToNode.Add("Function");
			Node.VoxelNode.InitializeAs(FVoxelNode_UFunction::StaticStruct(), &*FVoxelNode_UFunction::Make(GetFunction(FunctionName)));
			Node.StructName = FName(FVoxelNode_UFunction::StaticStruct()->GetName());
			Node.EdGraphNodeName = Node.EdGraphNodeTitle = "Function";
			// The type put on this pin decides whether the function's buffer parameter receives a
			// real buffer or a uniform that has to be adapted.
			Promote(Node, TEXT("A"), bUniform ? FVoxelPinType::Make<float>() : FloatBuffer);
			// Repeat has no second parameter, so its graphs ignore the B argument.
			if (Node.InputPins.Contains("B"))
			{
				Node.InputPins["B"].DefaultValue = FVoxelPinValue::Make(B);
			}
			// A is used only in the uniform case; with buffers the values come from the Zs given
			// to Evaluate.
			if (bUniform)
			{
				Builder.AddNode<FVoxelRuntimeTestNode_Constant>("Constant");
				Builder.Input("Constant", "A").DefaultValue = FVoxelPinValue::Make(A);
				Builder.Link("Constant", "Value", "Function", "A");
			}
			else
			{
				Builder.AddNode<FVoxelCallNodeTestNode_PositionZ>("Z");
				Builder.Link("Z", "Z", "Function", "A");
			}
			Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
			Builder.Link("Function", "ReturnValue", "Output", "Value");
			// The graph must hold the built nodes before the environment and the evaluator are
			// made from it.
			SetGraph(Graph->GetMainTerminalGraph(), Builder);
			Environment = MakeEnvironment(*Graph);
			Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), Environment.ToSharedRef());
			check(Evaluator.IsValid());
		}

		// The output over Zs, and what the function node stored.
		TArray<float> Evaluate(const TArray<float>& Zs, FVoxelRuntimePinValue* OutStored = nullptr) const
		{
			const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			FVoxelGraphQuery& Query = Context->MakeQuery();
			TArray<FVector> Positions;
			for (const float Z : Zs)
			{
				Positions.Add(FVector(0, 0, Z));
			}
			Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions(Positions));
			// Reading the output pin is what runs the function node, so its value slot can be read
			// only after this line.
			const TArray<float> Result = ToArray(Evaluator.GetNode<FVoxelRuntimeTestNode_Output>().ValuePin.GetSynchronous(Query));
			for (const TSharedPtr<FVoxelNode>& Node : Evaluator.CompiledTerminalGraph->Nodes)
			{
				const FVoxelNode_UFunction* Function = Node->GetStruct() == FVoxelNode_UFunction::StaticStruct() ? static_cast<const FVoxelNode_UFunction*>(Node.Get()) : nullptr;
				// The conversion to a buffer before the output may be a function node as well.
				// Checking the class that owns the function singles out the node under test.
				if (OutStored && Function && Function->GetFunction()->GetOuter() == UVoxelCallNodeTestLibrary::StaticClass())
				{
					*OutStored = Query.Values[Function->GetOutputPinRefs()[0]->ValueSlotIndex];
				}
			}
			return Result;
		}
	};
}

FVoxelFloatBuffer UVoxelCallNodeTestLibrary::Scale(const FVoxelFloatBuffer& A, const int32 B) const
{
	return ScaleBody(*this, A, B);
}

FVoxelFloatBuffer UVoxelCallNodeTestLibrary::Repeat(const FVoxelFloatBuffer& A) const
{
	return RepeatBody(*this, A);
}

FVoxelFloatBuffer UVoxelCallNodeTestLibrary::Unimplemented(const FVoxelFloatBuffer& A, const int32 B) const
{
	// The method itself works, but no registration names it. The zeros expected in its test
	// therefore show that the node does not fall back to calling this method.
	return ScaleBody(*this, A, B);
}

float UVoxelCallNodeTestLibrary::Tagged(const FVoxelFloatBuffer& Position, const int32 Hidden) const
{
	return 0.f;
}

TEST(VoxelUFunctionNode, PinsComeFromTheParameters)
{
	const TSharedRef<FVoxelNode_UFunction> Node = FVoxelNode_UFunction::Make(GetFunction(TEXT("Scale")));
	const TArray<FName> Names = {TEXT("A"), TEXT("B"), TEXT("ReturnValue")};
	EXPECT_EQ(Node->GetDeclaredPinNames(), Names);
	const FVoxelPin& A = Node->GetPin(TEXT("A"));
	const FVoxelPin& B = Node->GetPin(TEXT("B"));
	const FVoxelPin& ReturnValue = Node->GetPin(TEXT("ReturnValue"));
	EXPECT_TRUE(A.bIsInput && A.IsPromotable());
	EXPECT_EQ(A.Type, FloatBuffer);
	// The parameter's buffer type is only the starting type; the wildcard base is what lets the
	// pin be promoted to a uniform. B is a plain int32 and stays fixed.
	EXPECT_EQ(A.BaseType, FVoxelPinType::MakeWildcard());
	EXPECT_TRUE(B.bIsInput);
	EXPECT_FALSE(B.IsPromotable());
	EXPECT_EQ(B.Type, FVoxelPinType::Make<int32>());
	EXPECT_FALSE(ReturnValue.bIsInput);
	EXPECT_TRUE(ReturnValue.IsPromotable());

	// Metadata keys become flags, kept with the node for every parameter.
	const TSharedRef<FVoxelNode_UFunction> Tagged = FVoxelNode_UFunction::Make(GetFunction(TEXT("Tagged")));
	EXPECT_EQ(uint32(Tagged->GetPin(TEXT("Position")).Metadata), 20u);
	EXPECT_EQ(Tagged->GetPin(TEXT("Hidden")).Metadata, EVoxelPinMetadataFlags::HidePin);
	EXPECT_EQ(Tagged->GetPin(TEXT("ReturnValue")).Metadata, EVoxelPinMetadataFlags::None);
	// DisplayLast orders the pin after the others.
	const TArray<FName> TaggedNames = {TEXT("Hidden"), TEXT("ReturnValue"), TEXT("Position")};
	EXPECT_EQ(Tagged->GetDeclaredPinNames(), TaggedNames);
}

TEST(VoxelUFunctionNode, UniformPinsAdaptToBufferParameters)
{
	// A uniform 2.5 reaches Scale as a one-element buffer; the one-element result is stored
	// uniform.
	FVoxelRuntimePinValue Stored;
	const FFunctionGraph Scale(TEXT("Scale"), true, 2.5f, 3);
	// 2.5 * 3 = 7.5. The query has two positions, but a uniform input still gives one element.
	EXPECT_EQ(Scale.Evaluate({0.f, 1.f}, &Stored), TArray<float>({7.5f}));
	EXPECT_EQ(Stored.GetType(), FVoxelPinType::Make<float>());
	EXPECT_EQ(Stored.Get<float>(), 7.5f);

	// Two elements for a uniform pin: its default.
	const FFunctionGraph Repeat(TEXT("Repeat"), true, 2.5f);
	// Repeat turns the single 2.5 into two elements, which a uniform pin cannot hold, so the
	// result is 0 and not the first element.
	EXPECT_EQ(Repeat.Evaluate({0.f}, &Stored), TArray<float>({0.f}));
	EXPECT_EQ(Stored.GetType(), FVoxelPinType::Make<float>());

	// Buffer pins pass buffers through.
	const FFunctionGraph Buffers(TEXT("Scale"), false, 0.f, 2);
	// Here the function sees all three positions and doubles each Z; the result keeps its buffer
	// type.
	EXPECT_EQ(Buffers.Evaluate({1.f, -3.f, 4.f}, &Stored), TArray<float>({2.f, -6.f, 8.f}));
	EXPECT_EQ(Stored.GetType(), FloatBuffer);
}

TEST(VoxelUFunctionNode, AFunctionWithoutNativeImplementationGivesDefaults)
{
	// Guards the premise of the test: with an implementation registered, the expectations below
	// would mean nothing.
	ASSERT_EQ(FVoxelNativeFunctionRegistration::FindImplementation(GetFunction(TEXT("Unimplemented"))), nullptr);
	for (const bool bUniform : {true, false})
	{
		SCOPED_TRACE(bUniform);
		FVoxelRuntimePinValue Stored;
		const FFunctionGraph Graph(TEXT("Unimplemented"), bUniform, 2.f, 5);
		// Even with buffer pins and two positions, the default is a single zero, not one per
		// position.
		EXPECT_EQ(Graph.Evaluate({1.f, 2.f}, &Stored), TArray<float>({0.f}));
		EXPECT_EQ(Stored.GetType(), bUniform ? FVoxelPinType::Make<float>() : FloatBuffer);
	}
}

TEST(VoxelUFunctionNode, ALostFunctionIsFoundByPathThenByItsOldName)
{
	UFunction* Scale = GetFunction(TEXT("Scale"));
	const UScriptStruct* Struct = FVoxelNode_UFunction::StaticStruct();
	const auto Load = [&](const FString& Path, const FName Name)
	{
		// Starts from a node for Tagged, whose pins differ from those of Scale, so finding Scale's
		// pins afterwards proves that they were rebuilt. The fields are overwritten through
		// reflection to imitate a loaded node whose function pointer is null, and PostSerialize
		// then does the search.
		const TSharedRef<FVoxelNode_UFunction> Node = FVoxelNode_UFunction::Make(GetFunction(TEXT("Tagged")));
		*Struct->FindPropertyByName(TEXT("Function"))->ContainerPtrToValuePtr<TObjectPtr<UFunction>>(&*Node) = nullptr;
		*Struct->FindPropertyByName(TEXT("CachedPath"))->ContainerPtrToValuePtr<FString>(&*Node) = Path;
		*Struct->FindPropertyByName(TEXT("CachedName"))->ContainerPtrToValuePtr<FName>(&*Node) = Name;
		Node->PostSerialize();
		return Node;
	};

	// The name matches no function, so only the path can lead to Scale.
	const TSharedRef<FVoxelNode_UFunction> ByPath = Load(Scale->GetPathName(), TEXT("Unknown"));
	EXPECT_EQ(ByPath->GetFunction(), Scale);
	const TArray<FName> Names = {TEXT("A"), TEXT("B"), TEXT("ReturnValue")};
	EXPECT_EQ(ByPath->GetDeclaredPinNames(), Names);

	// The redirect goes into a global table and is not removed by this test, hence an old name
	// that no other test should use.
	GVoxelFunctionRedirects->AddRedirect({FName(TEXT("VoxelCallNodeTestOldScale")), Scale, nullptr});
	// A path that leads to no function, which leaves the redirected name as the only way to find
	// Scale.
	const FString GonePath = Scale->GetPathName().Replace(TEXT("Scale"), TEXT("Gone"));
	const TSharedRef<FVoxelNode_UFunction> ByName = Load(GonePath, TEXT("VoxelCallNodeTestOldScale"));
	EXPECT_EQ(ByName->GetFunction(), Scale);
	EXPECT_EQ(ByName->GetDeclaredPinNames(), Names);

	// Nothing to find: no function, and the pins it had stay.
	const TSharedRef<FVoxelNode_UFunction> Lost = Load(GonePath, TEXT("VoxelCallNodeTestNeverRedirected"));
	EXPECT_EQ(Lost->GetFunction(), nullptr);
	// These are the three pins of Tagged, left as they were so that the node keeps its shape
	// without a function.
	EXPECT_EQ(Lost->GetDeclaredPinNames().Num(), 3);
}
