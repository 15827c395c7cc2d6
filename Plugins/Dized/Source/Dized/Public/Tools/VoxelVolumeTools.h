#pragma once

// The volume tools, one per volume modifier: each previews its edit at the pointer and makes the
// modifier a driver applies to a volume sculpt actor.
//
//     UVoxelSphereVolumeTool* Tool = NewObject<UVoxelSphereVolumeTool>();
//     Tool->World = World;
//     Tool->CreatePreview();
//     Tool->HitLocation = Hit.ImpactPoint;
//     Tool->UpdatePreview();                                       // a sphere of Radius at the hit
//     const TSharedPtr<FVoxelVolumeModifier> Modifier = Tool->MakeModifier(1.f);
//
// Sculpting tools add matter, and remove it while bAlternativeMode is set. The angle and flatten
// tools may freeze their plane at the first target update of a press, until the next press; a
// pointer ray that does not meet the frozen plane ahead keeps the last target. Game thread only.

#include "CoreMinimal.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "Metadata/VoxelMetadataOverrides.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/VoxelToolBrush.h"
#include "Stamps/Graphs/VoxelSculptGraphWrappers.h"
#include "Surface/VoxelSurfaceTypePinTypes.h"
#include "Tools/VoxelTool.h"
#include "VoxelVolumeTools.generated.h"

UCLASS()
class UVoxelSphereVolumeTool : public UVoxelVolumeTool
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Radius = 1000.f;

	// Relative to Radius.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Smoothness = 0.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVector Offset = FVector::ZeroVector;

	void CreatePreview() override;
	void UpdatePreview() override;
	TSharedPtr<FVoxelVolumeModifier> MakeModifier(float StrengthScale) override;

};

UCLASS()
class UVoxelCubeVolumeTool : public UVoxelVolumeTool
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVector Size = FVector(1000.f);

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FRotator Rotation = FRotator::ZeroRotator;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Roundness = 0.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Smoothness = 0.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVector Offset = FVector::ZeroVector;

	void CreatePreview() override;
	void UpdatePreview() override;
	TSharedPtr<FVoxelVolumeModifier> MakeModifier(float StrengthScale) override;

};

// Merges the terrain with the plane of the surface under the pointer (or a fixed one).
UCLASS()
class UVoxelAngleVolumeTool : public UVoxelVolumeTool
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Radius = 500.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	EVoxelSDFMergeMode MergeMode = EVoxelSDFMergeMode::Intersection;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Strength = 1.f;

	// Keep the plane of the press's first update until the next press.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bFreezeOnClick = false;

	// Take the plane from 100 rays around the hit rather than from the hit alone.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bUseAverage = true;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bUseFixedRotation = false;

	// Turns +Z into the plane's normal when bUseFixedRotation is set.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FRotator FixedRotation = FRotator::ZeroRotator;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVoxelToolBrushBase Brush;

	void CreatePreview() override;
	void UpdatePreview() override;
	void OnClickBegin() override;
	bool UpdateTarget() override;
	TSharedPtr<FVoxelVolumeModifier> MakeModifier(float StrengthScale) override;


private:
	bool bFrozen = false;
	FVector PlanePoint = FVector::ZeroVector;
	FVector PlaneNormal = FVector(0, 0, 1);
};

// Fills (Additive) or carves (Subtractive) a cylinder of Radius and Height to the surface's level.
UCLASS()
class UVoxelFlattenVolumeTool : public UVoxelVolumeTool
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Radius = 500.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Height = 1000.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Falloff = 0.1f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	EVoxelLevelToolType Type = EVoxelLevelToolType::Additive;

	// Keep the plane of the press's first update until the next press.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bFreezeOnClick = true;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bUseAverage = true;

	// Flatten along the surface's normal rather than along +Z.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bUseSlopeFlatten = false;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config", AdvancedDisplay)
	int32 NumRays = 100;

	void CreatePreview() override;
	void UpdatePreview() override;
	void OnClickBegin() override;
	void OnClickEnd() override;
	bool UpdateTarget() override;
	TSharedPtr<FVoxelVolumeModifier> MakeModifier(float StrengthScale) override;


private:
	FVector TargetLocation = FVector::ZeroVector;
	FVector TargetNormal = FVector(0, 0, 1);
	FVector FrozenNormal = FVector::ZeroVector;
	double FrozenPlaneW = 0.;
	bool bFrozen = false;

	// The averaged hit, with the flatten direction the settings give it.
	void ComputeTarget(FVector& OutLocation, FVector& OutNormal) const;
};

// Moves the surface out (adds matter), or in while bAlternativeMode is set.
UCLASS()
class UVoxelSurfaceVolumeTool : public UVoxelVolumeTool
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Radius = 500.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Strength = 0.5f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVoxelToolBrushBase Brush;

	void CreatePreview() override;
	void UpdatePreview() override;
	TSharedPtr<FVoxelVolumeModifier> MakeModifier(float StrengthScale) override;

};

UCLASS()
class UVoxelSmoothVolumeTool : public UVoxelVolumeTool
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Radius = 1000.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Strength = 1.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVoxelToolBrushBase Brush;

	void CreatePreview() override;
	void UpdatePreview() override;
	TSharedPtr<FVoxelVolumeModifier> MakeModifier(float StrengthScale) override;

};

UCLASS()
class UVoxelPaintVolumeTool : public UVoxelVolumeTool
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVoxelSurfaceTypePicker SurfaceTypeToPaint;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVoxelMetadataOverrides MetadatasToPaint;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Radius = 500.f;

	// Per application: alphas move by at most this much at full brush weight.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Strength = 0.05f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVoxelToolBrushBase Brush;

	void CreatePreview() override;
	void UpdatePreview() override;
	TSharedPtr<FVoxelVolumeModifier> MakeModifier(float StrengthScale) override;

};

// Runs a volume sculpt graph under the pointer, in a frame looking along the trace with its up
// as close to the hit normal as that allows; the graph's "Radius" sizes the edit and the preview.
// Makes nothing while the graph is missing or has no single volume sculpt output.
UCLASS()
class UVoxelGraphVolumeTool : public UVoxelVolumeTool, public IVoxelParameterOverridesObjectOwner
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelVolumeSculptGraph> Graph;

	UPROPERTY()
	FVoxelParameterOverrides ParameterOverrides;

	void CreatePreview() override;
	void UpdatePreview() override;
	TSharedPtr<FVoxelVolumeModifier> MakeModifier(float StrengthScale) override;

	UVoxelGraph* GetGraph() const override;
	FVoxelParameterOverrides& GetParameterOverrides() override { return ParameterOverrides; }
	FProperty* GetParameterOverridesProperty() const override;

	// The graph's frame at the current hit, in absolute world coordinates.
	FTransform GetGraphTransform() const;

private:
	// The graph's "Radius" at the current hit; unset when no evaluator can be made.
	TOptional<float> EvaluateRadius();
};
