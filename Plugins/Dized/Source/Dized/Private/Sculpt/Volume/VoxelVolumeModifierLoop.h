#pragma once

// The voxel loop every volume modifier but the graph one shares: Z slices of the writable box in
// parallel, then Y, then X, each voxel's world position from IndexToWorld. The body is a template
// argument so it inlines into the loop.

#include "CoreMinimal.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Tasks/VoxelParallelFor.h"

namespace FVoxelVolumeModifierLoop
{
	// Body(Index, WorldPosition), on stored (not world) values.
	template <typename FBody>
	void ForEachVoxelStored(const FVoxelVolumeModifierContext& Context, FBody&& Body)
	{
		const FVoxelIntBox& Bounds = Context.Bounds;
		if (Bounds.Max.Z <= Bounds.Min.Z)
		{
			return;
		}
		const FMatrix& M = Context.IndexToWorld;
		const FVector RowX(M.M[0][0], M.M[0][1], M.M[0][2]);
		const FVector RowY(M.M[1][0], M.M[1][1], M.M[1][2]);
		const FVector RowZ(M.M[2][0], M.M[2][1], M.M[2][2]);
		const FVector Origin(M.M[3][0], M.M[3][1], M.M[3][2]);
		Dized::ParallelFor(Bounds.Max.Z - Bounds.Min.Z, [&](const int64 Start, const int64 End)
		{
			for (int32 Z = Bounds.Min.Z + int32(Start); Z < Bounds.Min.Z + int32(End); Z++)
			{
				for (int32 Y = Bounds.Min.Y; Y < Bounds.Max.Y; Y++)
				{
					const FVector RowStart = Origin + RowY * double(Y) + RowZ * double(Z);
					int32 Index = Context.GetIndex(Bounds.Min.X, Y, Z);
					for (int32 X = Bounds.Min.X; X < Bounds.Max.X; X++, Index++)
					{
						Body(Index, RowStart + RowX * double(X));
					}
				}
			}
		});
	}

	// Body(Index, WorldPosition, Value) with Value in world units (stored value times Scale),
	// written back divided by Scale.
	template <typename FBody>
	void ForEachVoxel(const FVoxelVolumeModifierContext& Context, FBody&& Body)
	{
		float* Distances = Context.Grid.Distances.GetData();
		const float Scale = Context.Scale;
		ForEachVoxelStored(Context, [&](const int32 Index, const FVector& Position)
		{
			float Value = Distances[Index] * Scale;
			Body(Index, Position, Value);
			Distances[Index] = Value / Scale;
		});
	}
}
