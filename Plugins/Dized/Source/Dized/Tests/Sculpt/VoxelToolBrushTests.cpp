// Brushes: falloff curves, the brush plane, the alpha and pattern texture factors, the Blueprint
// makers and what a brush from a peer must hold.

#include "Sculpt/VoxelToolBrush.h"
#include "Sculpt/VoxelToolBrushBlueprintLibrary.h"
#include "Textures/VoxelTextureTestUtilities.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Misc/PackageName.h"

#include <gtest/gtest.h>

namespace
{
	// Each component is compared on its own with a 1e-9 tolerance, because projected and rotated
	// axes carry rounding error. EXPECT rather than ASSERT lets one failing call report all the
	// components that are off, and What tells which case of the calling test it was.
	void ExpectVector(const FVector& Actual, const FVector& Expected, const char* What)
	{
		EXPECT_NEAR(Actual.X, Expected.X, 1e-9) << What;
		EXPECT_NEAR(Actual.Y, Expected.Y, 1e-9) << What;
		EXPECT_NEAR(Actual.Z, Expected.Z, 1e-9) << What;
	}

	// Texel (x, y) of a 256 x 256 texture holds x + 256 y.
	FVoxelToolBrush AlphaBrushOnIndexedTexture()
	{
		// With a +Z normal and a +X stroke the texture's axes line up with world X and Y, so a
		// test can work out the texel it expects straight from a world offset.
		FVoxelToolBrush Brush = UVoxelToolBrushBlueprintLibrary::MakeAlphaBrush(
			EVoxelFalloffType::Smooth, 0.5f, FVector(0, 0, 1), FVector(1, 0, 0),
			UVoxelTexture::Create(TextureTestPayloads::MakeIndexed(256, 256)), EVoxelTextureChannel::R, true, 0.f, false);
		return Brush;
	}
}

// The curves depend on how far a point lies between the core, which ends at Radius * (1 - Amount),
// and the rim. At amount 0.5 and distance 75 that is t = (75 - 50) / 50 = 0.5. Linear gives 1 - t.
// Spherical and Tip are circle arcs, sqrt(1 - t * t) = sqrt(0.75) and 1 - sqrt(1 - (1 - t) * (1 -
// t)) = 1 - sqrt(0.75).
TEST(VoxelToolBrushTest, FalloffCurves)
{
	struct FCase
	{
		EVoxelFalloffType Type;
		float Amount;
		float Distance;
		float Expected;
	};
	const FCase Cases[] = {
		// Smooth 0.5 over radius 100: core to 50, half way at 75, nothing from 100 on.
		{EVoxelFalloffType::Smooth, 0.5f, 0.f, 1.f},
		{EVoxelFalloffType::Smooth, 0.5f, 50.f, 1.f},
		{EVoxelFalloffType::Smooth, 0.5f, 75.f, 0.5f},
		{EVoxelFalloffType::Smooth, 0.5f, 100.f, 0.f},
		{EVoxelFalloffType::Smooth, 0.5f, 150.f, 0.f},
		// A hard disc includes its rim.
		{EVoxelFalloffType::None, 0.5f, 100.f, 1.f},
		{EVoxelFalloffType::None, 0.5f, 100.01f, 0.f},
		{EVoxelFalloffType::Linear, 0.f, 100.f, 1.f},
		{EVoxelFalloffType::Smooth, -3.f, 100.f, 1.f},
		// Amount 1 fades from the very centre; amounts above 1 clamp to it.
		{EVoxelFalloffType::Linear, 1.f, 0.f, 1.f},
		{EVoxelFalloffType::Linear, 1.f, 25.f, 0.75f},
		{EVoxelFalloffType::Linear, 7.f, 25.f, 0.75f},
		// Every fading type gives 0 exactly at the rim.
		{EVoxelFalloffType::Linear, 0.5f, 100.f, 0.f},
		{EVoxelFalloffType::Spherical, 0.5f, 100.f, 0.f},
		{EVoxelFalloffType::Tip, 0.5f, 100.f, 0.f},
		{EVoxelFalloffType::Spherical, 0.5f, 75.f, FMath::Sqrt(0.75f)},
		{EVoxelFalloffType::Tip, 0.5f, 75.f, 1.f - FMath::Sqrt(0.75f)},
		{EVoxelFalloffType::Tip, 0.5f, 50.f, 1.f},
	};
	for (const FCase& Case : Cases)
	{
		// The radius is fixed at 100, so the distances in the table read as percentages of it.
		const float Weight = FVoxelToolBrushRuntime::ComputeFalloff({Case.Type, Case.Amount}, Case.Distance, 100.f);
		EXPECT_NEAR(Weight, Case.Expected, 1e-5f) << "type " << int32(Case.Type) << " amount " << Case.Amount << " at " << Case.Distance;
	}
}

// Each kind of brush keeps its own falloff, and Create must copy the one that belongs to
// BrushType. The pattern brush below uses None while its unused circular data stays at Smooth, so
// copying from the wrong kind would show.
TEST(VoxelToolBrushTest, MadeBrushesUseTheirKindsFalloff)
{
	// Linear 0.3: full strength to 70, fading linearly over the outer 30 %.
	const TSharedRef<const FVoxelToolBrushRuntime> Circular = FVoxelToolBrushRuntime::Create(
		UVoxelToolBrushBlueprintLibrary::MakeCircularBrush(EVoxelFalloffType::Linear, 0.3f));
	EXPECT_EQ(Circular->BrushType, EVoxelBrushType::Circular);
	// The core ends at 100 * (1 - 0.3) = 70. At 85 the point is (85 - 70) / 30 = 0.5 of the way
	// out, so half the strength is left.
	EXPECT_FLOAT_EQ(Circular->GetFalloff(70.f, 100.f), 1.f);
	EXPECT_NEAR(Circular->GetFalloff(85.f, 100.f), 0.5f, 1e-5f);
	EXPECT_FLOAT_EQ(Circular->GetFalloff(100.f, 100.f), 0.f);

	const FVoxelToolBrush Pattern = UVoxelToolBrushBlueprintLibrary::MakePatternBrush(
		EVoxelFalloffType::None, 0.2f, nullptr, EVoxelTextureChannel::G, FVector2D(3, 4), 10.f, true, 250.f);
	EXPECT_EQ(Pattern.BrushType, EVoxelBrushType::Pattern);
	EXPECT_EQ(Pattern.CircularBrushData.Falloff.Type, EVoxelFalloffType::Smooth) << "other kinds keep their defaults";
	const TSharedRef<const FVoxelToolBrushRuntime> PatternRuntime = FVoxelToolBrushRuntime::Create(Pattern);
	EXPECT_EQ(PatternRuntime->Falloff.Type, EVoxelFalloffType::None);
	EXPECT_EQ(PatternRuntime->TextureChannel, EVoxelTextureChannel::G);
	EXPECT_EQ(PatternRuntime->Pattern.RepeatSize, 250.f);
	EXPECT_EQ(PatternRuntime->Pattern.Origin, FVector2D(3, 4));
	EXPECT_FALSE(PatternRuntime->TextureData) << "no texture";
	// MakePatternBrush takes no normal or stroke, so the brush must come out with a usable frame
	// of its own: two perpendicular unit vectors.
	EXPECT_EQ(Pattern.HitNormal, FVector(0, 0, 1));
	EXPECT_EQ(Pattern.StrokeDirection, FVector(1, 0, 0));
}

TEST(VoxelToolBrushTest, BrushPlane)
{
	const FVoxelToolBrushBase Circular;
	FVector PlaneX;
	FVector PlaneY;
	// PlaneY is the normal crossed with PlaneX: Z x X = +Y. The two output vectors are reused by
	// the later calls, so each call has to overwrite both, in the degenerate case too.
	Circular.ComputePlane(FVector(0, 0, 1), FVector(1, 0, 0), PlaneX, PlaneY);
	ExpectVector(PlaneX, FVector(1, 0, 0), "X follows the stroke");
	ExpectVector(PlaneY, FVector(0, 1, 0), "Y lies across it");

	// Taking the normal's part out of (0, 0, 3) leaves a zero vector that can't be normalized.
	// Both axes must then be exactly zero instead of NaN.
	Circular.ComputePlane(FVector(0, 0, 1), FVector(0, 0, 3), PlaneX, PlaneY);
	EXPECT_EQ(PlaneX, FVector::ZeroVector) << "a stroke along the normal has no plane";
	EXPECT_EQ(PlaneY, FVector::ZeroVector);

	// A slanted stroke is projected into the plane across the normal.
	Circular.ComputePlane(FVector(0, 0, 1), FVector(1, 0, 1), PlaneX, PlaneY);
	ExpectVector(PlaneX, FVector(1, 0, 0), "projected stroke");

	// A fixed mask rotation turns the reference axis about the normal; 2D projection replaces
	// the normal by +Z.
	FVoxelToolBrushBase Alpha;
	Alpha.BrushType = EVoxelBrushType::Alpha;
	Alpha.AlphaBrushData.bAutoRotateMask = false;
	Alpha.AlphaBrushData.FixedRotation = 90.f;
	Alpha.ComputePlane(FVector(0, 0, 1), FVector(1, 0, 0), PlaneX, PlaneY);
	// Reference (1, 0, 0) for a vertical normal: Z x X = +Y, turned 90 degrees about Z = -X.
	ExpectVector(PlaneX, FVector(-1, 0, 0), "fixed rotation");
	// The normal (1, 0, 0) is replaced by +Z, so the +Y stroke already lies in the plane and
	// PlaneY = Z x Y = -X. FixedRotation is still 90, but with bAutoRotateMask on the stroke
	// decides; the fixed rotation would have given PlaneX = -X as above.
	Alpha.AlphaBrushData.bUse2DProjection = true;
	Alpha.AlphaBrushData.bAutoRotateMask = true;
	Alpha.ComputePlane(FVector(1, 0, 0), FVector(0, 1, 0), PlaneX, PlaneY);
	ExpectVector(PlaneX, FVector(0, 1, 0), "2D projection");
	ExpectVector(PlaneY, FVector(-1, 0, 0), "2D projection");

	// A pattern ignores the hit: its plane is the fixed rotation's about +Z.
	FVoxelToolBrushBase Pattern;
	Pattern.BrushType = EVoxelBrushType::Pattern;
	// The hit is chosen so that using it would show: a +Z stroke projected across +Z would give
	// zero axes. The expected +Y is the unturned reference axis, Z x X.
	Pattern.ComputePlane(FVector(1, 0, 0), FVector(0, 0, 1), PlaneX, PlaneY);
	ExpectVector(PlaneX, FVector(0, 1, 0), "pattern");
}

// The texture covers the square from Center - Radius to Center + Radius. Since a texel's value
// encodes its own column and row, the strength returned tells exactly which texel was read.
TEST(VoxelToolBrushTest, AlphaBrushStampsItsTextureOverTheDiameter)
{
	const TSharedRef<const FVoxelToolBrushRuntime> Brush = FVoxelToolBrushRuntime::Create(AlphaBrushOnIndexedTexture());
	ASSERT_TRUE(Brush->TextureData);
	const FVector2D Center(1000, -500);
	const float Radius = 100.f;
	EXPECT_FLOAT_EQ(Brush->GetStrength(Center, Center, Radius), 128.f + 256.f * 128.f) << "texel (128, 128) at the centre";
	// u = 128 + 128 * dx / R: the last column (255) is reached at dx = 127/128 R.
	EXPECT_FLOAT_EQ(Brush->GetStrength(Center, Center + FVector2D(50, 0), Radius), 192.f + 256.f * 128.f);
	// Here u = 128 + 127.2 = 255.2, past the last column, while 126/128 of the radius two lines
	// down gives u = 254 and still reads a texel. On the left, -1.01 R gives u = -1.28, below
	// column 0.
	EXPECT_EQ(Brush->GetStrength(Center, Center + FVector2D(Radius * 127.2 / 128., 0), Radius), 0.f) << "last column";
	EXPECT_EQ(Brush->GetStrength(Center, Center + FVector2D(-Radius * 1.01, 0), Radius), 0.f) << "left of the texture";
	EXPECT_GT(Brush->GetStrength(Center, Center + FVector2D(Radius * 126. / 128., 0), Radius), 0.f);
	// 3D offsets are projected on the plane: height above the disc changes nothing.
	EXPECT_FLOAT_EQ(Brush->GetStrength(FVector(1000, -500, 0), FVector(1050, -500, 70), Radius), 192.f + 256.f * 128.f);

	// Non-finite coordinates (a position or radius from a peer) mask everything.
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	// NaN makes every ordered comparison false, so a bounds check that only rejects coordinates
	// below or above the texture would let it through to the texel lookup.
	EXPECT_EQ(Brush->GetStrength(Center, FVector2D(NaN, 0), Radius), 0.f);
	EXPECT_EQ(Brush->GetStrength(Center, Center, 0.f), 0.f) << "0/0 at the centre of a zero radius";
	// Projecting an infinite X on an axis whose X is 0 multiplies infinity by 0, which is NaN, so
	// the 3D overload needs the same protection as the 2D one.
	EXPECT_EQ(Brush->GetStrength(FVector(0), FVector(INFINITY, 0, 0), Radius), 0.f);
}

TEST(VoxelToolBrushTest, TextureFactorWithoutTexture)
{
	// A circular brush masks nothing, inside or outside its radius (the falloff bounds the edit).
	const TSharedRef<const FVoxelToolBrushRuntime> Circular = FVoxelToolBrushRuntime::Create(FVoxelToolBrush());
	EXPECT_EQ(Circular->GetStrength(FVector2D(0, 0), FVector2D(5000, 0), 100.f), 1.f);
	EXPECT_EQ(Circular->GetStrength(FVector(0), FVector(0, 0, 5000), 100.f), 1.f);

	// The brush stays of the Alpha kind and loses only its texture. It must then act like a brush
	// without a mask, with factor 1 even at 50 times the radius, and not mask out the whole edit.
	FVoxelToolBrush Alpha = AlphaBrushOnIndexedTexture();
	Alpha.AlphaBrushData.Texture = nullptr;
	EXPECT_EQ(FVoxelToolBrushRuntime::Create(Alpha)->GetStrength(FVector2D(0, 0), FVector2D(5000, 0), 100.f), 1.f);
}

// The 16 texels span 2 * 1000 = 2000 world units, so moving a position by 2000 along either axis
// must give the same value.
TEST(VoxelToolBrushTest, PatternRepeatsEveryTwiceRepeatSize)
{
	const FVoxelToolBrush Brush = UVoxelToolBrushBlueprintLibrary::MakePatternBrush(
		EVoxelFalloffType::Smooth, 0.5f, UVoxelTexture::Create(TextureTestPayloads::MakeIndexed(16, 16)),
		EVoxelTextureChannel::R, FVector2D(0, 0), 0.f, false, 1000.f);
	const TSharedRef<const FVoxelToolBrushRuntime> Runtime = FVoxelToolBrushRuntime::Create(Brush);
	// The positions include a negative X, where the wrap has to be a true modulo and not a
	// truncated remainder, and a Y of 1999, just before the pattern starts over. They lie well
	// beyond the radius of 100, which doesn't bound a pattern.
	for (const FVector2D Position : {FVector2D(130, 270), FVector2D(-610, 40), FVector2D(999, 1999)})
	{
		const float Value = Runtime->GetStrength(FVector2D(0, 0), Position, 100.f);
		EXPECT_NEAR(Runtime->GetStrength(FVector2D(0, 0), Position + FVector2D(2000, 0), 100.f), Value, 1e-3f);
		EXPECT_NEAR(Runtime->GetStrength(FVector2D(0, 0), Position + FVector2D(0, -2000), 100.f), Value, 1e-3f);
	}
	// One texel per 125 world units: (250, 125) reads texel (2, 1).
	EXPECT_FLOAT_EQ(Runtime->GetStrength(FVector2D(0, 0), FVector2D(250, 125), 100.f), 2.f + 16.f);
	EXPECT_EQ(Runtime->GetStrength(FVector2D(0, 0), FVector2D(NAN, 0), 100.f), 0.f);
}

TEST(VoxelToolBrushTest, BrushesFromPeersMustBeFinite)
{
	EXPECT_TRUE(FVoxelToolBrush().IsValid());

	// Each entry pairs a label for the failure message with a brush that has a single bad field.
	// Brush is reset to a default one before each change so that an earlier bad value can't hide a
	// missing check.
	TArray<TPair<const char*, FVoxelToolBrush>> Bad;
	FVoxelToolBrush Brush;
	Brush.HitNormal.X = NAN;
	Bad.Add({"normal", Brush});
	Brush = FVoxelToolBrush();
	Brush.StrokeDirection.Z = INFINITY;
	Bad.Add({"stroke", Brush});
	Brush = FVoxelToolBrush();
	Brush.CircularBrushData.Falloff.Amount = NAN;
	Bad.Add({"falloff", Brush});
	Brush = FVoxelToolBrush();
	// The brush is still of the default kind here, so IsValid has to check the alpha data even
	// when BrushType doesn't select it.
	Brush.AlphaBrushData.FixedRotation = INFINITY;
	Bad.Add({"rotation", Brush});
	// Zero and negative sizes are finite but must be refused as well: the pattern repeats every 2
	// * RepeatSize, which gives no period at 0.
	for (const float RepeatSize : {0.f, -5.f, NAN, INFINITY})
	{
		Brush = UVoxelToolBrushBlueprintLibrary::MakePatternBrush(EVoxelFalloffType::Smooth, 0.5f, nullptr, EVoxelTextureChannel::R, FVector2D(0, 0), 0.f, false, RepeatSize);
		Bad.Add({"repeat size", Brush});
	}
	for (const auto& It : Bad)
	{
		EXPECT_FALSE(It.Value.IsValid()) << It.Key;
	}
}

TEST(VoxelToolBrushTest, PreviewMaterialsComeFromThePluginContent)
{
	// The asset paths below start with /Dized/ and resolve only once that root is mapped to the
	// content directory, so this has to come before the first UpdatePreviewMaterial.
	FPackageName::RegisterMountPoint(TEXT("/Dized/"), TEXT(DIZED_CONTENT_DIR));
	struct FCase
	{
		EVoxelBrushType Type;
		bool bHeight;
		const TCHAR* Parent;
		const TCHAR* Parameter;
	};
	// No two neighbouring rows share a parent, which the check for a new instance in each round
	// relies on.
	const FCase Cases[] = {
		{EVoxelBrushType::Circular, true, TEXT("/Dized/Tools/MI_Height_ToolCircularBrush.MI_Height_ToolCircularBrush"), TEXT("Falloff")},
		{EVoxelBrushType::Circular, false, TEXT("/Dized/Tools/MI_ToolCircularBrush.MI_ToolCircularBrush"), TEXT("Falloff")},
		{EVoxelBrushType::Alpha, true, TEXT("/Dized/Tools/MI_Height_ToolAlphaBrush.MI_Height_ToolAlphaBrush"), TEXT("Rotation")},
		{EVoxelBrushType::Alpha, false, TEXT("/Dized/Tools/MI_ToolAlphaBrush.MI_ToolAlphaBrush"), TEXT("Rotation")},
		{EVoxelBrushType::Pattern, true, TEXT("/Dized/Tools/MI_Height_ToolPatternBrush.MI_Height_ToolPatternBrush"), TEXT("RepeatSize")},
		{EVoxelBrushType::Pattern, false, TEXT("/Dized/Tools/MI_ToolPatternBrush.MI_ToolPatternBrush"), TEXT("RepeatSize")},
	};
	// Material is kept across the cases: null makes the first call create an instance, and each
	// later case starts with the instance of the row before it.
	UMaterialInstanceDynamic* Material = nullptr;
	for (const FCase& Case : Cases)
	{
		FVoxelToolBrushBase Brush;
		Brush.BrushType = Case.Type;
		UMaterialInstanceDynamic* const Previous = Material;
		Brush.UpdatePreviewMaterial(Material, FVector(0, 0, 1), FVector(1, 0, 0), Case.bHeight, 100.f);
		// ASSERT stops the test here because the lines below dereference Material and its parent.
		ASSERT_TRUE(Material) << TCHAR_TO_UTF8(Case.Parent);
		ASSERT_TRUE(Material->GetParent()) << TCHAR_TO_UTF8(Case.Parent);
		EXPECT_EQ(Material->GetParent()->GetPathName(), Case.Parent);
		EXPECT_NE(Material, Previous) << "another parent makes a new instance";
		EXPECT_TRUE(Material->HasScalarParameter(Case.Parameter)) << TCHAR_TO_UTF8(Case.Parent);
		EXPECT_EQ(Material->K2_GetScalarParameterValue(TEXT("Radius")), 100.f);

		// The same parent again keeps the instance and updates it.
		UMaterialInstanceDynamic* const Kept = Material;
		// The radius changes from 100 to 50, so the check shows that the kept instance gets new
		// parameter values and isn't merely returned as it was.
		Brush.UpdatePreviewMaterial(Material, FVector(0, 0, 1), FVector(1, 0, 0), Case.bHeight, 50.f);
		EXPECT_EQ(Material, Kept);
		EXPECT_EQ(Material->K2_GetScalarParameterValue(TEXT("Radius")), 50.f);
	}
}
