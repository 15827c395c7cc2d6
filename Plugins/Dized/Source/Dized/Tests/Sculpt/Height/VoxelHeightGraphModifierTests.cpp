// The height graph modifier on one working tile: which samples its graph sees and what it
// writes back, a query split per sample, and the graphs, values and tiles it refuses.

#include "Sculpt/SculptGraphTestUtilities.h"
#include "Sculpt/Height/VoxelHeightGraphModifier.h"
#include "Sculpt/Height/VoxelHeightModifiers.h"
#include "Sculpt/Height/VoxelHeightSculptApply.h"

#include <gtest/gtest.h>
#include <functional>
#include <limits>

namespace
{
	using namespace SculptGraphTest;

	// A 48 x 48 tile whose writable box is (16, 16) to (32, 32); sample (24, 24) lies at the world
	// origin and samples are 12.5 apart. Heights vary per sample, every fifth one void.
	constexpr int32 Size = 48;
	constexpr double Spacing = 12.5;
	constexpr int32 Centre = 24;

	class VoxelHeightGraphModifierTest : public testing::Test
	{
	protected:
		FVoxelHeightSculptApplyState Grid;
		TArray<float> Original;

		void SetUp() override
		{
			Grid.SizeInTiles = FIntPoint(3, 3);
			Grid.SizeInSamples = FIntPoint(Size, Size);
			Grid.NumSamples = Size * Size;
			Grid.bHeightsModified = false;
			Grid.Heights.SetNumUninitialized(Grid.NumSamples);
			for (int32 Index = 0; Index < Grid.NumSamples; Index++)
			{
				Grid.Heights[Index] = Index % 5 == 0 ? NAN : 100.f + 0.37f * float(Index % 97);
			}
			Original = Grid.Heights;
		}

		FVoxelHeightModifierContext MakeContext(const float HeightScale = 1.f)
		{
			FVoxelHeightModifierContext Context(Grid);
			Context.SizeX = Size;
			Context.SizeY = Size;
			Context.AxisX = FVector2D(Spacing, 0);
			Context.AxisY = FVector2D(0, Spacing);
			Context.Origin = FVector2D(-Centre * Spacing, -Centre * Spacing);
			Context.HeightScale = HeightScale;
			Context.HeightOffset = 20.f;
			Context.Bounds = FVoxelIntBox2D(FIntPoint(16, 16), FIntPoint(Size - 16, Size - 16));
			return Context;
		}

		static FVoxelGraphHeightModifier MakeModifier(UVoxelHeightSculptGraph* Graph, const FVector2D& Center = FVector2D(25, -12.5), const float Radius = 70.f)
		{
			FVoxelGraphHeightModifier Modifier;
			Modifier.Center = Center;
			Modifier.Radius = Radius;
			Modifier.Graph.Graph = Graph;
			return Modifier;
		}

		static bool SameBits(const float A, const float B)
		{
			return FMemory::Memcmp(&A, &B, sizeof(float)) == 0;
		}
	};

	// Output <- IsValid ? previous height : 0, read through two calls so that the value comes
	// from the branch's own query.
	UVoxelHeightSculptGraph* MakeSelectGraph()
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelOutputNode_OutputSculptHeight>("Output");
		AddPreviousHeight(Builder, "Condition");
		AddPreviousHeight(Builder, "Value");
		AddSelect(Builder, "Select");
		AddOffset(Builder, "Add", "Value", "Height", 1.f);
		Builder.Link("Condition", "IsValid", "Select", "Index");
		Builder.Link("Add", "Result", "Select", "True");
		Builder.Link("Select", "Result", "Output", "Height");
		return MakeGraph<UVoxelHeightSculptGraph>(Builder);
	}
}

// The graph sees the samples within Radius of Center, with world positions and the tile's
// heights as they are, and its result replaces exactly theirs; one value applies to all of them.
// An output of another count writes nothing and says so.
TEST_F(VoxelHeightGraphModifierTest, WhatTheGraphReturnsIsWrittenToTheSamplesWithinRadius)
{
	const FVector2D Center(25, -12.5);
	using FExpected = std::function<bool(float Previous, const FVector2D& Position, float& New)>;
	struct FCase
	{
		const TCHAR* Name;
		UVoxelHeightSculptGraph* Graph;
		FExpected Expected;
		// The graph's own size error and the modifier's.
		int32 NumErrors;
	};
	const FCase Cases[] = {
		{TEXT("previous + 10"), MakeOffsetGraph<FHeightKind>(10.f), [](const float Previous, const FVector2D&, float& New) { New = Previous + 10.f; return true; }, 0},
		{TEXT("unlinked"), MakeGraphWithOutputs<FHeightKind, FVoxelOutputNode_OutputSculptHeight>(), [](float, const FVector2D&, float& New) { New = 0.f; return true; }, 0},
		{TEXT("one value"), MakeValuesGraph<FHeightKind>(1, 5.f), [](float, const FVector2D&, float& New) { New = 5.f; return true; }, 0},
		{TEXT("local X"), MakeLocalXGraph<FHeightKind>(), [&](float, const FVector2D& Position, float& New) { New = float(Position.X - Center.X); return true; }, 0},
		// Each branch reads its own samples' heights: a void sample is filled with 0, the others
		// are raised by 1.
		{TEXT("per-sample select"), MakeSelectGraph(), [](const float Previous, const FVector2D&, float& New) { New = FMath::IsNaN(Previous) ? 0.f : Previous + 1.f; return true; }, 0},
		{TEXT("two values"), MakeValuesGraph<FHeightKind>(2, 5.f), [](float, const FVector2D&, float&) { return false; }, 2},
		{TEXT("no value"), MakeValuesGraph<FHeightKind>(0, 5.f), [](float, const FVector2D&, float&) { return false; }, 2},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		SetUp();
		FMessageLog Log;
		const TSharedPtr<FVoxelHeightModifierRuntime> Runtime = MakeModifier(Case.Graph, Center).MakeRuntime();
		ASSERT_TRUE(Runtime.IsValid()) << TCHAR_TO_UTF8(*Log.Joined());
		const FVoxelHeightModifierContext Context = MakeContext();
		Runtime->Apply(Context);
		EXPECT_EQ(Log.Errors.Num(), Case.NumErrors) << TCHAR_TO_UTF8(*Log.Joined());

		int32 NumSelected = 0;
		bool bAnyWritten = false;
		for (int32 Y = 0; Y < Size; Y++)
		{
			for (int32 X = 0; X < Size; X++)
			{
				const int32 Index = Context.GetIndex(X, Y);
				const FVector2D Position = Context.GetWorldPosition(X, Y);
				const bool bSelected = Context.Bounds.Contains(FIntPoint(X, Y)) && FVector2D::DistSquared(Position, Center) <= 70. * 70.;
				float Want = Original[Index];
				const bool bWritten = bSelected && Case.Expected(Original[Index], Position, Want);
				NumSelected += bSelected;
				bAnyWritten |= bWritten;
				ASSERT_TRUE(SameBits(Grid.Heights[Index], Want)) << X << " " << Y << ": " << Grid.Heights[Index] << " for " << Want << " " << TCHAR_TO_UTF8(*Log.Joined());
			}
		}
		EXPECT_GT(NumSelected, 50);
		EXPECT_EQ(Grid.bHeightsModified, bAnyWritten);
	}
}

// Handed back unchanged, every height stays bit for bit, void ones void.
TEST_F(VoxelHeightGraphModifierTest, ThePreviousHeightFedBackKeepsEveryHeight)
{
	FMessageLog Log;
	const TSharedPtr<FVoxelHeightModifierRuntime> Runtime = MakeModifier(MakeIdentityGraph<FHeightKind>(), FVector2D(0, 0), 1000.f).MakeRuntime();
	ASSERT_TRUE(Runtime.IsValid()) << TCHAR_TO_UTF8(*Log.Joined());
	Runtime->Apply(MakeContext(0.5f));
	EXPECT_EQ(FMemory::Memcmp(Grid.Heights.GetData(), Original.GetData(), Original.Num() * sizeof(float)), 0);
	EXPECT_TRUE(Grid.bHeightsModified);
	EXPECT_TRUE(Log.Errors.IsEmpty()) << TCHAR_TO_UTF8(*Log.Joined());
}

// No graph gives no runtime silently (the caller reports it); a graph without exactly one output
// of its kind, or a centre or radius from a client that is not finite, gives none and a message.
TEST_F(VoxelHeightGraphModifierTest, ModifiersThatCannotRunMakeNoRuntime)
{
	const float Inf = std::numeric_limits<float>::infinity();
	struct FCase
	{
		const TCHAR* Name;
		FVoxelGraphHeightModifier Modifier;
		bool bReported;
	};
	const FCase Cases[] = {
		{TEXT("no graph"), MakeModifier(nullptr), false},
		{TEXT("no output node"), MakeModifier(MakeGraphWithOutputs<FHeightKind>()), true},
		{TEXT("two output nodes"), MakeModifier(MakeGraphWithOutputs<FHeightKind, FVoxelOutputNode_OutputSculptHeight, FVoxelOutputNode_OutputSculptHeight>()), true},
		{TEXT("a distance output node"), MakeModifier(MakeGraphWithOutputs<FHeightKind, FVoxelOutputNode_OutputSculptDistance>()), true},
		{TEXT("NaN centre"), MakeModifier(MakeOffsetGraph<FHeightKind>(1.f), FVector2D(0, NAN)), true},
		{TEXT("infinite centre"), MakeModifier(MakeOffsetGraph<FHeightKind>(1.f), FVector2D(Inf, 0)), true},
		{TEXT("infinite radius"), MakeModifier(MakeOffsetGraph<FHeightKind>(1.f), FVector2D(0, 0), Inf), true},
		{TEXT("NaN radius"), MakeModifier(MakeOffsetGraph<FHeightKind>(1.f), FVector2D(0, 0), NAN), true},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		FMessageLog Log;
		EXPECT_FALSE(Case.Modifier.MakeRuntime().IsValid());
		EXPECT_EQ(!Log.Errors.IsEmpty(), Case.bReported) << TCHAR_TO_UTF8(*Log.Joined());
	}
}

// The bounds are Center +- Radius; a tile whose vertical scale is zero or not finite could not
// store the heights back, so it is left alone with a message.
TEST_F(VoxelHeightGraphModifierTest, BoundsAndTilesWithoutAVerticalScale)
{
	const TSharedPtr<FVoxelHeightModifierRuntime> Runtime = MakeModifier(MakeOffsetGraph<FHeightKind>(10.f), FVector2D(25, -12.5), 70.f).MakeRuntime();
	ASSERT_TRUE(Runtime.IsValid());
	const FVoxelBox2D Bounds = Runtime->GetBounds();
	EXPECT_EQ(Bounds.Min, FVector2D(-45, -82.5));
	EXPECT_EQ(Bounds.Max, FVector2D(95, 57.5));

	for (const float HeightScale : {0.f, NAN, std::numeric_limits<float>::infinity()})
	{
		SCOPED_TRACE(HeightScale);
		SetUp();
		FMessageLog Log;
		Runtime->Apply(MakeContext(HeightScale));
		EXPECT_EQ(Log.Errors.Num(), 1) << TCHAR_TO_UTF8(*Log.Joined());
		EXPECT_FALSE(Grid.bHeightsModified);
		EXPECT_EQ(FMemory::Memcmp(Grid.Heights.GetData(), Original.GetData(), Original.Num() * sizeof(float)), 0);
	}
}
