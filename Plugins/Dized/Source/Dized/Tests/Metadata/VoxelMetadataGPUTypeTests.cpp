// The GPU formats of metadata channels and the bytes their values take there.

#include "Metadata/VoxelMetadataGPUType.h"
#include "Metadata/VoxelMetadata.h"
#include "AssetRegistry/AssetData.h"
#include "Metadata/VoxelMetadataRef.h"
#include "PinTypes/VoxelObjectPinType.h"

// Fixes the contract between metadata channels and the GPU: element sizes, pixel formats and exact
// output bytes, mostly through tables of input and expected result that include values outside the
// enums. The later tests create channel objects and check that their packing setting selects one
// of those forms. The last one follows a channel into a graph value and back through the pin type
// registered for its class.
TEST(VoxelMetadataGPUTypeTest, SizesAndPixelFormats)
{
	struct FCase
	{
		EVoxelMetadataGPUType Type;
		// Bytes of one packed element, which can be fewer than the pixel's: Byte3 has 3 of 4,
		// Half3 6 of 8, Float3 and UInt3 12 of 16.
		int32 Size;
		EPixelFormat Format;
	};
	const FCase Cases[] = {
		{EVoxelMetadataGPUType::Byte, 1, PF_R8},
		{EVoxelMetadataGPUType::Byte2, 2, PF_R8G8},
		{EVoxelMetadataGPUType::Byte3, 3, PF_B8G8R8A8},
		{EVoxelMetadataGPUType::Byte4, 4, PF_B8G8R8A8},
		{EVoxelMetadataGPUType::Half, 2, PF_R16F},
		{EVoxelMetadataGPUType::Half2, 4, PF_G16R16F},
		{EVoxelMetadataGPUType::Half3, 6, PF_FloatRGBA},
		{EVoxelMetadataGPUType::Half4, 8, PF_FloatRGBA},
		{EVoxelMetadataGPUType::Float, 4, PF_R32_FLOAT},
		{EVoxelMetadataGPUType::Float2, 8, PF_G32R32F},
		{EVoxelMetadataGPUType::Float3, 12, PF_A32B32G32R32F},
		{EVoxelMetadataGPUType::Float4, 16, PF_A32B32G32R32F},
		{EVoxelMetadataGPUType::UInt, 4, PF_R32_UINT},
		{EVoxelMetadataGPUType::UInt2, 8, PF_R32G32_UINT},
		{EVoxelMetadataGPUType::UInt3, 12, PF_R32G32B32A32_UINT},
		{EVoxelMetadataGPUType::UInt4, 16, PF_R32G32B32A32_UINT},
		{EVoxelMetadataGPUType::Octahedron, 2, PF_R8G8},
		{EVoxelMetadataGPUType(17), 1, PF_R8},
		{EVoxelMetadataGPUType(255), 1, PF_R8},
	};
	for (const FCase& Case : Cases)
	{
		// The cast values 17 and 255 have no case of their own and get Byte's answers, 1 and
		// PF_R8.
		EXPECT_EQ(GetVoxelMetadataGPUTypeSize(Case.Type), Case.Size) << int32(Case.Type);
		EXPECT_EQ(GetVoxelMetadataGPUTypePixelFormat(Case.Type), Case.Format) << int32(Case.Type);
		// A pixel holds at least one element.
		EXPECT_GE(GPixelFormats[Case.Format].BlockBytes, Case.Size) << int32(Case.Type);
	}
}

TEST(VoxelMetadataGPUTypeTest, FloatBytesAndHalves)
{
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const float Infinity = std::numeric_limits<float>::infinity();
	// Scaling by 255.999 and dropping the fraction gives 127 for 0.5 and 255 for 1. Infinities
	// clamp by sign, but NaN has no side to clamp to and is 0.
	const TPair<float, uint8> Bytes[] = {{0.5f, 127}, {1.f, 255}, {2.f, 255}, {-1.f, 0}, {0.f, 0}, {NaN, 0}, {Infinity, 255}, {-Infinity, 0}};
	for (const TPair<float, uint8>& Case : Bytes)
	{
		EXPECT_EQ(FVoxelMetadataGPUUtilities::FloatToByte(Case.Key), Case.Value) << Case.Key;
	}
	// 65504 is the largest finite half; 65536 and beyond become infinity with the sign kept, and
	// NaN keeps its sign too. In the last case 1 + 3 * 2^-11 lies halfway between 0x3C01 and
	// 0x3C02, and the even 0x3C02 wins.
	const TPair<float, uint16> Halves[] = {
		{1.f, 0x3C00},
		{-2.f, 0xC000},
		{65504.f, 0x7BFF},
		{65536.f, 0x7C00},
		{-1e10f, 0xFC00},
		{NaN, 0x7E00},
		{-NaN, 0xFE00},
		// 2^-14 is the smallest normal, 2^-24 the smallest subnormal.
		{0.00006103515625f, 0x0400},
		{0.000000059604645f, 0x0001},
		// 1 + 2^-11 is halfway between 1 and the next half: ties go to the even mantissa.
		{1.00048828125f, 0x3C00},
		{1.00146484375f, 0x3C02},
	};
	for (const TPair<float, uint16>& Case : Halves)
	{
		EXPECT_EQ(FVoxelMetadataGPUUtilities::FloatToHalf(Case.Key), Case.Value) << Case.Key;
	}
}

TEST(VoxelMetadataGPUTypeTest, ColourForms)
{
	uint8 Byte4[4] = {};
	// Colour bytes are rounded, so 0.5 gives 128 where FloatToByte gives 127; the two conversions
	// are not interchangeable.
	FVoxelMetadataGPUUtilities::WriteColorByte4(FLinearColor(1.f, 0.5f, 0.f, 1.f), Byte4);
	EXPECT_EQ(TArray<uint8>(Byte4, 4), TArray<uint8>({0, 128, 255, 255})) << "B, G, R, A";
	// Writes over the earlier result, so the NaN red has to store 0 on top of the old 255;
	// skipping it would show.
	FVoxelMetadataGPUUtilities::WriteColorByte4(FLinearColor(std::numeric_limits<float>::quiet_NaN(), 2.f, -1.f, 0.2f), Byte4);
	EXPECT_EQ(TArray<uint8>(Byte4, 4), TArray<uint8>({0, 255, 0, 51}));

	uint16 Half4[4] = {};
	FVoxelMetadataGPUUtilities::WriteColorHalf4(FLinearColor(1.f, 0.5f, 0.f, -2.f), reinterpret_cast<uint8*>(Half4));
	EXPECT_EQ(TArray<uint16>(Half4, 4), TArray<uint16>({0x3C00, 0x3800, 0x0000, 0xC000})) << "R, G, B, A";

	float Float4[4] = {};
	FVoxelMetadataGPUUtilities::WriteColorFloat4(FLinearColor(1.f, 0.5f, 0.f, 0.25f), reinterpret_cast<uint8*>(Float4));
	EXPECT_EQ(TArray<float>(Float4, 4), TArray<float>({1.f, 0.5f, 0.f, 0.25f}));
}

TEST(VoxelMetadataGPUTypeTest, ChannelClassesReportTheirForms)
{
	UVoxelFloatMetadata* Float = NewObject<UVoxelFloatMetadata>();
	UVoxelLinearColorMetadata* Colour = NewObject<UVoxelLinearColorMetadata>();
	struct FCase
	{
		EVoxelFloatMetadataPacking Packing;
		EVoxelMetadataGPUType FloatType;
		EVoxelMetadataGPUType ColourType;
	};
	const FCase Cases[] = {
		{EVoxelFloatMetadataPacking::OneByte, EVoxelMetadataGPUType::Byte, EVoxelMetadataGPUType::Byte4},
		{EVoxelFloatMetadataPacking::TwoBytes, EVoxelMetadataGPUType::Half, EVoxelMetadataGPUType::Half4},
		{EVoxelFloatMetadataPacking::FourBytes, EVoxelMetadataGPUType::Float, EVoxelMetadataGPUType::Float4},
		{EVoxelFloatMetadataPacking(7), EVoxelMetadataGPUType::Float, EVoxelMetadataGPUType::Float4},
	};
	for (const FCase& Case : Cases)
	{
		// The same two objects serve each case, so the form must follow the current packing; the
		// unknown packing 7 falls back to the four-byte forms.
		Float->GPUPacking = Case.Packing;
		Colour->GPUPacking = Case.Packing;
		EXPECT_EQ(Float->GetGPUType(), TOptional<EVoxelMetadataGPUType>(Case.FloatType)) << int32(Case.Packing);
		EXPECT_EQ(Colour->GetGPUType(), TOptional<EVoxelMetadataGPUType>(Case.ColourType)) << int32(Case.Packing);
	}
	const UVoxelNormalMetadata* Normal = GetDefault<UVoxelNormalMetadata>();
	EXPECT_EQ(Normal->GetGPUType(), TOptional<EVoxelMetadataGPUType>(EVoxelMetadataGPUType::Octahedron));
	EXPECT_EQ(Normal->DefaultValue, FVector(0., 0., 1.));
	// The base class reports no GPU form, so callers have to handle an unset result.
	EXPECT_FALSE(GetDefault<UVoxelMetadata>()->GetGPUType().IsSet());
	EXPECT_TRUE(GetDefault<UVoxelMetadata>()->GetMetadataRefStruct() != Normal->GetMetadataRefStruct());

	// The GUID tag, hidden, in the 32-digit form.
	Float->Guid = FGuid(0x01234567, 0x89ABCDEF, 0, 0xFFFFFFFF);
	TArray<FAssetRegistryTag> Tags;
	Float->GetAssetRegistryTags(Tags);
	const FAssetRegistryTag* Tag = Tags.FindByPredicate([](const FAssetRegistryTag& Candidate) { return Candidate.Name == FName(TEXT("VoxelMetadataGuid")); });
	ASSERT_NE(Tag, nullptr);
	EXPECT_EQ(Tag->Value, TEXT("0123456789ABCDEF00000000FFFFFFFF"));
	EXPECT_EQ(Tag->Type, FAssetRegistryTag::TT_Hidden);
}

TEST(VoxelMetadataGPUTypeTest, ChannelClassesAreGraphObjectPinTypes)
{
	// Registered at start-up, one per channel class, each carrying its class's reference.
	for (const UClass* Class : {UVoxelMetadata::StaticClass(), UVoxelFloatMetadata::StaticClass(), UVoxelLinearColorMetadata::StaticClass(), UVoxelNormalMetadata::StaticClass()})
	{
		// The class default object is enough to learn the reference structure, so no channel is
		// created or registered here.
		const UScriptStruct* Struct = Cast<UVoxelMetadata>(Class->GetDefaultObject())->GetMetadataRefStruct();
		const TSharedRef<const FVoxelObjectPinType>* PinType = FVoxelObjectPinType::GetStructToPinType().Find(Struct);
		ASSERT_NE(PinType, nullptr) << TCHAR_TO_UTF8(*Class->GetName());
		EXPECT_EQ((*PinType)->GetAllowedClass(), Class);
		EXPECT_EQ((*PinType)->GetAllowedClasses(), TArray<UClass*>({const_cast<UClass*>(Class)}));
	}

	const TSharedRef<const FVoxelObjectPinType> PinType = FVoxelObjectPinType::GetStructToPinType().FindChecked(GetDefault<UVoxelFloatMetadata>()->GetMetadataRefStruct());
	UVoxelFloatMetadata* Channel = NewObject<UVoxelFloatMetadata>();
	// Registering a channel with a zero GUID would assign one and send a message, so a valid one
	// is set before the value is made.
	Channel->Guid = FGuid::NewGuid();
	const FVoxelInstancedStruct Value = PinType->MakeStructValue(Channel);
	// The cast below is valid only if the value really holds this pin type's structure.
	ASSERT_EQ(Value.GetScriptStruct(), PinType->GetStruct());
	const FVoxelMetadataRef& Ref = *static_cast<const FVoxelMetadataRef*>(Value.GetStructMemory());
	EXPECT_EQ(Ref, FVoxelMetadataRef(Channel));
	EXPECT_EQ(PinType->GetObject(Value.GetScriptStruct(), Value.GetStructMemory()).Resolve(), Channel);

	// Null still gives a full reference structure, with index -1, and reads back as a null object.
	const FVoxelInstancedStruct Null = PinType->MakeStructValue(nullptr);
	EXPECT_EQ(static_cast<const FVoxelMetadataRef*>(Null.GetStructMemory())->Index, -1);
	EXPECT_TRUE(PinType->GetObject(Null.GetScriptStruct(), Null.GetStructMemory()).IsNull());
}
