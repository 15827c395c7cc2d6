// The translation, rotation and scale nodes in small graphs: the composed attribute, the size
// rule, missing attributes, and In left as it was.

#include "VoxelPCGPointNodeTestGraph.h"
#include "Nodes/VoxelPCGApplyNodes.h"

using namespace VoxelPCGTestRead;

namespace
{
	// MemberType is named separately so that the braced list of member pointers below has one
	// element type, which lets the float and double vector buffers share this body. Where
	// MemberType holds floats, the double components of FVector are narrowed on assignment.
	template <typename BufferType, typename MemberType>
	BufferType MakeVectorLike(const TArray<FVector>& Values)
	{
		BufferType Buffer;
		// X, Y and Z are separate buffers, so each one gets its own allocation of the same length
		// before any element is written through Edit.
		for (MemberType* Member : {&Buffer.X, &Buffer.Y, &Buffer.Z})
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
	// Float components: exact for the small whole numbers passed in this file, so the scale
	// results can be compared with plain equality.
	FVoxelVectorBuffer MakeVectors(const TArray<FVector>& Values)
	{
		return MakeVectorLike<FVoxelVectorBuffer, FVoxelFloatBuffer>(Values);
	}
	// Double components, for the translation node. Amounts such as 0.25 are added to coordinates
	// around 1e9, which a float could not hold to that accuracy.
	FVoxelDoubleVectorBuffer MakeDoubleVectors(const TArray<FVector>& Values)
	{
		return MakeVectorLike<FVoxelDoubleVectorBuffer, FVoxelDoubleBuffer>(Values);
	}
	// Has a loop of its own because a quaternion has a fourth member, W. The casts round a quarter
	// turn's 0.7071... to float, which is why the rotation test compares with a tolerance.
	FVoxelQuaternionBuffer MakeQuats(const TArray<FQuat>& Values)
	{
		FVoxelQuaternionBuffer Buffer;
		for (FVoxelFloatBuffer* Member : {&Buffer.X, &Buffer.Y, &Buffer.Z, &Buffer.W})
		{
			Member->Allocate(Values.Num());
		}
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.X.Edit(Index) = float(Values[Index].X);
			Buffer.Y.Edit(Index) = float(Values[Index].Y);
			Buffer.Z.Edit(Index) = float(Values[Index].Z);
			Buffer.W.Edit(Index) = float(Values[Index].W);
		}
		return Buffer;
	}

	// Widens each element back to a double FQuat without normalising it, so a result that lost its
	// unit length would still show in the comparison.
	TArray<FQuat> Quats(const FVoxelQuaternionBuffer& Buffer)
	{
		TArray<FQuat> Result;
		for (int32 Index = 0; Index < Buffer.Num(); Index++)
		{
			Result.Add(FQuat(Buffer.X[Index], Buffer.Y[Index], Buffer.Z[Index], Buffer.W[Index]));
		}
		return Result;
	}

	// In (key 1) -> NodeType(Amount <- key 2) -> Output.Points.
	template <typename NodeType>
	FVoxelPCGPointGraph::FResult Apply(FVoxelPCGPointGraph& Graph, const FName AmountPin, const TSharedRef<FVoxelPointSet>& In, const FVoxelRuntimePinValue& Amount)
	{
		// The keys identify the sources afterwards: the tests look up what a source handed out
		// with Registry.FindChecked(2), and NumAmountRuns counts the runs recorded under key 2.
		// Renumbering them here breaks both.
		Graph.AddSource("In", FVoxelPCGPointGraph::MakeSetValue(In), 1);
		Graph.AddSource("Amount", Amount, 2);
		Graph.AddNode<NodeType>("Node");
		Graph.Link("In", "Value", "Node", "In");
		// Besides the node type, the name of this pin is all that differs between the three nodes:
		// "Translation", "Rotation" or "Scale".
		Graph.Link("Amount", "Value", "Node", AmountPin);
		Graph.Link("Node", "Out", "Output", "Points");
		return Graph.Evaluate();
	}

	// Counts the evaluations of the amount source by filtering the recorded runs for key 2. Runs
	// is static, so the exact counts expected below (0, then 1) hold only if runs of earlier
	// graphs are not carried over.
	int32 NumAmountRuns()
	{
		return FVoxelPCGTestNode_Value::Runs.FilterByPredicate([](const FVoxelPCGTestValueRun& Run) { return Run.Key == 2; }).Num();
	}

	// As components this is (0, 0, 0.7071, 0.7071), the sine and cosine of half the angle; the
	// turn about X has its sine in X instead.
	const FQuat QuarterAboutZ(FVector(0, 0, 1), UE_PI / 2);
	const FQuat QuarterAboutX(FVector(1, 0, 0), UE_PI / 2);
}

TEST(VoxelPCGApplyScaleTest, MultipliesOrTakesTheInput)
{
	// (1, 2, 3) × (2, 2, 2); In keeps its scale.
	{
		// The reference to the set is kept so that its scale can be read again after the
		// evaluation.
		const TSharedRef<FVoxelPointSet> In = FVoxelPCGTestPoints(2).Vectors(DizedNames::Point_Scale, {FVector(1, 2, 3), FVector(1, 2, 3)}).Points;
		FVoxelPCGPointGraph Graph;
		// A single amount for two points: it applies to both, so both are expected to become (2,
		// 4, 6).
		const FVoxelPCGPointGraph::FResult Result = Apply<FVoxelNode_ApplyScale>(Graph, "Scale", In, FVoxelPCGPointGraph::MakeBufferValue(MakeVectors({FVector(2)})));
		ASSERT_TRUE(Result.GetPoints());
		EXPECT_EQ(Vectors(*Find<FVoxelVectorBuffer>(*Result.GetPoints(), DizedNames::Point_Scale)), TArray<FVector>({FVector(2, 4, 6), FVector(2, 4, 6)}));
		EXPECT_EQ(Vectors(*Find<FVoxelVectorBuffer>(*In, DizedNames::Point_Scale)), TArray<FVector>({FVector(1, 2, 3), FVector(1, 2, 3)}));
		EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
	}
	// No "Scale" (or one of another type): the input buffer itself, without a message.
	for (const bool bOtherType : {false, true})
	{
		FVoxelPCGTestPoints In(3);
		In.Positions({FVector(0), FVector(1), FVector(2)});
		if (bOtherType)
		{
			// Gives the set an attribute with the right name but float elements, which must be
			// treated just like an absent one.
			In.Floats(DizedNames::Point_Scale, {1.f, 1.f, 1.f});
		}
		FVoxelPCGPointGraph Graph;
		const FVoxelPCGPointGraph::FResult Result = Apply<FVoxelNode_ApplyScale>(Graph, "Scale", In.Points, FVoxelPCGPointGraph::MakeBufferValue(MakeVectors({FVector(2)})));
		ASSERT_TRUE(Result.GetPoints());
		const FVoxelVectorBuffer* Scale = Find<FVoxelVectorBuffer>(*Result.GetPoints(), DizedNames::Point_Scale);
		ASSERT_TRUE(Scale);
		// The single amount stays one element for the three points; it is not expanded to one per
		// point.
		EXPECT_EQ(Scale->Num(), 1);
		// Fetches the value the amount source handed out, so that its storage can be compared with
		// that of the output.
		const FVoxelVectorBuffer& Input = static_cast<const FVoxelVectorBuffer&>(*FVoxelPCGTestNode_Value::Registry.FindChecked(2).GetBuffer());
		// Comparing storage addresses is stricter than comparing values: a copy that also held 2
		// would fail here.
		EXPECT_EQ(Scale->X.GetRawData(), Input.X.GetRawData());
		EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
	}
}

TEST(VoxelPCGApplyTranslationTest, AddsInDoublePrecision)
{
	// Near 1e9 neighbouring floats are 64 apart, so adding 0.25 in single precision would change
	// nothing. Doubles there are about 1e-7 apart and 0.25 survives exactly, so the sum can be
	// tested with equality.
	const TSharedRef<FVoxelPointSet> In = FVoxelPCGTestPoints(2).Positions({FVector(1e9, 0, 0), FVector(0, 0, 0)}).Points;
	FVoxelPCGPointGraph Graph;
	const FVoxelPCGPointGraph::FResult Result = Apply<FVoxelNode_ApplyTranslation>(Graph, "Translation", In,
		FVoxelPCGPointGraph::MakeBufferValue(MakeDoubleVectors({FVector(0.25, 0, 50), FVector(1, 2, 3)})));
	ASSERT_TRUE(Result.GetPoints());
	EXPECT_EQ(Positions(*Result.GetPoints()), TArray<FVector>({FVector(1e9 + 0.25, 0, 50), FVector(1, 2, 3)}));
	EXPECT_EQ(Positions(*In), TArray<FVector>({FVector(1e9, 0, 0), FVector(0, 0, 0)}));

	// Positions held as float vectors count as missing.
	FVoxelPCGPointGraph Floats;
	// Unlike the scale node, which falls back to its input, a missing position is an error: one
	// message and an output with no points.
	const FVoxelPCGPointGraph::FResult Missing = Apply<FVoxelNode_ApplyTranslation>(Floats, "Translation",
		FVoxelPCGTestPoints(2).Vectors(DizedNames::Point_Position, {FVector(0), FVector(1)}).Points, FVoxelPCGPointGraph::MakeBufferValue(MakeDoubleVectors({FVector(1)})));
	Floats.ExpectOnlyMessage(TEXT(": Missing attribute Position"));
	ASSERT_TRUE(Missing.GetPoints());
	EXPECT_EQ(Missing.GetPoints()->Num, 0);
}

TEST(VoxelPCGApplyRotationTest, TurnsInThePointFrame)
{
	// Identity input: unchanged. A quarter turn about X applied to a quarter turn about Z turns
	// about X first: (0.5, 0.5, 0.5, 0.5), which takes X to Y and Y to Z.
	struct FCase
	{
		FQuat Existing;
		FQuat Input;
		FQuat Expected;
	};
	// With s = 0.7071, existing times input is (0, 0, s, s) * (s, 0, 0, s), where each component
	// comes to s * s = 0.5. Multiplied the other way round, Y would be -0.5, so the second case
	// tells the two orders apart.
	for (const FCase& Case : {
		FCase{QuarterAboutZ, FQuat::Identity, QuarterAboutZ},
		FCase{QuarterAboutZ, QuarterAboutX, FQuat(0.5, 0.5, 0.5, 0.5)},
	})
	{
		FVoxelPCGPointGraph Graph;
		const FVoxelPCGPointGraph::FResult Result = Apply<FVoxelNode_ApplyRotation>(Graph, "Rotation",
			FVoxelPCGTestPoints(1).Rotations({Case.Existing}).Points, FVoxelPCGPointGraph::MakeBufferValue(MakeQuats({Case.Input})));
		ASSERT_TRUE(Result.GetPoints());
		const TArray<FQuat> Rotations = Quats(*Find<FVoxelQuaternionBuffer>(*Result.GetPoints(), DizedNames::Point_Rotation));
		ASSERT_EQ(Rotations.Num(), 1);
		// FQuat::Equals also accepts the negated quaternion, which stands for the same rotation.
		EXPECT_TRUE(Rotations[0].Equals(Case.Expected, 1e-6)) << Rotations[0].X << " " << Rotations[0].Y << " " << Rotations[0].Z << " " << Rotations[0].W;
	}
	// Checks the expected value itself. The turn about X leaves X alone and the turn about Z then
	// takes it to Y; Y goes to Z in the first turn and stays there in the second.
	EXPECT_TRUE(FQuat(0.5, 0.5, 0.5, 0.5).RotateVector(FVector(1, 0, 0)).Equals(FVector(0, 1, 0), 1e-9));
	EXPECT_TRUE(FQuat(0.5, 0.5, 0.5, 0.5).RotateVector(FVector(0, 1, 0)).Equals(FVector(0, 0, 1), 1e-9));

	// The set has positions but no rotation. Only the message matters here, so the result is
	// dropped.
	FVoxelPCGPointGraph Graph;
	Apply<FVoxelNode_ApplyRotation>(Graph, "Rotation", FVoxelPCGTestPoints(2).Positions({FVector(0), FVector(1)}).Points, FVoxelPCGPointGraph::MakeBufferValue(MakeQuats({FQuat::Identity})));
	Graph.ExpectOnlyMessage(TEXT(": Missing attribute Rotation"));
}

// The size rule, the same for all three nodes.
TEST(VoxelPCGApplySizeTest, AmountCountsAndEmptySets)
{
	struct FNodeCase
	{
		const TCHAR* What;
		// A plain function pointer, so the lambdas in the table may not capture; QuarterAboutX is
		// usable in them because it lives at namespace scope.
		FVoxelPCGPointGraph::FResult (*Run)(FVoxelPCGPointGraph&, const TSharedRef<FVoxelPointSet>&, int32 NumAmounts);
	};
	const FNodeCase Nodes[] = {
		{TEXT("translation"), [](FVoxelPCGPointGraph& Graph, const TSharedRef<FVoxelPointSet>& In, const int32 Num)
		{
			TArray<FVector> Values;
			Values.Init(FVector(1), Num);
			return Apply<FVoxelNode_ApplyTranslation>(Graph, "Translation", In, FVoxelPCGPointGraph::MakeBufferValue(MakeDoubleVectors(Values)));
		}},
		{TEXT("rotation"), [](FVoxelPCGPointGraph& Graph, const TSharedRef<FVoxelPointSet>& In, const int32 Num)
		{
			TArray<FQuat> Values;
			Values.Init(QuarterAboutX, Num);
			return Apply<FVoxelNode_ApplyRotation>(Graph, "Rotation", In, FVoxelPCGPointGraph::MakeBufferValue(MakeQuats(Values)));
		}},
		{TEXT("scale"), [](FVoxelPCGPointGraph& Graph, const TSharedRef<FVoxelPointSet>& In, const int32 Num)
		{
			TArray<FVector> Values;
			Values.Init(FVector(2), Num);
			return Apply<FVoxelNode_ApplyScale>(Graph, "Scale", In, FVoxelPCGPointGraph::MakeBufferValue(MakeVectors(Values)));
		}},
	};
	// Sets all three attributes the nodes write, so no case can end in a missing attribute message
	// and only the sizes decide the outcome.
	const auto MakeSet = [](const int32 Num)
	{
		TArray<FVector> Vectors;
		Vectors.Init(FVector(1), Num);
		TArray<FQuat> Rotations;
		Rotations.Init(FQuat::Identity, Num);
		return FVoxelPCGTestPoints(Num).Positions(Vectors).Vectors(DizedNames::Point_Scale, Vectors).Rotations(Rotations).Points;
	};
	for (const FNodeCase& Node : Nodes)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Node.What));
		// One point, three amounts: the set does not take three values and passes unchanged.
		{
			// The surplus is on the amount side here, and that is not a mismatch: no message is
			// expected.
			const TSharedRef<FVoxelPointSet> In = MakeSet(1);
			FVoxelPCGPointGraph Graph;
			const FVoxelPCGPointGraph::FResult Result = Node.Run(Graph, In, 3);
			ASSERT_TRUE(Result.GetPoints());
			EXPECT_TRUE(Result.GetPoints()->Identical(*In));
			EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
		}
		// Three points, two amounts: reported, Out empty.
		{
			FVoxelPCGPointGraph Graph;
			// Two amounts are neither one for all points nor one per point, so three points cannot
			// use them.
			const FVoxelPCGPointGraph::FResult Result = Node.Run(Graph, MakeSet(3), 2);
			Graph.ExpectOnlyMessage(TEXT(": Inputs have different buffer sizes"));
			ASSERT_TRUE(Result.GetPoints());
			EXPECT_EQ(Result.GetPoints()->Num, 0);
		}
		// No points: an empty Out, and the amount is never evaluated.
		{
			FVoxelPCGPointGraph Graph;
			const FVoxelPCGPointGraph::FResult Result = Node.Run(Graph, MakeSet(0), 1);
			ASSERT_TRUE(Result.GetPoints());
			EXPECT_EQ(Result.GetPoints()->Num, 0);
			// Shows that the node looks at the point count before it asks for the amount.
			EXPECT_EQ(NumAmountRuns(), 0);
			EXPECT_TRUE(Graph.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Graph.AllMessages());
		}
		// As many amounts as points: every attribute but the written one stays shared.
		{
			const TSharedRef<FVoxelPointSet> In = MakeSet(3);
			FVoxelPCGPointGraph Graph;
			const FVoxelPCGPointGraph::FResult Result = Node.Run(Graph, In, 3);
			ASSERT_TRUE(Result.GetPoints());
			EXPECT_EQ(NumAmountRuns(), 1);
			int32 NumShared = 0;
			for (const auto& It : In->Attributes)
			{
				// Adds 1 for each attribute whose buffer object is the very one In holds.
				// FindChecked also demands that every attribute name of In is still present in the
				// output.
				NumShared += &Result.GetPoints()->Attributes.FindChecked(It.Key).Get() == &It.Value.Get();
			}
			// One less than the total means that exactly one attribute, the written one, got a new
			// buffer.
			EXPECT_EQ(NumShared, In->Attributes.Num() - 1);
		}
	}
}
