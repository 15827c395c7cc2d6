// Voxel textures: creation from render targets (checks, readback of every supported pixel format,
// the synchronous, latent and K2 forms), the payload's saved form and its damaged forms, the
// graph reference's pin type and the scalar bilinear sampler.

#include "Layers/LayerTestUtilities.h"
#include "Textures/VoxelTextureTestUtilities.h"
#include "Textures/VoxelTextureBlueprintLibrary.h"
#include "Engine/LatentActionManager.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Kernels/VoxelTextureFunctionLibraryColorKernels.h"
#include "Math/Float16.h"
#include "Messages/VoxelMessage.h"
#include "RenderingThread.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "TestGameThread.h"
#include "Tasks/VoxelTaskContext.h"
#include "Utilities/VoxelObjectUtilities.h"

using namespace TextureTestPayloads;

namespace
{
	// Adds message capture to the layer fixture, whose New and World the tests use, and holds the
	// helpers that make render targets and run payloads through in-memory archives.
	class VoxelTextureTest : public FLayerTest
	{
	protected:
		TArray<FString> Messages;
		TUniquePtr<FVoxelScopedMessageConsumer> Consumer;

		void SetUp() override
		{
			FLayerTest::SetUp();
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		}
		void TearDown() override
		{
			// Released before the base class tears down, so messages raised during that teardown
			// are no longer recorded.
			Consumer.Reset();
			FLayerTest::TearDown();
		}

		// A render target of that pixel format whose texels are Bytes, row by row.
		UTextureRenderTarget2D* MakeTarget(const EPixelFormat Format, const int32 SizeX, const int32 SizeY, const TArray<uint8>& Bytes)
		{
			UTextureRenderTarget2D* Target = New<UTextureRenderTarget2D>();
			// The override must be set before InitAutoFormat, which creates the resource with
			// whatever format is in force at that moment.
			Target->OverrideFormat = Format;
			Target->InitAutoFormat(SizeX, SizeY);
			// The resource is created by render commands, so they have to finish before its
			// texture can be fetched and filled.
			FlushRenderingCommands();
			FRHITexture* Texture = Target->GameThread_GetRenderTargetResource()->GetTexture2DRHI();
			EXPECT_EQ(Texture->GetNumBytes(), Bytes.Num());
			// A failed size expectation does not stop the test, so the copy is limited to the
			// smaller of the two sizes and stays within both blocks.
			FMemory::Memcpy(Texture->GetData(), Bytes.GetData(), FMath::Min<int64>(Bytes.Num(), Texture->GetNumBytes()));
			return Target;
		}

		static UVoxelTexture* CreateSynchronously(UTextureRenderTarget2D* Target)
		{
			// Starts from a non-null marker that is never dereferenced, so a null result proves
			// that the call wrote its output.
			UVoxelTexture* Texture = reinterpret_cast<UVoxelTexture*>(uintptr_t(1));
			UVoxelTextureBlueprintLibrary_BlueprintOnly::CreateVoxelTextureFromRenderTarget(Texture, Target);
			return Texture;
		}

		// Copies the values' memory as it lies, giving the byte image a texture of that element
		// type would hold.
		template <typename T>
		static TArray<uint8> ToBytes(const TArray<T>& Values)
		{
			TArray<uint8> Bytes;
			Bytes.SetNumUninitialized(Values.Num() * int32(sizeof(T)));
			FMemory::Memcpy(Bytes.GetData(), Values.GetData(), Bytes.Num());
			return Bytes;
		}

		// Gives the 16 stored bits of the half float, not a rounded number, so they can be placed
		// straight into texture memory.
		static uint16 Half(const float Value)
		{
			return FFloat16(Value).Encoded;
		}

		// The proxy archive writes object references as path strings, so a payload's structure can
		// be named in a plain byte array and found again on load.
		static TArray<uint8> Save(const TFunctionRef<void(FArchive&)> Serializer)
		{
			TArray<uint8> Bytes;
			FMemoryWriter Writer(Bytes);
			FObjectAndNameAsStringProxyArchive Archive(Writer, false);
			Serializer(Archive);
			return Bytes;
		}
		// False when the load failed the archive.
		static bool Load(const TArray<uint8>& Bytes, const TFunctionRef<void(FArchive&)> Serializer)
		{
			FMemoryReader Reader(Bytes);
			FObjectAndNameAsStringProxyArchive Archive(Reader, false);
			Serializer(Archive);
			// The error may be set on the proxy or on the reader beneath it, so both are asked.
			return !Archive.IsError() && !Reader.IsError();
		}
		static TArray<uint8> SavePayload(FVoxelTextureData& Data)
		{
			return Save([&](FArchive& Ar) { Data.Serialize(Ar); });
		}
	};

	// Casts without checking, so callers first assert that the format is LinearColor. Plane runs
	// from 0 to 3 in the order R, G, B, A.
	float Channel(const FVoxelTextureData& Data, const int32 Index, const int32 Plane)
	{
		const FVoxelLinearColorBuffer& Color = static_cast<const FVoxelLinearColorBuffer&>(*Data.Buffer);
		const FVoxelFloatBuffer* Planes[] = {&Color.R, &Color.G, &Color.B, &Color.A};
		return (*Planes[Plane])[Index];
	}
}

TEST_F(VoxelTextureTest, MissingRenderTargetsFailAtOnceWithTheirMessage)
{
	UVoxelTexture* Texture = reinterpret_cast<UVoxelTexture*>(uintptr_t(1));
	const FVoxelFuture Future = UVoxelTextureBlueprintLibrary::K2_CreateVoxelTextureFromRenderTarget(Texture, nullptr);
	EXPECT_TRUE(Future.IsComplete()) << "completes at once";
	EXPECT_EQ(Texture, nullptr);

	// A target that was never initialised is not null itself but has no resource, which is a
	// separate check with its own message.
	EXPECT_EQ(CreateSynchronously(New<UTextureRenderTarget2D>()), nullptr) << "no resource before its first update";

	EXPECT_EQ(Messages, TArray<FString>({TEXT("RenderTarget is null"), TEXT("RenderTarget resource is null")}));
}

TEST_F(VoxelTextureTest, UnsupportedPixelFormatsAreRefusedByName)
{
	// Goes through the engine's own format choice instead of the override, so the message names
	// the pixel format actually made, G8, and not the one asked for.
	UTextureRenderTarget2D* Target = New<UTextureRenderTarget2D>();
	Target->RenderTargetFormat = RTF_R8;   // made as G8
	Target->InitAutoFormat(2, 2);
	EXPECT_EQ(CreateSynchronously(Target), nullptr);

	EXPECT_EQ(CreateSynchronously(MakeTarget(PF_R8G8, 1, 1, {1, 2})), nullptr);

	EXPECT_EQ(Messages, TArray<FString>({
		TEXT("Unsupported format for CreateVoxelTextureFromRenderTarget: G8"),
		TEXT("Unsupported format for CreateVoxelTextureFromRenderTarget: R8G8")}));
}

// Rows of 3 texels: the readback pads them, so each row must be read at its own pitch.
TEST_F(VoxelTextureTest, ScalarFormatsBecomeTheirBuffersTexelForTexel)
{
	{
		// With rows of three, texel 3 is the first of the second row. If row padding were copied
		// along, index 3 would hold padding instead of 10.
		UVoxelTexture* Texture = CreateSynchronously(MakeTarget(PF_R8, 3, 2, {0, 1, 2, 10, 11, 255}));
		ASSERT_TRUE(Texture && Texture->Data);
		ASSERT_EQ(Texture->Data->Format, EVoxelTextureDataFormat::Byte);
		EXPECT_TRUE(Texture->Data->IsValid());
		const FVoxelByteBuffer& Buffer = static_cast<const FVoxelByteBuffer&>(*Texture->Data->Buffer);
		EXPECT_EQ(TArray<uint8>({Buffer[0], Buffer[1], Buffer[2], Buffer[3], Buffer[4], Buffer[5]}), TArray<uint8>({0, 1, 2, 10, 11, 255}));
		EXPECT_EQ(Texture->GetOuter(), GetTransientPackage());
	}
	{
		// 40000 does not fit a signed 16-bit integer, so a signed conversion on the way would
		// show.
		UVoxelTexture* Texture = CreateSynchronously(MakeTarget(PF_G16, 3, 1, ToBytes<uint16>({1, 40000, 65535})));
		ASSERT_TRUE(Texture && Texture->Data);
		ASSERT_EQ(Texture->Data->Format, EVoxelTextureDataFormat::UInt16);
		const FVoxelUInt16Buffer& Buffer = static_cast<const FVoxelUInt16Buffer&>(*Texture->Data->Buffer);
		EXPECT_EQ(TArray<uint16>({Buffer[0], Buffer[1], Buffer[2]}), TArray<uint16>({1, 40000, 65535}));
	}
	{
		// The negative and the very large value show that floats are copied without clamping to
		// 0..1 or passing through a half float.
		UVoxelTexture* Texture = CreateSynchronously(MakeTarget(PF_R32_FLOAT, 3, 1, ToBytes<float>({-1.5f, 0.f, 3e30f})));
		ASSERT_TRUE(Texture && Texture->Data);
		ASSERT_EQ(Texture->Data->Format, EVoxelTextureDataFormat::Float);
		const FVoxelFloatBuffer& Buffer = static_cast<const FVoxelFloatBuffer&>(*Texture->Data->Buffer);
		EXPECT_EQ(TArray<float>({Buffer[0], Buffer[1], Buffer[2]}), TArray<float>({-1.5f, 0.f, 3e30f}));
	}
	{
		// Half floats widen exactly: a subnormal, negative zero, infinity and NaN included.
		UVoxelTexture* Texture = CreateSynchronously(MakeTarget(PF_R16F, 3, 2, ToBytes<uint16>({0x3C00, 0x0001, 0x8000, 0x7C00, 0xFC00, 0x7E00})));
		ASSERT_TRUE(Texture && Texture->Data);
		ASSERT_EQ(Texture->Data->Format, EVoxelTextureDataFormat::Float);
		const FVoxelFloatBuffer& Buffer = static_cast<const FVoxelFloatBuffer&>(*Texture->Data->Buffer);
		EXPECT_EQ(Buffer[0], 1.f);
		// 0x0001 is the smallest half subnormal, 2^-24. It is a normal number as a 32-bit float,
		// so it must survive exactly and not be flushed to zero.
		EXPECT_EQ(Buffer[1], std::ldexp(1.f, -24));
		// Negative zero compares equal to zero, so the sign bit needs its own test.
		EXPECT_TRUE(Buffer[2] == 0.f && std::signbit(Buffer[2]));
		EXPECT_EQ(Buffer[3], std::numeric_limits<float>::infinity());
		EXPECT_EQ(Buffer[4], -std::numeric_limits<float>::infinity());
		EXPECT_TRUE(std::isnan(Buffer[5]));
	}
	EXPECT_TRUE(Messages.IsEmpty());
}

TEST_F(VoxelTextureTest, ColourFormatsBecomeColourBuffers)
{
	{
		// Bytes B, G, R, A per texel, kept in that order.
		UVoxelTexture* Texture = CreateSynchronously(MakeTarget(PF_B8G8R8A8, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}));
		ASSERT_TRUE(Texture && Texture->Data);
		ASSERT_EQ(Texture->Data->Format, EVoxelTextureDataFormat::Color);
		const FVoxelColorBuffer& Buffer = static_cast<const FVoxelColorBuffer&>(*Texture->Data->Buffer);
		// The second texel's bytes are 5, 6, 7, 8 as B, G, R, A, while the FColor constructor
		// takes R, G, B, A, hence 7, 6, 5, 8.
		EXPECT_EQ(Buffer[1], FColor(7, 6, 5, 8));
	}
	{
		// The values are exact in half precision, so plain equality holds after widening. The
		// second texel has four different channels, so swapped planes would be noticed.
		UVoxelTexture* Texture = CreateSynchronously(MakeTarget(PF_FloatRGBA, 2, 1, ToBytes<uint16>({Half(1.f), Half(1.f), Half(1.f), Half(1.f), Half(0.5f), Half(-2.f), Half(0.f), Half(0.25f)})));
		ASSERT_TRUE(Texture && Texture->Data);
		ASSERT_EQ(Texture->Data->Format, EVoxelTextureDataFormat::LinearColor);
		for (int32 Plane = 0; Plane < 4; Plane++)
		{
			EXPECT_EQ(Channel(*Texture->Data, 0, Plane), 1.f);
		}
		EXPECT_EQ(TArray<float>({Channel(*Texture->Data, 1, 0), Channel(*Texture->Data, 1, 1), Channel(*Texture->Data, 1, 2), Channel(*Texture->Data, 1, 3)}),
			TArray<float>({0.5f, -2.f, 0.f, 0.25f}));
	}
	{
		// None of these decimals is exact in binary, but 32-bit floats are copied without
		// conversion, so the same literals compare equal.
		UVoxelTexture* Texture = CreateSynchronously(MakeTarget(PF_A32B32G32R32F, 1, 1, ToBytes<float>({0.1f, 0.2f, 0.3f, 0.4f})));
		ASSERT_TRUE(Texture && Texture->Data);
		ASSERT_EQ(Texture->Data->Format, EVoxelTextureDataFormat::LinearColor);
		EXPECT_EQ(TArray<float>({Channel(*Texture->Data, 0, 0), Channel(*Texture->Data, 0, 1), Channel(*Texture->Data, 0, 2), Channel(*Texture->Data, 0, 3)}),
			TArray<float>({0.1f, 0.2f, 0.3f, 0.4f})) << "memory order into R, G, B, A";
	}
	EXPECT_TRUE(Messages.IsEmpty());
}

// With a render thread, the readback runs there and the texture is made by a game-thread task.
TEST_F(VoxelTextureTest, WithARenderThreadTheTextureIsMadeOnTheGameThreadAfterTheReadback)
{
	UTextureRenderTarget2D* Target = MakeTarget(PF_R8, 2, 1, {7, 9});
	// Stopping first gives a known state whether or not a render thread was already running.
	StopRenderingThread();
	StartRenderingThread();
	// Without a separate render thread the steps below would no longer show the hand-over between
	// threads, so the test ends here if there is none.
	ASSERT_TRUE(GIsThreadedRendering.load());

	UVoxelTexture* Texture = reinterpret_cast<UVoxelTexture*>(uintptr_t(1));
	// Texture is written later by the continuation, so this local has to stay alive until the
	// future completes.
	const FVoxelFuture Future = UVoxelTextureBlueprintLibrary::K2_CreateVoxelTextureFromRenderTarget(Texture, Target);
	EXPECT_EQ(Texture, nullptr) << "cleared first, set by the continuation";
	// Waits for the readback only. The expectation that follows holds because no game-thread task
	// has been run yet.
	FlushRenderingCommands();
	EXPECT_FALSE(Future.IsComplete()) << "the texture is made by a game-thread task";
	// The second step is queued for this thread, so it has to be run from here: waiting without
	// flushing the tasks would never complete the future.
	EXPECT_TRUE(FTestGameThread::PumpUntil([&] { FVoxelTaskContext::FlushGameThreadTasks(); return Future.IsComplete(); }));
	ASSERT_TRUE(Texture && Texture->Data);
	EXPECT_EQ(Texture->Data->SizeX, 2);

	// Nothing is flushed or pumped after this call, so the result has to be there on return.
	UVoxelTexture* Synchronous = CreateSynchronously(Target);
	ASSERT_TRUE(Synchronous && Synchronous->Data) << "the synchronous form runs both steps before it returns";
	EXPECT_EQ(static_cast<const FVoxelByteBuffer&>(*Synchronous->Data->Buffer)[1], 9);

	// Ends the render thread so that it does not outlast this test.
	StopRenderingThread();
	EXPECT_TRUE(Messages.IsEmpty());
}

TEST_F(VoxelTextureTest, TheLatentFormWritesTheTextureBeforeResuming)
{
	UTextureRenderTarget2D* Target = MakeTarget(PF_R8, 2, 2, {1, 2, 3, 4});
	UVoxelTexture* Texture = nullptr;
	const FLatentActionInfo Info(0, 1, TEXT(""), World);
	UVoxelTextureBlueprintLibrary_BlueprintOnly::CreateVoxelTextureFromRenderTargetAsync(World, Info, Texture, Target);
	// One action is registered and still waiting, which shows that the call returned without
	// finishing.
	EXPECT_EQ(World->GetLatentActionManager().GetNumActions(), 1);
	// The order follows the work: the readback runs on the render side, the task then makes the
	// texture, and the latent action can then see that it is done and be removed. Repeating the
	// round allows for steps that take more than one pass.
	ASSERT_TRUE(FTestGameThread::PumpUntil([&]
	{
		FlushRenderingCommands();
		FVoxelTaskContext::FlushGameThreadTasks();
		World->GetLatentActionManager().ProcessLatentActions(nullptr, 0.f);
		return World->GetLatentActionManager().GetNumActions() == 0;
	}));
	// Checked only once the action has gone, so a texture that arrived after the resume would be
	// missed here and fail.
	ASSERT_TRUE(Texture && Texture->Data);
	EXPECT_EQ(Texture->Data->Format, EVoxelTextureDataFormat::Byte);
}

TEST_F(VoxelTextureTest, APayloadRoundTripsInEveryFormat)
{
	// One payload for each of the five formats, with non-square sizes among them so that exchanged
	// width and height would show.
	const TArray<TSharedRef<FVoxelTextureData>> Payloads = {
		Make<FVoxelByteBuffer, uint8>(2, 1, {3, 250}),
		Make<FVoxelColorBuffer, FColor>(1, 2, {FColor(1, 2, 3, 4), FColor(5, 6, 7, 8)}),
		MakeLinearColor(2, 1, {FLinearColor(0.1f, 0.2f, 0.3f, 0.4f), FLinearColor(1, 2, 3, 4)}),
		Make<FVoxelUInt16Buffer, uint16>(1, 1, {65535}),
		MakeIndexed(3, 3),
	};
	for (const TSharedRef<FVoxelTextureData>& Payload : Payloads)
	{
		const TArray<uint8> Bytes = SavePayload(*Payload);
		FVoxelTextureData Loaded;
		ASSERT_TRUE(Load(Bytes, [&](FArchive& Ar) { Loaded.Serialize(Ar); }));
		EXPECT_EQ(Loaded.SizeX, Payload->SizeX);
		EXPECT_EQ(Loaded.SizeY, Payload->SizeY);
		EXPECT_EQ(Loaded.Format, Payload->Format);
		// Must hold before the buffers are compared, because the next line dereferences the loaded
		// one.
		ASSERT_TRUE(Loaded.IsValid());
		EXPECT_TRUE(Loaded.Buffer->Identical(*Payload->Buffer));
	}

	// Non-zero sizes without a buffer show that the sizes are not kept on their own: 4 by 4 comes
	// back as 0 by 0.
	FVoxelTextureData Empty;
	Empty.SizeX = 4;
	Empty.SizeY = 4;
	FVoxelTextureData Loaded;
	ASSERT_TRUE(Load(SavePayload(Empty), [&](FArchive& Ar) { Loaded.Serialize(Ar); }));
	EXPECT_EQ(Loaded.SizeX, 0) << "no buffer structure: no sizes";
	EXPECT_EQ(Loaded.SizeY, 0);
	EXPECT_FALSE(Loaded.Buffer);
}

TEST_F(VoxelTextureTest, DamagedPayloadsFailTheArchiveAndLeaveNoBuffer)
{
	// Overwrites the sizes after the buffer was built, so the saved sizes can disagree with the
	// saved count.
	const auto Saved = [&](const TSharedRef<FVoxelTextureData>& Data, const int32 SizeX, const int32 SizeY)
	{
		Data->SizeX = SizeX;
		Data->SizeY = SizeY;
		return SavePayload(*Data);
	};
	// The count, after int32 0, the sizes, the structure path, and the buffer's int32 0.
	const auto WithCount = [&](TArray<uint8> Bytes, const int32 Offset, const int32 Count)
	{
		// Bytes was passed by value, so the patch changes a copy and TwoTexels can serve several
		// cases.
		FMemory::Memcpy(Bytes.GetData() + Offset, &Count, 4);
		return Bytes;
	};
	const TArray<uint8> TwoTexels = Saved(Make<FVoxelByteBuffer, uint8>(2, 1, {1, 2}), 2, 1);
	// The data ends with the 4-byte count and two 1-byte texels, so in a save of 60 bytes the
	// count would start at 54.
	const int32 CountOffset = TwoTexels.Num() - 2 - 4;

	// The payload's layout written by hand, with any structure.
	const auto Crafted = [&](UScriptStruct* Struct, const int32 Count)
	{
		return Save([&](FArchive& Ar)
		{
			int32 Zero = 0;
			int32 Size = 1;
			Ar << Zero << Size << Size;
			FVoxelUtilities::SerializeObjectWithPath(Ar, Struct);
			int32 BufferCount = Count;
			Ar << Zero << BufferCount;
			// Sixteen bytes are plenty for the one element claimed, so a refusal must come from
			// the structure and not from running out of data.
			uint8 Bytes[16] = {};
			Ar.Serialize(Bytes, sizeof(Bytes));
		});
	};

	struct FCase
	{
		const TCHAR* Name;
		TArray<uint8> Bytes;
	};
	// Several cases pass a naive check: 0 * 5 equals an empty buffer's count, -1 * -1 equals one
	// texel, and 65536 * 65536 is 2^32, which wraps to 0 in 32 bits. A count of 1 << 30 has only
	// two bytes behind it and must be refused as well.
	TArray<FCase> Cases = {
		{TEXT("zero width, empty buffer"), Saved(Make<FVoxelByteBuffer, uint8>(0, 5, {}), 0, 5)},
		{TEXT("negative sizes"), Saved(Make<FVoxelByteBuffer, uint8>(1, 1, {1}), -1, -1)},
		{TEXT("count below the product"), Saved(Make<FVoxelByteBuffer, uint8>(2, 1, {1, 2}), 2, 2)},
		{TEXT("sizes whose product overflows 32 bits"), Saved(Make<FVoxelByteBuffer, uint8>(1, 1, {1}), 65536, 65536)},
		{TEXT("negative count"), WithCount(TwoTexels, CountOffset, -1)},
		{TEXT("count past the end"), WithCount(TwoTexels, CountOffset, 1 << 30)},
		{TEXT("truncated"), TArray<uint8>(TwoTexels.GetData(), TwoTexels.Num() - 1)},
		{TEXT("linear colour planes of other lengths"), Saved(MakeLinearColor(1, 1, {FLinearColor::White}), 1, 1)},
	};
	{
		// Grow the last plane of the linear-colour case by one texel.
		const TSharedRef<FVoxelTextureData> Data = MakeLinearColor(1, 1, {FLinearColor::White});
		FVoxelLinearColorBuffer& Color = static_cast<FVoxelLinearColorBuffer&>(*Data->Buffer);
		Color.A.Allocate(2);
		// Until now this last entry held a well-formed payload. The replacement relies on Last(),
		// so it has to run before the structure cases are added.
		Cases.Last().Bytes = SavePayload(*Data);
	}
	// A real structure that can be found by its path but does not derive from the buffer type, so
	// finding it is not enough.
	Cases.Add({TEXT("a structure that is no buffer"), Crafted(FVoxelTextureRef::StaticStruct(), 1)});
	// The two abstract types do belong to the buffer hierarchy, so they pass a test of ancestry
	// and must be refused for being abstract.
	Cases.Add({TEXT("the abstract buffer root"), Crafted(FVoxelBuffer::StaticStruct(), 1)});
	Cases.Add({TEXT("the abstract terminal buffer"), Crafted(FVoxelTerminalBuffer::StaticStruct(), 1)});

	for (const FCase& Case : Cases)
	{
		FVoxelTextureData Loaded;
		// Failing the archive is not enough: the payload must also be left without a buffer, so
		// that a caller who overlooks the error finds nothing half loaded.
		EXPECT_FALSE(Load(Case.Bytes, [&](FArchive& Ar) { Loaded.Serialize(Ar); })) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_FALSE(Loaded.Buffer) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_FALSE(Loaded.IsValid()) << TCHAR_TO_UTF8(Case.Name);
	}
}

TEST_F(VoxelTextureTest, ATextureSavedOutsideCookingHasNoPayloadAndACookedOneLoadsIt)
{
	UVoxelTexture* Texture = UVoxelTexture::Create(MakeIndexed(2, 2));
	const TArray<uint8> Saved = Save([&](FArchive& Ar) { Texture->Serialize(Ar); });
	UVoxelTexture* Loaded = New<UVoxelTexture>();
	ASSERT_TRUE(Load(Saved, [&](FArchive& Ar) { Loaded->Serialize(Ar); }));
	EXPECT_FALSE(Loaded->Data) << "the editor save writes no pixels";

	// What a cooked save holds: the texture's header with bNoPayload false, then the payload.
	FVoxelTextureData Payload = *MakeIndexed(2, 2);
	TArray<uint8> Cooked = Save([&](FArchive& Ar)
	{
		UVoxelTexture* Header = New<UVoxelTexture>();
		Header->Serialize(Ar);
	});
	// The header ends with int32 0 and bool bNoPayload: flip the flag, append the payload.
	Cooked[Cooked.Num() - 4] = 0;
	// The payload has to follow the header directly, since loading reads on from the flag.
	Cooked.Append(SavePayload(Payload));
	// Loads into the same object that just came back without data, so the payload seen below can
	// only come from these bytes.
	ASSERT_TRUE(Load(Cooked, [&](FArchive& Ar) { Loaded->Serialize(Ar); }));
	ASSERT_TRUE(Loaded->Data);
	EXPECT_TRUE(Loaded->Data->IsValid());
	EXPECT_TRUE(Loaded->Data->Buffer->Identical(*Payload.Buffer));

	// A flag that is not 0 or 1.
	TArray<uint8> BadFlag = Saved;
	// An archive stores a bool as four bytes, so this is the lowest byte of the flag, which now
	// reads as 2.
	BadFlag[BadFlag.Num() - 4] = 2;
	UVoxelTexture* Refused = New<UVoxelTexture>();
	EXPECT_FALSE(Load(BadFlag, [&](FArchive& Ar) { Refused->Serialize(Ar); }));
	EXPECT_FALSE(Refused->Data);
}

TEST_F(VoxelTextureTest, ThePinTypeMakesReferencesOfTexturesOnly)
{
	UVoxelTexture* Texture = UVoxelTexture::Create(MakeIndexed(1, 1));
	const FVoxelTextureRefPinType PinType;
	const FVoxelInstancedStruct Value = PinType.MakeStructValue(Texture);
	// The reference points into Value, so Value is kept in a named variable for as long as Ref is
	// used.
	const FVoxelTextureRef& Ref = Value.Get<FVoxelTextureRef>();
	EXPECT_EQ(Ref.Data, Texture->Data);
	EXPECT_EQ(Ref.Texture.Resolve(), Texture);
	EXPECT_EQ(PinType.GetObject(FVoxelTextureRef::StaticStruct(), &Ref).Resolve(), Texture);

	// An object of another class gives a default reference, with neither payload nor texture,
	// instead of failing.
	const FVoxelInstancedStruct OtherValue = PinType.MakeStructValue(New<UTextureRenderTarget2D>());
	const FVoxelTextureRef& Other = OtherValue.Get<FVoxelTextureRef>();
	EXPECT_FALSE(Other.Data);
	EXPECT_FALSE(Other.Texture.Resolve());
	EXPECT_EQ(PinType.GetAllowedClass(), UVoxelTexture::StaticClass());
}

TEST(VoxelTextureSampleBilinearTest, ReadsTexelsExactlyAndBlendsBetweenThem)
{
	const TSharedRef<FVoxelTextureData> Indexed = MakeIndexed(3, 3);
	// Positions here are in texels, with no scale: column 1 of row 2 is 1 + 2 * 3 = 7.
	EXPECT_EQ(FVoxelTextureData::SampleBilinear(*Indexed, FVector2D(1, 2), EVoxelTextureChannel::R), 7.f) << "an integral position reads one texel";
	EXPECT_EQ(FVoxelTextureData::SampleBilinear(*Indexed, FVector2D(0.5, 0), EVoxelTextureChannel::G), 0.5f) << "the channel is ignored";
	// Both coordinates wrap to 2, giving 2 + 2 * 3 = 8.
	EXPECT_EQ(FVoxelTextureData::SampleBilinear(*Indexed, FVector2D(-1, -1), EVoxelTextureChannel::R), 8.f) << "negative positions wrap";
	// The neighbours are texel 2 and, after wrapping, texel 0, so the mean is 1.
	EXPECT_FLOAT_EQ(FVoxelTextureData::SampleBilinear(*Indexed, FVector2D(2.5, 0), EVoxelTextureChannel::R), 1.f) << "between the last and first texels";

	const TSharedRef<FVoxelTextureData> PowerOfTwo = MakeIndexed(4, 2);
	// Power-of-two sizes wrap to the same rule: -1 becomes column 3 and 3 becomes row 1, giving 3
	// + 1 * 4 = 7.
	EXPECT_EQ(FVoxelTextureData::SampleBilinear(*PowerOfTwo, FVector2D(-1, 3), EVoxelTextureChannel::R), 7.f);

	const TSharedRef<FVoxelTextureData> Colour = Make<FVoxelColorBuffer, FColor>(1, 1, {FColor(128, 0, 255, 51)});
	// This sampler has no sRGB switch: the colour channels of byte colours are decoded through the
	// table, while alpha is only scaled, 51 / 255 = 0.2.
	EXPECT_EQ(FVoxelTextureData::SampleBilinear(*Colour, FVector2D(0, 0), EVoxelTextureChannel::R), VoxelTextureFunctionLibrary_sRGBToLinearTable[128]);
	EXPECT_EQ(FVoxelTextureData::SampleBilinear(*Colour, FVector2D(0, 0), EVoxelTextureChannel::B), 1.f);
	EXPECT_FLOAT_EQ(FVoxelTextureData::SampleBilinear(*Colour, FVector2D(0, 0), EVoxelTextureChannel::A), 0.2f);

	// In a 1 by 1 texture (3, 3) wraps to the only texel, and asking for A still reads the single
	// channel.
	EXPECT_EQ(FVoxelTextureData::SampleBilinear(*Make<FVoxelUInt16Buffer, uint16>(1, 1, {65535}), FVector2D(3, 3), EVoxelTextureChannel::A), 1.f);
	EXPECT_EQ(FVoxelTextureData::SampleBilinear(*MakeLinearColor(1, 1, {FLinearColor(1, 2, 3, 4)}), FVector2D(0, 0), EVoxelTextureChannel::B), 3.f);
}

TEST(VoxelTextureSampleBilinearTest, InvalidPayloadsGiveZero)
{
	FVoxelTextureData NoBuffer;
	NoBuffer.SizeX = 2;
	NoBuffer.SizeY = 2;
	// Zero sizes match the empty buffer's count, yet there is no texel to wrap a position to.
	const TSharedRef<FVoxelTextureData> ZeroSize = Make<FVoxelFloatBuffer, float>(0, 0, {});
	const TSharedRef<FVoxelTextureData> ShortBuffer = Make<FVoxelFloatBuffer, float>(2, 2, {1.f, 1.f, 1.f});
	TSharedRef<FVoxelTextureData> WrongFormat = Make<FVoxelFloatBuffer, float>(1, 1, {1.f});
	// The format now claims four planes while the buffer holds one, so trusting the format alone
	// would read the buffer as the wrong type.
	WrongFormat->Format = EVoxelTextureDataFormat::LinearColor;
	for (const FVoxelTextureData* Data : {&NoBuffer, &*ZeroSize, &*ShortBuffer, &*WrongFormat})
	{
		EXPECT_EQ(FVoxelTextureData::SampleBilinear(*Data, FVector2D(1, 1), EVoxelTextureChannel::R), 0.f);
	}
	// 1e300 is far beyond any integer index. The texels are 0 to 5, so a finite result fits a read
	// inside the buffer.
	EXPECT_TRUE(std::isfinite(FVoxelTextureData::SampleBilinear(*MakeIndexed(3, 2), FVector2D(1e300, -1e300), EVoxelTextureChannel::R)))
		<< "far positions read a texel without overflowing the index";
	(void)FVoxelTextureData::SampleBilinear(*MakeIndexed(3, 2), FVector2D(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()), EVoxelTextureChannel::R);
}
