// Buffers of references read from outside bytes: the first byte picks the form, the rest is its
// bytes. Forms 0 and 1 are the bodies of soft object and soft class path buffers (names as text),
// form 2 the body of a static-mesh buffer (meshes by path), form 3 a shared buffer pointer. A
// refused input leaves nothing behind; a loaded one never holds a reference to anything but a mesh.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "PinTypes/VoxelGraphStaticMesh.h"
#include "PinTypes/VoxelSoftObjectPath.h"
#include "Engine/StaticMesh.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/Package.h"

namespace
{
	constexpr uint8 NumForms = 4;
	UStaticMesh* GMesh = nullptr;

	TSharedPtr<FVoxelBuffer> MakeBody(const uint8 Form)
	{
		switch (Form % NumForms)
		{
		case 0: return MakeShared<FVoxelSoftObjectPathBuffer>();
		case 1: return MakeShared<FVoxelSoftClassPathBuffer>();
		case 2: return MakeShared<FVoxelGraphStaticMeshBuffer>();
		default: return nullptr;
		}
	}

	TArray<uint8> Save(const uint8 Form, TSharedPtr<FVoxelBuffer> Buffer)
	{
		TArray<uint8> Bytes = { Form };
		TArray<uint8> Body;
		FMemoryWriter Writer(Body);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		if (Form % NumForms == 3)
		{
			Archive << Buffer;
		}
		else
		{
			Buffer->Serialize(Archive);
		}
		Bytes.Append(Body);
		return Bytes;
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	UPackage* Package = CreatePackage(TEXT("/Game/Fuzz/Meshes"));
	Package->AddToRoot();
	GMesh = NewObject<UStaticMesh>(Package, TEXT("Rock"), RF_Public | RF_Standalone);
	GMesh->AddToRoot();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size == 0)
	{
		return;
	}
	const TArray<uint8> Bytes(Data + 1, int32(Size - 1));
	FMemoryReader Reader(Bytes);
	// Never loads packages: only objects in memory resolve.
	FObjectAndNameAsStringProxyArchive Archive(Reader, false);

	TSharedPtr<FVoxelBuffer> Buffer = MakeBody(Data[0]);
	if (Buffer)
	{
		Buffer->Serialize(Archive);
		if (Archive.IsError() || Reader.IsError())
		{
			Kavri::Fuzz::Require(Buffer->Num() == 0 && Buffer->GetAllocatedSize() == 0, "a refused buffer is empty");
			return;
		}
	}
	else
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

	Kavri::Fuzz::Require(Buffer->IsValid(), "a loaded buffer is valid");
	Kavri::Fuzz::Require(int64(Buffer->Num()) <= int64(Size), "no more elements than the input holds");
	if (Buffer->GetStruct() == FVoxelGraphStaticMeshBuffer::StaticStruct())
	{
		const FVoxelGraphStaticMeshBuffer& Meshes = static_cast<const FVoxelGraphStaticMeshBuffer&>(*Buffer);
		for (int32 Index = 0; Index < Meshes.Num(); Index++)
		{
			const UObject* Object = Meshes[Index].StaticMesh.Resolve();
			Kavri::Fuzz::Require(!Object || Object->IsA(UStaticMesh::StaticClass()), "a mesh element refers to a mesh or nothing");
		}
	}
	for (int32 Index = 0; Index < Buffer->Num(); Index++)
	{
		(void)Buffer->GetGeneric(Index);
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	const TSharedRef<FVoxelSoftObjectPathBuffer> Paths = MakeShared<FVoxelSoftObjectPathBuffer>();
	Paths->Allocate(2);
	Paths->Edit(0).Path = FName(TEXT("/Game/Fuzz/Meshes.Rock"));
	Paths->Edit(1).Path = FName();
	const TSharedRef<FVoxelSoftClassPathBuffer> Classes = MakeShared<FVoxelSoftClassPathBuffer>();
	Classes->Allocate(1);
	Classes->Edit(0).Path = FName(TEXT("/Script/Engine.StaticMesh"));
	const TSharedRef<FVoxelGraphStaticMeshBuffer> Meshes = MakeShared<FVoxelGraphStaticMeshBuffer>();
	Meshes->Allocate(2);
	Meshes->Edit(0).StaticMesh = FVoxelObjectPtr(GMesh);
	Meshes->Edit(1).StaticMesh = FVoxelObjectPtr();

	Seeds.Add(Save(0, Paths));
	Seeds.Add(Save(1, Classes));
	Seeds.Add(Save(2, Meshes));
	Seeds.Add(Save(3, Paths));
	Seeds.Add(Save(3, Meshes));
	Seeds.Add(Save(3, FVoxelBuffer::MakeDefault(FVoxelPinType::Make<FVoxelSoftClassPath>())));

	// A megabyte and more: a long buffer of paths.
	const TSharedRef<FVoxelSoftObjectPathBuffer> LongPaths = MakeShared<FVoxelSoftObjectPathBuffer>();
	LongPaths->Allocate(40000);
	for (int32 Index = 0; Index < 40000; Index++)
	{
		LongPaths->Edit(Index).Path = FName(TEXT("/Game/Fuzz/Meshes.Rock"), Index);
	}
	Seeds.Add(Save(0, LongPaths));
}
