// The blend rules of a volume sculpt's packed values and float pairs, and the interpolation of
// their corners.

#include "Sculpt/Volume/VoxelVolumeSculptBlend.h"

#include <bit>
#include <gtest/gtest.h>

namespace
{
	using namespace FVoxelVolumeSculptBlend;
	using EMode = EVoxelVolumeBlendMode;

	// NaN never compares equal, even to itself, so a void result has to be tested with IsVoid or
	// by its bits.
	constexpr float Void = NAN;
}

TEST(VoxelVolumeSculptBlend, PackedAndPairRules)
{
	struct FCase
	{
		const char* Name;
		EMode Mode;
		bool bApplyOnVoid;
		float P;
		// A packed value when B is unset.
		float A;
		// Whether it is set selects BlendPair or BlendValue. A B that is set to Void is still a
		// pair, with one half missing.
		TOptional<float> B;
		float Expected;
	};
	const FCase Cases[] = {
		{"additive takes the minimum", EMode::Additive, false, 5.f, 3.f, {}, 3.f},
		{"additive keeps P under a void e", EMode::Additive, false, 5.f, Void, {}, 5.f},
		{"additive over void needs bApplyOnVoid", EMode::Additive, false, Void, 3.f, {}, Void},
		{"additive over void with bApplyOnVoid", EMode::Additive, true, Void, 3.f, {}, 3.f},
		{"subtractive takes the maximum", EMode::Subtractive, false, -5.f, 3.f, {}, 3.f},
		{"subtractive voids P under a void e", EMode::Subtractive, false, -5.f, Void, {}, Void},
		{"subtractive pair keeps P under a void B", EMode::Subtractive, false, -5.f, 1.f, Void, -5.f},
		{"subtractive pair takes the maximum with B", EMode::Subtractive, false, -5.f, 1.f, 2.f, 2.f},
		{"intersect keeps a void P", EMode::Intersect, true, Void, 3.f, {}, Void},
		{"intersect voids under a void e", EMode::Intersect, false, -1.f, Void, {}, Void},
		{"intersect pair reads A", EMode::Intersect, false, -1.f, 2.f, 7.f, 2.f},
		{"override packed writes e", EMode::Override, false, -20.f, 4.f, {}, 4.f},
		{"override packed writes a void e", EMode::Override, false, -20.f, Void, {}, Void},
		// (1, -0.5) at Scale 100: A' = 100, B' = 50. The remove distance carves what lies below.
		{"override pair over a value", EMode::Override, false, -20.f, 100.f, 50.f, 50.f},
		{"override pair over void", EMode::Override, false, Void, 100.f, 50.f, 100.f},
		{"override pair ignores a void A", EMode::Override, false, -20.f, Void, 50.f, 50.f},
		{"override pair ignores a void B", EMode::Override, false, 30.f, 10.f, Void, 10.f},
		{"override pair of voids over void", EMode::Override, false, Void, Void, Void, Void},
		{"override pair, void A over void", EMode::Override, false, Void, Void, -3.f, -3.f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// The optional is tested for being set, not for its value, so a B of zero or Void still
		// goes to BlendPair.
		const float Result = Case.B
			? BlendPair(Case.Mode, Case.bApplyOnVoid, Case.P, Case.A, *Case.B)
			: BlendValue(Case.Mode, Case.bApplyOnVoid, Case.P, Case.A);
		if (FMath::IsNaN(Case.Expected))
		{
			EXPECT_TRUE(IsVoid(Result)) << Result;
		}
		else
		{
			EXPECT_EQ(Result, Case.Expected);
		}
	}
}

TEST(VoxelVolumeSculptBlend, VoidBitsAndBoundsExtension)
{
	// Infinities are values; the void written has every bit set; a kept P keeps its own bits.
	EXPECT_FALSE(IsVoid(INFINITY));
	EXPECT_FALSE(IsVoid(-INFINITY));
	// One above the bits of +infinity (0x7f800000), so the smallest NaN: all exponent bits set and
	// a mantissa that is not zero.
	EXPECT_TRUE(IsVoid(std::bit_cast<float>(0x7f800001u)));
	EXPECT_EQ(std::bit_cast<uint32>(MakeVoid()), 0xffffffffu);
	EXPECT_EQ(std::bit_cast<uint32>(BlendValue(EMode::Override, false, 1.f, NAN)), 0xffffffffu);
	// A NaN whose bits differ from those of MakeVoid, so the next check can tell a P passed
	// through from a void newly written.
	const float QuietVoid = std::bit_cast<float>(0x7fc00000u);
	EXPECT_EQ(std::bit_cast<uint32>(BlendValue(EMode::Additive, false, QuietVoid, 3.f)), 0x7fc00000u);

	// Only values above the extension become void: 200 is past 150, while 150 itself stays. There
	// is no lower limit, and an infinite extension removes nothing here.
	EXPECT_TRUE(IsVoid(LimitToBoundsExtension(200.f, 150.f)));
	EXPECT_EQ(LimitToBoundsExtension(150.f, 150.f), 150.f);
	EXPECT_EQ(LimitToBoundsExtension(-1e6f, 150.f), -1e6f);
	EXPECT_EQ(LimitToBoundsExtension(1e30f, INFINITY), 1e30f);
}

TEST(VoxelVolumeSculptBlend, InterpolatesAlongTheListedAxesInOrder)
{
	// With no axis in the mask only corner 0 is used; the zeros in the other corners would pull
	// the result below 4.
	float One[8] = {4.f};
	EXPECT_EQ(Interpolate(One, 0, FVector3f(0.5f, 0.5f, 0.5f)), 4.f);
	// Along Y only: the two corners are the Y neighbours.
	float Two[8] = {2.f, 6.f};
	// Mask 2 is the Y bit: 2 + 0.25 * (6 - 2) = 3. The 0.9 on X and Z would show in the result if
	// either were read.
	EXPECT_EQ(Interpolate(Two, 2, FVector3f(0.9f, 0.25f, 0.9f)), 3.f);
	// X and Z: corner bit 0 is X, bit 1 is Z.
	float Four[8] = {0.f, 1.f, 10.f, 11.f};
	// Mask 5 is X (1) plus Z (4). Halfway on both axes gives the mean of the four corners, 22 / 4
	// = 5.5.
	EXPECT_FLOAT_EQ(Interpolate(Four, 5, FVector3f(0.5f, 0.f, 0.5f)), 5.5f);
	float Eight[8];
	for (int32 Corner = 0; Corner < 8; Corner++)
	{
		// Each corner holds x + 2y + 4z. That is linear in each axis, so interpolation must
		// reproduce it at any point, and the different weights expose swapped axes.
		Eight[Corner] = float((Corner & 1) + 2 * ((Corner >> 1) & 1) + 4 * (Corner >> 2));
	}
	EXPECT_FLOAT_EQ(Interpolate(Eight, 7, FVector3f(0.25f, 0.5f, 0.75f)), 0.25f + 1.f + 3.f);
}
