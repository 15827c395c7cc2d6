#pragma once

#include "CoreMinimal.h"
#include "PixelFormat.h"
#include "RHIResources.h"
#include "Serialization/BulkData.h"
#include "Templates/UniquePtr.h"
#include "UObject/Object.h"
#include "Texture2D.generated.h"

// Textures as assets. A 2D texture made at run time carries platform data (size, format, mips
// with their bytes in bulk data); UpdateResource makes its render resource, which takes its own
// copy of mip 0, so the mips' CPU bytes may be freed afterwards.
//
// 	UTexture2D* Texture = NewObject<UTexture2D>(GetTransientPackage(), Name);
// 	Texture->SetPlatformData(PlatformData);   // the texture owns it from now on
// 	Texture->UpdateResource();
// 	ENQUEUE_RENDER_COMMAND(FUse)([Resource = Texture->GetResource()](FRHICommandListImmediate&) { ... });
//
// Game thread for the object; the resource is read on the render thread and deleted there, after
// every render command enqueued before it was replaced or its texture destroyed.
struct FTexture2DMipMap
{
	int32 SizeX = 0;
	int32 SizeY = 0;
	FByteBulkData BulkData;
};

struct FTexturePlatformData
{
	int32 SizeX = 0;
	int32 SizeY = 0;
	EPixelFormat PixelFormat = PF_Unknown;
	TArray<TUniquePtr<FTexture2DMipMap>> Mips;
};

class FTextureResource
{
public:
	explicit FTextureResource(FTextureRHIRef InTextureRHI)
		: TextureRHI(MoveTemp(InTextureRHI))
	{
	}
	FRHITexture* GetTexture2DRHI() const
	{
		return TextureRHI.GetReference();
	}

	FTextureRHIRef TextureRHI;
};

UCLASS(Abstract)
class UTexture : public UObject
{
	GENERATED_BODY()

public:
	bool SRGB = true;
	TextureFilter Filter = TF_Default;

	FTextureResource* GetResource() const
	{
		return Resource;
	}
	virtual void UpdateResource();
	virtual void BeginDestroy() override;

protected:
	virtual FTextureRHIRef CreateRHITexture() const
	{
		return nullptr;
	}
	void ReleaseResource();

private:
	FTextureResource* Resource = nullptr;
};

UCLASS()
class UTexture2D : public UTexture
{
	GENERATED_BODY()

public:
	virtual ~UTexture2D() override;

	FTexturePlatformData* GetPlatformData() const
	{
		return PlatformData;
	}
	// Takes ownership; the previous platform data is deleted.
	void SetPlatformData(FTexturePlatformData* NewPlatformData);

	int32 GetSizeX() const
	{
		return PlatformData ? PlatformData->SizeX : 0;
	}
	int32 GetSizeY() const
	{
		return PlatformData ? PlatformData->SizeY : 0;
	}
	EPixelFormat GetPixelFormat() const
	{
		return PlatformData ? PlatformData->PixelFormat : PF_Unknown;
	}
	int32 GetNumMips() const
	{
		return PlatformData ? PlatformData->Mips.Num() : 0;
	}

protected:
	virtual FTextureRHIRef CreateRHITexture() const override;

private:
	FTexturePlatformData* PlatformData = nullptr;
};

UCLASS()
class UTexture2DArray : public UTexture
{
	GENERATED_BODY()
};
