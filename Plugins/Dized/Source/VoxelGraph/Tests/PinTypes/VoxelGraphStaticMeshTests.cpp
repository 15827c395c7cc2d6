/*
 * Checks how static mesh references pass between objects, pin values and saved bytes. One test
 * converts a mesh to its structure and back and looks up the pair of pin types in both directions;
 * the other covers default buffers, a save and load round trip, and loading from cut-off data.
 * Each test creates its mesh in a package of its own and marks both as garbage only at the end,
 * since the references have to resolve until then.
 */
#include "PinTypes/VoxelGraphStaticMesh.h"
#include "Engine/StaticMesh.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

TEST(VoxelGraphStaticMeshTest, PinTypeMapsMeshesAndNothingElse)
{
	UPackage* Package = CreatePackage(TEXT("/Game/GraphStaticMeshTest/Meshes"));
	UStaticMesh* Mesh = NewObject<UStaticMesh>(Package, TEXT("Cube"), RF_Public);
	const FVoxelGraphStaticMeshPinType PinType;

	const FVoxelInstancedStruct Value = PinType.MakeStructValue(Mesh);
	ASSERT_TRUE(Value.IsA<FVoxelGraphStaticMesh>());
	EXPECT_EQ(PinType.GetObject(Value.GetScriptStruct(), Value.GetStructMemory()).Resolve(), Mesh);

	// Not a mesh, or nothing: a structure all the same, with an empty reference.
	for (const UObject* Object : { static_cast<const UObject*>(Package), static_cast<const UObject*>(nullptr) })
	{
		const FVoxelInstancedStruct Empty = PinType.MakeStructValue(Object);
		ASSERT_TRUE(Empty.IsA<FVoxelGraphStaticMesh>());
		EXPECT_TRUE(Empty.Get<FVoxelGraphStaticMesh>().StaticMesh.IsNull());
	}
	const FVector Other(1, 2, 3);
	// The structure type has to be checked before the memory is read; otherwise the bytes of this
	// vector would be taken for a mesh reference.
	EXPECT_TRUE(PinType.GetObject(TBaseStructure<FVector>::Get(), &Other).IsNull());

	// The object pin type registry maps the mesh class both ways.
	const FVoxelPinType MeshType = FVoxelPinType::MakeObject(UStaticMesh::StaticClass());
	EXPECT_EQ(MeshType.GetRuntimeType(), FVoxelPinType::Make<FVoxelGraphStaticMesh>());
	EXPECT_EQ(FVoxelPinType::Make<FVoxelGraphStaticMesh>().GetExposedType(), MeshType);
	Mesh->MarkAsGarbage();
	Package->MarkAsGarbage();
}

TEST(VoxelGraphStaticMeshTest, BufferDefaultsAndSerializedForm)
{
	const TSharedRef<FVoxelBuffer> Default = FVoxelBuffer::MakeDefault(FVoxelPinType::Make<FVoxelGraphStaticMesh>());
	ASSERT_EQ(Default->GetStruct(), FVoxelGraphStaticMeshBuffer::StaticStruct());
	// Nothing was allocated by hand, yet an index well past the first must still read as an empty
	// reference.
	for (const int32 Index : { 0, 1, 7 })
	{
		EXPECT_TRUE(Default->GetGeneric(Index).Get<FVoxelGraphStaticMesh>().StaticMesh.IsNull()) << Index;
	}

	UPackage* Package = CreatePackage(TEXT("/Game/GraphStaticMeshTest/Saved"));
	UStaticMesh* Mesh = NewObject<UStaticMesh>(Package, TEXT("Rock"), RF_Public);
	FVoxelGraphStaticMeshBuffer Buffer;
	Buffer.Allocate(2);
	// One set and one empty reference, so that both forms go through the archive.
	Buffer.Edit(0).StaticMesh = FVoxelObjectPtr(Mesh);
	Buffer.Edit(1).StaticMesh = FVoxelObjectPtr();

	TArray<uint8> Bytes;
	{
		FMemoryWriter Writer(Bytes);
		// This archive stores an object as its path. The false means that loading only looks for
		// the object in memory and does not try to load it, so the mesh must stay alive until the
		// buffer has been read back.
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		Buffer.Serialize(Archive);
		ASSERT_FALSE(Archive.IsError());
	}
	FMemoryReader Reader(Bytes);
	FObjectAndNameAsStringProxyArchive Archive(Reader, false);
	FVoxelGraphStaticMeshBuffer Loaded;
	Loaded.Serialize(Archive);
	ASSERT_FALSE(Archive.IsError());
	ASSERT_EQ(Loaded.Num(), 2);
	EXPECT_EQ(Loaded[0].StaticMesh.Resolve(), Mesh);
	EXPECT_TRUE(Loaded[1].StaticMesh.IsNull());

	// Tries every length short of the full one, from no bytes at all to one byte missing. Each
	// must raise an error and leave the buffer empty, with no elements from a half-finished load.
	for (int32 Size = 0; Size < Bytes.Num(); Size++)
	{
		const TArray<uint8> Prefix(Bytes.GetData(), Size);
		// The reader refers to the array instead of copying it, so Prefix has to outlive it.
		FMemoryReader PrefixReader(Prefix);
		FObjectAndNameAsStringProxyArchive PrefixArchive(PrefixReader, false);
		FVoxelGraphStaticMeshBuffer Damaged;
		Damaged.Serialize(PrefixArchive);
		// The error may be raised on the proxy or on the reader beneath it, and either one counts.
		EXPECT_TRUE(PrefixArchive.IsError() || PrefixReader.IsError()) << Size;
		EXPECT_EQ(Damaged.Num(), 0) << Size;
	}
	Mesh->MarkAsGarbage();
	Package->MarkAsGarbage();
}
