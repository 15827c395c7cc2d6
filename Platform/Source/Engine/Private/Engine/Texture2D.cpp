/*
 * Creates a texture's render resource from its platform data and replaces or frees it in step with
 * the render thread. UpdateResource releases the old resource first, so a failed creation leaves
 * the texture with none.
 */
#include "Engine/Texture2D.h"

#include "RenderingThread.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogTexture, Log, All);

void UTexture::UpdateResource()
{
	ReleaseResource();
	FTextureRHIRef TextureRHI = CreateRHITexture();
	if (TextureRHI)
	{
		Resource = new FTextureResource(MoveTemp(TextureRHI));
	}
}

void UTexture::ReleaseResource()
{
	if (!Resource)
	{
		return;
	}
	// Render commands enqueued before may still read it: it goes after them.
	FTextureResource* OldResource = Resource;
	// Cleared at once, so the game thread cannot pick up the old resource while its deletion is
	// queued.
	Resource = nullptr;
	ENQUEUE_RENDER_COMMAND(FReleaseTextureResource)([OldResource](FRHICommandListImmediate&) { delete OldResource; });
}

void UTexture::BeginDestroy()
{
	ReleaseResource();
	Super::BeginDestroy();
}

UTexture2D::~UTexture2D()
{
	delete PlatformData;
}

// Takes ownership of the data and deletes what it replaces; passing the current pointer again must
// not delete it. The render resource stays as it was until UpdateResource runs.
void UTexture2D::SetPlatformData(FTexturePlatformData* NewPlatformData)
{
	if (NewPlatformData != PlatformData)
	{
		delete PlatformData;
		PlatformData = NewPlatformData;
	}
}

FTextureRHIRef UTexture2D::CreateRHITexture() const
{
	if (!PlatformData || PlatformData->Mips.IsEmpty() || !PlatformData->Mips[0])
	{
		return nullptr;
	}
	FTextureRHIRef Texture = RHICreateTexture2D(PlatformData->SizeX, PlatformData->SizeY, PlatformData->PixelFormat, *GetName());
	if (!Texture)
	{
		return nullptr;
	}
	const FByteBulkData& BulkData = PlatformData->Mips[0]->BulkData;
	const int64 NumBytes = BulkData.GetBulkDataSize();
	if (NumBytes > 0)
	{
		// The copy needs an exact match: fewer bytes would read past the mip, more would write
		// past the texture.
		if (NumBytes != Texture->GetNumBytes())
		{
			UE_LOG(LogTexture, Error, TEXT("%s: mip 0 holds %lld bytes, the texture %lld; the texture stays zeroed"), *GetName(),
				static_cast<long long>(NumBytes), static_cast<long long>(Texture->GetNumBytes()));
			return Texture;
		}
		const void* Data = BulkData.LockReadOnly();
		std::memcpy(Texture->GetData(), Data, NumBytes);
		BulkData.Unlock();
	}
	return Texture;
}
