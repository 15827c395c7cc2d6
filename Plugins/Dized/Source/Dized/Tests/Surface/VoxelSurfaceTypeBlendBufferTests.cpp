// Blend buffers: the element-wise lerp and its fast path, comparisons, loads, the text of a value.

#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Surface/VoxelSurfaceTypePinTypes.h"
#include "Surface/VoxelSurfacePreviewHandler.h"
#include "PinValues/VoxelPinValue.h"

namespace
{
	// Runs blend buffers through interpolation, comparison, serialization, text, pin conversion
	// and preview, using small buffers built by hand. Type makes a surface type straight from a
	// raw value, Make turns layers into a blend, and MakeBuffer and MakeAlphas gather the inputs,
	// where a buffer of one element stands for a constant. Weights are 16-bit with 65535 as the
	// whole. Tests that need names or object references create real assets instead, whose raw
	// values are only known at run time.
	FVoxelSurfaceType Type(const uint16 Index)
	{
		return FVoxelSurfaceType::FromRawValue(uint16(Index * 2));
	}

	// Layers are appended just as listed, without sorting or scaling. Equality depends on the
	// order, so an expected blend must be written in type order.
	FVoxelSurfaceTypeBlend Make(const TArray<TPair<FVoxelSurfaceType, uint16>>& Layers)
	{
		FVoxelSurfaceTypeBlend Blend;
		for (const TPair<FVoxelSurfaceType, uint16>& Layer : Layers)
		{
			Blend.AddLayer(Layer.Key, Layer.Value);
		}
		return Blend;
	}

	// An empty entry in Blends gives an element with no layers, which the tests use for "no
	// surface here".
	FVoxelSurfaceTypeBlendBuffer MakeBuffer(const TArray<FVoxelSurfaceTypeBlend>& Blends)
	{
		FVoxelSurfaceTypeBlendBuffer Buffer;
		Buffer.AllocateZeroed(Blends.Num());
		for (int32 Index = 0; Index < Blends.Num(); Index++)
		{
			Buffer.Edit(Index) = Blends[Index];
		}
		return Buffer;
	}

	FVoxelFloatBuffer MakeAlphas(const TArray<float>& Values)
	{
		FVoxelFloatBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.Edit(Index) = Values[Index];
		}
		return Buffer;
	}
}

TEST(VoxelSurfaceTypeBlendBufferTest, LerpOfSingleLayers)
{
	// b has the lower type: the layers come out in type order all the same.
	const FVoxelSurfaceTypeBlendBuffer A = MakeBuffer({Make({{Type(5), 65535}})});
	const FVoxelSurfaceTypeBlendBuffer B = MakeBuffer({Make({{Type(2), 65535}})});
	struct FCase
	{
		float Alpha;
		FVoxelSurfaceTypeBlend Expected;
	};
	// The weight of B is rounded and A gets what is left. At alpha 0.25, 0.25 * 65535 = 16383.75
	// becomes 16384 for type 2, and 65535 - 16384 = 49151 stays with type 5. Alphas outside 0 to 1
	// act as the nearer end and leave a single layer, not a second one of weight 0.
	const FCase Cases[] = {
		{0.5f, Make({{Type(2), 32768}, {Type(5), 32767}})},
		{0.25f, Make({{Type(2), 16384}, {Type(5), 49151}})},
		{1.2f, Make({{Type(2), 65535}})},
		{-0.3f, Make({{Type(5), 65535}})},
		{0.f, Make({{Type(5), 65535}})},
		{1.f, Make({{Type(2), 65535}})},
		// A NaN alpha counts as 1 here as on the general path.
		{NAN, Make({{Type(2), 65535}})},
	};
	TArray<float> Alphas;
	for (const FCase& Case : Cases)
	{
		Alphas.Add(Case.Alpha);
	}
	// A and B are constants, so the number of results comes from the alphas alone.
	const FVoxelSurfaceTypeBlendBuffer Result = FVoxelSurfaceTypeBlendBuffer::Lerp(A, B, MakeAlphas(Alphas));
	ASSERT_EQ(Result.Num(), UE_ARRAY_COUNT(Cases));
	for (int32 Index = 0; Index < Result.Num(); Index++)
	{
		EXPECT_TRUE(Result[Index] == Cases[Index].Expected) << Cases[Index].Alpha;
	}

	// The same type, or null ones: a constant whatever the alpha count.
	const FVoxelSurfaceTypeBlendBuffer Same = FVoxelSurfaceTypeBlendBuffer::Lerp(A, A, MakeAlphas({0.1f, 0.5f, 0.9f}));
	// Three alphas but one element: where the alpha cannot change the outcome, the result stays a
	// constant.
	ASSERT_EQ(Same.Num(), 1);
	EXPECT_TRUE(Same[0] == Make({{Type(5), 65535}}));
	// Raw value 1 is a null type even at full weight, so this blend counts as having no surface.
	const FVoxelSurfaceTypeBlendBuffer Null = MakeBuffer({Make({{FVoxelSurfaceType::FromRawValue(1), 65535}})});
	const FVoxelSurfaceTypeBlendBuffer NullA = FVoxelSurfaceTypeBlendBuffer::Lerp(Null, B, MakeAlphas({0.1f, 0.5f}));
	ASSERT_EQ(NullA.Num(), 1);
	// A null side gives way to the other one entirely, with no fading by alpha.
	EXPECT_TRUE(NullA[0] == Make({{Type(2), 65535}}));
	const FVoxelSurfaceTypeBlendBuffer BothNull = FVoxelSurfaceTypeBlendBuffer::Lerp(Null, Null, MakeAlphas({0.5f}));
	ASSERT_EQ(BothNull.Num(), 1);
	EXPECT_TRUE(BothNull[0].IsEmpty());
}

TEST(VoxelSurfaceTypeBlendBufferTest, LerpPerElement)
{
	// Two layers, so the shortcut for single-layer constants does not apply and each element is
	// worked out by itself.
	const FVoxelSurfaceTypeBlend Mixed = Make({{Type(1), 40000}, {Type(3), 25535}});
	const FVoxelSurfaceTypeBlend Single = Make({{Type(2), 65535}});
	const FVoxelSurfaceTypeBlendBuffer A = MakeBuffer({Mixed, Mixed, Mixed, {}});
	const FVoxelSurfaceTypeBlendBuffer B = MakeBuffer({Single});
	// One rule for each element: an alpha below 0 gives A, one above 1 gives B, NaN counts as 1,
	// and an empty A gives B whatever the alpha.
	const FVoxelSurfaceTypeBlendBuffer Result = FVoxelSurfaceTypeBlendBuffer::Lerp(A, B, MakeAlphas({-1.f, 2.f, NAN, 0.5f}));
	ASSERT_EQ(Result.Num(), 4);
	EXPECT_TRUE(Result[0] == Mixed);
	EXPECT_TRUE(Result[1] == Single);
	EXPECT_TRUE(Result[2] == Single);
	EXPECT_TRUE(Result[3] == Single);

	// Counts of 3 and 4: one empty blend, no message.
	const FVoxelSurfaceTypeBlendBuffer Three = MakeBuffer({Mixed, Mixed, Mixed});
	const FVoxelSurfaceTypeBlendBuffer Mismatch = FVoxelSurfaceTypeBlendBuffer::Lerp(Three, A, MakeAlphas({0.5f}));
	// Callers cannot tell a size mismatch from a real empty constant by the result alone.
	ASSERT_EQ(Mismatch.Num(), 1);
	EXPECT_TRUE(Mismatch[0].IsEmpty());
}

TEST(VoxelSurfaceTypeBlendBufferTest, ComparesLayersInUseOnly)
{
	FVoxelSurfaceTypeBlendBuffer A = MakeBuffer({Make({{Type(1), 65535}}), {}});
	FVoxelSurfaceTypeBlendBuffer B = MakeBuffer({Make({{Type(1), 65535}}), {}});
	// Stale bytes past the count do not make blends differ.
	B.Edit(1).AddLayer(Type(9), 1);
	B.Edit(1).Reset();
	EXPECT_TRUE(A.Identical(B));
	// One running hash for each element, all starting from the same value, so equal results mean
	// equal contributions from the blends.
	TArray<uint64> HashesA = {0, 0};
	TArray<uint64> HashesB = {0, 0};
	A.AppendHash(HashesA);
	B.AppendHash(HashesB);
	EXPECT_EQ(HashesA, HashesB);

	const FVoxelSurfaceTypeBlendBuffer Constant = MakeBuffer({Make({{Type(1), 65535}})});
	// Filled with the opposite of the expected answers, so an element that Equal failed to write
	// would show.
	TArray<bool> Result = {false, true};
	// The constant is compared with both elements: it matches the first, while the second is
	// empty.
	A.Equal(Constant, Result, false);
	EXPECT_TRUE(Result[0]);
	EXPECT_FALSE(Result[1]);
	EXPECT_FALSE(A.Identical(Constant));

	FVoxelFloatBuffer Floats;
	Floats.Allocate(2);
	// Both buffers have two elements, so only the element type tells them apart.
	EXPECT_FALSE(A.Identical(Floats));
}

TEST(VoxelSurfaceTypeBlendBufferTest, LoadRefusesBadLayerCounts)
{
	FVoxelSurfaceTypeBlendBuffer Source = MakeBuffer({Make({{Type(1), 30000}, {Type(2), 35535}}), {}});
	TArray<uint8> Bytes;
	{
		// The writer appends to Bytes, which the blocks below read back and then damage.
		FMemoryWriter Writer(Bytes);
		Source.Serialize(Writer);
	}
	{
		FMemoryReader Reader(Bytes);
		FVoxelSurfaceTypeBlendBuffer Loaded;
		Loaded.Serialize(Reader);
		EXPECT_FALSE(Reader.IsError());
		EXPECT_TRUE(Loaded.Identical(Source));
	}
	// The count of the second element, last in its 64 bytes.
	for (const int32 BadCount : {16, -1, 0x7FFFFFFF})
	{
		// A fresh copy for each count, so that one damaged value does not carry over into the next
		// round.
		TArray<uint8> Corrupt = Bytes;
		// A blend is 15 layers of 4 bytes followed by a 4-byte count, 64 in all, so the final four
		// bytes of the stream are the count of the last element. 16 is the first count that does
		// not fit.
		FMemory::Memcpy(&Corrupt[Corrupt.Num() - 4], &BadCount, 4);
		FMemoryReader Reader(Corrupt);
		FVoxelSurfaceTypeBlendBuffer Loaded;
		Loaded.Serialize(Reader);
		EXPECT_TRUE(Reader.IsError()) << BadCount;
		// A refused load leaves no elements at all, not even the valid first one.
		EXPECT_EQ(Loaded.Num(), 0) << BadCount;
	}
}

TEST(VoxelSurfaceTypeBlendBufferTest, TextOfABlend)
{
	// An outer of their own: other tests name their assets Grass and Rock.
	UObject* Outer = NewObject<UVoxelSurfaceTypeAsset>(nullptr, TEXT("BlendTextAssets"));
	const FVoxelSurfaceType Grass(NewObject<UVoxelSurfaceTypeAsset>(Outer, TEXT("grass")));
	const FVoxelSurfaceType Rock(NewObject<UVoxelSurfaceTypeAsset>(Outer, TEXT("rock")));
	FVoxelSurfaceTypeBlend Blend;
	// Type order follows the raw values handed out at run time, so the test asks for it rather
	// than assuming it.
	if (Grass < Rock)
	{
		Blend = Make({{Grass, 16384}, {Rock, 49151}});
	}
	else
	{
		Blend = Make({{Rock, 49151}, {Grass, 16384}});
	}
	// The text goes by weight, heaviest first, whatever the stored order: 49151 / 65535 is shown
	// as 75% and 16384 / 65535 as 25%.
	EXPECT_EQ(FVoxelPinValueOps_FVoxelSurfaceTypeBlend::ToString(Blend), TEXT("rock -> 75%\ngrass -> 25%"));
	EXPECT_EQ(FVoxelPinValueOps_FVoxelSurfaceTypeBlend::ToString(FVoxelSurfaceTypeBlend()), TEXT("null"));

	// The same text must come out when the operations are looked up by pin type, which is how code
	// that knows only the type reaches them.
	const TSharedPtr<const FVoxelPinValueOps> Ops = FVoxelPinValueOps::Find(FVoxelPinType::MakeStruct(FVoxelSurfaceTypeBlend::StaticStruct()), EVoxelPinValueOpsUsage::ToString);
	ASSERT_TRUE(Ops.IsValid());
	EXPECT_EQ(Ops->ToString(FVoxelRuntimePinValue::Make(Blend)), TEXT("rock -> 75%\ngrass -> 25%"));
}

TEST(VoxelSurfaceTypeBlendBufferTest, ObjectPinTypesAndStoredValues)
{
	UObject* Outer = NewObject<UVoxelSurfaceTypeAsset>(nullptr, TEXT("PinTypeAssets"));
	UVoxelSurfaceTypeAsset* TAsset = NewObject<UVoxelSurfaceTypeAsset>(Outer, TEXT("t"));
	UVoxelSurfaceTypeAsset* UAsset = NewObject<UVoxelSurfaceTypeAsset>(Outer, TEXT("u"));
	const FVoxelSurfaceType T(TAsset);
	const FVoxelSurfaceType U(UAsset);

	const FVoxelSurfaceTypeBlendPinType BlendPinType;
	// Listed in type order whichever asset got the lower raw value.
	FVoxelSurfaceTypeBlend Blend = T < U ? Make({{T, 20000}, {U, 45535}}) : Make({{U, 45535}, {T, 20000}});
	// An object pin can hold one asset only, so a blend is reduced to its heaviest layer: 45535
	// beats 20000.
	EXPECT_EQ(BlendPinType.GetObject(FVoxelSurfaceTypeBlend::StaticStruct(), &Blend).Resolve(), UAsset);
	const FVoxelSurfaceTypeBlend Empty;
	EXPECT_EQ(BlendPinType.GetObject(FVoxelSurfaceTypeBlend::StaticStruct(), &Empty).Resolve(), nullptr);
	// In the other direction, an asset becomes a single layer with the whole weight.
	EXPECT_TRUE(BlendPinType.MakeStructValue(TAsset).Get<FVoxelSurfaceTypeBlend>() == Make({{T, 65535}}));
	EXPECT_TRUE(BlendPinType.MakeStructValue(nullptr).Get<FVoxelSurfaceTypeBlend>().IsEmpty());
	// A valid object of an unrelated class. It must convert to an empty value, just as a null
	// object does.
	UObject* NotASurfaceType = NewObject<UVoxelAsset>(Outer, TEXT("other"));
	EXPECT_TRUE(BlendPinType.MakeStructValue(NotASurfaceType).Get<FVoxelSurfaceTypeBlend>().IsEmpty());

	const FVoxelSurfaceTypePinType TypePinType;
	EXPECT_EQ(TypePinType.GetObject(FVoxelSurfaceType::StaticStruct(), &U).Resolve(), UAsset);
	const FVoxelSurfaceType Null = FVoxelSurfaceType::FromRawValue(1);
	EXPECT_EQ(TypePinType.GetObject(FVoxelSurfaceType::StaticStruct(), &Null).Resolve(), nullptr);
	EXPECT_EQ(TypePinType.MakeStructValue(UAsset).Get<FVoxelSurfaceType>(), U);
	EXPECT_TRUE(TypePinType.MakeStructValue(NotASurfaceType).Get<FVoxelSurfaceType>().IsNull());

	// A stored empty reference to another class survives as an empty surface-type reference; one
	// holding an object, or a value that is no reference, is left to the fix-up.
	const FVoxelPinValueOps_FVoxelSurfaceType Ops;
	FVoxelPinValue EmptyReference(FVoxelPinType::MakeObject(UVoxelAsset::StaticClass()));
	Ops.UpgradeStoredValue(EmptyReference);
	// Only the type of the reference changes here; the object stays null.
	EXPECT_EQ(EmptyReference.GetType(), FVoxelPinType::MakeObject(UVoxelSurfaceTypeInterface::StaticClass()));
	EXPECT_EQ(EmptyReference.GetObject(), nullptr);
	FVoxelPinValue HeldReference(FVoxelPinType::MakeObject(UVoxelAsset::StaticClass()));
	HeldReference.SetObject(NotASurfaceType);
	Ops.UpgradeStoredValue(HeldReference);
	EXPECT_EQ(HeldReference.GetObject(), NotASurfaceType);
	FVoxelPinValue Number = FVoxelPinValue::Make(3.f);
	// The blend's operations follow the same rule as those of the single type: a float is left
	// alone.
	FVoxelPinValueOps_FVoxelSurfaceTypeBlend().UpgradeStoredValue(Number);
	EXPECT_EQ(Number.GetType(), FVoxelPinType::Make<float>());
}

TEST(VoxelSurfaceTypeBlendBufferTest, SurfacePreview)
{
	const FVoxelPreviewHandler_Surface Default;
	EXPECT_TRUE(Default.CanPreview(FVoxelPinType::MakeStruct(FVoxelSurfaceTypeBlend::StaticStruct())));
	EXPECT_TRUE(Default.CanPreview(FVoxelPinType::MakeStruct(FVoxelSurfaceTypeBlend::StaticStruct()).GetBufferType()));
	// Only blends can be previewed; a buffer of plain surface types is refused.
	EXPECT_FALSE(Default.CanPreview(FVoxelPinType::MakeStruct(FVoxelSurfaceType::StaticStruct()).GetBufferType()));
	EXPECT_FALSE(Default.CanPreview(FVoxelPinType::Make<float>()));

	FVoxelPreviewHandler_Surface Handler;
	Handler.SetValue(FVoxelRuntimePinValue::Make(MakeBuffer({Make({{Type(1), 65535}}), {}})));
	// Element 1 exists but has no layers, whereas index 2 is past the end of the two-element
	// buffer, and the texts keep the two cases apart.
	EXPECT_EQ(Handler.GetMaterialText(1), TEXT("null"));
	EXPECT_EQ(Handler.GetMaterialText(2), TEXT("Invalid"));

	// 2 by 2 pixels over a buffer of two elements, so the last two pixels have no element behind
	// them.
	Handler.Resolution = 2;
	TArray<FLinearColor> Colors;
	Colors.SetNum(4);
	Handler.FillColors(Colors);
	// Raw value 2: hue 2 * 1.618034 * 90 = 291.25 degrees; raw 0 (empty or past the end): red.
	const FLinearColor Expected = FLinearColor(291.24612f, 1.f, 0.75f, 1.f).HSVToLinearRGB();
	EXPECT_NEAR(Colors[0].R, Expected.R, 1e-4f);
	EXPECT_NEAR(Colors[0].G, Expected.G, 1e-4f);
	EXPECT_NEAR(Colors[0].B, Expected.B, 1e-4f);
	EXPECT_EQ(Colors[1], FLinearColor(0.f, 1.f, 0.75f, 1.f).HSVToLinearRGB());
	EXPECT_EQ(Colors[3], Colors[1]);

	// A uniform blend becomes a constant.
	Handler.SetValue(FVoxelRuntimePinValue::Make(Make({{Type(1), 65535}})));
	// A single value is held as a buffer of one element.
	ASSERT_EQ(Handler.Buffer->Num(), 1);
	// With one element, index 7 reads the same as index 0, where the two-element buffer above
	// answered Invalid at index 2.
	EXPECT_EQ(Handler.GetMaterialText(7), Handler.GetMaterialText(0));
}
