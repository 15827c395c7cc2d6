/*
 * Turns the buffers of one point generation run into named attributes of a single point set. Ids
 * are moved in, positions are copied, and surface types and metadata values are shared with the
 * caller.
 */
#include "Scatter/VoxelPointGenerationAttributes.h"
#include "Buffers/VoxelBufferUtilities.h"
#include "Scatter/VoxelPointSet.h"
#include "Startup/DizedNames.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"

void FVoxelPointGenerationAttributes::Add(
	FVoxelPointSet& Points,
	const int32 Num,
	FVoxelPointIdBuffer&& Ids,
	const FVoxelDoubleVectorBuffer& Positions,
	const FVoxelVectorBuffer& Normals,
	const TOptional<FVoxelBox>& NeighborBounds,
	const TSharedPtr<FVoxelSurfaceTypeBlendBuffer>& SurfaceTypes,
	const TConstArrayView<FVoxelMetadataRef> Metadatas,
	const TConstArrayView<TSharedRef<FVoxelBuffer>> MetadataValues)
{
	// Points.Add drops a buffer whose count fits neither 1 nor the set's count, so the count comes
	// first.
	Points.SetNum(Num);
	Points.Add(DizedNames::Point_Id, MakeShared<FVoxelPointIdBuffer>(MoveTemp(Ids)));
	Points.Add(DizedNames::Point_Position, MakeShared<FVoxelDoubleVectorBuffer>(Positions));
	Points.Add(DizedNames::Point_Rotation, MakeShared<FVoxelQuaternionBuffer>(FVoxelBufferMathUtilities::MakeQuaternionFromZ(Normals)));
	if (NeighborBounds.IsSet())
	{
		const FVoxelBox& Own = NeighborBounds.GetValue();
		FVoxelBoolBuffer IsNeighbor;
		IsNeighbor.Allocate(Num);
		for (int32 Point = 0; Point < Num; Point++)
		{
			// With bounds of 0 to 100 on each axis, a point at X = 120 gets true and one at (50,
			// 50, 50) gets false.
			IsNeighbor.Edit(Point) = !Own.Contains(FVector(Positions.X[Point], Positions.Y[Point], Positions.Z[Point]));
		}
		Points.Add(DizedNames::Point_IsNeighbor, MakeShared<FVoxelBoolBuffer>(MoveTemp(IsNeighbor)));
	}
	if (SurfaceTypes)
	{
		Points.Add(DizedNames::Point_SurfaceTypes, SurfaceTypes.ToSharedRef());
	}
	for (int32 Index = 0; Index < Metadatas.Num(); Index++)
	{
		// The two views are read in parallel, so MetadataValues needs an entry for each metadata.
		Points.Add(FName(Metadatas[Index].GetName()), MetadataValues[Index]);
	}
}
