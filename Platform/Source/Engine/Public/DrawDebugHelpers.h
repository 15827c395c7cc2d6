#pragma once

#include "CoreMinimal.h"

class UWorld;

// Debug drawing. Nothing is drawn headless; the stand-in counts the points drawn per world so
// that callers can see what would have been drawn.
void DrawDebugPoint(const UWorld* InWorld, const FVector& Position, float Size, const FColor& PointColor, bool bPersistentLines = false, float LifeTime = -1.f,
	uint8 DepthPriority = 0);
// Points drawn into the world so far.
int64 GetNumDebugPointsDrawn(const UWorld* InWorld);
