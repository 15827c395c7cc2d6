#pragma once

#include "CoreMinimal.h"

class FMaterialRenderProxy;

// The renderer shades Nanite pixels by shading bin: each material a Nanite mesh pass draws with
// gets a pipeline and a 16-bit bin, which the pass's shading mask stores per pixel. The scene keeps
// every pipeline it made in order; those it still draws with are listed in its pipeline set.
//
// 	FNaniteShadingPipelines& BasePass = Scene.GetNaniteShadingPipelines(ENaniteMeshPass::BasePass);
// 	BasePass.Add(Material->GetRenderProxy(), 7);
// 	for (const int32 Index : BasePass.PipelineSet) { const FNaniteShadingPipeline& Pipeline = BasePass.Pipelines[Index]; ... }
//
// Render thread only.
namespace ENaniteMeshPass
{
	enum Type : uint8
	{
		BasePass,
		LumenCardCapture,
		Num,
	};
}

struct FNaniteShadingPipeline
{
	const FMaterialRenderProxy* MaterialProxy = nullptr;
	uint16 ShadingBin = 0;
};

struct FNaniteShadingPipelines
{
	// In the order they were made; entries stay when the scene stops drawing with them.
	TArray<FNaniteShadingPipeline> Pipelines;
	// Indices into Pipelines of those the scene draws with.
	TSet<int32> PipelineSet;

	// A new pipeline, in the set; its index.
	int32 Add(const FMaterialRenderProxy* MaterialProxy, const uint16 ShadingBin)
	{
		const int32 Index = Pipelines.Add(FNaniteShadingPipeline{MaterialProxy, ShadingBin});
		PipelineSet.Add(Index);
		return Index;
	}
	void RemoveFromSet(const int32 Index)
	{
		PipelineSet.Remove(Index);
	}
	bool IsInSet(const int32 Index) const
	{
		return PipelineSet.Contains(Index);
	}
};
