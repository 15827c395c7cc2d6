/*
 * Copies 2D render targets into CPU memory as typed buffers, saves them in cooked builds and
 * samples single channels from them with wrapping bilinear filtering. CreateFromRenderTarget
 * starts on the game thread, ReadBack copies and converts the texels on the render thread, and
 * Complete goes back to the game thread to create the texture object and fulfil the promise.
 * Texels sit in an FVoxelTextureData whose Format must match its buffer's struct, as ReadTexel
 * casts by it. Loading rejects sizes that do not fit the buffer.
 */
#include "Textures/VoxelTexture.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Kernels/VoxelTextureFunctionLibraryColorKernels.h"
#include "Math/Float16.h"
#include "Messages/VoxelMessage.h"
#include "RHIGPUReadback.h"
#include "RenderingThread.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/UObjectGlobals.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "Utilities/VoxelObjectUtilities.h"

DEFINE_LOG_CATEGORY_STATIC(LogVoxelTexture, Log, All);

namespace VoxelTexture
{
	// Every plane of a linear-colour buffer counts: a loaded one may hold planes of other lengths.
	bool HoldsTexels(const FVoxelBuffer& Buffer, const int64 NumTexels)
	{
		if (Buffer.GetStruct() == FVoxelLinearColorBuffer::StaticStruct())
		{
			const FVoxelLinearColorBuffer& Color = static_cast<const FVoxelLinearColorBuffer&>(Buffer);
			return Color.R.Num() == NumTexels && Color.G.Num() == NumTexels && Color.B.Num() == NumTexels && Color.A.Num() == NumTexels;
		}
		return Buffer.Num() == NumTexels;
	}

	// Null for an unlisted format, which makes IsValid fail because the buffer's struct is
	// compared with it. GetFormat searches this mapping in reverse, so each format needs a struct
	// of its own.
	UScriptStruct* GetBufferStruct(const EVoxelTextureDataFormat Format)
	{
		switch (Format)
		{
		case EVoxelTextureDataFormat::Byte: return FVoxelByteBuffer::StaticStruct();
		case EVoxelTextureDataFormat::Color: return FVoxelColorBuffer::StaticStruct();
		case EVoxelTextureDataFormat::LinearColor: return FVoxelLinearColorBuffer::StaticStruct();
		case EVoxelTextureDataFormat::UInt16: return FVoxelUInt16Buffer::StaticStruct();
		case EVoxelTextureDataFormat::Float: return FVoxelFloatBuffer::StaticStruct();
		default: return nullptr;
		}
	}

	int32 Wrap(const int64 Value, const int32 Size, const bool bPowerOfTwo)
	{
		// With a power of two, masking also wraps negatives: -1 & 7 is 7. The general form adds
		// Size because % keeps the sign: for Size 6, -1 % 6 is -1, and adding 6 gives 5.
		if (bPowerOfTwo)
		{
			return int32(Value & (Size - 1));
		}
		return int32(((Value % Size) + Size) % Size);
	}

	float ReadTexel(const FVoxelTextureData& Data, const int32 Index, const EVoxelTextureChannel Channel)
	{
		// The casts below rely on Format, so IsValid has to hold before this is called. Integer
		// formats are scaled to 0..1, floats come back as stored, and single-channel formats
		// ignore Channel.
		const FVoxelBuffer& Buffer = *Data.Buffer;
		switch (Data.Format)
		{
		case EVoxelTextureDataFormat::Byte: return static_cast<const FVoxelByteBuffer&>(Buffer)[Index] / 255.f;
		case EVoxelTextureDataFormat::UInt16: return static_cast<const FVoxelUInt16Buffer&>(Buffer)[Index] / 65535.f;
		case EVoxelTextureDataFormat::Float: return static_cast<const FVoxelFloatBuffer&>(Buffer)[Index];
		// Colour channels are decoded from sRGB to linear, but alpha is already linear and is just
		// scaled.
		case EVoxelTextureDataFormat::Color:
		{
			const FColor& Color = static_cast<const FVoxelColorBuffer&>(Buffer)[Index];
			switch (Channel)
			{
			case EVoxelTextureChannel::R: return VoxelTextureFunctionLibrary_sRGBToLinearTable[Color.R];
			case EVoxelTextureChannel::G: return VoxelTextureFunctionLibrary_sRGBToLinearTable[Color.G];
			case EVoxelTextureChannel::B: return VoxelTextureFunctionLibrary_sRGBToLinearTable[Color.B];
			default: return Color.A / 255.f;
			}
		}
		case EVoxelTextureDataFormat::LinearColor:
		{
			const FVoxelLinearColorBuffer& Color = static_cast<const FVoxelLinearColorBuffer&>(Buffer);
			switch (Channel)
			{
			case EVoxelTextureChannel::R: return Color.R[Index];
			case EVoxelTextureChannel::G: return Color.G[Index];
			case EVoxelTextureChannel::B: return Color.B[Index];
			default: return Color.A[Index];
			}
		}
		default: return 0.f;
		}
	}

	// The readback's texels as the texture buffer of the pixel format; null for a byte count that
	// does not hold SizeX x SizeY texels.
	TSharedPtr<FVoxelBuffer> ConvertTexels(const EPixelFormat Format, const TArray<uint8>& Bytes, const int64 NumTexels)
	{
		const auto Holds = [&](const int64 TexelBytes)
		{
			return Bytes.Num() / TexelBytes == NumTexels;
		};
		const int32 Num = int32(NumTexels);
		switch (Format)
		{
		case PF_R8:
		case PF_B8G8R8A8:
		case PF_G16:
		case PF_R32_FLOAT:
		{
			const int64 TexelBytes = Format == PF_R8 ? 1 : Format == PF_G16 ? 2 : 4;
			if (!Holds(TexelBytes))
			{
				return nullptr;
			}
			TSharedPtr<FVoxelTerminalBuffer> Buffer;
			switch (Format)
			{
			case PF_R8: Buffer = MakeShared<FVoxelByteBuffer>(); break;
			case PF_B8G8R8A8: Buffer = MakeShared<FVoxelColorBuffer>(); break;
			case PF_G16: Buffer = MakeShared<FVoxelUInt16Buffer>(); break;
			default: Buffer = MakeShared<FVoxelFloatBuffer>(); break;
			}
			Buffer->Allocate(Num);
			// These formats have the same layout as their buffer's elements, B, G, R, A being the
			// little-endian memory order of FColor, so a single copy does it.
			FMemory::Memcpy(Buffer->GetRawData(), Bytes.GetData(), NumTexels * TexelBytes);
			return Buffer;
		}
		case PF_R16F:
		{
			if (!Holds(2))
			{
				return nullptr;
			}
			const TSharedRef<FVoxelFloatBuffer> Buffer = MakeShared<FVoxelFloatBuffer>();
			Buffer->Allocate(Num);
			for (int32 Index = 0; Index < Num; Index++)
			{
				FFloat16 Half;
				FMemory::Memcpy(&Half.Encoded, Bytes.GetData() + Index * 2, 2);
				Buffer->Edit(Index) = Half.GetFloat();
			}
			return Buffer;
		}
		case PF_FloatRGBA:
		case PF_A32B32G32R32F:
		{
			const bool bHalf = Format == PF_FloatRGBA;
			if (!Holds(bHalf ? 8 : 16))
			{
				return nullptr;
			}
			const TSharedRef<FVoxelLinearColorBuffer> Buffer = MakeShared<FVoxelLinearColorBuffer>();
			Buffer->Allocate(Num);
			// Texels interleave R, G, B and A while the buffer keeps a plane for each, so the
			// order of Planes must follow the texel. Channel 1 of texel 2 is value 9, at byte 18
			// for halves and byte 36 for full floats.
			FVoxelFloatBuffer* Planes[] = {&Buffer->R, &Buffer->G, &Buffer->B, &Buffer->A};
			for (int32 Index = 0; Index < Num; Index++)
			{
				for (int32 Channel = 0; Channel < 4; Channel++)
				{
					float Value = 0.f;
					if (bHalf)
					{
						FFloat16 Half;
						FMemory::Memcpy(&Half.Encoded, Bytes.GetData() + (int64(Index) * 4 + Channel) * 2, 2);
						Value = Half.GetFloat();
					}
					else
					{
						FMemory::Memcpy(&Value, Bytes.GetData() + (int64(Index) * 4 + Channel) * 4, 4);
					}
					Planes[Channel]->Edit(Index) = Value;
				}
			}
			return Buffer;
		}
		default: return nullptr;
		}
	}

	// Keep in step with ConvertTexels: a format listed only here would be copied from the GPU and
	// then fail without a message.
	bool IsSupportedFormat(const EPixelFormat Format)
	{
		switch (Format)
		{
		case PF_R8:
		case PF_B8G8R8A8:
		case PF_G16:
		case PF_R16F:
		case PF_R32_FLOAT:
		case PF_FloatRGBA:
		case PF_A32B32G32R32F:
			return true;
		default:
			return false;
		}
	}

	void Complete(const TVoxelPromise<UVoxelTexture*>& Promise, TSharedPtr<const FVoxelTextureData> Data)
	{
		// Creating the texture object needs the game thread. Null Data still sets the promise,
		// with a null texture, so that waiters are released.
		const auto Finish = [Promise, Data = MoveTemp(Data)]
		{
			Promise.Set(MakeShared<UVoxelTexture*>(Data ? UVoxelTexture::Create(Data.ToSharedRef()) : nullptr));
		};
		if (IsInGameThread())
		{
			Finish();
		}
		else
		{
			Dized::AsyncTask(EVoxelTaskThread::GameThread, Finish);
		}
	}

	void ReadBack(FRHICommandListImmediate& RHICmdList, FRHITexture* TextureRHI, const TVoxelPromise<UVoxelTexture*>& Promise)
	{
		// Each early return calls Complete, as a promise left unset would keep its future waiting.
		if (!TextureRHI)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Failed to read render target: TextureRHI is null"));
			Complete(Promise, nullptr);
			return;
		}
		const FRHITextureDesc Desc = TextureRHI->GetDesc();
		// Checked before anything is allocated for the result.
		if (!IsSupportedFormat(Desc.Format))
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Unsupported format for CreateVoxelTextureFromRenderTarget: {0}"),
				FString(GPixelFormats[Desc.Format < PF_MAX ? Desc.Format : PF_Unknown].Name));
			Complete(Promise, nullptr);
			return;
		}
		const int64 BytesPerPixel = GPixelFormats[Desc.Format].BlockBytes;
		const int64 RowBytes = int64(Desc.SizeX) * BytesPerPixel;
		// The byte array is sized with an int32, so larger images give null: 16384 x 8192 texels
		// of 16 bytes are 2147483648 bytes, one over the limit.
		if (Desc.SizeX < 1 || Desc.SizeY < 1 || RowBytes * Desc.SizeY > MAX_int32)
		{
			Complete(Promise, nullptr);
			return;
		}

		FRHIGPUTextureReadback Readback(TEXT("CreateVoxelTextureFromRenderTarget"));
		Readback.EnqueueCopy(RHICmdList, TextureRHI);
		int32 RowPitchInPixels = 0;
		const uint8* Rows = static_cast<const uint8*>(Readback.Lock(RowPitchInPixels));
		if (!Rows || RowPitchInPixels < Desc.SizeX)
		{
			Readback.Unlock();
			Complete(Promise, nullptr);
			return;
		}
		TArray<uint8> Bytes;
		Bytes.SetNumUninitialized(int32(RowBytes * Desc.SizeY));
		// The mapped rows may be padded, so they are packed one at a time: with 100 texels of 4
		// bytes and a pitch of 128, row 1 moves from byte 512 to byte 400.
		for (int32 Y = 0; Y < Desc.SizeY; Y++)
		{
			FMemory::Memcpy(Bytes.GetData() + Y * RowBytes, Rows + int64(Y) * RowPitchInPixels * BytesPerPixel, RowBytes);
		}
		Readback.Unlock();

		TSharedPtr<FVoxelBuffer> Buffer = ConvertTexels(Desc.Format, Bytes, int64(Desc.SizeX) * Desc.SizeY);
		if (!Buffer)
		{
			Complete(Promise, nullptr);
			return;
		}
		const TSharedRef<FVoxelTextureData> Data = MakeShared<FVoxelTextureData>();
		Data->SizeX = Desc.SizeX;
		Data->SizeY = Desc.SizeY;
		Data->Format = FVoxelTextureData::GetFormat(*Buffer);
		Data->Buffer = MoveTemp(Buffer);
		Complete(Promise, Data);
	}
}

EVoxelTextureDataFormat FVoxelTextureData::GetFormat(const FVoxelBuffer& Buffer)
{
	const UScriptStruct* Struct = Buffer.GetStruct();
	for (const EVoxelTextureDataFormat Format : {EVoxelTextureDataFormat::Byte, EVoxelTextureDataFormat::Color, EVoxelTextureDataFormat::LinearColor, EVoxelTextureDataFormat::UInt16, EVoxelTextureDataFormat::Float})
	{
		if (Struct == VoxelTexture::GetBufferStruct(Format))
		{
			return Format;
		}
	}
	// An unlisted buffer struct is labelled Byte; IsValid then sees that the struct differs and
	// rejects the data.
	return EVoxelTextureDataFormat::Byte;
}

bool FVoxelTextureData::IsValid() const
{
	if (SizeX < 1 || SizeY < 1 || !Buffer || Buffer->GetStruct() != VoxelTexture::GetBufferStruct(Format))
	{
		return false;
	}
	return VoxelTexture::HoldsTexels(*Buffer, int64(SizeX) * SizeY);
}

void FVoxelTextureData::Serialize(FArchive& Ar)
{
	int32 Version = 0;
	Ar << Version;
	Ar << SizeX;
	Ar << SizeY;

	// The struct goes ahead of the buffer's contents because loading needs it to make a buffer of
	// the right type. Without a buffer a null struct is written, and loading takes that as empty
	// data, not as an error.
	UScriptStruct* Struct = Ar.IsSaving() && Buffer ? Buffer->GetStruct() : nullptr;
	FVoxelUtilities::SerializeObjectWithPath(Ar, Struct);
	if (Ar.IsSaving())
	{
		if (Struct)
		{
			Buffer->Serialize(Ar);
		}
		return;
	}
	// Archives that neither save nor load are done after the header fields.
	if (!Ar.IsLoading())
	{
		return;
	}
	if (Ar.IsError() || !Struct)
	{
		SizeX = 0;
		SizeY = 0;
		Buffer.Reset();
		Format = EVoxelTextureDataFormat::Byte;
		return;
	}

	// Setting the archive error makes UVoxelTexture::Serialize drop the data as well.
	const auto Fail = [&]
	{
		Ar.SetError();
		SizeX = 0;
		SizeY = 0;
		Buffer.Reset();
		Format = EVoxelTextureDataFormat::Byte;
	};
	// A loaded structure is made and read as a buffer: it has to be one, and a concrete one.
	if (!Struct->IsChildOf(FVoxelBuffer::StaticStruct()) || !FVoxelBuffer::FindInnerType(Struct).IsValid() || SizeX < 1 || SizeY < 1)
	{
		UE_LOG(LogVoxelTexture, Error, TEXT("%s: invalid voxel texture payload"), *Ar.GetArchiveName());
		Fail();
		return;
	}
	const TSharedRef<FVoxelBuffer> NewBuffer = FVoxelUtilities::MakeSharedStruct<FVoxelBuffer>(Struct);
	NewBuffer->Serialize(Ar);
	if (Ar.IsError() || !VoxelTexture::HoldsTexels(*NewBuffer, int64(SizeX) * SizeY))
	{
		UE_LOG(LogVoxelTexture, Error, TEXT("%s: voxel texture payload of %dx%d texels holds %d"), *Ar.GetArchiveName(), SizeX, SizeY, NewBuffer->Num());
		Fail();
		return;
	}
	// Format is not stored, so it is derived from the loaded buffer. Both are assigned after the
	// length check, so a failed load leaves no partial data.
	Format = GetFormat(*NewBuffer);
	Buffer = NewBuffer;
}

float FVoxelTextureData::SampleBilinear(const FVoxelTextureData& Data, const FVector2D Position, const EVoxelTextureChannel Channel)
{
	if (!Data.IsValid())
	{
		return 0.f;
	}
	// Position is in texels, not 0..1. X = 2.25 mixes texels 2 and 3 with weights 0.75 and 0.25; X
	// = -0.5 in a texture 4 wide mixes texels 3 and 0 equally. On whole numbers floor and ceiling
	// coincide and the fraction is 0.
	const double X0 = FMath::FloorToDouble(Position.X);
	const double Y0 = FMath::FloorToDouble(Position.Y);
	const double X1 = FMath::CeilToDouble(Position.X);
	const double Y1 = FMath::CeilToDouble(Position.Y);
	const float FX = float(Position.X - X0);
	const float FY = float(Position.Y - Y0);
	// Far or non-finite positions clamp into int64 range before wrapping, rather than overflow.
	const auto ToIndex = [](const double Value)
	{
		// NaN is the value that differs from itself; it gets index 0.
		return Value == Value ? int64(FMath::Clamp(Value, -4.0e18, 4.0e18)) : int64(0);
	};
	// One flag serves both axes, so an 8 x 6 texture uses the modulo form for both.
	const bool bPowerOfTwo = FMath::IsPowerOfTwo(Data.SizeX) && FMath::IsPowerOfTwo(Data.SizeY);
	const int32 IX0 = VoxelTexture::Wrap(ToIndex(X0), Data.SizeX, bPowerOfTwo);
	const int32 IX1 = VoxelTexture::Wrap(ToIndex(X1), Data.SizeX, bPowerOfTwo);
	const int32 IY0 = VoxelTexture::Wrap(ToIndex(Y0), Data.SizeY, bPowerOfTwo);
	const int32 IY1 = VoxelTexture::Wrap(ToIndex(Y1), Data.SizeY, bPowerOfTwo);
	const auto Texel = [&](const int32 X, const int32 Y)
	{
		return VoxelTexture::ReadTexel(Data, X + Y * Data.SizeX, Channel);
	};
	return FMath::Lerp(
		FMath::Lerp(Texel(IX0, IY0), Texel(IX1, IY0), FX),
		FMath::Lerp(Texel(IX0, IY1), Texel(IX1, IY1), FX),
		FY);
}

UVoxelTexture* UVoxelTexture::Create(const TSharedRef<const FVoxelTextureData>& Data)
{
	check(IsInGameThread());
	// The transient package keeps the object out of saved packages. Data is shared with the
	// caller, not copied.
	UVoxelTexture* Texture = NewObject<UVoxelTexture>(GetTransientPackage());
	Texture->Data = Data;
	return Texture;
}

TVoxelFuture<UVoxelTexture*> UVoxelTexture::CreateFromRenderTarget(UTextureRenderTarget2D* RenderTarget)
{
	if (!RenderTarget)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("RenderTarget is null"));
		return TVoxelFuture<UVoxelTexture*>(MakeShared<UVoxelTexture*>(nullptr));
	}
	FTextureRenderTargetResource* Resource = RenderTarget->GameThread_GetRenderTargetResource();
	if (!Resource)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("RenderTarget resource is null"));
		return TVoxelFuture<UVoxelTexture*>(MakeShared<UVoxelTexture*>(nullptr));
	}
	TVoxelPromise<UVoxelTexture*> Promise;
	// The future has to be taken before the promise is moved into the task below.
	const TVoxelFuture<UVoxelTexture*> Future = Promise.GetFuture();
	// The task holds a counted reference to the RHI texture, so releasing the render target in the
	// meantime does not free it.
	Dized::AsyncTask(EVoxelTaskThread::RenderThread, [TextureRHI = Resource->TextureRHI, Promise = MoveTemp(Promise)]
	{
		VoxelTexture::ReadBack(FRHICommandListExecutor::GetImmediateCommandList(), TextureRHI.GetReference(), Promise);
	});
	return Future;
}

void UVoxelTexture::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);

	int32 Version = 0;
	Ar << Version;

	// Pixels are written for cooked builds only; when there are none, the save says so rather
	// than promising a payload it does not write.
	bool bNoPayload = !(Ar.IsSaving() && Ar.IsCooking() && Data);
	// When loading, the archive overwrites the initial value, so the flag read back decides
	// whether a payload follows.
	Ar << bNoPayload;
	if (Ar.IsError() || bNoPayload)
	{
		return;
	}
	if (Ar.IsSaving())
	{
		// Serialize is not const because it also loads; its own assignments to the fields happen
		// only then.
		ConstCastSharedPtr<FVoxelTextureData>(Data)->Serialize(Ar);
		return;
	}
	if (!Ar.IsLoading())
	{
		return;
	}
	// Loaded into a new object, so refs that share the old Data keep it intact. An error or an
	// empty payload leaves Data null.
	const TSharedRef<FVoxelTextureData> NewData = MakeShared<FVoxelTextureData>();
	NewData->Serialize(Ar);
	Data = Ar.IsError() || !NewData->Buffer ? nullptr : TSharedPtr<const FVoxelTextureData>(NewData);
}

UClass* FVoxelTextureRefPinType::GetAllowedClass() const
{
	return UVoxelTexture::StaticClass();
}

UScriptStruct* FVoxelTextureRefPinType::GetStruct() const
{
	return FVoxelTextureRef::StaticStruct();
}

FVoxelObjectPtr FVoxelTextureRefPinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	if (!Struct || !Memory || !Struct->IsChildOf(FVoxelTextureRef::StaticStruct()))
	{
		return {};
	}
	return static_cast<const FVoxelTextureRef*>(Memory)->Texture;
}

FVoxelInstancedStruct FVoxelTextureRefPinType::MakeStructValue(const UObject* Object) const
{
	FVoxelTextureRef Value;
	if (Object && Object->IsA(UVoxelTexture::StaticClass()))
	{
		// The ref takes Data along with the object, so it keeps these texels even if the texture
		// later loads others. Null or an object of another class leaves the ref empty.
		Value.Texture = FVoxelObjectPtr(Object);
		Value.Data = static_cast<const UVoxelTexture*>(Object)->Data;
	}
	return FVoxelInstancedStruct::Make(Value);
}
