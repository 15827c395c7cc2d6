#pragma once

#include "CoreMinimal.h"
#include "Materials/MaterialRenderProxy.h"
#include "PrimitiveSceneProxy.h"

#include <memory>
#include <vector>

// Where a proxy's dynamic lines go: each line is recorded as drawn, for the stand-in renderer
// and tests to read back. Render thread.
//
// 	FPrimitiveDrawInterface* PDI = Collector.GetPDI(ViewIndex);
// 	DrawWireSphere(PDI, Transform, Color, Radius, 16, SDPG_World);
class FPrimitiveDrawInterface
{
public:
	struct FLine
	{
		FVector Start;
		FVector End;
		FLinearColor Color;
		uint8 DepthPriorityGroup = SDPG_World;
		float Thickness = 0.f;
	};
	TArray<FLine> Lines;

	void DrawLine(const FVector& Start, const FVector& End, const FLinearColor& Color, uint8 DepthPriorityGroup, float Thickness = 0.f, float DepthBias = 0.f, bool bScreenSpace = false)
	{
		Lines.Add({Start, End, Color, DepthPriorityGroup, Thickness});
	}
};

// Three great circles of NumSides segments each, in the transform's XY, XZ and YZ planes (its
// scaled axes), around its origin.
void DrawWireSphere(FPrimitiveDrawInterface* PDI, const FTransform& Transform, const FLinearColor& Color, double Radius, int32 NumSides, uint8 DepthPriority, float Thickness = 0.f, float DepthBias = 0.f, bool bScreenSpace = false);
// The twelve edges of the box Base ± X × Extent.X ± Y × Extent.Y ± Z × Extent.Z.
void DrawOrientedWireBox(FPrimitiveDrawInterface* PDI, const FVector& Base, const FVector& X, const FVector& Y, const FVector& Z, FVector Extent, const FLinearColor& Color, uint8 DepthPriority, float Thickness = 0.f, float DepthBias = 0.f, bool bScreenSpace = false);
// The colour a primitive's debug drawing takes: the selection colour while selected, brightened
// while hovered, else the base colour.
FLinearColor GetSelectionColor(const FLinearColor& BaseColor, bool bSelected, bool bHovered, bool bUseOverlayIntensity = true);

// Gathers what scene proxies draw for one frame's views. Resources made for that frame alone (material
// proxies) are registered with it and live as long as it does. Render thread.
class FMeshElementCollector
{
public:
	// Takes the proxy over; it is deleted with the collector.
	void RegisterOneFrameMaterialProxy(FMaterialRenderProxy* Proxy)
	{
		OneFrameMaterialProxies.emplace_back(Proxy);
	}
	int32 GetNumOneFrameMaterialProxies() const
	{
		return int32(OneFrameMaterialProxies.size());
	}

	// A batch drawn in the view of that index this frame; recorded in MeshBatches.
	void AddMesh(int32 ViewIndex, const FMeshBatch& MeshBatch)
	{
		MeshBatches.Add(TPair<int32, FMeshBatch>(ViewIndex, MeshBatch));
	}
	TArray<TPair<int32, FMeshBatch>> MeshBatches;

	// The lines drawn in the view of that index this frame.
	FPrimitiveDrawInterface* GetPDI(const int32 ViewIndex)
	{
		while (int32(PDIs.size()) <= ViewIndex)
		{
			PDIs.push_back(std::make_unique<FPrimitiveDrawInterface>());
		}
		return PDIs[ViewIndex].get();
	}
	int32 GetNumPDIs() const
	{
		return int32(PDIs.size());
	}

private:
	std::vector<std::unique_ptr<FMaterialRenderProxy>> OneFrameMaterialProxies;
	std::vector<std::unique_ptr<FPrimitiveDrawInterface>> PDIs;
};
