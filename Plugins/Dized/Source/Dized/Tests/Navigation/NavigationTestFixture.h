/*
 * Lets a query test describe terrain with plain functions. Make builds the stamp and its runtime,
 * the runtime reports its box as the bounds, and ApplySparse calls the functions for each queried
 * position and writes the results straight into the query's output.
 */
#pragma once

// The query test stack with a volume stamp given by a function: distance and surface type per
// point, over a box (untouched, so "no value", outside it).

#include "CoreMinimal.h"
#include "Query/QueryTestFixture.h"
#include "Templates/Function.h"

class FTestFunctionStampRuntime : public FVoxelVolumeStampRuntime
{
public:
	FVoxelBox Box;
	TFunction<float(const FVector&)> Distance;
	// Raw surface type per point; 0 writes none.
	TFunction<uint16(const FVector&)> SurfaceType;

	explicit FTestFunctionStampRuntime(const FVoxelVolumeStamp& Stamp)
		: FVoxelVolumeStampRuntime(Stamp)
	{
	}
	// Distance must be set, since ApplySparse calls it without a check; SurfaceType may be left
	// empty.
	static TSharedRef<FTestFunctionStampRuntime> Make(UVoxelVolumeLayer* Layer, const FVoxelBox& Box, TFunction<float(const FVector&)> Distance, TFunction<uint16(const FVector&)> SurfaceType = {})
	{
		FVoxelVolumeStamp Stamp;
		Stamp.Layer = Layer;
		Stamp.BlendMode = EVoxelVolumeBlendMode::Override;
		Stamp.LODRange = {0, 20};
		Stamp.BoundsExtensionMultiplier = 0;
		const TSharedRef<FTestFunctionStampRuntime> Runtime = MakeShared<FTestFunctionStampRuntime>(Stamp);
		Runtime->Box = Box;
		Runtime->Distance = MoveTemp(Distance);
		Runtime->SurfaceType = MoveTemp(SurfaceType);
		return Runtime;
	}
	FVoxelStampLocalBounds GetAllLocalBounds() const override
	{
		return {Box};
	}
	// The transform is ignored, so the box and both functions work directly on the positions in
	// the query.
	void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform&) const override
	{
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			const FVector Position(Query.Positions.X[Index], Query.Positions.Y[Index], Query.Positions.Z[Index]);
			if (!Box.Contains(Position))
			{
				continue;
			}
			// Outputs go through this index because a result's slot need not equal its position's
			// index.
			const int32 Slot = Query.GetOutputIndex(Index);
			Query.Distances[Slot] = Distance(Position);
			if (SurfaceType && Query.bQuerySurfaceTypes && Query.SurfaceTypes.Num() > 0)
			{
				if (const uint16 Type = SurfaceType(Position))
				{
					// Cleared first so that the new type is the only layer left in the slot.
					Query.SurfaceTypes[Slot].Reset();
					Query.SurfaceTypes[Slot].AddLayer(FVoxelSurfaceType::FromRawValue(Type), 255);
				}
			}
		}
	}
};
