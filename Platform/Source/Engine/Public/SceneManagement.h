#pragma once

#include "CoreMinimal.h"
#include "Materials/MaterialRenderProxy.h"
#include "PrimitiveSceneProxy.h"

#include <memory>
#include <vector>

/**
 * Gathers what scene proxies draw for one frame's views. Resources made for that frame alone (material
 * proxies) are registered with it and live as long as it does. Render thread.
 */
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

private:
	std::vector<std::unique_ptr<FMaterialRenderProxy>> OneFrameMaterialProxies;
};
