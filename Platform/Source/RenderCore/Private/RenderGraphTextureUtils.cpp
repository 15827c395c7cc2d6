/*
 * Adds a graph pass that copies a rectangle between two textures, or nothing if either is null.
 */
#include "RenderGraphTextureUtils.h"

void AddCopyTexturePass(FRDGBuilder& GraphBuilder, FRDGTextureRef InputTexture, FRDGTextureRef OutputTexture, const FRHICopyTextureInfo& CopyInfo)
{
	if (!InputTexture || !OutputTexture)
	{
		return;
	}
	FRHICopyTextureInfo Info = CopyInfo;
	// A size of 0x0 stands for the input's whole extent; 0x16 is passed on unchanged.
	if (Info.SizeX == 0 && Info.SizeY == 0)
	{
		Info.SizeX = InputTexture->Desc.Extent.X;
		Info.SizeY = InputTexture->Desc.Extent.Y;
	}
	GraphBuilder.AddPass(RDG_EVENT_NAME("CopyTexture(%s -> %s)", *InputTexture->Name, *OutputTexture->Name), ERDGPassFlags::Copy,
		[InputTexture, OutputTexture, Info](FRHICommandList& RHICmdList) { RHICmdList.CopyTexture(InputTexture->GetRHI(), OutputTexture->GetRHI(), Info); });
}
