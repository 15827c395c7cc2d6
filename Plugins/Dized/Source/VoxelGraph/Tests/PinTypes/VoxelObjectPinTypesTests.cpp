/*
 * Exercises the conversion between live objects and the structures that pins store for them:
 * runtime object references, soft object paths and soft class paths. Two templates do the shared
 * work, one turning an object into its stored path, the other turning a stored structure back into
 * an object. The object tests build packages and meshes under content paths of their own and flag
 * them as garbage afterwards. Another test sends whole path buffers through memory archives, and
 * the last ones check defaults and copies of graph member structures.
 */
#include "PinTypes/VoxelObjectPinTypes.h"
#include "PinTypes/VoxelRuntimeObject.h"
#include "PinTypes/VoxelSoftObjectPath.h"
#include "Graph/VoxelGraphMembers.h"
#include "Engine/StaticMesh.h"
#include "Misc/PackageName.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <unistd.h>

namespace
{
	// GetObject takes untyped memory, so the structure type has to travel with the address; taking
	// both from ValueType keeps the two in agreement.
	template <typename PinType, typename ValueType>
	FVoxelObjectPtr Resolve(const ValueType& Value)
	{
		return PinType().GetObject(ValueType::StaticStruct(), &Value);
	}

	// Reads the result as FVoxelSoftObjectPath for the class path pin type too, so the class path
	// structure has to count as that structure. The check inside is an EXPECT because gtest's
	// fatal assertions only work in functions that return void.
	template <typename PinType>
	FName PathOf(const UObject* Object)
	{
		const FVoxelInstancedStruct Value = PinType().MakeStructValue(Object);
		EXPECT_TRUE(Value.IsA<FVoxelSoftObjectPath>());
		return Value.Get<FVoxelSoftObjectPath>().Path;
	}
}

TEST(VoxelObjectPinTypesTest, NullObjectsAndOtherStructuresGiveNothing)
{
	// A null object still gives a structure of the right type, just with a null reference in it.
	// The ASSERT guards the typed Get after it.
	const FVoxelInstancedStruct NullObject = FVoxelRuntimeObjectPinType().MakeStructValue(nullptr);
	ASSERT_TRUE(NullObject.IsA<FVoxelRuntimeObject>());
	EXPECT_TRUE(NullObject.Get<FVoxelRuntimeObject>().Object.IsNull());

	EXPECT_EQ(PathOf<FVoxelSoftObjectPathPinType>(nullptr), FName());
	EXPECT_EQ(PathOf<FVoxelSoftClassPathPinType>(nullptr), FName());
	// None is no path: nothing is looked up.
	EXPECT_TRUE(Resolve<FVoxelSoftObjectPathPinType>(FVoxelSoftObjectPath()).IsNull());
	// A well-formed path that names nothing has to end in a null pointer, not in a failed test or
	// a crash.
	EXPECT_TRUE(Resolve<FVoxelSoftObjectPathPinType>(FVoxelSoftObjectPath{FName(TEXT("/Game/Nowhere/Nothing.Nothing"))}).IsNull());

	// A view of another structure.
	const FVoxelSoftObjectPath Path{FName(TEXT("/Script/CoreUObject.Object"))};
	// The path names a real class, so a null result here can only come from the refused structure
	// type and not from a lookup that found nothing.
	EXPECT_TRUE(FVoxelRuntimeObjectPinType().GetObject(FVoxelSoftObjectPath::StaticStruct(), &Path).IsNull());
	EXPECT_TRUE(FVoxelSoftClassPathPinType().GetObject(FVoxelSoftObjectPath::StaticStruct(), &Path).IsNull());
	// The other way round is accepted: told that the memory holds a class path, the object path
	// pin type still resolves it.
	EXPECT_FALSE(FVoxelSoftObjectPathPinType().GetObject(FVoxelSoftClassPath::StaticStruct(), &Path).IsNull());
}

TEST(VoxelObjectPinTypesTest, ObjectsAndClassesRoundTrip)
{
	// Rock sits directly in the package and is therefore the asset, while Part has Rock as its
	// outer and is a sub-object.
	UPackage* Package = CreatePackage(TEXT("/Game/ObjectPinTypesTest/Rocks"));
	UStaticMesh* Rock = NewObject<UStaticMesh>(Package, TEXT("Rock"), RF_Public | RF_Standalone);
	UObject* Part = NewObject<UStaticMesh>(Rock, TEXT("Part"));

	// The runtime reference gives back the sub-object itself, whereas the soft path below stops at
	// the asset.
	const FVoxelInstancedStruct Weak = FVoxelRuntimeObjectPinType().MakeStructValue(Part);
	EXPECT_EQ(FVoxelRuntimeObjectPinType().GetObject(Weak.GetScriptStruct(), Weak.GetStructMemory()).Resolve(), Part);

	// A sub-object keeps only its asset's path, and resolves to the asset.
	const FName PartPath = PathOf<FVoxelSoftObjectPathPinType>(Part);
	// The full path of Part would go on with ":Part" after the asset name; that tail is dropped.
	EXPECT_EQ(PartPath, FName(TEXT("/Game/ObjectPinTypesTest/Rocks.Rock")));
	EXPECT_EQ(Resolve<FVoxelSoftObjectPathPinType>(FVoxelSoftObjectPath{PartPath}).Resolve(), Rock);

	// Only classes get a class path, and a class path resolves only to a class.
	EXPECT_EQ(PathOf<FVoxelSoftClassPathPinType>(Rock), FName());
	const FName ClassPath = PathOf<FVoxelSoftClassPathPinType>(UStaticMesh::StaticClass());
	EXPECT_EQ(ClassPath, FName(TEXT("/Script/Engine.StaticMesh")));
	FVoxelSoftClassPath ClassValue;
	ClassValue.Path = ClassPath;
	EXPECT_EQ(Resolve<FVoxelSoftClassPathPinType>(ClassValue).Resolve(), UStaticMesh::StaticClass());
	// PartPath resolves to Rock, a live object, so the null result shows the class check at work
	// and not a missing object.
	ClassValue.Path = PartPath;
	EXPECT_TRUE(Resolve<FVoxelSoftClassPathPinType>(ClassValue).IsNull());

	// RF_Standalone keeps an object alive through garbage collection without any reference, so it
	// is cleared before the objects are given up.
	Rock->ClearFlags(RF_Standalone);
	Rock->MarkAsGarbage();
	Package->MarkAsGarbage();
}

TEST(VoxelObjectPinTypesTest, PathsLoadTheirPackageOnAWorkerThread)
{
	// The process id keeps test runs that share the temporary directory apart.
	const std::filesystem::path Directory = std::filesystem::temp_directory_path() / ("KavriObjectPinTypes_" + std::to_string(getpid()));
	std::filesystem::create_directories(Directory);
	// Mounting swaps one path prefix for another, so the directory needs its closing slash:
	// "/ObjectPinTypes/Boulder" becomes the directory, a slash, "Boulder" and the extension.
	const FString ContentDir = FString(Directory.string().c_str()) + TEXT("/");
	FPackageName::RegisterMountPoint(TEXT("/ObjectPinTypes/"), ContentDir);

	UPackage* Package = CreatePackage(TEXT("/ObjectPinTypes/Boulder"));
	UStaticMesh* Boulder = NewObject<UStaticMesh>(Package, TEXT("Boulder"), RF_Public | RF_Standalone);
	const FName Path = PathOf<FVoxelSoftObjectPathPinType>(Boulder);
	const FString Filename = FPackageName::LongPackageNameToFilename(Package->GetName(), FPackageName::GetAssetPackageExtension());
	ASSERT_TRUE(UPackage::SavePackage(Package, Boulder, *Filename));
	// Frees the package name in memory, so that a load by path cannot end up with the package that
	// was just saved.
	Package->Rename(TEXT("/ObjectPinTypes/Boulder_Unloaded"), nullptr);
	Boulder->ClearFlags(RF_Standalone);
	Package->MarkAsGarbage();
	Boulder->MarkAsGarbage();
	CollectGarbage();
	// Without this check the worker could pass by finding the old mesh in memory, and loading
	// would go untested.
	ASSERT_EQ(FindObject<UStaticMesh>(nullptr, TEXT("/ObjectPinTypes/Boulder.Boulder")), nullptr);

	// Written by the worker and read only after join, which orders the two accesses, so no lock is
	// needed.
	UObject* Loaded = nullptr;
	std::thread Worker([&]
	{
		Loaded = Resolve<FVoxelSoftObjectPathPinType>(FVoxelSoftObjectPath{Path}).Resolve();
	});
	Worker.join();
	ASSERT_NE(Loaded, nullptr);
	EXPECT_TRUE(Loaded->IsA(UStaticMesh::StaticClass()));
	EXPECT_EQ(Loaded->GetPathName(), TEXT("/ObjectPinTypes/Boulder.Boulder"));

	// The mount goes before its directory, so that no root is left pointing at a deleted folder.
	FPackageName::UnRegisterMountPoint(TEXT("/ObjectPinTypes/"), ContentDir);
	std::filesystem::remove_all(Directory);
}

TEST(VoxelObjectPinTypesTest, PathBuffersGoAsText)
{
	FVoxelSoftObjectPathBuffer Buffer;
	Buffer.Allocate(2);
	Buffer.Edit(0).Path = FName(TEXT("/Game/A.A"));
	Buffer.Edit(1).Path = FName();

	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	Buffer.Serialize(Writer);
	// The text is in the bytes (narrow or wide), not a name index of this process.
	const auto Contains = [&Bytes](const TArray<uint8>& Pattern)
	{
		// The bound keeps each comparison inside the bytes; a pattern longer than the buffer never
		// enters the loop and is reported as absent.
		for (int32 Start = 0; Start + Pattern.Num() <= Bytes.Num(); Start++)
		{
			if (FMemory::Memcmp(Bytes.GetData() + Start, Pattern.GetData(), Pattern.Num()) == 0)
			{
				return true;
			}
		}
		return false;
	};
	EXPECT_TRUE(Contains({'/', 'G', 'a', 'm', 'e'}) || Contains({'/', 0, 'G', 0, 'a', 0, 'm', 0, 'e', 0}));

	FMemoryReader Reader(Bytes);
	FVoxelSoftObjectPathBuffer Loaded;
	Loaded.Serialize(Reader);
	ASSERT_FALSE(Reader.IsError());
	ASSERT_EQ(Loaded.Num(), 2);
	EXPECT_EQ(Loaded[0].Path, FName(TEXT("/Game/A.A")));
	EXPECT_TRUE(Loaded[1].Path.IsNone());

	// Tries each truncated length from 0 up to one byte short of the whole. Every one must raise
	// the error flag and leave no elements, so a reader never sees a half-filled buffer.
	for (int32 Size = 0; Size < Bytes.Num(); Size++)
	{
		const TArray<uint8> Prefix(Bytes.GetData(), Size);
		FMemoryReader PrefixReader(Prefix);
		FVoxelSoftObjectPathBuffer Damaged;
		Damaged.Serialize(PrefixReader);
		EXPECT_TRUE(PrefixReader.IsError()) << Size;
		EXPECT_EQ(Damaged.Num(), 0) << Size;
	}

	// Made by pin type: one None element by default; elements go through runtime values.
	const TSharedRef<FVoxelBuffer> Default = FVoxelBuffer::MakeDefault(FVoxelPinType::Make<FVoxelSoftClassPath>());
	// MakeDefault returns the base buffer type, so the actual structure is confirmed before
	// elements are reached through the generic accessors.
	ASSERT_EQ(Default->GetStruct(), FVoxelSoftClassPathBuffer::StaticStruct());
	EXPECT_TRUE(Default->GetGeneric(0).Get<FVoxelSoftClassPath>().Path.IsNone());
	FVoxelSoftClassPath Value;
	Value.Path = FName(TEXT("/Script/Engine.StaticMesh"));
	Default->SetGeneric(0, FVoxelRuntimePinValue::Make(Value));
	EXPECT_EQ(Default->GetGeneric(0).Get<FVoxelSoftClassPath>().Path, Value.Path);
}

TEST(VoxelGraphMembersTest, PreviewConfigDefaults)
{
	const FVoxelGraphPreviewConfig Config;
	EXPECT_EQ(Config.Axis, EVoxelAxis::Z);
	EXPECT_EQ(Config.Resolution, 512);
	EXPECT_EQ(Config.Position, FVector::ZeroVector);
	EXPECT_EQ(Config.Zoom, 1.);
	const FVoxelGraphLocalVariable Variable;
	EXPECT_TRUE(Variable.Name.IsNone());
	EXPECT_EQ(Variable.Type, FVoxelPinType());
}

TEST(VoxelGraphMembersTest, FunctionInputDefaultsAndCopies)
{
	const FVoxelGraphFunctionInput Empty;
	EXPECT_TRUE(Empty.Name.IsNone());
	EXPECT_FALSE(Empty.bNoDefault);
	EXPECT_FALSE(Empty.DefaultPinValue.GetType().IsValid());
	// The inheritance has to be visible to reflection and not just to C++.
	EXPECT_EQ(FVoxelGraphFunctionInput::StaticStruct()->GetSuperStruct(), FVoxelGraphProperty::StaticStruct());
	EXPECT_NE(FVoxelGraphFunctionInput::StaticStruct()->FindPropertyByName(TEXT("DefaultPinValue")), nullptr);
	EXPECT_NE(FVoxelGraphFunctionInput::StaticStruct()->FindPropertyByName(TEXT("bNoDefault")), nullptr);

	// A copy owns its own structure value.
	FVoxelGraphFunctionInput Input;
	Input.Name = TEXT("Offset");
	Input.Type = FVoxelPinType::Make<FVector>();
	Input.DefaultPinValue = FVoxelPinValue::Make(FVector(1, 2, 3));
	FVoxelGraphFunctionInput Copy = Input;
	// If the copy shared its vector with the original, this write would turn the X of Input into 9
	// as well.
	Copy.DefaultPinValue.Get<FVector>().X = 9;
	EXPECT_EQ(Copy.Name, Input.Name);
	EXPECT_EQ(Input.DefaultPinValue.Get<FVector>(), FVector(1, 2, 3));
	EXPECT_EQ(Copy.DefaultPinValue.Get<FVector>(), FVector(9, 2, 3));
}
