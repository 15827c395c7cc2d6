// Layer data read from outside bytes: the first byte picks the form, the rest is its bytes. Forms 0
// and 1 are the bodies of height and volume layer-object buffers (layers by path), form 2 a volume
// stamp's tagged properties saved at the "RedizEziderVer" version given by the second byte (the
// bounds-extension upgrade runs at 6 or less). A refused buffer is empty; a loaded one refers to
// layers of its kind or to nothing.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Layers/VoxelLayerPinTypes.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Startup/DizedCustomVersions.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/Package.h"

namespace
{
	// Selects by remainder, so byte 5 gives 5 % 3 = 2, the stamp form. MakeBuffer and the target
	// must divide by the same number.
	constexpr uint8 NumForms = 3;
	UVoxelHeightLayer* GHeightLayer = nullptr;
	UVoxelVolumeLayer* GVolumeLayer = nullptr;

	// Null is no failure here: it tells the target to read a stamp instead.
	TSharedPtr<FVoxelTerminalBuffer> MakeBuffer(const uint8 Form)
	{
		switch (Form % NumForms)
		{
		case 0: return MakeShared<FVoxelHeightLayerObjectBuffer>();
		case 1: return MakeShared<FVoxelVolumeLayerObjectBuffer>();
		default: return nullptr;
		}
	}

	// The cast is unchecked, so the caller must name the buffer type that MakeBuffer created for
	// the same byte.
	template <typename LayerType, typename BufferType>
	void CheckLayers(const FVoxelBuffer& Buffer)
	{
		const BufferType& Layers = static_cast<const BufferType&>(Buffer);
		for (int32 Index = 0; Index < Layers.Num(); Index++)
		{
			const UObject* Object = Layers[Index].Layer.Resolve();
			Kavri::Fuzz::Require(!Object || Object->IsA(LayerType::StaticClass()), "a layer element refers to a layer of its kind or nothing");
		}
	}

	TArray<uint8> SaveBuffer(const uint8 Form, FVoxelBuffer& Buffer)
	{
		TArray<uint8> Bytes = {Form};
		// The body gets its own array because a memory writer starts at offset 0 and would
		// overwrite the form byte in Bytes.
		TArray<uint8> Body;
		FMemoryWriter Writer(Body);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		Buffer.Serialize(Archive);
		Bytes.Append(Body);
		return Bytes;
	}

	// Version only labels the seed. The body is written the same way whatever its value, and the
	// target applies the label when reading.
	TArray<uint8> SaveStamp(const uint8 Version, FVoxelVolumeStamp& Stamp)
	{
		TArray<uint8> Bytes = {2, Version};
		TArray<uint8> Body;
		FMemoryWriter Writer(Body);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		FVoxelVolumeStamp::StaticStruct()->SerializeItem(Archive, &Stamp, nullptr);
		Bytes.Append(Body);
		return Bytes;
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	// Seeds refer to layers by path, so package and object names must stay the same from run to
	// run, as in /Game/Fuzz/Layers.Height. The objects are rooted so that those paths keep
	// resolving in memory.
	UPackage* Package = CreatePackage(TEXT("/Game/Fuzz/Layers"));
	Package->AddToRoot();
	GHeightLayer = NewObject<UVoxelHeightLayer>(Package, TEXT("Height"), RF_Public | RF_Standalone);
	GHeightLayer->AddToRoot();
	GVolumeLayer = NewObject<UVoxelVolumeLayer>(Package, TEXT("Volume"), RF_Public | RF_Standalone);
	GVolumeLayer->AddToRoot();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size == 0)
	{
		return;
	}
	if (const TSharedPtr<FVoxelTerminalBuffer> Buffer = MakeBuffer(Data[0]))
	{
		const TArray<uint8> Bytes(Data + 1, int32(Size - 1));
		FMemoryReader Reader(Bytes);
		// Never loads packages: only objects in memory resolve.
		FObjectAndNameAsStringProxyArchive Archive(Reader, false);
		Buffer->Serialize(Archive);
		if (Archive.IsError() || Reader.IsError())
		{
			// Checking the allocated size as well catches a buffer that dropped its elements but
			// kept their memory.
			Kavri::Fuzz::Require(Buffer->Num() == 0 && Buffer->GetAllocatedSize() == 0, "a refused buffer is empty");
			return;
		}
		// Catches a count taken on trust: a 10-byte input that yields 1000 elements fails here.
		Kavri::Fuzz::Require(int64(Buffer->Num()) <= int64(Size), "no more elements than the input holds");
		if (Data[0] % NumForms == 0)
		{
			CheckLayers<UVoxelHeightLayer, FVoxelHeightLayerObjectBuffer>(*Buffer);
		}
		else
		{
			CheckLayers<UVoxelVolumeLayer, FVoxelVolumeLayerObjectBuffer>(*Buffer);
		}
		return;
	}

	// This form has a second header byte, the version; two bytes leave an empty body.
	if (Size < 2)
	{
		return;
	}
	const TArray<uint8> Bytes(Data + 2, int32(Size - 2));
	FMemoryReader Reader(Bytes);
	FObjectAndNameAsStringProxyArchive Archive(Reader, false);
	// The body carries no version of its own, so it is set on both the reader and the proxy before
	// anything is read.
	Reader.SetCustomVersion(FDizedCustomVersion::GUID, Data[1], TEXT("RedizEziderVer"));
	Archive.SetCustomVersion(FDizedCustomVersion::GUID, Data[1], TEXT("RedizEziderVer"));
	FVoxelVolumeStamp Stamp;
	FVoxelVolumeStamp::StaticStruct()->SerializeItem(Archive, &Stamp, nullptr);
	// Runs before the checks, so they judge the stamp as it stands after fixing up. There is no
	// early return on a read error: the layer rules must hold for a partly read stamp too.
	Stamp.FixupProperties();
	// The declared pointer type does not prove what a loaded reference points to, so the object's
	// own class is asked.
	const UObject* Layer = Stamp.Layer;
	Kavri::Fuzz::Require(!Layer || Layer->IsA(UVoxelVolumeLayer::StaticClass()), "the stamp's layer is a volume layer or nothing");
	for (const UVoxelVolumeLayer* Additional : Stamp.AdditionalLayers)
	{
		Kavri::Fuzz::Require(!Additional || Additional->IsA(UVoxelVolumeLayer::StaticClass()), "additional layers are volume layers or nothing");
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	FVoxelHeightLayerObjectBuffer Heights;
	Heights.Allocate(2);
	Heights.Edit(0).Layer = FVoxelObjectPtr(GHeightLayer);
	FVoxelVolumeLayerObjectBuffer Volumes;
	Volumes.Allocate(1);
	Volumes.Edit(0).Layer = FVoxelObjectPtr(GVolumeLayer);
	Seeds.Add(SaveBuffer(0, Heights));
	Seeds.Add(SaveBuffer(1, Volumes));

	// A megabyte and more: a long buffer of layers.
	FVoxelHeightLayerObjectBuffer LongHeights;
	// The path has 24 characters. As a string with a 4-byte length and a terminator it takes 29
	// bytes, so 40000 of them come to 1.16 million.
	LongHeights.Allocate(40000);
	for (int32 Index = 0; Index < 40000; Index++)
	{
		LongHeights.Edit(Index).Layer = FVoxelObjectPtr(GHeightLayer);
	}
	Seeds.Add(SaveBuffer(0, LongHeights));

	FVoxelVolumeStamp Stamp;
	Stamp.Layer = GVolumeLayer;
	Stamp.VoxelLayers = {GVolumeLayer, GVolumeLayer};
	Stamp.BoundsExtension = 2.f;
	// The same stamp on both sides of the upgrade's limit: 6 goes through it, 9 does not.
	Seeds.Add(SaveStamp(6, Stamp));
	Seeds.Add(SaveStamp(9, Stamp));
}
