#pragma once

// A volume stamp whose distance at each point is a function of the point: terrain of any shape
// for the tests of what reads layers. It counts the points it is asked for, in a counter it
// shares, so that a sample still running after its test is over counts into nothing freed.

#include "CoreMinimal.h"
#include "Layers/LayerTestUtilities.h"
#include "Query/VoxelLayerQueries.h"

#include <atomic>

class FFieldVolumeStampRuntime : public FTestVolumeStampRuntime
{
public:
	TFunction<float(const FVector&)> Field;
	TSharedPtr<std::atomic<int32>> NumSamples;

	using FTestVolumeStampRuntime::FTestVolumeStampRuntime;

	void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Payload) const override
	{
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			const FVector Position(Query.Positions.X[Index], Query.Positions.Y[Index], Query.Positions.Z[Index]);
			Query.Distances[Query.GetOutputIndex(Index)] = Field(Position);
			if (NumSamples)
			{
				NumSamples->fetch_add(1);
			}
		}
	}

	// Over ±10000 on Layer.
	static TSharedRef<FFieldVolumeStampRuntime> Make(UVoxelVolumeLayer* Layer, TFunction<float(const FVector&)> Field, TSharedPtr<std::atomic<int32>> NumSamples = nullptr)
	{
		FVoxelVolumeStamp Stamp;
		Stamp.Layer = Layer;
		Stamp.LODRange = {0, 20};
		Stamp.BoundsExtensionMultiplier = 0;
		const TSharedRef<FFieldVolumeStampRuntime> Runtime = MakeShared<FFieldVolumeStampRuntime>(Stamp, FVoxelStampLocalBounds{FVoxelBox(FVector(-10000.0), FVector(10000.0))});
		Runtime->Field = MoveTemp(Field);
		Runtime->NumSamples = NumSamples;
		return Runtime;
	}
};
