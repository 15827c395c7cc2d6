// The transferable form of height modifiers: names, properties, object references, bad bytes.

#include "Sculpt/Height/VoxelHeightSerializedModifier.h"
#include "Sculpt/Height/VoxelHeightModifiers.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Serialization/VoxelArchive.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// A null modifier is allowed and is written as an empty name.
	TArray<uint8> ToBytes(const TSharedPtr<FVoxelHeightModifier>& Modifier)
	{
		FVoxelHeightSerializedModifier Serialized;
		Serialized.Modifier = Modifier;
		return Serialized.ToBytes();
	}

	TSharedPtr<FVoxelHeightModifier> FromBytes(const TArray<uint8>& Bytes)
	{
		return FVoxelHeightSerializedModifier::FromBytes(TConstArrayView64<uint8>(Bytes.GetData(), Bytes.Num()));
	}

	// Overwrites the first match in place. Both texts must have the same length, because the
	// length stored in front of the string and all later offsets stay as they were.
	void ReplaceBytes(TArray<uint8>& Bytes, const FString& From, const FString& To)
	{
		const FTCHARToUTF8 FromUtf8(*From);
		const FTCHARToUTF8 ToUtf8(*To);
		ASSERT_EQ(FromUtf8.Length(), ToUtf8.Length());
		// Written as a sum so that bytes shorter than the text give no iterations and end in the
		// failure below.
		for (int32 Index = 0; Index + FromUtf8.Length() <= Bytes.Num(); Index++)
		{
			if (FMemory::Memcmp(Bytes.GetData() + Index, FromUtf8.Get(), FromUtf8.Length()) == 0)
			{
				FMemory::Memcpy(Bytes.GetData() + Index, ToUtf8.Get(), ToUtf8.Length());
				return;
			}
		}
		// A fatal failure returns only from this helper, so the calling test goes on with
		// unchanged bytes, though it is marked as failed.
		FAIL() << "path not found in the bytes";
	}
}

TEST(VoxelHeightSerializedModifierTest, EveryModifierRoundTrips)
{
	const TMap<FName, UScriptStruct*>& Structs = FVoxelHeightSerializedModifier::GetModifierStructs();
	for (const FName Name : {FName("VoxelFlattenHeightModifier"), FName("VoxelSculptHeightModifier"), FName("VoxelSmoothHeightModifier"), FName("VoxelPaintHeightModifier"), FName("VoxelGraphHeightModifier")})
	{
		EXPECT_TRUE(Structs.Contains(Name)) << TCHAR_TO_UTF8(*Name.ToString());
	}
	// The base structure is left out of the map, so its name cannot be used to create a modifier
	// that does nothing of its own.
	EXPECT_FALSE(Structs.Contains(FName("VoxelHeightModifier")));

	const TSharedRef<FVoxelFlattenHeightModifier> Flatten = MakeShared<FVoxelFlattenHeightModifier>();
	Flatten->Center = FVector2D(-1.5, 1e9);
	Flatten->Radius = 12.f;
	Flatten->Type = EVoxelLevelToolType::Both;
	Flatten->TargetHeight = -7.f;
	const TSharedPtr<FVoxelHeightModifier> Copy = FromBytes(ToBytes(Flatten));
	ASSERT_TRUE(Copy);
	// This must be a fatal check, as the static_cast after it is valid only if the copy really is
	// a flatten modifier.
	ASSERT_EQ(Copy->GetStruct(), FVoxelFlattenHeightModifier::StaticStruct());
	const FVoxelFlattenHeightModifier& Read = static_cast<const FVoxelFlattenHeightModifier&>(*Copy);
	EXPECT_EQ(Read.Center, Flatten->Center);
	EXPECT_EQ(Read.Radius, 12.f);
	EXPECT_EQ(Read.Type, EVoxelLevelToolType::Both);
	EXPECT_EQ(Read.TargetHeight, -7.f);

	for (UScriptStruct* Struct : {FVoxelSculptHeightModifier::StaticStruct(), FVoxelSmoothHeightModifier::StaticStruct(), FVoxelPaintHeightModifier::StaticStruct(), FVoxelGraphHeightModifier::StaticStruct()})
	{
		const TArray<uint8> Bytes = ToBytes(FVoxelUtilities::MakeSharedStruct<FVoxelHeightModifier>(Struct));
		const TSharedPtr<FVoxelHeightModifier> Other = FromBytes(Bytes);
		ASSERT_TRUE(Other) << TCHAR_TO_UTF8(*Struct->GetName());
		EXPECT_EQ(Other->GetStruct(), Struct);
		// The concrete type is known only at run time here, so the copy is compared by writing it
		// again: equal bytes mean that what is stored survived the trip.
		EXPECT_EQ(ToBytes(Other), Bytes);
	}
}

TEST(VoxelHeightSerializedModifierTest, AnEmptyNameClearsAndAnUnknownNameFails)
{
	// No modifier: the empty name alone.
	const TArray<uint8> Empty = ToBytes(nullptr);
	{
		FVoxelArchiveReader Reader(TConstArrayView64<uint8>(Empty.GetData(), Empty.Num()));
		FVoxelHeightSerializedModifier Serialized;
		// A modifier is set beforehand so that the null at the end can only come from the read.
		Serialized.Modifier = MakeShared<FVoxelFlattenHeightModifier>();
		Serialized.Serialize(Reader);
		EXPECT_TRUE(Reader.IsAtCleanEnd());
		// An empty name is a valid value and not an error: the reader ends cleanly and the old
		// modifier is dropped.
		EXPECT_FALSE(Serialized.Modifier);
	}

	// A name that is no height modifier, even a real structure, sets the error and keeps the modifier.
	FVoxelArchiveWriter Writer;
	// Only the name is written. The lookup has to fail on it before any properties are read.
	FString Name = TEXT("VoxelBulkData");
	Writer << Name;
	FVoxelArchiveReader Reader(Writer.Bytes);
	FVoxelHeightSerializedModifier Serialized;
	const TSharedRef<FVoxelFlattenHeightModifier> Kept = MakeShared<FVoxelFlattenHeightModifier>();
	Serialized.Modifier = Kept;
	Serialized.Serialize(Reader);
	EXPECT_TRUE(Reader.IsError());
	// Comparing addresses shows that the very same object was kept and not an equal new one.
	EXPECT_EQ(Serialized.Modifier.Get(), &Kept.Get());
}

// Writes a graph reference, then swaps the path in the bytes for that of a surface type asset. The
// loaded property must not end up pointing at an object of a class it does not declare.
TEST(VoxelHeightSerializedModifierTest, ObjectReferencesResolveToTheDeclaredClassOnly)
{
	// Objects of a transient package would be written as none.
	UPackage* Package = CreatePackage(TEXT("/VoxelHeightSerializedModifierTests/Assets"));
	// The two object names differ only in their last letter, so their paths have equal length, as
	// ReplaceBytes requires.
	UVoxelHeightSculptGraph* Graph = NewObject<UVoxelHeightSculptGraph>(Package, TEXT("HeightModifierGraphA"), RF_Public | RF_Standalone);
	UVoxelSurfaceTypeAsset* NotAGraph = NewObject<UVoxelSurfaceTypeAsset>(Package, TEXT("HeightModifierGraphB"), RF_Public | RF_Standalone);

	const TSharedRef<FVoxelGraphHeightModifier> Modifier = MakeShared<FVoxelGraphHeightModifier>();
	Modifier->Radius = 3.f;
	Modifier->Graph.Graph = Graph;
	TArray<uint8> Bytes = ToBytes(Modifier);

	const TSharedPtr<FVoxelHeightModifier> Same = FromBytes(Bytes);
	ASSERT_TRUE(Same);
	// The path finds the existing object again, so the loaded reference is the same graph and not
	// a copy.
	EXPECT_EQ(static_cast<const FVoxelGraphHeightModifier&>(*Same).Graph.Graph, Graph);

	// The same bytes naming an object of another class load no object.
	ReplaceBytes(Bytes, Graph->GetPathName(), NotAGraph->GetPathName());
	const TSharedPtr<FVoxelHeightModifier> Other = FromBytes(Bytes);
	// Either result is accepted: the whole read may fail, or the modifier may load with no graph.
	// In the second case the other properties must still be intact, hence the radius check.
	if (Other)
	{
		EXPECT_EQ(static_cast<const FVoxelGraphHeightModifier&>(*Other).Graph.Graph, nullptr);
		EXPECT_EQ(static_cast<const FVoxelGraphHeightModifier&>(*Other).Radius, 3.f);
	}
}

TEST(VoxelHeightSerializedModifierTest, EveryPrefixFailsCleanly)
{
	const TSharedRef<FVoxelPaintHeightModifier> Paint = MakeShared<FVoxelPaintHeightModifier>();
	Paint->Radius = 2.f;
	Paint->Strength = 0.5f;
	Paint->Mode = EVoxelSculptMode::Remove;
	const TArray<uint8> Bytes = ToBytes(Paint);
	// The full bytes must load, otherwise the failing prefixes would show nothing.
	ASSERT_TRUE(FromBytes(Bytes));
	// Starts at no bytes at all. That is not the form of a missing modifier, which still has its
	// empty name written.
	for (int32 Num = 0; Num < Bytes.Num(); Num++)
	{
		const TArray<uint8> Prefix(Bytes.GetData(), Num);
		EXPECT_FALSE(FromBytes(Prefix)) << Num;
	}
	TArray<uint8> Longer = Bytes;
	// Leftover bytes are refused too, so a blob loads only when the modifier uses up all of it.
	Longer.Add(0);
	EXPECT_FALSE(FromBytes(Longer));
}
