// The value operations of the float, linear colour and normal metadata channels: blending,
// GPU forms, pin values, channel buffers and procedural-content attributes.

#include "Metadata/VoxelMetadataCallbacks.h"
#include "Buffers/VoxelBufferUtilities.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelNormalMetadataMath.h"
#include "PCGPointData.h"
#include "PinValues/VoxelPinValue.h"

#include <cmath>
#include <limits>
#include <random>

namespace
{
	// Checks the per-channel value operations by running them on small hand-built buffers and
	// comparing the results with worked values, exact for floats and bytes and within 0.02 for
	// decoded normals. The helpers turn arrays into buffers and back. Blending writes into its
	// last argument, so a test builds a new target wherever it needs a known start; some later
	// checks reuse an earlier result on purpose. The final test fills byte arrays through
	// WriteGPUData and reads pin values and channel buffers.
	constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

	// A one-element array gives the form that blending broadcasts as a constant, and an empty
	// array gives a buffer of no elements, which stands for missing alphas.
	FVoxelFloatBuffer MakeFloats(const TArray<float>& Values)
	{
		FVoxelFloatBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.Edit(Index) = Values[Index];
		}
		return Buffer;
	}

	// Reads stored elements only, so a constant comes back as one value and a comparison checks
	// the length as well as the contents.
	TArray<float> ToArray(const FVoxelFloatBuffer& Buffer)
	{
		TArray<float> Values;
		for (int32 Index = 0; Index < Buffer.Num(); Index++)
		{
			Values.Add(Buffer[Index]);
		}
		return Values;
	}

	FVoxelNormalBuffer MakeNormals(const TArray<FVoxelOctahedron>& Values)
	{
		FVoxelNormalBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.Edit(Index) = Values[Index];
		}
		return Buffer;
	}

	FVoxelOctahedron Octahedron(const uint8 X, const uint8 Y)
	{
		FVoxelOctahedron Result;
		Result.X = X;
		Result.Y = Y;
		return Result;
	}

	// Converts the whole buffer to read one vector, which suits only short buffers. Components
	// come from 8-bit storage, so callers compare with a tolerance of 0.02.
	FVector3f Decode(const FVoxelNormalBuffer& Normals, const int32 Index)
	{
		const FVoxelVectorBuffer Vectors = FVoxelBufferConversionUtilities::NormalsToVectors(Normals);
		return FVector3f(Vectors.X[Index], Vectors.Y[Index], Vectors.Z[Index]);
	}

	TOptional<TConstArrayView<int32>> NoIndices()
	{
		return {};
	}
}

TEST(VoxelMetadataCallbacksTest, FloatBlending)
{
	const FVoxelMetadataCallbacks& Float = FVoxelMetadataCallbacks::GetFloat();
	// New[0] goes to slot 3 and New[1] to slot 0, while slots 1 and 2 must keep 10 and 20. Alphas
	// follow the position in this list, not the slot: with {0.5, NaN}, slot 3 becomes 30 + 0.5 *
	// (100 - 30) = 65 and slot 0 takes 200 whole.
	const TArray<int32> Indices = {3, 0};
	struct FCase
	{
		const char* Name;
		TArray<float> Alphas;
		bool bIndexed;
		TArray<float> Expected;
	};
	// InOut starts at {0, 10, 20, 30}; New is {100, 200} with indices, {100, 200, 300, 400} without.
	const FCase Cases[] = {
		{"constant 0 writes nothing", {0.f}, false, {0.f, 10.f, 20.f, 30.f}},
		{"constant below 0 writes nothing", {-3.f}, true, {0.f, 10.f, 20.f, 30.f}},
		{"constant 1 copies", {1.f}, false, {100.f, 200.f, 300.f, 400.f}},
		{"constant 1 copies through the indices", {1.f}, true, {200.f, 10.f, 20.f, 100.f}},
		{"constant NaN acts as 1", {NaN}, true, {200.f, 10.f, 20.f, 100.f}},
		{"constant 0.25 mixes every element", {0.25f}, false, {25.f, 57.5f, 90.f, 122.5f}},
		{"constant 0.25 through the indices", {0.25f}, true, {50.f, 10.f, 20.f, 47.5f}},
		{"per element, clamped, NaN as 1", {2.f, NaN, -1.f, 0.5f}, false, {100.f, 200.f, 20.f, 215.f}},
		{"per element through the indices", {0.5f, NaN}, true, {200.f, 10.f, 20.f, 65.f}},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelFloatBuffer Values = MakeFloats({0.f, 10.f, 20.f, 30.f});
		const FVoxelFloatBuffer New = Case.bIndexed ? MakeFloats({100.f, 200.f}) : MakeFloats({100.f, 200.f, 300.f, 400.f});
		Float.LerpOptionalIndices(Case.bIndexed ? TOptional<TConstArrayView<int32>>(Indices) : NoIndices(), New, MakeFloats(Case.Alphas), Values);
		EXPECT_EQ(ToArray(Values), Case.Expected) << Case.Name;
	}

	// A constant New broadcasts.
	FVoxelFloatBuffer Values = MakeFloats({0.f, 10.f});
	// The single 20 serves both elements: 0 + 0.5 * 20 = 10, and alpha 1 gives 20.
	Float.LerpOptionalIndices(NoIndices(), MakeFloats({20.f}), MakeFloats({0.5f, 1.f}), Values);
	EXPECT_EQ(ToArray(Values), TArray<float>({10.f, 20.f}));
}

// Refusal comes in two sizes. Buffers of the wrong length or type drop the whole call, and so does
// a bad slot when alpha 1 copies; a mix drops only the bad slot and still writes the others.
TEST(VoxelMetadataCallbacksTest, BlendingRefusesWhatItCannotRead)
{
	const FVoxelMetadataCallbacks& Float = FVoxelMetadataCallbacks::GetFloat();
	const TArray<float> Start = {0.f, 10.f, 20.f, 30.f};
	// Slot 4 is one past the four elements. With alpha 1 even the valid slot 1 stays 10; with 0.5
	// it becomes 10 + 0.5 * (100 - 10) = 55.
	const TArray<int32> OutOfRange = {1, 4};
	// Skipping slot -1 does not shift the pairing: slot 2 still takes the second value, 20 + 0.5 *
	// (200 - 20) = 110.
	const TArray<int32> Negative = {-1, 2};
	struct FCase
	{
		const char* Name;
		// Views into the arrays above, which must outlive the table; empty braces leave the
		// optional unset.
		TOptional<TConstArrayView<int32>> Indices;
		TArray<float> New;
		TArray<float> Alphas;
		TArray<float> Expected;
	};
	const FCase Cases[] = {
		{"New shorter than InOut", {}, {1.f, 2.f}, {0.5f}, Start},
		{"alphas shorter than InOut", {}, {1.f, 2.f, 3.f, 4.f}, {0.5f, 0.5f}, Start},
		{"no alphas", {}, {1.f, 2.f, 3.f, 4.f}, {}, Start},
		{"copy to a slot outside InOut", TOptional<TConstArrayView<int32>>(OutOfRange), {1.f, 2.f}, {1.f}, Start},
		{"mix skips the slot outside InOut", TOptional<TConstArrayView<int32>>(OutOfRange), {100.f, 200.f}, {0.5f}, {0.f, 55.f, 20.f, 30.f}},
		{"mix skips a negative slot", TOptional<TConstArrayView<int32>>(Negative), {100.f, 200.f}, {0.5f, 0.5f}, {0.f, 10.f, 110.f, 30.f}},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelFloatBuffer Values = MakeFloats(Start);
		Float.LerpOptionalIndices(Case.Indices, MakeFloats(Case.New), MakeFloats(Case.Alphas), Values);
		EXPECT_EQ(ToArray(Values), Case.Expected) << Case.Name;
	}

	// Buffers of another channel type are left alone, whatever the alpha.
	for (const float Alpha : {1.f, 0.5f})
	{
		// Alpha 1 takes the copying route and 0.5 the mixing one, so the type check has to hold on
		// both.
		FVoxelFloatBuffer Values = MakeFloats(Start);
		Float.LerpOptionalIndices(NoIndices(), MakeNormals({Octahedron(1, 2)}), MakeFloats({Alpha}), Values);
		EXPECT_EQ(ToArray(Values), Start);
		FVoxelNormalBuffer Normals = MakeNormals({Octahedron(1, 2)});
		FVoxelMetadataCallbacks::GetNormal().LerpOptionalIndices(NoIndices(), MakeFloats({1.f}), MakeFloats({Alpha}), Normals);
		EXPECT_EQ(Normals[0], Octahedron(1, 2));
	}
	// The abstract channel has no operations: nothing happens.
	FVoxelFloatBuffer Values = MakeFloats(Start);
	FVoxelMetadataCallbacks().LerpOptionalIndices(NoIndices(), MakeFloats({1.f, 2.f, 3.f, 4.f}), MakeFloats({0.5f}), Values);
	EXPECT_EQ(ToArray(Values), Start);
}

TEST(VoxelMetadataCallbacksTest, LinearColors)
{
	const FVoxelMetadataCallbacks& Color = FVoxelMetadataCallbacks::GetLinearColor();
	FVoxelLinearColorBuffer Values;
	Values.R = MakeFloats({0.f, 1.f});
	Values.G = MakeFloats({0.f, 1.f});
	Values.B = MakeFloats({0.f, 1.f});
	// A constant member of the target is written per element all the same.
	Values.A = MakeFloats({1.f});
	FVoxelLinearColorBuffer New;
	New.R = MakeFloats({1.f, 0.f});
	New.G = MakeFloats({0.5f});
	New.B = MakeFloats({1.f, 1.f});
	New.A = MakeFloats({0.f});
	// Each member blends on its own, whether constant or not. R goes from 0 to 0.5 and from 1 to
	// 0.75; the constant G of 0.5 gives 0.25 and 0.875; the target's constant A of 1 grows to two
	// elements, 0.5 and 0.75.
	Color.LerpOptionalIndices(NoIndices(), New, MakeFloats({0.5f, 0.25f}), Values);
	EXPECT_EQ(ToArray(Values.R), TArray<float>({0.5f, 0.75f}));
	EXPECT_EQ(ToArray(Values.G), TArray<float>({0.25f, 0.875f}));
	EXPECT_EQ(ToArray(Values.B), TArray<float>({0.5f, 1.f}));
	EXPECT_EQ(ToArray(Values.A), TArray<float>({0.5f, 0.75f}));

	const TArray<int32> Indices = {1};
	FVoxelLinearColorBuffer One;
	// One storage can serve all four members because these values are only read. The target above
	// has separate buffers, since a write through shared storage would show up in the other
	// members.
	One.R = One.G = One.B = One.A = MakeFloats({2.f});
	Color.LerpOptionalIndices(TOptional<TConstArrayView<int32>>(Indices), One, MakeFloats({1.f}), Values);
	EXPECT_EQ(ToArray(Values.R), TArray<float>({0.5f, 2.f}));
	EXPECT_EQ(ToArray(Values.A), TArray<float>({0.5f, 2.f}));

	// Channels: 1 G, 2 B, 3 A, anything else R, each sharing the member's storage.
	const int32 Channels[] = {0, 1, 2, 3, 7, -1};
	const FVoxelFloatBuffer* Members[] = {&Values.R, &Values.G, &Values.B, &Values.A, &Values.R, &Values.R};
	for (int32 Index = 0; Index < 6; Index++)
	{
		// Compares addresses, since values could not tell the members apart: R, B and A all hold
		// {0.5, 2} by now. An equal copy would fail too.
		EXPECT_EQ(Color.GetChannelBuffer(Values, Channels[Index])->GetRawData(), Members[Index]->GetRawData()) << Channels[Index];
	}
	const FVoxelPinValue Pin = Color.GetPinValue(Values, 1);
	ASSERT_TRUE(Pin.Is<FLinearColor>());
	EXPECT_EQ(Pin.Get<FLinearColor>(), FLinearColor(2.f, 2.f, 2.f, 2.f));
}

TEST(VoxelMetadataCallbacksTest, NormalBlending)
{
	const FVoxelMetadataCallbacks& Normal = FVoxelMetadataCallbacks::GetNormal();

	// (1, 0, 0) halfway to (0, 1, 0) is stored on the equator between them; the second element's
	// alpha of 0 keeps its direction.
	FVoxelNormalBuffer Values = MakeNormals({Octahedron(255, 127), Octahedron(127, 127)});
	Normal.LerpOptionalIndices(NoIndices(), MakeNormals({Octahedron(127, 255)}), MakeFloats({0.5f, 0.f}), Values);
	EXPECT_NEAR(Decode(Values, 0).X, UE_INV_SQRT_2, 0.02f);
	EXPECT_NEAR(Decode(Values, 0).Y, UE_INV_SQRT_2, 0.02f);
	EXPECT_NEAR(Decode(Values, 0).Z, 0.f, 0.02f);
	EXPECT_NEAR(Decode(Values, 1).Z, 1.f, 0.02f);
	// Opposite directions mixed halfway leave no direction: stored as (0, 0). Two decoded
	// octahedra are never that exactly opposite, so the step is tried on vectors.
	EXPECT_EQ(FVoxelNormalMetadataMath::Encode(FVoxelNormalMetadataMath::Renormalize(FVector3f(5e-5f, 0.f, -5e-5f))), Octahedron(0, 0));
	// A length of 2e-4 is still scaled up to a unit vector, while about 7e-5 above counts as no
	// direction, so the cut-off lies between them.
	EXPECT_EQ(FVoxelNormalMetadataMath::Encode(FVoxelNormalMetadataMath::Renormalize(FVector3f(2e-4f, 0.f, 0.f))), Octahedron(255, 127));

	// A per-element alpha of 0 still rewrites the bytes into the encoder's form of the same
	// direction: (0, 0) comes back as (255, 255), both (0, 0, -1).
	FVoxelNormalBuffer Pole = MakeNormals({Octahedron(0, 0), Octahedron(0, 0)});
	// Two alphas keep the call off the constant route, where 0 writes nothing and the bytes would
	// stay (0, 0).
	Normal.LerpOptionalIndices(NoIndices(), MakeNormals({Octahedron(127, 127)}), MakeFloats({0.f, 0.f}), Pole);
	EXPECT_EQ(Pole[0], Octahedron(255, 255));

	// That rewrite keeps every stored direction and settles after one pass: repeated stamps do
	// not drift.
	FVoxelNormalBuffer All;
	All.Allocate(256 * 256);
	for (int32 Index = 0; Index < 256 * 256; Index++)
	{
		// The low byte of the index is X and the high byte is Y, so index 258 gives (2, 1) and
		// each of the 65536 byte pairs appears once.
		All.Edit(Index) = Octahedron(uint8(Index & 255), uint8(Index >> 8));
	}
	const FVoxelVectorBuffer Before = FVoxelBufferConversionUtilities::NormalsToVectors(All);
	const auto Rewrite = [&](const FVoxelNormalBuffer& Source)
	{
		FVoxelNormalBuffer Result;
		Result.Allocate(Source.Num());
		// An element copy is needed because assigning a buffer shares its storage, and the blend
		// would then write into Source as well.
		Result.CopyFrom(Source, 0, 0, Source.Num());
		// Given straight to the operation, a one-element alpha is an element alpha.
		Normal.Lerp(MakeNormals({Octahedron(127, 127)}), MakeFloats({0.f}), Result);
		return Result;
	};
	const FVoxelNormalBuffer Once = Rewrite(All);
	const FVoxelNormalBuffer Twice = Rewrite(Once);
	EXPECT_EQ(Once[0], Octahedron(255, 255));
	const FVoxelVectorBuffer After = FVoxelBufferConversionUtilities::NormalsToVectors(Once);
	int32 NumMoved = 0;
	int32 NumUnsettled = 0;
	for (int32 Index = 0; Index < All.Num(); Index++)
	{
		const FVector3f A(Before.X[Index], Before.Y[Index], Before.Z[Index]);
		const FVector3f B(After.X[Index], After.Y[Index], After.Z[Index]);
		// Counts failures and reports once instead of 65536 times. Directions may move within the
		// tolerance, but the bytes of the second pass must match exactly.
		NumMoved += (A - B).Size() > 0.02f;
		NumUnsettled += !(Once[Index] == Twice[Index]);
	}
	EXPECT_EQ(NumMoved, 0);
	EXPECT_EQ(NumUnsettled, 0);

	// Four values at a time give, bit for bit, what one at a time gives, with every kind of alpha.
	{
		std::mt19937 Random(7);
		// 4 * 1024 + 3, so three elements are left over after the groups of four.
		const int32 Num = 4099;
		FVoxelNormalBuffer Old;
		FVoxelNormalBuffer New;
		FVoxelFloatBuffer Alphas;
		Old.Allocate(Num);
		New.Allocate(Num);
		Alphas.Allocate(Num);
		const float Specials[] = {0.f, 1.f, NaN, -1.f, 2.f, 0.5f};
		for (int32 Index = 0; Index < Num; Index++)
		{
			Old.Edit(Index) = Octahedron(uint8(Random()), uint8(Random()));
			// Some exact opposites' neighbours and equal pairs too.
			New.Edit(Index) = Index % 5 == 0 ? Old[Index] : Octahedron(uint8(Random()), uint8(Random()));
			// Every third alpha is a special one; the others run from 0 to 1 with both ends
			// included.
			Alphas.Edit(Index) = Index % 3 == 0 ? Specials[Random() % 6] : float(Random() % 1000) / 999.f;
		}
		FVoxelNormalBuffer Mixed = MakeNormals({});
		Mixed.Allocate(Num);
		// Old must survive the blend, because the loop below feeds it to the one-at-a-time form.
		Mixed.CopyFrom(Old, 0, 0, Num);
		Normal.Lerp(New, Alphas, Mixed);
		int32 NumDifferent = 0;
		for (int32 Index = 0; Index < Num; Index++)
		{
			float Alpha = Alphas[Index];
			// The order of the two clamps matters. NaN fails the first comparison and becomes 1,
			// as the blend treats it; testing against 0 first would turn it into 0.
			Alpha = Alpha < 1.f ? Alpha : 1.f;
			Alpha = Alpha > 0.f ? Alpha : 0.f;
			NumDifferent += !(Mixed[Index] == FVoxelNormalMetadataMath::Mix(Old[Index], New[Index], Alpha));
		}
		EXPECT_EQ(NumDifferent, 0);
	}

	// Indexed: only the listed slot changes.
	FVoxelNormalBuffer Indexed = MakeNormals({Octahedron(0, 0), Octahedron(255, 127)});
	const TArray<int32> Indices = {1};
	// The same +X halfway to +Y as in the first blend, so the result must equal Values[0] byte for
	// byte.
	Normal.LerpOptionalIndices(TOptional<TConstArrayView<int32>>(Indices), MakeNormals({Octahedron(127, 255)}), MakeFloats({0.5f}), Indexed);
	// A visit to slot 0 would show even with no weight, because (0, 0) would come back as (255,
	// 255).
	EXPECT_EQ(Indexed[0], Octahedron(0, 0));
	EXPECT_EQ(Indexed[1], Values[0]);

	// Channels: X, Y, Z of the decoded vectors, and a constant 0 for channel 3.
	const FVoxelNormalBuffer Up = MakeNormals({Octahedron(127, 127), Octahedron(255, 127)});
	EXPECT_NEAR((*Normal.GetChannelBuffer(Up, 2))[0], 1.f, 0.02f);
	EXPECT_NEAR((*Normal.GetChannelBuffer(Up, 0))[1], 1.f, 0.02f);
	EXPECT_NEAR((*Normal.GetChannelBuffer(Up, 9))[1], 1.f, 0.02f);
	EXPECT_NEAR((*Normal.GetChannelBuffer(Up, 1))[1], 0.f, 0.02f);
	const TSharedRef<const FVoxelFloatBuffer> Fourth = Normal.GetChannelBuffer(Up, 3);
	EXPECT_EQ(ToArray(*Fourth), TArray<float>({0.f}));
	const FVoxelPinValue Pin = Normal.GetPinValue(Up, 1);
	ASSERT_TRUE(Pin.Is<FVoxelOctahedron>());
	EXPECT_EQ(Pin.Get<FVoxelOctahedron>(), Octahedron(255, 127));
	EXPECT_NEAR(Decode(Up, 0).Z, 1.f, 0.02f);
}

TEST(VoxelMetadataCallbacksTest, GPUForms)
{
	// The 0xAB fill marks bytes that were never written, and NumBytes sets how many values fit.
	const auto Write = [](const FVoxelMetadataCallbacks& Callbacks, const FVoxelBuffer& Values, const EVoxelMetadataGPUType Type, const int32 NumBytes)
	{
		TArray<uint8> Bytes;
		Bytes.Init(0xAB, NumBytes);
		Callbacks.WriteGPUData(Values, Bytes.GetData(), NumBytes, Type);
		return Bytes;
	};
	const auto AsBytes = [](const auto& Value)
	{
		TArray<uint8> Bytes;
		Bytes.Append(reinterpret_cast<const uint8*>(&Value), sizeof(Value));
		return Bytes;
	};
	const FVoxelMetadataCallbacks& Float = FVoxelMetadataCallbacks::GetFloat();
	const FVoxelMetadataCallbacks& Color = FVoxelMetadataCallbacks::GetLinearColor();
	const FVoxelMetadataCallbacks& Normal = FVoxelMetadataCallbacks::GetNormal();

	// Bytes: floor(255.999 v) clamped, NaN 0; any type without a form of its own writes bytes.
	EXPECT_EQ(Write(Float, MakeFloats({0.5f, 1.f, -2.f, NaN}), EVoxelMetadataGPUType::Byte, 4), TArray<uint8>({127, 255, 0, 0}));
	EXPECT_EQ(Write(Float, MakeFloats({0.5f, 2.f}), EVoxelMetadataGPUType::UInt3, 2), TArray<uint8>({127, 255}));
	// Halves: the values, a constant filling every slot.
	const uint16 Halves[] = {0x3C00, 0xC000, 0x7C00, 0x7E00};
	EXPECT_EQ(Write(Float, MakeFloats({1.f, -2.f, 1e6f, NaN}), EVoxelMetadataGPUType::Half, 8), AsBytes(Halves));
	const uint16 Ones[] = {0x3C00, 0x3C00, 0x3C00};
	EXPECT_EQ(Write(Float, MakeFloats({1.f}), EVoxelMetadataGPUType::Half, 6), AsBytes(Ones));
	const float Floats[] = {1.5f, -3.f};
	EXPECT_EQ(Write(Float, MakeFloats({1.5f, -3.f}), EVoxelMetadataGPUType::Float, 8), AsBytes(Floats));
	const float Twos[] = {2.f, 2.f};
	EXPECT_EQ(Write(Float, MakeFloats({2.f}), EVoxelMetadataGPUType::Float, 8), AsBytes(Twos));
	// Too small for one value: untouched. More room than values: the rest untouched.
	EXPECT_EQ(Write(Float, MakeFloats({1.f}), EVoxelMetadataGPUType::Float, 3), TArray<uint8>({0xAB, 0xAB, 0xAB}));
	EXPECT_EQ(Write(Float, MakeFloats({0.f, 1.f}), EVoxelMetadataGPUType::Byte, 3), TArray<uint8>({0, 255, 0xAB}));

	FVoxelLinearColorBuffer Colors;
	Colors.R = MakeFloats({1.f, 0.f});
	Colors.G = MakeFloats({0.5f});
	Colors.B = MakeFloats({NaN, 2.f});
	Colors.A = MakeFloats({0.f, 1.f});
	// Bytes go out as B, G, R, A. NaN blue gives 0, and 0.5 gives 128 here because 127.5 is
	// rounded, against 127 for the float channel.
	EXPECT_EQ(Write(Color, Colors, EVoxelMetadataGPUType::Byte4, 8), TArray<uint8>({0, 128, 255, 0, 255, 128, 0, 255}));
	const float Float4[] = {1.f, 0.5f, NaN, 0.f, 0.f, 0.5f, 2.f, 1.f};
	const TArray<uint8> Float4Bytes = Write(Color, Colors, EVoxelMetadataGPUType::Float4, 32);
	EXPECT_EQ(FMemory::Memcmp(Float4Bytes.GetData(), Float4, 32), 0);
	const uint16 Half4[] = {0x3C00, 0x3800, 0x7E00, 0x0000};
	EXPECT_EQ(Write(Color, Colors, EVoxelMetadataGPUType::Half4, 8), AsBytes(Half4));

	// Normals write two bytes each even when Float4 is asked for; the fifth byte is left over.
	EXPECT_EQ(Write(Normal, MakeNormals({Octahedron(1, 2), Octahedron(3, 4)}), EVoxelMetadataGPUType::Float4, 5), TArray<uint8>({1, 2, 3, 4, 0xAB}));
	EXPECT_EQ(Write(Normal, MakeNormals({Octahedron(1, 2)}), EVoxelMetadataGPUType::Octahedron, 4), TArray<uint8>({1, 2, 1, 2}));

	const FVoxelPinValue Pin = Float.GetPinValue(MakeFloats({1.f, 2.5f}), 1);
	ASSERT_TRUE(Pin.Is<float>());
	EXPECT_EQ(Pin.Get<float>(), 2.5f);
	const FVoxelFloatBuffer Source = MakeFloats({1.f, 2.f});
	EXPECT_EQ(Float.GetChannelBuffer(Source, 2)->GetRawData(), Source.GetRawData());
}
