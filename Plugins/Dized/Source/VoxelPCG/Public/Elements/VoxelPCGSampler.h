#pragma once

#include "CoreMinimal.h"
#include "Elements/VoxelPCGDistanceGrid.h"
#include "Elements/VoxelPCGSettings.h"
#include "Layers/VoxelStackLayer.h"
#include "Math/VoxelBox.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Objects/VoxelObjectPtr.h"
#include "PCGPoint.h"
#include "Surface/VoxelSurfaceType.h"
#include "VoxelPCGSampler.generated.h"

class UVoxelMetadata;
class FVoxelLayers;
class FVoxelSurfaceTypeTable;

// A procedural node that makes points on the surface of one voxel layer inside a box: a square
// grid of cells over the box, one seeded draw per cell deciding whether it holds a point, then on
// a height layer the height under it and on a volume layer the zero surface of a dense distance
// grid. Every point's Z axis is the surface normal; surface-type weights and the chosen metadata
// become attributes named exactly like them.
//
//     UPCGVoxelSamplerSettings* Settings = NewObject<UPCGVoxelSamplerSettings>(Graph);
//     Settings->Layer = FVoxelStackLayer(Stack, HeightLayer);
//     Settings->CellSize = 100.f;
//     Settings->PointsPerSquaredMeter = 2.f;
//     Graph->AddNode(Settings);     // "Bounding Shape" optional: the actor's bounds otherwise
//
// The same seed, bounds and settings give the same points in the same order. Bad settings are
// reported ("Invalid cell size: {0}", "Ratio too small, skipping: {0}", "Tried to generate too
// many points: {0}") and leave "Out" with one empty point data; nothing is allocated first.
UCLASS()
class VOXELPCG_API UPCGVoxelSamplerSettings : public UVoxelPCGSettings
{
	GENERATED_BODY()

public:
	// With nothing on "Bounding Shape", the infinite box instead of the actor's bounds.
	UPROPERTY()
	bool bUnbounded = false;

	UPROPERTY()
	FVoxelStackLayer Layer;

	UPROPERTY()
	float PointsPerSquaredMeter = 0.1f;

	// A cell's side; also the half extent of every point's bounds.
	UPROPERTY()
	float CellSize = 100.f;

	// How far a point moves from its cell corner, in cells.
	UPROPERTY()
	float Looseness = 1.f;

	// Widens the distance below which a volume chunk is sampled densely.
	UPROPERTY()
	float Tolerance = 0.f;

	UPROPERTY()
	bool bApplyDensityToPoints = true;

	// Kept for old saves; nothing reads it.
	UPROPERTY()
	TArray<FName> MetadatasToQuery;

	UPROPERTY()
	TArray<TObjectPtr<UVoxelMetadata>> NewMetadatasToQuery;

	UPROPERTY()
	int32 LOD = 0;

	// Volume layers only: height layers always resolve smart surface types.
	UPROPERTY()
	bool bResolveSmartSurfaceTypes = true;

	bool UseSeed() const override
	{
		return true;
	}
	FString GetAdditionalTitleInformation() const override;
	TArray<FPCGPinProperties> InputPinProperties() const override;
	TArray<FPCGPinProperties> OutputPinProperties() const override;
	TSharedPtr<FVoxelPCGOutput> CreateOutput(FPCGContext& Context) const override;
};

// The cells of a sampling box and the chance of each to hold a point.
struct VOXELPCG_API FPCGVoxelSamplerCellGrid
{
	// Cell indices per axis, both ends included; Z unused on a height layer.
	FIntVector Min = FIntVector::ZeroValue;
	FIntVector Max = FIntVector::ZeroValue;
	// The sum of the squares of the cell counts of the axes used: what the memory check weighs.
	int64 NumCells = 0;
	float Ratio = 0.f;

	FIntVector Num() const
	{
		return Max - Min + FIntVector(1);
	}

	// The grid of Bounds, or unset after reporting why there is none.
	static TOptional<FPCGVoxelSamplerCellGrid> Make(const FVoxelBox& Bounds, float CellSize, float PointsPerSquaredMeter, bool bVolume);
	// Whether NumPoints points fit the share of the available physical memory that
	// "pcg.SamplerMemoryThreshold" allows ("pcg.CheckSamplerMemory" off: always); grids of other
	// nodes use it too. Any thread.
	static bool FitsInMemory(int64 NumPoints);

	// The cell hash of cell (X, Y) and the draws of a stream started at it.
	static uint32 HashCell(int32 Seed, int32 X, int32 Y);
	static float Draw(uint32& State);
};

class VOXELPCG_API FPCGVoxelSamplerOutput : public FVoxelPCGOutput
{
public:
	TSharedPtr<const FVoxelLayers> Layers;
	TSharedPtr<const FVoxelSurfaceTypeTable> SurfaceTypeTable;
	FVoxelBox Bounds;
	FVoxelWeakStackLayer Layer;
	int32 LOD = 0;
	bool bResolveSmartSurfaceTypes = true;
	float PointsPerSquaredMeter = 0.1f;
	float CellSize = 100.f;
	float Looseness = 1.f;
	float Tolerance = 0.f;
	bool bApplyDensityToPoints = true;
	FVoxelObjectPtr PointData;
	TArray<FVoxelMetadataRef> Metadatas;

	FVoxelFuture Run() const override;

	// Background task. No future when nothing is to be written or the write-back already ran.
	TOptional<FVoxelFuture> GenerateHeightPoints() const;
	TOptional<FVoxelFuture> GenerateVolumePoints() const;

	// The point of a surface normal: its Z axis is the normal.
	static FQuat MakeNormalRotation(const FVector& Normal);

	// What a generation gives the game thread: the points and, per point, their attribute values.
	struct FWriteBack
	{
		TSharedPtr<const FPCGVoxelSamplerOutput> Output;
		TSharedPtr<TArray<FPCGPoint>> Points;
		// Per surface type seen, in order of first sight, a weight per point (sized for the
		// candidates: only the first Points->Num() are used).
		TArray<TPair<FVoxelSurfaceType, TArray<float>>> SurfaceWeights;
		FVoxelPCGMetadataValues MetadataValues;
		// Height layers: per point, the candidate whose metadata values are its own.
		TArray<int32> AcceptedCandidates;
		// The metadata values are per candidate (height layers), else per point.
		bool bValuesPerCandidate = false;

		// Game thread: the points and attributes into the output's point data, if it still exists.
		void Apply();
	};

private:
	TOptional<FVoxelFuture> HandToGameThread(const TSharedRef<FWriteBack>& WriteBack) const;
};
