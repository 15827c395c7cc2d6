#pragma once

#include "CoreMinimal.h"

class APawn;
class USceneComponent;
class UWorld;

// The headless run's height sculpt: a sculpt actor at the origin, sculpting the default stack's
// first height layer. At frame 10 (steps on Scenes/KavriSceneClock.h, as frames at 30 fps) it
// flattens a disc of radius 100, centred on the sculpt's sample nearest the walker, to 50 units
// below the walker, at frame 20 it saves the sculpt compressed, and at frame 30 it loads that save
// back and prints the save's size, the root hash before the save and after the load (equal) and the
// sculpted height at the flatten centre beside the flatten's target. After each step the height
// stored at the centre must be the target within the sculpt's height precision. Each step runs
// within its frame (the Blueprint-only functions). Game thread.
struct FKavriHeightSculptScene
{
	// The scene's line before its first step, for a run that ends before it.
	static void ReportNotPlaced();
	static void Tick(UWorld& World, int32 Frame, const APawn* Walker);
	// "the height sculpt" for the sculpt actor's stamp component, else empty.
	static FString DescribeStamp(const USceneComponent* StampComponent);
};
