/*
 * Moves PCG points onto the surface of a voxel layer, optionally turning them to its normal and
 * writing surface weights and metadata onto them. Run starts one background task per resolvable
 * input, working on a copy of its points: a height layer takes one batch of samples, while a
 * volume layer is marched along its distance field in at most MaxSteps batches. Both paths end in
 * WriteAttributes, which samples attributes at the final positions and applies the result to the
 * outputs on the game thread. Points stay in the PCG frame, so WorldOrigin is added for each
 * query. Points that miss the surface are kept with density 0, not removed.
 */
#include "Elements/VoxelPCGProjection.h"
#include "Elements/VoxelPCGLayerNodeOutput.h"
#include "PCGComponent.h"
#include "PCGPointData.h"
#include "Metadata/PCGMetadata.h"
#include "Layers/VoxelLayers.h"
#include "Metadata/VoxelMetadata.h"
#include "Query/VoxelQuery.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Surface/VoxelSmartSurfaceInputs.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Messages/VoxelMessage.h"
#include "Render/VoxelDebugDrawer.h"
#include "Tasks/VoxelTaskContext.h"
#include "Engine/World.h"

namespace
{
	// Exactly unit vectors are kept as they are, so that a normal read back is bit-identical.
	template <typename VectorType>
	VectorType NormalizeOrZero(const VectorType& Vector)
	{
		using T = decltype(Vector.X);
		const T SquaredLength = Vector.SizeSquared();
		if (SquaredLength == T(1))
		{
			return Vector;
		}
		// A length under 0.0001 carries no usable direction, so the result is zero instead of
		// amplified noise. Callers can therefore receive a zero vector, for example where the
		// distance field is flat.
		if (SquaredLength < T(1e-8))
		{
			return VectorType(T(0));
		}
		return Vector / FMath::Sqrt(SquaredLength);
	}

	void SetNormal(FVoxelVectorBuffer& Normals, const int32 Index, const FVector3f& Normal)
	{
		Normals.X.Edit(Index) = Normal.X;
		Normals.Y.Edit(Index) = Normal.Y;
		Normals.Z.Edit(Index) = Normal.Z;
	}

	// Zeroed because the height path leaves the slots of points without a height unwritten, yet
	// the whole buffer goes to the smart surface resolve.
	FVoxelVectorBuffer AllocateNormals(const int32 Num)
	{
		FVoxelVectorBuffer Normals;
		Normals.X.AllocateZeroed(Num);
		Normals.Y.AllocateZeroed(Num);
		Normals.Z.AllocateZeroed(Num);
		return Normals;
	}
}

void UPCGVoxelProjectionSettings::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	// Has to follow Super::Serialize, which loads the properties and could overwrite the value
	// forced here.
	if (FVoxelPCGLayerNode::LoadsWithoutSmartSurfaceTypes(Ar))
	{
		bResolveSmartSurfaceTypes = false;
	}
}

FString UPCGVoxelProjectionSettings::GetAdditionalTitleInformation() const
{
	return FVoxelPCGLayerNode::GetAdditionalTitleInformation(Layer);
}

TArray<FPCGPinProperties> UPCGVoxelProjectionSettings::InputPinProperties() const
{
	return FVoxelPCGLayerNode::PointInputPins();
}

TArray<FPCGPinProperties> UPCGVoxelProjectionSettings::OutputPinProperties() const
{
	return FVoxelPCGLayerNode::PointOutputPins();
}

TSharedPtr<FVoxelPCGOutput> UPCGVoxelProjectionSettings::CreateOutput(FPCGContext& Context) const
{
	const TSharedPtr<FPCGVoxelProjectionOutput> Output = FVoxelPCGLayerNode::MakeOutput<FPCGVoxelProjectionOutput>(Context, *this);
	if (!Output)
	{
		return nullptr;
	}
	// Copied because the background tasks read these values from the output and never from the
	// settings object.
	Output->KillDistance = KillDistance;
	Output->bUpdateRotation = bUpdateRotation;
	Output->bForceDirection = bForceDirection;
	Output->MaxSteps = MaxSteps;
	Output->Tolerance = Tolerance;
	Output->Speed = Speed;
	Output->GradientStep = GradientStep;
	Output->bDebugSteps = bDebugSteps;
	return Output;
}

FVoxelFuture FPCGVoxelProjectionOutput::Run() const
{
	const TSharedRef<const FPCGVoxelProjectionOutput> Self = StaticCastSharedRef<const FPCGVoxelProjectionOutput>(AsShared());
	const bool bVolume = WeakLayer.Type == EVoxelLayerType::Volume;
	TArray<FVoxelFuture> Futures;
	for (const auto& It : InputToOutputs)
	{
		const UPCGPointData* Input = Cast<UPCGPointData>(It.Key.Resolve());
		if (!Input)
		{
			continue;
		}
		const FVoxelPromise Promise;
		Futures.Add(Promise.GetFuture());
		// The capture copies the point array and holds Self, so the task needs neither the input
		// object nor the caller to stay alive. The lambda is mutable so that the copy can be moved
		// on.
		Dized::AsyncTask(EVoxelTaskThread::Background, [Self, bVolume, Points = Input->GetPoints(), Outputs = It.Value, Promise]() mutable
		{
			const FVoxelFuture Done = bVolume
				? Self->ProjectPointsOnVolumeLayer(MoveTemp(Points), Outputs)
				: Self->ProjectPointsOnHeightLayer(MoveTemp(Points), Outputs);
			// The write-back may already have been applied; otherwise the promise has to wait for
			// the game thread task behind Done.
			if (Done.IsComplete())
			{
				Promise.Set();
			}
			else
			{
				Done.ForwardTo(Promise);
			}
		});
	}
	return FVoxelFuture(Futures);
}

// Replaces each point's Z with the layer height at its XY. All samples go through one query, with
// 1 sample per point, or 5 when a normal is needed for the rotation or for smart surface types.
FVoxelFuture FPCGVoxelProjectionOutput::ProjectPointsOnHeightLayer(TArray<FPCGPoint> Points, const TArray<FVoxelObjectPtr>& Outputs) const
{
	const int32 Num = Points.Num();
	const bool bSmartNormals = bQuerySurfaceTypes && bResolveSmartSurfaceTypes;
	const bool bNeedsNormals = bUpdateRotation || bSmartNormals;
	const float G = GradientStep * 0.5f;
	const int32 NumSamples = bNeedsNormals ? 5 : 1;

	FVoxelVectorBuffer Normals;
	if (bSmartNormals)
	{
		Normals = AllocateNormals(Num);
	}

	FVoxelDoubleVector2DBuffer Positions;
	Positions.X.Allocate(Num * NumSamples);
	Positions.Y.Allocate(Num * NumSamples);
	for (int32 Index = 0; Index < Num; Index++)
	{
		const FVector Position = Points[Index].Transform.GetLocation() + WorldOrigin;
		const int32 First = Index * NumSamples;
		if (bNeedsNormals)
		{
			// Sample order per point is -X, +X, -Y, +Y, then the centre in the last slot. The
			// differences taken after the query rely on it. With a GradientStep of 100 the
			// neighbours lie 50 to each side.
			const double Offsets[4][2] = {{-G, 0.}, {G, 0.}, {0., -G}, {0., G}};
			for (int32 Sample = 0; Sample < 4; Sample++)
			{
				Positions.X.Edit(First + Sample) = Position.X + Offsets[Sample][0];
				Positions.Y.Edit(First + Sample) = Position.Y + Offsets[Sample][1];
			}
		}
		// NumSamples - 1 is the centre in both layouts: slot 4 with normals, slot 0 without.
		Positions.X.Edit(First + NumSamples - 1) = Position.X;
		Positions.Y.Edit(First + NumSamples - 1) = Position.Y;
	}

	FVoxelDependencyCollector& Collector = DependencyCollector ? *DependencyCollector : FVoxelDependencyCollector::Null;
	const FVoxelQuery Query(LOD, *Layers, *SurfaceTypeTable, Collector);
	const FVoxelFloatBuffer Heights = Query.SampleHeightLayer(WeakLayer, Positions);

	for (int32 Index = 0; Index < Num; Index++)
	{
		FPCGPoint& Point = Points[Index];
		const int32 First = Index * NumSamples;
		const float H = Heights[First + NumSamples - 1];
		// NaN means the layer gave no height here. The point keeps its place in the array, its
		// location and its rotation, so indices still match the other buffers.
		if (FMath::IsNaN(H))
		{
			Point.Density = 0.f;
			continue;
		}
		FVector Location = Point.Transform.GetLocation();
		// Heights come back in world space, so the origin is taken off again to return to the PCG
		// frame.
		Location.Z = double(H) - WorldOrigin.Z;
		Point.Transform.SetLocation(Location);
		if (!bNeedsNormals)
		{
			continue;
		}
		// The samples are GradientStep apart, so this is the negated slope. If the height rises by
		// 10 over a step of 100, DX is -0.1 and the normal leans to (-0.1, 0, 1) before
		// normalizing, away from the rise.
		const float DX = -(Heights[First + 1] - Heights[First + 0]) / GradientStep;
		const float DY = -(Heights[First + 3] - Heights[First + 2]) / GradientStep;
		const FVector Normal = NormalizeOrZero(FVector(DX, DY, 1.));
		if (bUpdateRotation)
		{
			Point.Transform.SetRotation(AlignRotation(Point.Transform.GetRotation(), Normal));
		}
		if (bSmartNormals)
		{
			SetNormal(Normals, Index, FVector3f(Normal));
		}
	}
	return WriteAttributes(MoveTemp(Points), Normals, Outputs);
}

// Walks each point towards the zero of the distance field. Every step samples all unfinished
// points in one batch, then finishes, rejects or moves each of them. With MaxSteps of 0 or less
// nothing is sampled and the points keep their locations.
FVoxelFuture FPCGVoxelProjectionOutput::ProjectPointsOnVolumeLayer(TArray<FPCGPoint> Points, const TArray<FVoxelObjectPtr>& Outputs) const
{
	const int32 Num = Points.Num();
	const bool bSmartNormals = bQuerySurfaceTypes && bResolveSmartSurfaceTypes;
	const float G = GradientStep * 0.5f;

	TArray<FVector> Positions;
	Positions.Reserve(Num);
	// Each point's up axis until it finishes, then its normal when smart types need it.
	FVoxelVectorBuffer Normals = AllocateNormals(Num);
	// Indices of the points still moving. Samples are packed by position in this list, not by
	// point index, so both indices are needed below.
	TArray<int32> Active;
	Active.Reserve(Num);
	for (int32 Index = 0; Index < Num; Index++)
	{
		Positions.Add(Points[Index].Transform.GetLocation());
		SetNormal(Normals, Index, FVector3f(Points[Index].Transform.GetRotation().RotateVector(FVector::UnitZ())));
		Active.Add(Index);
	}

	FVoxelDependencyCollector& Collector = DependencyCollector ? *DependencyCollector : FVoxelDependencyCollector::Null;
	const FVoxelQuery Query(LOD, *Layers, *SurfaceTypeTable, Collector);

	// Takes the raw differences, as normalizing removes the division by the step. Once it has
	// written a normal the up axis in that slot is gone, so a point must leave the active list
	// after this call.
	const auto Finish = [&](const int32 Index, const FVector3f& Differences)
	{
		const FVector Normal = NormalizeOrZero(FVector(Differences));
		if (bUpdateRotation)
		{
			Points[Index].Transform.SetRotation(AlignRotation(Points[Index].Transform.GetRotation(), Normal));
		}
		if (bSmartNormals)
		{
			SetNormal(Normals, Index, FVector3f(Normal));
		}
	};

	for (int32 Step = 0; Step < MaxSteps && Active.Num() > 0; Step++)
	{
		// The last step only judges points and never moves them, so a point moves at most MaxSteps
		// - 1 times and its final position has always been sampled.
		const bool bLast = Step == MaxSteps - 1;

		FVoxelDoubleVectorBuffer Samples;
		Samples.X.Allocate(Active.Num() * 7);
		Samples.Y.Allocate(Active.Num() * 7);
		Samples.Z.Allocate(Active.Num() * 7);
		for (int32 ActiveIndex = 0; ActiveIndex < Active.Num(); ActiveIndex++)
		{
			const FVector P = Positions[Active[ActiveIndex]] + WorldOrigin;
			// Pairs along X, Y and Z, minus side first, then the centre as sample 6. The reads
			// after the query depend on this order.
			const FVector Offsets[7] = {FVector(-G, 0, 0), FVector(G, 0, 0), FVector(0, -G, 0), FVector(0, G, 0), FVector(0, 0, -G), FVector(0, 0, G), FVector::ZeroVector};
			for (int32 Sample = 0; Sample < 7; Sample++)
			{
				const FVector Position = P + Offsets[Sample];
				Samples.X.Edit(ActiveIndex * 7 + Sample) = Position.X;
				Samples.Y.Edit(ActiveIndex * 7 + Sample) = Position.Y;
				Samples.Z.Edit(ActiveIndex * 7 + Sample) = Position.Z;
			}
		}
		const FVoxelFloatBuffer Distances = Query.SampleVolumeLayer(WeakLayer, Samples);

		TArray<int32> StillActive;
		StillActive.Reserve(Active.Num());
		for (int32 ActiveIndex = 0; ActiveIndex < Active.Num(); ActiveIndex++)
		{
			const int32 Index = Active[ActiveIndex];
			const int32 First = ActiveIndex * 7;
			const float D = Distances[First + 6];
			const FVector3f Differences(Distances[First + 1] - Distances[First + 0], Distances[First + 3] - Distances[First + 2], Distances[First + 5] - Distances[First + 4]);

			// No distance at this position: the point is dropped from the march with density 0,
			// but still ends up at the last position it reached.
			if (FMath::IsNaN(D))
			{
				if (bDebugSteps)
				{
					FVoxelDebugDrawer().Color(FLinearColor(FColor(255, 0, 255))).DrawPoint(Positions[Index], 10);
				}
				Points[Index].Density = 0.f;
				continue;
			}
			if (bLast)
			{
				// KillDistance applies only to points that are still active at the last step;
				// those that met the tolerance earlier never get here. A distance of exactly
				// KillDistance survives.
				if (FMath::Abs(D) > KillDistance)
				{
					Points[Index].Density = 0.f;
				}
				else
				{
					Finish(Index, Differences);
				}
				continue;
			}
			if (FMath::Abs(D) < Tolerance)
			{
				Finish(Index, Differences);
				continue;
			}

			// Where the gradient vanishes this is zero, so without bForceDirection the point stays
			// put and uses up its remaining steps.
			const FVector3f Normal = NormalizeOrZero(Differences / GradientStep);
			FVector3f Move;
			if (bForceDirection)
			{
				const FVector3f Up(Normals.X[Index], Normals.Y[Index], Normals.Z[Index]);
				// Travel is kept to the point's own up axis and shortened by how far the surface
				// normal turns from it. The floor of 0.25 keeps a point moving when the two are
				// perpendicular or opposed: with D = 200, Speed = 1 and a dot product of 0 it
				// moves 50.
				Move = Up * D * FMath::Clamp(FVector3f::DotProduct(Normal, NormalizeOrZero(Up)), 0.25f, 1.f) * Speed;
			}
			else
			{
				Move = Normal * D * Speed;
			}
			// Subtracted because the gradient points towards growing distance: a positive D moves
			// against it and a negative D along it.
			Positions[Index] -= FVector(Move);
			if (bDebugSteps)
			{
				// Cannot divide by zero: with MaxSteps of 1 the only step is the last one, which
				// never reaches this line.
				const float Alpha = float(Step) / float(MaxSteps - 1);
				FVoxelDebugDrawer().Color(FMath::Lerp(FLinearColor(0, 0, 1, 1), FLinearColor(1, 0, 0, 1), Alpha)).DrawPoint(Positions[Index], 10);
			}
			StillActive.Add(Index);
		}
		Active = MoveTemp(StillActive);
	}

	for (int32 Index = 0; Index < Num; Index++)
	{
		Points[Index].Transform.SetLocation(Positions[Index]);
	}
	return WriteAttributes(MoveTemp(Points), Normals, Outputs);
}

// Builds a rotation whose Z is the normal while X stays as close as possible to the old X, so a
// point keeps its heading when it is tilted onto the surface.
FQuat FPCGVoxelProjectionOutput::AlignRotation(const FQuat& Rotation, const FVector& Normal)
{
	const FVector Z = NormalizeOrZero(Normal);
	FVector R = NormalizeOrZero(Rotation.RotateVector(FVector::UnitX()));
	// With the old X parallel to the normal the cross product below would vanish, so another axis
	// stands in: world up, or world X when the normal is itself nearly vertical.
	if (FMath::Abs(FMath::Abs(FVector::DotProduct(Z, R)) - 1.) <= 1e-8)
	{
		R = FMath::Abs(Z.Z) < double(1.f - 1e-4f) ? FVector::UnitZ() : FVector::UnitX();
	}
	const FVector Y = NormalizeOrZero(FVector::CrossProduct(Z, R));
	// Y and Z are perpendicular and of unit length, so X needs no normalizing. For Z = (0, 0, 1)
	// and R = (1, 0, 0) this gives Y = (0, 1, 0) and X = (1, 0, 0), the old heading.
	const FVector X = FVector::CrossProduct(Y, Z);
	return FQuat(FMatrix(X, Y, Z, FVector::ZeroVector));
}

// Normals is read only when surface types are both queried and resolved, the same condition under
// which the height path allocates it; otherwise it may be empty.
FVoxelFuture FPCGVoxelProjectionOutput::WriteAttributes(TArray<FPCGPoint> Points, const FVoxelVectorBuffer& Normals, const TArray<FVoxelObjectPtr>& Outputs) const
{
	const int32 Num = Points.Num();
	const TSharedRef<FPCGVoxelProjectionWriteBack> WriteBack = MakeShared<FPCGVoxelProjectionWriteBack>();
	WriteBack->Output = this;
	WriteBack->OutputDatas = Outputs;

	if (bQuerySurfaceTypes || Metadatas.Num() > 0)
	{
		TArray<FVoxelSurfaceTypeBlend> Blends;
		if (bQuerySurfaceTypes)
		{
			Blends.SetNumZeroed(Num);
		}
		FVoxelMetadataOutputs MetadataOutputs;
		for (const FVoxelMetadataRef& Ref : Metadatas)
		{
			// A metadata listed twice gets one buffer. MetadataOutputs holds raw pointers into
			// buffers that the write-back owns, so the query fills the write-back directly.
			if (!WriteBack->MetadataValues.Find(Ref))
			{
				const TSharedRef<FVoxelBuffer> Buffer = Ref.MakeDefaultBuffer(Num);
				WriteBack->MetadataValues.Add(Ref, Buffer);
				MetadataOutputs.Add(Ref, &Buffer.Get());
			}
		}
		const FVoxelMetadataOutputs* Metadata = MetadataOutputs.Num() > 0 ? &MetadataOutputs : nullptr;

		FVoxelDoubleVectorBuffer Positions;
		Positions.X.Allocate(Num);
		Positions.Y.Allocate(Num);
		Positions.Z.Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Read after the projection, so the attributes belong to the place where the point
			// landed.
			const FVector Position = Points[Index].Transform.GetLocation() + WorldOrigin;
			Positions.X.Edit(Index) = Position.X;
			Positions.Y.Edit(Index) = Position.Y;
			Positions.Z.Edit(Index) = Position.Z;
		}

		FVoxelDependencyCollector& Collector = DependencyCollector ? *DependencyCollector : FVoxelDependencyCollector::Null;
		const FVoxelQuery Query(LOD, *Layers, *SurfaceTypeTable, Collector);
		// Sampled only for the attributes the layer writes along; the values are the projection's.
		if (WeakLayer.Type == EVoxelLayerType::Volume)
		{
			(void)Query.SampleVolumeLayerWithAttributes(WeakLayer, Positions, Blends, Metadata);
		}
		else
		{
			FVoxelDoubleVector2DBuffer Positions2D;
			Positions2D.X = Positions.X;
			Positions2D.Y = Positions.Y;
			(void)Query.SampleHeightLayerWithAttributes(WeakLayer, Positions2D, Blends, Metadata);
		}

		if (bQuerySurfaceTypes)
		{
			if (bResolveSmartSurfaceTypes)
			{
				FVoxelSmartSurfaceInputs Inputs(LOD, WeakLayer, Layers.Get(), SurfaceTypeTable.Get(), &Collector, Positions, Normals, Blends.GetData(), Blends.Num());
				// Has to run before the weights are collected, since it works on the same Blends
				// array.
				Inputs.Resolve();
			}
			FVoxelPCGLayerNode::AddSurfaceWeights(Blends, {}, WriteBack->SurfaceWeights);
		}
	}
	// Moved only now because the sample positions above are read from Points.
	WriteBack->Points = MakeShared<TArray<FPCGPoint>>(MoveTemp(Points));

	if (IsInGameThread())
	{
		WriteBack->Apply();
		return {};
	}
	const FVoxelPromise Promise;
	// The task keeps the output alive for the write-back's pointer to it.
	Dized::AsyncTask(EVoxelTaskThread::GameThread, [Self = AsShared(), WriteBack, Promise]
	{
		WriteBack->Apply();
		Promise.Set();
	});
	return Promise.GetFuture();
}

void FPCGVoxelProjectionWriteBack::Apply() const
{
	check(IsInGameThread());
	const bool bWritesAttributes = Output->bQuerySurfaceTypes || Output->Metadatas.Num() > 0;
	for (const FVoxelObjectPtr& OutputData : OutputDatas)
	{
		UPCGPointData* Data = Cast<UPCGPointData>(OutputData.Resolve());
		if (!Data)
		{
			continue;
		}
		// Copied for each output, because the metadata entries written into the points differ from
		// one output to the next.
		TArray<FPCGPoint> DataPoints = *Points;
		// The points are set even when there is nothing to write or no metadata, since their
		// transforms and densities have changed.
		if (bWritesAttributes && Data->MutableMetadata())
		{
			// Each duplicate has a table of its own, so each gets entries of its own.
			FVoxelPCGLayerNode::AddMetadataEntries(*Data->MutableMetadata(), DataPoints);
			if (Output->bQuerySurfaceTypes)
			{
				FVoxelPCGLayerNode::WriteSurfaceAttributes(*Data, DataPoints, SurfaceWeights, FString());
			}
			FVoxelPCGLayerNode::WriteMetadataAttributes(*Data, DataPoints, MetadataValues, FString());
		}
		Data->SetPoints(MoveTemp(DataPoints));
	}
}
