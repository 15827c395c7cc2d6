/*
 * Samples points on a voxel layer and writes them out as PCG points with density, surface weights
 * and metadata. CreateOutput copies the settings into an output object, Run moves the work to a
 * background task, and GeneratePoints fills a write-back object whose Apply changes the point data
 * on the game thread. Seed, WorldOrigin and DependencyCollector are not set by CreateOutput and
 * must be filled in before Run. An invalid future from GeneratePoints means that nothing is left
 * to wait for.
 */
#include "Elements/VoxelPCGSamplerV2.h"
#include "Elements/VoxelPCGLayerNode.h"
#include "Elements/VoxelPCGSamplerSetup.h"
#include "PCGComponent.h"
#include "PCGPointData.h"
#include "Metadata/PCGMetadata.h"
#include "Layers/VoxelLayers.h"
#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelPCGUtilities.h"
#include "Query/VoxelQuery.h"
#include "Scatter/VoxelHeightPointGeneration.h"
#include "Scatter/VoxelPointSet.h"
#include "Scatter/VoxelPointId.h"
#include "Scatter/VoxelVolumePointGeneration.h"
#include "Startup/DizedNames.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Messages/VoxelMessage.h"
#include "Tasks/VoxelTaskContext.h"
#include "Engine/World.h"

namespace
{
	// Grid indices of the bounds on each axis, refused past 2^30 or when no multiple of D lies
	// within (a D of 0 or NaN, the unbounded box).
	bool HasGridStep(const FVoxelBox& Bounds, const double D)
	{
		const double Q = 1.0 / D;
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			// With D = 100, bounds from 50 to 250 give Lo 1 and Hi 2 and pass, while 110 to 190
			// give Lo 2 and Hi 1 and are refused.
			const double Hi = FMath::FloorToDouble(Bounds.Max[Axis] * Q);
			const double Lo = FMath::CeilToDouble(Bounds.Min[Axis] * Q);
			constexpr double Limit = 1073741824.0;
			// The comparisons are negated so that NaN is refused as well. They also come before
			// the int32 casts, which are only defined for values in range.
			if (!(FMath::Abs(Hi) < Limit) || !(FMath::Abs(Lo) < Limit) || int32(Hi) < int32(Lo))
			{
				return false;
			}
		}
		return true;
	}

	template <typename BufferType>
	const BufferType* FindBuffer(const FVoxelPointSet& Points, const FName Name)
	{
		const TSharedRef<const FVoxelBuffer>* Buffer = Points.Attributes.Find(Name);
		if (!Buffer)
		{
			return nullptr;
		}
		// The struct must match before the static cast below. A buffer of another type is treated
		// like a missing one.
		if ((*Buffer)->GetStruct() != BufferType::StaticStruct())
		{
			return nullptr;
		}
		const BufferType& Typed = static_cast<const BufferType&>(**Buffer);
		// One value standing for all, or one per point.
		return Typed.Num() == 1 || Typed.Num() == Points.Num ? &Typed : nullptr;
	}

	// Maps a point index to a buffer index, with 0 for a buffer that holds one value for all
	// points. Callers ask for each component separately, because X may be constant while Y varies.
	int32 At(const FVoxelBuffer& Buffer, const int32 Index)
	{
		return Buffer.Num() == 1 ? 0 : Index;
	}
}

FString UPCGVoxelSamplerV2Settings::GetAdditionalTitleInformation() const
{
	return FVoxelPCGLayerNode::GetAdditionalTitleInformation(Layer);
}

TArray<FPCGPinProperties> UPCGVoxelSamplerV2Settings::InputPinProperties() const
{
	return FVoxelPCGSamplerSetup::InputPins();
}

TArray<FPCGPinProperties> UPCGVoxelSamplerV2Settings::OutputPinProperties() const
{
	return FVoxelPCGLayerNode::PointOutputPins();
}

TSharedPtr<FVoxelPCGOutput> UPCGVoxelSamplerV2Settings::CreateOutput(FPCGContext& Context) const
{
	const TOptional<FVoxelPCGSamplerSetup::FTarget> Target = FVoxelPCGSamplerSetup::Begin(Context, Layer, bUnbounded);
	if (!Target)
	{
		return nullptr;
	}

	TArray<const UVoxelMetadata*> Metadatas;
	for (const TObjectPtr<UVoxelMetadata>& Metadata : MetadatasToQuery)
	{
		Metadatas.Add(Metadata.Get());
	}

	// The run reads these copies and not the settings object, as it continues on another thread.
	const TSharedRef<FPCGVoxelSamplerV2Output> Output = MakeShared<FPCGVoxelSamplerV2Output>();
	Output->Layers = FVoxelLayers::Get(Target->Component->GetWorld());
	Output->SurfaceTypeTable = FVoxelSurfaceTypeTable::Get();
	Output->Bounds = Target->Bounds;
	Output->WeakLayer = FVoxelWeakStackLayer(Layer);
	Output->LOD = LOD;
	Output->bResolveSmartSurfaceTypes = bResolveSmartSurfaceTypes;
	Output->DistanceBetweenPoints = DistanceBetweenPoints;
	Output->Looseness = Looseness;
	Output->HeightScatterType = HeightScatterType;
	Output->MinCellArea = MinCellArea;
	// Apply resolves this again on the game thread and gives up if the point data no longer
	// exists.
	Output->PointData = FVoxelObjectPtr(Target->PointData);
	Output->Metadatas = FVoxelMetadataRef::MakeUniqueRefs(Metadatas);
	return Output;
}

// Steps a linear congruential generator, whose uint32 arithmetic wraps by design, and returns a
// value from 0 up to but not including 1. The top 23 bits become the mantissa of a float between 1
// and 2, from which 1 is subtracted. A State of 0 becomes 907633515 and gives about 0.211.
float FPCGVoxelSamplerV2Output::NextDensity(uint32& State)
{
	State = State * 196314165u + 907633515u;
	const uint32 Bits = 0x3F800000u | (State >> 9);
	float Value;
	FMemory::Memcpy(&Value, &Bits, sizeof(float));
	return Value - 1.f;
}

FVoxelFuture FPCGVoxelSamplerV2Output::Run() const
{
	const FVoxelPromise Promise;
	// The captured reference keeps this object alive until the background task has run.
	const TSharedRef<const FPCGVoxelSamplerV2Output> Self = StaticCastSharedRef<const FPCGVoxelSamplerV2Output>(AsShared());
	Dized::AsyncTask(EVoxelTaskThread::Background, [Self, Promise]
	{
		const FVoxelFuture Future = Self->GeneratePoints(Self->WeakLayer.Type == EVoxelLayerType::Height);
		// The promise has to be set here too, or the caller would wait forever when there were no
		// points or the work was already applied.
		if (!Future.IsValid() || Future.IsComplete())
		{
			Promise.Set();
			return;
		}
		Future.ForwardTo(Promise);
	});
	return Promise.GetFuture();
}

FVoxelFuture FPCGVoxelSamplerV2Output::GeneratePoints(const bool bIsHeightLayer) const
{
	if (!Layers->HasLayer(WeakLayer, *DependencyCollector))
	{
		return {};
	}
	const double D = DistanceBetweenPoints;
	if (!HasGridStep(Bounds, D))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid distance between points: {0}"), FString::SanitizeFloat(DistanceBetweenPoints));
		return {};
	}

	const FVoxelQuery Query(LOD, *Layers, *SurfaceTypeTable, *DependencyCollector);
	// The query works with the world origin added, and the loop below takes it off again. With an
	// origin of 1000 on X, a box from 0 to 100 is queried as 1000 to 1100, and a point found at
	// 1050 ends up at 50.
	const FVoxelBox Shifted(Bounds.Min + WorldOrigin, Bounds.Max + WorldOrigin);
	const TSharedRef<FVoxelPointSet> PointSet = bIsHeightLayer
		? FVoxelHeightPointGeneration::Generate({Query, Shifted, {}, Seed, HeightScatterType, D, Looseness, WeakLayer, true, bResolveSmartSurfaceTypes, Metadatas})
		: FVoxelVolumePointGeneration::Generate({Query, Shifted, {}, Seed, D, Looseness, MinCellArea, WeakLayer, true, bResolveSmartSurfaceTypes, Metadatas});

	const int32 Num = PointSet->Num;
	if (Num <= 0)
	{
		return {};
	}
	const FVoxelPointIdBuffer* Ids = FindBuffer<FVoxelPointIdBuffer>(*PointSet, DizedNames::Point_Id);
	const FVoxelDoubleVectorBuffer* Positions = FindBuffer<FVoxelDoubleVectorBuffer>(*PointSet, DizedNames::Point_Position);
	const FVoxelQuaternionBuffer* Rotations = FindBuffer<FVoxelQuaternionBuffer>(*PointSet, DizedNames::Point_Rotation);
	const FVoxelSurfaceTypeBlendBuffer* SurfaceTypes = FindBuffer<FVoxelSurfaceTypeBlendBuffer>(*PointSet, DizedNames::Point_SurfaceTypes);
	// All four buffers are required, so if one is missing or has the wrong type or size, no points
	// are written.
	if (!Ids || !Positions || !Rotations || !SurfaceTypes)
	{
		return {};
	}

	// Lives on the heap because the game thread task may use it after this method has returned. It
	// also holds on to the output whose point data and metadata Apply needs.
	const TSharedRef<FPCGVoxelSamplerV2WriteBack> WriteBack = MakeShared<FPCGVoxelSamplerV2WriteBack>();
	WriteBack->Output = StaticCastSharedRef<const FPCGVoxelSamplerV2Output>(AsShared());
	WriteBack->Points = MakeShared<TArray<FPCGPoint>>();
	WriteBack->NumPoints = Num;
	TArray<FPCGPoint>& Points = *WriteBack->Points;
	Points.SetNum(Num);
	// Stores positions in SurfaceWeights rather than pointers, since adding an entry may move the
	// array's elements.
	TMap<FVoxelSurfaceType, int32> SurfaceIndices;
	// One sequence runs through the points in order, so the same seed and point order give the
	// same densities.
	uint32 State = uint32(Seed);
	// A spacing of 100 gives each point a cube from -50 to 50.
	const float Half = DistanceBetweenPoints / 2.f;
	for (int32 Index = 0; Index < Num; Index++)
	{
		FPCGPoint& Point = Points[Index];
		const int32 R = At(Rotations->X, Index);
		const int32 P = At(Positions->X, Index);
		Point.Transform = FTransform(
			FQuat(double(Rotations->X[R]), double(Rotations->Y[At(Rotations->Y, Index)]), double(Rotations->Z[At(Rotations->Z, Index)]), double(Rotations->W[At(Rotations->W, Index)])),
			FVector(Positions->X[P], Positions->Y[At(Positions->Y, Index)], Positions->Z[At(Positions->Z, Index)]) - WorldOrigin,
			FVector::OneVector);
		Point.Density = NextDensity(State);
		Point.BoundsMin = FVector(-Half);
		Point.BoundsMax = FVector(Half);
		Point.Color = FVector4(1., 1., 1., 1.);
		Point.Steepness = 0.5f;
		// Taken from the point's id, cut to 32 bits, so it does not depend on the point's place in
		// the array.
		Point.Seed = int32(uint32((*Ids)[At(*Ids, Index)].PointId));
		// A plain index for now; Apply replaces it with a real metadata key.
		Point.MetadataEntry = Index;

		for (const FVoxelSurfaceTypeBlendLayer& Layer : (*SurfaceTypes)[At(*SurfaceTypes, Index)].GetLayers())
		{
			int32* Found = SurfaceIndices.Find(Layer.Type);
			if (!Found)
			{
				Found = &SurfaceIndices.Add(Layer.Type, WriteBack->SurfaceWeights.Num());
				WriteBack->SurfaceWeights.Emplace(Layer.Type, TArray<float>());
				// Sized for all points at once, so points without this surface type keep a weight
				// of 0.
				WriteBack->SurfaceWeights.Last().Value.SetNumZeroed(Num);
			}
			// Integer weights are scaled so that 65535 becomes 1 and 13107 becomes 0.2. Adding
			// rather than assigning sums the layers if a type occurs twice on one point.
			WriteBack->SurfaceWeights[*Found].Value[Index] += float(Layer.Weight) / 65535.f;
		}
	}
	// Keeps the buffers available to Apply, which looks them up by metadata name.
	WriteBack->PointAttributes = MoveTemp(PointSet->Attributes);

	// Already on the game thread, the result is applied in place and the invalid future reports it
	// as done. Otherwise the returned future completes only after Apply has run.
	if (IsInGameThread())
	{
		WriteBack->Apply();
		return {};
	}
	const FVoxelPromise Promise;
	Dized::AsyncTask(EVoxelTaskThread::GameThread, [WriteBack, Promise]
	{
		WriteBack->Apply();
		Promise.Set();
	});
	return Promise.GetFuture();
}

// Works on a copy of the points, first giving them metadata keys, then writing attributes through
// those keys, and storing the points last. Must run on the game thread, as both callers ensure.
void FPCGVoxelSamplerV2WriteBack::Apply() const
{
	UPCGPointData* Data = Cast<UPCGPointData>(Output->PointData.Resolve());
	if (!Data || !Points)
	{
		return;
	}
	if (!Data->MutableMetadata())
	{
		Data->InitializeMetadata();
	}
	UPCGMetadata& Metadata = *Data->MutableMetadata();
	TArray<FPCGPoint> NewPoints = *Points;
	TArray<TTuple<PCGMetadataEntryKey, PCGMetadataEntryKey>> Entries;
	Entries.Reserve(NewPoints.Num());
	// Each point gets its own placeholder key here, and the entries are then registered in a
	// single call.
	for (FPCGPoint& Point : NewPoints)
	{
		const PCGMetadataEntryKey Key = Metadata.AddEntryPlaceholder();
		Entries.Emplace(Key, Point.MetadataEntry);
		Point.MetadataEntry = Key;
	}
	Metadata.AddDelayedEntries(Entries);

	for (const TPair<FVoxelSurfaceType, TArray<float>>& Weights : SurfaceWeights)
	{
		FVoxelPCGUtilities::WriteFloatAttribute(*Data, NewPoints.GetData(), NewPoints.Num(), Weights.Key.GetFName(), Weights.Value.GetData(), Weights.Value.Num(), 0.f, true);
	}
	// Surface types that no point touched still get an attribute with default 0, so later nodes
	// find the same names whatever was sampled. Those written above are left alone.
	FVoxelSurfaceType::ForEachSurfaceType([&](const FVoxelSurfaceType Type)
	{
		const FName Name = Type.GetFName();
		if (!Metadata.HasAttribute(Name))
		{
			(void)Metadata.FindOrCreateAttribute<float>(Name, 0.f, true, true, true);
		}
	});
	for (const FVoxelMetadataRef& Ref : Output->Metadatas)
	{
		const FName Name = Ref.GetFName();
		// Metadata for which the generation returned no buffer is skipped and gets no attribute
		// here.
		if (const TSharedRef<const FVoxelBuffer>* Buffer = PointAttributes.Find(Name))
		{
			Ref.WritePCGAttribute(*Data, NewPoints.GetData(), NewPoints.Num(), Name, **Buffer);
		}
	}
	// This has to come last, because the move empties the array that the attribute writes read
	// from.
	Data->SetPoints(MoveTemp(NewPoints));
}
