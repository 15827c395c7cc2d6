// The volume graph modifier on a bare working grid: which voxels its graph sees and what it
// writes back, and the graphs, transforms and outputs it refuses.

#include "Sculpt/SculptGraphTestUtilities.h"
#include "Sculpt/Height/VoxelHeightModifiers.h"
#include "Sculpt/Volume/VoxelVolumeGraphModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Math/RotationMatrix.h"
#include "Math/ScaleMatrix.h"
#include "Math/TranslationMatrix.h"

#include <gtest/gtest.h>
#include <functional>
#include <limits>

namespace
{
	using namespace SculptGraphTest;

	constexpr double VoxelSize = 10.;

	// A 32^3 grid (16^3 writable) of 10-unit voxels centred on the world origin: distances of a
	// ground plane with some relief, every seventh voxel void.
	struct FTestGrid
	{
		TSharedRef<FVoxelVolumeSculptGrid> Grid = MakeShared<FVoxelVolumeSculptGrid>();
		FMatrix VoxelToWorld = FScaleMatrix(FVector(VoxelSize));
		TArray<float> Original;

		FTestGrid()
		{
			Grid->SizeInChunks = FIntVector(4);
			Grid->Size = FIntVector(32);
			Grid->NumVoxels = 32 * 32 * 32;
			Grid->ChunkMin = FIntVector(-2);
			Grid->Distances.SetNumUninitialized(Grid->NumVoxels);
			for (int32 Index = 0; Index < Grid->NumVoxels; Index++)
			{
				Grid->Distances[Index] = Index % 7 == 0 ? NAN : float(Index / (32 * 32) - 16) + 0.1f * float(Index % 5);
			}
			Original = Grid->Distances;
		}

		FVoxelVolumeModifierContext Context() const
		{
			return FVoxelVolumeModifierContext(*Grid, VoxelToWorld);
		}
	};

	FVoxelGraphVolumeModifier MakeModifier(UVoxelVolumeSculptGraph* Graph, const FVector& Translation = FVector(10, -20, 0), const float Radius = 60.f)
	{
		FVoxelGraphVolumeModifier Modifier;
		Modifier.Transform.SetTranslation(Translation);
		Modifier.Radius = Radius;
		Modifier.Graph.Graph = Graph;
		return Modifier;
	}

	bool SameFloat(const float A, const float B)
	{
		return (FMath::IsNaN(A) && FMath::IsNaN(B)) || FMath::IsNearlyEqual(A, B, 1e-4f * FMath::Max(1.f, FMath::Abs(B)));
	}
}

// The graph sees the voxels within Radius of the translation, with world positions and previous
// world distances, and its result replaces exactly theirs; one value applies to all of them. An
// output of another count writes nothing and says so.
TEST(VoxelVolumeGraphModifierTest, WhatTheGraphReturnsIsWrittenToTheVoxelsWithinRadius)
{
	const FVector Translation(10, -20, 0);
	// The new world distance of a selected voxel, or nothing for an edit that writes nothing.
	using FExpected = std::function<bool(float Previous, const FVector& Position, float& New)>;
	struct FCase
	{
		const TCHAR* Name;
		UVoxelVolumeSculptGraph* Graph;
		FExpected Expected;
		// The graph's own size error and the modifier's.
		int32 NumErrors;
	};
	const FCase Cases[] = {
		{TEXT("previous + 10"), MakeOffsetGraph<FVolumeKind>(10.f), [](const float Previous, const FVector&, float& New) { New = Previous + 10.f; return true; }, 0},
		{TEXT("unlinked"), MakeGraphWithOutputs<FVolumeKind, FVoxelOutputNode_OutputSculptDistance>(), [](float, const FVector&, float& New) { New = 0.f; return true; }, 0},
		{TEXT("one value"), MakeValuesGraph<FVolumeKind>(1, 5.f), [](float, const FVector&, float& New) { New = 5.f; return true; }, 0},
		{TEXT("local X"), MakeLocalXGraph<FVolumeKind>(), [&](float, const FVector& Position, float& New) { New = float(Position.X - Translation.X); return true; }, 0},
		{TEXT("two values"), MakeValuesGraph<FVolumeKind>(2, 5.f), [](float, const FVector&, float&) { return false; }, 2},
		{TEXT("no value"), MakeValuesGraph<FVolumeKind>(0, 5.f), [](float, const FVector&, float&) { return false; }, 2},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		FMessageLog Log;
		const FTestGrid Test;
		const TSharedPtr<FVoxelVolumeModifierRuntime> Runtime = MakeModifier(Case.Graph, Translation).MakeRuntime();
		ASSERT_TRUE(Runtime.IsValid()) << TCHAR_TO_UTF8(*Log.Joined());
		const FVoxelVolumeModifierContext Context = Test.Context();
		Runtime->Apply(Context);
		EXPECT_EQ(Log.Errors.Num(), Case.NumErrors) << TCHAR_TO_UTF8(*Log.Joined());

		int32 NumSelected = 0;
		bool bAnyWritten = false;
		for (int32 Z = 0; Z < 32; Z++)
		{
			for (int32 Y = 0; Y < 32; Y++)
			{
				for (int32 X = 0; X < 32; X++)
				{
					const int32 Index = Context.GetIndex(X, Y, Z);
					const FVector Position = Context.GetWorldPosition(X, Y, Z);
					const bool bSelected = Context.Bounds.Contains(FIntVector(X, Y, Z)) && FVector::DistSquared(Position, Translation) <= 60. * 60.;
					const float Previous = Test.Original[Index] * float(VoxelSize);
					float Want = Previous;
					const bool bWritten = bSelected && Case.Expected(Previous, Position, Want);
					const float Actual = Test.Grid->Distances[Index] * float(VoxelSize);
					NumSelected += bSelected;
					bAnyWritten |= bWritten;
					ASSERT_TRUE(SameFloat(Actual, Want)) << X << " " << Y << " " << Z << ": " << Actual << " for " << Want << " " << TCHAR_TO_UTF8(*Log.Joined());
				}
			}
		}
		EXPECT_GT(NumSelected, 100);
		EXPECT_EQ(Test.Grid->bDistancesModified, bAnyWritten ? 1 : 0);
	}
}

// Handed back unchanged, every distance stays, void ones void.
TEST(VoxelVolumeGraphModifierTest, ThePreviousDistanceFedBackKeepsEveryVoxel)
{
	FMessageLog Log;
	const FTestGrid Test;
	const TSharedPtr<FVoxelVolumeModifierRuntime> Runtime = MakeModifier(MakeIdentityGraph<FVolumeKind>(), FVector::ZeroVector, 1000.f).MakeRuntime();
	ASSERT_TRUE(Runtime.IsValid()) << TCHAR_TO_UTF8(*Log.Joined());
	Runtime->Apply(Test.Context());
	for (int32 Index = 0; Index < Test.Grid->NumVoxels; Index++)
	{
		if (FMath::IsNaN(Test.Original[Index]))
		{
			ASSERT_TRUE(FMath::IsNaN(Test.Grid->Distances[Index])) << Index;
		}
		else
		{
			ASSERT_FLOAT_EQ(Test.Grid->Distances[Index], Test.Original[Index]) << Index;
		}
	}
	EXPECT_EQ(Test.Grid->bDistancesModified, 1);
	EXPECT_TRUE(Log.Errors.IsEmpty()) << TCHAR_TO_UTF8(*Log.Joined());
}

// No graph gives no runtime silently (the caller reports it); a graph without exactly one output
// of its kind, or a transform or radius from a peer that is not finite, gives none and a message.
TEST(VoxelVolumeGraphModifierTest, ModifiersThatCannotRunMakeNoRuntime)
{
	const double Inf = std::numeric_limits<double>::infinity();
	struct FCase
	{
		const TCHAR* Name;
		FVoxelGraphVolumeModifier Modifier;
		bool bReported;
	};
	FVoxelGraphVolumeModifier NaNTranslation = MakeModifier(MakeOffsetGraph<FVolumeKind>(1.f), FVector(NAN, 0, 0));
	FVoxelGraphVolumeModifier InfiniteScale = MakeModifier(MakeOffsetGraph<FVolumeKind>(1.f));
	InfiniteScale.Transform.SetScale3D(FVector(1, Inf, 1));
	FVoxelGraphVolumeModifier ZeroScale = MakeModifier(MakeOffsetGraph<FVolumeKind>(1.f));
	ZeroScale.Transform.SetScale3D(FVector(1, 0, 1));
	FVoxelGraphVolumeModifier NaNRotation = MakeModifier(MakeOffsetGraph<FVolumeKind>(1.f));
	NaNRotation.Transform.SetRotation(FQuat(NAN, 0, 0, 1));
	const FCase Cases[] = {
		{TEXT("no graph"), MakeModifier(nullptr), false},
		{TEXT("no output node"), MakeModifier(MakeGraphWithOutputs<FVolumeKind>()), true},
		{TEXT("two output nodes"), MakeModifier(MakeGraphWithOutputs<FVolumeKind, FVoxelOutputNode_OutputSculptDistance, FVoxelOutputNode_OutputSculptDistance>()), true},
		{TEXT("a height output node"), MakeModifier(MakeGraphWithOutputs<FVolumeKind, FVoxelOutputNode_OutputSculptHeight>()), true},
		{TEXT("NaN translation"), NaNTranslation, true},
		{TEXT("infinite scale"), InfiniteScale, true},
		{TEXT("zero scale"), ZeroScale, true},
		{TEXT("NaN rotation"), NaNRotation, true},
		{TEXT("infinite radius"), MakeModifier(MakeOffsetGraph<FVolumeKind>(1.f), FVector::ZeroVector, float(Inf)), true},
		{TEXT("NaN radius"), MakeModifier(MakeOffsetGraph<FVolumeKind>(1.f), FVector::ZeroVector, NAN), true},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		FMessageLog Log;
		EXPECT_FALSE(Case.Modifier.MakeRuntime().IsValid());
		EXPECT_EQ(!Log.Errors.IsEmpty(), Case.bReported) << TCHAR_TO_UTF8(*Log.Joined());
	}
}

// The bounds are the translation +- Radius; a context whose voxels have no size writes nothing.
TEST(VoxelVolumeGraphModifierTest, BoundsAndADegenerateContext)
{
	const TSharedPtr<FVoxelVolumeModifierRuntime> Runtime = MakeModifier(MakeOffsetGraph<FVolumeKind>(10.f), FVector(10, -20, 5), 60.f).MakeRuntime();
	ASSERT_TRUE(Runtime.IsValid());
	const FVoxelBox Bounds = Runtime->GetBounds();
	EXPECT_EQ(Bounds.Min, FVector(-50, -80, -55));
	EXPECT_EQ(Bounds.Max, FVector(70, 40, 65));

	FMessageLog Log;
	FTestGrid Test;
	Test.VoxelToWorld = FScaleMatrix(FVector(0.));
	Runtime->Apply(Test.Context());
	EXPECT_EQ(Log.Errors.Num(), 1) << TCHAR_TO_UTF8(*Log.Joined());
	EXPECT_EQ(Test.Grid->bDistancesModified, 0);
	EXPECT_EQ(FMemory::Memcmp(Test.Grid->Distances.GetData(), Test.Original.GetData(), Test.Original.Num() * sizeof(float)), 0);
}

// In a rotated, scaled frame the voxels the graph gets are still exactly those within Radius.
TEST(VoxelVolumeGraphModifierTest, ARotatedFrameSelectsTheVoxelsWithinRadius)
{
	FMessageLog Log;
	FTestGrid Test;
	Test.VoxelToWorld = FScaleMatrix(FVector(VoxelSize)) * FRotationMatrix(FRotator(30, 45, 10)) * FTranslationMatrix(FVector(3, -7, 11));
	const FVector Translation(13, -27, 4);
	const TSharedPtr<FVoxelVolumeModifierRuntime> Runtime = MakeModifier(MakeValuesGraph<FVolumeKind>(1, 1000.f), Translation, 55.f).MakeRuntime();
	ASSERT_TRUE(Runtime.IsValid()) << TCHAR_TO_UTF8(*Log.Joined());
	const FVoxelVolumeModifierContext Context = Test.Context();
	Runtime->Apply(Context);

	int32 NumSelected = 0;
	int32 NumWrong = 0;
	for (int32 Index = 0; Index < Test.Grid->NumVoxels; Index++)
	{
		const FIntVector Voxel(Index % 32, (Index / 32) % 32, Index / (32 * 32));
		const bool bSelected = Context.Bounds.Contains(Voxel) && FVector::DistSquared(Context.GetWorldPosition(Voxel.X, Voxel.Y, Voxel.Z), Translation) <= 55. * 55.;
		const bool bWritten = Test.Grid->Distances[Index] * float(VoxelSize) == 1000.f;
		NumSelected += bSelected;
		NumWrong += bSelected != bWritten;
	}
	EXPECT_GT(NumSelected, 100);
	EXPECT_EQ(NumWrong, 0);
	EXPECT_TRUE(Log.Errors.IsEmpty()) << TCHAR_TO_UTF8(*Log.Joined());
}

// Modifiers from peers are found by name: the graph modifier is one of the volume modifiers only.
TEST(VoxelVolumeGraphModifierTest, IsFoundByNameAmongTheVolumeModifiers)
{
	EXPECT_EQ(FVoxelVolumeModifier::FindStructByName(TEXT("VoxelGraphVolumeModifier")), FVoxelGraphVolumeModifier::StaticStruct());
	EXPECT_EQ(FVoxelHeightModifier::FindStructByName(TEXT("VoxelGraphVolumeModifier")), nullptr);
	EXPECT_EQ(FVoxelHeightModifier::FindStructByName(TEXT("VoxelGraphHeightModifier")), FVoxelGraphHeightModifier::StaticStruct());
}
