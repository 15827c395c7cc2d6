// The point property nodes: fixed-name nodes against the attribute nodes they compile into, the
// position writer and its widened bounds, and per-point seeds.

#include "VoxelPCGPointNodeTestGraph.h"
#include "Nodes/VoxelPCGAttributeNodes.h"
#include "Nodes/VoxelPCGPropertyNodes.h"
#include "PinValues/VoxelPinValue.h"
#include "Utilities/VoxelObjectUtilities.h"

using namespace VoxelPCGTestRead;

namespace
{
	// The buffer form of a vector pin. It holds floats, whereas positions use a double buffer.
	const FVoxelPinType VectorBuffer = FVoxelPinType::Make<FVector>().GetBufferType();

	// Each component is a buffer of its own and must be allocated to the full count before Edit
	// can write to it. The values are narrowed to float, which keeps whole numbers of the size
	// used here exact. An empty array gives an empty buffer.
	FVoxelVectorBuffer MakeVectors(const TArray<FVector>& Values)
	{
		FVoxelVectorBuffer Buffer;
		for (FVoxelFloatBuffer* Member : {&Buffer.X, &Buffer.Y, &Buffer.Z})
		{
			Member->Allocate(Values.Num());
		}
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.X.Edit(Index) = float(Values[Index].X);
			Buffer.Y.Edit(Index) = float(Values[Index].Y);
			Buffer.Z.Edit(Index) = float(Values[Index].Z);
		}
		return Buffer;
	}
	// Same steps without the narrowing, for positions, which these tests store and read as
	// doubles.
	FVoxelDoubleVectorBuffer MakeDoubleVectors(const TArray<FVector>& Values)
	{
		FVoxelDoubleVectorBuffer Buffer;
		for (FVoxelDoubleBuffer* Member : {&Buffer.X, &Buffer.Y, &Buffer.Z})
		{
			Member->Allocate(Values.Num());
		}
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.X.Edit(Index) = Values[Index].X;
			Buffer.Y.Edit(Index) = Values[Index].Y;
			Buffer.Z.Edit(Index) = Values[Index].Z;
		}
		return Buffer;
	}

	// Scale and its "Parent." copy hold different values, so a node that reads the wrong one is
	// caught. There is no Density, which leaves tests free to add one. Each call builds a new set,
	// so a change made by one test does not reach another.
	TSharedRef<FVoxelPointSet> MakeThreePoints()
	{
		return FVoxelPCGTestPoints(3)
			.Positions({FVector(0, 0, 0), FVector(100, 0, 0), FVector(200, 0, 0)})
			.Vectors(DizedNames::Point_Scale, {FVector(1, 2, 3), FVector(4, 5, 6), FVector(7, 8, 9)})
			.Vectors(FStringView(TEXT("Parent.")) + DizedNames::Point_Scale, {FVector(10), FVector(20), FVector(30)})
			.Ids({1, 2, 3})
			.Points;
	}
}

// The template compiles into the attribute node: both give the same set.
TEST(VoxelPCGPropertyTemplateTest, SetPointScaleIsSetPointAttributeScale)
{
	// Slot 0 is the result of the fixed-name node, slot 1 that of the attribute node; they are
	// compared once both graphs have run.
	TSharedPtr<const FVoxelPointSet> Results[2];
	for (const int32 Variant : {0, 1})
	{
		FVoxelPCGPointGraph Graph;
		Graph.AddSource("In", FVoxelPCGPointGraph::MakeSetValue(MakeThreePoints()), 1);
		Graph.AddSource("Scale", FVoxelPCGPointGraph::MakeBufferValue(MakeVectors({FVector(2, 2, 2), FVector(3, 3, 3), FVector(4, 4, 4)})), 2);
		if (Variant == 0)
		{
			Graph.AddNode<FVoxelTemplateNode_SetPointScale>("Node");
			Graph.Link("Scale", "Value", "Node", "Scale");
		}
		else
		{
			Graph.AddNode<FVoxelNode_SetPointAttribute>("Node", [](FVoxelNode_SetPointAttribute& Node)
			{
				// The general node must be told the type of its value pin. The template's Scale
				// pin has this vector buffer type from the start.
				Node.PromotePin(Node.GetPin("Value"), VectorBuffer);
			});
			// On the attribute node the name is an input like the others, so it is given as the
			// pin's stored value.
			Graph.Input("Node", "Name").DefaultValue = FVoxelPinValue::Make(DizedNames::Point_Scale);
			Graph.Link("Scale", "Value", "Node", "Value");
		}
		Graph.Link("In", "Value", "Node", "In");
		Graph.Link("Node", "Out", "Output", "Points");
		const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate();
		ASSERT_TRUE(Result.GetPoints()) << Variant;
		EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
		// Shares ownership of the set, because Result and Graph end with this pass of the loop
		// while the comparison comes after it.
		Results[Variant] = Result.GetPoints()->AsShared();
	}
	EXPECT_TRUE(Results[0]->Identical(*Results[1]));
	// Two sets that were both left unchanged would also be identical. The values show that the
	// scales of MakeThreePoints were really replaced.
	EXPECT_EQ(Vectors(*Find<FVoxelVectorBuffer>(*Results[0], DizedNames::Point_Scale)), TArray<FVector>({FVector(2), FVector(3), FVector(4)}));
}

TEST(VoxelPCGPropertyTemplateTest, GetNodesReadTheirFixedNames)
{
	// The parent copy of the scale, and the scale itself.
	struct FCase
	{
		bool bParent;
		TArray<FVector> Expected;
	};
	for (const FCase& Case : {FCase{true, {FVector(10), FVector(20), FVector(30)}}, FCase{false, {FVector(1, 2, 3), FVector(4, 5, 6), FVector(7, 8, 9)}}})
	{
		SCOPED_TRACE(Case.bParent);
		FVoxelPCGPointGraph Graph(VectorBuffer);
		if (Case.bParent)
		{
			Graph.AddNode<FVoxelTemplateNode_GetParentPointScale>("Get");
		}
		else
		{
			Graph.AddNode<FVoxelTemplateNode_GetPointScale>("Get");
		}
		Graph.Link("Get", "Scale", "Output", "Value");
		// The get nodes have no input pin for a set, so the points are handed to Evaluate instead.
		const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate({}, MakeThreePoints());
		ASSERT_TRUE(Result.Value.GetBuffer());
		// The cast is unchecked. It relies on the graph having been made with VectorBuffer as the
		// type of its value output.
		EXPECT_EQ(Vectors(static_cast<const FVoxelVectorBuffer&>(*Result.Value.GetBuffer())), Case.Expected);
		EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
	}

	// "Density" held as doubles: the cast is refused, the output left to its default.
	const TSharedRef<FVoxelPointSet> Points = MakeThreePoints();
	FVoxelDoubleBuffer Doubles;
	Doubles.Allocate(3);
	// Stored under the right name but with the wrong component type, so the lookup succeeds and
	// only the type check can refuse it.
	Points->Add(DizedNames::Point_Density, MakeShared<FVoxelDoubleBuffer>(MoveTemp(Doubles)));
	FVoxelPCGPointGraph Graph(FVoxelPinType::Make<float>().GetBufferType());
	Graph.AddNode<FVoxelTemplateNode_GetPointDensity>("Get");
	Graph.Link("Get", "Density", "Output", "Value");
	const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate({}, Points);
	Graph.ExpectOnlyMessage(TEXT(": Found attribute named Density of type"));
	ASSERT_TRUE(Result.Value.GetBuffer());
	// Three values would mean that the doubles had got through; a default holds one value at most.
	EXPECT_LE(Result.Value.GetBuffer()->Num(), 1);
}

// Every property node: its attribute name and its one property pin.
TEST(VoxelPCGPropertyTemplateTest, NamesAndPinTypes)
{
	const FVoxelPinType Mesh = FVoxelPinType::Make<FVoxelGraphStaticMesh>();
	const FVoxelPinType Position = FVoxelPinType::Make<FVoxelDoubleVector>();
	const FVoxelPinType Rotation = FVoxelPinType::Make<FQuat>();
	const FVoxelPinType Vector = FVoxelPinType::Make<FVector>();
	const FVoxelPinType Float = FVoxelPinType::Make<float>();
	// Looked up by its reflected name, which lacks the F prefix of the C++ type.
	const FVoxelPinType Color = FVoxelPinType::MakeStruct(FVoxelUtilities::FindCoreUObjectStruct(TEXT("LinearColor")));
	struct FCase
	{
		UScriptStruct* Struct;
		// Decides the base class the node is cast to, the number of pins expected and the
		// direction of the property pin.
		bool bSet;
		const TCHAR* Pin;
		FVoxelPinType Type;
		const TCHAR* Attribute;
	};
	// Position has get nodes only in this table: its writer takes a bounds extension as well and
	// has tests of its own below. Pin and attribute names differ just for the parent nodes, whose
	// attribute has the "Parent." prefix while the pin keeps the short name.
	const FCase Cases[] = {
		{FVoxelTemplateNode_SetPointMesh::StaticStruct(), true, TEXT("Mesh"), Mesh, TEXT("Mesh")},
		{FVoxelTemplateNode_GetPointMesh::StaticStruct(), false, TEXT("Mesh"), Mesh, TEXT("Mesh")},
		{FVoxelTemplateNode_GetParentPointMesh::StaticStruct(), false, TEXT("Mesh"), Mesh, TEXT("Parent.Mesh")},
		{FVoxelTemplateNode_GetPointPosition::StaticStruct(), false, TEXT("Position"), Position, TEXT("Position")},
		{FVoxelTemplateNode_GetParentPointPosition::StaticStruct(), false, TEXT("Position"), Position, TEXT("Parent.Position")},
		{FVoxelTemplateNode_SetPointRotation::StaticStruct(), true, TEXT("Rotation"), Rotation, TEXT("Rotation")},
		{FVoxelTemplateNode_GetPointRotation::StaticStruct(), false, TEXT("Rotation"), Rotation, TEXT("Rotation")},
		{FVoxelTemplateNode_GetParentPointRotation::StaticStruct(), false, TEXT("Rotation"), Rotation, TEXT("Parent.Rotation")},
		{FVoxelTemplateNode_SetPointScale::StaticStruct(), true, TEXT("Scale"), Vector, TEXT("Scale")},
		{FVoxelTemplateNode_GetPointScale::StaticStruct(), false, TEXT("Scale"), Vector, TEXT("Scale")},
		{FVoxelTemplateNode_GetParentPointScale::StaticStruct(), false, TEXT("Scale"), Vector, TEXT("Parent.Scale")},
		{FVoxelTemplateNode_SetPointDensity::StaticStruct(), true, TEXT("Density"), Float, TEXT("Density")},
		{FVoxelTemplateNode_GetPointDensity::StaticStruct(), false, TEXT("Density"), Float, TEXT("Density")},
		{FVoxelTemplateNode_SetPointBoundsMin::StaticStruct(), true, TEXT("BoundsMin"), Vector, TEXT("BoundsMin")},
		{FVoxelTemplateNode_GetPointBoundsMin::StaticStruct(), false, TEXT("BoundsMin"), Vector, TEXT("BoundsMin")},
		{FVoxelTemplateNode_SetPointBoundsMax::StaticStruct(), true, TEXT("BoundsMax"), Vector, TEXT("BoundsMax")},
		{FVoxelTemplateNode_GetPointBoundsMax::StaticStruct(), false, TEXT("BoundsMax"), Vector, TEXT("BoundsMax")},
		{FVoxelTemplateNode_SetPointColor::StaticStruct(), true, TEXT("Color"), Color, TEXT("Color")},
		{FVoxelTemplateNode_GetPointColor::StaticStruct(), false, TEXT("Color"), Color, TEXT("Color")},
		{FVoxelTemplateNode_SetPointSteepness::StaticStruct(), true, TEXT("Steepness"), Float, TEXT("Steepness")},
		{FVoxelTemplateNode_GetPointSteepness::StaticStruct(), false, TEXT("Steepness"), Float, TEXT("Steepness")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Struct->GetName()));
		// Made from the reflected struct, so that one loop can cover node types known only through
		// the table.
		const TSharedRef<FVoxelNode> Node = FVoxelUtilities::MakeSharedStruct<FVoxelNode>(Case.Struct);
		// Neither cast is checked, so a row whose bSet does not fit its struct would be undefined
		// behavior, not a plain test failure.
		const FName Attribute = Case.bSet
			? static_cast<const FVoxelTemplateNode_SetPointAttributeBase&>(*Node).GetAttributeName()
			: static_cast<const FVoxelTemplateNode_GetPointAttributeBase&>(*Node).GetAttributeName();
		EXPECT_EQ(Attribute, FName(Case.Attribute));
		// A set node has In, Out and the property; a get node has the property alone, as its
		// output.
		EXPECT_EQ(Node->GetNameToPin().Num(), Case.bSet ? 3 : 1);
		const TSharedPtr<FVoxelPin> Pin = Node->FindPin(Case.Pin);
		ASSERT_TRUE(Pin);
		EXPECT_EQ(Pin->bIsInput, Case.bSet);
		// The table names the type of a single value, while the pins carry the buffer form of it.
		EXPECT_EQ(Pin->Type, Case.Type.GetBufferType());
	}
}

// An unlinked property input takes the value the graph stores for it.
TEST(VoxelPCGPropertyTemplateTest, UnlinkedPropertyTakesItsStoredValue)
{
	FVoxelPCGPointGraph Graph;
	Graph.AddSource("In", FVoxelPCGPointGraph::MakeSetValue(MakeThreePoints()), 1);
	Graph.AddNode<FVoxelTemplateNode_SetPointDensity>("Node");
	Graph.Input("Node", "Density").DefaultValue = FVoxelPinValue::Make(0.75f);
	Graph.Link("In", "Value", "Node", "In");
	Graph.Link("Node", "Out", "Output", "Points");
	const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate();
	ASSERT_TRUE(Result.GetPoints());
	const FVoxelFloatBuffer* Density = Find<FVoxelFloatBuffer>(*Result.GetPoints(), DizedNames::Point_Density);
	ASSERT_TRUE(Density);
	// The set has three points but the buffer one value: a constant is stored once and stands for
	// every point, not spread out to three.
	EXPECT_EQ(Floats(*Density), TArray<float>({0.75f}));
	EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
}

// Puts a recording source on each input of the position writer, so a test sees not just the
// resulting set but also the query in which each input was evaluated.
class VoxelPCGPropertySetPositionTest : public ::testing::Test
{
protected:
	// In (key 1) over the node's In, Position (key 2), CacheBoundsExtension (key 3).
	static void Build(FVoxelPCGPointGraph& Graph, const TSharedRef<FVoxelPointSet>& In, FVoxelDoubleVectorBuffer Positions, FVoxelVectorBuffer Extension)
	{
		Graph.AddSource("In", FVoxelPCGPointGraph::MakeSetValue(In), 1);
		Graph.AddSource("Position", FVoxelPCGPointGraph::MakeBufferValue(MoveTemp(Positions)), 2);
		Graph.AddSource("Extension", FVoxelPCGPointGraph::MakeBufferValue(MoveTemp(Extension)), 3);
		Graph.AddNode<FVoxelNode_SetPointPosition>("Node");
		Graph.Link("In", "Value", "Node", "In");
		Graph.Link("Position", "Value", "Node", "Position");
		Graph.Link("Extension", "Value", "Node", "CacheBoundsExtension");
		Graph.Link("Node", "Out", "Output", "Points");
	}
	// Gives the first run logged for the key, or null if that input was never evaluated. The
	// pointer leads into the static Runs array, so use it before another graph is evaluated.
	static const FVoxelPCGTestValueRun* FindRun(const int32 Key)
	{
		return FVoxelPCGTestNode_Value::Runs.FindByPredicate([&](const FVoxelPCGTestValueRun& Run) { return Run.Key == Key; });
	}
};

TEST_F(VoxelPCGPropertySetPositionTest, WritesPositionsComputedForIn)
{
	const TSharedRef<FVoxelPointSet> In = MakeThreePoints();
	FVoxelPCGPointGraph Graph;
	Build(Graph, In, MakeDoubleVectors({FVector(5, 6, 7)}), MakeVectors({FVector(0)}));
	const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate();
	ASSERT_TRUE(Result.GetPoints());
	// One value moves every point; the buffer is stored as it is.
	EXPECT_EQ(Find<FVoxelDoubleVectorBuffer>(*Result.GetPoints(), DizedNames::Point_Position)->Num(), 1);
	EXPECT_EQ(Positions(*Result.GetPoints()), TArray<FVector>({FVector(5, 6, 7)}));
	// The node has to write to a set of its own: In keeps the positions it came with.
	EXPECT_EQ(Positions(*In), TArray<FVector>({FVector(0, 0, 0), FVector(100, 0, 0), FVector(200, 0, 0)}));
	// Position ran in a query bound to In.
	const FVoxelPCGTestValueRun* Run = FindRun(2);
	ASSERT_TRUE(Run && Run->PointSet);
	// A comparison by content, so it holds whether or not the query refers to the same object as
	// In.
	EXPECT_TRUE(Run->PointSet->Identical(*In));

	// Two values for three points: reported, In itself passed on.
	FVoxelPCGPointGraph Mismatch;
	// A buffer fits with one value or with as many as there are points. Two values for three
	// points are neither.
	Build(Mismatch, In, MakeDoubleVectors({FVector(1), FVector(2)}), MakeVectors({FVector(0)}));
	const FVoxelPCGPointGraph::FResult Refused = Mismatch.Evaluate();
	Mismatch.ExpectOnlyMessage(TEXT(": Buffer has Num=2, but attributes have Num=3"));
	// Key 1 is the source of In, so equal memory means the registered set itself came through,
	// without a copy.
	EXPECT_EQ(Refused.Points.GetSharedStructMemory(), FVoxelPCGTestNode_Value::Registry.FindChecked(1).GetSharedStructMemory());

	// An empty set and no positions: a copy whose Position is that empty buffer.
	FVoxelPCGPointGraph Empty;
	// Zero positions match a set of zero points, so this does not count as the mismatch above.
	Build(Empty, FVoxelPointSet::Create(), MakeDoubleVectors({}), MakeVectors({FVector(0)}));
	const FVoxelPCGPointGraph::FResult EmptyResult = Empty.Evaluate();
	ASSERT_TRUE(EmptyResult.GetPoints());
	const FVoxelDoubleVectorBuffer* EmptyPositions = Find<FVoxelDoubleVectorBuffer>(*EmptyResult.GetPoints(), DizedNames::Point_Position);
	ASSERT_TRUE(EmptyPositions);
	EXPECT_EQ(EmptyPositions->Num(), 0);
}

// In is evaluated over the chunk grown by the first extension, unless it is near zero, empty, or
// the query has no chunk bounds; Position always over the node's own bounds.
TEST_F(VoxelPCGPropertySetPositionTest, InIsEvaluatedOverWidenedBounds)
{
	// Runs from 0 to 100 on each axis, so growing it by 100 on both sides gives -100 to 200.
	const FVoxelBox Chunk(FVector(0), FVector(100));
	struct FCase
	{
		const TCHAR* What;
		TArray<FVector> Extension;
		bool bChunkBounds;
		bool bWidened;
		// Min and Max are compared only when bWidened is set; the zeros in the other rows are
		// fillers.
		FVector Min;
		FVector Max;
	};
	// The 999 in the first case shows that later values are ignored: using it would give -999 to
	// 1099. In the second case only X grows, from 0 - 10 = -10 to 100 + 10 = 110, while Y and Z
	// keep 0 to 100. Near zero goes by size, not sign: -0.0001 still counts as no extension.
	const FCase Cases[] = {
		{TEXT("grown by 100"), {FVector(100), FVector(999)}, true, true, FVector(-100), FVector(200)},
		{TEXT("grown on one axis"), {FVector(10, 0, 0)}, true, true, FVector(-10, 0, 0), FVector(110, 100, 100)},
		{TEXT("zero"), {FVector(0)}, true, false, FVector(0), FVector(0)},
		{TEXT("near zero"), {FVector(0.00005, 0, -0.0001)}, true, false, FVector(0), FVector(0)},
		// An empty extension reads as zero: nothing past the buffer is read.
		{TEXT("empty"), {}, true, false, FVector(0), FVector(0)},
		{TEXT("no chunk bounds"), {FVector(100)}, false, false, FVector(0), FVector(0)},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.What));
		FVoxelPCGPointGraph Graph;
		Build(Graph, MakeThreePoints(), MakeDoubleVectors({FVector(1)}), MakeVectors(Case.Extension));
		// An unset optional leaves the query without chunk bounds, so there is nothing to grow,
		// even with an extension of 100.
		const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate(Case.bChunkBounds ? TOptional<FVoxelBox>(Chunk) : TOptional<FVoxelBox>());
		ASSERT_TRUE(Result.GetPoints());
		EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
		const FVoxelPCGTestValueRun* InRun = FindRun(1);
		const FVoxelPCGTestValueRun* PositionRun = FindRun(2);
		// Both inputs must have been evaluated, or there would be no run to look into.
		ASSERT_TRUE(InRun && PositionRun);
		EXPECT_EQ(InRun->bHasExtendedBounds, Case.bWidened);
		if (Case.bWidened)
		{
			EXPECT_EQ(InRun->ExtendedMin, Case.Min);
			EXPECT_EQ(InRun->ExtendedMax, Case.Max);
		}
		// Holds in the widened cases too: the larger bounds belong to the query for In and must
		// not reach the one for Position.
		EXPECT_FALSE(PositionRun->bHasExtendedBounds);
	}
}

TEST(VoxelPCGPropertySeedTest, SeedsFollowSeedAndId)
{
	struct FCase
	{
		int32 Seed;
		TArray<uint64> Ids;
		// A 0 stands for a seed whose exact value is not given. The first loop below skips it, and
		// the second checks it only by comparison.
		TArray<uint32> Expected;
	};
	const FCase Cases[] = {
		// fmix32(0xECAA0261): the identifier hashes to 0.
		{0, {0}, {0x85B4A672u}},
		{1, {1}, {0x5E51289Fu}},
		// Equal identifiers, equal seeds, wherever they stand.
		{1, {1, 7, 1}, {0x5E51289Fu, 0u, 0x5E51289Fu}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Seed);
		FVoxelPCGPointGraph Graph(FVoxelPinType::Make<FVoxelSeed>().GetBufferType());
		// The node's seed goes in as a single value, while the result has one seed for each
		// identifier.
		Graph.AddSource("SeedValue", FVoxelRuntimePinValue::Make(FVoxelSeed(Case.Seed)), 1);
		Graph.AddNode<FVoxelNode_GetPointSeed>("Seed");
		Graph.Link("SeedValue", "Value", "Seed", "Seed");
		Graph.Link("Seed", "Value", "Output", "Value");
		const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate({}, FVoxelPCGTestPoints(Case.Ids.Num()).Ids(Case.Ids).Points);
		const FVoxelSeedBuffer* Seeds = static_cast<const FVoxelSeedBuffer*>(Result.Value.GetBuffer());
		ASSERT_TRUE(Seeds);
		// Must stop the test on a wrong count, since the loops below index the seeds by the number
		// of identifiers.
		ASSERT_EQ(Seeds->Num(), Case.Ids.Num());
		for (int32 Index = 0; Index < Case.Ids.Num(); Index++)
		{
			if (Case.Expected[Index] != 0u)
			{
				EXPECT_EQ(uint32((*Seeds)[Index].Seed), Case.Expected[Index]) << Index;
			}
		}
		// Compares each seed with the first. For the identifiers 1, 7, 1 the second seed must
		// differ and the third must be equal. With a single identifier the loop does not run.
		for (int32 Index = 1; Index < Case.Ids.Num(); Index++)
		{
			EXPECT_EQ((*Seeds)[Index].Seed == (*Seeds)[0].Seed, Case.Ids[Index] == Case.Ids[0]) << Index;
		}
	}

	// One Id for every point: one seed.
	{
		// The Seed input stays unlinked, because only the number of values matters in this part.
		FVoxelPCGPointGraph Graph(FVoxelPinType::Make<FVoxelSeed>().GetBufferType());
		Graph.AddNode<FVoxelNode_GetPointSeed>("Seed");
		Graph.Link("Seed", "Value", "Output", "Value");
		// Four points share one stored identifier. The result must stay a single seed, not become
		// four equal ones.
		const TSharedRef<FVoxelPointSet> Points = FVoxelPCGTestPoints(4).Ids({5}).Points;
		const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate({}, Points);
		ASSERT_TRUE(Result.Value.GetBuffer());
		EXPECT_EQ(Result.Value.GetBuffer()->Num(), 1);
	}

	// No identifiers, and no points at all.
	for (const bool bWithPoints : {true, false})
	{
		FVoxelPCGPointGraph Graph(FVoxelPinType::Make<FVoxelSeed>().GetBufferType());
		Graph.AddNode<FVoxelNode_GetPointSeed>("Seed");
		Graph.Link("Seed", "Value", "Output", "Value");
		// The first pass has two points that carry only Density, the second has no set at all. The
		// node must tell the two apart by its message; the value it returns is not looked at.
		Graph.Evaluate({}, bWithPoints ? TSharedPtr<const FVoxelPointSet>(FVoxelPCGTestPoints(2).Floats(DizedNames::Point_Density, {1.f, 2.f}).Points) : nullptr);
		Graph.ExpectOnlyMessage(bWithPoints ? TEXT(": Missing attribute Id") : TEXT(": No points passed in input"));
	}
}
