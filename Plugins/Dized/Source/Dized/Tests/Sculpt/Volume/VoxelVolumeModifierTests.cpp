// Volume modifiers on a bare working grid: their shapes and merges, their bounds, the border they
// must not write, and the modifiers from peers they refuse.

#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeModifiers.h"
#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Sculpt/VoxelSculptFlattenBounds.h"
#include "Math/ScaleMatrix.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Metadata/VoxelMetadata.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// A grid of Size^3 voxels whose voxel (0, 0, 0) sits at world -Size/2 * VoxelSize, so the world
	// origin is at its centre.
	struct FTestGrid
	{
		// Shared, so the const methods below, and a const FTestGrid, can still have their voxels
		// edited: constness stops at the reference and does not reach the grid it points to.
		TSharedRef<FVoxelVolumeSculptGrid> Grid = MakeShared<FVoxelVolumeSculptGrid>();
		double VoxelSize = 1.;
		// Scales voxel units to world units. It has to agree with VoxelSize, because World()
		// multiplies by VoxelSize while modifiers work from this matrix.
		FMatrix VoxelToWorld = FMatrix::Identity;

		// Fill is in voxel units, not world units: with 10-unit voxels a Fill of 7 reads back from
		// World() as 70. The default NAN makes the whole grid void.
		explicit FTestGrid(const int32 SizeInChunks, const double InVoxelSize = 10., const float Fill = NAN)
			: VoxelSize(InVoxelSize)
		{
			Grid->SizeInChunks = FIntVector(SizeInChunks);
			// A chunk is 8 voxels wide, so 4 chunks give 32 voxels per axis. The outermost chunk
			// on each side is border, which leaves voxels 8 to 23 writable there.
			Grid->Size = FIntVector(SizeInChunks * 8);
			Grid->NumVoxels = Grid->Size.X * Grid->Size.Y * Grid->Size.Z;
			// Integer division truncates toward zero: 4 chunks start at chunk -2, which puts voxel
			// 16 at world 0, while 3 chunks start at -1.
			Grid->ChunkMin = FIntVector(-SizeInChunks / 2);
			Grid->Distances.Init(Fill, Grid->NumVoxels);
			VoxelToWorld = FScaleMatrix(FVector(VoxelSize));
		}

		FVoxelVolumeModifierContext Context() const
		{
			return FVoxelVolumeModifierContext(*Grid, VoxelToWorld);
		}

		// Builds a fresh context for each call, so the runtime sees the grid's current distances,
		// including direct writes a test made beforehand.
		void Apply(const FVoxelVolumeModifierRuntime& Runtime) const
		{
			Runtime.Apply(Context());
		}

		// The world distance at a voxel.
		float World(const FIntVector& Voxel) const
		{
			return Grid->Distances[Grid->GetIndex(Voxel.X, Voxel.Y, Voxel.Z)] * float(VoxelSize);
		}

		// Visits just the voxels inside the context's Bounds, with Max exclusive, and hands Body
		// both the voxel and its world position. The border is skipped, so tests that fill the
		// grid through this leave the border at its initial Fill.
		template <typename FBody>
		void ForEachWritable(FBody&& Body) const
		{
			const FVoxelVolumeModifierContext Frame = Context();
			for (int32 Z = Frame.Bounds.Min.Z; Z < Frame.Bounds.Max.Z; Z++)
			{
				for (int32 Y = Frame.Bounds.Min.Y; Y < Frame.Bounds.Max.Y; Y++)
				{
					for (int32 X = Frame.Bounds.Min.X; X < Frame.Bounds.Max.X; X++)
					{
						Body(FIntVector(X, Y, Z), Frame.GetWorldPosition(X, Y, Z));
					}
				}
			}
		}
	};

	// For finite parameters only: ToSharedRef asserts on a null pointer, and MakeRuntime returns
	// null for a modifier it refuses. Tests of refusal therefore call MakeRuntime themselves.
	TSharedRef<FVoxelVolumeModifierRuntime> Sphere(const FVector& Center, const float Radius, const float Smoothness, const EVoxelSculptMode Mode)
	{
		FVoxelSphereVolumeModifier Modifier;
		Modifier.Center = Center;
		Modifier.Radius = Radius;
		Modifier.Smoothness = Smoothness;
		Modifier.Mode = Mode;
		return Modifier.MakeRuntime().ToSharedRef();
	}

	// The centre is fixed at (5, -5, 0), half a voxel off the lattice in X and Y for 10-unit
	// voxels. Expected distances and the sphere compared with this cube have to use the same
	// centre.
	TSharedRef<FVoxelVolumeModifierRuntime> Cube(const FVector& Size, const FRotator& Rotation, const float Roundness, const float Smoothness, const EVoxelSculptMode Mode)
	{
		FVoxelCubeVolumeModifier Modifier;
		Modifier.Center = FVector(5, -5, 0);
		Modifier.Size = Size;
		Modifier.Rotation = Rotation;
		Modifier.Roundness = Roundness;
		Modifier.Smoothness = Smoothness;
		Modifier.Mode = Mode;
		return Modifier.MakeRuntime().ToSharedRef();
	}

	// Closed on both ends, so a position exactly on a face of the box counts as inside.
	bool Contains(const FVoxelBox& Box, const FVector& Position)
	{
		return Position.X >= Box.Min.X && Position.Y >= Box.Min.Y && Position.Z >= Box.Min.Z &&
			Position.X <= Box.Max.X && Position.Y <= Box.Max.Y && Position.Z <= Box.Max.Z;
	}
}

TEST(VoxelVolumeModifierTest, SphereBoundsReachRadiusPlusItsSmoothing)
{
	// The reach is 100 * (1 + 0.5) = 150 on each axis, hence 10 - 150 = -140 and 10 + 150 = 160
	// along X.
	const FVoxelBox Bounds = Sphere(FVector(10, 20, 30), 100.f, 0.5f, EVoxelSculptMode::Add)->GetBounds();
	EXPECT_EQ(Bounds.Min, FVector(-140, -130, -120));
	EXPECT_EQ(Bounds.Max, FVector(160, 170, 180));
	// A radius of -100 would put the minimum at 100 and the maximum at -100. The box must not come
	// out inverted, so both ends meet at 0.
	const FVoxelBox Inverted = Sphere(FVector(0), -100.f, 0.f, EVoxelSculptMode::Add)->GetBounds();
	EXPECT_EQ(Inverted.Min, FVector(0));
	EXPECT_EQ(Inverted.Max, FVector(0)) << "an inverted axis collapses to its midpoint";
}

TEST(VoxelVolumeModifierTest, ShapesOverVoidWriteTheirDistance)
{
	// Add writes the shape's distance, Remove its negation: outside the shape becomes matter.
	struct FCase
	{
		const char* Name;
		TSharedRef<FVoxelVolumeModifierRuntime> Runtime;
		// The expected signed distance in world units, negative inside the shape. For the cubes, Q
		// is the distance past each face: at (65, -5, 0) it is (20, -30, -20), so only the
		// positive part counts and the result is 20. At the centre it is (-40, -30, -20), and the
		// largest component gives -20.
		TFunction<double(const FVector&)> Shape;
		float Sign;
	};
	const FCase Cases[] = {
		{"sphere add", Sphere(FVector(0), 60.f, 0.5f, EVoxelSculptMode::Add), [](const FVector& P) { return P.Size() - 60.; }, 1.f},
		{"sphere remove", Sphere(FVector(0), 60.f, 0.5f, EVoxelSculptMode::Remove), [](const FVector& P) { return P.Size() - 60.; }, -1.f},
		{"cube add", Cube(FVector(80, 60, 40), FRotator(0), 0.f, 0.2f, EVoxelSculptMode::Add), [](const FVector& P)
		{
			const FVector Q = (P - FVector(5, -5, 0)).GetAbs() - FVector(40, 30, 20);
			return FMath::Min(Q.GetMax(), 0.) + Q.ComponentMax(FVector::ZeroVector).Size();
		}, 1.f},
		{"cube remove", Cube(FVector(80, 60, 40), FRotator(0), 0.f, 0.2f, EVoxelSculptMode::Remove), [](const FVector& P)
		{
			const FVector Q = (P - FVector(5, -5, 0)).GetAbs() - FVector(40, 30, 20);
			return FMath::Min(Q.GetMax(), 0.) + Q.ComponentMax(FVector::ZeroVector).Size();
		}, -1.f},
	};
	for (const FCase& Case : Cases)
	{
		// Left at the default NAN fill. With no stored distance to blend with, the nonzero
		// smoothness of these shapes must not show in the result.
		const FTestGrid Grid(4);
		Grid.Apply(*Case.Runtime);
		EXPECT_TRUE(Grid.Grid->bDistancesModified) << Case.Name;
		int32 Wrong = 0;
		Grid.ForEachWritable([&](const FIntVector& Voxel, const FVector& Position)
		{
			// A comparison with NaN is false, so a voxel the modifier left void counts as wrong
			// too. The shape thus has to be written to the whole writable region, not just near
			// its surface.
			Wrong += !FMath::IsNearlyEqual(Grid.World(Voxel), Case.Sign * float(Case.Shape(Position)), 1e-3f);
		});
		EXPECT_EQ(Wrong, 0) << Case.Name;
	}
}

TEST(VoxelVolumeModifierTest, RoundCubeWithEqualSidesIsASphere)
{
	// Both grids start from the same finite distance, 35 voxels or 350 world units, so the shapes
	// go through the merge with existing terrain instead of the plain write over void.
	const FTestGrid CubeGrid(4, 10., 35.f);
	const FTestGrid SphereGrid(4, 10., 35.f);
	// Any rotation of a sphere is the sphere; smoothing over the half diagonal sqrt(3) * 50.
	CubeGrid.Apply(*Cube(FVector(100), FRotator(20, 30, 40), 1.f, 0.25f, EVoxelSculptMode::Add));
	FVoxelSphereVolumeModifier Modifier;
	Modifier.Center = FVector(5, -5, 0);
	Modifier.Radius = 50.f;
	// Sphere smoothing scales with the radius, cube smoothing with the half diagonal. Both come to
	// the same width: 0.25 * sqrt(3) * 50 = 21.65 world units. Mode is not set here, so the
	// comparison relies on the default matching the cube's Add.
	Modifier.Smoothness = 0.25f * FMath::Sqrt(3.f);
	SphereGrid.Apply(*Modifier.MakeRuntime());
	int32 Wrong = 0;
	CubeGrid.ForEachWritable([&](const FIntVector& Voxel, const FVector&)
	{
		Wrong += !FMath::IsNearlyEqual(CubeGrid.World(Voxel), SphereGrid.World(Voxel), 1e-2f);
	});
	EXPECT_EQ(Wrong, 0);
}

TEST(VoxelVolumeModifierTest, CubeBoundsEncloseRotatedAndSmoothedShapes)
{
	// Every voxel the edit changes on a flat terrain must lie inside the bounds: otherwise a
	// peer's application skips the chunks holding it.
	struct FCase
	{
		const char* Name;
		FVector Size;
		// The arguments are pitch, yaw and roll in degrees, so (0, 45, 30) turns the long X side
		// by 45 about Z and rolls it by 30.
		FRotator Rotation;
		float Smoothness;
	};
	const FCase Cases[] = {
		{"rotated", FVector(200, 40, 40), FRotator(0, 45, 30), 0.f},
		{"smoothed flat slab", FVector(200, 200, 20), FRotator(0), 0.5f},
		{"tall and turned", FVector(20, 20, 240), FRotator(60, 0, 0), 0.1f},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelCubeVolumeModifier Modifier;
		Modifier.Center = FVector(0);
		Modifier.Size = Case.Size;
		Modifier.Rotation = Case.Rotation;
		Modifier.Smoothness = Case.Smoothness;
		const TSharedRef<FVoxelVolumeModifierRuntime> Runtime = Modifier.MakeRuntime().ToSharedRef();
		const FVoxelBox Bounds = Runtime->GetBounds();

		// Far from any surface, only the shape itself becomes matter.
		const FTestGrid Grid(8, 5., 1.e4f);
		Grid.Apply(*Runtime);
		int32 Changed = 0;
		int32 Outside = 0;
		Grid.ForEachWritable([&](const FIntVector& Voxel, const FVector& Position)
		{
			// Zero or less is matter. The grid started at 1.e4 voxels, or 50000 world units, from
			// any surface, so matter found here came from the edit.
			if (Grid.World(Voxel) <= 0.f)
			{
				Changed++;
				Outside += !Contains(Bounds, Position);
			}
		});
		// Without this the containment check could pass on an edit that changed nothing.
		EXPECT_GT(Changed, 0) << Case.Name;
		EXPECT_EQ(Outside, 0) << Case.Name;
		// The old box, Center +- Size / 2 (1 + Smoothness), misses part of these shapes.
		const FVector OldExtent = Case.Size * 0.5 * (1. + Case.Smoothness);
		// One axis beyond OldExtent is enough. For the tall case the half length of 120 tipped by
		// 60 degrees reaches about 120 * sin(60) = 104 along X, where OldExtent allows 10 * 1.1 =
		// 11.
		EXPECT_TRUE(Bounds.Max.X > OldExtent.X || Bounds.Max.Y > OldExtent.Y || Bounds.Max.Z > OldExtent.Z) << Case.Name;
	}
}

TEST(VoxelVolumeModifierTest, FlattenBoundsEncloseTallCylindersAlongTheirNormal)
{
	FVoxelFlattenVolumeModifier Modifier;
	Modifier.Center = FVector(0);
	// Length sqrt(2), not 1: only the direction of the normal may matter, not its length.
	Modifier.Normal = FVector(1, 1, 0);
	Modifier.Radius = 30.f;
	Modifier.Height = 150.f;
	Modifier.Falloff = 0.5f;
	Modifier.Type = EVoxelLevelToolType::Both;
	const TSharedRef<FVoxelVolumeModifierRuntime> Runtime = Modifier.MakeRuntime().ToSharedRef();
	const FVoxelBox Bounds = Runtime->GetBounds();

	// Matter below Z = 0, the cylinder lying in it: Both fills matter above the ground along the
	// half of the axis below the centre and carves below it along the other half.
	const FTestGrid Grid(8, 5.);
	// Stored distances are in voxels, so the world height is divided by the voxel size of 5. A
	// voxel at Z = -20 stores -4. The border stays void.
	Grid.ForEachWritable([&](const FIntVector& Voxel, const FVector& Position)
	{
		Grid.Grid->Distances[Grid.Grid->GetIndex(Voxel.X, Voxel.Y, Voxel.Z)] = float(Position.Z) / 5.f;
	});
	// A copy, not a reference: Apply edits the array in place, and the comparison below needs the
	// values from before it.
	const TArray<float> Before = Grid.Grid->Distances;
	Grid.Apply(*Runtime);
	int32 Flipped = 0;
	int32 Outside = 0;
	Grid.ForEachWritable([&](const FIntVector& Voxel, const FVector& Position)
	{
		const int32 Index = Grid.Grid->GetIndex(Voxel.X, Voxel.Y, Voxel.Z);
		// Counts voxels that went from matter to empty or back. A distance that changes but keeps
		// its side does not count, so the bounds are held to enclosing each moved part of the
		// surface, not each rewritten value.
		if ((Before[Index] <= 0.f) != (Grid.Grid->Distances[Index] <= 0.f))
		{
			Flipped++;
			Outside += !Contains(Bounds, Position);
		}
	});
	EXPECT_GT(Flipped, 0);
	EXPECT_EQ(Outside, 0);
	// 150 along the diagonal (1, 1, 0) is 150 / sqrt(2), about 106, along X. Bounds built from the
	// radius of 30 alone would fall well short of 100.
	EXPECT_GT(Bounds.Max.X, 100.) << "the height reaches beyond the radius along the normal";
}

TEST(VoxelVolumeModifierTest, FlattenBoundsEncloseEveryChangedSignWhateverTheTiltAndFalloff)
{
	struct FCase
	{
		FVector Center;
		FVector Normal;
		float Radius;
		float Height;
		// Deliberately not limited to 0..1 in the cases below: the bounds have to hold for values
		// outside that range as well, since the runtime accepts them.
		float Falloff;
	};
	// Matter below Z = 0; each cylinder pair crosses the ground so Both fills and carves.
	const FCase Cases[] = {
		{FVector(0, 0, 10), FVector(0, 0, 1), 60.f, 20.f, 0.f},
		{FVector(0, 0, 0), FVector(0.3, -0.5, 0.8), 40.f, 120.f, 1.f},
		{FVector(10, -10, 0), FVector(1, 0, 0.2), 20.f, 140.f, 2.f},     // falloff above 1
		{FVector(0, 0, 0), FVector(0, 1, 1), 50.f, 100.f, -0.5f},       // falloff below 0
		{FVector(0, 0, 5), FVector(0, 0, 0), 50.f, 60.f, 0.25f},        // no direction: +Z
	};
	for (int32 CaseIndex = 0; CaseIndex < int32(UE_ARRAY_COUNT(Cases)); CaseIndex++)
	{
		const FCase& Case = Cases[CaseIndex];
		FVoxelFlattenVolumeModifier Modifier;
		Modifier.Center = Case.Center;
		Modifier.Normal = Case.Normal;
		Modifier.Radius = Case.Radius;
		Modifier.Height = Case.Height;
		Modifier.Falloff = Case.Falloff;
		Modifier.Type = EVoxelLevelToolType::Both;
		const TSharedRef<FVoxelVolumeModifierRuntime> Runtime = Modifier.MakeRuntime().ToSharedRef();
		const FVoxelBox Bounds = Runtime->GetBounds();
		// One rule for the runtime and for whoever asks for the box of a flatten.
		const FVoxelBox Shared = FVoxelSculptFlattenBounds::Get(Case.Center, Case.Normal, Case.Radius, Case.Height, Case.Falloff);
		// Exact comparison, without a tolerance: the runtime and the shared helper must arrive at
		// the same numbers, so a change to the rule has to reach both.
		EXPECT_EQ(Bounds.Min, Shared.Min) << "case " << CaseIndex;
		EXPECT_EQ(Bounds.Max, Shared.Max) << "case " << CaseIndex;

		const FTestGrid Grid(8, 5.);
		Grid.ForEachWritable([&](const FIntVector& Voxel, const FVector& Position)
		{
			Grid.Grid->Distances[Grid.Grid->GetIndex(Voxel.X, Voxel.Y, Voxel.Z)] = float(Position.Z) / 5.f;
		});
		const TArray<float> Before = Grid.Grid->Distances;
		Grid.Apply(*Runtime);
		int32 Flipped = 0;
		int32 Outside = 0;
		Grid.ForEachWritable([&](const FIntVector& Voxel, const FVector& Position)
		{
			const int32 Index = Grid.Grid->GetIndex(Voxel.X, Voxel.Y, Voxel.Z);
			// The fill above gave each writable voxel a finite distance, so the sign test never
			// starts from void here.
			if ((Before[Index] <= 0.f) != (Grid.Grid->Distances[Index] <= 0.f))
			{
				Flipped++;
				Outside += !Contains(Bounds, Position);
			}
		});
		EXPECT_GT(Flipped, 0) << "case " << CaseIndex;
		EXPECT_EQ(Outside, 0) << "case " << CaseIndex;
	}
}

TEST(VoxelVolumeModifierTest, FlattenWithAZeroNormalStandsOnZ)
{
	// The runtime is built directly instead of through MakeRuntime, so GetRotation can be checked
	// for several normals in turn. Fields not set here keep their defaults.
	FVoxelFlattenVolumeModifierRuntime Runtime;
	Runtime.Normal = FVector::ZeroVector;
	Runtime.Height = 40.f;
	EXPECT_TRUE(Runtime.GetRotation().Equals(FQuat::Identity, 1e-12));
	// GetRotation turns +Z onto the direction of Normal. Lengths 5 and 2 must give the same unit
	// axis as length 1 would.
	Runtime.Normal = FVector(0, 0, 5);
	EXPECT_TRUE(FVector(0, 0, 1).Equals(Runtime.GetRotation().RotateVector(FVector(0, 0, 1)), 1e-9));
	Runtime.Normal = FVector(0, 2, 0);
	EXPECT_TRUE(FVector(0, 1, 0).Equals(Runtime.GetRotation().RotateVector(FVector(0, 0, 1)), 1e-9));

	// Additive over empty space fills the Height below the centre, within the radius.
	Runtime.Normal = FVector::ZeroVector;
	Runtime.Radius = 50.f;
	Runtime.Type = EVoxelLevelToolType::Additive;
	// Voxel (16, 16, 16) is the world origin. Index 14 is therefore at -20, within the 40 filled
	// below the centre, index 18 is at +20, and X index 22 is at 60, past the radius of 50.
	const FTestGrid Grid(4, 10., 1000.f);
	Grid.Apply(Runtime);
	EXPECT_LT(Grid.World(FIntVector(16, 16, 14)), 0.f) << "20 below the centre";
	EXPECT_GT(Grid.World(FIntVector(16, 16, 18)), 0.f) << "20 above it";
	EXPECT_GT(Grid.World(FIntVector(22, 16, 14)), 0.f) << "60 aside";
}

TEST(VoxelVolumeModifierTest, BrushedModifiersStayWithinTheirRadius)
{
	FVoxelAngleVolumeModifier Angle;
	Angle.Radius = 45.f;
	Angle.Strength = 1.f;
	// The plane Z = 0 facing up, so its signed distance at a voxel is simply the world Z: 20 at
	// index 18 and -40 at index 12.
	Angle.Plane = FPlane(0, 0, 1, 0);
	Angle.MergeMode = EVoxelSDFMergeMode::Override;
	// No falloff gives full weight right up to the radius. With Strength 1 the expected values are
	// then the plane's own distances, with nothing of the old 70 mixed in.
	Angle.Brush.CircularBrushData.Falloff.Type = EVoxelFalloffType::None;

	const FTestGrid Grid(4, 10., 7.f);
	// A void voxel 10 above the centre, well inside the brush, to check that even full weight
	// under Override does not turn void into a distance.
	Grid.Grid->Distances[Grid.Grid->GetIndex(16, 16, 17)] = NAN;
	Grid.Apply(*Angle.MakeRuntime());
	EXPECT_FLOAT_EQ(Grid.World(FIntVector(16, 16, 18)), 20.f) << "full weight overrides with the plane's distance";
	EXPECT_FLOAT_EQ(Grid.World(FIntVector(16, 16, 12)), -40.f);
	EXPECT_FLOAT_EQ(Grid.World(FIntVector(16, 16, 11)), 70.f) << "50 from the centre: unchanged";
	EXPECT_TRUE(FMath::IsNaN(Grid.World(FIntVector(16, 16, 17)))) << "void stays void";

	// Strength 0 changes nothing.
	Angle.Strength = 0.f;
	const FTestGrid Still(4, 10., 7.f);
	// The runtime is made again because the modifier's Strength has changed. The voxel keeps its
	// stored 7 voxels, or 70 world units.
	Still.Apply(*Angle.MakeRuntime());
	EXPECT_FLOAT_EQ(Still.World(FIntVector(16, 16, 18)), 70.f);

	// Surface Add at Strength 1 moves the centre by Radius / 10; void is never filled.
	FVoxelSurfaceVolumeModifier Surface;
	Surface.Radius = 70.f;
	Surface.Strength = 1.f;
	const FTestGrid Moved(4, 10., 3.f);
	Moved.Grid->Distances[Moved.Grid->GetIndex(17, 16, 16)] = NAN;
	Moved.Apply(*Surface.MakeRuntime());
	// The stored 3 voxels are 30 world units, and the step is 70 / 10 = 7. Adding matter lowers
	// the distance, leaving 23.
	EXPECT_FLOAT_EQ(Moved.World(FIntVector(16, 16, 16)), 30.f - 7.f);
	EXPECT_TRUE(FMath::IsNaN(Moved.World(FIntVector(17, 16, 16))));
	EXPECT_FLOAT_EQ(Moved.World(FIntVector(16, 16, 23)), 30.f) << "at the radius the smooth falloff is 0";
}

TEST(VoxelVolumeModifierTest, SmoothAveragesFromTheValuesBeforeThePass)
{
	// A stored field with detail; Strength 0 keeps it bit for bit.
	const auto Fill = [](const FTestGrid& Grid)
	{
		// Fills the border too, unlike ForEachWritable: the average at the edge of the writable
		// region reads neighbours that lie in the border.
		for (int32 Index = 0; Index < Grid.Grid->NumVoxels; Index++)
		{
			Grid.Grid->Distances[Index] = Index % 7 == 0 ? NAN : float((Index * 37) % 23) - 11.f;
		}
	};
	FVoxelSmoothVolumeModifier Smooth;
	Smooth.Radius = 1000.f;
	Smooth.Strength = 0.f;
	{
		const FTestGrid Grid(4);
		Fill(Grid);
		const TArray<float> Before = Grid.Grid->Distances;
		Grid.Apply(*Smooth.MakeRuntime());
		// Compared as bytes, because NaN is not equal to itself and a comparison by value would
		// report the void voxels as changed.
		EXPECT_EQ(FMemory::Memcmp(Before.GetData(), Grid.Grid->Distances.GetData(), Before.Num() * sizeof(float)), 0);
	}

	// Full strength, hard brush: every voxel takes the average of its 27, void neighbours as 0.
	Smooth.Strength = 1.f;
	Smooth.Brush.CircularBrushData.Falloff.Type = EVoxelFalloffType::None;
	const FTestGrid Grid(4);
	Fill(Grid);
	// The expected averages are taken from this copy. A pass that read its own output would mix
	// already smoothed neighbours into later voxels and fail the comparison.
	const TArray<float> Before = Grid.Grid->Distances;
	Grid.Apply(*Smooth.MakeRuntime());
	int32 Wrong = 0;
	Grid.ForEachWritable([&](const FIntVector& Voxel, const FVector&)
	{
		const int32 Index = Grid.Grid->GetIndex(Voxel.X, Voxel.Y, Voxel.Z);
		// A void centre stays void however many of its neighbours hold distances, so it has no
		// average to compare.
		if (FMath::IsNaN(Before[Index]))
		{
			Wrong += !FMath::IsNaN(Grid.Grid->Distances[Index]);
			return;
		}
		double Sum = 0.;
		for (int32 DZ = -1; DZ <= 1; DZ++)
		{
			for (int32 DY = -1; DY <= 1; DY++)
			{
				for (int32 DX = -1; DX <= 1; DX++)
				{
					// Writable indices run from 8 to 23, so a step of one in each direction
					// reaches 7 to 24 and stays inside the array.
					const float Value = Before[Grid.Grid->GetIndex(Voxel.X + DX, Voxel.Y + DY, Voxel.Z + DZ)];
					Sum += FMath::IsNaN(Value) ? 0. : Value;
				}
			}
		}
		// The divisor stays 27 even when neighbours are void. Twenty neighbours at 2.7 and seven
		// void ones give 54 / 27 = 2, not 2.7.
		Wrong += !FMath::IsNearlyEqual(Grid.Grid->Distances[Index], float(Sum / 27.), 1e-4f);
	});
	EXPECT_EQ(Wrong, 0);
}

TEST(VoxelVolumeModifierTest, TheBorderIsNeverWritten)
{
	// Shapes covering the whole grid, and then some.
	FVoxelSmoothVolumeModifier Smooth;
	Smooth.Radius = 1.e5f;
	Smooth.Strength = 1.f;
	FVoxelSurfaceVolumeModifier Surface;
	Surface.Radius = 1.e5f;
	Surface.Strength = 1.f;
	FVoxelAngleVolumeModifier Angle;
	Angle.Radius = 1.e5f;
	Angle.Strength = 1.f;
	Angle.Plane = FPlane(0, 0, 1, 0);
	FVoxelFlattenVolumeModifier Flatten;
	Flatten.Radius = 1.e4f;
	Flatten.Height = 1.e4f;
	Flatten.Type = EVoxelLevelToolType::Both;
	FVoxelCubeVolumeModifier CubeModifier;
	CubeModifier.Size = FVector(1.e4);
	const TPair<const char*, TSharedPtr<FVoxelVolumeModifierRuntime>> Runtimes[] = {
		{"sphere", Sphere(FVector(0), 1.e4f, 0.5f, EVoxelSculptMode::Remove)},
		{"cube", CubeModifier.MakeRuntime()},
		{"angle", Angle.MakeRuntime()},
		{"flatten", Flatten.MakeRuntime()},
		{"surface", Surface.MakeRuntime()},
		{"smooth", Smooth.MakeRuntime()},
	};
	for (const auto& It : Runtimes)
	{
		// Three chunks per axis is the smallest grid with an interior: 24 voxels, of which 8 to 15
		// are writable and the rest is border.
		const FTestGrid Grid(3);
		for (int32 Index = 0; Index < Grid.Grid->NumVoxels; Index++)
		{
			// Finite values from -6 to 6 with both signs, so modifiers that leave void alone still
			// have distances to change.
			Grid.Grid->Distances[Index] = float(Index % 13) - 6.f;
		}
		const TArray<float> Before = Grid.Grid->Distances;
		Grid.Apply(*It.Value);
		// Counts changed voxels in the border, which must stay 0. Interior counts those in the
		// middle chunk, which must not, so a modifier that does nothing cannot pass.
		int32 Written = 0;
		int32 Interior = 0;
		for (int32 Z = 0; Z < 24; Z++)
		{
			for (int32 Y = 0; Y < 24; Y++)
			{
				for (int32 X = 0; X < 24; X++)
				{
					const int32 Index = Grid.Grid->GetIndex(X, Y, Z);
					const bool bInterior = X >= 8 && X < 16 && Y >= 8 && Y < 16 && Z >= 8 && Z < 16;
					const bool bChanged = FMemory::Memcmp(&Before[Index], &Grid.Grid->Distances[Index], sizeof(float)) != 0;
					(bInterior ? Interior : Written) += bChanged;
				}
			}
		}
		EXPECT_EQ(Written, 0) << It.Key;
		EXPECT_GT(Interior, 0) << It.Key << " edits the interior";
	}
}

TEST(VoxelVolumeModifierTest, NonFiniteModifiersFromPeersMakeNoRuntime)
{
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const float Inf = std::numeric_limits<float>::infinity();
	TArray<TPair<FString, TSharedRef<FVoxelVolumeModifier>>> Cases;
	// Captured by reference in Add, so it has to be set before the Add calls whose names it should
	// label.
	FString Suffix;
	const auto Add = [&](const TCHAR* Name, const TSharedRef<FVoxelVolumeModifier>& Modifier)
	{
		Cases.Add({FString(Name) + Suffix, Modifier});
	};
	// Each case below spoils one field and leaves the others at their defaults. Since the defaults
	// do make a runtime, as the end of the test checks, a refusal comes from that one field.
	for (const float Bad : {NaN, Inf, -Inf})
	{
		Suffix = FString::Printf(TEXT(" %f"), Bad);
		{
			const TSharedRef<FVoxelSphereVolumeModifier> M = MakeShared<FVoxelSphereVolumeModifier>();
			M->Center.Y = Bad;
			Add(TEXT("sphere centre"), M);
			const TSharedRef<FVoxelSphereVolumeModifier> R = MakeShared<FVoxelSphereVolumeModifier>();
			R->Radius = Bad;
			Add(TEXT("sphere radius"), R);
			const TSharedRef<FVoxelSphereVolumeModifier> S = MakeShared<FVoxelSphereVolumeModifier>();
			S->Smoothness = Bad;
			Add(TEXT("sphere smoothness"), S);
		}
		{
			const TSharedRef<FVoxelCubeVolumeModifier> M = MakeShared<FVoxelCubeVolumeModifier>();
			M->Size.Z = Bad;
			Add(TEXT("cube size"), M);
			const TSharedRef<FVoxelCubeVolumeModifier> R = MakeShared<FVoxelCubeVolumeModifier>();
			R->Rotation.Yaw = Bad;
			Add(TEXT("cube rotation"), R);
			const TSharedRef<FVoxelCubeVolumeModifier> S = MakeShared<FVoxelCubeVolumeModifier>();
			S->Roundness = Bad;
			Add(TEXT("cube roundness"), S);
		}
		{
			const TSharedRef<FVoxelAngleVolumeModifier> M = MakeShared<FVoxelAngleVolumeModifier>();
			M->Plane.W = Bad;
			Add(TEXT("angle plane"), M);
			const TSharedRef<FVoxelAngleVolumeModifier> S = MakeShared<FVoxelAngleVolumeModifier>();
			S->Strength = Bad;
			Add(TEXT("angle strength"), S);
			const TSharedRef<FVoxelAngleVolumeModifier> B = MakeShared<FVoxelAngleVolumeModifier>();
			B->Brush.HitNormal.X = Bad;
			Add(TEXT("angle brush"), B);
		}
		{
			const TSharedRef<FVoxelFlattenVolumeModifier> M = MakeShared<FVoxelFlattenVolumeModifier>();
			M->Normal.X = Bad;
			Add(TEXT("flatten normal"), M);
			const TSharedRef<FVoxelFlattenVolumeModifier> H = MakeShared<FVoxelFlattenVolumeModifier>();
			H->Height = Bad;
			Add(TEXT("flatten height"), H);
		}
		{
			const TSharedRef<FVoxelSurfaceVolumeModifier> M = MakeShared<FVoxelSurfaceVolumeModifier>();
			M->Center.X = Bad;
			Add(TEXT("surface centre"), M);
			const TSharedRef<FVoxelSmoothVolumeModifier> S = MakeShared<FVoxelSmoothVolumeModifier>();
			S->Radius = Bad;
			Add(TEXT("smooth radius"), S);
			const TSharedRef<FVoxelPaintVolumeModifier> P = MakeShared<FVoxelPaintVolumeModifier>();
			P->Strength = Bad;
			Add(TEXT("paint strength"), P);
		}
	}
	for (const float RepeatSize : {0.f, -1.f})
	{
		const TSharedRef<FVoxelSmoothVolumeModifier> M = MakeShared<FVoxelSmoothVolumeModifier>();
		// The repeat size belongs to the pattern brush, so that type is selected to bring it into
		// use. Both sizes are finite yet must be refused: being finite is not enough for this
		// field.
		M->Brush.BrushType = EVoxelBrushType::Pattern;
		M->Brush.PatternBrushData.RepeatSize = RepeatSize;
		Suffix = FString::Printf(TEXT(" %f"), RepeatSize);
		Add(TEXT("pattern repeat"), M);
	}
	for (const auto& It : Cases)
	{
		EXPECT_FALSE(It.Value->MakeRuntime()) << TCHAR_TO_UTF8(*It.Key);
	}

	// The same modifiers with finite values do run.
	const TSharedRef<FVoxelVolumeModifier> Good[] = {
		MakeShared<FVoxelSphereVolumeModifier>(), MakeShared<FVoxelCubeVolumeModifier>(),
		MakeShared<FVoxelAngleVolumeModifier>(), MakeShared<FVoxelFlattenVolumeModifier>(),
		MakeShared<FVoxelSurfaceVolumeModifier>(), MakeShared<FVoxelSmoothVolumeModifier>(),
		MakeShared<FVoxelPaintVolumeModifier>()};
	for (const TSharedRef<FVoxelVolumeModifier>& Modifier : Good)
	{
		EXPECT_TRUE(Modifier->MakeRuntime());
	}
}

TEST(VoxelVolumeModifierTest, PaintCoversTheGridAndRemoveFadesOnlyAlphas)
{
	UVoxelSurfaceTypeAsset* Rock = NewObject<UVoxelSurfaceTypeAsset>();
	UVoxelFloatMetadata* Wetness = NewObject<UVoxelFloatMetadata>();
	const FVoxelMetadataRef WetnessRef(Wetness);

	FVoxelPaintVolumeModifier Paint;
	Paint.SurfaceTypeToPaint = Rock;
	Paint.MetadatasToPaint.Overrides.Add({Wetness, FVoxelPinValue::Make(0.75f)});
	// With 10-unit voxels index 18 is 20 from the centre and gets painted, while index 20 is 40
	// away and does not.
	Paint.Radius = 30.f;
	Paint.Strength = 1.f;
	Paint.Brush.CircularBrushData.Falloff.Type = EVoxelFalloffType::None;

	const FTestGrid Grid(4, 10., 5.f);
	Grid.Grid->Distances[Grid.Grid->GetIndex(16, 16, 16)] = NAN;
	// Kept for a byte comparison after painting. The void voxel set above would fail a comparison
	// by value even if untouched.
	const TArray<float> Distances = Grid.Grid->Distances;
	Grid.Apply(*Paint.MakeRuntime());

	// Surfaces is optional and is created by the first paint. The test has to stop here if it is
	// not set, since the lines below dereference it.
	ASSERT_TRUE(Grid.Grid->Surfaces.IsSet());
	EXPECT_TRUE(Grid.Grid->bSurfacesModified);
	EXPECT_FALSE(Grid.Grid->bDistancesModified) << "paint leaves distances alone";
	EXPECT_EQ(FMemory::Memcmp(Distances.GetData(), Grid.Grid->Distances.GetData(), Distances.Num() * sizeof(float)), 0);
	EXPECT_EQ(Grid.Grid->Surfaces->Alphas.Num(), Grid.Grid->NumVoxels) << "the whole grid, not the painted box";
	EXPECT_EQ(Grid.Grid->Surfaces->Blends.Num(), Grid.Grid->NumVoxels);
	ASSERT_TRUE(Grid.Grid->MetadataRefs.Contains(WetnessRef));
	const FVoxelVolumeSculptGrid::FMetadataChannel* Channel = Grid.Grid->Metadata.Find(WetnessRef);
	ASSERT_TRUE(Channel && Channel->Values);
	ASSERT_EQ(Channel->Alphas.Num(), Grid.Grid->NumVoxels);

	const auto Index = [&](const int32 X, const int32 Y, const int32 Z) { return Grid.Grid->GetIndex(X, Y, Z); };
	// The cast relies on Wetness being float metadata. Channel and Values are read again after the
	// Remove pass, so that pass has to keep the same channel and the same buffer.
	const FVoxelFloatBuffer& Values = static_cast<const FVoxelFloatBuffer&>(*Channel->Values);
	for (const int32 Painted : {Index(16, 16, 16), Index(18, 16, 16)})
	{
		EXPECT_FLOAT_EQ(Grid.Grid->Surfaces->Alphas[Painted], 1.f) << "void voxels are painted too";
		EXPECT_EQ(Grid.Grid->Surfaces->Blends[Painted].Num(), 1);
		EXPECT_FLOAT_EQ(Channel->Alphas[Painted], 1.f);
		EXPECT_FLOAT_EQ(Values[Painted], 0.75f);
	}
	const int32 Outside = Index(20, 16, 16);
	EXPECT_EQ(Grid.Grid->Surfaces->Alphas[Outside], 0.f);
	EXPECT_TRUE(Grid.Grid->Surfaces->Blends[Outside].IsEmpty());
	EXPECT_EQ(Channel->Alphas[Outside], 0.f);

	// Remove at half strength halves the alphas and keeps blends and values.
	const TArray<FVoxelSurfaceTypeBlend> Blends = Grid.Grid->Surfaces->Blends;
	// Remove runs over the voxels just painted to alpha 1, so half strength leaves 1 * (1 - 0.5) =
	// 0.5.
	Paint.Mode = EVoxelSculptMode::Remove;
	Paint.Strength = 0.5f;
	// A value different from the 0.75 already stored, so a Remove that wrote its own value would
	// be noticed below.
	Paint.MetadatasToPaint.Overrides[0].Value = FVoxelPinValue::Make(0.25f);
	Grid.Apply(*Paint.MakeRuntime());
	EXPECT_FLOAT_EQ(Grid.Grid->Surfaces->Alphas[Index(18, 16, 16)], 0.5f);
	EXPECT_FLOAT_EQ(Channel->Alphas[Index(18, 16, 16)], 0.5f);
	EXPECT_FLOAT_EQ(Values[Index(18, 16, 16)], 0.75f) << "values stay";
	int32 BlendsChanged = 0;
	for (int32 Voxel = 0; Voxel < Blends.Num(); Voxel++)
	{
		BlendsChanged += !(Blends[Voxel] == Grid.Grid->Surfaces->Blends[Voxel]);
	}
	EXPECT_EQ(BlendsChanged, 0);

	// Nothing to paint changes nothing.
	const FTestGrid Bare(4, 10., 5.f);
	// No surface type and no metadata overrides. MakeRuntime still has to return a runtime here,
	// and applying it must not create the surface or metadata channels.
	FVoxelPaintVolumeModifier Nothing;
	Nothing.Radius = 30.f;
	Nothing.Strength = 1.f;
	Bare.Apply(*Nothing.MakeRuntime());
	EXPECT_FALSE(Bare.Grid->Surfaces.IsSet());
	EXPECT_FALSE(Bare.Grid->bSurfacesModified);
	EXPECT_EQ(Bare.Grid->Metadata.Num(), 0);
}
