// The texture graph functions: coordinate mapping, wrapping and rounding of the sampling kernels as
// SampleTexture drives them, per buffer type, their failure results, and the native registrations.

#include "Textures/VoxelTextureTestUtilities.h"
#include "Textures/VoxelTextureFunctionLibrary.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Kernels/VoxelTextureFunctionLibraryColorKernels.h"
#include "Messages/VoxelMessage.h"
#include "UObject/UObjectGlobals.h"
#include "gtest/gtest.h"

using namespace TextureTestPayloads;

namespace
{
	// Drives the function library directly, without a graph. The consumer turns whatever messages
	// are raised into strings, so a test can compare the exact list, including that it is empty.
	class VoxelTextureFunctionLibraryTest : public testing::Test
	{
	protected:
		UVoxelTextureFunctionLibrary* Library = nullptr;
		TArray<FString> Messages;
		TUniquePtr<FVoxelScopedMessageConsumer> Consumer;

		void SetUp() override
		{
			Library = NewObject<UVoxelTextureFunctionLibrary>();
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		}
		void TearDown() override
		{
			// The consumer's callback captures this and appends to Messages, so it is dropped
			// while the fixture is still whole.
			Consumer.Reset();
			Library->MarkAsGarbage();
		}

		// Fills in only the payload and leaves the texture object unset, so these tests show that
		// sampling works from Data alone. A null Data stands for a missing texture.
		static FVoxelTextureRef Ref(const TSharedPtr<const FVoxelTextureData>& Data)
		{
			FVoxelTextureRef Result;
			Result.Data = Data;
			return Result;
		}
		// X and Y are allocated separately because their lengths may differ on purpose: a single
		// value serves for all positions, as in {0, 1} with {0}, while four against three is the
		// mismatch tested below.
		static FVoxelVector2DBuffer Positions(const TArray<float>& X, const TArray<float>& Y)
		{
			FVoxelVector2DBuffer Result;
			Result.X.Allocate(X.Num());
			Result.Y.Allocate(Y.Num());
			for (int32 Index = 0; Index < X.Num(); Index++)
			{
				Result.X.Edit(Index) = X[Index];
			}
			for (int32 Index = 0; Index < Y.Num(); Index++)
			{
				Result.Y.Edit(Index) = Y[Index];
			}
			return Result;
		}
		// Copying into an array makes the comparison cover the number of values as well as the
		// values themselves.
		static TArray<float> Plane(const FVoxelFloatBuffer& Buffer)
		{
			TArray<float> Values;
			for (int32 Index = 0; Index < Buffer.Num(); Index++)
			{
				Values.Add(Buffer[Index]);
			}
			return Values;
		}
		FVoxelLinearColorBuffer Sample(const TSharedPtr<const FVoxelTextureData>& Data, const FVoxelVector2DBuffer& Position, const float Scale,
			const EVoxelTextureInterpolation Interpolation = EVoxelTextureInterpolation::NearestNeighbor, const bool bSRGB = false) const
		{
			return Library->SampleTexture(Ref(Data), Position, Scale, Interpolation, bSRGB);
		}
		// A failed sample is one zero per channel, whatever the number of positions: two positions
		// on a broken payload still give a single value, which this comparison insists on.
		static void ExpectZero(const FVoxelLinearColorBuffer& Result)
		{
			for (const FVoxelFloatBuffer* Channel : {&Result.R, &Result.G, &Result.B, &Result.A})
			{
				EXPECT_EQ(Plane(*Channel), TArray<float>({0.f}));
			}
		}
	};
}

TEST_F(VoxelTextureFunctionLibraryTest, PositionsMapToTexelsWithoutHalfTexelShiftAndRepeat)
{
	// Texel i holds i: the values read are the texel indices.
	const TSharedRef<FVoxelTextureData> Four = MakeIndexed(4, 4);
	// The texel coordinate is x / Scale * SizeX: 25 / 100 * 4 = 1, while 100 and 125 give 4 and 5,
	// which wrap to 0 and 1.
	EXPECT_EQ(Plane(Sample(Four, Positions({0, 25, 100, 125}, {0}), 100.f).R), TArray<float>({0, 1, 0, 1}));

	const TSharedRef<FVoxelTextureData> Three = MakeIndexed(3, 3);
	EXPECT_EQ(Plane(Sample(Three, Positions({-1}, {0}), 3.f).R), TArray<float>({2})) << "non-power-of-two wrap of a negative position";
	// Rows wrap like columns: y = -1 becomes row 2, whose first texel is 2 * 3 = 6, and y = 4
	// becomes row 1, whose first texel is 3.
	EXPECT_EQ(Plane(Sample(Three, Positions({0}, {-1, 4}), 3.f).R), TArray<float>({6, 3}));

	// u = x: halves round to the even texel.
	EXPECT_EQ(Plane(Sample(Four, Positions({0.5f, 1.5f, 2.5f}, {0}), 4.f).R), TArray<float>({0, 2, 2}));

	// At 0.5 the result is halfway between texels 0 and 1. At 3.5 the neighbours are texel 3 and,
	// by wrapping, texel 0, so the mean is 1.5.
	EXPECT_EQ(Plane(Sample(Four, Positions({0.5f, 3.5f}, {0}), 4.f, EVoxelTextureInterpolation::Bilinear).R), TArray<float>({0.5f, 1.5f}))
		<< "bilinear blends the last texel with the first";
	// Column 1 of row 1 in a 4 wide texture is texel 1 + 1 * 4 = 5. The kernel is floating-point
	// arithmetic, hence the tolerant comparison.
	EXPECT_FLOAT_EQ(Sample(Four, Positions({1}, {1}), 4.f, EVoxelTextureInterpolation::Bicubic).R[0], 5.f) << "bicubic passes through texels";
	EXPECT_EQ(Plane(Sample(Four, Positions({1}, {1}), 4.f, static_cast<EVoxelTextureInterpolation>(7)).R), TArray<float>({5})) << "unknown values sample nearest";
	EXPECT_TRUE(Messages.IsEmpty());
}

TEST_F(VoxelTextureFunctionLibraryTest, SingleChannelTexturesShareOnePlaneAcrossTheColour)
{
	// Bytes are scaled by 1 / 255, so 51 reads as 0.2 and 255 as exactly 1.
	const TSharedRef<FVoxelTextureData> Bytes = Make<FVoxelByteBuffer, uint8>(2, 1, {51, 255});
	const FVoxelLinearColorBuffer Grey = Sample(Bytes, Positions({0, 1}, {0}), 2.f);
	EXPECT_EQ(Plane(Grey.R), TArray<float>({51 / 255.f, 1.f}));
	for (const FVoxelFloatBuffer* Channel : {&Grey.G, &Grey.B, &Grey.A})
	{
		// Comparing the storage addresses, not the values, is what tells a shared plane from equal
		// copies.
		EXPECT_EQ(Channel->GetRawData(), Grey.R.GetRawData()) << "one plane, not four copies";
	}

	// 16-bit texels are scaled by 65535 instead. Reading A shows that the single channel reaches
	// alpha here too.
	const TSharedRef<FVoxelTextureData> Words = Make<FVoxelUInt16Buffer, uint16>(2, 1, {0, 65535});
	EXPECT_EQ(Plane(Sample(Words, Positions({1}, {0}), 2.f).A), TArray<float>({1.f}));
}

TEST_F(VoxelTextureFunctionLibraryTest, ColourTexturesDecodeSRGBOnlyWhenAsked)
{
	// Red and alpha hold the same byte, so once decoding is on, any difference between them comes
	// from the sRGB step: red drops to about 0.216 while alpha stays at 128 / 255, about 0.502.
	const TSharedRef<FVoxelTextureData> Colour = Make<FVoxelColorBuffer, FColor>(1, 1, {FColor(128, 64, 255, 128)});
	const FVoxelLinearColorBuffer Raw = Sample(Colour, Positions({0}, {0}), 1.f);
	EXPECT_EQ(TArray<float>({Raw.R[0], Raw.G[0], Raw.B[0], Raw.A[0]}), TArray<float>({128 / 255.f, 64 / 255.f, 1.f, 128 / 255.f}));

	const FVoxelLinearColorBuffer Decoded = Sample(Colour, Positions({0}, {0}), 1.f, EVoxelTextureInterpolation::NearestNeighbor, true);
	EXPECT_NEAR(Decoded.R[0], 0.2158605f, 1e-6f);
	EXPECT_EQ(Decoded.G[0], VoxelTextureFunctionLibrary_sRGBToLinearTable[64]);
	EXPECT_EQ(Decoded.A[0], 128 / 255.f) << "alpha is never decoded";

	const TSharedRef<FVoxelTextureData> Linear = MakeLinearColor(2, 1, {FLinearColor(1, 2, 3, 4), FLinearColor(5, 6, 7, 8)});
	// The position falls halfway between the two texels, so red is (1 + 5) / 2 = 3 and the other
	// planes follow likewise. The sRGB flag is set to show that it has no effect on linear
	// colours.
	const FVoxelLinearColorBuffer Planes = Sample(Linear, Positions({0.5f}, {0}), 2.f, EVoxelTextureInterpolation::Bilinear, true);
	EXPECT_EQ(TArray<float>({Planes.R[0], Planes.G[0], Planes.B[0], Planes.A[0]}), TArray<float>({3, 4, 5, 6})) << "each plane on its own, never decoded";
}

TEST_F(VoxelTextureFunctionLibraryTest, MissingOrInconsistentPayloadsReportAndGiveZero)
{
	ExpectZero(Sample(nullptr, Positions({0}, {0}), 1.f));
	// GetSize reports a null texture as SampleTexture does, but IsValid answers without a message,
	// which is why the list below has two null entries and not three.
	EXPECT_EQ(Library->GetSize(Ref(nullptr)), FIntPoint(0, 0));
	EXPECT_FALSE(Library->IsValid(Ref(nullptr)));

	// The sizes are valid, so the absent buffer is the only reason to refuse this payload.
	FVoxelTextureData NoBuffer;
	NoBuffer.SizeX = 1;
	NoBuffer.SizeY = 1;
	const TSharedRef<FVoxelTextureData> Short = Make<FVoxelFloatBuffer, float>(2, 2, {1, 2, 3});
	// 0 * 7 equals the empty buffer's count, so comparing the product with the count would accept
	// it; the sizes themselves must be checked.
	const TSharedRef<FVoxelTextureData> ZeroWidth = Make<FVoxelFloatBuffer, float>(0, 7, {});
	// -1 * -1 is 1, which matches the single texel, so again only a check of the sizes' sign can
	// refuse it.
	const TSharedRef<FVoxelTextureData> Negative = Make<FVoxelFloatBuffer, float>(-1, -1, {1});
	const TSharedRef<FVoxelTextureData> UnevenPlanes = MakeLinearColor(1, 1, {FLinearColor::White});
	// Emptying alpha leaves the other three planes with one texel, so the planes have to be
	// checked one by one.
	static_cast<FVoxelLinearColorBuffer&>(*UnevenPlanes->Buffer).A.Allocate(0);
	for (const TSharedPtr<const FVoxelTextureData>& Data : TArray<TSharedPtr<const FVoxelTextureData>>({MakeShared<FVoxelTextureData>(NoBuffer), Short, ZeroWidth, Negative, UnevenPlanes}))
	{
		ExpectZero(Sample(Data, Positions({0, 1}, {0}), 1.f, EVoxelTextureInterpolation::Bilinear));
	}
	EXPECT_EQ(Library->GetSize(Ref(Short)), FIntPoint(2, 2));
	EXPECT_TRUE(Library->IsValid(Ref(Short))) << "a payload is there, however inconsistent";

	EXPECT_EQ(Messages, TArray<FString>({
		TEXT("Unknown node: Texture is null"),
		TEXT("Unknown node: Texture is null"),
		TEXT("Unknown node: Texture buffer is invalid"),
		TEXT("Unknown node: Texture buffer is invalid"),
		TEXT("Unknown node: Texture buffer is invalid"),
		TEXT("Unknown node: Texture buffer is invalid"),
		TEXT("Unknown node: Texture buffer is invalid")}));

	Messages.Reset();
	ExpectZero(Sample(Make<FVoxelInt32Buffer, int32>(1, 1, {5}), Positions({0}, {0}), 1.f));
	EXPECT_TRUE(Messages.IsEmpty()) << "another buffer type gives zeros silently";

	// Four x values against three y values is neither equal lengths nor a single shared value, so
	// the call must fail before any texel is read.
	ExpectZero(Sample(MakeIndexed(2, 2), Positions({0, 1, 2, 3}, {0, 1, 2}), 1.f));
	EXPECT_EQ(Messages, TArray<FString>({TEXT("Unknown node: Inputs have different buffer sizes")})) << "never read past the shorter member";
}

TEST_F(VoxelTextureFunctionLibraryTest, EveryFunctionHasANativeImplementation)
{
	for (const TCHAR* Name : {TEXT("GetSize"), TEXT("IsValid"), TEXT("SampleTexture")})
	{
		const UFunction* Function = UVoxelTextureFunctionLibrary::StaticClass()->FindFunctionByName(FName(Name));
		// Stops the test at a missing name, since the lookup on the next line needs a function.
		ASSERT_TRUE(Function) << TCHAR_TO_UTF8(Name);
		EXPECT_TRUE(FVoxelNativeFunctionRegistration::FindImplementation(Function)) << TCHAR_TO_UTF8(Name);
	}
}
