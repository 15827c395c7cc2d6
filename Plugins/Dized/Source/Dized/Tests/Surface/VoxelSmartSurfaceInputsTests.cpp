// Smart surface resolution: passes, weights, failures, and the graph functions around it.

#include "Surface/VoxelSmartSurfaceInputs.h"
#include "Surface/VoxelSmartSurfaceFunctionLibrary.h"
#include "Surface/VoxelSmartSurfaceType.h"
#include "Surface/VoxelSmartSurfaceTypePreviewNode.h"
#include "Surface/VoxelOutputNode_OutputSurface.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "VoxelSurfaceTypeTestTypes.h"
#include "VoxelSmartSurfaceTestTypes.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelMathFunctionLibrary.h"
#include "FunctionLibraries/VoxelPositionFunctionLibrary.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Layers/VoxelLayers.h"
#include "Metadata/VoxelMetadata.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Query/VoxelQuery.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "UObject/Package.h"

// Counts the runs of CountedBlend's body. The tests read it as the number of graph evaluations,
// since a smart graph built by SetOutput holds one call of that function. Being static it outlives
// a test, so SetUp sets it back to 0.
int32 UVoxelSmartSurfaceTestLibrary::NumCalls = 0;

namespace
{
	// Returns Blend as it came for Num below 2, and otherwise Num copies of its first element. A
	// constant input thus stays a one-element result by default, while Num 2 gives a two-element
	// one, which lets a test choose a size that fits or does not fit the points.
	FVoxelSurfaceTypeBlendBuffer CountedBlendBody(const FVoxelFunctionCallBase&, const FVoxelSurfaceTypeBlendBuffer& Blend, const int32 Num)
	{
		UVoxelSmartSurfaceTestLibrary::NumCalls++;
		// The empty check also keeps Blend[0] below from reading past the end.
		if (Num < 2 || Blend.Num() == 0)
		{
			return Blend;
		}
		FVoxelSurfaceTypeBlendBuffer Result;
		Result.Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Result.Edit(Index) = Blend[0];
		}
		return Result;
	}

	// Gives one element more than it is handed, so 2 values in make 3 out, which fits neither a
	// constant nor the points the input was computed for.
	FVoxelFloatBuffer OneMoreBody(const FVoxelFunctionCallBase&, const FVoxelFloatBuffer& Like)
	{
		FVoxelFloatBuffer Result;
		Result.Allocate(Like.Num() + 1);
		for (int32 Index = 0; Index < Result.Num(); Index++)
		{
			Result.Edit(Index) = 1.f;
		}
		return Result;
	}

	// Both bodies are registered during static initialisation, so StaticClass is passed as a
	// function and not called here. The names have to match those the tests pass to
	// FindFunctionByName.
	const FVoxelNativeFunctionRegistration GOneMoreRegistration(&UVoxelSmartSurfaceTestLibrary::StaticClass, TEXT("OneMore"), &FVoxelFunctionCallArguments::CallBody<&OneMoreBody>);
	const FVoxelNativeFunctionRegistration GCountedBlendRegistration(&UVoxelSmartSurfaceTestLibrary::StaticClass, TEXT("CountedBlend"), &FVoxelFunctionCallArguments::CallBody<&CountedBlendBody>);

	// Builds a blend from type and weight pairs. Sorting by type makes the order of the list
	// irrelevant, so a result can be compared with an expected blend directly. Weights are 16-bit
	// shares of 65535: 32768 and 32767 stand for two halves.
	FVoxelSurfaceTypeBlend MakeBlend(std::initializer_list<TPair<FVoxelSurfaceType, uint16>> Layers)
	{
		FVoxelSurfaceTypeBlend Blend;
		for (const TPair<FVoxelSurfaceType, uint16>& Layer : Layers)
		{
			Blend.AddLayer(Layer.Key, Layer.Value);
		}
		Blend.SortByType();
		return Blend;
	}

	// The stored value of a blend or surface type pin set to one asset.
	FVoxelPinValue AssetValue(const FVoxelSerializedPin& Pin, UObject* Asset)
	{
		// A pin's default may be stored in another type than the one that flows through it, so the
		// value is made with the stored type before the asset is set.
		FVoxelPinValue Value(Pin.Type.GetPinDefaultValueType());
		Value.SetObject(Asset);
		return Value;
	}
}

FVoxelSurfaceTypeBlendBuffer UVoxelSmartSurfaceTestLibrary::CountedBlend(const FVoxelSurfaceTypeBlendBuffer& Blend, const int32 Num) const
{
	return CountedBlendBody(*this, Blend, Num);
}

FVoxelFloatBuffer UVoxelSmartSurfaceTestLibrary::OneMore(const FVoxelFloatBuffer& Like) const
{
	return OneMoreBody(*this, Like);
}

// Gives the tests an empty layer set, a surface type table and two plain types. The usual path is
// NewSmart, which builds a graph and compiles it into Table, then Resolve, which runs the blends
// against that table. T is the usual output of the smart graphs and A the plain layer beside them,
// so a T in a result shows that a smart layer was replaced.
class FVoxelSmartSurfaceTest : public FVoxelSurfaceTypeRegistryTest
{
protected:
	TSharedPtr<FVoxelLayers> Layers;
	TSharedPtr<FVoxelSurfaceTypeTable> Table;
	UVoxelSurfaceTypeAsset* A = nullptr;
	UVoxelSurfaceTypeAsset* T = nullptr;
	FVoxelSurfaceType TypeA;
	FVoxelSurfaceType TypeT;

	void SetUp() override
	{
		FVoxelSurfaceTypeRegistryTest::SetUp();
		UVoxelSmartSurfaceTestLibrary::NumCalls = 0;
		Layers = FVoxelLayers::Empty();
		Table = MakeShared<FVoxelSurfaceTypeTable>();
		A = New(TEXT("A"));
		T = New(TEXT("T"));
		TypeA = FVoxelSurfaceType(A);
		TypeT = FVoxelSurfaceType(T);
	}

	// A smart type whose graph outputs Output (a surface type asset at full weight) through the
	// counting function, repeated NumRepeat times when that is above 1; compiled into the table
	// unless told otherwise.
	UVoxelSmartSurfaceType* NewSmart(const TCHAR* Name, UObject* Output, const int32 NumRepeat = 0, const bool bCompile = true)
	{
		UVoxelSmartSurfaceType* Smart = New<UVoxelSmartSurfaceType>(Name);
		// The graph has to be in place before Compile, which creates the evaluator from it. With
		// bCompile false the type exists but the table holds no entry for it.
		SetOutput(*Smart, Output, NumRepeat);
		if (bCompile)
		{
			Compile(*Smart);
		}
		return Smart;
	}

	// Gives Smart a fresh graph of two nodes: CountedBlend, with Output as its Blend and NumRepeat
	// as its Num, linked into the surface output. Being separate from NewSmart, it lets a type be
	// made first and then be given itself as output. Call Compile afterwards, as the table entry
	// is built from the graph set here.
	void SetOutput(UVoxelSmartSurfaceType& Smart, UObject* Output, const int32 NumRepeat)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelOutputNode_OutputSurface>("Output");
		UFunction* Function = UVoxelSmartSurfaceTestLibrary::StaticClass()->FindFunctionByName(TEXT("CountedBlend"));
		AddCall(Builder, "Counted", *Function);
		Builder.Input("Counted", "Blend").DefaultValue = AssetValue(Builder.Input("Counted", "Blend"), Output);
		Builder.Input("Counted", "Num").DefaultValue = FVoxelPinValue::Make(NumRepeat);
		Builder.Link("Counted", "ReturnValue", "Output", "SurfaceType");

		UVoxelSmartSurfaceTypeGraph* Graph = NewObject<UVoxelSmartSurfaceTypeGraph>(GetTransientPackage());
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		Smart.Graph = Graph;
	}

	// Adds a node that calls Function. The node's pins follow from the function, so StorePins runs
	// after the node has been filled in. The reference returned points into the graph's node map
	// and should not be kept across another AddCall, which may move the entries.
	static FVoxelSerializedNode& AddCall(FVoxelSerializedGraphBuilder& Builder, const FName Name, UFunction& Function)
	{
		FVoxelSerializedNode& Node = Builder.Graph.NodeNameToNode.Add(Name);
		Node.VoxelNode.InitializeAs(FVoxelNode_UFunction::StaticStruct(), &*FVoxelNode_UFunction::Make(&Function));
		Node.StructName = FName(FVoxelNode_UFunction::StaticStruct()->GetName());
		Node.EdGraphNodeName = Node.EdGraphNodeTitle = Name;
		FVoxelSerializedGraphBuilder::StorePins(Node);
		return Node;
	}

	// What the surface type table holds for a smart type once compiled.
	void Compile(UVoxelSmartSurfaceType& Smart)
	{
		const TSharedRef<FVoxelSmartSurfaceTypeData> Data = MakeShared<FVoxelSmartSurfaceTypeData>();
		Data->Name = Smart.GetFName();
		Data->Dependency = Smart.GetDependency();
		Data->Evaluator = Smart.CreateEvaluator(FVoxelDependencyCollector::Null);
		// A fatal assertion leaves Compile but not the test that called it; the table then has no
		// entry for the type.
		ASSERT_TRUE(Data->Evaluator.IsValid());
		Table->SmartSurfaceTypeToData.Add(FVoxelSurfaceType(&Smart), Data);
	}

	// Resolves Blends in place, one point per blend, at X of 0, 100, 200 and so on. A caller that
	// needs the input afterwards has to keep a copy. By default the dependencies met on the way go
	// to the null collector.
	void Resolve(TArray<FVoxelSurfaceTypeBlend>& Blends, FVoxelDependencyCollector& Collector = FVoxelDependencyCollector::Null)
	{
		FVoxelDoubleVectorBuffer Positions;
		Positions.Allocate(Blends.Num());
		for (int32 Index = 0; Index < Blends.Num(); Index++)
		{
			Positions.X.Edit(Index) = 100.0 * Index;
			Positions.Y.Edit(Index) = 0.0;
			Positions.Z.Edit(Index) = 0.0;
		}
		FVoxelVectorBuffer Normals;
		// A single normal, pointing up, serves as a constant for however many points there are.
		Normals.Allocate(1);
		Normals.X.Edit(0) = 0.f;
		Normals.Y.Edit(0) = 0.f;
		Normals.Z.Edit(0) = 1.f;
		FVoxelSmartSurfaceInputs(0, FVoxelWeakStackLayer(), Layers.Get(), Table.Get(), &Collector, Positions, Normals, Blends.GetData(), Blends.Num()).Resolve();
	}

	// Adds up in 32 bits, as a 16-bit sum would wrap and hide an excess: 65535 + 1 would come out
	// as 0.
	static int32 SumOfWeights(const FVoxelSurfaceTypeBlend& Blend)
	{
		int32 Sum = 0;
		for (const FVoxelSurfaceTypeBlendLayer& Layer : Blend.GetLayers())
		{
			Sum += Layer.Weight;
		}
		return Sum;
	}
};

// S is compiled but no blend holds it: a smart type being in the table must not be enough to run
// its graph.
TEST_F(FVoxelSmartSurfaceTest, BlendsWithoutSmartLayersAreLeftAloneAndNoGraphRuns)
{
	(void)NewSmart(TEXT("S"), T);
	const TArray<FVoxelSurfaceTypeBlend> Original = {
		MakeBlend({{TypeA, 65535}}),
		MakeBlend({{TypeA, 40000}, {TypeT, 25535}}),
		FVoxelSurfaceTypeBlend(),
	};
	TArray<FVoxelSurfaceTypeBlend> Blends = Original;
	Resolve(Blends);
	EXPECT_EQ(Blends, Original);
	EXPECT_EQ(UVoxelSmartSurfaceTestLibrary::NumCalls, 0);
}

// {S 50%, A 50%} with S giving T: {T 50%, A 50%}, for every point from one evaluation of S's
// constant result, whose dependency the caller records.
TEST_F(FVoxelSmartSurfaceTest, ASmartLayerBecomesWhatItsGraphOutputs)
{
	UVoxelSmartSurfaceType* S = NewSmart(TEXT("S"), T);
	const FVoxelSurfaceType TypeS(S);
	ASSERT_TRUE(TypeS.IsSmart());

	// Blends 0, 2 and 3 hold S at different weights and blend 1 does not, so the one result of S
	// has to be scaled for each blend that uses it.
	TArray<FVoxelSurfaceTypeBlend> Blends = {
		MakeBlend({{TypeS, 32768}, {TypeA, 32767}}),
		MakeBlend({{TypeA, 65535}}),
		MakeBlend({{TypeS, 65535}}),
		MakeBlend({{TypeS, 16384}, {TypeA, 49151}}),
	};
	FVoxelDependencyCollector Collector(FName(TEXT("SmartSurfaceTest")));
	Resolve(Blends, Collector);

	EXPECT_EQ(UVoxelSmartSurfaceTestLibrary::NumCalls, 1);
	// Pairs of the weights of T and A. S's share passes to T: 16384 of S beside 49151 of A gives T
	// 16384 and A 49151.
	const TPair<int32, int32> Expected[] = {{32768, 32767}, {0, 65535}, {65535, 0}, {16384, 49151}};
	for (int32 Index = 0; Index < Blends.Num(); Index++)
	{
		const FVoxelSurfaceTypeBlend& Blend = Blends[Index];
		// The sum has to be exact, while the single weights may be off by one from rounding.
		EXPECT_EQ(SumOfWeights(Blend), 65535) << Index;
		int32 WeightT = 0;
		int32 WeightA = 0;
		for (const FVoxelSurfaceTypeBlendLayer& Layer : Blend.GetLayers())
		{
			EXPECT_FALSE(Layer.Type.IsSmart()) << Index;
			(Layer.Type == TypeT ? WeightT : WeightA) += Layer.Weight;
		}
		EXPECT_NEAR(WeightT, Expected[Index].Key, 1) << Index;
		EXPECT_NEAR(WeightA, Expected[Index].Value, 1) << Index;
	}
	// The tracker is finalised before S is invalidated, so it learns of the change through the
	// dependency that Resolve recorded. Compile used the null collector and contributes nothing
	// here.
	const TSharedRef<FVoxelDependencyTracker> Tracker = Collector.Finalize(nullptr, {});
	S->GetDependency()->Invalidate();
	EXPECT_TRUE(Tracker->IsInvalidated());
}

// More smart types than a pass keeps inline, in runs and alternating, some blends holding two:
// each smart layer takes its own type's result.
TEST_F(FVoxelSmartSurfaceTest, ManySmartTypesInOnePassEachTakeTheirOwnResult)
{
	constexpr int32 NumTypes = 6;
	FVoxelSurfaceType Smart[NumTypes];
	FVoxelSurfaceType Plain[NumTypes];
	for (int32 Index = 0; Index < NumTypes; Index++)
	{
		UVoxelSurfaceTypeAsset* Output = New(*FString::Printf(TEXT("P%d"), Index));
		Plain[Index] = FVoxelSurfaceType(Output);
		// Each smart type outputs a plain type of its own, S0 giving P0 and so on, so a result
		// handed to the wrong type shows up.
		Smart[Index] = FVoxelSurfaceType(NewSmart(*FString::Printf(TEXT("S%d"), Index), Output));
	}
	// Which smart types each blend holds, beside A.
	const TArray<TArray<int32>> Cases = {{0}, {0}, {1}, {0}, {2}, {3}, {4}, {5}, {5}, {1, 4}, {}, {0, 5}, {3}, {2, 3}, {0}};
	TArray<FVoxelSurfaceTypeBlend> Blends;
	for (const TArray<int32>& Case : Cases)
	{
		FVoxelSurfaceTypeBlend Blend;
		// Equal weights of 20000 stay within 16 bits even for A and two smart types, 60000 in all.
		// The totals are not 65535, and what is checked afterwards is the types and not the
		// weights.
		Blend.AddLayer(TypeA, 20000);
		for (const int32 Type : Case)
		{
			Blend.AddLayer(Smart[Type], 20000);
		}
		Blend.SortByType();
		Blends.Add(Blend);
	}
	Resolve(Blends);

	EXPECT_EQ(UVoxelSmartSurfaceTestLibrary::NumCalls, NumTypes) << "one evaluation per type";
	for (int32 Index = 0; Index < Cases.Num(); Index++)
	{
		// The case {1, 4} expects A, P1 and P4; the empty case expects A alone.
		TArray<FVoxelSurfaceType> Expected = {TypeA};
		for (const int32 Type : Cases[Index])
		{
			Expected.Add(Plain[Type]);
		}
		ASSERT_EQ(Blends[Index].Num(), Expected.Num()) << Index;
		for (const FVoxelSurfaceTypeBlendLayer& Layer : Blends[Index].GetLayers())
		{
			EXPECT_TRUE(Expected.Contains(Layer.Type)) << Index;
		}
	}
}

TEST_F(FVoxelSmartSurfaceTest, ANestedSmartTypeResolvesInTheNextPass)
{
	// Inner comes first because Outer's graph holds it as an asset value. What Outer outputs is
	// therefore still smart after one pass, which is what forces the second.
	UVoxelSmartSurfaceType* Inner = NewSmart(TEXT("Inner"), T);
	UVoxelSmartSurfaceType* Outer = NewSmart(TEXT("Outer"), Inner);
	TArray<FVoxelSurfaceTypeBlend> Blends = {
		MakeBlend({{FVoxelSurfaceType(Outer), 32768}, {TypeA, 32767}}),
		MakeBlend({{FVoxelSurfaceType(Inner), 65535}}),
	};
	Resolve(Blends);

	// Pass 1 evaluates Outer and Inner once each, pass 2 Inner for the first blend.
	EXPECT_EQ(UVoxelSmartSurfaceTestLibrary::NumCalls, 3);
	ASSERT_EQ(Blends[0].Num(), 2);
	EXPECT_EQ(SumOfWeights(Blends[0]), 65535);
	for (const FVoxelSurfaceTypeBlendLayer& Layer : Blends[0].GetLayers())
	{
		EXPECT_TRUE(Layer.Type == TypeA || Layer.Type == TypeT);
		// Half of 65535 is 32767.5, so a weight of 32767 or 32768 passes.
		EXPECT_NEAR(Layer.Weight, 32767.5, 1.0);
	}
	EXPECT_EQ(Blends[1], MakeBlend({{TypeT, 65535}}));
	EXPECT_EQ(CountMessages(TEXT("recursive")), 0);
}

// A smart type giving itself never ends: after exactly 64 passes the error is reported and every
// blend still holding it is emptied; the others keep their resolution.
TEST_F(FVoxelSmartSurfaceTest, ARecursiveSmartTypeStopsAfter64PassesAndEmptiesItsBlends)
{
	// NewSmart needs its output up front, which a type that outputs itself cannot give, so the
	// three steps are done by hand.
	UVoxelSmartSurfaceType* Self = New<UVoxelSmartSurfaceType>(TEXT("Self"));
	SetOutput(*Self, Self, 0);
	Compile(*Self);
	UVoxelSmartSurfaceType* S = NewSmart(TEXT("S"), T);

	TArray<FVoxelSurfaceTypeBlend> Blends = {
		MakeBlend({{FVoxelSurfaceType(Self), 32768}, {TypeA, 32767}}),
		MakeBlend({{FVoxelSurfaceType(S), 65535}}),
		MakeBlend({{TypeA, 65535}}),
	};
	Resolve(Blends);

	// One call of S's graph in pass 1, then one of Self's in each of the 64 passes.
	EXPECT_EQ(UVoxelSmartSurfaceTestLibrary::NumCalls, 64 + 1);
	EXPECT_EQ(CountMessages(TEXT("Failed to resolve smart surface types: smart surface types are likely recursive")), 1);
	// The whole blend goes, including the 32767 that belonged to A.
	EXPECT_TRUE(Blends[0].IsEmpty());
	EXPECT_EQ(Blends[1], MakeBlend({{TypeT, 65535}}));
	EXPECT_EQ(Blends[2], MakeBlend({{TypeA, 65535}}));
}

// A result of neither one element nor one per point counts as one empty blend: the type's layers
// vanish and the rest is renormalised. A type the table does not know, or could not compile,
// vanishes the same way; other types of the pass are unaffected.
TEST_F(FVoxelSmartSurfaceTest, WrongSizedOrMissingResultsEmptyThatTypesLayers)
{
	// Wrong returns two blends for the three points that hold it.
	UVoxelSmartSurfaceType* Wrong = NewSmart(TEXT("Wrong"), T, 2);
	UVoxelSmartSurfaceType* Unknown = NewSmart(TEXT("Unknown"), T, 0, false);
	UVoxelSmartSurfaceType* Uncompiled = NewSmart(TEXT("Uncompiled"), T, 0, false);
	// Known to the table but with null data, unlike Unknown, which has no entry at all.
	Table->SmartSurfaceTypeToData.Add(FVoxelSurfaceType(Uncompiled), nullptr);
	UVoxelSmartSurfaceType* Right = NewSmart(TEXT("Right"), T);

	for (UVoxelSmartSurfaceType* Failing : {Wrong, Unknown, Uncompiled})
	{
		const FVoxelSurfaceType Type(Failing);
		TArray<FVoxelSurfaceTypeBlend> Blends = {
			MakeBlend({{Type, 32768}, {TypeA, 32767}}),
			MakeBlend({{Type, 65535}}),
			MakeBlend({{Type, 30000}, {FVoxelSurfaceType(Right), 35535}}),
		};
		Resolve(Blends);
		// With the failing layer gone, A's 32767 is scaled up to the full 65535.
		EXPECT_EQ(Blends[0], MakeBlend({{TypeA, 65535}})) << TCHAR_TO_UTF8(*Failing->GetName());
		EXPECT_TRUE(Blends[1].IsEmpty()) << TCHAR_TO_UTF8(*Failing->GetName());
		// The failing type's 30000 is dropped, and Right's 35535, now T, is scaled up to fill the
		// blend.
		EXPECT_EQ(Blends[2], MakeBlend({{TypeT, 65535}})) << TCHAR_TO_UTF8(*Failing->GetName());
	}
}

// The right size from the same graph: one blend per point.
TEST_F(FVoxelSmartSurfaceTest, AResultOfOneBlendPerPointIsTakenPointByPoint)
{
	// The repeat of 2 fits here because two blends hold S, the first and the third: the points
	// that count are those holding the type, not the three passed in. With S in all three blends
	// the same result would have the wrong size, as Wrong has in the test above.
	UVoxelSmartSurfaceType* S = NewSmart(TEXT("S"), T, 2);
	TArray<FVoxelSurfaceTypeBlend> Blends = {
		MakeBlend({{FVoxelSurfaceType(S), 65535}}),
		MakeBlend({{TypeA, 65535}}),
		MakeBlend({{FVoxelSurfaceType(S), 32768}, {TypeA, 32767}}),
	};
	Resolve(Blends);
	EXPECT_EQ(Blends[0], MakeBlend({{TypeT, 65535}}));
	EXPECT_EQ(Blends[2].Num(), 2);
}

// Outside a smart surface evaluation the normal is up and the graph is told why; inside, the
// parameter's normals are returned as they are.
TEST_F(FVoxelSmartSurfaceTest, GetVertexNormalReadsTheSmartSurfaceParameter)
{
	// S is needed here just for a graph context to take a query from. The library function is
	// called directly and not from a graph, so its Query is set by hand.
	UVoxelSmartSurfaceType* S = NewSmart(TEXT("S"), T);
	const FVoxelNodeEvaluator Evaluator = S->CreateEvaluator(FVoxelDependencyCollector::Null);
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();

	UVoxelSmartSurfaceFunctionLibrary* Library = NewObject<UVoxelSmartSurfaceFunctionLibrary>(GetTransientPackage());
	Library->Query = &Query;
	const FVoxelVectorBuffer Up = Library->GetVertexNormal();
	ASSERT_EQ(Up.Num(), 1);
	EXPECT_EQ(FVector3f(Up.X[0], Up.Y[0], Up.Z[0]), FVector3f(0.f, 0.f, 1.f));
	EXPECT_EQ(CountMessages(TEXT(": No vertex data")), 1);

	FVoxelVectorBuffer Normals;
	Normals.Allocate(2);
	for (int32 Index = 0; Index < 2; Index++)
	{
		// Gives (1, 0, 0) and (1, 1, 0). The second is not of unit length, so reading back a Y of
		// 1 shows that nothing was normalised.
		Normals.X.Edit(Index) = 1.f;
		Normals.Y.Edit(Index) = float(Index);
		Normals.Z.Edit(Index) = 0.f;
	}
	Query.AddParameter<FVoxelGraphParameters::FSmartSurface>().Normal.Set(Normals);
	const FVoxelVectorBuffer Read = Library->GetVertexNormal();
	ASSERT_EQ(Read.Num(), 2);
	EXPECT_EQ(Read.Y[1], 1.f);
	// Still the one message from the first call: with the parameter present none is added.
	EXPECT_EQ(CountMessages(TEXT(": No vertex data")), 1);
}

// Without the layer query the blends come back unresolved; with it a constant input is expanded
// to the common size and resolved; sizes that do not fit give one empty blend.
TEST_F(FVoxelSmartSurfaceTest, ResolveSmartSurfacesNeedsTheLayerQuery)
{
	UVoxelSmartSurfaceType* S = NewSmart(TEXT("S"), T);
	const FVoxelNodeEvaluator Evaluator = S->CreateEvaluator(FVoxelDependencyCollector::Null);
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	UVoxelSmartSurfaceFunctionLibrary* Library = NewObject<UVoxelSmartSurfaceFunctionLibrary>(GetTransientPackage());
	Library->Query = &Query;

	FVoxelSurfaceTypeBlendBuffer Input;
	Input.Allocate(1);
	Input.Edit(0) = MakeBlend({{FVoxelSurfaceType(S), 32768}, {TypeA, 32767}});
	FVoxelDoubleVectorBuffer Positions;
	// Three positions against one blend and one normal: the common size is 3, and the one-element
	// inputs count as constants.
	Positions.Allocate(3);
	for (int32 Index = 0; Index < 3; Index++)
	{
		Positions.X.Edit(Index) = Positions.Y.Edit(Index) = Positions.Z.Edit(Index) = double(Index);
	}
	FVoxelVectorBuffer Normal;
	Normal.AllocateZeroed(1);

	const FVoxelSurfaceTypeBlendBuffer Unresolved = Library->ResolveSmartSurfaces(Input, Positions, Normal, 0, FVoxelWeakStackLayer());
	EXPECT_EQ(CountMessages(TEXT(": Cannot resolve smart surface types, no query")), 1);
	// One element, not three: without a query the input is returned without being expanded.
	ASSERT_EQ(Unresolved.Num(), 1);
	EXPECT_EQ(Unresolved[0], Input[0]);

	// The parameter is given the address of LayerQuery, so LayerQuery has to outlive the calls
	// below.
	const FVoxelQuery LayerQuery(0, *Layers, *Table, FVoxelDependencyCollector::Null);
	Query.AddParameter<FVoxelGraphParameters::FQuery>().Query = &LayerQuery;
	const FVoxelSurfaceTypeBlendBuffer Resolved = Library->ResolveSmartSurfaces(Input, Positions, Normal, 0, FVoxelWeakStackLayer());
	ASSERT_EQ(Resolved.Num(), 3);
	for (int32 Index = 0; Index < 3; Index++)
	{
		EXPECT_EQ(Resolved[Index].Num(), 2);
		for (const FVoxelSurfaceTypeBlendLayer& Layer : Resolved[Index].GetLayers())
		{
			EXPECT_FALSE(Layer.Type.IsSmart());
		}
	}
	// The input is not written.
	EXPECT_EQ(Input[0], MakeBlend({{FVoxelSurfaceType(S), 32768}, {TypeA, 32767}}));

	// Two normals are neither a constant nor one for each of the three positions, so no common
	// size exists.
	FVoxelVectorBuffer TwoNormals;
	TwoNormals.AllocateZeroed(2);
	const FVoxelSurfaceTypeBlendBuffer Mismatch = Library->ResolveSmartSurfaces(Input, Positions, TwoNormals, 0, FVoxelWeakStackLayer());
	EXPECT_EQ(CountMessages(TEXT("Inputs have different buffer sizes")), 1);
	ASSERT_EQ(Mismatch.Num(), 1);
	EXPECT_TRUE(Mismatch[0].IsEmpty());
}

TEST_F(FVoxelSmartSurfaceTest, SmartTypesRegisterUnderOddRawValuesAndRefreshInvalidatesThem)
{
	UVoxelSmartSurfaceType* S = NewSmart(TEXT("S"), T);
	const FVoxelSurfaceType Type(S);
	EXPECT_TRUE(Type.IsSmart());
	EXPECT_EQ(Type.GetRawValue() & 1, 1);

	// One dependency per asset, named after it, made on the first request and handed out after.
	const TSharedRef<FVoxelDependency> Dependency = S->GetDependency();
	EXPECT_EQ(Dependency->GetName(), S->GetName());
	EXPECT_EQ(S->GetDependency(), Dependency);
	// A second asset must get a dependency with its own name and id; a shared one would let a
	// change to one asset invalidate the users of both.
	UVoxelSmartSurfaceType* Other = NewSmart(TEXT("Other"), T);
	EXPECT_EQ(Other->GetDependency()->GetName(), Other->GetName());
	EXPECT_FALSE(Other->GetDependency()->GetId() == Dependency->GetId());

	// The refresh invalidates the very dependency handed out first.
	FVoxelDependencyCollector Collector(FName(TEXT("SmartSurfaceTest")));
	// The dependency is added by hand, so nothing has to be evaluated, and the check before the
	// refresh rules out a tracker that was invalidated from the start.
	Collector.AddDependency(*Dependency);
	const TSharedRef<FVoxelDependencyTracker> Tracker = Collector.Finalize(nullptr, {});
	EXPECT_FALSE(Tracker->IsInvalidated());
	RefreshSmartSurfaceTypes();
	EXPECT_TRUE(Tracker->IsInvalidated());

	// A smart type without a graph gives an evaluator that is not valid, which a caller has to
	// test before using it.
	EXPECT_FALSE(New<UVoxelSmartSurfaceType>(TEXT("NoGraph"))->CreateEvaluator(FVoxelDependencyCollector::Null).IsValid());
}

// The preview node's metadata pins, one per distinct channel, reach the preview parameter by
// channel, so that a terrain sampling node in the previewed graph reads them at its positions.
TEST_F(FVoxelSmartSurfaceTest, ThePreviewNodeHandsItsMetadataPinsToThePreview)
{
	UVoxelFloatMetadata* Wetness = New<UVoxelFloatMetadata>(TEXT("Wetness"));
	UVoxelFloatMetadata* Unlisted = New<UVoxelFloatMetadata>(TEXT("Unlisted"));

	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelOutputNode_OutputSurface>("Output");
	FVoxelSerializedNode& Node = Builder.AddNode<FVoxelPreviewDataNode_SmartSurfaceTypePreviewData>("Preview");
	FVoxelPreviewDataNode_SmartSurfaceTypePreviewData& Preview = Node.VoxelNode.Get<FVoxelPreviewDataNode_SmartSurfaceTypePreviewData>();
	// A null entry and a repeated one: of the three, one pin remains.
	Preview.MetadatasToQuery = {Wetness, nullptr, Wetness};
	// FixupMetadataPins creates the pin and StorePins then writes it to the serialized node, after
	// which Builder.Input can find it by the metadata's name. In another order the pin would be
	// missing there.
	Preview.FixupMetadataPins();
	ASSERT_EQ(Preview.MetadataPins.Num(), 1);
	EXPECT_TRUE(Preview.FindPin(TEXT("SurfaceType")) && Preview.FindPin(TEXT("Distance")) && Preview.FindPin(TEXT("NormalGranularity")));
	FVoxelSerializedGraphBuilder::StorePins(Node);
	Builder.Input("Preview", Wetness->GetFName()).DefaultValue = FVoxelPinValue::Make(0.25f);

	UVoxelSmartSurfaceTypeGraph* Graph = NewObject<UVoxelSmartSurfaceTypeGraph>(GetTransientPackage());
	Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
	const TSharedRef<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::Create({}, *Graph, {}, FTransform::Identity, FVoxelDependencyCollector::Null);
	// The preview node is linked to nothing, so it is reached in two steps: compile the graph from
	// its output, then pick the preview node out of the compiled nodes by struct.
	const FVoxelNodeEvaluator Output = FVoxelNodeEvaluator::Create(FVoxelOutputNode_OutputSurface::StaticStruct(), Environment);
	ASSERT_TRUE(Output.IsValid());
	const FVoxelNode* PreviewNode = nullptr;
	for (const TSharedPtr<FVoxelNode>& Compiled : Output.CompiledTerminalGraph->Nodes)
	{
		PreviewNode = Compiled->GetStruct() == FVoxelPreviewDataNode_SmartSurfaceTypePreviewData::StaticStruct() ? Compiled.Get() : PreviewNode;
	}
	ASSERT_TRUE(PreviewNode);
	// PreviewNode points into Output's compiled graph, so Output stays in scope while this second
	// evaluator is made for that exact node in the same environment.
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelPreviewDataNode_SmartSurfaceTypePreviewData::StaticStruct(), Environment, nullptr, PreviewNode);
	ASSERT_TRUE(Evaluator.IsValid());

	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	FVoxelVectorBuffer Positions;
	Positions.AllocateZeroed(2);
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(Positions);
	Evaluator.GetNode<FVoxelPreviewDataNode_SmartSurfaceTypePreviewData>().AddPreviewData(Query);

	const FVoxelGraphParameters::FSmartSurfaceTypePreview* Parameter = Query.FindParameter<FVoxelGraphParameters::FSmartSurfaceTypePreview>();
	ASSERT_TRUE(Parameter && Parameter->MetadataPins);
	EXPECT_EQ(Parameter->Query, &Query);
	ASSERT_EQ(Parameter->MetadataPins->Num(), 1);
	EXPECT_FALSE(Parameter->MetadataPins->Contains(FVoxelMetadataRef(Unlisted)));
	const FVoxelInputPinRef* const* Pin = Parameter->MetadataPins->Find(FVoxelMetadataRef(Wetness));
	ASSERT_TRUE(Pin && *Pin);
	// The parameter carries pins and not values: the 0.25 is read here, through the pin and with
	// the query.
	const FVoxelRuntimePinValue Value = (*Pin)->GetSynchronous(Query);
	ASSERT_TRUE(Value.GetBuffer());
	EXPECT_FLOAT_EQ(Value.Get<FVoxelFloatBuffer>()[0], 0.25f);
	EXPECT_TRUE(Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
}

// The preview's normals are the normalised gradient of "Distance" around each point: Z gives up.
// A constant distance gives zero normals without a message, one of another size zero normals
// and a size error.
TEST_F(FVoxelSmartSurfaceTest, ThePreviewNodeGivesTheNormalsOfItsDistance)
{
	// What feeds Distance: the Z of the position, an unlinked default, or a buffer one element too
	// long.
	enum class EDistance
	{
		Z,
		Constant,
		WrongSize
	};
	for (const EDistance Distance : {EDistance::Z, EDistance::Constant, EDistance::WrongSize})
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelOutputNode_OutputSurface>("Output");
		Builder.AddNode<FVoxelPreviewDataNode_SmartSurfaceTypePreviewData>("Preview");
		Builder.Input("Preview", "NormalGranularity").DefaultValue = FVoxelPinValue::Make(1.f);
		if (Distance != EDistance::Constant)
		{
			// Distance is derived from the query position's Z. It grows by 1 for each unit up and
			// not at all along X or Y, so its gradient is (0, 0, 1). The constant case links
			// nothing and has a gradient of zero.
			AddCall(Builder, "Position", *UVoxelPositionFunctionLibrary::StaticClass()->FindFunctionByName(TEXT("GetPosition3D")));
			AddCall(Builder, "Break", *UVoxelMathFunctionLibrary::StaticClass()->FindFunctionByName(TEXT("BreakVector")));
			Builder.Link("Position", "ReturnValue", "Break", "Value");
		}
		if (Distance == EDistance::Z)
		{
			Builder.Link("Break", "Z", "Preview", "Distance");
		}
		else if (Distance == EDistance::WrongSize)
		{
			AddCall(Builder, "OneMore", *UVoxelSmartSurfaceTestLibrary::StaticClass()->FindFunctionByName(TEXT("OneMore")));
			Builder.Link("Break", "Z", "OneMore", "Like");
			Builder.Link("OneMore", "ReturnValue", "Preview", "Distance");
		}
		UVoxelSmartSurfaceTypeGraph* Graph = NewObject<UVoxelSmartSurfaceTypeGraph>(GetTransientPackage());
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		const TSharedRef<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::Create({}, *Graph, {}, FTransform::Identity, FVoxelDependencyCollector::Null);
		const FVoxelNodeEvaluator Output = FVoxelNodeEvaluator::Create(FVoxelOutputNode_OutputSurface::StaticStruct(), Environment);
		ASSERT_TRUE(Output.IsValid());
		const FVoxelNode* PreviewNode = nullptr;
		for (const TSharedPtr<FVoxelNode>& Node : Output.CompiledTerminalGraph->Nodes)
		{
			PreviewNode = Node->GetStruct() == FVoxelPreviewDataNode_SmartSurfaceTypePreviewData::StaticStruct() ? Node.Get() : PreviewNode;
		}
		ASSERT_TRUE(PreviewNode);
		const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelPreviewDataNode_SmartSurfaceTypePreviewData::StaticStruct(), Environment, nullptr, PreviewNode);
		ASSERT_TRUE(Evaluator.IsValid());

		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& Query = Context->MakeQuery();
		FVoxelVectorBuffer Positions;
		Positions.Allocate(2);
		for (int32 Index = 0; Index < 2; Index++)
		{
			// The points are (0, 0, 5) and (10, 0, 5). They differ in X alone, so both should get
			// the same normal.
			Positions.X.Edit(Index) = 10.f * Index;
			Positions.Y.Edit(Index) = 0.f;
			Positions.Z.Edit(Index) = 5.f;
		}
		Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(Positions);
		// Taken after the graph is compiled and again for each case: Messages is shared by the
		// three cases, so the difference is what belongs to this AddPreviewData call.
		const int32 NumMessages = Messages.Num();
		Evaluator.GetNode<FVoxelPreviewDataNode_SmartSurfaceTypePreviewData>().AddPreviewData(Query);

		const FVoxelGraphParameters::FSmartSurface* Normals = Query.FindParameter<FVoxelGraphParameters::FSmartSurface>();
		ASSERT_TRUE(Normals && Normals->Normal.IsSet());
		const FVoxelVectorBuffer& Normal = Normals->Normal.Get();
		EXPECT_TRUE(Query.FindParameter<FVoxelGraphParameters::FSmartSurfaceTypePreview>());
		// The graph itself may catch the size first ("Inputs have different buffer sizes").
		EXPECT_EQ(Messages.Num() - NumMessages, Distance == EDistance::WrongSize ? 1 : 0);
		if (Distance == EDistance::Z)
		{
			ASSERT_EQ(Normal.Num(), 2);
			for (int32 Index = 0; Index < 2; Index++)
			{
				EXPECT_NEAR(Normal.X[Index], 0.f, 1e-5f);
				EXPECT_NEAR(Normal.Y[Index], 0.f, 1e-5f);
				EXPECT_NEAR(Normal.Z[Index], 1.f, 1e-5f);
			}
		}
		else
		{
			// Both other cases end in a single zero normal, a constant for the two points, rather
			// than one per point.
			ASSERT_EQ(Normal.Num(), 1);
			EXPECT_EQ(FVector3f(Normal.X[0], Normal.Y[0], Normal.Z[0]), FVector3f::ZeroVector);
		}
	}
}
