// Exporting a height layer to a render target: the checks, sampling, packing and upload.

#include "Query/VoxelRenderTargetExport.h"
#include "Query/VoxelQueryBlueprintLibrary.h"
#include "Engine/TextureRenderTarget2D.h"
#include "RenderingThread.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/VoxelMetadata.h"
#include "QueryTestFixture.h"

namespace
{
	// Gives each test a registered plane, a 4 x 2 single-channel float target and a record of the
	// messages raised.
	class VoxelRenderTargetExportTest : public FQueryTest
	{
	protected:
		UTextureRenderTarget2D* Target = nullptr;
		TArray<FString> Messages;
		// Held by pointer so that it can start after the base SetUp and end before the base
		// TearDown.
		TUniquePtr<FVoxelScopedMessageConsumer> Consumer;

		void SetUp() override
		{
			FQueryTest::SetUp();
			Register(FTestPlaneStampRuntime::Make(Height));
			Target = New<UTextureRenderTarget2D>();
			Target->RenderTargetFormat = RTF_R32f;
			Target->InitAutoFormat(4, 2);
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		}
		void TearDown() override
		{
			// The consumer's lambda writes to Messages through this, so it goes first and messages
			// raised during the base teardown are not recorded.
			Consumer.Reset();
			FQueryTest::TearDown();
		}

		FVoxelStackHeightLayer Layer() const
		{
			return FVoxelStackHeightLayer(Stack, Height);
		}
		// Each channel comes from a different source, so at x = -400 a texel reads 0, 2, 0, -1.
		// The null metadata in B covers a channel with nothing to query.
		static FVoxelColorQuery HeightQuery()
		{
			FVoxelColorQuery Query;
			Query.R = UVoxelQueryBlueprintLibrary::QueryHeight();
			Query.G = UVoxelQueryBlueprintLibrary::MakeConstant(2.f);
			Query.B = UVoxelQueryBlueprintLibrary::QueryMetadata(nullptr, EVoxelTextureChannel::R);
			Query.A = UVoxelQueryBlueprintLibrary::MakeConstant(-1.f);
			return Query;
		}
		// The blueprint-only call has its outcome in bSuccess by the time it returns, so tests can
		// read the texels straight away.
		bool ExportSynchronously(const FVoxelBox2D& Zone, const FVoxelColorQuery& Query = HeightQuery())
		{
			bool bSuccess = false;
			UVoxelQueryBlueprintLibrary_BlueprintOnly::ExportVoxelDataToRenderTarget(bSuccess, World, Target, Layer(), Zone, Query);
			return bSuccess;
		}
		// T is the type of one channel, not of a texel: a 4 x 2 RGBA32f target has 128 bytes and
		// gives 32 floats. Rendering commands are flushed first, since an upload still in the
		// queue would leave old contents to be read.
		template <typename T>
		TArray<T> ReadTexels() const
		{
			FlushRenderingCommands();
			const FRHITexture* Texture = Target->GameThread_GetRenderTargetResource()->GetTexture2DRHI();
			TArray<T> Texels;
			Texels.SetNumUninitialized(int32(Texture->GetNumBytes() / int64(sizeof(T))));
			FMemory::Memcpy(Texels.GetData(), Texture->GetData(), Texels.Num() * sizeof(T));
			return Texels;
		}
		// A NaN never compares equal, not even to itself, so NaN texels are compared by their
		// bits.
		static uint32 Bits(const float Value)
		{
			uint32 Result;
			FMemory::Memcpy(&Result, &Value, sizeof(Result));
			return Result;
		}
	};

	// On the 4 x 2 target each texel covers 100 units along both axes.
	const FVoxelBox2D Zone(FVector2D(0, 0), FVector2D(400, 200));
}

TEST_F(VoxelRenderTargetExportTest, ChecksFailInOrderWithTheirMessages)
{
	UTextureRenderTarget2D* Overridden = New<UTextureRenderTarget2D>();
	Overridden->RenderTargetFormat = RTF_R32f;
	// Unlike the single-channel float format that RTF_R32f implies.
	Overridden->OverrideFormat = PF_FloatRGBA;
	UTextureRenderTarget2D* OutOfTable = New<UTextureRenderTarget2D>();
	OutOfTable->RenderTargetFormat = ETextureRenderTargetFormat(11);
	OutOfTable->OverrideFormat = PF_R32_FLOAT;
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	const double Inf = std::numeric_limits<double>::infinity();

	struct FCase
	{
		const char* Name;
		UWorld* World;
		UTextureRenderTarget2D* Target;
		FVoxelStackHeightLayer Layer;
		FVoxelBox2D Zone;
		const TCHAR* Message;
	};
	UVoxelHeightLayer* NotInStack = New<UVoxelHeightLayer>();
	// Several rows break more than one rule, which pins the order of the checks: world, target,
	// layer, zone. The first row also has a null target and an empty zone, yet reports only the
	// world. NaN, infinite and inverted zones all count as empty.
	const FCase Cases[] = {
		{"no world, no target", nullptr, nullptr, Layer(), FVoxelBox2D(), TEXT("World is null")},
		{"no target, empty zone", World, nullptr, Layer(), FVoxelBox2D(), TEXT("RenderTarget is null")},
		{"a layer the stack does not list", World, Target, FVoxelStackHeightLayer(Stack, NotInStack), FVoxelBox2D(), TEXT("Layer is null")},
		{"all-zero zone", World, Target, Layer(), FVoxelBox2D(), TEXT("ZoneToQuery is empty")},
		{"NaN in the zone", World, Target, Layer(), FVoxelBox2D(FVector2D(0, 0), FVector2D(NaN, 10)), TEXT("ZoneToQuery is empty")},
		{"infinite zone", World, Target, Layer(), FVoxelBox2D(FVector2D(-Inf, 0), FVector2D(10, 10)), TEXT("ZoneToQuery is empty")},
		{"inverted zone", World, Target, Layer(), FVoxelBox2D(FVector2D(10, 0), FVector2D(0, 10)), TEXT("ZoneToQuery is empty")},
		{"override unlike the implied format", World, Overridden, Layer(), Zone, TEXT("RenderTarget has OverrideFormat set, this is not supported")},
		{"override on a format outside the table", World, OutOfTable, Layer(), Zone, TEXT("RenderTarget has OverrideFormat set, this is not supported")},
	};
	for (const FCase& Case : Cases)
	{
		Messages.Reset();
		const TVoxelFuture<bool> Future = FVoxelRenderTargetExport::Export(Case.World, Case.Target, FVoxelStackLayer(Case.Layer.Stack, Case.Layer.Layer), Case.Zone, HeightQuery());
		// A failed check completes the future before Export returns, so no tasks are flushed here.
		ASSERT_TRUE(Future.IsComplete()) << Case.Name;
		EXPECT_FALSE(*Future.GetValueChecked()) << Case.Name;
		// Exactly one message, as the first failed check ends the export.
		ASSERT_EQ(Messages.Num(), 1) << Case.Name;
		EXPECT_EQ(Messages[0], Case.Message) << Case.Name;
	}
}

TEST_F(VoxelRenderTargetExportTest, TexelsSampleTheLowerCornerRowByRow)
{
	// Sampling starts on the zone's lower corner, so the first texel is 100; texel centres would
	// give 112.5 at x = 50. The plane does not vary with y, so both rows are the same.
	ASSERT_TRUE(ExportSynchronously(Zone));
	EXPECT_TRUE(Messages.IsEmpty());
	// X = 0, 100, 200, 300 on both rows: h = 100 + 0.25 x.
	EXPECT_EQ(ReadTexels<float>(), TArray<float>({100, 125, 150, 175, 100, 125, 150, 175}));

	Target->RenderTargetFormat = RTF_RGBA32f;
	// The new format reaches the texture when the resource is rebuilt, so this has to come before
	// the export.
	Target->UpdateResourceImmediate(true);
	// Equal minimum and maximum x are accepted as long as y has an extent. The height at x = -400
	// is 100 - 100 = 0.
	ASSERT_TRUE(ExportSynchronously(FVoxelBox2D(FVector2D(-400, 0), FVector2D(-400, 10))));
	const TArray<float> Texels = ReadTexels<float>();
	ASSERT_EQ(Texels.Num(), 32);
	// A zone without width samples one column again and again; a metadata channel without metadata is 0.
	for (int32 Texel = 0; Texel < 8; Texel++)
	{
		EXPECT_EQ(Texels[Texel * 4 + 0], 0.f) << Texel;
		EXPECT_EQ(Texels[Texel * 4 + 1], 2.f) << Texel;
		EXPECT_EQ(Texels[Texel * 4 + 2], 0.f) << Texel;
		EXPECT_EQ(Texels[Texel * 4 + 3], -1.f) << Texel;
	}

	// An override equal to the implied format passes.
	Target->OverrideFormat = PF_A32B32G32R32F;
	EXPECT_TRUE(ExportSynchronously(Zone));
}

TEST_F(VoxelRenderTargetExportTest, TexelsWithoutHeightHoldEachFormatsNoValue)
{
	// Beyond the plane, which ends at x = 1000.
	const FVoxelBox2D Outside(FVector2D(2000, 0), FVector2D(2400, 200));

	ASSERT_TRUE(ExportSynchronously(Outside));
	for (const float Texel : ReadTexels<float>())
	{
		// With every bit set the value is a NaN, so the float itself could not be compared.
		EXPECT_EQ(Bits(Texel), 0xFFFFFFFFu);
	}

	Target->RenderTargetFormat = RTF_R16f;
	Target->UpdateResourceImmediate(true);
	ASSERT_TRUE(ExportSynchronously(Outside));
	// The same missing value as a half: a NaN with the sign, the exponent and the top mantissa bit
	// set.
	EXPECT_EQ(ReadTexels<uint16>(), TArray<uint16>({0xFE00, 0xFE00, 0xFE00, 0xFE00, 0xFE00, 0xFE00, 0xFE00, 0xFE00}));

	Target->RenderTargetFormat = RTF_R8;
	Target->UpdateResourceImmediate(true);
	ASSERT_TRUE(ExportSynchronously(Outside));
	// Bytes have no NaN, so a missing height becomes 0 and cannot be told from a real 0.
	EXPECT_EQ(ReadTexels<uint8>(), TArray<uint8>({0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(VoxelRenderTargetExportTest, AnUnpackedFormatReportsAndFails)
{
	Target->RenderTargetFormat = RTF_RGB10A2;
	Target->UpdateResourceImmediate(true);
	// The target, layer and zone are all valid, so the format alone makes this fail, with a single
	// message.
	EXPECT_FALSE(ExportSynchronously(Zone));
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_EQ(Messages[0], TEXT("ExportVoxelDataToRenderTarget: Unsupported render target format RTF_RGB10A2"));
	EXPECT_EQ(ReadTexels<uint32>(), TArray<uint32>({0, 0, 0, 0, 0, 0, 0, 0})) << "nothing uploaded";
}

TEST_F(VoxelRenderTargetExportTest, AResizeOrALostTargetBeforeTheUploadFails)
{
	// The export begins for a 4 x 2 target, so its eight texels no longer fit once the target is 8
	// x 2.
	const TVoxelFuture<bool> Resized = FVoxelRenderTargetExport::Export(World, Target, FVoxelStackLayer(Stack, Height), Zone, HeightQuery());
	// The upload runs on the game thread after the worker: nothing of it has run yet.
	Target->ResizeTarget(8, 2);
	// Runs the pending tasks until the future completes. A failed upload must still complete it,
	// or this wait would not end.
	GVoxelGlobalTaskContext->FlushTasksUntil([&] { return Resized.IsComplete(); });
	EXPECT_FALSE(*Resized.GetValueChecked());
	// All 16 texels of the new size are 0: no part of the old result was uploaded.
	EXPECT_EQ(ReadTexels<float>(), TArray<float>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

	UTextureRenderTarget2D* Lost = New<UTextureRenderTarget2D>();
	Lost->RenderTargetFormat = RTF_R32f;
	Lost->InitAutoFormat(4, 2);
	const TVoxelFuture<bool> Gone = FVoxelRenderTargetExport::Export(World, Lost, FVoxelStackLayer(Stack, Height), Zone, HeightQuery());
	// The object is marked as garbage while its memory is still there, so the upload has to check
	// the object's validity; a null test on a raw pointer would not notice.
	Lost->MarkAsGarbage();
	GVoxelGlobalTaskContext->FlushTasksUntil([&] { return Gone.IsComplete(); });
	EXPECT_FALSE(*Gone.GetValueChecked());
}

TEST_F(VoxelRenderTargetExportTest, TheDirectCallLeavesItsOutParameterAlone)
{
	// Starts as true so that the clearing shows.
	bool bSuccess = true;
	const TVoxelFuture<bool> Future = UVoxelQueryBlueprintLibrary::K2_ExportVoxelDataToRenderTarget(bSuccess, World, Target, Layer(), Zone, HeightQuery());
	EXPECT_FALSE(bSuccess) << "cleared first";
	GVoxelGlobalTaskContext->FlushTasksUntil([&] { return Future.IsComplete(); });
	// Callers of this version must read the future, since bSuccess stays false even when the
	// export succeeds.
	EXPECT_TRUE(*Future.GetValueChecked());
	EXPECT_FALSE(bSuccess) << "the outcome is the future's, not written after return";
}

TEST_F(VoxelRenderTargetExportTest, ColourAndNormalMetadataGiveTheComponentAsked)
{
	UVoxelLinearColorMetadata* Tint = New<UVoxelLinearColorMetadata>();
	UVoxelNormalMetadata* Normal = New<UVoxelNormalMetadata>();
	Target->RenderTargetFormat = RTF_RGBA32f;
	Target->UpdateResourceImmediate(true);

	// The plane writes the colour (7, 8, 9, 10) and the normal +Z.
	ASSERT_TRUE(ExportSynchronously(Zone, UVoxelQueryBlueprintLibrary::QueryColorMetadata(Tint)));
	TArray<float> Texels = ReadTexels<float>();
	ASSERT_EQ(Texels.Num(), 32);
	for (int32 Texel = 0; Texel < 8; Texel++)
	{
		EXPECT_EQ(Texels[Texel * 4 + 0], 7.f) << Texel;
		EXPECT_EQ(Texels[Texel * 4 + 1], 8.f) << Texel;
		EXPECT_EQ(Texels[Texel * 4 + 2], 9.f) << Texel;
		EXPECT_EQ(Texels[Texel * 4 + 3], 10.f) << Texel;
	}

	FVoxelColorQuery Query;
	// On the normal +Z, R picks x = 0, B picks z = 1 and A has nothing to pick, so it gives 0. The
	// channel asked for is independent of the one written: the colour's G, 8, goes to the target's
	// B.
	Query.R = UVoxelQueryBlueprintLibrary::QueryMetadata(Normal, EVoxelTextureChannel::R);
	Query.G = UVoxelQueryBlueprintLibrary::QueryMetadata(Normal, EVoxelTextureChannel::B);
	Query.B = UVoxelQueryBlueprintLibrary::QueryMetadata(Tint, EVoxelTextureChannel::G);
	Query.A = UVoxelQueryBlueprintLibrary::QueryMetadata(Normal, EVoxelTextureChannel::A);
	ASSERT_TRUE(ExportSynchronously(Zone, Query));
	Texels = ReadTexels<float>();
	ASSERT_EQ(Texels.Num(), 32);
	for (int32 Texel = 0; Texel < 8; Texel++)
	{
		// The normal's x and z are compared with a tolerance, the colour exactly.
		EXPECT_NEAR(Texels[Texel * 4 + 0], 0.f, 0.01f) << Texel;
		EXPECT_NEAR(Texels[Texel * 4 + 1], 1.f, 0.01f) << Texel;
		EXPECT_EQ(Texels[Texel * 4 + 2], 8.f) << Texel;
		EXPECT_EQ(Texels[Texel * 4 + 3], 0.f) << "a normal has no fourth component";
	}
}
