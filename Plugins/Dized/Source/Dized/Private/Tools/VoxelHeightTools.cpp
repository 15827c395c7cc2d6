/*
 * Turns the pointer's current hit into height modifiers and keeps a cylinder preview at the brush.
 * Each tool follows one pattern: CreatePreview spawns the mesh, UpdatePreview moves and scales it,
 * and MakeModifier packs the settings for one edit. Hits are relative to the current world origin,
 * so modifiers get the origin offset added. The flatten tool reads its position from Target, so
 * UpdateTarget must run before MakeModifier; the graph tool asks its graph for the radius.
 */
#include "Tools/VoxelHeightTools.h"
#include "Tools/VoxelGraphToolEvaluation.h"

#include "Components/StaticMeshComponent.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Engine/StaticMeshActor.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Sculpt/Height/VoxelHeightModifiers.h"
#include "Sculpt/VoxelSculptGraphNodes.h"
#include "UObject/UnrealType.h"

namespace
{
	const TCHAR* const CylinderMesh = TEXT("/Engine/BasicShapes/Cylinder.Cylinder");

	// The engine's cylinder is 100 units across; height previews reach far above and below.
	FVector GetHeightPreviewScale(const float Radius)
	{
		// Radius 500 gives a scale of 10, so the mesh is 1000 units across, twice the radius.
		return FVector(Radius / 50.f, Radius / 50.f, 1000.);
	}

	// Makes a position absolute by adding the world origin: X = 200 with the origin at 10000 gives
	// 10200. Z is dropped, as the height modifiers are centred in XY.
	FVector2D GetCenter(const FVector& Position, const FVector& Origin)
	{
		const FVector Absolute = Position + Origin;
		return FVector2D(Absolute.X, Absolute.Y);
	}
}

///////////////////////////////////////////////////////////////////////////////
// Flatten

void UVoxelFlattenHeightTool::CreatePreview()
{
	PreviewActor = CreateMeshPreview(CylinderMesh, PreviewMaterial);
}

void UVoxelFlattenHeightTool::UpdatePreview()
{
	UpdateBrushPreview(Brush, true, Radius, GetHeightPreviewScale(Radius));
}

void UVoxelFlattenHeightTool::OnClickBegin()
{
	// With bFreezeOnClick, the next UpdateTarget then records a fresh height instead of holding
	// the previous one.
	bFrozen = false;
}

void UVoxelFlattenHeightTool::OnClickEnd()
{
	bFrozen = false;
}

// Chooses the point MakeModifier flattens to: the hit or, with bUseAverage, the mean of the hits
// around it, then held at the frozen height if asked. When no averaging ray hits, the pointer's
// own hit stands.
bool UVoxelFlattenHeightTool::UpdateTarget()
{
	FVector Location = HitLocation;
	FVector Normal = HitNormal;
	if (bUseAverage)
	{
		// Centred on the current hit, as the volume tools do: the previous target lags a frame.
		AverageHits(GetWorld(), Location - Radius * TraceDirection, TraceDirection, EVoxelToolAverageShape::Disc, Radius, float(NumRays), 2.f * Radius, Location, Normal);
	}
	if (bFreezeOnClick)
	{
		if (bFrozen)
		{
			// Target is the fallback: IntersectRayPlane leaves Location untouched when it fails,
			// so the brush stays where it was. Otherwise XY follow the pointer's ray while Z stays
			// at the frozen height.
			Location = Target;
			FVoxelToolUtilities::IntersectRayPlane(RayOrigin, RayDirection, FVector(0, 0, 1), FrozenHeight, Location);
		}
		else
		{
			// The first update after a reset sets the level, from the averaged point if averaging
			// is on.
			FrozenHeight = float(Location.Z);
			bFrozen = true;
		}
	}
	Target = Location;
	return true;
}

TSharedPtr<FVoxelHeightModifier> UVoxelFlattenHeightTool::MakeModifier(float StrengthScale)
{
	// Z is kept here, unlike in GetCenter, because it becomes the target height and the origin can
	// be shifted in Z as well.
	const FVector Absolute = Target + GetWorldOriginOffset();
	const TSharedRef<FVoxelFlattenHeightModifier> Modifier = MakeShared<FVoxelFlattenHeightModifier>();
	Modifier->Center = FVector2D(Absolute.X, Absolute.Y);
	Modifier->TargetHeight = float(Absolute.Z);
	Modifier->Radius = Radius;
	Modifier->Falloff = Falloff;
	Modifier->Type = Type;
	Modifier->Brush = MakeToolBrush(Brush, HitNormal, StrokeDirection);
	return Modifier;
}

///////////////////////////////////////////////////////////////////////////////
// Sculpt, smooth, paint

void UVoxelSculptHeightTool::CreatePreview()
{
	PreviewActor = CreateMeshPreview(CylinderMesh, PreviewMaterial);
}

void UVoxelSculptHeightTool::UpdatePreview()
{
	UpdateBrushPreview(Brush, true, Radius, GetHeightPreviewScale(Radius));
}

TSharedPtr<FVoxelHeightModifier> UVoxelSculptHeightTool::MakeModifier(const float StrengthScale)
{
	const TSharedRef<FVoxelSculptHeightModifier> Modifier = MakeShared<FVoxelSculptHeightModifier>();
	Modifier->Center = GetCenter(HitLocation, GetWorldOriginOffset());
	Modifier->Radius = Radius;
	// The two factors multiply: a scale of 0.5 on a Strength of 0.8 gives 0.4.
	Modifier->Strength = StrengthScale * Strength;
	Modifier->Mode = GetSculptMode();
	Modifier->Brush = MakeToolBrush(Brush, HitNormal, StrokeDirection);
	return Modifier;
}

void UVoxelSmoothHeightTool::CreatePreview()
{
	PreviewActor = CreateMeshPreview(CylinderMesh, PreviewMaterial);
}

void UVoxelSmoothHeightTool::UpdatePreview()
{
	UpdateBrushPreview(Brush, true, Radius, GetHeightPreviewScale(Radius));
}

TSharedPtr<FVoxelHeightModifier> UVoxelSmoothHeightTool::MakeModifier(const float StrengthScale)
{
	const TSharedRef<FVoxelSmoothHeightModifier> Modifier = MakeShared<FVoxelSmoothHeightModifier>();
	Modifier->Center = GetCenter(HitLocation, GetWorldOriginOffset());
	Modifier->Radius = Radius;
	Modifier->Strength = StrengthScale * Strength;
	Modifier->Brush = MakeToolBrush(Brush, HitNormal, StrokeDirection);
	return Modifier;
}

void UVoxelPaintHeightTool::CreatePreview()
{
	PreviewActor = CreateMeshPreview(CylinderMesh, PreviewMaterial);
}

void UVoxelPaintHeightTool::UpdatePreview()
{
	UpdateBrushPreview(Brush, true, Radius, GetHeightPreviewScale(Radius));
}

TSharedPtr<FVoxelHeightModifier> UVoxelPaintHeightTool::MakeModifier(const float StrengthScale)
{
	const TSharedRef<FVoxelPaintHeightModifier> Modifier = MakeShared<FVoxelPaintHeightModifier>();
	Modifier->Center = GetCenter(HitLocation, GetWorldOriginOffset());
	Modifier->SurfaceTypeToPaint = SurfaceTypeToPaint.SurfaceType;
	Modifier->MetadatasToPaint = MetadatasToPaint;
	Modifier->Radius = Radius;
	Modifier->Strength = StrengthScale * Strength;
	Modifier->Mode = GetSculptMode();
	Modifier->Brush = MakeToolBrush(Brush, HitNormal, StrokeDirection);
	return Modifier;
}

///////////////////////////////////////////////////////////////////////////////
// Graph

UVoxelGraph* UVoxelGraphHeightTool::GetGraph() const
{
	return Graph;
}

FProperty* UVoxelGraphHeightTool::GetParameterOverridesProperty() const
{
	return VoxelGraphTool::GetParameterOverridesProperty<UVoxelGraphHeightTool>();
}

TOptional<float> UVoxelGraphHeightTool::EvaluateRadius()
{
	const FVector Absolute = HitLocation + GetWorldOriginOffset();
	// Evaluated at the same absolute XY that MakeModifier uses as centre. With Z at 0, the height
	// of the hit does not enter the transform.
	return VoxelGraphTool::EvaluateRadius<FVoxelOutputNode_OutputSculptHeight>(*this, FTransform(FVector(Absolute.X, Absolute.Y, 0.)));
}

void UVoxelGraphHeightTool::CreatePreview()
{
	// A null override leaves slot 0 on the mesh's own material until UpdateBrushPreview sets one.
	PreviewActor = CreateMeshPreview(CylinderMesh, nullptr);
}

void UVoxelGraphHeightTool::UpdatePreview()
{
	const TOptional<float> Radius = EvaluateRadius();
	// Without a usable radius the preview keeps its last place and scale; a non-finite one would
	// go straight into the actor's scale.
	if (!Radius || !FMath::IsFinite(*Radius))
	{
		return;
	}
	UpdateBrushPreview(FVoxelToolBrushBase(), true, *Radius, GetHeightPreviewScale(*Radius));
}

TSharedPtr<FVoxelHeightModifier> UVoxelGraphHeightTool::MakeModifier(float StrengthScale)
{
	const TOptional<float> Radius = EvaluateRadius();
	// A set radius implies a graph, so Graph needs no check of its own below.
	if (!Radius)
	{
		return nullptr;
	}
	const TSharedRef<FVoxelGraphHeightModifier> Modifier = MakeShared<FVoxelGraphHeightModifier>();
	Modifier->Center = GetCenter(HitLocation, GetWorldOriginOffset());
	Modifier->Radius = *Radius;
	Modifier->Graph.Graph = Graph;
	Modifier->Graph.ParameterOverrides = ParameterOverrides;
	return Modifier;
}
