// Runtime struct buffers read from outside bytes: the first byte picks the form, the rest is its
// bytes. Form 0 is the body of a buffer of a Blueprint structure {float, name, int32, nested
// {double}}; form 1 the same body read by a buffer without its structure (always refused); form 2
// a shared buffer pointer, whose bare runtime struct buffer must be refused too. A refused input
// leaves nothing behind: an empty buffer or a null pointer.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "PinValues/VoxelRuntimeStruct.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/Package.h"

namespace
{
	UUserDefinedStruct* GStruct = nullptr;

	void MakeStructs()
	{
		UUserDefinedStruct* Nested = NewObject<UUserDefinedStruct>(GetTransientPackage(), TEXT("FuzzNested"));
		Nested->AddToRoot();
		Nested->AddMemberProperty(new FDoubleProperty(Nested, TEXT("Weight")));

		GStruct = NewObject<UUserDefinedStruct>(GetTransientPackage(), TEXT("FuzzOuter"));
		GStruct->AddToRoot();
		GStruct->AddMemberProperty(new FFloatProperty(GStruct, TEXT("Speed")));
		GStruct->AddMemberProperty(new FNameProperty(GStruct, TEXT("Tag")));
		GStruct->AddMemberProperty(new FIntProperty(GStruct, TEXT("Count")));
		GStruct->AddMemberProperty(new FStructProperty(GStruct, TEXT("Nested"), RF_NoFlags, Nested));
	}

	TArray<uint8> Save(const uint8 Form, const TFunctionRef<void(FArchive&)> Write)
	{
		TArray<uint8> Bytes = { Form };
		TArray<uint8> Body;
		FMemoryWriter Writer(Body);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		Write(Archive);
		Bytes.Append(Body);
		return Bytes;
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	MakeStructs();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size == 0)
	{
		return;
	}
	const TArray<uint8> Bytes(Data + 1, int32(Size - 1));
	FMemoryReader Reader(Bytes);
	FObjectAndNameAsStringProxyArchive Archive(Reader, false);

	switch (Data[0] % 3)
	{
	case 0:
	{
		FVoxelRuntimeStructBuffer Buffer(*GStruct);
		Buffer.Serialize(Archive);
		if (Archive.IsError() || Reader.IsError())
		{
			Kavri::Fuzz::Require(Buffer.GetAllocatedSize() == 0, "a refused buffer is empty");
			return;
		}
		Kavri::Fuzz::Require(Buffer.IsValid(), "a loaded buffer is valid");
		Kavri::Fuzz::Require(int64(Buffer.Num()) <= int64(Size), "no more elements than the input holds");
		for (int32 Index = 0; Index < Buffer.Num(); Index++)
		{
			(void)Buffer.GetGeneric(Index);
		}
		break;
	}
	case 1:
	{
		FVoxelRuntimeStructBuffer Bare;
		Bare.Serialize(Archive);
		Kavri::Fuzz::Require(Archive.IsError() || Reader.IsError(), "a buffer without its structure never loads");
		break;
	}
	default:
	{
		TSharedPtr<FVoxelBuffer> Buffer;
		Archive << Buffer;
		if (Buffer)
		{
			Kavri::Fuzz::Require(Buffer->GetStruct() != FVoxelRuntimeStructBuffer::StaticStruct(), "a bare runtime struct buffer is never loaded by pointer");
		}
		break;
	}
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	const TSharedRef<FVoxelRuntimeStructBuffer> Default = FVoxelRuntimeStructBuffer::MakeDefault(*GStruct);
	FVoxelRuntimeStructBuffer Full(*GStruct);
	Full.Allocate(3);
	for (int32 Index = 0; Index < 3; Index++)
	{
		Full.SetGeneric(Index, Default->GetGeneric(0));
	}
	for (const FVoxelRuntimeStructBuffer* Buffer : { &*Default, &Full })
	{
		Seeds.Add(Save(0, [&](FArchive& Ar) { const_cast<FVoxelRuntimeStructBuffer*>(Buffer)->Serialize(Ar); }));
		Seeds.Add(Save(1, [&](FArchive& Ar) { const_cast<FVoxelRuntimeStructBuffer*>(Buffer)->Serialize(Ar); }));
		Seeds.Add(Save(2, [&](FArchive& Ar)
		{
			TSharedPtr<FVoxelBuffer> Pointer = MakeShared<FVoxelRuntimeStructBuffer>(*Buffer);
			Ar << Pointer;
		}));
	}

	// A megabyte and more: a long buffer.
	FVoxelRuntimeStructBuffer Long(*GStruct);
	Long.Allocate(100000);
	for (int32 Index = 0; Index < 100000; Index++)
	{
		Long.SetGeneric(Index, Default->GetGeneric(0));
	}
	Seeds.Add(Save(0, [&](FArchive& Ar) { Long.Serialize(Ar); }));
}
