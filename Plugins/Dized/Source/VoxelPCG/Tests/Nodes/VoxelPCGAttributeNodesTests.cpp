// The point attribute nodes in small graphs: whole attributes and component paths written, the
// messages that pass In on, parent names, and reads from the query's point set.

#include "VoxelPCGPointNodeTestGraph.h"
#include "Nodes/VoxelPCGAttributeNodes.h"
#include "PinValues/VoxelPinValue.h"

using namespace VoxelPCGTestRead;

namespace
{
	// The buffer type of float, not the single value type: the Value pins below are promoted to
	// it.
	const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();

	// The number of values becomes the buffer's Num, which is what the nodes hold against the
	// point count.
	FVoxelFloatBuffer MakeFloats(const TArray<float>& Values)
	{
		FVoxelFloatBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.Edit(Index) = Values[Index];
		}
		return Buffer;
	}

	// Two points: double positions, float vector scales, float densities and heights.
	TSharedRef<FVoxelPointSet> MakeTwoPoints()
	{
		// All scale components differ, so reading or writing the wrong component or point shows
		// up: Scale.Z is 3 and 6. The double positions serve the type mismatch case of the Get
		// test.
		return FVoxelPCGTestPoints(2)
			.Positions({FVector(0, 0, 0), FVector(100, 0, 0)})
			.Vectors(DizedNames::Point_Scale, {FVector(1, 2, 3), FVector(4, 5, 6)})
			.Floats(DizedNames::Point_Density, {0.25f, 0.75f})
			.Floats("Height", {10.f, 20.f})
			.Points;
	}

	// In (key 1) -> Node(Name, Value <- key 2 source typed ValueType) -> Output.Points.
	template <typename NodeType = FVoxelNode_SetPointAttribute>
	void BuildSet(FVoxelPCGPointGraph& Graph, const TSharedRef<FVoxelPointSet>& In, const FName Name, const FVoxelRuntimePinValue& Value)
	{
		// Key 1 must stay with In, because IsInItself looks it up; key 2 is how the tests find the
		// Value buffer again.
		Graph.AddSource("In", FVoxelPCGPointGraph::MakeSetValue(In), 1);
		Graph.AddSource("Value", Value, 2);
		// The Value pin takes the type of whatever is written, so one helper serves float and
		// vector values. The promotion comes before the source is linked to the pin.
		Graph.AddNode<NodeType>("Node", [&](NodeType& Node)
		{
			Node.PromotePin(Node.GetPin("Value"), Value.GetType());
		});
		// The name is set as the pin's default, not through a link, so the graph needs no third
		// source.
		Graph.Input("Node", "Name").DefaultValue = FVoxelPinValue::Make(Name);
		Graph.Link("In", "Value", "Node", "In");
		Graph.Link("Value", "Value", "Node", "Value");
		Graph.Link("Node", "Out", "Output", "Points");
	}

	// Compares the addresses of the set in the result and the set the key 1 source handed out. A
	// copy with equal contents gives false, and the graph must have a source with key 1.
	bool IsInItself(const FVoxelPCGPointGraph::FResult& Result)
	{
		return Result.Points.GetSharedStructMemory() == FVoxelPCGTestNode_Value::Registry.FindChecked(1).GetSharedStructMemory();
	}

	// What an output left unwritten reads as: its type's default, at most one zero.
	void ExpectDefaultFloats(const FVoxelRuntimePinValue& Value)
	{
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		// In a helper this assertion only leaves the helper; the calling test carries on.
		ASSERT_TRUE(Buffer);
		EXPECT_LE(Buffer->Num(), 1);
		// An empty buffer passes without entering the loop.
		for (const float Element : Floats(*Buffer))
		{
			EXPECT_EQ(Element, 0.f);
		}
	}
}

TEST(VoxelPCGAttributeSetTest, WritesWholeAttributesAndComponents)
{
	// Scale.Z takes the floats; X and Y keep sharing In's storage; In keeps its Scale.
	{
		const TSharedRef<FVoxelPointSet> In = MakeTwoPoints();
		FVoxelPCGPointGraph Graph;
		// One value per point, so Z goes from 3 and 6 to 7 and 8.
		BuildSet(Graph, In, "Scale.Z", FVoxelPCGPointGraph::MakeBufferValue(MakeFloats({7.f, 8.f})));
		const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate();
		ASSERT_TRUE(Result.GetPoints());
		const FVoxelVectorBuffer* Scale = Find<FVoxelVectorBuffer>(*Result.GetPoints(), DizedNames::Point_Scale);
		ASSERT_TRUE(Scale);
		EXPECT_EQ(Vectors(*Scale), TArray<FVector>({FVector(1, 2, 7), FVector(4, 5, 8)}));
		const FVoxelVectorBuffer& InScale = *Find<FVoxelVectorBuffer>(*In, DizedNames::Point_Scale);
		EXPECT_EQ(Vectors(InScale), TArray<FVector>({FVector(1, 2, 3), FVector(4, 5, 6)}));
		// Equal addresses mean the untouched X component was shared, not copied, although the
		// Scale attribute as a whole is a new one.
		EXPECT_EQ(Scale->X.GetRawData(), InScale.X.GetRawData());
		// An unchanged count rules out that a separate attribute called "Scale.Z" was added next
		// to Scale.
		EXPECT_EQ(Result.GetPoints()->Attributes.Num(), In->Attributes.Num());
		EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
	}

	struct FCase
	{
		const TCHAR* What;
		FName Name;
		FVoxelRuntimePinValue Value;
		// The attribute Name afterwards, read as floats (one value for all, or per point).
		TArray<float> Expected;
	};
	// Each case writes a whole attribute. Density exists beforehand, while "Mark" does not and
	// must be created.
	const FCase Cases[] = {
		{TEXT("one value for every point"), DizedNames::Point_Density, FVoxelPCGPointGraph::MakeBufferValue(MakeFloats({0.5f})), {0.5f}},
		{TEXT("one value per point"), DizedNames::Point_Density, FVoxelPCGPointGraph::MakeBufferValue(MakeFloats({1.f, 2.f})), {1.f, 2.f}},
		{TEXT("a new attribute"), "Mark", FVoxelPCGPointGraph::MakeBufferValue(MakeFloats({3.f, 4.f})), {3.f, 4.f}},
		// Whole-name first: a dotted name that exists is not read as a path.
		{TEXT("a dotted name that exists"), "Parent.Density", FVoxelPCGPointGraph::MakeBufferValue(MakeFloats({5.f})), {5.f}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.What));
		const TSharedRef<FVoxelPointSet> In = MakeTwoPoints();
		// Added in every case, but it matters to the last one: as the full name exists, the write
		// replaces it. Its old value 9 cannot be mistaken for the 5 written.
		In->Add("Parent.Density", MakeShared<FVoxelFloatBuffer>(MakeFloats({9.f, 9.f})));
		FVoxelPCGPointGraph Graph;
		BuildSet(Graph, In, Case.Name, Case.Value);
		const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate();
		ASSERT_TRUE(Result.GetPoints());
		const FVoxelFloatBuffer* Written = Find<FVoxelFloatBuffer>(*Result.GetPoints(), Case.Name);
		ASSERT_TRUE(Written);
		// For the single value case this expects one element, not two: the buffer is stored as
		// given and not expanded to the point count.
		EXPECT_EQ(Floats(*Written), Case.Expected);
		// The Value buffer itself, not a copy.
		EXPECT_EQ(Written->GetRawData(), static_cast<const FVoxelFloatBuffer*>(FVoxelPCGTestNode_Value::Registry.FindChecked(2).GetBuffer())->GetRawData());
		EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
	}

	// An attribute of another type is replaced with the new one.
	{
		FVoxelPCGPointGraph Graph;
		// One element per component, so this is a single vector for both points, written over what
		// was a float attribute.
		FVoxelVectorBuffer Vectors;
		Vectors.X = MakeFloats({1.f});
		Vectors.Y = MakeFloats({2.f});
		Vectors.Z = MakeFloats({3.f});
		BuildSet(Graph, MakeTwoPoints(), DizedNames::Point_Density, FVoxelPCGPointGraph::MakeBufferValue(MoveTemp(Vectors)));
		const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate();
		ASSERT_TRUE(Result.GetPoints());
		// The lookup is by type as well as name, so finding a vector buffer shows that the float
		// one is gone.
		EXPECT_TRUE(Find<FVoxelVectorBuffer>(*Result.GetPoints(), DizedNames::Point_Density));
	}
}

// The Value input is computed for In's points: a Get node upstream of it reads In.
TEST(VoxelPCGAttributeSetTest, ValueIsComputedForTheInputPoints)
{
	// Get has no link to the set and Evaluate is given none, so the only place its points can come
	// from is Set, which has to pass In along when it computes Value.
	FVoxelPCGPointGraph Graph;
	Graph.AddSource("In", FVoxelPCGPointGraph::MakeSetValue(MakeTwoPoints()), 1);
	Graph.AddNode<FVoxelNode_GetPointAttribute>("Get", [](FVoxelNode_GetPointAttribute& Node)
	{
		Node.PromotePin(Node.GetPin("Value"), FloatBuffer);
	});
	Graph.AddNode<FVoxelNode_SetPointAttribute>("Set", [](FVoxelNode_SetPointAttribute& Node)
	{
		Node.PromotePin(Node.GetPin("Value"), FloatBuffer);
	});
	Graph.Input("Get", "Name").DefaultValue = FVoxelPinValue::Make(FName("Height"));
	Graph.Input("Set", "Name").DefaultValue = FVoxelPinValue::Make(DizedNames::Point_Density);
	Graph.Link("In", "Value", "Set", "In");
	Graph.Link("Get", "Value", "Set", "Value");
	Graph.Link("Set", "Out", "Output", "Points");
	const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate();
	ASSERT_TRUE(Result.GetPoints());
	// The heights 10 and 20 have replaced the densities 0.25 and 0.75.
	EXPECT_EQ(Floats(*Find<FVoxelFloatBuffer>(*Result.GetPoints(), DizedNames::Point_Density)), TArray<float>({10.f, 20.f}));
	EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
}

// Every refusal reports and hands In itself on; a component writer's refusal gives a copy.
TEST(VoxelPCGAttributeSetTest, RefusalsPassInOn)
{
	struct FCase
	{
		const TCHAR* What;
		int32 NumPoints;
		FName Name;
		TArray<float> Value;
		FString Message;
	};
	// The first two fail on the part before the dot: Density is there but has no components, Foo
	// is not there at all. The last two fail on size, as 3 is neither 1 nor 5, with the same
	// message for a whole attribute and for a path.
	const FCase Cases[] = {
		{TEXT("path into a float attribute"), 2, "Density.X", {1.f, 2.f}, TEXT(": Invalid attribute Density, should be a")},
		{TEXT("path into nothing"), 2, "Foo.X", {1.f, 2.f}, TEXT(": Attribute Foo does not exist")},
		{TEXT("three values on five points"), 5, "Density", {1.f, 2.f, 3.f}, TEXT(": Buffer has Num=3, but attributes have Num=5")},
		{TEXT("three values on five points, as a path"), 5, "Scale.Z", {1.f, 2.f, 3.f}, TEXT(": Buffer has Num=3, but attributes have Num=5")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.What));
		// Built here and not with MakeTwoPoints, because the cases need different point counts.
		TArray<FVector> Scales;
		Scales.Init(FVector(1, 2, 3), Case.NumPoints);
		TArray<float> Densities;
		Densities.Init(0.5f, Case.NumPoints);
		const TSharedRef<FVoxelPointSet> In = FVoxelPCGTestPoints(Case.NumPoints).Vectors(DizedNames::Point_Scale, Scales).Floats(DizedNames::Point_Density, Densities).Points;
		FVoxelPCGPointGraph Graph;
		BuildSet(Graph, In, Case.Name, FVoxelPCGPointGraph::MakeBufferValue(MakeFloats(Case.Value)));
		const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate();
		Graph.ExpectOnlyMessage(Case.Message);
		// Identity, not just equal contents: nothing may be copied when the write is refused this
		// early.
		EXPECT_TRUE(IsInItself(Result));
	}

	// An extractor the attribute has not: the writer's own message, Scale as it was.
	FVoxelPCGPointGraph Graph;
	// Scale exists, is a vector and accepts a single value, so the name and size checks pass and
	// only the component Q is left to fail.
	BuildSet(Graph, MakeTwoPoints(), "Scale.Q", FVoxelPCGPointGraph::MakeBufferValue(MakeFloats({1.f})));
	const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate();
	// Counts the message without comparing its text.
	ASSERT_EQ(Graph.Messages.Num(), 1) << TCHAR_TO_UTF8(*Graph.AllMessages());
	ASSERT_TRUE(Result.GetPoints());
	// By the time the component is refused the set has already been copied, so the output is
	// another set with the same Scale.
	EXPECT_FALSE(IsInItself(Result));
	EXPECT_EQ(Vectors(*Find<FVoxelVectorBuffer>(*Result.GetPoints(), DizedNames::Point_Scale)), TArray<FVector>({FVector(1, 2, 3), FVector(4, 5, 6)}));
}

TEST(VoxelPCGAttributeParentTest, ParentNodesAddressParentNames)
{
	// Set: Parent.Density replaced, Density left alone.
	{
		const TSharedRef<FVoxelPointSet> In = MakeTwoPoints();
		In->Add("Parent.Density", MakeShared<FVoxelFloatBuffer>(MakeFloats({9.f, 9.f})));
		FVoxelPCGPointGraph Graph;
		// The name given is plain Density; the node itself puts the parent prefix in front.
		BuildSet<FVoxelNode_SetParentPointAttribute>(Graph, In, DizedNames::Point_Density, FVoxelPCGPointGraph::MakeBufferValue(MakeFloats({1.f, 2.f})));
		const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate();
		ASSERT_TRUE(Result.GetPoints());
		EXPECT_EQ(Floats(*Find<FVoxelFloatBuffer>(*Result.GetPoints(), "Parent.Density")), TArray<float>({1.f, 2.f}));
		// The point's own Density keeps its values, so the two names were not mixed up.
		EXPECT_EQ(Floats(*Find<FVoxelFloatBuffer>(*Result.GetPoints(), DizedNames::Point_Density)), TArray<float>({0.25f, 0.75f}));
		EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
	}
	// Without one the name is a path whose leading part, Parent, names nothing.
	{
		// This set has no "Parent.Density", so the whole-name lookup fails and the name is split
		// at the dot.
		FVoxelPCGPointGraph Graph;
		BuildSet<FVoxelNode_SetParentPointAttribute>(Graph, MakeTwoPoints(), DizedNames::Point_Density, FVoxelPCGPointGraph::MakeBufferValue(MakeFloats({1.f})));
		const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate();
		Graph.ExpectOnlyMessage(TEXT(": Attribute Parent does not exist"));
		EXPECT_TRUE(IsInItself(Result));
	}
	// Get: the buffer of Parent.Density itself.
	{
		const TSharedRef<FVoxelPointSet> Points = MakeTwoPoints();
		// Kept in a variable so that its storage can be compared with the output's at the end.
		const TSharedRef<FVoxelFloatBuffer> Parent = MakeShared<FVoxelFloatBuffer>(MakeFloats({3.f, 4.f}));
		Points->Add("Parent.Density", Parent);
		FVoxelPCGPointGraph Graph;
		Graph.AddNode<FVoxelNode_GetParentPointAttribute>("Get", [](FVoxelNode_GetParentPointAttribute& Node)
		{
			Node.PromotePin(Node.GetPin("Value"), FloatBuffer);
		});
		Graph.Input("Get", "Name").DefaultValue = FVoxelPinValue::Make(DizedNames::Point_Density);
		Graph.Link("Get", "Value", "Output", "Value");
		// Get nodes have no input for points; the set comes in with the query, as the second
		// argument.
		const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate({}, Points);
		ASSERT_TRUE(Result.Value.GetBuffer());
		EXPECT_EQ(Floats(*Result.Value.GetBuffer()), TArray<float>({3.f, 4.f}));
		// The read hands out the stored buffer without copying it.
		EXPECT_EQ(static_cast<const FVoxelFloatBuffer*>(Result.Value.GetBuffer())->GetRawData(), Parent->GetRawData());
	}
}

TEST(VoxelPCGAttributeGetTest, ReadsTheQueryPointsWithTypeChecks)
{
	struct FCase
	{
		const TCHAR* What;
		FName Name;
		FVoxelPinType Type;
		bool bWithPoints;
		TArray<float> Expected;
		FString Message;
	};
	// An empty Message marks a read that must succeed; in the other cases Expected stays empty and
	// the output must be the default. Scale.Z gives the third components of (1, 2, 3) and (4, 5,
	// 6).
	const FCase Cases[] = {
		{TEXT("a float attribute"), DizedNames::Point_Density, FloatBuffer, true, {0.25f, 0.75f}, {}},
		{TEXT("a component"), "Scale.Z", FloatBuffer, true, {3.f, 6.f}, {}},
		{TEXT("no point set"), DizedNames::Point_Density, FloatBuffer, false, {}, TEXT(": No points passed in input")},
		{TEXT("floats asked of double positions"), DizedNames::Point_Position, FloatBuffer, true, {},
			FString::Printf(TEXT(": Found attribute named Position of type %s, cannot cast to %s"), *FVoxelPinType::Make<FVoxelDoubleVector>().ToString(), *FVoxelPinType::Make<float>().ToString())},
		{TEXT("nothing of that name"), "Foo", FloatBuffer, true, {}, TEXT(": No attribute named Foo found")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.What));
		FVoxelPCGPointGraph Graph(Case.Type);
		Graph.AddNode<FVoxelNode_GetPointAttribute>("Get", [&](FVoxelNode_GetPointAttribute& Node)
		{
			Node.PromotePin(Node.GetPin("Value"), Case.Type);
		});
		Graph.Input("Get", "Name").DefaultValue = FVoxelPinValue::Make(Case.Name);
		Graph.Link("Get", "Value", "Output", "Value");
		// The explicit TSharedPtr gives both branches a common type, so nullptr can stand for a
		// query without a point set.
		const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate({}, Case.bWithPoints ? TSharedPtr<const FVoxelPointSet>(MakeTwoPoints()) : nullptr);
		if (Case.Message.IsEmpty())
		{
			EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
			ASSERT_TRUE(Result.Value.GetBuffer());
			EXPECT_EQ(Floats(*Result.Value.GetBuffer()), Case.Expected);
		}
		else
		{
			Graph.ExpectOnlyMessage(Case.Message);
			ExpectDefaultFloats(Result.Value);
		}
	}

	// A set without points: no message, the default.
	FVoxelPCGPointGraph Graph;
	Graph.AddNode<FVoxelNode_GetPointAttribute>("Get", [&](FVoxelNode_GetPointAttribute& Node)
	{
		Node.PromotePin(Node.GetPin("Value"), FloatBuffer);
	});
	Graph.Input("Get", "Name").DefaultValue = FVoxelPinValue::Make(DizedNames::Point_Density);
	Graph.Link("Get", "Value", "Output", "Value");
	// This set has no Density either, yet nothing is reported: an empty set is neither a missing
	// set nor a missing attribute.
	const FVoxelPCGPointGraph::FResult Result = Graph.Evaluate({}, FVoxelPointSet::Create());
	EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
	ExpectDefaultFloats(Result.Value);
}
