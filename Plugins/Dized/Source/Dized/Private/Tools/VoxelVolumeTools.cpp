/*
 * Implements the volume sculpting tools: each one shows a preview mesh at the pointer and turns
 * its settings and the current hit into a new modifier. CreatePreview makes the actor,
 * UpdatePreview places it, and MakeModifier adds GetWorldOriginOffset to the positions it hands
 * over, while the previews stay in unshifted coordinates. The angle and flatten tools also work
 * out a plane in UpdateTarget and store it for MakeModifier, so the target has to be updated
 * first. With bFreezeOnClick that plane is captured once per click, and OnClickBegin clears the
 * flag so the next click can capture another.
 */
#include "Tools/VoxelVolumeTools.h"
#include "Tools/VoxelGraphToolEvaluation.h"

#include "Components/StaticMeshComponent.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Engine/StaticMeshActor.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "Math/RotationMatrix.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Sculpt/Volume/VoxelVolumeGraphModifier.h"
#include "Sculpt/Volume/VoxelVolumeModifiers.h"
#include "Sculpt/VoxelSculptGraphNodes.h"
#include "UObject/UnrealType.h"

namespace
{
	const TCHAR* const SphereMesh = TEXT("/Engine/BasicShapes/Sphere.Sphere");
	const TCHAR* const CubeMesh = TEXT("/Engine/BasicShapes/Cube.Cube");
	const TCHAR* const CylinderMesh = TEXT("/Engine/BasicShapes/Cylinder.Cylinder");

	const FName CubeSizeName = "Size";
	const FName CubeRoundnessName = "Roundness";
	const FName FlattenRadiusName = "Radius";
	const FName FlattenHeightName = "Height";
	const FName FlattenFalloffName = "Falloff";
	const FName SphereRadiusName = "Radius";

	// The averaging disc of the angle tool; the flatten tool's is NumRays.
	constexpr float AngleToolRays = 100.f;

	// A dynamic instance of one of the tool materials, or null when the content is missing.
	UMaterialInstanceDynamic* MakeToolMaterial(const TCHAR* Path)
	{
		return UMaterialInstanceDynamic::Create(LoadObject<UMaterialInterface>(nullptr, Path), nullptr);
	}

	// The rotation that stands the flatten cylinder on Normal, as its modifier builds it.
	FQuat GetFlattenRotation(const FVector& Normal)
	{
		// A temporary runtime gets the normal alone, so the preview's tilt comes from the same
		// code as the edit's and cannot drift from it.
		FVoxelFlattenVolumeModifierRuntime Runtime;
		Runtime.Normal = Normal;
		return Runtime.GetRotation();
	}
}

///////////////////////////////////////////////////////////////////////////////
// Sphere

void UVoxelSphereVolumeTool::CreatePreview()
{
	PreviewMaterial = MakeToolMaterial(TEXT("/Dized/Tools/M_ToolSphere.M_ToolSphere"));
	if (PreviewMaterial)
	{
		PreviewMaterial->SetScalarParameterValue(SphereRadiusName, Radius);
	}
	PreviewActor = CreateMeshPreview(SphereMesh, PreviewMaterial);
}

void UVoxelSphereVolumeTool::UpdatePreview()
{
	if (!PreviewActor)
	{
		return;
	}
	// The actor is moved without sweeping. With Radius 200 the scale below is 4, which makes the
	// mesh 400 units across, so its radius matches the modifier's.
	PreviewActor->SetActorLocation(HitLocation + Offset, false, nullptr, ETeleportType::None);
	// The engine's sphere is 100 units across.
	PreviewActor->SetActorScale3D(FVector(Radius / 50.f));
}

// StrengthScale has no effect on this shape: Radius and Smoothness describe it, and GetSculptMode
// decides how it is applied.
TSharedPtr<FVoxelVolumeModifier> UVoxelSphereVolumeTool::MakeModifier(float StrengthScale)
{
	const TSharedRef<FVoxelSphereVolumeModifier> Modifier = MakeShared<FVoxelSphereVolumeModifier>();
	Modifier->Center = HitLocation + Offset + GetWorldOriginOffset();
	Modifier->Radius = Radius;
	Modifier->Smoothness = Smoothness;
	Modifier->Mode = GetSculptMode();
	return Modifier;
}

///////////////////////////////////////////////////////////////////////////////
// Cube

void UVoxelCubeVolumeTool::CreatePreview()
{
	PreviewMaterial = MakeToolMaterial(TEXT("/Dized/Tools/M_ToolCube.M_ToolCube"));
	if (PreviewMaterial)
	{
		// The three side lengths travel as the red, green and blue of one vector parameter,
		// narrowed to float.
		PreviewMaterial->SetVectorParameterValue(CubeSizeName, FLinearColor(float(Size.X), float(Size.Y), float(Size.Z)));
		PreviewMaterial->SetScalarParameterValue(CubeRoundnessName, Roundness);
	}
	PreviewActor = CreateMeshPreview(CubeMesh, PreviewMaterial);
}

// Size holds full side lengths, not half extents: (200, 100, 50) scales the mesh by (2, 1, 0.5).
// The transform scales before it rotates, so the box keeps its proportions along its own axes.
void UVoxelCubeVolumeTool::UpdatePreview()
{
	if (!PreviewActor)
	{
		return;
	}
	// The engine's cube is 100 units on a side.
	PreviewActor->SetActorTransform(FTransform(Rotation.Quaternion(), HitLocation + Offset, Size * 0.01));
}

TSharedPtr<FVoxelVolumeModifier> UVoxelCubeVolumeTool::MakeModifier(float StrengthScale)
{
	const TSharedRef<FVoxelCubeVolumeModifier> Modifier = MakeShared<FVoxelCubeVolumeModifier>();
	Modifier->Center = HitLocation + Offset + GetWorldOriginOffset();
	Modifier->Size = Size;
	Modifier->Rotation = Rotation;
	Modifier->Roundness = Roundness;
	Modifier->Smoothness = Smoothness;
	Modifier->Mode = GetSculptMode();
	return Modifier;
}

///////////////////////////////////////////////////////////////////////////////
// Angle

void UVoxelAngleVolumeTool::CreatePreview()
{
	PreviewActor = CreateMeshPreview(SphereMesh, PreviewMaterial);
}

void UVoxelAngleVolumeTool::UpdatePreview()
{
	// Radius goes in twice, as the brush radius and as the mesh scale; 50 is the radius of the
	// unscaled engine sphere.
	UpdateBrushPreview(Brush, false, Radius, FVector(Radius / 50.f));
}

void UVoxelAngleVolumeTool::OnClickBegin()
{
	bFrozen = false;
}

// Works out the plane for MakeModifier and returns whether it did so. With bFreezeOnClick the
// first call after OnClickBegin stores the plane and sets bFrozen; later calls return false before
// touching it, so the whole stroke works towards one plane. Without it the plane follows each new
// hit.
bool UVoxelAngleVolumeTool::UpdateTarget()
{
	if (bFreezeOnClick && bFrozen)
	{
		return false;
	}
	// The single hit is the starting value. Averaging takes both members as outputs, and a fixed
	// rotation then replaces the normal only, so the averaged point still sets the plane's
	// position.
	PlanePoint = HitLocation;
	PlaneNormal = HitNormal;
	if (bUseAverage)
	{
		// The start is pulled back by Radius against the trace: with Radius 100 it lies 100 units
		// before the hit, and the distance passed further on is 200. The start is computed into a
		// temporary before the call, so PlanePoint can also be an output.
		AverageHits(GetWorld(), PlanePoint - Radius * TraceDirection, TraceDirection, EVoxelToolAverageShape::Disc, Radius, AngleToolRays, 2.f * Radius, PlanePoint, PlaneNormal);
	}
	if (bUseFixedRotation)
	{
		// The fixed plane's normal is world up turned by FixedRotation, so a zero rotation gives a
		// horizontal plane.
		PlaneNormal = FVoxelToolBrushUtilities::SafeNormal(FixedRotation.RotateVector(FVector(0, 0, 1)));
	}
	if (bFreezeOnClick)
	{
		bFrozen = true;
	}
	return true;
}

TSharedPtr<FVoxelVolumeModifier> UVoxelAngleVolumeTool::MakeModifier(const float StrengthScale)
{
	const FVector Origin = GetWorldOriginOffset();
	// The plane's W below is a true distance only for a normal of unit length, so it is normalized
	// again here.
	const FVector Normal = FVoxelToolBrushUtilities::SafeNormal(PlaneNormal);

	const TSharedRef<FVoxelAngleVolumeModifier> Modifier = MakeShared<FVoxelAngleVolumeModifier>();
	// The centre follows the current hit even while the plane is held, so a stroke moves over the
	// surface but keeps cutting to the same plane.
	Modifier->Center = HitLocation + Origin;
	Modifier->Radius = Radius;
	Modifier->Strength = StrengthScale * Strength;
	// W is taken from the shifted point because Center is shifted too. With normal (0, 0, 1), a
	// point at Z 50 and an origin offset of Z 1000, W is 1050.
	Modifier->Plane = FPlane(Normal, FVector::DotProduct(Normal, PlanePoint + Origin));
	Modifier->MergeMode = MergeMode;
	Modifier->Brush = MakeToolBrush(Brush, HitNormal, StrokeDirection);
	return Modifier;
}

///////////////////////////////////////////////////////////////////////////////
// Flatten

void UVoxelFlattenVolumeTool::CreatePreview()
{
	PreviewMaterial = MakeToolMaterial(TEXT("/Dized/Tools/M_ToolFlatten.M_ToolFlatten"));
	if (PreviewMaterial)
	{
		PreviewMaterial->SetScalarParameterValue(FlattenRadiusName, Radius);
		PreviewMaterial->SetScalarParameterValue(FlattenHeightName, Height);
		PreviewMaterial->SetScalarParameterValue(FlattenFalloffName, Falloff);
	}
	PreviewActor = CreateMeshPreview(CylinderMesh, PreviewMaterial);
}

// Finds the target from the current hit without storing it, so UpdatePreview can call it between
// strokes and UpdateTarget can decide what to keep. With slope flattening off the normal is world
// up, yet the location still comes from the average when that is enabled.
void UVoxelFlattenVolumeTool::ComputeTarget(FVector& OutLocation, FVector& OutNormal) const
{
	OutLocation = HitLocation;
	OutNormal = HitNormal;
	if (bUseAverage)
	{
		AverageHits(GetWorld(), OutLocation - Radius * TraceDirection, TraceDirection, EVoxelToolAverageShape::Disc, Radius, float(NumRays), 2.f * Radius, OutLocation, OutNormal);
	}
	if (!bUseSlopeFlatten)
	{
		OutNormal = FVector(0, 0, 1);
	}
}

void UVoxelFlattenVolumeTool::UpdatePreview()
{
	if (!PreviewActor)
	{
		return;
	}
	FVector Location;
	FVector Normal;
	ComputeTarget(Location, Normal);
	// Once frozen, the freshly computed target is dropped, since the surface under the pointer may
	// already have been changed by the stroke.
	if (bFreezeOnClick && bFrozen)
	{
		// The preview shows the plane the modifiers use: where the pointer meets it, turned to it.
		Location = TargetLocation;
		FVoxelToolUtilities::IntersectRayPlane(RayOrigin, RayDirection, FrozenNormal, FrozenPlaneW, Location);
		Normal = FrozenNormal;
	}
	const FQuat Rotation = bUseSlopeFlatten ? GetFlattenRotation(Normal) : FQuat::Identity;
	// The engine's cylinder is 100 units wide and tall. Height 50 gives a Z scale of 1, so Height
	// is drawn as the extent to each side of the plane, 100 units in all.
	PreviewActor->SetActorTransform(FTransform(Rotation, Location, FVector(Radius / 50.f, Radius / 50.f, Height / 50.f)));
}

void UVoxelFlattenVolumeTool::OnClickBegin()
{
	bFrozen = false;
}

void UVoxelFlattenVolumeTool::OnClickEnd()
{
	// UpdatePreview reads this flag too; clearing it at release lets the preview follow the
	// surface again before the next click.
	bFrozen = false;
}

// Unlike the angle tool, this returns true even while frozen, because the target keeps sliding
// along the held plane and each position needs its own edit. The first call after a click stores
// the plane; later ones intersect the pointer ray with it.
bool UVoxelFlattenVolumeTool::UpdateTarget()
{
	// Saved first because ComputeTarget overwrites TargetLocation.
	const FVector LastTarget = TargetLocation;
	ComputeTarget(TargetLocation, TargetNormal);
	if (!bFreezeOnClick)
	{
		return true;
	}
	if (bFrozen)
	{
		// The last target is put back before the intersection, so if the call leaves its output
		// alone the tool stays where it was instead of jumping to the new hit.
		TargetLocation = LastTarget;
		FVoxelToolUtilities::IntersectRayPlane(RayOrigin, RayDirection, FrozenNormal, FrozenPlaneW, TargetLocation);
		TargetNormal = FrozenNormal;
	}
	else
	{
		FrozenNormal = TargetNormal;
		// Together with the normal this defines the held plane: for normal (0, 0, 1) and a target
		// at Z 120 it is 120, and a point lies on the plane when its dot product with the normal
		// is 120.
		FrozenPlaneW = FVector::DotProduct(TargetLocation, TargetNormal);
		bFrozen = true;
	}
	return true;
}

TSharedPtr<FVoxelVolumeModifier> UVoxelFlattenVolumeTool::MakeModifier(float StrengthScale)
{
	const TSharedRef<FVoxelFlattenVolumeModifier> Modifier = MakeShared<FVoxelFlattenVolumeModifier>();
	// Centre and normal come from the stored target rather than the raw hit, which is how
	// averaging and freezing reach the edit.
	Modifier->Center = TargetLocation + GetWorldOriginOffset();
	Modifier->Normal = TargetNormal;
	Modifier->Radius = Radius;
	Modifier->Height = Height;
	Modifier->Falloff = Falloff;
	Modifier->Type = Type;
	return Modifier;
}

///////////////////////////////////////////////////////////////////////////////
// Surface, smooth, paint

void UVoxelSurfaceVolumeTool::CreatePreview()
{
	PreviewActor = CreateMeshPreview(SphereMesh, PreviewMaterial);
}

void UVoxelSurfaceVolumeTool::UpdatePreview()
{
	UpdateBrushPreview(Brush, false, Radius, FVector(Radius / 50.f));
}

TSharedPtr<FVoxelVolumeModifier> UVoxelSurfaceVolumeTool::MakeModifier(const float StrengthScale)
{
	// Like the other sculpting tools: matter grows normally and shrinks in alternative mode.
	const TSharedRef<FVoxelSurfaceVolumeModifier> Modifier = MakeShared<FVoxelSurfaceVolumeModifier>();
	Modifier->Center = HitLocation + GetWorldOriginOffset();
	Modifier->Radius = Radius;
	Modifier->Strength = StrengthScale * Strength;
	Modifier->Mode = GetSculptMode();
	Modifier->Brush = MakeToolBrush(Brush, HitNormal, StrokeDirection);
	return Modifier;
}

void UVoxelSmoothVolumeTool::CreatePreview()
{
	PreviewActor = CreateMeshPreview(SphereMesh, PreviewMaterial);
}

void UVoxelSmoothVolumeTool::UpdatePreview()
{
	UpdateBrushPreview(Brush, false, Radius, FVector(Radius / 50.f));
}

// GetSculptMode is not consulted, so smoothing acts the same in normal and alternative mode.
TSharedPtr<FVoxelVolumeModifier> UVoxelSmoothVolumeTool::MakeModifier(const float StrengthScale)
{
	const TSharedRef<FVoxelSmoothVolumeModifier> Modifier = MakeShared<FVoxelSmoothVolumeModifier>();
	Modifier->Center = HitLocation + GetWorldOriginOffset();
	Modifier->Radius = Radius;
	Modifier->Strength = StrengthScale * Strength;
	Modifier->Brush = MakeToolBrush(Brush, HitNormal, StrokeDirection);
	return Modifier;
}

void UVoxelPaintVolumeTool::CreatePreview()
{
	PreviewActor = CreateMeshPreview(SphereMesh, PreviewMaterial);
}

void UVoxelPaintVolumeTool::UpdatePreview()
{
	UpdateBrushPreview(Brush, false, Radius, FVector(Radius / 50.f));
}

// One modifier carries the surface type and the metadata values together, and the sculpt mode is
// handed on as it is for the surface tool.
TSharedPtr<FVoxelVolumeModifier> UVoxelPaintVolumeTool::MakeModifier(const float StrengthScale)
{
	const TSharedRef<FVoxelPaintVolumeModifier> Modifier = MakeShared<FVoxelPaintVolumeModifier>();
	Modifier->Center = HitLocation + GetWorldOriginOffset();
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

UVoxelGraph* UVoxelGraphVolumeTool::GetGraph() const
{
	return Graph;
}

FProperty* UVoxelGraphVolumeTool::GetParameterOverridesProperty() const
{
	return VoxelGraphTool::GetParameterOverridesProperty<UVoxelGraphVolumeTool>();
}

// Places the graph at the hit with its X axis along the trace and its Z axis as close to the hit
// normal as a right angle to X allows.
FTransform UVoxelGraphVolumeTool::GetGraphTransform() const
{
	const FVector AxisX = FVoxelToolBrushUtilities::SafeNormal(TraceDirection);
	FVector Up = HitNormal;
	// The squared length is the squared sine of the angle between the two directions, so this
	// catches angles below about 0.0001 radians. A trace straight down onto flat ground has AxisX
	// (0, 0, -1); world up is parallel to it as well, so (1, 0, 0) is chosen.
	if (FVector::CrossProduct(AxisX, FVoxelToolBrushUtilities::SafeNormal(Up)).SizeSquared() < 1e-8)
	{
		// Looking along the normal: any up across the trace will do, the same every time.
		Up = FMath::Abs(AxisX.Z) < 0.9999 ? FVector(0, 0, 1) : FVector(1, 0, 0);
	}
	// A zero trace leaves a zero axis, which converts to the identity rotation.
	const FQuat Rotation(FRotationMatrix::MakeFromXZ(AxisX, Up));
	return FTransform(Rotation, HitLocation + GetWorldOriginOffset());
}

// The radius comes from running the graph at the current transform, so it can change from hit to
// hit and is asked for again by both the preview and the modifier.
TOptional<float> UVoxelGraphVolumeTool::EvaluateRadius()
{
	return VoxelGraphTool::EvaluateRadius<FVoxelOutputNode_OutputSculptDistance>(*this, GetGraphTransform());
}

void UVoxelGraphVolumeTool::CreatePreview()
{
	PreviewActor = CreateMeshPreview(SphereMesh, PreviewMaterial);
}

void UVoxelGraphVolumeTool::UpdatePreview()
{
	const TOptional<float> Radius = EvaluateRadius();
	// A NaN or infinite radius must not reach the actor's scale; the preview then stays as it was.
	if (!Radius || !FMath::IsFinite(*Radius))
	{
		return;
	}
	UpdateBrushPreview(FVoxelToolBrushBase(), false, *Radius, FVector(*Radius / 50.f));
}

TSharedPtr<FVoxelVolumeModifier> UVoxelGraphVolumeTool::MakeModifier(float StrengthScale)
{
	const TOptional<float> Radius = EvaluateRadius();
	if (!Radius)
	{
		// Without a radius there are no bounds for the edit, so callers must expect null here.
		return nullptr;
	}
	const TSharedRef<FVoxelGraphVolumeModifier> Modifier = MakeShared<FVoxelGraphVolumeModifier>();
	// The transform already contains the world origin offset; adding it again would shift the edit
	// twice.
	Modifier->Transform = GetGraphTransform();
	Modifier->Radius = *Radius;
	Modifier->Graph.Graph = Graph;
	Modifier->Graph.ParameterOverrides = ParameterOverrides;
	return Modifier;
}
