/*
 * Runs a user's graph as a volume sculpt edit. MakeRuntime validates the modifier and compiles the
 * graph into an evaluator, and Apply later uses that on a sculpt grid. Apply gathers the voxels
 * within the radius into packed buffers, hands their world positions and current distances to the
 * graph, and writes the returned distances back. The grid stores distances in voxels while the
 * graph works in world units, so values are scaled on the way in and out.
 */
#include "Sculpt/Volume/VoxelVolumeGraphModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Sculpt/VoxelSculptGraphFunctionLibrary.h"
#include "Sculpt/VoxelSculptGraphNodes.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"

namespace
{
	bool IsFiniteVector(const FVector& Value)
	{
		return FMath::IsFinite(Value.X) && FMath::IsFinite(Value.Y) && FMath::IsFinite(Value.Z);
	}

	// A transform the graph's local positions can be made from: finite, and invertible.
	bool IsUsableTransform(const FTransform& Transform)
	{
		// A rotation near zero length cannot be normalized, and a zero scale cannot be inverted.
		// Mirroring is accepted since the scale is tested by absolute value: (1, -2, 1) passes,
		// (1, 0, 1) does not.
		const FQuat Rotation = Transform.GetRotation();
		const FVector Scale = Transform.GetScale3D();
		return IsFiniteVector(Transform.GetTranslation()) &&
			IsFiniteVector(Scale) &&
			FMath::IsFinite(Rotation.X) && FMath::IsFinite(Rotation.Y) && FMath::IsFinite(Rotation.Z) && FMath::IsFinite(Rotation.W) &&
			Rotation.SizeSquared() > UE_SMALL_NUMBER &&
			FMath::Abs(Scale.X) > UE_SMALL_NUMBER && FMath::Abs(Scale.Y) > UE_SMALL_NUMBER && FMath::Abs(Scale.Z) > UE_SMALL_NUMBER;
	}
}

// Returns null when no graph is set, when the transform or radius is unusable, or when no
// evaluator can be made. The server owner then does not queue the edit.
TSharedPtr<FVoxelVolumeModifierRuntime> FVoxelGraphVolumeModifier::MakeRuntime() const
{
	if (!Graph.Graph)
	{
		return nullptr;
	}
	// Modifiers arrive from peers: a non-finite value would size the edit from garbage.
	if (!IsUsableTransform(Transform) || !FMath::IsFinite(Radius))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: graph volume modifier with a non-finite or degenerate transform or radius: edit not applied"), Graph.Graph.Get());
		return nullptr;
	}

	// The check above accepts rotations that are not unit length, so the rotation is normalized
	// before the graph and the runtime use it.
	FTransform Normalized = Transform;
	Normalized.NormalizeRotation();
	const TSharedRef<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::Create(
		FVoxelObjectPtr(Graph.Graph.Get()),
		*Graph.Graph,
		Graph.ParameterOverrides,
		Normalized,
		FVoxelDependencyCollector::Null);

	FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelOutputNode_OutputSculptDistance::StaticStruct(), Environment);
	if (!Evaluator.IsValid())
	{
		return nullptr;
	}

	const TSharedRef<FVoxelGraphVolumeModifierRuntime> Runtime = MakeShared<FVoxelGraphVolumeModifierRuntime>();
	Runtime->Transform = Normalized;
	Runtime->Radius = Radius;
	Runtime->Evaluator = MoveTemp(Evaluator);
	return Runtime;
}

// The cube around the sphere that Apply edits: center (100, 0, 0) with radius 50 gives (50, -50,
// -50) to (150, 50, 50). Rotation and scale do not affect it.
FVoxelBox FVoxelGraphVolumeModifierRuntime::GetBounds() const
{
	const FVector Center = Transform.GetTranslation();
	return FVoxelBox(Center - double(Radius), Center + double(Radius));
}

void FVoxelGraphVolumeModifierRuntime::Apply(const FVoxelVolumeModifierContext& Context) const
{
	const FVoxelIntBox& Bounds = Context.Bounds;
	const FIntVector Size = Bounds.Size();
	if (Size.X <= 0 || Size.Y <= 0 || Size.Z <= 0)
	{
		return;
	}
	const float Scale = Context.Scale;
	// Written as a negated comparison so that NaN is refused too. Scale is a divisor at the end,
	// so zero must not get through.
	if (!(Scale > 0.f) || !FMath::IsFinite(Scale))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Graph volume modifier: the sculpt's voxel size is zero or not finite: edit not applied"));
		return;
	}

	FVoxelVolumeSculptGrid& Grid = Context.Grid;
	float* Distances = Grid.Distances.GetData();
	const int32 Capacity = Size.X * Size.Y * Size.Z;

	FVoxelInt32Buffer Indices;
	FVoxelDoubleVectorBuffer Positions;
	FVoxelFloatBuffer Previous;
	// Sized for the whole box because the number of voxels inside the sphere is not known yet; the
	// buffers are cut to Num after the loop.
	Indices.Allocate(Capacity);
	Positions.Allocate(Capacity);
	Previous.Allocate(Capacity);

	const FMatrix& M = Context.IndexToWorld;
	// The matrix follows the row vector convention: the first three rows are the world steps for
	// one index along X, Y and Z, and the fourth is the world position of index 0.
	const FVector RowX(M.M[0][0], M.M[0][1], M.M[0][2]);
	const FVector RowY(M.M[1][0], M.M[1][1], M.M[1][2]);
	const FVector RowZ(M.M[2][0], M.M[2][1], M.M[2][2]);
	const FVector Origin(M.M[3][0], M.M[3][1], M.M[3][2]);
	const FVector Center = Transform.GetTranslation();
	const double RadiusSquared = double(Radius * Radius);

	int32* OutIndices = &Indices.Edit(0);
	double* OutX = &Positions.X.Edit(0);
	double* OutY = &Positions.Y.Edit(0);
	double* OutZ = &Positions.Z.Edit(0);
	float* OutPrevious = &Previous.Edit(0);
	int32 Num = 0;
	for (int32 Z = Bounds.Min.Z; Z < Bounds.Max.Z; Z++)
	{
		for (int32 Y = Bounds.Min.Y; Y < Bounds.Max.Y; Y++)
		{
			const FVector RowStart = Origin + RowY * double(Y) + RowZ * double(Z);
			// Looked up once per row and then incremented, which relies on neighbours along X
			// being adjacent in the grid.
			int32 Index = Context.GetIndex(Bounds.Min.X, Y, Z);
			for (int32 X = Bounds.Min.X; X < Bounds.Max.X; X++, Index++)
			{
				const FVector Position = RowStart + RowX * double(X);
				if ((Position - Center).SizeSquared() > RadiusSquared)
				{
					continue;
				}
				// Slots are packed, so Indices remembers which grid voxel each one came from. If
				// the first voxel inside the sphere has index 37, slot 0 holds 37.
				OutIndices[Num] = Index;
				OutX[Num] = Position.X;
				OutY[Num] = Position.Y;
				OutZ[Num] = Position.Z;
				// Converts voxels to world units: a stored 1.5 with a scale of 50 reaches the
				// graph as 75.
				OutPrevious[Num] = Distances[Index] * Scale;
				Num++;
			}
		}
	}
	if (Num == 0)
	{
		return;
	}
	Indices.SetNumUnsafe(Num);
	Positions.SetNumUnsafe(Num);
	Previous.SetNumUnsafe(Num);

	const TUniquePtr<FVoxelGraphContext> GraphContext = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = GraphContext->MakeQuery();
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetWorldDouble(Positions);
	Query.AddParameter<FVoxelGraphParameters::FVolumeSculpt>().Distance.Set(Previous);

	const FVoxelRuntimePinValue Value = Evaluator.GetNode<FVoxelOutputNode_OutputSculptDistance>().DistancePin.GetSynchronous(Query);
	const FVoxelFloatBuffer* Out = Value.IsValid() ? &Value.Get<FVoxelFloatBuffer>() : nullptr;
	// One value is accepted as a constant for all voxels; otherwise the count must match the
	// number of voxels gathered. The test comes before any write, so a refused result leaves the
	// grid unchanged.
	if (!Out || (Out->Num() != 1 && Out->Num() != Num))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: the graph returned {1} distances for {2} voxels: edit not applied"),
			Evaluator.Environment ? Evaluator.Environment->Owner.Resolve() : nullptr,
			FString::FromInt(Out ? Out->Num() : 0),
			FString::FromInt(Num));
		return;
	}

	Grid.bDistancesModified = 1;
	for (int32 Slot = 0; Slot < Num; Slot++)
	{
		// Back to voxel units: 75 from the graph with a scale of 50 is stored as 1.5. Voxels
		// outside the sphere have no slot and keep their distance.
		Distances[OutIndices[Slot]] = (*Out)[Slot] / Scale;
	}
}
