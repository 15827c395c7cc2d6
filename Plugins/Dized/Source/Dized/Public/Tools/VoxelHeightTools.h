#pragma once

// The height tools, one per height modifier: each shows a brushed cylinder at the pointer and
// makes the modifier a driver applies to a height sculpt actor.
//
//     UVoxelFlattenHeightTool* Tool = NewObject<UVoxelFlattenHeightTool>();
//     Tool->World = World;
//     Tool->CreatePreview();
//     Tool->OnClickBegin();                      // a press: the next target freezes the height
//     Tool->HitLocation = Hit.ImpactPoint;
//     Tool->UpdateTarget();
//     const TSharedPtr<FVoxelHeightModifier> Modifier = Tool->MakeModifier(1.f);
//
// The sculpt and paint tools add, and remove while bAlternativeMode is set. A frozen flatten tool
// keeps its last target while the pointer ray does not meet the frozen height ahead. Game thread.

#include "CoreMinimal.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "Metadata/VoxelMetadataOverrides.h"
#include "Sculpt/Height/VoxelHeightModifier.h"
#include "Sculpt/VoxelToolBrush.h"
#include "Stamps/Graphs/VoxelSculptGraphWrappers.h"
#include "Surface/VoxelSurfaceTypePinTypes.h"
#include "Tools/VoxelTool.h"
#include "VoxelHeightTools.generated.h"

UCLASS()
class UVoxelFlattenHeightTool : public UVoxelHeightTool
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Radius = 1000.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Falloff = 0.1f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	EVoxelLevelToolType Type = EVoxelLevelToolType::Additive;

	// Work at the height where the press began until the next press.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bFreezeOnClick = true;

	// Take the target from NumRays rays around the hit rather than from the hit alone.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	bool bUseAverage = true;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVoxelToolBrushBase Brush;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config", AdvancedDisplay)
	int32 NumRays = 100;

	void CreatePreview() override;
	void UpdatePreview() override;
	void OnClickBegin() override;
	void OnClickEnd() override;
	bool UpdateTarget() override;
	TSharedPtr<FVoxelHeightModifier> MakeModifier(float StrengthScale) override;

	const FVector& GetTarget() const { return Target; }

private:
	float FrozenHeight = 0.f;
	bool bFrozen = false;
	FVector Target = FVector::ZeroVector;
};

// Raises the terrain, or lowers it while bAlternativeMode is set.
UCLASS()
class UVoxelSculptHeightTool : public UVoxelHeightTool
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
	TSharedPtr<FVoxelHeightModifier> MakeModifier(float StrengthScale) override;

};

UCLASS()
class UVoxelSmoothHeightTool : public UVoxelHeightTool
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
	TSharedPtr<FVoxelHeightModifier> MakeModifier(float StrengthScale) override;

};

UCLASS()
class UVoxelPaintHeightTool : public UVoxelHeightTool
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
	TSharedPtr<FVoxelHeightModifier> MakeModifier(float StrengthScale) override;

};

// Runs a height sculpt graph under the pointer; the graph's "Radius" sizes the edit and the
// preview. Makes nothing while the graph is missing or has no single height sculpt output.
UCLASS()
class UVoxelGraphHeightTool : public UVoxelHeightTool, public IVoxelParameterOverridesObjectOwner
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelHeightSculptGraph> Graph;

	UPROPERTY()
	FVoxelParameterOverrides ParameterOverrides;

	void CreatePreview() override;
	void UpdatePreview() override;
	TSharedPtr<FVoxelHeightModifier> MakeModifier(float StrengthScale) override;

	UVoxelGraph* GetGraph() const override;
	FVoxelParameterOverrides& GetParameterOverrides() override { return ParameterOverrides; }
	FProperty* GetParameterOverridesProperty() const override;


private:
	// The graph's "Radius" at the current hit; unset when no evaluator can be made.
	TOptional<float> EvaluateRadius();
};
