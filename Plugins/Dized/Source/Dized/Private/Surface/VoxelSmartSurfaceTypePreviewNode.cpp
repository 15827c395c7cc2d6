/*
 * Supplies the inputs a smart surface preview needs: the distance, surface type and metadata pins,
 * and a normal derived from the distance field. The normal comes from evaluating the distance pin
 * on a cloned query at offset positions, then collapsing those samples into a gradient and
 * normalising it. The result is published on the original query.
 */
#include "Surface/VoxelSmartSurfaceTypePreviewNode.h"

#include "Buffers/VoxelBufferUtilities.h"
#include "Buffers/VoxelGradientUtilities.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Surface/VoxelSmartSurfaceFunctionLibrary.h"

namespace
{
	FVoxelVectorBuffer MakeZeroNormal()
	{
		FVoxelVectorBuffer Zero;
		Zero.AllocateZeroed(1);
		return Zero;
	}

	FVoxelVectorBuffer ExpandConstants(const FVoxelVectorBuffer& Positions)
	{
		// Components may differ in length: with 4 X values and a single Z, the index mask makes
		// all 4 results read Z[0].
		const int32 Num = FMath::Max(Positions.X.Num(), FMath::Max(Positions.Y.Num(), Positions.Z.Num()));
		FVoxelVectorBuffer Result;
		Result.Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Result.X.Edit(Index) = Positions.X[Index & Positions.X.GetIndexMask()];
			Result.Y.Edit(Index) = Positions.Y[Index & Positions.Y.GetIndexMask()];
			Result.Z.Edit(Index) = Positions.Z[Index & Positions.Z.GetIndexMask()];
		}
		return Result;
	}
}

void FVoxelPreviewDataNode_SmartSurfaceTypePreviewData::AddPreviewData(FVoxelGraphQuery& Query) const
{
	FVoxelGraphParameters::FSmartSurfaceTypePreview& Preview = Query.AddParameter<FVoxelGraphParameters::FSmartSurfaceTypePreview>();
	Preview.Query = &Query;
	Preview.DistancePin = &DistancePin;
	Preview.SurfaceTypePin = &SurfaceTypePin;
	Preview.MetadataPins = &MakeMetadataPinMap(Query.Context);

	const float Granularity = NormalGranularityPin.GetSynchronous(Query).Get<float>();

	FVoxelGraphParameters::FPosition3D* Position3D = Query.FindParameter<FVoxelGraphParameters::FPosition3D>();
	const FVoxelVectorBuffer Positions = Position3D ? ExpandConstants(Position3D->GetLocalFloat(Query)) : FVoxelVectorBuffer();

	// The offset positions go on a clone so that the original query keeps its own. The 2D position
	// is removed there, leaving the 3D one to drive the evaluation.
	FVoxelGraphQuery& Clone = Query.CloneQuery();
	Clone.RemoveParameter<FVoxelGraphParameters::FPosition2D>();
	Clone.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(FVoxelGradientUtilities::SplitPositions3D(Positions, Granularity));
	const FVoxelRuntimePinValue Distance = DistancePin.GetSynchronous(Clone);
	const FVoxelFloatBuffer& Distances = Distance.Get<FVoxelFloatBuffer>();

	FVoxelVectorBuffer Normals;
	// One distance for all samples means a constant field, which has no gradient.
	if (Distances.Num() == 1)
	{
		Normals = MakeZeroNormal();
	}
	else if (Distances.Num() == 6 * Positions.Num())
	{
		// Six samples belong to each position, so 4 positions need 24 distances. Split and
		// collapse must use the same granularity.
		Normals = FVoxelBufferMathUtilities::Normalize(FVoxelGradientUtilities::CollapseGradient3D(Distances, Positions.Num(), Granularity));
	}
	else
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Input size mismatch"));
		Normals = MakeZeroNormal();
	}
	Query.AddParameter<FVoxelGraphParameters::FSmartSurface>().Normal.Set(Normals);
}
