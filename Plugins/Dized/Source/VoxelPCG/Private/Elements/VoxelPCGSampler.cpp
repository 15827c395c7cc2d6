/*
 * Scatters points over the surface of a voxel layer inside given bounds. CreateOutput copies the
 * node's settings into an output, whose Run picks a path in a background task: height layers get
 * at most one random candidate per XY cell, which is then sampled and filtered, while volume
 * layers are sampled into a distance grid from which surface points are generated. Both paths
 * share the cell grid checks and collect their results in an FWriteBack, whose Apply fills the
 * point data on the game thread. Randomness comes only from the seed and the cell, so equal inputs
 * give equal points.
 */
#include "Elements/VoxelPCGSampler.h"
#include "Elements/VoxelPCGLayerNode.h"
#include "Elements/VoxelPCGSamplerSetup.h"
#include "Buffers/VoxelGradientUtilities.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Engine/World.h"
#include "HAL/PlatformMemory.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayers.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelPCGUtilities.h"
#include "PCGComponent.h"
#include "PCGPointData.h"
#include "PCGSamplerMemory.h"
#include "Query/VoxelQuery.h"
#include "Surface/VoxelSmartSurfaceInputs.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Tasks/VoxelTaskContext.h"

#include <cmath>
#include <cstring>

namespace
{
	FString FormatNumber(const double Value)
	{
		return FString::SanitizeFloat(Value, 0);
	}

	// Cell indices [Lo, Hi] along an axis; false for an empty range, which a product out of the
	// int32-safe range (or not finite) gives.
	bool GetCellRange(const double Min, const double Max, const double InvCellSize, int32& OutLo, int32& OutHi)
	{
		// Rounding inwards keeps only cell corners inside the range. For -250 to 250 with cells of
		// 100 this gives ceil(-2.5) = -2 and floor(2.5) = 2, so five indices.
		const double A = std::ceil(Min * InvCellSize);
		const double B = std::floor(Max * InvCellSize);
		constexpr double Limit = 1073741824.0;
		// The comparisons are negated so that NaN fails them too. Both ends stay below 2^30 in
		// magnitude, so the count of indices between them still fits in an int32.
		if (!(FMath::Abs(A) < Limit) || !(FMath::Abs(B) < Limit))
		{
			return false;
		}
		OutLo = int32(A);
		OutHi = int32(B);
		return OutLo <= OutHi;
	}

	// Keeps unit vectors untouched, avoiding rounding from a needless division, and turns
	// near-zero ones into zero.
	FVector NormalizeExact(const FVector& Vector)
	{
		const double SquaredLength = Vector.SizeSquared();
		if (SquaredLength == 1.)
		{
			return Vector;
		}
		if (SquaredLength < 1e-8)
		{
			return FVector::ZeroVector;
		}
		return Vector / std::sqrt(SquaredLength);
	}

	// Adds one point's blend to per-type weight columns. PointIndex must be below NumSlots, the
	// length given to every new column.
	void AddSurfaceWeights(
		TArray<TPair<FVoxelSurfaceType, TArray<float>>>& SurfaceWeights,
		const FVoxelSurfaceTypeBlend& Blend,
		const int32 PointIndex,
		const int32 NumSlots)
	{
		for (const FVoxelSurfaceTypeBlendLayer& BlendLayer : Blend.GetLayers())
		{
			TPair<FVoxelSurfaceType, TArray<float>>* Found = SurfaceWeights.FindByPredicate([&](const TPair<FVoxelSurfaceType, TArray<float>>& Pair) { return Pair.Key == BlendLayer.Type; });
			if (!Found)
			{
				Found = &SurfaceWeights.Emplace_GetRef(BlendLayer.Type, TArray<float>());
				// Zero-filled, so points that came before the first use of this type, or never use
				// it, read a weight of 0.
				Found->Value.SetNumZeroed(NumSlots);
			}
			// Layer weights are integers with 65535 as full weight, so 13107 becomes 0.2. Adding
			// instead of assigning sums a type that occurs twice in one blend.
			Found->Value[PointIndex] += float(BlendLayer.Weight) / 65535.f;
		}
	}

	FPCGPoint MakePoint(const FVector& Location, const FVector& Normal, const float Density, const int32 Seed, const double CellSize, const int32 Index)
	{
		FPCGPoint Point;
		Point.Transform = FTransform(FPCGVoxelSamplerOutput::MakeNormalRotation(Normal), Location, FVector::OneVector);
		Point.Density = Density;
		// The bounds reach one cell size to each side of the point, so the box is two cells wide.
		Point.BoundsMin = FVector(-CellSize);
		Point.BoundsMax = FVector(CellSize);
		Point.Color = FVector4(1., 1., 1., 1.);
		Point.Steepness = 0.5f;
		Point.Seed = Seed;
		// Holds the point's index only until FWriteBack::Apply puts a real metadata key in its
		// place.
		Point.MetadataEntry = Index;
		return Point;
	}
}

///////////////////////////////////////////////////////////////////////////////

FString UPCGVoxelSamplerSettings::GetAdditionalTitleInformation() const
{
	return FVoxelPCGLayerNode::GetAdditionalTitleInformation(Layer);
}

TArray<FPCGPinProperties> UPCGVoxelSamplerSettings::InputPinProperties() const
{
	return FVoxelPCGSamplerSetup::InputPins();
}

TArray<FPCGPinProperties> UPCGVoxelSamplerSettings::OutputPinProperties() const
{
	return FVoxelPCGLayerNode::PointOutputPins();
}

TSharedPtr<FVoxelPCGOutput> UPCGVoxelSamplerSettings::CreateOutput(FPCGContext& Context) const
{
	// Yields the component, the bounds and the point data to fill. When it yields nothing, no
	// output is created.
	const TOptional<FVoxelPCGSamplerSetup::FTarget> Target = FVoxelPCGSamplerSetup::Begin(Context, Layer, bUnbounded);
	if (!Target)
	{
		return nullptr;
	}

	const TSharedRef<FPCGVoxelSamplerOutput> Result = MakeShared<FPCGVoxelSamplerOutput>();
	Result->Layers = FVoxelLayers::Get(Target->Component->GetWorld());
	Result->SurfaceTypeTable = FVoxelSurfaceTypeTable::Get();
	Result->Bounds = Target->Bounds;
	Result->Layer = FVoxelWeakStackLayer(Layer);
	Result->LOD = LOD;
	Result->bResolveSmartSurfaceTypes = bResolveSmartSurfaceTypes;
	Result->PointsPerSquaredMeter = PointsPerSquaredMeter;
	Result->CellSize = CellSize;
	Result->Looseness = Looseness;
	Result->Tolerance = Tolerance;
	Result->bApplyDensityToPoints = bApplyDensityToPoints;
	// Kept as an object pointer that Apply resolves later, as the data may be gone by the time the
	// tasks finish.
	Result->PointData = FVoxelObjectPtr(Target->PointData);
	TArray<const UVoxelMetadata*> Metadatas;
	for (const TObjectPtr<UVoxelMetadata>& Metadata : NewMetadatasToQuery)
	{
		Metadatas.Add(Metadata.Get());
	}
	// Removes duplicates, so that each metadata is sampled and written once.
	Result->Metadatas = FVoxelMetadataRef::MakeUniqueRefs(Metadatas);
	return Result;
}

///////////////////////////////////////////////////////////////////////////////

TOptional<FPCGVoxelSamplerCellGrid> FPCGVoxelSamplerCellGrid::Make(const FVoxelBox& Bounds, const float CellSize, const float PointsPerSquaredMeter, const bool bVolume)
{
	const double InvCellSize = 1. / double(CellSize);
	FPCGVoxelSamplerCellGrid Grid;
	// Height layers are sampled from above, so the Z range takes no part in their grid.
	const int32 NumAxes = bVolume ? 3 : 2;
	for (int32 Axis = 0; Axis < NumAxes; Axis++)
	{
		if (!GetCellRange(Bounds.Min[Axis], Bounds.Max[Axis], InvCellSize, Grid.Min[Axis], Grid.Max[Axis]))
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid cell size: {0}"), FormatNumber(CellSize));
			return {};
		}
	}

	const FIntVector Num = Grid.Num();
	Grid.NumCells = 0;
	for (int32 Axis = 0; Axis < NumAxes; Axis++)
	{
		Grid.NumCells += int64(Num[Axis]) * int64(Num[Axis]);
	}
	if (Grid.NumCells >= MAX_int32)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid cell size: overflow: {0}"), FormatNumber(CellSize));
		return {};
	}

	const double Divisor = bVolume ? double(Num.X) * double(Num.Y) : double(Grid.NumCells);
	const double SizeX = Bounds.Max.X - Bounds.Min.X;
	const double SizeY = Bounds.Max.Y - Bounds.Min.Y;
	Grid.Ratio = float(FMath::Clamp(double(PointsPerSquaredMeter) * (SizeX * SizeX + SizeY * SizeY) / 10000. / Divisor, 0., 1.));
	// Ratio is the chance that a cell keeps its candidate. The clamp caps it at 1, where every
	// cell does, so a density above what the grid can hold has no further effect.
	if (!(Grid.Ratio >= 1e-8f))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("Ratio too small, skipping: {0}"), FormatNumber(Grid.Ratio));
		return {};
	}

	if (!FitsInMemory(Grid.NumCells))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("Tried to generate too many points: {0}"), FString::Printf(TEXT("%lld"), static_cast<long long>(Grid.NumCells)));
		return {};
	}
	return Grid;
}

// Compares the estimated size of the points with a share of the free physical memory. One million
// points count as 208 MB, so with a threshold of 0.5 they need at least 416 MB free.
bool FPCGVoxelSamplerCellGrid::FitsInMemory(const int64 NumPoints)
{
	if (!PCGSamplerMemory::IsCheckEnabled())
	{
		return true;
	}
	// What one point weighs in the engine's point data.
	constexpr float PointBytes = 208.f;
	const float Bytes = float(NumPoints) * PointBytes;
	const float Available = float(FPlatformMemory::GetStats().AvailablePhysical);
	return !(Bytes > PCGSamplerMemory::GetThreshold() * Available);
}

// Gives each cell its own starting state from the seed and its indices alone, so the result does
// not depend on the order of cells or on the extent of the grid. The arithmetic is unsigned, so
// overflow and negative indices wrap in a defined way.
uint32 FPCGVoxelSamplerCellGrid::HashCell(const int32 Seed, const int32 X, const int32 Y)
{
	return (uint32(Seed) * 196314165u + 907633515u) ^ (uint32(X) * 73148459u + 453816763u) ^ (uint32(Y) * 34731343u + 453816743u);
}

float FPCGVoxelSamplerCellGrid::Draw(uint32& State)
{
	// Advances the caller's state, so the number and order of draws are part of the result: adding
	// or swapping one changes later values and the point seeds.
	State = State * 196314165u + 907633515u;
	// The top 23 bits of the state become the mantissa of a float from 1 up to but not including
	// 2; subtracting 1 gives a value in [0, 1). Mantissa bits of 0x400000 make 1.5 and so return
	// 0.5.
	const uint32 Bits = 0x3F800000u | (State >> 9);
	float Value;
	std::memcpy(&Value, &Bits, sizeof(Value));
	return Value - 1.f;
}

///////////////////////////////////////////////////////////////////////////////

FQuat FPCGVoxelSamplerOutput::MakeNormalRotation(const FVector& Normal)
{
	const FVector Z = NormalizeExact(Normal);
	// A nearly vertical normal is almost parallel to the up axis and the cross product would
	// vanish, so X becomes the reference. For a normal of (0, 0, 1) this gives X = (0, -1, 0) and
	// Y = (1, 0, 0).
	const FVector Reference = FMath::Abs(Z.Z) < double(0.9999f) ? FVector(0., 0., 1.) : FVector(1., 0., 0.);
	const FVector X = NormalizeExact(FVector::CrossProduct(Reference, Z));
	const FVector Y = FVector::CrossProduct(Z, X);
	return FQuat(FMatrix(X, Y, Z, FVector::ZeroVector));
}

FVoxelFuture FPCGVoxelSamplerOutput::Run() const
{
	const FVoxelPromise Promise;
	const TSharedRef<const FPCGVoxelSamplerOutput> Self = StaticCastSharedRef<const FPCGVoxelSamplerOutput>(AsShared());
	Dized::AsyncTask(EVoxelTaskThread::Background, [Self, Promise]
	{
		const TOptional<FVoxelFuture> Future = Self->Layer.Type == EVoxelLayerType::Volume
			? Self->GenerateVolumePoints()
			: Self->GenerateHeightPoints();
		// An empty result means that the path stopped early or that the points were already
		// applied. The promise is set in both cases, or whoever waits on the future would never
		// continue.
		if (!Future || Future->IsComplete())
		{
			Promise.Set();
			return;
		}
		Future->ForwardTo(Promise);
	});
	return Promise.GetFuture();
}

// Chooses candidates first, samples them all in one batch, then keeps those with a usable height
// and normal. Returns nothing when there is no layer, no valid grid or a cancelled task.
TOptional<FVoxelFuture> FPCGVoxelSamplerOutput::GenerateHeightPoints() const
{
	if (!Layers->HasLayer(Layer, *DependencyCollector))
	{
		return {};
	}
	const TOptional<FPCGVoxelSamplerCellGrid> Grid = FPCGVoxelSamplerCellGrid::Make(Bounds, CellSize, PointsPerSquaredMeter, false);
	if (!Grid)
	{
		return {};
	}

	const float S = CellSize;
	const float L = Looseness;
	const float R = Grid->Ratio;
	const FVector O = WorldOrigin;

	// Written in place: at most one candidate per cell, the count cut to the candidates after.
	const int32 MaxCandidates = Grid->Num().X * Grid->Num().Y;
	FVoxelDoubleVector2DBuffer Positions;
	Positions.Allocate(MaxCandidates);
	double* CandidateX = MaxCandidates > 0 ? static_cast<double*>(Positions.X.GetRawData()) : nullptr;
	double* CandidateY = MaxCandidates > 0 ? static_cast<double*>(Positions.Y.GetRawData()) : nullptr;
	TArray<float> Densities;
	TArray<int32> Seeds;
	Densities.Reserve(MaxCandidates);
	Seeds.Reserve(MaxCandidates);
	int32 NumCandidates = 0;
	for (int32 X = Grid->Min.X; X <= Grid->Max.X; X++)
	{
		for (int32 Y = Grid->Min.Y; Y <= Grid->Max.Y; Y++)
		{
			uint32 State = FPCGVoxelSamplerCellGrid::HashCell(Seed, X, Y);
			// The first draw decides whether the cell has a candidate. A draw is always below 1,
			// so a ratio of 1 rejects none.
			const float F1 = FPCGVoxelSamplerCellGrid::Draw(State);
			if (F1 >= R)
			{
				continue;
			}
			const float F2 = FPCGVoxelSamplerCellGrid::Draw(State);
			const float F3 = FPCGVoxelSamplerCellGrid::Draw(State);
			// The offset only goes up from the cell's corner, by at most Looseness cells. For X =
			// 3, cell size 100, looseness 0.5 and a draw of 0.4 the result is 300 + 20, plus the
			// origin.
			CandidateX[NumCandidates] = double(float(X) * S) + double(F2 * L * S) + O.X;
			CandidateY[NumCandidates] = double(float(Y) * S) + double(F3 * L * S) + O.Y;
			NumCandidates++;
			// Reuses the deciding draw as density. It is below R here, so the result lies above 0
			// and at most 1: with R = 0.25 and F1 = 0.05 it is 0.8.
			Densities.Add(bApplyDensityToPoints ? (R - F1) / R : 1.f);
			// The state after the third draw serves as the point's seed, so it is tied to the cell
			// and not to the point's place in the list.
			Seeds.Add(int32(State));
		}
	}
	// Through the structure: it caches its count, which the queries below read. Shrinking keeps
	// the candidates written.
	Positions.Allocate(NumCandidates);

	TArray<FVoxelSurfaceTypeBlend> Blends;
	Blends.SetNum(NumCandidates);
	const TSharedRef<FWriteBack> WriteBack = MakeShared<FWriteBack>();
	FVoxelMetadataOutputs MetadataOutputs;
	for (const FVoxelMetadataRef& Metadata : Metadatas)
	{
		if (!WriteBack->MetadataValues.Contains(Metadata))
		{
			// Sized per candidate, not per accepted point, because the query runs before any
			// candidate is rejected.
			const TSharedRef<FVoxelBuffer> Buffer = Metadata.MakeDefaultBuffer(NumCandidates);
			WriteBack->MetadataValues.Add(Metadata, Buffer);
			MetadataOutputs.Add(Metadata, &Buffer.Get());
		}
	}

	const FVoxelQuery Query(LOD, *Layers, *SurfaceTypeTable, *DependencyCollector);
	const FVoxelFloatBuffer Heights = Query.SampleHeightLayerWithAttributes(Layer, Positions, Blends, &MetadataOutputs);
	// A cancelled task leaves the point data untouched; Run still completes its promise.
	if (FVoxelTaskContext::ShouldCancel())
	{
		return {};
	}

	constexpr float GradientStep = 100.f;
	// The split and the collapse must use the same step and the same positions, since the samples
	// are matched up by their order.
	const FVoxelFloatBuffer GradientSamples = Query.SampleHeightLayer(Layer, FVoxelGradientUtilities::SplitPositions2D_Double(Positions, GradientStep));
	const FVoxelVectorBuffer Normals = FVoxelGradientUtilities::CollapseNormal2D(GradientSamples, NumCandidates, GradientStep);

	// Resolving does nothing without smart types in the table: skip building its inputs.
	if (SurfaceTypeTable->SmartSurfaceTypeToData.Num() > 0)
	{
		FVoxelDoubleVectorBuffer Positions3D;
		Positions3D.Allocate(NumCandidates);
		for (int32 Index = 0; Index < NumCandidates; Index++)
		{
			Positions3D.X.Edit(Index) = Positions.X[Index];
			Positions3D.Y.Edit(Index) = Positions.Y[Index];
			Positions3D.Z.Edit(Index) = NumCandidates > 0 ? double(Heights[Index]) : 0.;
		}
		FVoxelSmartSurfaceInputs(0, Layer, Layers.Get(), SurfaceTypeTable.Get(), DependencyCollector.Get(), Positions3D, Normals, Blends.GetData(), NumCandidates).Resolve();
	}

	const TSharedRef<TArray<FPCGPoint>> Points = MakeShared<TArray<FPCGPoint>>();
	Points->Reserve(NumCandidates);
	WriteBack->AcceptedCandidates.Reserve(NumCandidates);
	for (int32 Index = 0; Index < NumCandidates; Index++)
	{
		const float Height = Heights[Index];
		const FVector Normal(Normals.X[Index], Normals.Y[Index], Normals.Z[Index]);
		// Drops candidates without a height, outside the Z bounds or without a finite normal. The
		// bounds are in the point frame, so the origin comes off first: a height of 1200 with an
		// origin Z of 1000 is tested as 200.
		if (FMath::IsNaN(Height) || !(double(Height) - O.Z >= Bounds.Min.Z && double(Height) - O.Z <= Bounds.Max.Z) || !std::isfinite(Normal.X) || !std::isfinite(Normal.Y) || !std::isfinite(Normal.Z))
		{
			continue;
		}
		const int32 PointIndex = Points->Num();
		Points->Add(MakePoint(FVector(Positions.X[Index] - O.X, Positions.Y[Index] - O.Y, double(Height) - O.Z), Normal, Densities[Index], Seeds[Index], S, PointIndex));
		// Records which candidate became this point. It has to stay in step with Points, because
		// Apply gathers the metadata values through it.
		WriteBack->AcceptedCandidates.Add(Index);
		// The column is indexed by accepted point although it is as long as the candidate list;
		// Apply reads only its first part, one entry per point.
		AddSurfaceWeights(WriteBack->SurfaceWeights, Blends[Index], PointIndex, NumCandidates);
	}

	WriteBack->Output = StaticCastSharedRef<const FPCGVoxelSamplerOutput>(AsShared());
	WriteBack->Points = Points;
	// Tells Apply that the metadata buffers still follow the candidates, unlike the points and the
	// surface weights.
	WriteBack->bValuesPerCandidate = true;
	return HandToGameThread(WriteBack);
}

// Starts sampling the distance grid and leaves the rest to a continuation, so no thread blocks
// while the distances are computed. The returned future completes once the points are written.
TOptional<FVoxelFuture> FPCGVoxelSamplerOutput::GenerateVolumePoints() const
{
	if (!Layers->HasLayer(Layer, *DependencyCollector))
	{
		return {};
	}
	const TOptional<FPCGVoxelSamplerCellGrid> Cells = FPCGVoxelSamplerCellGrid::Make(Bounds, CellSize, PointsPerSquaredMeter, true);
	if (!Cells)
	{
		return {};
	}

	const double S = CellSize;
	const TSharedRef<FVoxelPCGDistanceGrid> Grid = MakeShared<FVoxelPCGDistanceGrid>();
	Grid->DependencyCollector = DependencyCollector;
	Grid->Layers = Layers;
	Grid->SurfaceTypeTable = SurfaceTypeTable;
	// Layers are sampled in the world, points placed in the procedural frame: the same shift as
	// on height layers.
	Grid->Origin = FVector3d(Cells->Min.X * S, Cells->Min.Y * S, Cells->Min.Z * S) + WorldOrigin;
	// One more than the cell count along each axis, so five cells are enclosed by six grid
	// corners.
	Grid->Size = Cells->Num() + FIntVector(1);
	Grid->VoxelSize = CellSize;
	Grid->Layer = Layer;
	Grid->LOD = LOD;
	Grid->bResolveSmartSurfaceTypes = bResolveSmartSurfaceTypes;
	const FVoxelFuture Sampled = Grid->SampleDistances(Tolerance);

	const FVoxelPromise Promise;
	const TSharedRef<const FPCGVoxelSamplerOutput> Self = StaticCastSharedRef<const FPCGVoxelSamplerOutput>(AsShared());
	const float Ratio = Cells->Ratio;
	// Holds the output and the grid by shared reference, as this function has usually returned by
	// the time it runs.
	auto Continuation = [Self, Grid, Promise, Ratio]
	{
		const TSharedRef<FWriteBack> WriteBack = MakeShared<FWriteBack>();
		TArray<FVoxelSurfaceTypeBlend> Blends;
		// Fills Blends and the metadata values for the surface points themselves, so this path
		// needs neither the candidate list nor a gather step.
		const TArray<FVoxelPCGSurfacePoint> SurfacePoints = FVoxelPCGUtilities::GenerateVolumeSurfacePoints(
			*Grid, uint32(Self->Seed), Self->bApplyDensityToPoints, Blends, Self->Looseness, Ratio, Self->Metadatas, WriteBack->MetadataValues);

		const TSharedRef<TArray<FPCGPoint>> Points = MakeShared<TArray<FPCGPoint>>();
		Points->Reserve(SurfacePoints.Num());
		for (int32 Index = 0; Index < SurfacePoints.Num(); Index++)
		{
			const FVoxelPCGSurfacePoint& SurfacePoint = SurfacePoints[Index];
			// Surface points come in world space because the grid's origin includes WorldOrigin;
			// subtracting it returns them to the point frame.
			Points->Add(MakePoint(SurfacePoint.Position - Self->WorldOrigin, FVector(SurfacePoint.Normal), SurfacePoint.Density, int32(SurfacePoint.Seed), Self->CellSize, Index));
			// Blends can be shorter than the point list; a point without one adds no weights.
			if (Blends.IsValidIndex(Index))
			{
				AddSurfaceWeights(WriteBack->SurfaceWeights, Blends[Index], Index, SurfacePoints.Num());
			}
		}
		WriteBack->Output = Self;
		WriteBack->Points = Points;
		const TOptional<FVoxelFuture> Written = Self->HandToGameThread(WriteBack);
		if (!Written || Written->IsComplete())
		{
			Promise.Set();
			return;
		}
		Written->ForwardTo(Promise);
	};
	// With nothing left to wait for, the continuation is queued directly. Both branches run it on
	// a background thread.
	if (!Sampled.IsValid() || Sampled.IsComplete())
	{
		Dized::AsyncTask(EVoxelTaskThread::Background, MoveTemp(Continuation));
	}
	else
	{
		Sampled.Then(EVoxelTaskThread::Background, MoveTemp(Continuation));
	}
	return Promise.GetFuture();
}

TOptional<FVoxelFuture> FPCGVoxelSamplerOutput::HandToGameThread(const TSharedRef<FWriteBack>& WriteBack) const
{
	if (IsInGameThread())
	{
		WriteBack->Apply();
		return {};
	}
	const FVoxelPromise Promise;
	// Holding the write-back is enough here, since it keeps its own shared reference to the
	// output.
	Dized::AsyncTask(EVoxelTaskThread::GameThread, [WriteBack, Promise]
	{
		WriteBack->Apply();
		Promise.Set();
	});
	return Promise.GetFuture();
}

// Moves the generated points into the point data and writes their attributes. It empties Points,
// so it can run only once per write-back.
void FPCGVoxelSamplerOutput::FWriteBack::Apply()
{
	UPCGPointData* PointData = Cast<UPCGPointData>(Output->PointData.Resolve());
	// The data may have gone away while the tasks ran; the results are then dropped.
	if (!PointData || !PointData->MutableMetadata())
	{
		return;
	}
	UPCGMetadata& Metadata = *PointData->MutableMetadata();

	// The last reader of the points: they move into the data.
	TArray<FPCGPoint> NewPoints = MoveTemp(*Points);
	TArray<TTuple<PCGMetadataEntryKey, PCGMetadataEntryKey>> Entries;
	Entries.Reserve(NewPoints.Num());
	for (FPCGPoint& Point : NewPoints)
	{
		// Keys are handed out as placeholders and registered together after the loop, which saves
		// a separate registration for each point.
		const PCGMetadataEntryKey Key = Metadata.AddEntryPlaceholder();
		Entries.Add({Key, Point.MetadataEntry});
		Point.MetadataEntry = Key;
	}
	Metadata.AddDelayedEntries(Entries);
	// The attribute writers want the data to hold the points they are given.
	PointData->SetPoints(MoveTemp(NewPoints));
	const TArray<FPCGPoint>& DataPoints = PointData->GetPoints();
	const int32 NumPoints = DataPoints.Num();

	for (const TPair<FVoxelSurfaceType, TArray<float>>& Pair : SurfaceWeights)
	{
		// Passes NumPoints rather than the column's length, because on height layers the column
		// also has unused slots for rejected candidates.
		FVoxelPCGUtilities::WriteFloatAttribute(*PointData, DataPoints.GetData(), NumPoints, Pair.Key.GetFName(), Pair.Value.GetData(), NumPoints, 0.f, true);
	}
	// Gives the remaining surface types an attribute with default 0, so the set of attributes does
	// not depend on which surfaces the points happened to hit. It runs after the weights so that
	// only missing names are added.
	FVoxelSurfaceType::ForEachSurfaceType([&](const FVoxelSurfaceType Type)
	{
		const FName Name = Type.GetFName();
		if (!Metadata.HasAttribute(Name))
		{
			Metadata.FindOrCreateAttribute<float>(Name, 0.f, true, true, false);
		}
	});

	for (const FVoxelMetadataRef& MetadataRef : Output->Metadatas)
	{
		const TSharedRef<FVoxelBuffer>* Values = MetadataValues.Find(MetadataRef);
		if (!Values)
		{
			continue;
		}
		if (!bValuesPerCandidate)
		{
			MetadataRef.WritePCGAttribute(*PointData, DataPoints.GetData(), NumPoints, MetadataRef.GetFName(), **Values);
			continue;
		}
		// Picks the accepted candidates' values in point order. If candidate 1 of 0 to 3 was
		// rejected, the list is 0, 2, 3 and point 1 receives the value of candidate 2.
		const TSharedRef<FVoxelBuffer> Gathered = (*Values)->Gather(AcceptedCandidates);
		MetadataRef.WritePCGAttribute(*PointData, DataPoints.GetData(), NumPoints, MetadataRef.GetFName(), *Gathered);
	}
}
