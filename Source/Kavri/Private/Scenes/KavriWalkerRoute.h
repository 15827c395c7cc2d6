#pragma once

#include "CoreMinimal.h"

class AActor;

// The headless run's walker route: where the player's pawn (the walker) is after walking a given
// distance at 600 units a second. It leaves the origin along X to (1200, 0), where the stamp
// scenes look for it in its first 60 frames, turns to (1200, 1500) and then goes round a closed
// rectangle between -3500 and 3500 on X and -1500 and 1500 on Y, a lap of 20,000 units (1000
// frames at 30 fps), for as long as the run lasts. So it stays 1500 units inside the flat height
// stamp (+-5000 on X and Y) that every run builds, and keeps clear of what the scenes cut into that
// ground: the spline stamp along Y 0 (crossed beyond its ends at X +-3000), the sculpted sphere
// near the origin (radius 1000) and the sphere's pit at (2000, 0).
//
//     FKavriWalkerRoute::Advance(*Walker, DeltaSeconds);   // once per frame
//     const FVector2D Ahead = FKavriWalkerRoute::GetLocation(FKavriWalkerRoute::GetDistance() + 2000.0);
//
// GetLocation is a pure function of the distance, the same at every frame rate. The distance
// walked is the run's: game thread only.
struct FKavriWalkerRoute
{
	static constexpr double Speed = 600.0;

	// The route's point after Distance units (the origin for 0 or less).
	static FVector2D GetLocation(double Distance);

	// Walks Walker on by DeltaSeconds at Speed: its X and Y are set to the route's point, its
	// height (which the collision run stands on the ground) is kept.
	static void Advance(AActor& Walker, float DeltaSeconds);
	// The distance walked since the run began (or the last Reset).
	static double GetDistance();
	static void Reset();
};
