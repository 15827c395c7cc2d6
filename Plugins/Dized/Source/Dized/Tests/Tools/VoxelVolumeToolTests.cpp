// The volume tools: their previews, the modifiers they make from the pointer state, and the
// frozen planes of the angle and flatten tools.

#include "Materials/MaterialInstanceDynamic.h"
#include "Sculpt/Volume/VoxelVolumeModifiers.h"
#include "Tools/VoxelVolumeTools.h"
#include "VoxelToolTestWorld.h"

#include <functional>

namespace
{
	using VoxelVolumeToolTest = FVoxelToolTestWorld;

	// The cast is unchecked, so T has to be the class the tool really makes; a null modifier stops
	// at the check.
	template<typename T>
	// A copy: the modifier may be a temporary's.
	T As(const TSharedPtr<FVoxelVolumeModifier>& Modifier)
	{
		check(Modifier.IsValid());
		return static_cast<const T&>(*Modifier);
	}

	// What every sculpting volume tool writes into its modifier, read back uniformly.
	struct FMadeModifier
	{
		FVector Center = FVector::ZeroVector;
		// Unset when a reader passes no mode, as for smooth and angle; the loop then leaves the
		// mode unchecked.
		TOptional<EVoxelSculptMode> Mode;
		// Unset for the sphere and the cube, whose rows name no strength either.
		TOptional<float> Strength;
	};
}

// The engine's basic shapes are 100 units across, so a radius is divided by 50 and a full size by
// 100. The radii and sizes not set here are the tools' defaults.
TEST_F(VoxelVolumeToolTest, ShapePreviewsScaleTheEngineMeshesToTheShape)
{
	UVoxelSphereVolumeTool* Sphere = NewTool<UVoxelSphereVolumeTool>();
	Sphere->Offset = FVector(0, 0, 50);
	Sphere->HitLocation = FVector(100, 200, 300);
	Sphere->CreatePreview();
	Sphere->UpdatePreview();
	ASSERT_NE(Sphere->GetPreviewActor(), nullptr);
	// The default radius of 1000 gives 1000 / 50 = 20. The offset moves the sphere from height 300
	// to 350, and the material gets the radius unscaled.
	EXPECT_EQ(Sphere->GetPreviewActor()->GetActorScale3D(), FVector(20));
	EXPECT_EQ(Sphere->GetPreviewActor()->GetActorLocation(), FVector(100, 200, 350));
	ASSERT_NE(Sphere->GetPreviewMaterial(), nullptr);
	EXPECT_EQ(GetSlot0(Sphere->GetPreviewActor()), Sphere->GetPreviewMaterial());
	EXPECT_EQ(Sphere->GetPreviewMaterial()->K2_GetScalarParameterValue("Radius"), 1000.f);

	UVoxelCubeVolumeTool* Cube = NewTool<UVoxelCubeVolumeTool>();
	Cube->Rotation = FRotator(0, 90, 0);
	Cube->Roundness = 0.25f;
	Cube->HitLocation = FVector(1, 2, 3);
	Cube->CreatePreview();
	Cube->UpdatePreview();
	ASSERT_NE(Cube->GetPreviewActor(), nullptr);
	EXPECT_EQ(GetMeshPath(Cube->GetPreviewActor()), TEXT("/Engine/BasicShapes/Cube.Cube"));
	// The cube's size is a full edge, so 1000 / 100 = 10, and the yaw leaves the scale alone.
	ExpectVectorNear(Cube->GetPreviewActor()->GetActorScale3D(), FVector(10));
	// Compared with a tolerance because the actor keeps its rotation as a quaternion, and
	// converting back rounds.
	EXPECT_TRUE(Cube->GetPreviewActor()->GetActorRotation().Equals(FRotator(0, 90, 0), 1e-6));
	ASSERT_NE(Cube->GetPreviewMaterial(), nullptr);
	EXPECT_EQ(Cube->GetPreviewMaterial()->K2_GetVectorParameterValue("Size"), FLinearColor(1000, 1000, 1000));
	EXPECT_EQ(Cube->GetPreviewMaterial()->K2_GetScalarParameterValue("Roundness"), 0.25f);

	UVoxelFlattenVolumeTool* Flatten = NewTool<UVoxelFlattenVolumeTool>();
	// There is no ground here to average, so the cylinder is placed at the hit itself.
	Flatten->bUseAverage = false;
	Flatten->HitLocation = FVector(7, 8, 9);
	Flatten->CreatePreview();
	Flatten->UpdatePreview();
	ASSERT_NE(Flatten->GetPreviewActor(), nullptr);
	EXPECT_EQ(GetMeshPath(Flatten->GetPreviewActor()), TEXT("/Engine/BasicShapes/Cylinder.Cylinder"));
	// A radius of 500 gives 500 / 50 = 10. The height of 1000 gives 20, a cylinder 2000 tall,
	// which reaches 1000 above and below the target it is centred on.
	EXPECT_EQ(Flatten->GetPreviewActor()->GetActorScale3D(), FVector(10, 10, 20));
	EXPECT_EQ(Flatten->GetPreviewActor()->GetActorLocation(), FVector(7, 8, 9));
	EXPECT_EQ(Flatten->GetPreviewMaterial()->K2_GetScalarParameterValue("Height"), 1000.f);
	EXPECT_EQ(Flatten->GetPreviewMaterial()->K2_GetScalarParameterValue("Falloff"), 0.1f);

	// Slope flattening stands the cylinder on the surface's normal.
	Flatten->bUseSlopeFlatten = true;
	Flatten->HitNormal = FVector(1, 0, 0);
	Flatten->UpdatePreview();
	// Checks where the cylinder's own axis points and not the rotation itself, since any turn
	// about that axis would look the same.
	ExpectVectorNear(Flatten->GetPreviewActor()->GetActorQuat().RotateVector(FVector(0, 0, 1)), FVector(1, 0, 0));
}

// Creating the preview only spawns the mesh. The update then makes or reuses the brush material,
// puts it on slot 0 and sets the scale, place and parameters.
TEST_F(VoxelVolumeToolTest, BrushPreviewsAreSpheresWithTheBrushMaterialOnSlot0)
{
	UVoxelSmoothVolumeTool* Smooth = NewTool<UVoxelSmoothVolumeTool>();
	Smooth->Radius = 250.f;
	Smooth->HitLocation = FVector(10, 0, 0);
	Smooth->CreatePreview();
	ASSERT_NE(Smooth->GetPreviewActor(), nullptr);
	EXPECT_EQ(GetSlot0(Smooth->GetPreviewActor()), nullptr) << "the update makes the brush material";

	// The brush's material is an instance of the plug-in's volume brush material.
	Smooth->UpdatePreview();
	EXPECT_EQ(GetMeshPath(Smooth->GetPreviewActor()), TEXT("/Engine/BasicShapes/Sphere.Sphere"));
	EXPECT_EQ(Smooth->GetPreviewActor()->GetActorScale3D(), FVector(5));
	EXPECT_EQ(Smooth->GetPreviewActor()->GetActorLocation(), FVector(10, 0, 0));
	UMaterialInstanceDynamic* Material = Smooth->GetPreviewMaterial();
	ASSERT_NE(Material, nullptr);
	EXPECT_EQ(Material->GetParent()->GetPathName(), TEXT("/Dized/Tools/MI_ToolCircularBrush.MI_ToolCircularBrush"));
	EXPECT_EQ(GetSlot0(Smooth->GetPreviewActor()), Material);
	EXPECT_EQ(Material->K2_GetScalarParameterValue("Radius"), 250.f);

	// The same brush keeps its material; another kind of brush makes another.
	Smooth->UpdatePreview();
	// Compares pointers: an update with an unchanged brush must not make a new material each time.
	EXPECT_EQ(Smooth->GetPreviewMaterial(), Material);
	Smooth->Brush.BrushType = EVoxelBrushType::Alpha;
	Smooth->UpdatePreview();
	// The first material is an instance of the circular parent, so the alpha brush needs another
	// one, and slot 0 has to follow it.
	EXPECT_NE(Smooth->GetPreviewMaterial(), Material);
	EXPECT_EQ(Smooth->GetPreviewMaterial()->GetParent()->GetPathName(), TEXT("/Dized/Tools/MI_ToolAlphaBrush.MI_ToolAlphaBrush"));
	EXPECT_EQ(GetSlot0(Smooth->GetPreviewActor()), Smooth->GetPreviewMaterial());
}

// Reads six modifier classes through one struct, so the same checks on centre, mode and strength
// run for every tool, in normal and in alternative mode.
TEST_F(VoxelVolumeToolTest, ModifiersCarryTheWorldOriginModeAndScaledStrength)
{
	World->OriginLocation = FIntVector(1000, -2000, 300);
	const FVector Hit(10, 20, 30);
	const FVector Origin(1000, -2000, 300);

	// Offset is what the tool adds to the hit. A row that sets Strength needs a reader that fills
	// FMadeModifier's Strength, because the loop dereferences it.
	struct FCase
	{
		const TCHAR* What;
		std::function<UVoxelVolumeTool*(VoxelVolumeToolTest&)> Make;
		std::function<FMadeModifier(const TSharedPtr<FVoxelVolumeModifier>&)> Read;
		FVector Offset;
		// The tool's own Strength, when StrengthScale multiplies it.
		TOptional<float> Strength;
	};
	// The sphere and the cube are offset along different axes. Make sets the offset on the tool,
	// and the row repeats it for the expected centre.
	const FCase Cases[] = {
		{TEXT("sphere"),
			[](VoxelVolumeToolTest& Test) { UVoxelSphereVolumeTool* Tool = Test.NewTool<UVoxelSphereVolumeTool>(); Tool->Offset = FVector(0, 0, 5); return Tool; },
			[](const TSharedPtr<FVoxelVolumeModifier>& Modifier) { const auto& Made = As<FVoxelSphereVolumeModifier>(Modifier); return FMadeModifier{Made.Center, Made.Mode, {}}; },
			FVector(0, 0, 5), {}},
		{TEXT("cube"),
			[](VoxelVolumeToolTest& Test) { UVoxelCubeVolumeTool* Tool = Test.NewTool<UVoxelCubeVolumeTool>(); Tool->Offset = FVector(5, 0, 0); return Tool; },
			[](const TSharedPtr<FVoxelVolumeModifier>& Modifier) { const auto& Made = As<FVoxelCubeVolumeModifier>(Modifier); return FMadeModifier{Made.Center, Made.Mode, {}}; },
			FVector(5, 0, 0), {}},
		{TEXT("paint"),
			[](VoxelVolumeToolTest& Test) { return Test.NewTool<UVoxelPaintVolumeTool>(); },
			[](const TSharedPtr<FVoxelVolumeModifier>& Modifier) { const auto& Made = As<FVoxelPaintVolumeModifier>(Modifier); return FMadeModifier{Made.Center, Made.Mode, Made.Strength}; },
			FVector::ZeroVector, 0.05f},
		// Adds normally and removes in alternative mode, like the tools above.
		{TEXT("surface"),
			[](VoxelVolumeToolTest& Test) { return Test.NewTool<UVoxelSurfaceVolumeTool>(); },
			[](const TSharedPtr<FVoxelVolumeModifier>& Modifier) { const auto& Made = As<FVoxelSurfaceVolumeModifier>(Modifier); return FMadeModifier{Made.Center, Made.Mode, Made.Strength}; },
			FVector::ZeroVector, 0.5f},
		{TEXT("smooth"),
			[](VoxelVolumeToolTest& Test) { return Test.NewTool<UVoxelSmoothVolumeTool>(); },
			[](const TSharedPtr<FVoxelVolumeModifier>& Modifier) { const auto& Made = As<FVoxelSmoothVolumeModifier>(Modifier); return FMadeModifier{Made.Center, {}, Made.Strength}; },
			FVector::ZeroVector, 1.f},
		{TEXT("angle"),
			[](VoxelVolumeToolTest& Test) { return Test.NewTool<UVoxelAngleVolumeTool>(); },
			[](const TSharedPtr<FVoxelVolumeModifier>& Modifier) { const auto& Made = As<FVoxelAngleVolumeModifier>(Modifier); return FMadeModifier{Made.Center, {}, Made.Strength}; },
			FVector::ZeroVector, 1.f},
	};
	for (const FCase& Case : Cases)
	{
		UVoxelVolumeTool* Tool = Case.Make(*this);
		Tool->HitLocation = Hit;
		for (const bool bAlternative : {false, true})
		{
			Tool->bAlternativeMode = bAlternative;
			const TSharedPtr<FVoxelVolumeModifier> Modifier = Tool->MakeModifier(0.5f);
			// Stops here with the tool's name; the reader would otherwise end in As's check
			// without saying which row it was.
			ASSERT_TRUE(Modifier.IsValid()) << TCHAR_TO_UTF8(Case.What);
			const FMadeModifier Made = Case.Read(Modifier);
			// For the sphere this is (10 + 1000, 20 - 2000, 30 + 5 + 300) = (1010, -1980, 335).
			EXPECT_EQ(Made.Center, Hit + Case.Offset + Origin) << TCHAR_TO_UTF8(Case.What);
			if (Made.Mode)
			{
				EXPECT_EQ(*Made.Mode, bAlternative ? EVoxelSculptMode::Remove : EVoxelSculptMode::Add) << TCHAR_TO_UTF8(Case.What);
			}
			if (Case.Strength)
			{
				// Half the tool's own strength: 0.025 for paint, 0.25 for surface, 0.5 for smooth
				// and angle.
				EXPECT_FLOAT_EQ(*Made.Strength, 0.5f * *Case.Strength) << TCHAR_TO_UTF8(Case.What);
			}
		}
	}

	// The flatten tool's centre is its target, with the origin too.
	UVoxelFlattenVolumeTool* Flatten = NewTool<UVoxelFlattenVolumeTool>();
	// The modifier takes the target and not the hit, so UpdateTarget runs first; without averaging
	// the two are the same point.
	Flatten->bUseAverage = false;
	Flatten->HitLocation = Hit;
	Flatten->UpdateTarget();
	EXPECT_EQ(As<FVoxelFlattenVolumeModifier>(Flatten->MakeModifier(1.f)).Center, Hit + Origin);
}

// The direction of the change is carried by the mode alone: the strength has to stay positive when
// removing, or the two would cancel out.
TEST_F(VoxelVolumeToolTest, TheSurfaceToolRaisesMatterInNormalMode)
{
	// Through the modifier's own rule: Add lowers the distances, so it grows matter.
	UVoxelSurfaceVolumeTool* Tool = NewTool<UVoxelSurfaceVolumeTool>();
	Tool->Radius = 100.f;
	const TSharedPtr<FVoxelVolumeModifier> Modifier = Tool->MakeModifier(1.f);
	const auto& Surface = As<FVoxelSurfaceVolumeModifier>(Modifier);
	EXPECT_EQ(Surface.Mode, EVoxelSculptMode::Add);
	EXPECT_GT(Surface.Strength, 0.f);
	// The modifier made above keeps its mode, so the change shows only in one made after it.
	Tool->bAlternativeMode = true;
	const TSharedPtr<FVoxelVolumeModifier> Removing = Tool->MakeModifier(1.f);
	EXPECT_EQ(As<FVoxelSurfaceVolumeModifier>(Removing).Mode, EVoxelSculptMode::Remove);
	EXPECT_GT(As<FVoxelSurfaceVolumeModifier>(Removing).Strength, 0.f);
}

// The first update after the press fixes the plane Z = 100. Later targets are where the pointer
// ray crosses it, whatever the hit's own height.
TEST_F(VoxelVolumeToolTest, AFrozenFlattenKeepsAPressOnOnePlane)
{
	UVoxelFlattenVolumeTool* Tool = NewTool<UVoxelFlattenVolumeTool>();
	Tool->bUseAverage = false;
	// Sets the pointer as if looking from Origin at Hit, updates the target and returns a copy of
	// the modifier, so earlier results can be compared after the tool has moved on.
	const auto Aim = [&](const FVector& Hit, const FVector& Origin)
	{
		Tool->HitLocation = Hit;
		Tool->RayOrigin = Origin;
		Tool->RayDirection = (Hit - Origin).GetSafeNormal();
		EXPECT_TRUE(Tool->UpdateTarget());
		return As<FVoxelFlattenVolumeModifier>(Tool->MakeModifier(1.f));
	};

	Tool->OnClickBegin();
	const FVoxelFlattenVolumeModifier First = Aim(FVector(0, 0, 100), FVector(0, 0, 1000));
	EXPECT_EQ(First.Center, FVector(0, 0, 100));
	EXPECT_EQ(First.Normal, FVector(0, 0, 1)) << "no slope flattening";

	// The pointer moves over a hill: the targets stay on the frozen plane, under the pointer ray.
	const FVoxelFlattenVolumeModifier OverHill = Aim(FVector(300, 0, 400), FVector(0, 0, 1000));
	// The ray falls 600 over 300 in X on its way to the hill. Falling 900 to the plane takes 1.5
	// times as far, so X = 450.
	ExpectVectorNear(OverHill.Center, FVector(450, 0, 100), 1e-6);
	// Here the ray crosses the plane before the pit: 900 of its 1200 fall gives (-225, 225, 100).
	const FVoxelFlattenVolumeModifier InPit = Aim(FVector(-300, 300, -200), FVector(0, 0, 1000));
	EXPECT_NEAR(InPit.Center.Z, 100., 1e-6);

	// A ray along the plane, or away from it, keeps the last target.
	Tool->RayDirection = FVector(1, 0, 0);
	// A hit far from the last target, so a tool that fell back to the hit would be caught.
	Tool->HitLocation = FVector(9999, 0, 0);
	Tool->UpdateTarget();
	EXPECT_EQ(As<FVoxelFlattenVolumeModifier>(Tool->MakeModifier(1.f)).Center, InPit.Center);
	Tool->RayDirection = FVector(0, 0, 1);
	// From 1000 above, a ray pointing up has the plane behind it, so the target from the pit still
	// stands.
	Tool->UpdateTarget();
	EXPECT_EQ(As<FVoxelFlattenVolumeModifier>(Tool->MakeModifier(1.f)).Center, InPit.Center);
	// No preview was ever created for this tool, so the update has to cope without an actor.
	Tool->UpdatePreview();

	// The release unfreezes: the next target follows the hit again.
	Tool->OnClickEnd();
	// The same aim as over the hill, which gave height 100 while frozen and now gives the hit's
	// 400.
	EXPECT_EQ(Aim(FVector(300, 0, 400), FVector(0, 0, 1000)).Center, FVector(300, 0, 400));
	// Without freezing, every target is the hit.
	Tool->bFreezeOnClick = false;
	// This update follows another one with no release between them, so a plane kept from the one
	// before would show as height 400.
	EXPECT_EQ(Aim(FVector(20, 0, -50), FVector(0, 0, 1000)).Center, FVector(20, 0, -50));
}

TEST_F(VoxelVolumeToolTest, FlattenAveragesTheGroundAndTiltsOnlyWithSlopeFlatten)
{
	AddGround(FVector2D(-5000, -5000), FVector2D(5000, 5000), 100);
	UVoxelFlattenVolumeTool* Tool = NewTool<UVoxelFlattenVolumeTool>();
	// Without this the first target's plane could be kept, and the later settings would have no
	// effect.
	Tool->bFreezeOnClick = false;
	Tool->HitLocation = FVector(0, 0, 130);
	// Deliberately unlike the ground's normal, so the checks can tell which of the two was used.
	Tool->HitNormal = FVector(1, 0, 0);
	Tool->UpdateTarget();
	// The averaged ground, not the stray hit; +Z whatever the normal.
	const auto& Flat = As<FVoxelFlattenVolumeModifier>(Tool->MakeModifier(1.f));
	ExpectVectorNear(Flat.Center, FVector(0, 0, 100), 1e-6);
	EXPECT_EQ(Flat.Normal, FVector(0, 0, 1));

	Tool->bUseSlopeFlatten = true;
	Tool->UpdateTarget();
	// The normal is averaged as well: it comes from the flat ground, not from the sideways hit
	// normal.
	ExpectVectorNear(As<FVoxelFlattenVolumeModifier>(Tool->MakeModifier(1.f)).Normal, FVector(0, 0, 1));
	Tool->bUseAverage = false;
	Tool->UpdateTarget();
	// With averaging off, the hit's own normal is all that is left to tilt by.
	EXPECT_EQ(As<FVoxelFlattenVolumeModifier>(Tool->MakeModifier(1.f)).Normal, FVector(1, 0, 0));
}

// Unlike the flatten tools, this one freezes only the plane, while the centre goes on following
// the hit. UpdateTarget returns true when it takes a plane and false while it keeps the frozen
// one.
TEST_F(VoxelVolumeToolTest, AngleToolsFreezeAndFixTheirPlane)
{
	World->OriginLocation = FIntVector(0, 0, 1000);
	UVoxelAngleVolumeTool* Tool = NewTool<UVoxelAngleVolumeTool>();
	Tool->bUseAverage = false;
	Tool->bFreezeOnClick = true;
	Tool->HitLocation = FVector(0, 0, 50);
	// Twice the unit length, to show that the plane's normal is normalised.
	Tool->HitNormal = FVector(0, 0, 2);

	Tool->OnClickBegin();
	EXPECT_TRUE(Tool->UpdateTarget());
	const auto& First = As<FVoxelAngleVolumeModifier>(Tool->MakeModifier(1.f));
	// A unit normal, and W through the plane point in absolute coordinates.
	EXPECT_EQ(FVector(First.Plane), FVector(0, 0, 1));
	// The plane point is the hit raised by the origin, 50 + 1000, and W is its product with the
	// normal (0, 0, 1).
	EXPECT_EQ(First.Plane.W, 1050.);

	// Frozen: later hits move the centre only.
	Tool->HitLocation = FVector(100, 0, 500);
	Tool->HitNormal = FVector(1, 0, 0);
	// Both the hit and the normal have changed, so a plane taken again would differ from the first
	// in direction and in W.
	EXPECT_FALSE(Tool->UpdateTarget());
	const auto& Later = As<FVoxelAngleVolumeModifier>(Tool->MakeModifier(1.f));
	EXPECT_EQ(FVector(Later.Plane), FVector(0, 0, 1));
	EXPECT_EQ(Later.Plane.W, 1050.);
	// The centre is the new hit plus the origin: 500 + 1000 in Z.
	EXPECT_EQ(Later.Center, FVector(100, 0, 1500));

	// A new press takes the plane again; a fixed rotation overrides its normal.
	Tool->OnClickBegin();
	Tool->bUseFixedRotation = true;
	Tool->FixedRotation = FRotator(-90, 0, 0);
	// No release came before this press, so OnClickBegin alone is enough to drop the frozen plane.
	EXPECT_TRUE(Tool->UpdateTarget());
	const auto& Fixed = As<FVoxelAngleVolumeModifier>(Tool->MakeModifier(1.f));
	// Pitching +Z down by 90 degrees turns it to +X.
	ExpectVectorNear(FVector(Fixed.Plane), FVector(1, 0, 0), 1e-9);
	// W is the hit (100, 0, 1500) in absolute coordinates along +X, so the origin's height no
	// longer counts. The tolerance covers the rounding in the 90 degree rotation.
	EXPECT_NEAR(Fixed.Plane.W, 100., 1e-9);
}
