/*
 * Samples a voxel layer at the points' locations and writes the height or distance, surface
 * weights and metadata to them as attributes, leaving the points where they are. Run starts a
 * background task per resolvable input; QueryPoints does all the sampling there and packs the
 * results into a FPCGVoxelQueryWriteBack. Its Apply then runs on the game thread, since it edits
 * the output objects, and fills every output linked to that input. Results are matched to points
 * purely by index, so the points must keep their order and count from start to end.
 */
#include "Elements/VoxelPCGQuery.h"
#include "Elements/VoxelPCGLayerNodeOutput.h"
#include "PCGComponent.h"
#include "PCGPointData.h"
#include "Metadata/PCGMetadata.h"
#include "Metadata/VoxelPCGUtilities.h"
#include "Layers/VoxelLayers.h"
#include "Metadata/VoxelMetadata.h"
#include "Query/VoxelQuery.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Surface/VoxelSmartSurfaceInputs.h"
#include "Buffers/VoxelGradientUtilities.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Messages/VoxelMessage.h"
#include "Tasks/VoxelTaskContext.h"
#include "Engine/World.h"

void UPCGVoxelQuerySettings::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	// Has to follow Super::Serialize, which loads the properties and could overwrite the value
	// forced here.
	if (FVoxelPCGLayerNode::LoadsWithoutSmartSurfaceTypes(Ar))
	{
		bResolveSmartSurfaceTypes = false;
	}
}

FString UPCGVoxelQuerySettings::GetAdditionalTitleInformation() const
{
	return FVoxelPCGLayerNode::GetAdditionalTitleInformation(Layer);
}

TArray<FPCGPinProperties> UPCGVoxelQuerySettings::InputPinProperties() const
{
	return FVoxelPCGLayerNode::PointInputPins();
}

TArray<FPCGPinProperties> UPCGVoxelQuerySettings::OutputPinProperties() const
{
	return FVoxelPCGLayerNode::PointOutputPins();
}

TSharedPtr<FVoxelPCGOutput> UPCGVoxelQuerySettings::CreateOutput(FPCGContext& Context) const
{
	const TSharedPtr<FPCGVoxelQueryOutput> Output = FVoxelPCGLayerNode::MakeOutput<FPCGVoxelQueryOutput>(Context, *this);
	// Without an output there is nowhere to put the settings, so creation ends here and the caller
	// receives null.
	if (!Output)
	{
		return nullptr;
	}
	Output->ValueAttribute = HeightOrDistanceAttribute;
	Output->SurfaceSuffix = SurfaceAttributeSuffix;
	Output->MetadataSuffix = MetadataAttributeSuffix;
	return Output;
}

FVoxelFuture FPCGVoxelQueryOutput::Run() const
{
	const TSharedRef<const FPCGVoxelQueryOutput> Self = StaticCastSharedRef<const FPCGVoxelQueryOutput>(AsShared());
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
		// The points are copied into the task and Self is held by it, so the background thread
		// does not touch the input object.
		Dized::AsyncTask(EVoxelTaskThread::Background, [Self, Points = Input->GetPoints(), Outputs = It.Value, Promise]() mutable
		{
			const FVoxelFuture Done = Self->QueryPoints(MoveTemp(Points), Outputs);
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

// Gathers everything in one pass: the value with its blends and metadata first, then, if asked
// for, normals from extra samples for the smart surface types. Only the write-back is left for the
// game thread.
FVoxelFuture FPCGVoxelQueryOutput::QueryPoints(TArray<FPCGPoint> Points, const TArray<FVoxelObjectPtr>& Outputs) const
{
	const int32 Num = Points.Num();

	FVoxelDoubleVectorBuffer Positions;
	Positions.X.Allocate(Num);
	Positions.Y.Allocate(Num);
	Positions.Z.Allocate(Num);
	for (int32 Index = 0; Index < Num; Index++)
	{
		// Layers are sampled in world space while points are stored relative to WorldOrigin.
		const FVector Position = Points[Index].Transform.GetLocation() + WorldOrigin;
		Positions.X.Edit(Index) = Position.X;
		Positions.Y.Edit(Index) = Position.Y;
		Positions.Z.Edit(Index) = Position.Z;
	}

	TArray<FVoxelSurfaceTypeBlend> Blends;
	if (bQuerySurfaceTypes)
	{
		// Left empty when surface types are not wanted; the query calls below receive the array
		// either way.
		Blends.SetNumZeroed(Num);
	}

	FVoxelPCGLayerNode::FMetadataValues MetadataValues;
	FVoxelMetadataOutputs MetadataOutputs;
	for (const FVoxelMetadataRef& Ref : Metadatas)
	{
		// A repeated metadata shares one buffer. MetadataValues owns the buffers and
		// MetadataOutputs only points at them, so both must live until the query has run.
		if (!MetadataValues.Find(Ref))
		{
			const TSharedRef<FVoxelBuffer> Buffer = Ref.MakeDefaultBuffer(Num);
			MetadataValues.Add(Ref, Buffer);
			MetadataOutputs.Add(Ref, &Buffer.Get());
		}
	}

	FVoxelDependencyCollector& Collector = DependencyCollector ? *DependencyCollector : FVoxelDependencyCollector::Null;
	const FVoxelQuery Query(LOD, *Layers, *SurfaceTypeTable, Collector);
	const bool bVolume = WeakLayer.Type == EVoxelLayerType::Volume;
	const FVoxelMetadataOutputs* Metadata = MetadataOutputs.Num() > 0 ? &MetadataOutputs : nullptr;

	FVoxelDoubleVector2DBuffer Positions2D;
	FVoxelFloatBuffer Values;
	if (bVolume)
	{
		Values = Query.SampleVolumeLayerWithAttributes(WeakLayer, Positions, Blends, Metadata);
	}
	else
	{
		Positions2D.X = Positions.X;
		Positions2D.Y = Positions.Y;
		Values = Query.SampleHeightLayerWithAttributes(WeakLayer, Positions2D, Blends, Metadata);
	}
	// A buffer may hold a single constant for all points. Its raw data is read as an array of
	// floats further down, so it has to be expanded to one value per point first.
	Values.ExpandConstantIfNeeded(Num);

	FVoxelPCGLayerNode::FSurfaceWeights SurfaceWeights;
	if (bQuerySurfaceTypes)
	{
		if (bResolveSmartSurfaceTypes)
		{
			// The same step must go to the split and to the collapse, which turns sample
			// differences into a slope. It is fixed here and does not come from the node's
			// settings.
			constexpr float Step = 100.f;
			FVoxelVectorBuffer Normals;
			if (bVolume)
			{
				const FVoxelFloatBuffer Samples = Query.SampleVolumeLayer(WeakLayer, FVoxelGradientUtilities::SplitPositions3D_Double(Positions, Step));
				Normals = FVoxelGradientUtilities::CollapseNormal3D(Samples, Num, Step);
			}
			else
			{
				const FVoxelFloatBuffer Samples = Query.SampleHeightLayer(WeakLayer, FVoxelGradientUtilities::SplitPositions2D_Double(Positions2D, Step));
				Normals = FVoxelGradientUtilities::CollapseNormal2D(Samples, Num, Step);
			}
			// Works on the Blends array in place of a copy, so it has to run before the weights
			// are collected from it.
			FVoxelSmartSurfaceInputs Inputs(LOD, WeakLayer, Layers.Get(), SurfaceTypeTable.Get(), &Collector, Positions, Normals, Blends.GetData(), Blends.Num());
			Inputs.Resolve();
		}
		// Unlike the projection, this passes the sampled values along with the blends. It has to
		// happen before Values is moved into the write-back.
		FVoxelPCGLayerNode::AddSurfaceWeights(Blends, TConstArrayView<float>(static_cast<const float*>(Values.GetRawData()), Values.Num()), SurfaceWeights);
	}

	const TSharedRef<FPCGVoxelQueryWriteBack> WriteBack = MakeShared<FPCGVoxelQueryWriteBack>();
	WriteBack->Output = this;
	WriteBack->Points = MakeShared<TArray<FPCGPoint>>(MoveTemp(Points));
	WriteBack->Values = MoveTemp(Values);
	WriteBack->SurfaceWeights = MoveTemp(SurfaceWeights);
	WriteBack->MetadataValues = MoveTemp(MetadataValues);
	WriteBack->OutputDatas = Outputs;

	// Applied inline on the game thread, so the returned future has nothing to wait for. Otherwise
	// the promise is set only after Apply has finished.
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

// Writes the same results to each output that still exists. The output's settings are reached
// through a raw pointer, so the caller has to keep that object alive during the call.
void FPCGVoxelQueryWriteBack::Apply() const
{
	check(IsInGameThread());
	const int32 NumPoints = Points->Num();
	// With no points there is no raw data to read, so the writer gets null together with an empty
	// point list.
	const float* ValueData = NumPoints > 0 ? static_cast<const float*>(Values.GetRawData()) : nullptr;
	for (const FVoxelObjectPtr& OutputData : OutputDatas)
	{
		UPCGPointData* Data = Cast<UPCGPointData>(OutputData.Resolve());
		// An output without metadata is skipped altogether: the points themselves are unchanged,
		// so there would be nothing to store.
		if (!Data || !Data->MutableMetadata())
		{
			continue;
		}
		// Each duplicate has a table of its own, so each gets entries of its own.
		TArray<FPCGPoint> DataPoints = *Points;
		FVoxelPCGLayerNode::AddMetadataEntries(*Data->MutableMetadata(), DataPoints);
		// Written after the entries are added, because the attribute values are stored under the
		// entry keys in DataPoints.
		FVoxelPCGUtilities::WriteFloatAttribute(*Data, DataPoints.GetData(), DataPoints.Num(), FName(*Output->ValueAttribute), ValueData, Values.Num(), 0.f, true);
		if (Output->bQuerySurfaceTypes)
		{
			FVoxelPCGLayerNode::WriteSurfaceAttributes(*Data, DataPoints, SurfaceWeights, Output->SurfaceSuffix);
		}
		FVoxelPCGLayerNode::WriteMetadataAttributes(*Data, DataPoints, MetadataValues, Output->MetadataSuffix);
		Data->SetPoints(MoveTemp(DataPoints));
	}
}
