#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelAsset.h"
#include "Objects/VoxelObjectPtr.h"
#include "PinTypes/VoxelObjectPinType.h"
#include "Math/VoxelAxis.h"
#include "Tasks/VoxelFuture.h"
#include "VoxelTexture.generated.h"

struct FVoxelBuffer;
class UTextureRenderTarget2D;

// A CPU-side image that graphs and sculpt brushes sample: SizeX x SizeY texels in one buffer, row
// by row. Its payload is immutable and shared by the asset and every graph reference to it, so a
// reference keeps working whatever becomes of the asset:
//
//     TVoxelFuture<UVoxelTexture*> Future = UVoxelTexture::CreateFromRenderTarget(RenderTarget);
//     Future.Then(EVoxelTaskThread::GameThread, [](const TSharedRef<UVoxelTexture*>& Texture) { Use(*Texture); });
//
// A loaded texture holds pixels only when its save carries them (a cooked save); Data is null
// otherwise. Objects on the game thread; payloads are read from any thread.
UENUM()
enum class EVoxelTextureDataFormat : uint8
{
	Byte = 0,
	Color = 1,
	LinearColor = 2,
	UInt16 = 3,
	Float = 4,
};

struct FVoxelTextureData
{
	int32 SizeX = 0;
	int32 SizeY = 0;
	TSharedPtr<FVoxelBuffer> Buffer;
	EVoxelTextureDataFormat Format = EVoxelTextureDataFormat::Byte;

	// The format of a buffer of that type; Byte for any type not listed.
	static EVoxelTextureDataFormat GetFormat(const FVoxelBuffer& Buffer);

	// Sizes of at least 1, a buffer of the format's type and exactly SizeX x SizeY texels: what
	// the samplers need to stay inside the buffer.
	bool IsValid() const;

	// The payload layout: int32 0, the sizes, the buffer structure by path, then the buffer. A
	// load of damaged bytes (sizes below 1, a structure that is not a texture buffer, a count
	// that is not the product of the sizes) fails the archive and leaves no buffer.
	void Serialize(FArchive& Ar);

	// One channel at a position in texel units, bilinear, repeating endlessly; 0 for a payload
	// that is not valid. The channel is ignored by single-channel formats.
	static float SampleBilinear(const FVoxelTextureData& Data, FVector2D Position, EVoxelTextureChannel Channel);
};

UCLASS()
class UVoxelTexture : public UVoxelAsset
{
	GENERATED_BODY()

public:
	// Null when the texture holds no pixels.
	TSharedPtr<const FVoxelTextureData> Data;

	// A new texture in the transient package. Game thread.
	static UVoxelTexture* Create(const TSharedRef<const FVoxelTextureData>& Data);

	// Reads the render target back on the render thread and makes the texture on the game
	// thread; the future's value is null when that fails (a message says why). Game thread.
	static TVoxelFuture<UVoxelTexture*> CreateFromRenderTarget(UTextureRenderTarget2D* RenderTarget);

	virtual void Serialize(FArchive& Ar) override;
};

// What a graph pin holds of a texture: a weak reference and the shared payload (may be null).
USTRUCT()
struct FVoxelTextureRef
{
	GENERATED_BODY()

	FVoxelObjectPtr Texture;
	TSharedPtr<const FVoxelTextureData> Data;
};

// Maps UVoxelTexture to FVoxelTextureRef; any other object gives an empty reference.
USTRUCT()
struct FVoxelTextureRefPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override;
	UScriptStruct* GetStruct() const override;
	FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const override;
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};
