// Surface types read from outside bytes: the GUID form of the voxel modules' saves and the object
// form of engine archives, a run of values as a save holds them, and the GUID text of the asset
// tag that the registry reads from assets on disk. The first byte picks the form. A load either
// fails the archive and leaves the value as it was, or gives null, the previous value or one of
// the registered surface types; it never reads past the input.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "AssetRegistry/AssetData.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Surface/VoxelSurfaceType.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "UObject/Package.h"

namespace
{
	class FVoxelSaveWriter : public FMemoryWriter
	{
	public:
		using FMemoryWriter::FMemoryWriter;
		FString GetArchiveName() const override { return TEXT("FVoxelSave"); }
	};
	class FVoxelSaveReader : public FMemoryReader
	{
	public:
		using FMemoryReader::FMemoryReader;
		FString GetArchiveName() const override { return TEXT("FVoxelSave"); }
	};

	TArray<FVoxelSurfaceType>& Registered()
	{
		static TArray<FVoxelSurfaceType> Types;
		return Types;
	}

	void RequireKnown(const FVoxelSurfaceType Type, const FVoxelSurfaceType Before)
	{
		Kavri::Fuzz::Require(Type.IsNull() || Type == Before || Registered().Contains(Type), "a load gave a surface type nobody registered");
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	UPackage* Package = CreatePackage(TEXT("/FuzzSurfaceTypes/Types"));
	for (const TCHAR* Name : {TEXT("Grass"), TEXT("Rock"), TEXT("Sand")})
	{
		UVoxelSurfaceTypeAsset* Asset = NewObject<UVoxelSurfaceTypeAsset>(Package, Name, RF_Public | RF_Standalone);
		Asset->Guid = FGuid(0x5EED0000u + uint32(Registered().Num()), 1, 2, 3);
		Registered().Add(FVoxelSurfaceType(Asset));
	}
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size == 0)
	{
		return;
	}
	// Unknown GUIDs are reported; the reports are not what is tested.
	FVoxelScopedMessageConsumer Quiet([](const TSharedRef<FVoxelMessage>&) {});
	const TArray<uint8> Bytes(Data + 1, int32(FMath::Min<size_t>(Size - 1, 1 << 22)));
	const uint8 Form = Data[0] % 3;
	if (Form == 2)
	{
		FAssetData Asset;
		Asset.PackageName = FName(TEXT("/FuzzSurfaceTypes/OnDisk"));
		Asset.AssetName = FName(TEXT("OnDisk"));
		Asset.AssetClassPath = FTopLevelAssetPath(UVoxelSurfaceTypeAsset::StaticClass());
		Asset.TagsAndValues.Add(TPair<FName, FString>(FName(TEXT("VoxelSurfaceTypeGuid")), Kavri::Fuzz::BytesToText(Bytes.GetData(), Bytes.Num())));
		GVoxelSurfaceTypeRegistry->AddAssetData(Asset);
		return;
	}

	FMemoryReader Memory(Bytes, true);
	FVoxelSaveReader VoxelReader(Bytes, true);
	FObjectAndNameAsStringProxyArchive EngineReader(Memory, false);
	FArchive& Reader = Form == 0 ? static_cast<FArchive&>(VoxelReader) : static_cast<FArchive&>(EngineReader);
	FVoxelSurfaceType Type = Registered()[0];
	for (int32 Index = 0; Index < 64 && !Reader.IsError() && !Reader.AtEnd(); Index++)
	{
		const FVoxelSurfaceType Before = Type;
		Reader << Type;
		if (Reader.IsError())
		{
			Kavri::Fuzz::Require(Type == Before, "a failed load changed the value");
			break;
		}
		RequireKnown(Type, Before);
	}
	FArchive& Inner = Form == 0 ? static_cast<FArchive&>(VoxelReader) : static_cast<FArchive&>(Memory);
	Kavri::Fuzz::Require(Inner.IsError() || Inner.Tell() <= Bytes.Num(), "read past the input");
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What the two save paths write for every registered type and null, behind the form byte.
	TArray<FVoxelSurfaceType> Types = Registered();
	Types.Add(FVoxelSurfaceType());
	// The last two are a megabyte and more: the types again and again.
	for (const uint8 Form : {uint8(0), uint8(1), uint8(0x10), uint8(0x11)})
	{
		if (Form == 0x10)
		{
			const TArray<FVoxelSurfaceType> Once = Types;
			while (Types.Num() < 80000)
			{
				Types.Append(Once);
			}
		}
		TArray<uint8> Bytes = {uint8(Form & 1)};
		TArray<uint8> Body;
		FVoxelSaveWriter VoxelWriter(Body, true);
		FMemoryWriter Memory(Body, true);
		FObjectAndNameAsStringProxyArchive EngineWriter(Memory, false);
		FArchive& Writer = (Form & 1) == 0 ? static_cast<FArchive&>(VoxelWriter) : static_cast<FArchive&>(EngineWriter);
		for (FVoxelSurfaceType Type : Types)
		{
			Writer << Type;
		}
		Bytes.Append(Body);
		Seeds.Add(Bytes);
	}
	// The asset tag as an asset on disk carries it.
	TArray<uint8> Tag = {2};
	Tag.Append(Kavri::Fuzz::TextToBytes(FGuid(0x5EED0009u, 1, 2, 3).ToString(EGuidFormats::Digits)));
	Seeds.Add(Tag);
}
