/*
 * Counts debug points per world without drawing them. A null world is not counted, and asking
 * about an unknown world gives 0 without adding an entry.
 */
#include "DrawDebugHelpers.h"

#include "Containers/Map.h"

namespace
{
	TMap<const UWorld*, int64>& GetDebugPointCounts()
	{
		static TMap<const UWorld*, int64> Counts;
		return Counts;
	}
}

void DrawDebugPoint(const UWorld* InWorld, const FVector&, float, const FColor&, bool, float, uint8)
{
	if (InWorld)
	{
		++GetDebugPointCounts().FindOrAdd(InWorld);
	}
}

int64 GetNumDebugPointsDrawn(const UWorld* InWorld)
{
	const int64* Count = GetDebugPointCounts().Find(InWorld);
	return Count ? *Count : 0;
}
