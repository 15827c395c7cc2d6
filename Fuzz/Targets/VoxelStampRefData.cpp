// Stamp references read from outside bytes, in their binary form (a saved asset's or component's
// stamp). The first byte picks what the reference held before the load: nothing, a height stamp or
// a volume stamp. A load either fails the archive and leaves the reference as it was, or leaves a
// stamp structure in it (or none), pointing back to its holder.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Layers/VoxelLayer.h"
#include "Stamps/VoxelStampRef.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/Package.h"

namespace
{
	FVoxelStampRef MakeRef(const uint8 Kind)
	{
		switch (Kind % 3)
		{
		case 1:
		{
			FVoxelHeightStamp Stamp;
			Stamp.Priority = 4;
			return FVoxelStampRef(Stamp);
		}
		case 2:
		{
			FVoxelVolumeStamp Stamp;
			Stamp.Smoothness = 7.f;
			return FVoxelStampRef(Stamp);
		}
		default: return FVoxelStampRef();
		}
	}

	TArray<uint8> Save(const uint8 Kind, FVoxelStampRef& Ref)
	{
		TArray<uint8> Bytes = {Kind};
		TArray<uint8> Body;
		FMemoryWriter Writer(Body);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		Ref.Serialize(Archive);
		Bytes.Append(Body);
		return Bytes;
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size == 0)
	{
		return;
	}
	FVoxelStampRef Ref = MakeRef(Data[0]);
	const FVoxelStamp* Before = Ref.GetStamp();
	const UScriptStruct* BeforeStruct = Before ? Before->GetStruct() : nullptr;

	const TArray<uint8> Bytes(Data + 1, int32(Size - 1));
	FMemoryReader Reader(Bytes);
	// Never loads packages: only objects in memory resolve.
	FObjectAndNameAsStringProxyArchive Archive(Reader, false);
	Ref.Serialize(Archive);

	const FVoxelStamp* After = Ref.GetStamp();
	if (Archive.IsError() || Reader.IsError())
	{
		Kavri::Fuzz::Require(After == Before && (!After || After->GetStruct() == BeforeStruct), "a refused load leaves the reference as it was");
		return;
	}
	if (After)
	{
		Kavri::Fuzz::Require(After->GetStruct()->IsChildOf(FVoxelStamp::StaticStruct()), "only stamps are loaded into a reference");
		Kavri::Fuzz::Require(After->WeakHolder.Pin() == Ref.Holder, "the stamp points back to its holder");
	}
	Kavri::Fuzz::Require(Reader.Tell() <= int64(Bytes.Num()), "the reader stays inside the input");
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	for (uint8 Kind = 0; Kind < 3; Kind++)
	{
		FVoxelStampRef Ref = MakeRef(Kind);
		Seeds.Add(Save(Kind, Ref));
		// Also loaded over a reference holding the other kind.
		Seeds.Add(Save(uint8((Kind + 1) % 3), Ref));
	}

	// A megabyte and more: a height stamp on many layers.
	UVoxelHeightLayer* Layer = NewObject<UVoxelHeightLayer>(GetTransientPackage(), TEXT("FuzzSeedHeightLayer"));
	Layer->AddToRoot();
	FVoxelHeightStamp Stamp;
	for (int32 Index = 0; Index < 40000; Index++)
	{
		Stamp.AdditionalLayers.Add(Layer);
	}
	FVoxelStampRef Large(Stamp);
	Seeds.Add(Save(1, Large));
}
