// Buffers read from outside bytes: the first byte picks the form, the rest is its bytes. Form 0
// is a shared buffer pointer, which names its buffer structure by path; the others are the
// bodies of struct buffers and of generic structure buffers of a few element structures. A
// refused input leaves nothing behind: a null pointer or an empty buffer.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Buffers/VoxelGenericStructBuffer.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"

namespace
{
	constexpr uint8 NumForms = 7;

	// Null for form 0, the pointer form.
	TSharedPtr<FVoxelBuffer> MakeBody(const uint8 Form)
	{
		switch (Form % NumForms)
		{
		case 1: return MakeShared<FVoxelVectorBuffer>();
		case 2: return MakeShared<FVoxelTransformBuffer>();
		case 3: return MakeShared<FVoxelDoubleTransformBuffer>();
		case 4: return MakeShared<FVoxelInt32RangeBuffer>();
		case 5: return FVoxelGenericStructBuffer::MakeEmpty(*FVoxelDoubleTransform::StaticStruct());
		case 6: return FVoxelGenericStructBuffer::MakeEmpty(*FVoxelPinType::StaticStruct());
		default: return nullptr;
		}
	}

	TArray<uint8> SavePointer(TSharedPtr<FVoxelBuffer> Buffer)
	{
		TArray<uint8> Bytes = { 0 };
		TArray<uint8> Body;
		FMemoryWriter Writer(Body);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		Archive << Buffer;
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
	const TArray<uint8> Bytes(Data + 1, int32(Size - 1));
	FMemoryReader Reader(Bytes);
	// Names and structure references as text, as a save would write them; never loads packages.
	FObjectAndNameAsStringProxyArchive Archive(Reader, false);

	TSharedPtr<FVoxelBuffer> Buffer = MakeBody(Data[0]);
	if (!Buffer)
	{
		Archive << Buffer;
		if (Archive.IsError() || Reader.IsError())
		{
			Kavri::Fuzz::Require(!Buffer.IsValid(), "a refused pointer is null");
			return;
		}
		if (!Buffer)
		{
			return;
		}
	}
	else
	{
		Buffer->Serialize(Archive);
		if (Archive.IsError() || Reader.IsError())
		{
			Kavri::Fuzz::Require(Buffer->Num() == 0 && Buffer->GetAllocatedSize() == 0, "a refused buffer is empty");
			return;
		}
	}

	Kavri::Fuzz::Require(Buffer->IsValid(), "a loaded buffer is valid");
	// Every element takes at least one byte of input, whatever its form.
	Kavri::Fuzz::Require(int64(Buffer->Num()) <= int64(Size), "no more elements than the input holds");
	// What was loaded can be used: read every element of it.
	for (int32 Index = 0; Index < Buffer->Num(); Index++)
	{
		(void)Buffer->GetGeneric(Index);
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	FVoxelVectorBuffer Vectors;
	Vectors.X.Allocate(3);
	Vectors.Y.Allocate(1);
	Vectors.Z.Allocate(3);
	Vectors.SetGeneric(0, FVoxelRuntimePinValue::Make(FVector(1, 2, 3)));
	Seeds.Add(SavePointer(MakeShared<FVoxelVectorBuffer>(Vectors)));
	Seeds.Add(SavePointer(nullptr));
	Seeds.Add(SavePointer(FVoxelBuffer::MakeDefault(FVoxelPinType::Make<FName>())));
	Seeds.Add(SavePointer(FVoxelBuffer::MakeDefault(FVoxelPinType::Make<FTransform>())));
	Seeds.Add(SavePointer(FVoxelBuffer::MakeDefault(FVoxelPinType::Make<FVoxelDoubleTransform>())));

	for (uint8 Form = 1; Form < NumForms; Form++)
	{
		const TSharedPtr<FVoxelBuffer> Buffer = MakeBody(Form);
		Buffer->Allocate(2);
		if (Form == 6)
		{
			const FVoxelPinType Type = FVoxelPinType::Make<FVector>().GetBufferType();
			Buffer->SetGeneric(1, FVoxelRuntimePinValue::MakeStruct(FVoxelPinType::StaticStruct(), &Type));
		}
		TArray<uint8> Seed = { Form };
		TArray<uint8> Body;
		FMemoryWriter Writer(Body);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		Buffer->Serialize(Archive);
		Seed.Append(Body);
		Seeds.Add(Seed);
	}

	// A megabyte and more: a long vector buffer, as saved.
	{
		const TSharedPtr<FVoxelBuffer> Large = MakeBody(1);
		Large->Allocate(100000);
		for (int32 Index = 0; Index < 100000; Index++)
		{
			Large->SetGeneric(Index, FVoxelRuntimePinValue::Make(FVector(Index, -Index, 0.5 * Index)));
		}
		TArray<uint8> Seed = {uint8(1)};
		TArray<uint8> Body;
		FMemoryWriter Writer(Body);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		Large->Serialize(Archive);
		Seed.Append(Body);
		Seeds.Add(Seed);
	}
}
