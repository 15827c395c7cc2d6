#include "Debug/VoxelDebugActorState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(VoxelDebugActorState, DistanceColours)
{
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const float Inf = std::numeric_limits<float>::infinity();
	struct FCase
	{
		float Distance;
		double Scale;
		uint32 Expected;
	};
	// Scale 1: h is the distance over 100.
	for (const FCase& Case : {
			 FCase{NaN, 1.0, 0xFFA907E4},
			 FCase{0.f, 1.0, 0xFFFFFFFF},
			 FCase{-0.f, 1.0, 0xFFFFFFFF},
			 // Outside: the base 0.9, 0.6, 0.3 shaded by the bands.
			 FCase{250.f, 1.0, 0xFFA56E37},
			 // Inside: the base 1.1, 1.4, 1.7, green and blue clamped.
			 FCase{-250.f, 1.0, 0xFFC9FFFF},
			 // Within a hundredth of the surface the colour fades towards white.
			 FCase{0.3f, 1.0, 0xFFC8C8C8},
			 // No finite height: a zero scale, or an infinite distance.
			 FCase{10.f, 0.0, 0xFFA907E4},
			 FCase{0.f, 0.0, 0xFFA907E4},
			 FCase{Inf, 1.0, 0xFFA907E4},
		 })
	{
		EXPECT_EQ(FVoxelDebugActorState::GetDistanceColor(Case.Distance, Case.Scale).ToPackedARGB(), Case.Expected)
			<< Case.Distance << " " << Case.Scale << ": " << std::hex << FVoxelDebugActorState::GetDistanceColor(Case.Distance, Case.Scale).ToPackedARGB();
	}
}

TEST(VoxelDebugActorState, OutsideAndInsideDifferAndTheBandsRepeat)
{
	// Outside is orange (red above green above blue), inside pale.
	const FColor Outside = FVoxelDebugActorState::GetDistanceColor(3000.f, 1.0);
	EXPECT_GT(Outside.R, Outside.G);
	EXPECT_GT(Outside.G, Outside.B);
	const FColor Inside = FVoxelDebugActorState::GetDistanceColor(-3000.f, 1.0);
	EXPECT_GE(Inside.B, Inside.R);
	// A band is 2 pi / 150 of h: one band further out, far from the surface, nearly the same colour.
	const float Band = float(2.0 * PI / 150.0 * 100.0);
	const FColor Next = FVoxelDebugActorState::GetDistanceColor(3000.f + Band, 1.0);
	EXPECT_NEAR(Outside.R, Next.R, 1);
	EXPECT_NEAR(Outside.G, Next.G, 1);
	// Scale divides the distance: twice the scale at twice the distance is the same colour.
	EXPECT_EQ(FVoxelDebugActorState::GetDistanceColor(40.f, 1.0), FVoxelDebugActorState::GetDistanceColor(80.f, 2.0));
}
