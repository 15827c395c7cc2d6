// The headless run's walker route: its corners, its loop, and that no distance, however long the
// run, takes the walker off the terrain or onto the spline stamp the scenes lay along Y 0.

#include "Scenes/KavriWalkerRoute.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"

#include <gtest/gtest.h>

namespace
{
	constexpr double LapLength = 20000.0;
	// Where the lead-in ends and the loop begins.
	constexpr double LeadInLength = 2700.0;
}

TEST(KavriWalkerRoute, PassesItsCornersAtTheirDistances)
{
	struct FCase
	{
		double Distance;
		FVector2D Expected;
	};
	const FCase Cases[] = {
		{-100.0, {0.0, 0.0}},      // before the start: the origin
		{0.0, {0.0, 0.0}},
		{600.0, {600.0, 0.0}},     // frame 30 at 30 fps, on the X axis like the stamp scenes expect
		{1200.0, {1200.0, 0.0}},   // frame 60, on the spline stamp
		{1950.0, {1200.0, 750.0}}, // turning off the spline
		{LeadInLength, {1200.0, 1500.0}},
		{5000.0, {3500.0, 1500.0}},
		{8000.0, {3500.0, -1500.0}},
		{15000.0, {-3500.0, -1500.0}},
		{18000.0, {-3500.0, 1500.0}},
		{LeadInLength + LapLength, {1200.0, 1500.0}},           // a lap later, back at its start
		{LeadInLength + 100.0 * LapLength + 2300.0, {3500.0, 1500.0}}, // the hundredth lap
	};
	for (const FCase& Case : Cases)
	{
		const FVector2D Location = FKavriWalkerRoute::GetLocation(Case.Distance);
		EXPECT_NEAR(Location.X, Case.Expected.X, 1e-6) << "at " << Case.Distance;
		EXPECT_NEAR(Location.Y, Case.Expected.Y, 1e-6) << "at " << Case.Distance;
	}
}

TEST(KavriWalkerRoute, StaysOnTheTerrainAndOffTheSplineForTenMinutesAndMore)
{
	// 18,000 frames at 30 fps, 20 units a frame, and a few laps beyond.
	constexpr double Step = 20.0;
	FVector2D Previous = FKavriWalkerRoute::GetLocation(0.0);
	for (double Distance = Step; Distance <= 400000.0; Distance += Step)
	{
		const FVector2D Location = FKavriWalkerRoute::GetLocation(Distance);
		// 1500 units inside the height stamp's +-5000: the collision invoker's radius and more.
		ASSERT_LE(FMath::Abs(Location.X), 3500.0) << "at " << Distance;
		ASSERT_LE(FMath::Abs(Location.Y), 1500.0) << "at " << Distance;
		// A walk: no jump from one frame to the next.
		ASSERT_LE(FVector2D::Distance(Previous, Location), Step + 1e-6) << "at " << Distance;
		// Past its first 65 frames the walker crosses the spline stamp (Y 0, X -3000 to 3000, width
		// 100) only beyond its ends.
		if (Distance > 1300.0)
		{
			ASSERT_TRUE(FMath::Abs(Location.Y) > 100.0 || FMath::Abs(Location.X) > 3400.0) << "at " << Distance;
		}
		Previous = Location;
	}
}

TEST(KavriWalkerRoute, AdvanceSetsTheRoutesPlaceAndKeepsTheHeight)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	ASSERT_TRUE(World);
	AActor* Walker = World->SpawnActor<AActor>();
	ASSERT_TRUE(Walker);
	Walker->SetRootComponent(NewObject<USceneComponent>(Walker));
	Walker->SetActorLocation(FVector(0.0, 0.0, 250.0));

	FKavriWalkerRoute::Reset();
	for (int32 Frame = 0; Frame < 135; ++Frame)
	{
		FKavriWalkerRoute::Advance(*Walker, 1.f / 30.f);
	}
	EXPECT_NEAR(FKavriWalkerRoute::GetDistance(), 2700.0, 1e-3);
	EXPECT_NEAR(Walker->GetActorLocation().X, 1200.0, 1e-3);
	EXPECT_NEAR(Walker->GetActorLocation().Y, 1500.0, 1e-3);
	EXPECT_EQ(Walker->GetActorLocation().Z, 250.0);

	FKavriWalkerRoute::Reset();
	EXPECT_EQ(FKavriWalkerRoute::GetDistance(), 0.0);
	World->DestroyWorld(false);
}
