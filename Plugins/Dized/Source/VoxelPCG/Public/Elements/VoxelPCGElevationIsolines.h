#pragma once

#include "CoreMinimal.h"
#include "Elements/VoxelPCGSettings.h"
#include "Layers/VoxelStackLayer.h"
#include "Math/VoxelBox.h"
#include "PCGPoint.h"
#include "Components/SplineComponent.h"
#include "VoxelPCGElevationIsolines.generated.h"

class FVoxelLayers;
class FVoxelSurfaceTypeTable;

// A node drawing the contour lines of a voxel height layer: the layer is sampled once on a grid of
// Resolution inside the bounds, and each elevation from ElevationStart (by ElevationIncrement,
// strictly below ElevationEnd) gives its lines, as one point data or one spline data each on "Out".
//
//     Settings->Layer = FVoxelStackHeightLayer(Stack, Height);
//     Settings->ElevationIncrement = 50.f;   // 0, 50, ..., 950
//     Settings->bOutputAsSpline = true;      // spline points at z 0, the data's transform at the elevation
//
// Lines are placed where the heights were sampled, in the procedural world. Settings that would not
// end or would not fit are refused before anything is sampled and reported: an increment of 1e-8
// or less (also negative), more than MaxElevations elevations, a grid whose buffers exceed the
// share "pcg.SamplerMemoryThreshold" of the available physical memory (checked whatever
// "pcg.CheckSamplerMemory" says: such a grid cannot be allocated). The sampling runs on one background task of the
// execution; the lines are written on the game thread, or dropped when the execution is gone.
UCLASS()
class VOXELPCG_API UPCGVoxelElevationIsolines : public UVoxelPCGSettings
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	FVoxelStackHeightLayer Layer;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings", AdvancedDisplay)
	int32 LOD = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	float ElevationStart = 0.f;

	// Elevations stay strictly below it.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	float ElevationEnd = 1000.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	float ElevationIncrement = 100.f;

	// Grid spacing in world units.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	float Resolution = 100.f;

	// Tags each output "ElevationIdx_<index of its elevation>".
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	bool bAddTagOnOutputForSameElevation = false;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	bool bProjectSurfaceNormal = false;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	bool bOutputAsSpline = false;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	bool bLinearSpline = false;

	static constexpr int64 MaxElevations = 10000;

	FString GetAdditionalTitleInformation() const override;
	TArray<FPCGPinProperties> InputPinProperties() const override;
	TArray<FPCGPinProperties> OutputPinProperties() const override;
	FString GetTrackingName() const override;
	TSharedPtr<FVoxelPCGOutput> CreateOutput(FPCGContext& Context) const override;

	// The number of elevations Start, Start + Increment, ... below End, counted as the loop steps.
	static int64 CountElevations(float Start, float End, float Increment);
	// What sampling a grid of NumVertices needs at most, in bytes.
	static uint64 GetGridBytes(int64 NumVertices, bool bProjectSurfaceNormal);
};

// One extracted line; Points or SplinePoints is filled, as the output asks.
struct FPCGVoxelIsoline
{
	TArray<FPCGPoint> Points;
	TArray<FSplinePoint> SplinePoints;
	float Elevation = 0.f;
	bool bClosed = false;
	int32 ElevationIndex = 0;
};

class VOXELPCG_API FPCGVoxelElevationIsolinesOutput : public FVoxelPCGOutput
{
public:
	TSharedPtr<FVoxelLayers> Layers;
	TSharedPtr<const FVoxelSurfaceTypeTable> SurfaceTypeTable;
	FVoxelBox Bounds;
	FVoxelWeakStackLayer WeakLayer;
	int32 LOD = 0;
	float ElevationStart = 0.f;
	float ElevationEnd = 0.f;
	float ElevationIncrement = 0.f;
	float Resolution = 0.f;
	bool bAddTagOnOutputForSameElevation = false;
	bool bProjectSurfaceNormal = false;
	bool bOutputAsSpline = false;
	bool bLinearSpline = false;

	FVoxelFuture Run() const override;

	// Samples and extracts on the calling thread; writes at once on the game thread, else through
	// a game-thread task whose completion the future carries (empty when nothing is to be written).
	FVoxelFuture ComputeIsolines() const;
	// Game thread: the lines into Context's output, in order, on "Out".
	void WriteResults(const TArray<FPCGVoxelIsoline>& Results) const;
};
