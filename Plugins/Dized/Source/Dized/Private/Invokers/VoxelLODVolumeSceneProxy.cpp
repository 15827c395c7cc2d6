/*
 * Draws the wire outline of a LOD volume component. The constructor copies the shape and drawing
 * settings, so the drawing code reads the proxy's own values and not the component's.
 * GetViewRelevance decides whether a view shows the outline, and GetDynamicMeshElements then draws
 * it in each visible view, at the transform rounded by RoundTransform.
 */
#include "Invokers/VoxelLODVolumeSceneProxy.h"

#include "Invokers/VoxelInvokerRounding.h"
#include "Invokers/VoxelLODVolumeComponent.h"
#include "SceneManagement.h"
#include "SceneView.h"

FVoxelLODVolumeSceneProxy::FVoxelLODVolumeSceneProxy(const UVoxelLODVolumeComponent& Component)
	: FPrimitiveSceneProxy(&Component)
	, bDrawOnlyIfSelected(Component.bDrawOnlyIfSelected)
	, Type(Component.Type)
	, SphereRadius(Component.SphereRadius)
	, BoxExtent(Component.BoxExtent)
	, ShapeColor(Component.ShapeColor)
	, LineThickness(Component.LineThickness)
	, PositionPrecision(Component.PositionPrecision)
	, RotationPrecision(Component.RotationPrecision)
{
}

SIZE_T FVoxelLODVolumeSceneProxy::GetTypeHash() const
{
	static size_t UniquePointer;
	// The address of a function-local static is unique in the process, so it tells this proxy type
	// from others without a hand-picked number.
	return reinterpret_cast<size_t>(&UniquePointer);
}

uint32 FVoxelLODVolumeSceneProxy::GetMemoryFootprint() const
{
	return uint32(sizeof(*this) + GetAllocatedSize());
}

FTransform FVoxelLODVolumeSceneProxy::RoundTransform(const FTransform& Transform, const float InPositionPrecision, const float InRotationPrecision)
{
	// A precision of 0 or not finite leaves the value as it is, as the invokers do.
	const FVoxelInvokerRounding RoundPosition(InPositionPrecision);
	const FVoxelInvokerRounding RoundRotation(InRotationPrecision);
	const FRotator Rotator = Transform.Rotator();
	const FRotator Rounded(RoundRotation(Rotator.Pitch), RoundRotation(Rotator.Yaw), RoundRotation(Rotator.Roll));
	// Only position and rotation are rounded; the scale passes through unchanged. Pitch, yaw and
	// roll are rounded separately, in degrees.
	return FTransform(Rounded, RoundPosition(Transform.GetTranslation()), Transform.GetScale3D());
}

void FVoxelLODVolumeSceneProxy::GetDynamicMeshElements(const TArray<const FSceneView*>& Views, const FSceneViewFamily& ViewFamily, const uint32 VisibilityMap, FMeshElementCollector& Collector) const
{
	const FTransform Transform = RoundTransform(FTransform(GetLocalToWorld()), PositionPrecision, RotationPrecision);
	const FLinearColor Color = GetSelectionColor(FLinearColor(ShapeColor), IsSelected(), IsHovered());
	// Drawn over the scene while selected, so the outline shows through the terrain it shapes.
	const uint8 DepthPriority = IsSelected() ? SDPG_Foreground : SDPG_World;
	for (int32 ViewIndex = 0; ViewIndex < Views.Num(); ViewIndex++)
	{
		// One bit per view: a map of 5, binary 101, draws views 0 and 2 and skips view 1.
		if (!(VisibilityMap & (1u << ViewIndex)))
		{
			continue;
		}
		FPrimitiveDrawInterface* PDI = Collector.GetPDI(ViewIndex);
		if (Type == EVoxelLODInvokerType::Sphere)
		{
			DrawWireSphere(PDI, Transform, Color, SphereRadius, NumSphereSides, DepthPriority, LineThickness);
		}
		else
		{
			// The axes already carry the scale, so BoxExtent is passed in local units; scaling it
			// as well would apply the scale twice.
			DrawOrientedWireBox(PDI, Transform.GetLocation(),
				Transform.GetScaledAxis(EAxis::X), Transform.GetScaledAxis(EAxis::Y), Transform.GetScaledAxis(EAxis::Z),
				BoxExtent, Color, DepthPriority, LineThickness);
		}
	}
}

FPrimitiveViewRelevance FVoxelLODVolumeSceneProxy::GetViewRelevance(const FSceneView* View) const
{
	FPrimitiveViewRelevance Result;
	Result.bDrawRelevance = IsShown(View) && (!bDrawOnlyIfSelected || IsSelected() || IsHovered());
	// The outline is built in GetDynamicMeshElements, which the renderer calls only for proxies
	// with dynamic relevance.
	Result.bDynamicRelevance = true;
	Result.bEditorPrimitiveRelevance = true;
	Result.bShadowRelevance = IsShadowCast(View);
	return Result;
}
