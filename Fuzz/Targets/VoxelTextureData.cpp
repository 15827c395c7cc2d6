// Voxel texture payloads read from outside bytes: the first byte picks the payload alone or the
// whole texture (its header, then the payload when the header says there is one). A load either
// fails the archive and leaves no pixels, or leaves a payload that every sampler reads safely.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Textures/VoxelTexture.h"
#include "Textures/VoxelTextureFunctionLibrary.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	UVoxelTextureFunctionLibrary* GLibrary = nullptr;
	// One texture for every input: objects made per input would pile up until a collection.
	UVoxelTexture* GTexture = nullptr;

	TArray<uint8> SavePayload(FVoxelTextureData& Data)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		Data.Serialize(Archive);
		return Bytes;
	}

	TArray<uint8> SaveTexture(UVoxelTexture& Texture)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		Texture.Serialize(Archive);
		return Bytes;
	}

	template <typename BufferType>
	TSharedRef<FVoxelTextureData> MakePayload(const int32 SizeX, const int32 SizeY)
	{
		const TSharedRef<BufferType> Buffer = MakeShared<BufferType>();
		Buffer->AllocateZeroed(SizeX * SizeY);
		const TSharedRef<FVoxelTextureData> Data = MakeShared<FVoxelTextureData>();
		Data->SizeX = SizeX;
		Data->SizeY = SizeY;
		Data->Format = FVoxelTextureData::GetFormat(*Buffer);
		Data->Buffer = Buffer;
		return Data;
	}

	void SampleEverywhere(const TSharedPtr<const FVoxelTextureData>& Data)
	{
		for (const EVoxelTextureChannel Channel : {EVoxelTextureChannel::R, EVoxelTextureChannel::A})
		{
			(void)FVoxelTextureData::SampleBilinear(*Data, FVector2D(-3.5, 7.25), Channel);
		}
		FVoxelVector2DBuffer Positions;
		Positions.X.Allocate(2);
		Positions.X.Edit(0) = -3.5f;
		Positions.X.Edit(1) = 1e9f;
		Positions.Y.Allocate(1);
		Positions.Y.Edit(0) = 0.75f;
		FVoxelTextureRef Ref;
		Ref.Data = Data;
		for (const EVoxelTextureInterpolation Interpolation : {EVoxelTextureInterpolation::NearestNeighbor, EVoxelTextureInterpolation::Bilinear, EVoxelTextureInterpolation::Bicubic})
		{
			(void)GLibrary->SampleTexture(Ref, Positions, 10.f, Interpolation, true);
		}
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	GLibrary = NewObject<UVoxelTextureFunctionLibrary>();
	GLibrary->AddToRoot();
	GTexture = NewObject<UVoxelTexture>();
	GTexture->AddToRoot();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size == 0)
	{
		return;
	}
	const TArray<uint8> Bytes(Data + 1, int32(Size - 1));
	FMemoryReader Reader(Bytes);
	// Never loads packages: only structures in memory resolve.
	FObjectAndNameAsStringProxyArchive Archive(Reader, false);

	TSharedPtr<const FVoxelTextureData> Loaded;
	if (Data[0] % 2 == 0)
	{
		const TSharedRef<FVoxelTextureData> Payload = MakeShared<FVoxelTextureData>();
		Payload->Serialize(Archive);
		if (Archive.IsError() || Reader.IsError())
		{
			Kavri::Fuzz::Require(!Payload->Buffer, "a refused payload has no buffer");
			return;
		}
		Loaded = Payload;
	}
	else
	{
		GTexture->Data.Reset();
		GTexture->Serialize(Archive);
		Loaded = GTexture->Data;
		GTexture->Data.Reset();
		if (Archive.IsError() || Reader.IsError())
		{
			Kavri::Fuzz::Require(!Loaded, "a refused texture has no pixels");
			return;
		}
		if (!Loaded)
		{
			return;
		}
	}
	if (Loaded->Buffer)
	{
		Kavri::Fuzz::Require(Loaded->SizeX >= 1 && Loaded->SizeY >= 1, "a loaded buffer comes with sizes of at least 1");
		Kavri::Fuzz::Require(Loaded->Buffer->GetAllocatedSize() <= 16 * int64(Size) + 1024, "no allocation beyond what the input holds");
	}
	SampleEverywhere(Loaded);
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	const TArray<TSharedRef<FVoxelTextureData>> Payloads = {
		MakePayload<FVoxelByteBuffer>(3, 2),
		MakePayload<FVoxelColorBuffer>(2, 2),
		MakePayload<FVoxelLinearColorBuffer>(2, 1),
		MakePayload<FVoxelUInt16Buffer>(1, 3),
		MakePayload<FVoxelFloatBuffer>(4, 4),
		MakeShared<FVoxelTextureData>(),
		// A megabyte and more.
		MakePayload<FVoxelFloatBuffer>(512, 512),
	};
	UVoxelTexture* Header = NewObject<UVoxelTexture>();
	const TArray<uint8> HeaderBytes = SaveTexture(*Header);
	Header->MarkAsGarbage();
	for (const TSharedRef<FVoxelTextureData>& Payload : Payloads)
	{
		TArray<uint8> Seed = {0};
		Seed.Append(SavePayload(*Payload));
		Seeds.Add(Seed);

		// A cooked texture: the saved header with its no-payload flag (its last four bytes) cleared.
		TArray<uint8> Cooked = {1};
		Cooked.Append(HeaderBytes);
		Cooked[Cooked.Num() - 4] = 0;
		Cooked.Append(SavePayload(*Payload));
		Seeds.Add(Cooked);
	}
	TArray<uint8> Editor = {1};
	Editor.Append(HeaderBytes);
	Seeds.Add(Editor);
}
