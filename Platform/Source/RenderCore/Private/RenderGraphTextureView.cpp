/*
 * Backs the bounds and texel-size checks of texture views. It shares GRDGCheckBufferBounds and
 * GRDGOutOfBoundsAccesses with the buffer views, so one count covers both and a single warning is
 * logged between them.
 */
#include "RenderGraphTextureView.h"

DEFINE_LOG_CATEGORY_STATIC(LogRDGTextureView, Log, All);

void UE::RDG::Private::ReportOutOfBoundsTextureAccess(const FRDGTexture* Texture, const int32 X, const int32 Y)
{
	const FString Name = Texture ? Texture->Name : FString(TEXT("(no texture)"));
	const int32 SizeX = Texture ? Texture->GetRHI()->GetSizeX() : 0;
	const int32 SizeY = Texture ? Texture->GetRHI()->GetSizeY() : 0;
	checkf(!GRDGCheckBufferBounds.load(std::memory_order_relaxed), TEXT("%s: texel (%d, %d) of %dx%d accessed"), *Name, X, Y, SizeX, SizeY);
	if (GRDGOutOfBoundsAccesses.fetch_add(1, std::memory_order_relaxed) == 0)
	{
		UE_LOG(LogRDGTextureView, Warning, TEXT("%s: texel (%d, %d) of %dx%d accessed; reads give 0, writes are dropped"), *Name, X, Y, SizeX, SizeY);
	}
}

bool UE::RDG::Private::IsTextureViewElementSize(const FRDGTexture* Texture, const uint32 ElementSize)
{
	const FPixelFormatInfo& Info = GPixelFormats[Texture->Desc.Format < PF_MAX ? Texture->Desc.Format : PF_Unknown];
	// Views address single texels, so block-compressed formats fail, and the sizes must match
	// exactly: a 4-byte element fits a 4-byte texel but not an 8-byte one.
	const bool bMatches = Info.BlockSizeX == 1 && Info.BlockSizeY == 1 && uint32(Info.BlockBytes) == ElementSize;
	checkf(bMatches, TEXT("%s: a view of %u-byte texels reads a %s texture"), *Texture->Name, ElementSize, Info.Name);
	return bMatches;
}
