// The surface point and radial scatter nodes, evaluated in small graphs: grids on constant and
// varying heights, the bounds and cell-size checks, rings of children and what they inherit, and
// counts too large for a point set.

#include "VoxelPCGPointGraphTest.h"
#include "VoxelPCGGenerationTestTypes.h"
#include "Nodes/VoxelPCGPointGenerationNodes.h"
#include "Buffers/VoxelStructBuffers.h"

#include <cmath>
#include <limits>

using namespace VoxelPCGPointTestSets;

namespace
{
	constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

	struct FSurfaceSettings
	{
		FVoxelBox Bounds = FVoxelBox(FVector(0), FVector(100));
		float CellSize = 10.f;
		float Jitter = 0.f;
		// Empty: the seed 0.
		FString Seed;
		bool bConstantHeight = true;
		float Height = 50.f;
		float SlopeX = 0.f;
		int32 NumHeights = 0;
	};

	class VoxelPCGSurfacePointsTest : public FVoxelPCGPointGraphTest
	{
	protected:
		TSharedRef<const FVoxelPointSet> Run(const FSurfaceSettings& Settings)
		{
			FVoxelSerializedGraphBuilder Builder = MakeBuilder<FVoxelNode_Generate2DPoints>();
			FVoxelPCGTestNode_Height& Height = Builder.AddNode<FVoxelPCGTestNode_Height>("Height").VoxelNode.Get<FVoxelPCGTestNode_Height>();
			Height.bConstant = Settings.bConstantHeight;
			Height.Constant = Settings.Height;
			Height.SlopeX = Settings.SlopeX;
			Height.NumValues = Settings.NumHeights;
			Builder.Link("Height", "Height", "Node", "Height");
			Builder.Input("Node", "Bounds").DefaultValue = FVoxelPinValue::Make(Settings.Bounds);
			Builder.Input("Node", "CellSize").DefaultValue = FVoxelPinValue::Make(Settings.CellSize);
			Builder.Input("Node", "Jitter").DefaultValue = FVoxelPinValue::Make(Settings.Jitter);
			Builder.Input("Node", "Seed").DefaultValue = FVoxelPinValue::Make(FVoxelExposedSeed{Settings.Seed});
			Compile(Builder);
			FVoxelPCGTestNode_Height::NumComputes = 0;
			return Evaluate();
		}
	};

	struct FScatterSettings
	{
		FVoxelFloatRange Radius{100.f, 100.f};
		float RadialOffset = 0.f;
		FVoxelInt32Range NumPoints{4, 4};
		// Empty: the seed 0.
		FString Seed;
	};

	class VoxelPCGRadialScatterTest : public FVoxelPCGPointGraphTest
	{
	protected:
		TSharedRef<const FVoxelPointSet> Run(const TSharedRef<FVoxelPointSet>& In, const FScatterSettings& Settings)
		{
			FVoxelPCGTestNode_Points::Sets = {In};
			FVoxelSerializedGraphBuilder Builder = MakeBuilder<FVoxelNode_ScatterPoints>();
			AddSource(Builder, "In", 0);
			Builder.Link("In", "Out", "Node", "In");
			Builder.Input("Node", "Radius").DefaultValue = FVoxelPinValue::Make(Settings.Radius);
			Builder.Input("Node", "RadialOffset").DefaultValue = FVoxelPinValue::Make(Settings.RadialOffset);
			Builder.Input("Node", "NumPoints").DefaultValue = FVoxelPinValue::Make(Settings.NumPoints);
			Builder.Input("Node", "Seed").DefaultValue = FVoxelPinValue::Make(FVoxelExposedSeed{Settings.Seed});
			Compile(Builder);
			return Evaluate();
		}
	};

	void ExpectNear(const TArray<FVector>& Actual, const TArray<FVector>& Expected, const double Tolerance)
	{
		ASSERT_EQ(Actual.Num(), Expected.Num());
		for (int32 Index = 0; Index < Actual.Num(); Index++)
		{
			EXPECT_TRUE(Actual[Index].Equals(Expected[Index], Tolerance)) << "[" << Index << "] is " << TCHAR_TO_UTF8(*Actual[Index].ToString())
				<< ", expected " << TCHAR_TO_UTF8(*Expected[Index].ToString());
		}
	}
}

// A 10 x 10 grid at the cells' lower corners, X fastest, on a constant height.
TEST_F(VoxelPCGSurfacePointsTest, ConstantHeightGivesTheWholeGrid)
{
	const TSharedRef<const FVoxelPointSet> Out = Run({});
	ExpectNoMessage();
	TArray<FVector> Expected;
	for (int32 J = 0; J < 10; J++)
	{
		for (int32 I = 0; I < 10; I++)
		{
			Expected.Add(FVector(10. * I, 10. * J, 50.));
		}
	}
	EXPECT_EQ(GetPositions(*Out), Expected);
	for (const FQuat4f& Rotation : GetRotations(*Out))
	{
		EXPECT_EQ(Rotation, FQuat4f(0, 0, 0, 1));
	}
	TSet<uint64> Ids(GetIds(*Out));
	EXPECT_EQ(Ids.Num(), 100);
	// Both evaluations of a constant height come from one compute each query: the grid and the samples.
	EXPECT_EQ(FVoxelPCGTestNode_Height::NumComputes, 2);

	// The strip past the last whole cell gets no point.
	FSurfaceSettings Partial;
	Partial.Bounds = FVoxelBox(FVector(0), FVector(105, 109.9, 100));
	EXPECT_EQ(GetPositions(*Run(Partial)), Expected);

	FSurfaceSettings Above;
	Above.Height = 150.f;
	EXPECT_EQ(Run(Above)->Num, 0);
	ExpectNoMessage();
}

// A varying height keeps the points inside the Z range in element order and turns them to the
// surface normal; a flat but varying one gives the flat surface's quarter turn.
TEST_F(VoxelPCGSurfacePointsTest, VaryingHeightFiltersAndTurnsPoints)
{
	FSurfaceSettings Slope;
	Slope.bConstantHeight = false;
	Slope.Height = 0.f;
	Slope.SlopeX = 2.f;
	const TSharedRef<const FVoxelPointSet> Out = Run(Slope);
	ExpectNoMessage();
	TArray<FVector> Expected;
	for (int32 J = 0; J < 10; J++)
	{
		for (int32 I = 0; I <= 5; I++)
		{
			Expected.Add(FVector(10. * I, 10. * J, 20. * I));
		}
	}
	EXPECT_EQ(GetPositions(*Out), Expected);
	const FVector3f Normal = FVector3f(-2.f, 0.f, 1.f).GetSafeNormal();
	for (const FQuat4f& Rotation : GetRotations(*Out))
	{
		EXPECT_TRUE(Rotation.RotateVector(FVector3f(0, 0, 1)).Equals(Normal, 1e-5f)) << TCHAR_TO_UTF8(*Rotation.ToString());
	}

	FSurfaceSettings Flat;
	Flat.bConstantHeight = false;
	Flat.Height = 0.f;
	const TArray<FQuat4f> Rotations = GetRotations(*Run(Flat));
	ASSERT_EQ(Rotations.Num(), 100);
	for (const FQuat4f& Rotation : Rotations)
	{
		EXPECT_EQ(Rotation, FQuat4f(-0.f, 0.f, -0.70710677f, 0.70710677f));
		EXPECT_TRUE(std::signbit(Rotation.X));
	}
}

// The seed moves points within a jitter of the cell corner but keeps their identifiers; the cell
// size changes both.
TEST_F(VoxelPCGSurfacePointsTest, JitterMovesPointsButKeepsIds)
{
	FSurfaceSettings Settings;
	Settings.Jitter = 0.5f;
	const TSharedRef<const FVoxelPointSet> First = Run(Settings);
	Settings.Seed = TEXT("Other");
	const TSharedRef<const FVoxelPointSet> Second = Run(Settings);
	EXPECT_EQ(GetIds(*First), GetIds(*Second));
	const TArray<FVector> A = GetPositions(*First);
	const TArray<FVector> B = GetPositions(*Second);
	ASSERT_EQ(A.Num(), 100);
	int32 NumMoved = 0;
	for (int32 Index = 0; Index < A.Num(); Index++)
	{
		const FVector Corner(10. * (Index % 10), 10. * (Index / 10), 50.);
		for (const FVector& Position : {A[Index], B[Index]})
		{
			EXPECT_GE(Position.X, Corner.X - 5.);
			EXPECT_LT(Position.X, Corner.X + 5.);
			EXPECT_GE(Position.Y, Corner.Y - 5.);
			EXPECT_LT(Position.Y, Corner.Y + 5.);
		}
		NumMoved += A[Index] != B[Index] ? 1 : 0;
	}
	EXPECT_GT(NumMoved, 90);

	Settings.CellSize = 20.f;
	const TArray<uint64> Coarse = GetIds(*Run(Settings));
	ASSERT_EQ(Coarse.Num(), 25);
	EXPECT_NE(Coarse[1], GetIds(*First)[1]);
	ExpectNoMessage();
}

// Bad bounds and cell sizes: a message or a silent empty Out.
TEST_F(VoxelPCGSurfacePointsTest, BoundsAndCellSizeChecks)
{
	struct FCase
	{
		const TCHAR* Name;
		FVoxelBox Bounds;
		float CellSize;
		const TCHAR* Message;
	};
	const double Huge = 1e21;
	const FCase Cases[] = {
		{TEXT("six zeros"), FVoxelBox(FVector(0), FVector(0)), 10.f, TEXT("{0}: Invalid bounds")},
		{TEXT("NaN"), FVoxelBox(FVector(0, NaN, 0), FVector(100)), 10.f, TEXT("{0}: Invalid bounds")},
		{TEXT("inverted"), FVoxelBox(FVector(0, 0, 10), FVector(100, 100, 0)), 10.f, TEXT("{0}: Invalid bounds")},
		{TEXT("infinite"), FVoxelBox(FVector(-Huge), FVector(Huge)), 10.f, TEXT("{0}: Infinite bounds")},
		{TEXT("zero cell"), FVoxelBox(FVector(0), FVector(100)), 0.f, TEXT("{0}: Cell Size cannot be 0")},
		{TEXT("no whole cell"), FVoxelBox(FVector(0), FVector(0, 0, 10)), 10.f, nullptr},
		{TEXT("negative cell"), FVoxelBox(FVector(0), FVector(100)), -10.f, nullptr},
		{TEXT("NaN cell"), FVoxelBox(FVector(0), FVector(100)), std::numeric_limits<float>::quiet_NaN(), nullptr},
		{TEXT("a quotient past int32"), FVoxelBox(FVector(0), FVector(1e12, 10, 10)), 1.f, nullptr},
		// 65536 x 65536 wraps to 0 in 32 bits.
		{TEXT("a product past int32"), FVoxelBox(FVector(0), FVector(65536, 65536, 10)), 1.f, TEXT("{0}: Too many points")},
		{TEXT("a product just past int32"), FVoxelBox(FVector(0), FVector(46341, 46341, 10)), 1.f, TEXT("{0}: Too many points")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		Messages.Reset();
		FSurfaceSettings Settings;
		Settings.Bounds = Case.Bounds;
		Settings.CellSize = Case.CellSize;
		EXPECT_EQ(Run(Settings)->Num, 0);
		EXPECT_EQ(FVoxelPCGTestNode_Height::NumComputes, 0);
		if (Case.Message)
		{
			ExpectOnlyMessage(Case.Message);
		}
		else
		{
			ExpectNoMessage();
		}
	}
}

// Heights of another count than the cells they were asked for are refused, not read past.
TEST_F(VoxelPCGSurfacePointsTest, HeightsOfAnotherCountAreRefused)
{
	for (const int32 NumHeights : {3, 101})
	{
		SCOPED_TRACE(NumHeights);
		Messages.Reset();
		FSurfaceSettings Settings;
		Settings.NumHeights = NumHeights;
		EXPECT_EQ(Run(Settings)->Num, 0);
		ExpectOnlyMessage(TEXT("{0}: Inputs have different buffer sizes"));
	}
}

// A finite corner past the float range narrows to an infinity as the processor does, instead of
// an undefined conversion; its cells still count.
TEST_F(VoxelPCGSurfacePointsTest, FarCornersNarrowToInfinity)
{
	FSurfaceSettings Far;
	Far.Bounds = FVoxelBox(FVector(1e50, 0, 0), FVector(1e50 + 2.5e38, 1e38, 100));
	Far.CellSize = 1e38f;
	const TArray<FVector> Positions = GetPositions(*Run(Far));
	ASSERT_EQ(Positions.Num(), 2);
	EXPECT_EQ(Positions[0].X, std::numeric_limits<double>::infinity());
	ExpectNoMessage();
}

// Four children around the origin, counter-clockwise from +X, each parent attribute also under "Parent.".
TEST_F(VoxelPCGRadialScatterTest, ChildrenRingTheirParents)
{
	const TSharedRef<FVoxelPointSet> Parents = MakePoints({FVector(0), FVector(1000, 0, 0)}, {7, 8});
	const TSharedRef<FVoxelFloatBuffer> Density = MakeShared<FVoxelFloatBuffer>();
	Density->Allocate(2);
	Density->Edit(0) = 0.25f;
	Density->Edit(1) = 0.75f;
	Parents->Add(TEXT("Density"), Density);
	const TSharedRef<const FVoxelPointSet> Out = Run(Parents, {});
	ExpectNoMessage();
	ASSERT_EQ(Out->Num, 8);
	ExpectNear(GetPositions(*Out), {
		FVector(100, 0, 0), FVector(0, 100, 0), FVector(-100, 0, 0), FVector(0, -100, 0),
		FVector(1100, 0, 0), FVector(1000, 100, 0), FVector(900, 0, 0), FVector(1000, -100, 0)}, 1e-4);

	const FVoxelFloatBuffer* Densities = Find<FVoxelFloatBuffer>(*Out, TEXT("Density"));
	const FVoxelFloatBuffer* ParentDensities = Find<FVoxelFloatBuffer>(*Out, TEXT("Parent.Density"));
	const FVoxelDoubleVectorBuffer* ParentPositions = Find<FVoxelDoubleVectorBuffer>(*Out, TEXT("Parent.Position"));
	const FVoxelPointIdBuffer* ParentIds = Find<FVoxelPointIdBuffer>(*Out, TEXT("Parent.Id"));
	ASSERT_TRUE(Densities && ParentDensities && ParentPositions && ParentIds);
	const TArray<uint64> Ids = GetIds(*Out);
	for (int32 Child = 0; Child < 8; Child++)
	{
		const int32 Parent = Child / 4;
		EXPECT_EQ((*Densities)[Child], Parent == 0 ? 0.25f : 0.75f);
		EXPECT_EQ((*ParentDensities)[Child], (*Densities)[Child]);
		EXPECT_EQ(ParentPositions->X[Child], Parent == 0 ? 0. : 1000.);
		EXPECT_EQ((*ParentIds)[Child].PointId, Parent == 0 ? 7u : 8u);
	}
	EXPECT_EQ(TSet<uint64>(Ids).Num(), 8);

	// An attribute already named "Parent." gets the prefix again; the once-prefixed name goes to
	// the copy of the parent's own attribute.
	const auto MakeFloat = [](const float Value)
	{
		const TSharedRef<FVoxelFloatBuffer> Buffer = MakeShared<FVoxelFloatBuffer>();
		Buffer->Allocate(1);
		Buffer->Edit(0) = Value;
		return Buffer;
	};
	const TSharedRef<FVoxelPointSet> Nested = MakePoints({FVector(0)}, {7});
	Nested->Add(TEXT("Density"), MakeFloat(0.5f));
	Nested->Add(TEXT("Parent.Density"), MakeFloat(9.f));
	const TSharedRef<const FVoxelPointSet> NestedOut = Run(Nested, {});
	const FVoxelFloatBuffer* Once = Find<FVoxelFloatBuffer>(*NestedOut, TEXT("Parent.Density"));
	const FVoxelFloatBuffer* Twice = Find<FVoxelFloatBuffer>(*NestedOut, TEXT("Parent.Parent.Density"));
	ASSERT_TRUE(Once && Twice);
	EXPECT_EQ((*Twice)[0], 9.f);
	EXPECT_EQ((*Once)[0], 0.5f);

	// The same input and seed give the same children; another seed other identifiers.
	EXPECT_TRUE(Run(Parents, {})->Identical(*Out));
	FScatterSettings Reseeded;
	Reseeded.Seed = TEXT("Other");
	EXPECT_NE(GetIds(*Run(Parents, Reseeded)), Ids);
}

// The up axis of a rotated parent, a fixed angular offset, and the radius and count rules.
TEST_F(VoxelPCGRadialScatterTest, RotationOffsetRadiusAndCountRules)
{
	// A quarter turn about X tips the up axis onto -Y: the ring lies in the XZ plane.
	const TSharedRef<FVoxelPointSet> Tipped = MakePoints({FVector(0, 50, 0)}, {3});
	Tipped->Add(TEXT("Rotation"), MakeQuats({FQuat4f(UE_HALF_SQRT_2, 0.f, 0.f, UE_HALF_SQRT_2)}));
	FScatterSettings Eight;
	Eight.NumPoints = {8, 8};
	const TSharedRef<const FVoxelPointSet> Ring = Run(Tipped, Eight);
	for (const FVector& Position : GetPositions(*Ring))
	{
		EXPECT_NEAR(Position.Y, 50., 1e-4);
		EXPECT_NEAR(FVector(Position.X, 0, Position.Z).Size(), 100., 1e-3);
	}
	// Children keep their parent's rotation.
	const TArray<FQuat4f> Rotations = GetRotations(*Ring);
	ASSERT_EQ(Rotations.Num(), 8);
	for (const FQuat4f& Rotation : Rotations)
	{
		EXPECT_EQ(Rotation, FQuat4f(UE_HALF_SQRT_2, 0.f, 0.f, UE_HALF_SQRT_2));
	}

	// A negative offset turns every child by half its size: -90 gives 45 degrees.
	FScatterSettings Turned;
	Turned.RadialOffset = -90.f;
	Turned.NumPoints = {1, 1};
	ExpectNear(GetPositions(*Run(MakePoints({FVector(0)}, {3}), Turned)), {FVector(70.710678, 70.710678, 0)}, 1e-3);

	// Min above Max: Min children, all at distance Min.
	FScatterSettings Inverted;
	Inverted.NumPoints = {5, 2};
	Inverted.Radius = {30.f, 10.f};
	const TArray<FVector> Positions = GetPositions(*Run(MakePoints({FVector(0)}, {3}), Inverted));
	ASSERT_EQ(Positions.Num(), 5);
	for (const FVector& Position : Positions)
	{
		EXPECT_NEAR(Position.Size(), 30., 1e-4);
	}

	// Drawn counts lie in [Min, Max].
	FScatterSettings Ranged;
	Ranged.NumPoints = {2, 6};
	TArray<FVector> Many;
	TArray<uint64> ManyIds;
	for (int32 Index = 0; Index < 50; Index++)
	{
		Many.Add(FVector(1000. * Index, 0, 0));
		ManyIds.Add(uint64(Index) << 9);
	}
	const TSharedRef<const FVoxelPointSet> Children = Run(MakePoints(Many, ManyIds), Ranged);
	const FVoxelPointIdBuffer* ParentIds = Find<FVoxelPointIdBuffer>(*Children, TEXT("Parent.Id"));
	ASSERT_TRUE(ParentIds);
	TMap<uint64, int32> PerParent;
	for (int32 Child = 0; Child < Children->Num; Child++)
	{
		PerParent.FindOrAdd((*ParentIds)[Child].PointId)++;
	}
	EXPECT_EQ(PerParent.Num(), 50);
	for (const TPair<uint64, int32>& It : PerParent)
	{
		EXPECT_GE(It.Value, 2);
		EXPECT_LE(It.Value, 6);
	}
	ExpectNoMessage();
}

// More than 1000 children is reported once per parent and skipped; no children, no output.
TEST_F(VoxelPCGRadialScatterTest, CountLimitsAndMissingAttributes)
{
	const auto ThreeParents = [] { return MakePoints({FVector(0), FVector(1), FVector(2)}, {1, 2, 3}); };
	struct FCase
	{
		const TCHAR* Name;
		FVoxelInt32Range NumPoints;
		int32 ExpectedNum;
		int32 ExpectedMessages;
	};
	const FCase Cases[] = {
		{TEXT("1001"), {1001, 1001}, 0, 3},
		{TEXT("1000"), {1000, 1000}, 3000, 0},
		{TEXT("none"), {0, 0}, 0, 0},
		{TEXT("negative Min above Max"), {-3, -5}, 0, 0},
		{TEXT("Min above Max and above 1000"), {1001, 0}, 0, 3},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		Messages.Reset();
		FScatterSettings Settings;
		Settings.NumPoints = Case.NumPoints;
		EXPECT_EQ(Run(ThreeParents(), Settings)->Num, Case.ExpectedNum);
		EXPECT_EQ(CountMessages(TEXT("{0}: More than 1000 child points generated, skipping")), Case.ExpectedMessages) << TCHAR_TO_UTF8(*AllMessages());
		EXPECT_EQ(Messages.Num(), Case.ExpectedMessages);
	}

	Messages.Reset();
	EXPECT_EQ(Run(MakePoints({FVector(0)}, {}), {})->Num, 0);
	ExpectOnlyMessage(TEXT("{0}: Missing attribute Id"));
	Messages.Reset();
	const TSharedRef<FVoxelPointSet> FloatPositions = MakePoints({FVector(0)}, {1});
	FloatPositions->Add(TEXT("Position"), MakeFloatVectors({FVector(0)}));
	EXPECT_EQ(Run(FloatPositions, {})->Num, 0);
	ExpectOnlyMessage(TEXT("{0}: Missing attribute Position"));
	Messages.Reset();
	EXPECT_EQ(Run(MakePoints({}, {}), {})->Num, 0);
	ExpectNoMessage();
}

// 2,200,000 parents of 1000 children each pass int32: reported, nothing allocated for them.
TEST_F(VoxelPCGRadialScatterTest, TotalPastInt32IsRefused)
{
	const TSharedRef<FVoxelPointSet> Parents = FVoxelPointSet::Create();
	Parents->SetNum(2200000);
	// One value each, standing for every parent.
	Parents->Add(TEXT("Position"), MakeDoubleVectors({FVector(0)}));
	Parents->Add(TEXT("Id"), MakeIds({42}));
	FScatterSettings Settings;
	Settings.NumPoints = {1000, 1000};
	EXPECT_EQ(Run(Parents, Settings)->Num, 0);
	ExpectOnlyMessage(TEXT("{0}: Too many points"));
}
