#pragma once

#include "CoreTypes.h"
#include "RenderGraphBuilder.h"

// Texture passes of a graph: a plain copy of one texture into another of the same format.
//
// 	AddCopyTexturePass(GraphBuilder, SceneColor, SceneColorCopy);
//
// The copy runs when the graph executes, in recording order. Size 0 in the copy info copies the
// whole source; a rectangle outside either texture or a format mismatch copies nothing and logs
// an error when the pass runs.
void AddCopyTexturePass(FRDGBuilder& GraphBuilder, FRDGTextureRef InputTexture, FRDGTextureRef OutputTexture, const FRHICopyTextureInfo& CopyInfo = FRHICopyTextureInfo());
