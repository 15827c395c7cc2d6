/*
 * Turns a height layer into contour lines for a PCG graph, one output data per line. CreateOutput
 * runs first: it checks the settings and copies what is needed into an output object, or returns
 * null. Run then starts a background task, where ComputeIsolines samples the layer on a regular
 * grid, extracts the lines elevation by elevation and merges crowded points. WriteResults comes
 * last and on the game thread, since it creates UObjects and appends to the context. Sampling,
 * extraction and normal lookup share one grid layout, in which Y varies fastest.
 */
#include "Elements/VoxelPCGElevationIsolines.h"
#include "Helpers/PCGMarchingSquares.h"
#include "PCGComponent.h"
#include "PCGPointData.h"
#include "PCGSplineData.h"
#include "Metadata/PCGMetadata.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelQuery.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Buffers/VoxelGradientUtilities.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Messages/VoxelMessage.h"
#include "Tasks/VoxelTaskContext.h"
#include "HAL/PlatformMemory.h"
#include "PCGConsoleVariables.h"
#include "Math/RotationMatrix.h"
#include "Engine/World.h"

namespace
{
	const FName BoundingShapeLabel = "Bounding Shape";
	const FName DependencyLabel = "Dependency";

	// Bounds of the shape (else of the actor data) within the actor data's; all zero without overlap,
	// invalid without any spatial data.
	FBox ComputeBounds(const FPCGContext& Context, const UPCGComponent& Component)
	{
		const UPCGSpatialData* ActorData = Component.GetActorPCGData();
		const UPCGSpatialData* Shape = Context.InputData.GetSpatialUnionOfInputsByPin(BoundingShapeLabel);
		if (!Shape)
		{
			Shape = ActorData;
		}
		if (!Shape)
		{
			return FBox(ForceInit);
		}
		const FBox ShapeBounds = Shape->GetBounds();
		if (!ShapeBounds.IsValid)
		{
			return ShapeBounds;
		}
		const FBox Zero(FVector::ZeroVector, FVector::ZeroVector);
		if (!ActorData)
		{
			return Zero;
		}
		const FBox ActorBounds = ActorData->GetBounds();
		if (!ActorBounds.IsValid || !ShapeBounds.Intersect(ActorBounds))
		{
			return Zero;
		}
		return FBox(FVector::Max(ShapeBounds.Min, ActorBounds.Min), FVector::Min(ShapeBounds.Max, ActorBounds.Max));
	}

	// Accepts a box that is flat along an axis, but refuses one that is invalid, inverted, not
	// finite or zero in all six numbers. The last is how ComputeBounds reports no overlap.
	bool IsUsable(const FBox& Box)
	{
		if (!Box.IsValid)
		{
			return false;
		}
		bool bAllZero = true;
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			if (!FMath::IsFinite(Box.Min[Axis]) || !FMath::IsFinite(Box.Max[Axis]) || Box.Max[Axis] < Box.Min[Axis])
			{
				return false;
			}
			bAllZero &= Box.Min[Axis] == 0. && Box.Max[Axis] == 0.;
		}
		return !bAllZero;
	}

	// The turn whose Z axis is Normal; none for a normal too short to have a direction.
	FQuat MakeRotation(const FVector& Normal)
	{
		const FVector Z = Normal.GetSafeNormal(double(1e-8f));
		if (Z.IsZero())
		{
			return FQuat::Identity;
		}
		return FQuat(FRotationMatrix::MakeFromZ(Z));
	}

	FTransform Average(const FTransform& A, const FQuat& Rotation, const FVector& Translation, const FVector& Scale)
	{
		return FTransform(FQuat::Slerp(A.GetRotation(), Rotation, 0.5), 0.5 * A.GetTranslation() + 0.5 * Translation, 0.5 * A.GetScale3D() + 0.5 * Scale);
	}

	// A grid bound that fits an int32, or unset.
	TOptional<int32> ToGridIndex(const double Value)
	{
		// Checked before the cast, because converting a double that an int32 cannot hold is
		// undefined in C++.
		if (!FMath::IsFinite(Value) || Value < double(MIN_int32) || Value > double(MAX_int32))
		{
			return {};
		}
		return int32(Value);
	}
}

FString UPCGVoxelElevationIsolines::GetAdditionalTitleInformation() const
{
	FString Title = TEXT("2D");
	if (Layer.Layer)
	{
		Title += TEXT(" (") + Layer.Layer->GetName() + TEXT(")");
	}
	return Title;
}

TArray<FPCGPinProperties> UPCGVoxelElevationIsolines::InputPinProperties() const
{
	FPCGPinProperties Shape(BoundingShapeLabel, EPCGDataType::Spatial);
	Shape.bAllowMultipleConnections = false;
	Shape.bAllowMultipleData = false;
	return {Shape, FPCGPinProperties(DependencyLabel, EPCGDataType::Any)};
}

TArray<FPCGPinProperties> UPCGVoxelElevationIsolines::OutputPinProperties() const
{
	// The pin type follows the same flag by which WriteResults chooses between spline and point
	// data, so the two must change together.
	return {FPCGPinProperties(PCGPinConstants::DefaultOutputLabel, bOutputAsSpline ? EPCGDataType::Spline : EPCGDataType::Point)};
}

FString UPCGVoxelElevationIsolines::GetTrackingName() const
{
	return GetClass()->GetName() + TEXT(" [Layer: ") + (Layer.Layer ? Layer.Layer->GetName() : FString(TEXT("None"))) + TEXT("]");
}

// The end is exclusive: 0 to 100 by 25 gives 0, 25, 50 and 75, so 4. Counting stops at
// MaxElevations + 1, enough for the caller to see that the limit is passed. The negated
// comparisons also send NaN to the zero result.
int64 UPCGVoxelElevationIsolines::CountElevations(const float Start, const float End, const float Increment)
{
	if (!(Increment > 1e-8f) || !(End > Start))
	{
		return 0;
	}
	// Stepping as the loop does, so that rounding agrees with it; the bound keeps the count cheap.
	int64 Count = 0;
	for (double E = Start; double(End) > E && Count <= MaxElevations; E += double(Increment))
	{
		Count++;
	}
	return Count;
}

// Estimates the grid's memory before anything is allocated: 36 bytes a vertex, or 128 with
// normals, so 1000 by 1000 vertices count as 36 or 128 million bytes. A buffer added to
// ComputeIsolines has to be counted here too, or its memory check would admit larger grids.
uint64 UPCGVoxelElevationIsolines::GetGridBytes(const int64 NumVertices, const bool bProjectSurfaceNormal)
{
	// Positions and heights, the heights widened for the extraction, and its edge table.
	uint64 PerVertex = 16 + 4 + 8 + 8;
	if (bProjectSurfaceNormal)
	{
		// Four split positions and their heights, and the normals.
		PerVertex += 4 * 16 + 4 * 4 + 12;
	}
	return uint64(FMath::Max<int64>(NumVertices, 0)) * PerVertex;
}

// Null means that there is nothing to run. A bad layer, increment or number of elevations is
// reported; a missing component, a start above the end and unusable bounds end quietly.
TSharedPtr<FVoxelPCGOutput> UPCGVoxelElevationIsolines::CreateOutput(FPCGContext& Context) const
{
	UPCGComponent* Component = Context.GetComponent();
	if (!Component)
	{
		return nullptr;
	}
	if (!FVoxelStackLayer(Layer.Stack, Layer.Layer).HasValidLayer())
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid layer"));
		return nullptr;
	}
	// A negative or vanishing increment would step without end, a tiny one nearly so.
	if (!(ElevationIncrement > 1e-8f))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid elevation increment: {0}"), FString::SanitizeFloat(ElevationIncrement));
		return nullptr;
	}
	if (ElevationStart > ElevationEnd)
	{
		return nullptr;
	}
	if (CountElevations(ElevationStart, ElevationEnd, ElevationIncrement) > MaxElevations)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Too many elevations: more than {0}"), FString::Printf(TEXT("%lld"), MaxElevations));
		return nullptr;
	}

	const FBox Box = ComputeBounds(Context, *Component);
	if (!IsUsable(Box))
	{
		return nullptr;
	}

	const TSharedRef<FPCGVoxelElevationIsolinesOutput> Output = MakeShared<FPCGVoxelElevationIsolinesOutput>();
	Output->Layers = FVoxelLayers::Get(Component->GetWorld());
	Output->SurfaceTypeTable = FVoxelSurfaceTypeTable::Get();
	Output->Bounds = FVoxelBox(Box.Min, Box.Max);
	Output->WeakLayer = FVoxelWeakStackLayer(Layer);
	Output->LOD = LOD;
	Output->ElevationStart = ElevationStart;
	Output->ElevationEnd = ElevationEnd;
	Output->ElevationIncrement = ElevationIncrement;
	Output->Resolution = Resolution;
	Output->bAddTagOnOutputForSameElevation = bAddTagOnOutputForSameElevation;
	Output->bProjectSurfaceNormal = bProjectSurfaceNormal;
	Output->bOutputAsSpline = bOutputAsSpline;
	Output->bLinearSpline = bLinearSpline;
	return Output;
}

// Each path through the task has to set or forward the promise, or the caller would wait for good.
// Self keeps the output alive until the task is done.
FVoxelFuture FPCGVoxelElevationIsolinesOutput::Run() const
{
	const FVoxelPromise Promise;
	const TSharedRef<const FPCGVoxelElevationIsolinesOutput> Self = StaticCastSharedRef<const FPCGVoxelElevationIsolinesOutput>(AsShared());
	Dized::AsyncTask(EVoxelTaskThread::Background, [Self, Promise]
	{
		if (Self->WeakLayer.Type == EVoxelLayerType::Volume)
		{
			// Recorded so that the layer turning into a height layer regenerates.
			(void)Self->Layers->HasLayer(Self->WeakLayer, *Self->DependencyCollector);
			Promise.Set();
			return;
		}
		const FVoxelFuture Future = Self->ComputeIsolines();
		// ComputeIsolines returns an empty future when it stops early or has written its results
		// directly; nothing is left to wait for then.
		if (!Future.IsValid() || Future.IsComplete())
		{
			Promise.Set();
			return;
		}
		Future.ForwardTo(Promise);
	});
	return Promise.GetFuture();
}

FVoxelFuture FPCGVoxelElevationIsolinesOutput::ComputeIsolines() const
{
	if (!Layers->HasLayer(WeakLayer, *DependencyCollector))
	{
		return {};
	}

	const double R = Resolution;
	const double InvR = 1.0 / R;
	// Rounding inward keeps the vertices inside the bounds: X from -250 to 430 at Resolution 100
	// gives indices -2 to 4, so SizeX is 7.
	const TOptional<int32> MinIX = ToGridIndex(FMath::CeilToDouble(Bounds.Min.X * InvR));
	const TOptional<int32> MaxIX = ToGridIndex(FMath::FloorToDouble(Bounds.Max.X * InvR));
	const TOptional<int32> MinIY = ToGridIndex(FMath::CeilToDouble(Bounds.Min.Y * InvR));
	const TOptional<int32> MaxIY = ToGridIndex(FMath::FloorToDouble(Bounds.Max.Y * InvR));
	// A Resolution of zero makes InvR infinite and leaves the indices unset. A box that falls
	// between two grid lines is refused as well: 110 to 190 at Resolution 100 gives minimum 2 and
	// maximum 1.
	if (!MinIX || !MaxIX || !MinIY || !MaxIY || *MaxIX < *MinIX || *MaxIY < *MinIY)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid resolution: {0}"), FString::SanitizeFloat(Resolution));
		return {};
	}
	const int64 SizeX = int64(*MaxIX) - *MinIX + 1;
	const int64 SizeY = int64(*MaxIY) - *MinIY + 1;
	if (SizeX * SizeX + SizeY * SizeY >= 2147483647)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid cell size: overflow: {0}"), FString::SanitizeFloat(Resolution));
		return {};
	}
	// The sum of squares above still admits ~1e9 vertices: bound what the grid really takes.
	const int64 NumVertices = SizeX * SizeY;
	const int64 NumSamples = NumVertices * (bProjectSurfaceNormal ? 4 : 1);
	const uint64 Bytes = UPCGVoxelElevationIsolines::GetGridBytes(NumVertices, bProjectSurfaceNormal);
	// Sample and vertex counts have to fit the int32 indices used below, and the estimated bytes
	// have to stay within the console variable's fraction of the available physical memory.
	// Normals take four samples a vertex.
	if (NumSamples > MAX_int32 || NumVertices > MAX_int32 / 2 || double(Bytes) > double(PCGConsoleVariables::CVarSamplerMemoryThreshold.GetValueOnAnyThread()) * double(FPlatformMemory::GetStats().AvailablePhysical))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid cell size: a grid of {0} vertices does not fit in the available memory"), FString::Printf(TEXT("%lld"), NumVertices));
		return {};
	}
	const int32 Num = int32(NumVertices);

	FVoxelDoubleVector2DBuffer Positions;
	Positions.X.Allocate(Num);
	Positions.Y.Allocate(Num);
	for (int32 IX = *MinIX; IX <= *MaxIX; IX++)
	{
		for (int32 IY = *MinIY; IY <= *MaxIY; IY++)
		{
			// With SizeY 5, MinIX -2 and MinIY 0, vertex (-1, 3) gets index 1 * 5 + 3 = 8. The
			// normal lookup below repeats this formula with TX and TY, so both have to keep the
			// same order.
			const int32 Index = int32((int64(IX) - *MinIX) * SizeY + (int64(IY) - *MinIY));
			Positions.X.Edit(Index) = double(float(IX) * Resolution) + WorldOrigin.X;
			Positions.Y.Edit(Index) = double(float(IY) * Resolution) + WorldOrigin.Y;
		}
	}

	const FVoxelQuery Query(LOD, *Layers, *SurfaceTypeTable, *DependencyCollector);
	const FVoxelFloatBuffer Heights = Query.SampleHeightLayer(WeakLayer, Positions);
	if (FVoxelTaskContext::ShouldCancel())
	{
		return {};
	}

	FVoxelVectorBuffer Normals;
	if (bProjectSurfaceNormal)
	{
		const FVoxelDoubleVector2DBuffer Split = FVoxelGradientUtilities::SplitPositions2D_Double(Positions, Resolution);
		Normals = FVoxelGradientUtilities::CollapseNormal2D(Query.SampleHeightLayer(WeakLayer, Split), Num, Resolution);
	}
	// Gives the up vector when no normals were computed. A buffer whose size differs from the
	// grid's is read at entry 0 for every vertex, as are the heights below.
	const auto GetNormal = [&](const int64 Index)
	{
		const int32 At = Normals.X.Num() == Num ? int32(Index) : 0;
		return Normals.X.Num() == 0 ? FVector::UpVector : FVector(Normals.X[At], Normals.Y[At], Normals.Z[At]);
	};

	TArray<double> Values;
	Values.SetNumUninitialized(Num);
	for (int32 Index = 0; Index < Num; Index++)
	{
		Values[Index] = Heights[Heights.Num() == Num ? Index : 0];
	}

	// Points closer than half a cell are merged; with Resolution 100 the limit is 50, squared
	// 2500, which spares a square root for each comparison.
	const double MinDistSq = double(Resolution * Resolution) * 0.25;
	const float HalfR = Resolution / 2.f;
	TArray<FPCGVoxelIsoline> Results;
	int32 ElevationIndex = 0;
	// Steps as CountElevations does, with the end left out and the sum kept in double, so the
	// number of passes agrees with the limit checked in CreateOutput. ElevationIndex also advances
	// for elevations without lines.
	for (double E = ElevationStart; ElevationIndex == 0 ? ElevationEnd > ElevationStart : double(ElevationEnd) > E; E += double(ElevationIncrement), ElevationIndex++)
	{
		for (const PCGMarchingSquares::FIsoline& Line : PCGMarchingSquares::ExtractIsolines(Values, int32(SizeX), int32(SizeY), E, 1))
		{
			if (Line.Points.Num() < 2)
			{
				continue;
			}
			TArray<FTransform> Transforms;
			for (int32 PointIndex = 0; PointIndex < Line.Points.Num(); PointIndex++)
			{
				const double TX = Line.Points[PointIndex].X;
				const double TY = Line.Points[PointIndex].Y;
				FQuat Rotation = FQuat::Identity;
				if (bProjectSurfaceNormal)
				{
					// A and B are the vertices at either end of the grid edge the point lies on.
					// TX 3.25 and TY 7 give (3, 7) and (4, 7) with Alpha 0.25; where TX is whole,
					// the fraction of TY is used. On a vertex A equals B and no blend is needed.
					const int64 A = int64(FMath::FloorToDouble(TX)) * SizeY + int64(FMath::FloorToDouble(TY));
					const int64 B = int64(FMath::CeilToDouble(TX)) * SizeY + int64(FMath::CeilToDouble(TY));
					const FQuat RotationA = MakeRotation(GetNormal(A));
					if (A == B)
					{
						Rotation = RotationA;
					}
					else
					{
						double Alpha = TX - FMath::FloorToDouble(TX);
						if (FMath::Abs(Alpha) <= 1e-8)
						{
							Alpha = TY - FMath::FloorToDouble(TY);
						}
						Rotation = FQuat::Slerp(RotationA, MakeRotation(GetNormal(B)), Alpha);
					}
				}
				// Where the heights were sampled, in the procedural world.
				const FVector Position((*MinIX + TX) * R, (*MinIY + TY) * R, E);

				bool bMerged = false;
				// The last kept point may itself be an average: at Resolution 100, points at 0 and
				// 40 become 20, and one at 60 is then 40 away and moves it to 40.
				if (Transforms.Num() > 0 && FVector::DistSquared(Position, Transforms.Last().GetTranslation()) < MinDistSq)
				{
					Transforms.Last() = Average(Transforms.Last(), Rotation, Position, FVector::OneVector);
					bMerged = true;
				}
				bool bAppend = !bMerged;
				// The end of a closed line is also compared with its start, so that no crowded
				// pair is left at the seam. A last point that was merged above is already in the
				// array and has to be taken out again; otherwise it is simply not added. The count
				// ensures that first and last are different entries.
				if (Line.bClosed && PointIndex == Line.Points.Num() - 1 && Transforms.Num() > (bMerged ? 1 : 0))
				{
					FTransform& First = Transforms[0];
					const FVector Current = bMerged ? Transforms.Last().GetTranslation() : Position;
					if (FVector::DistSquared(First.GetTranslation(), Current) < MinDistSq)
					{
						if (bMerged)
						{
							const FTransform Last = Transforms.Pop();
							First = Average(First, Last.GetRotation(), Last.GetTranslation(), Last.GetScale3D());
						}
						else
						{
							First = Average(First, Rotation, Position, FVector::OneVector);
							bAppend = false;
						}
					}
				}
				if (bAppend)
				{
					Transforms.Add(FTransform(Rotation, Position, FVector::OneVector));
				}
			}
			if (Transforms.Num() < 2)
			{
				continue;
			}

			FPCGVoxelIsoline& Result = Results.AddDefaulted_GetRef();
			Result.Elevation = float(E);
			Result.bClosed = Line.bClosed;
			Result.ElevationIndex = ElevationIndex;
			for (int32 Index = 0; Index < Transforms.Num(); Index++)
			{
				const FTransform& Transform = Transforms[Index];
				if (bOutputAsSpline)
				{
					// Spline points stay at height zero because WriteResults puts the elevation
					// into the spline's own transform; setting it here too would count it twice.
					const FVector Flat(Transform.GetTranslation().X, Transform.GetTranslation().Y, 0.);
					Result.SplinePoints.Emplace(float(Index), Flat, FVector::ZeroVector, FVector::ZeroVector, Transform.GetRotation().Rotator(), Transform.GetScale3D(), bLinearSpline ? ESplinePointType::Linear : ESplinePointType::Curve);
				}
				else
				{
					FPCGPoint& Point = Result.Points.AddDefaulted_GetRef();
					Point.Transform = Transform;
					Point.BoundsMin = FVector(-HalfR, -HalfR, -0.5);
					Point.BoundsMax = FVector(HalfR, HalfR, 0.5);
				}
			}
		}
	}

	if (IsInGameThread())
	{
		WriteResults(Results);
		return {};
	}
	const FVoxelPromise Promise;
	const TSharedRef<const FPCGVoxelElevationIsolinesOutput> Self = StaticCastSharedRef<const FPCGVoxelElevationIsolinesOutput>(AsShared());
	Dized::AsyncTask(EVoxelTaskThread::GameThread, [Self, Promise, Results = MoveTemp(Results)]
	{
		Self->WriteResults(Results);
		Promise.Set();
	});
	return Promise.GetFuture();
}

// Adds one tagged data for each isoline, so an elevation with three separate lines yields three
// entries that share an index tag when tagging is on.
void FPCGVoxelElevationIsolinesOutput::WriteResults(const TArray<FPCGVoxelIsoline>& Results) const
{
	if (!Context || Results.Num() == 0)
	{
		return;
	}
	for (const FPCGVoxelIsoline& Result : Results)
	{
		FPCGTaggedData& Item = Context->OutputData.TaggedData.AddDefaulted_GetRef();
		Item.Pin = PCGPinConstants::DefaultOutputLabel;
		if (bAddTagOnOutputForSameElevation)
		{
			Item.Tags.Add(FString::Printf(TEXT("ElevationIdx_%d"), Result.ElevationIndex));
		}
		if (bOutputAsSpline)
		{
			UPCGSplineData* Spline = NewObject<UPCGSplineData>();
			Spline->Initialize(Result.SplinePoints, Result.bClosed, FTransform(FQuat::Identity, FVector(0., 0., Result.Elevation), FVector::OneVector), {});
			Item.Data = Spline;
			continue;
		}
		UPCGPointData* Data = NewObject<UPCGPointData>();
		Data->InitializeMetadata();
		TArray<FPCGPoint> Points = Result.Points;
		TArray<TTuple<PCGMetadataEntryKey, PCGMetadataEntryKey>> Entries;
		Entries.Reserve(Points.Num());
		for (FPCGPoint& Point : Points)
		{
			// The point gets its new key at once, while the pairs of new and previous key are
			// collected for a single call after the loop.
			const PCGMetadataEntryKey Key = Data->MutableMetadata()->AddEntryPlaceholder();
			Entries.Emplace(Key, Point.MetadataEntry);
			Point.MetadataEntry = Key;
		}
		Data->MutableMetadata()->AddDelayedEntries(Entries);
		Data->SetPoints(MoveTemp(Points));
		Item.Data = Data;
	}
}
