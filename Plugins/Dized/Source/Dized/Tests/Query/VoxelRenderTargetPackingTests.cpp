// Packing float channels into the texel bytes of each render-target format.

#include "Query/VoxelRenderTargetPacking.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace
{
	// The value a layer gives where nothing was written.
	const float NoValue = std::bit_cast<float>(0xFFFFFFFFu);

	// Views the packed bytes as values of T in the machine's byte order. Bytes left over after the
	// last whole T are dropped.
	template <typename T>
	TArray<T> Read(const TArray<uint8>& Bytes)
	{
		TArray<T> Values;
		Values.SetNumUninitialized(Bytes.Num() / int32(sizeof(T)));
		FMemory::Memcpy(Values.GetData(), Bytes.GetData(), Values.Num() * sizeof(T));
		return Values;
	}
}

TEST(VoxelRenderTargetPackingTest, EveryFormatLaysOutItsChannelsPerTexel)
{
	// R and G have one value per texel; B and A have a single value, which is repeated for both
	// texels.
	const float R[] = {0.f, 0.5f};
	const float G[] = {1.f, 2.f};
	const float B[] = {0.25f};
	const float A[] = {-1.f};

	struct FCase
	{
		ETextureRenderTargetFormat Format;
		TArray<uint8> Expected;
	};
	// Builds the expected bytes of 16-bit channels, low byte first.
	auto Halves = [](std::initializer_list<float> Values)
	{
		TArray<uint8> Bytes;
		for (const float Value : Values)
		{
			const uint16 Half = FFloat16::FloatToHalfBits(Value);
			Bytes.Add(uint8(Half & 0xFF));
			Bytes.Add(uint8(Half >> 8));
		}
		return Bytes;
	};
	// The same for 32-bit channels. Shifting gives low byte first on any machine.
	auto Floats = [](std::initializer_list<float> Values)
	{
		TArray<uint8> Bytes;
		for (const float Value : Values)
		{
			const uint32 Word = std::bit_cast<uint32>(Value);
			for (int32 Shift = 0; Shift < 32; Shift += 8)
			{
				Bytes.Add(uint8(Word >> Shift));
			}
		}
		return Bytes;
	};
	// The inputs are already clamped as the byte formats need: G = 2 of the second texel becomes 1
	// and A = -1 becomes 0.
	const FColor SRGB0 = FLinearColor(0.f, 1.f, 0.25f, 0.f).ToFColorSRGB();
	const FColor SRGB1 = FLinearColor(0.5f, 1.f, 0.25f, 0.f).ToFColorSRGB();
	// Channels are interleaved by texel, and those a format lacks are left out. In RGBA8, 0.25 *
	// 255.999 is 63.99975 and gives 63; in the float formats 2 and -1 stay unclamped.
	const FCase Cases[] = {
		// 0.5 * 255.999 is 127.9995: bytes are floored, not rounded.
		{RTF_R8, {0, 127}},
		{RTF_RG8, {0, 255, 127, 255}},
		{RTF_RGBA8, {0, 255, 63, 0, 127, 255, 63, 0}},
		{RTF_RGBA8_SRGB, {SRGB0.R, SRGB0.G, SRGB0.B, SRGB0.A, SRGB1.R, SRGB1.G, SRGB1.B, SRGB1.A}},
		{RTF_R16f, Halves({0.f, 0.5f})},
		{RTF_RG16f, Halves({0.f, 1.f, 0.5f, 2.f})},
		{RTF_RGBA16f, Halves({0.f, 1.f, 0.25f, -1.f, 0.5f, 2.f, 0.25f, -1.f})},
		{RTF_R32f, Floats({0.f, 0.5f})},
		{RTF_RG32f, Floats({0.f, 1.f, 0.5f, 2.f})},
		{RTF_RGBA32f, Floats({0.f, 1.f, 0.25f, -1.f, 0.5f, 2.f, 0.25f, -1.f})},
	};
	for (const FCase& Case : Cases)
	{
		const TArray<uint8> Bytes = FVoxelRenderTargetPacking::Pack(Case.Format, 2, R, G, B, A);
		EXPECT_EQ(Bytes, Case.Expected) << int32(Case.Format);
		// Ties the two functions together: a format's texel size must match what Pack writes.
		EXPECT_EQ(Bytes.Num(), 2 * FVoxelRenderTargetPacking::GetBytesPerTexel(Case.Format)) << int32(Case.Format);
	}
}

TEST(VoxelRenderTargetPackingTest, TexelsWithoutValueAreAllOnesNaNInFloatHalfNaNInHalfAndZeroInBytes)
{
	const float Missing[] = {NoValue};
	const float One[] = {1.f};

	// A single missing value spreads over all three texels with its bits unchanged.
	EXPECT_EQ(Read<uint32>(FVoxelRenderTargetPacking::Pack(RTF_R32f, 3, Missing, One, One, One)), TArray<uint32>({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
	EXPECT_EQ(Read<uint32>(FVoxelRenderTargetPacking::Pack(RTF_RGBA32f, 1, Missing, One, One, One))[0], 0xFFFFFFFFu);
	// Converting to half gives 0xFE00, still a NaN, not a large number or 0.
	EXPECT_EQ(Read<uint16>(FVoxelRenderTargetPacking::Pack(RTF_R16f, 2, Missing, One, One, One)), TArray<uint16>({0xFE00, 0xFE00}));
	EXPECT_EQ(Read<uint16>(FVoxelRenderTargetPacking::Pack(RTF_RGBA16f, 1, Missing, Missing, Missing, Missing)), TArray<uint16>({0xFE00, 0xFE00, 0xFE00, 0xFE00}));
	EXPECT_EQ(FVoxelRenderTargetPacking::Pack(RTF_R8, 2, Missing, One, One, One), TArray<uint8>({0, 0}));
	EXPECT_EQ(FVoxelRenderTargetPacking::Pack(RTF_RGBA8, 1, Missing, Missing, Missing, Missing), TArray<uint8>({0, 0, 0, 0}));
	// Alpha is missing here too, so it becomes 0 and not opaque.
	EXPECT_EQ(FVoxelRenderTargetPacking::Pack(RTF_RGBA8_SRGB, 1, Missing, Missing, Missing, Missing), TArray<uint8>({0, 0, 0, 0}));
}

TEST(VoxelRenderTargetPackingTest, BytesClampAndHalvesSaturate)
{
	// The second value scales to 1.5 and floors to 1, where rounding would give 2. Clamping must
	// come before the conversion to an integer, as 1e30 and minus infinity fit in none.
	const float Values[] = {-5.f, 1.5f / 255.999f, 1.5f, 1e30f, -std::numeric_limits<float>::infinity()};
	const float Zero[] = {0.f};
	EXPECT_EQ(FVoxelRenderTargetPacking::Pack(RTF_R8, 5, Values, Zero, Zero, Zero), TArray<uint8>({0, 1, 255, 255, 0}));

	// 65504 is the largest finite half, 0x7BFF. 65536 and -70000 go beyond it and become the
	// infinities 0x7C00 and 0xFC00; 1e-8 is less than half the smallest half above zero and
	// becomes 0.
	const float Large[] = {65504.f, 65536.f, -70000.f, 1e-8f};
	EXPECT_EQ(Read<uint16>(FVoxelRenderTargetPacking::Pack(RTF_R16f, 4, Large, Zero, Zero, Zero)), TArray<uint16>({0x7BFF, 0x7C00, 0xFC00, 0x0000}));
}

TEST(VoxelRenderTargetPackingTest, UnsupportedFormatsAndMismatchedChannelsPackNothing)
{
	const float Two[] = {1.f, 2.f};
	const float One[] = {1.f};
	// Zero bytes per texel is how an unsupported format shows itself.
	EXPECT_EQ(FVoxelRenderTargetPacking::GetBytesPerTexel(RTF_RGB10A2), 0);
	EXPECT_TRUE(FVoxelRenderTargetPacking::Pack(RTF_RGB10A2, 2, Two, Two, Two, Two).IsEmpty());
	EXPECT_TRUE(FVoxelRenderTargetPacking::Pack(ETextureRenderTargetFormat(42), 2, Two, Two, Two, Two).IsEmpty());
	// A channel must hold either one value or one per texel.
	EXPECT_TRUE(FVoxelRenderTargetPacking::Pack(RTF_R32f, 3, Two, One, One, One).IsEmpty()) << "a channel of 2 for 3 texels";
	EXPECT_TRUE(FVoxelRenderTargetPacking::Pack(RTF_R32f, 2, Two, {}, One, One).IsEmpty()) << "an empty channel";
	EXPECT_TRUE(FVoxelRenderTargetPacking::Pack(RTF_R32f, 0, One, One, One, One).IsEmpty());
	// The single-value channels are valid, so only the size can refuse this. MAX_int32 / 8 is
	// 268435455 texels; at 16 bytes each that is 4294967280, which would wrap to -16 in 32 bits.
	EXPECT_TRUE(FVoxelRenderTargetPacking::Pack(RTF_RGBA32f, MAX_int32 / 8, One, One, One, One).IsEmpty()) << "more bytes than an array holds";
}
