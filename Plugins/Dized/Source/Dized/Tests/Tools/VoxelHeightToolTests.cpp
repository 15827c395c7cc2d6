// The height tools: their cylinder previews, the modifiers they make and the frozen flatten height.

#include "Materials/MaterialInstanceDynamic.h"
#include "Sculpt/Height/VoxelHeightModifiers.h"
#include "Tools/VoxelHeightTools.h"
#include "VoxelToolTestWorld.h"

#include <functional>

namespace
{
	using VoxelHeightToolTest = FVoxelToolTestWorld;

	// The cast is unchecked, so T has to name the modifier class the tool really makes. A null
	// modifier stops at the check before it is dereferenced.
	template<typename T>
	// A copy: the modifier may be a temporary's.
	T As(const TSharedPtr<FVoxelHeightModifier>& Modifier)
	{
		check(Modifier.IsValid());
		return static_cast<const T&>(*Modifier);
	}

	// The fields the table's readers have in common. Mode stays unset when a reader passes none,
	// as the smooth one does, and the loop then skips the mode check.
	struct FMadeModifier
	{
		FVector2D Center = FVector2D::ZeroVector;
		TOptional<EVoxelSculptMode> Mode;
		float Strength = 0.f;
	};
}

// Runs the four tools through one set of expectations. Their preview accessors are called on the
// concrete classes, so each row brings lambdas that cast back to the class its own Make created.
TEST_F(VoxelHeightToolTest, PreviewsAreTallBrushedCylinders)
{
	struct FCase
	{
		const TCHAR* What;
		std::function<UVoxelHeightTool*(VoxelHeightToolTest&)> Make;
		std::function<AStaticMeshActor*(UVoxelHeightTool*)> Actor;
		std::function<UMaterialInstanceDynamic*(UVoxelHeightTool*)> Material;
	};
	// Flatten, sculpt and smooth get a radius of 500 so that one expected scale fits every row:
	// 500 / 50 = 10.
	const FCase Cases[] = {
		{TEXT("flatten"),
			[](VoxelHeightToolTest& Test) { UVoxelFlattenHeightTool* Tool = Test.NewTool<UVoxelFlattenHeightTool>(); Tool->Radius = 500.f; return Tool; },
			[](UVoxelHeightTool* Tool) { return static_cast<UVoxelFlattenHeightTool*>(Tool)->GetPreviewActor(); },
			[](UVoxelHeightTool* Tool) { return static_cast<UVoxelFlattenHeightTool*>(Tool)->GetPreviewMaterial(); }},
		{TEXT("sculpt"),
			[](VoxelHeightToolTest& Test) { UVoxelSculptHeightTool* Tool = Test.NewTool<UVoxelSculptHeightTool>(); Tool->Radius = 500.f; return Tool; },
			[](UVoxelHeightTool* Tool) { return static_cast<UVoxelSculptHeightTool*>(Tool)->GetPreviewActor(); },
			[](UVoxelHeightTool* Tool) { return static_cast<UVoxelSculptHeightTool*>(Tool)->GetPreviewMaterial(); }},
		{TEXT("smooth"),
			[](VoxelHeightToolTest& Test) { UVoxelSmoothHeightTool* Tool = Test.NewTool<UVoxelSmoothHeightTool>(); Tool->Radius = 500.f; return Tool; },
			[](UVoxelHeightTool* Tool) { return static_cast<UVoxelSmoothHeightTool*>(Tool)->GetPreviewActor(); },
			[](UVoxelHeightTool* Tool) { return static_cast<UVoxelSmoothHeightTool*>(Tool)->GetPreviewMaterial(); }},
		{TEXT("paint"),
			[](VoxelHeightToolTest& Test) { return Test.NewTool<UVoxelPaintHeightTool>(); },
			[](UVoxelHeightTool* Tool) { return static_cast<UVoxelPaintHeightTool*>(Tool)->GetPreviewActor(); },
			[](UVoxelHeightTool* Tool) { return static_cast<UVoxelPaintHeightTool*>(Tool)->GetPreviewMaterial(); }},
	};
	for (const FCase& Case : Cases)
	{
		UVoxelHeightTool* Tool = Case.Make(*this);
		Tool->HitLocation = FVector(100, -100, 40);
		// The actor has to exist before the update can scale it, move it and put the brush
		// material on it.
		Tool->CreatePreview();
		Tool->UpdatePreview();
		AStaticMeshActor* Actor = Case.Actor(Tool);
		// An assertion rather than an expectation, because the lines below dereference the actor.
		ASSERT_NE(Actor, nullptr) << TCHAR_TO_UTF8(Case.What);
		EXPECT_EQ(GetMeshPath(Actor), TEXT("/Engine/BasicShapes/Cylinder.Cylinder")) << TCHAR_TO_UTF8(Case.What);
		// (R / 50, R / 50, 1000) with the paint tool's default radius of 500 too.
		EXPECT_EQ(Actor->GetActorScale3D(), FVector(10, 10, 1000)) << TCHAR_TO_UTF8(Case.What);
		EXPECT_EQ(Actor->GetActorLocation(), FVector(100, -100, 40)) << TCHAR_TO_UTF8(Case.What);
		UMaterialInstanceDynamic* Material = Case.Material(Tool);
		ASSERT_NE(Material, nullptr) << TCHAR_TO_UTF8(Case.What);
		EXPECT_EQ(GetSlot0(Actor), Material) << TCHAR_TO_UTF8(Case.What);
		EXPECT_EQ(Material->GetParent()->GetPathName(), TEXT("/Dized/Tools/MI_Height_ToolCircularBrush.MI_Height_ToolCircularBrush")) << TCHAR_TO_UTF8(Case.What);
	}
}

// Each modifier's centre must be the hit plus the world origin in X and Y: 10 + 1000 = 1010 and 20
// - 2000 = -1980. Height enters only through the flatten target, checked at the end.
TEST_F(VoxelHeightToolTest, ModifiersCarryTheWorldOriginModeAndScaledStrength)
{
	// Three different components, one of them negative, so a swapped axis or a lost sign changes
	// the expected numbers.
	World->OriginLocation = FIntVector(1000, -2000, 300);
	const FVector Hit(10, 20, 30);

	// Strength here is what the modifier should carry at a scale of 1; the loop multiplies it by
	// the scale it passes.
	struct FCase
	{
		const TCHAR* What;
		std::function<UVoxelHeightTool*(VoxelHeightToolTest&)> Make;
		std::function<FMadeModifier(const TSharedPtr<FVoxelHeightModifier>&)> Read;
		float Strength;
	};
	const FCase Cases[] = {
		{TEXT("sculpt"),
			[](VoxelHeightToolTest& Test) { return Test.NewTool<UVoxelSculptHeightTool>(); },
			[](const TSharedPtr<FVoxelHeightModifier>& Modifier) { const auto& Made = As<FVoxelSculptHeightModifier>(Modifier); return FMadeModifier{Made.Center, Made.Mode, Made.Strength}; },
			1.f},
		{TEXT("smooth"),
			[](VoxelHeightToolTest& Test) { return Test.NewTool<UVoxelSmoothHeightTool>(); },
			[](const TSharedPtr<FVoxelHeightModifier>& Modifier) { const auto& Made = As<FVoxelSmoothHeightModifier>(Modifier); return FMadeModifier{Made.Center, {}, Made.Strength}; },
			1.f},
		// At most 5 % of an alpha per application at full weight.
		{TEXT("paint"),
			[](VoxelHeightToolTest& Test) { return Test.NewTool<UVoxelPaintHeightTool>(); },
			[](const TSharedPtr<FVoxelHeightModifier>& Modifier) { const auto& Made = As<FVoxelPaintHeightModifier>(Modifier); return FMadeModifier{Made.Center, Made.Mode, Made.Strength}; },
			0.05f},
	};
	for (const FCase& Case : Cases)
	{
		UVoxelHeightTool* Tool = Case.Make(*this);
		Tool->HitLocation = Hit;
		Tool->HitNormal = FVector(0, 1, 0);
		for (const bool bAlternative : {false, true})
		{
			Tool->bAlternativeMode = bAlternative;
			// A scale of 0 must still give a modifier, with strength 0, since As stops on null. At
			// 0.5 the paint row expects 0.5 * 0.05 = 0.025.
			for (const float Scale : {0.f, 0.5f})
			{
				const FMadeModifier Made = Case.Read(Tool->MakeModifier(Scale));
				EXPECT_EQ(Made.Center, FVector2D(1010, -1980)) << TCHAR_TO_UTF8(Case.What);
				EXPECT_FLOAT_EQ(Made.Strength, Scale * Case.Strength) << TCHAR_TO_UTF8(Case.What);
				if (Made.Mode)
				{
					EXPECT_EQ(*Made.Mode, bAlternative ? EVoxelSculptMode::Remove : EVoxelSculptMode::Add) << TCHAR_TO_UTF8(Case.What);
				}
			}
		}
	}

	// The brush takes the pointer's vectors.
	UVoxelSculptHeightTool* Sculpt = NewTool<UVoxelSculptHeightTool>();
	// Two different axes, so exchanging the normal and the stroke direction would show.
	Sculpt->HitNormal = FVector(0, 1, 0);
	Sculpt->StrokeDirection = FVector(0, 0, 1);
	// MakeModifier's result dies at the end of this statement. The reference stays valid because
	// it binds to the copy As returns, whose lifetime it extends.
	const auto& Brushed = As<FVoxelSculptHeightModifier>(Sculpt->MakeModifier(1.f));
	EXPECT_EQ(Brushed.Brush.HitNormal, FVector(0, 1, 0));
	EXPECT_EQ(Brushed.Brush.StrokeDirection, FVector(0, 0, 1));

	// The flatten height is absolute too.
	UVoxelFlattenHeightTool* Flatten = NewTool<UVoxelFlattenHeightTool>();
	// This world has no ground to average, so the target comes from the hit itself: 30 + 300 = 330
	// once the origin's height is added.
	Flatten->bUseAverage = false;
	Flatten->HitLocation = Hit;
	Flatten->UpdateTarget();
	const auto& Flat = As<FVoxelFlattenHeightModifier>(Flatten->MakeModifier(1.f));
	EXPECT_EQ(Flat.Center, FVector2D(1010, -1980));
	EXPECT_EQ(Flat.TargetHeight, 330.f);
}

// Follows the frozen height through its life: taken by the first update after a press, held while
// the pointer moves, kept when the ray misses, and dropped by a release or a new press.
TEST_F(VoxelHeightToolTest, AFrozenFlattenKeepsAPressAtItsFirstHeight)
{
	AddGround(FVector2D(-5000, -5000), FVector2D(5000, 5000), 100);
	UVoxelFlattenHeightTool* Tool = NewTool<UVoxelFlattenHeightTool>();
	// Points the tool from Eye at Hit and returns the target it settles on. The ray passes through
	// the hit, so a frozen target lies where that same line crosses the frozen height.
	const auto Aim = [&](const FVector& Hit, const FVector& Eye)
	{
		Tool->HitLocation = Hit;
		Tool->RayOrigin = Eye;
		Tool->RayDirection = (Hit - Eye).GetSafeNormal();
		Tool->TraceDirection = Tool->RayDirection;
		EXPECT_TRUE(Tool->UpdateTarget());
		return Tool->GetTarget();
	};
	// High enough that the rays below slope down through height 100. Towards (500, 0, 1050) a ray
	// falls 950 over 500 in X, so falling 1900 takes it to X = 1000.
	const FVector Eye(0, 0, 2000);

	// The first update of a press takes the averaged ground's height, not the stray hit's.
	Tool->OnClickBegin();
	ExpectVectorNear(Aim(FVector(0, 0, 120), Eye), FVector(0, 0, 100), 1e-6);
	// Later hits above or below give targets on that height, under the pointer ray.
	ExpectVectorNear(Aim(FVector(500, 0, 1050), Eye), FVector(1000, 0, 100), 1e-6);
	// This ray would fall 2400 to reach its hit but meets the height after 1900, short of the pit.
	// X and Y are no round numbers there, so only Z is checked.
	EXPECT_NEAR(Aim(FVector(-200, 100, -400), Eye).Z, 100., 1e-6);
	const FVector Last = Tool->GetTarget();
	EXPECT_EQ(As<FVoxelFlattenHeightModifier>(Tool->MakeModifier(1.f)).TargetHeight, 100.f);

	// A horizontal ray, or one looking up, never meets the height: the last target stays.
	Tool->RayDirection = FVector(1, 0, 0);
	// Called directly, since Aim would point the ray back at a hit. HitLocation is still the
	// pit's, so falling back to the hit would change the target.
	Tool->UpdateTarget();
	EXPECT_EQ(Tool->GetTarget(), Last);
	Tool->RayDirection = FVector(0, 0, 1);
	Tool->UpdateTarget();
	EXPECT_EQ(Tool->GetTarget(), Last);

	// The release unfreezes; the next press freezes at its own first height.
	Tool->OnClickEnd();
	// With averaging on, the ground at 100 would replace the heights of the hits below.
	Tool->bUseAverage = false;
	EXPECT_EQ(Aim(FVector(0, 0, 300), Eye), FVector(0, 0, 300));
	// No press has begun since the release, yet the height holds: the first update after it, at
	// 300, has already frozen it. The ray to (100, 0, 0) crosses that height at X = 85.
	EXPECT_NEAR(Aim(FVector(100, 0, 0), Eye).Z, 300., 1e-6);
	// Drops the height frozen at 300, so the next hit is taken exactly as it is, at -50.
	Tool->OnClickBegin();
	EXPECT_EQ(Aim(FVector(10, 0, -50), Eye), FVector(10, 0, -50));

	// Without freezing the target follows the hit.
	Tool->bFreezeOnClick = false;
	EXPECT_EQ(Aim(FVector(7, 7, 700), Eye), FVector(7, 7, 700));
}
