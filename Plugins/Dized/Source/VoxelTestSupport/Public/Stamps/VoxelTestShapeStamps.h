#pragma once

#include "CoreMinimal.h"
#include "Layers/VoxelLayer.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelVolumeStamp.h"

// Stamps of known shape for the tests and benchmarks of what samples layers: a tilted height plane
// and a volume sphere, each writing its exact value (it overrides what lies under it). Header-only:
// the programs that include it link Dized.
//
//     const TSharedRef<FVoxelTestPlaneStamp> Plane = FVoxelTestPlaneStamp::Make(HeightLayer, 100., 0.25, 2000.);
//     FVoxelStampManager::Get(*World).Register(Plane);
//     Plane->Offset = 1100.;     // before the next snapshot only: runtimes are read by workers

// h = Offset + Slope * x where |x| and |y| are at most Extent.
class FVoxelTestPlaneStamp : public FVoxelHeightStampRuntime
{
public:
	double Offset = 100.;
	double Slope = 0.25;
	double Extent = 2000.;

	explicit FVoxelTestPlaneStamp(const FVoxelHeightStamp& Stamp)
		: FVoxelHeightStampRuntime(Stamp)
	{
	}
	static TSharedRef<FVoxelTestPlaneStamp> Make(UVoxelHeightLayer* Layer, const double Offset, const double Slope, const double Extent)
	{
		FVoxelHeightStamp Stamp;
		Stamp.Layer = Layer;
		Stamp.BlendMode = EVoxelHeightBlendMode::Override;
		Stamp.LODRange = {0, 20};
		const TSharedRef<FVoxelTestPlaneStamp> Runtime = MakeShared<FVoxelTestPlaneStamp>(Stamp);
		Runtime->Offset = Offset;
		Runtime->Slope = Slope;
		Runtime->Extent = Extent;
		return Runtime;
	}

	double Height(const double X) const
	{
		return Offset + Slope * X;
	}
	FVoxelStampLocalBounds GetAllLocalBounds() const override
	{
		const double A = Height(-Extent);
		const double B = Height(Extent);
		return {FVoxelBox(FVector(-Extent, -Extent, FMath::Min(A, B)), FVector(Extent, Extent, FMath::Max(A, B)))};
	}
	void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform&) const override
	{
		for (int32 Y = Query.Indices.Min.Y; Y < Query.Indices.Max.Y; Y++)
		{
			for (int32 X = Query.Indices.Min.X; X < Query.Indices.Max.X; X++)
			{
				Query.Heights[X + Y * Query.Stride] = float(Height(Query.Start.X + Query.Step * X));
			}
		}
	}
	void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform&) const override
	{
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			Query.Heights[Query.GetOutputIndex(Index)] = float(Height(Query.Positions.X[Index]));
		}
	}
};

// |P - Center| - Radius, inside its bounding box widened by Margin.
class FVoxelTestSphereStamp : public FVoxelVolumeStampRuntime
{
public:
	FVector Center = FVector::ZeroVector;
	double Radius = 100.;
	double Margin = 0.;

	explicit FVoxelTestSphereStamp(const FVoxelVolumeStamp& Stamp)
		: FVoxelVolumeStampRuntime(Stamp)
	{
	}
	static TSharedRef<FVoxelTestSphereStamp> Make(UVoxelVolumeLayer* Layer, const FVector& Center, const double Radius, const double Margin)
	{
		FVoxelVolumeStamp Stamp;
		Stamp.Layer = Layer;
		Stamp.BlendMode = EVoxelVolumeBlendMode::Override;
		Stamp.LODRange = {0, 20};
		Stamp.BoundsExtensionMultiplier = 0;
		const TSharedRef<FVoxelTestSphereStamp> Runtime = MakeShared<FVoxelTestSphereStamp>(Stamp);
		Runtime->Center = Center;
		Runtime->Radius = Radius;
		Runtime->Margin = Margin;
		return Runtime;
	}

	FVoxelStampLocalBounds GetAllLocalBounds() const override
	{
		return {FVoxelBox(Center - (Radius + Margin), Center + (Radius + Margin))};
	}
	float Distance(const double X, const double Y, const double Z) const
	{
		return float(FVector::Distance(FVector(X, Y, Z), Center) - Radius);
	}
	void ApplyBulk(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform&) const override
	{
		for (int32 Z = Query.Indices.Min.Z; Z < Query.Indices.Max.Z; Z++)
		{
			for (int32 Y = Query.Indices.Min.Y; Y < Query.Indices.Max.Y; Y++)
			{
				for (int32 X = Query.Indices.Min.X; X < Query.Indices.Max.X; X++)
				{
					Query.Distances[X + Y * Query.StrideY + Z * Query.StrideZ] = Distance(
						Query.Start.X + Query.Step * X,
						Query.Start.Y + Query.Step * Y,
						Query.Start.Z + Query.Step * Z);
				}
			}
		}
	}
	void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform&) const override
	{
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			Query.Distances[Query.GetOutputIndex(Index)] = Distance(Query.Positions.X[Index], Query.Positions.Y[Index], Query.Positions.Z[Index]);
		}
	}
};
