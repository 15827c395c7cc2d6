// Voxelized static meshes: the asset's defaults, what its saves carry (the payload only in saves for
// a cooking target), the payload's stored layout and every damaged form a load must refuse, the
// metadata buffers' stored form, and the graph reference the pin type makes of an asset.

#include "Query/QueryTestFixture.h"
#include "VoxelStaticMeshTestUtilities.h"
#include "Interfaces/ITargetPlatform.h"
#include "Metadata/VoxelMetadata.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "VoxelizedMeshes/VoxelStaticMeshCS.h"
#include "Utilities/VoxelSerializationSizeScope.h"
#include "UObject/UObjectGlobals.h"

using namespace StaticMeshTest;

namespace
{
	// Exists so that an archive can be given a cooking target; the pointer being set is what makes
	// a save count as cooking.
	struct FTestCookTarget : ITargetPlatform
	{
		FString PlatformName() const override
		{
			return TEXT("StaticMeshTestPlatform");
		}
	};

	// Byte offsets of the stored payload.
	constexpr int32 OffsetVoxelSize = 4 + 6 * 8;
	// VoxelSize and BoundsExtension take 4 bytes each, which puts the sweep direction at 60. Its
	// single byte leaves the later fields unaligned: the three 4-byte bools start at 61, the
	// origin at 73, the size at 85 and the distances at 97. A change to the stored fields has to
	// be carried into these sums.
	constexpr int32 OffsetSweep = OffsetVoxelSize + 8;
	constexpr int32 OffsetReverseSweep = OffsetSweep + 1;
	constexpr int32 OffsetOrigin = OffsetReverseSweep + 12;
	constexpr int32 OffsetSize = OffsetOrigin + 12;
	constexpr int32 OffsetDistances = OffsetSize + 12;

	// The proxy archive writes objects and names as strings, so the bytes can be loaded again
	// without a package around them. With bCook the archive has a target, and the asset then
	// writes its payload.
	TArray<uint8> Save(const TFunctionRef<void(FArchive&)> Serializer, const bool bCook = false)
	{
		// The archive holds a pointer to the target, so the target has to outlive Writer.
		static const FTestCookTarget Target;
		TArray<uint8> Bytes;
		FMemoryWriter Memory(Bytes, true);
		FObjectAndNameAsStringProxyArchive Writer(Memory, false);
		if (bCook)
		{
			Writer.SetCookingTarget(&Target);
		}
		Serializer(Writer);
		EXPECT_FALSE(Writer.IsError());
		return Bytes;
	}

	// False when the load failed the archive.
	bool Load(const TArray<uint8>& Bytes, const TFunctionRef<void(FArchive&)> Serializer, const TOptional<FPackageFileVersion> Version = {})
	{
		FMemoryReader Memory(Bytes, true);
		FObjectAndNameAsStringProxyArchive Reader(Memory, true);
		if (Version)
		{
			// Set on the proxy, since that is the archive the serializer asks for its version, and
			// before the serializer runs.
			Reader.SetUEVer(*Version);
		}
		Serializer(Reader);
		// A serializer flags the archive it was handed, while a read past the end is raised on the
		// memory reader, so both are asked.
		return !Reader.IsError() && !Memory.IsError();
	}

	// Serialize is one non-const method for both directions, so the save works on a copy. The
	// result is the bare payload, without the asset's properties or cooked flag, and the offsets
	// above count from its first byte.
	TArray<uint8> SavePayload(const FVoxelStaticMeshData& Data)
	{
		FVoxelStaticMeshData Copy = Data;
		return Save([&](FArchive& Ar) { Copy.Serialize(Ar); });
	}

	// Copies bytes instead of writing through a typed pointer, because offsets such as 61 and 97
	// are unaligned. There is no range check: Offset + sizeof(T) has to stay inside the array.
	// Callers name T explicitly because it sets the width that is written.
	template <typename T>
	void Poke(TArray<uint8>& Bytes, const int32 Offset, const T Value)
	{
		FMemory::Memcpy(Bytes.GetData() + Offset, &Value, sizeof(T));
	}

	template <typename T>
	T Peek(const TArray<uint8>& Bytes, const int32 Offset)
	{
		T Value;
		FMemory::Memcpy(&Value, Bytes.GetData() + Offset, sizeof(T));
		return Value;
	}

	// Floating-point fields are compared exactly, since stored values must come back bit for bit.
	// EXPECT instead of ASSERT lets one run list each field that differs.
	void ExpectSamePayload(const FVoxelStaticMeshData& A, const FVoxelStaticMeshData& B)
	{
		EXPECT_EQ(A.Bounds.Min, B.Bounds.Min);
		EXPECT_EQ(A.Bounds.Max, B.Bounds.Max);
		EXPECT_EQ(A.VoxelSize, B.VoxelSize);
		EXPECT_EQ(A.BoundsExtension, B.BoundsExtension);
		EXPECT_EQ(A.VoxelizerSettings.SweepDirection, B.VoxelizerSettings.SweepDirection);
		EXPECT_EQ(A.VoxelizerSettings.bReverseSweep, B.VoxelizerSettings.bReverseSweep);
		EXPECT_EQ(A.VoxelizerSettings.bWatertight, B.VoxelizerSettings.bWatertight);
		EXPECT_EQ(A.VoxelizerSettings.bHideLeaks, B.VoxelizerSettings.bHideLeaks);
		EXPECT_EQ(A.Origin, B.Origin);
		EXPECT_EQ(A.Size, B.Size);
		EXPECT_EQ(A.DistanceField, B.DistanceField);
		EXPECT_EQ(A.MetadataIndices, B.MetadataIndices);
		EXPECT_EQ(A.MetadataSamples, B.MetadataSamples);
	}

	class VoxelStaticMeshTest : public FQueryTest
	{
	protected:
		// A mesh holding the ramp and, per entry, a channel with its values.
		UVoxelStaticMesh* MakeMesh(const TSharedPtr<const FVoxelStaticMeshData>& Data)
		{
			UVoxelStaticMesh* Mesh = New<UVoxelStaticMesh>();
			Mesh->Data = Data;
			return Mesh;
		}
		// The returned reference is good until the next AddEntry on the same mesh, as the array
		// may reallocate. Metadata and Buffer may be null or of different types, which tests use
		// to build entries that must be skipped.
		FVoxelStaticMeshMetadata& AddEntry(UVoxelStaticMesh& Mesh, UVoxelMetadata* Metadata, const TSharedPtr<const FVoxelBuffer>& Buffer)
		{
			FVoxelStaticMeshMetadata& Entry = Mesh.Metadatas.AddDefaulted_GetRef();
			Entry.Metadata = Metadata;
			Entry.Data.Buffer = Buffer;
			return Entry;
		}
	};
}

// The asset starts with usable settings, the payload with size zero, the form a load takes as no
// data. Unreal normally leaves properties equal to their default out of a save, so changing an
// asset default also changes what existing assets load with.
TEST_F(VoxelStaticMeshTest, DefaultsOfTheAssetAndThePayload)
{
	const UVoxelStaticMesh* Mesh = New<UVoxelStaticMesh>();
	EXPECT_EQ(Mesh->VoxelSize, 20);
	EXPECT_FLOAT_EQ(Mesh->BoundsExtension, 0.1f);
	EXPECT_EQ(Mesh->VoxelizerSettings.SweepDirection, EVoxelAxis::X);
	EXPECT_TRUE(Mesh->VoxelizerSettings.bReverseSweep);
	EXPECT_TRUE(Mesh->VoxelizerSettings.bWatertight);
	EXPECT_TRUE(Mesh->VoxelizerSettings.bHideLeaks);
	EXPECT_TRUE(Mesh->Metadatas.IsEmpty());
	EXPECT_FALSE(Mesh->Data);

	const FVoxelStaticMeshData Payload;
	EXPECT_EQ(Payload.VoxelSize, 0);
	EXPECT_EQ(Payload.BoundsExtension, 0.f);
	EXPECT_EQ(Payload.Size, FIntVector::ZeroValue);
	EXPECT_TRUE(Payload.VoxelizerSettings.bHideLeaks);
	EXPECT_EQ(FVoxelStaticMeshMetadata().Attribute, EVoxelStaticMeshMetadataAttribute::BaseColor);
}

// The stored layout, field by field, and a load that gives back what was saved.
TEST_F(VoxelStaticMeshTest, APayloadIsStoredInItsLayoutAndLoadsBack)
{
	const TSharedRef<FVoxelStaticMeshData> Data = MakeRampData(4, 3);
	const TArray<uint8> Bytes = SavePayload(*Data);
	const int32 NumVoxels = 64;
	// 97 bytes of fields, then three arrays, each led by an element size and a count in 8 bytes:
	// 264 for the distances, 264 for the indices and 32 for the three 8-byte samples, 657 in
	// total.
	ASSERT_EQ(Bytes.Num(), OffsetDistances + 8 + 4 * NumVoxels + 8 + 4 * NumVoxels + 8 + 8 * 3);
	EXPECT_EQ(Peek<int32>(Bytes, 0), 9);
	EXPECT_EQ(Peek<double>(Bytes, 4), -3.0) << "bounds minimum, as doubles";
	// Offset 28 is the 4-byte version plus three doubles. The ramp's maximum is Size - 4, so 0 for
	// a grid of 4.
	EXPECT_EQ(Peek<double>(Bytes, 28), 0.0) << "bounds maximum";
	EXPECT_EQ(Peek<int32>(Bytes, OffsetVoxelSize), 20);
	EXPECT_EQ(Peek<float>(Bytes, OffsetVoxelSize + 4), 0.25f);
	EXPECT_EQ(Peek<uint8>(Bytes, OffsetSweep), 2) << "Z";
	EXPECT_EQ(Peek<uint32>(Bytes, OffsetReverseSweep), 1u);
	EXPECT_EQ(Peek<uint32>(Bytes, OffsetReverseSweep + 4), 0u) << "not watertight";
	EXPECT_EQ(Peek<float>(Bytes, OffsetOrigin), -3.f);
	EXPECT_EQ(Peek<int32>(Bytes, OffsetSize + 8), 4);
	EXPECT_EQ(Peek<int32>(Bytes, OffsetDistances), 4) << "element size";
	EXPECT_EQ(Peek<int32>(Bytes, OffsetDistances + 4), NumVoxels);
	// X runs fastest, so the second float is one step along X and the ramp gives 1; with Z fastest
	// it would be 0.
	EXPECT_EQ(Peek<float>(Bytes, OffsetDistances + 8 + 4), 1.f) << "voxel (1, 0, 0)";
	const int32 OffsetSamples = OffsetDistances + 2 * (8 + 4 * NumVoxels);
	EXPECT_EQ(Peek<int32>(Bytes, OffsetSamples), 8);
	EXPECT_EQ(Peek<int32>(Bytes, OffsetSamples + 4), 3);

	// Starts with voxel size, extension and size at zero, so a match with the ramp shows that
	// these were read.
	FVoxelStaticMeshData Loaded;
	ASSERT_TRUE(Load(Bytes, [&](FArchive& Ar) { Loaded.Serialize(Ar); }));
	ExpectSamePayload(Loaded, *Data);
}

// Archives from before large world coordinates hold the bounds as floats.
TEST_F(VoxelStaticMeshTest, OldArchivesStoreTheBoundsAsFloats)
{
	const TSharedRef<FVoxelStaticMeshData> Data = MakeRampData(4, 1);
	const TArray<uint8> Current = SavePayload(*Data);
	TArray<uint8> Old;
	// The old form is spliced from the current one: the 4-byte version, six floats in place of six
	// doubles, then everything from offset 52 on unchanged, 24 bytes less in all. -3 and 0 are
	// exact in both widths, so the exact comparison still holds.
	Old.Append(Current.GetData(), 4);
	for (const float Value : {-3.f, -3.f, -3.f, 0.f, 0.f, 0.f})
	{
		Old.Append(reinterpret_cast<const uint8*>(&Value), 4);
	}
	Old.Append(Current.GetData() + OffsetVoxelSize, Current.Num() - OffsetVoxelSize);

	FVoxelStaticMeshData Loaded;
	// The archive's version alone selects the float form; the payload's own version number is the
	// same in both.
	ASSERT_TRUE(Load(Old, [&](FArchive& Ar) { Loaded.Serialize(Ar); }, FPackageFileVersion::CreateUE5Version(EUnrealEngineObjectUE5Version::INITIAL_VERSION)));
	ExpectSamePayload(Loaded, *Data);
}

// A saved asset is its properties, a 4-byte cooked flag and, if the flag is set, the payload. An
// editor save ends at the flag, so a mesh loaded from it has its settings but no Data.
TEST_F(VoxelStaticMeshTest, OnlyACookedSaveCarriesThePayload)
{
	UVoxelStaticMesh* Mesh = MakeMesh(MakeRampData());
	const TArray<uint8> Editor = Save([&](FArchive& Ar) { Mesh->Serialize(Ar); });
	UVoxelStaticMesh* Loaded = New<UVoxelStaticMesh>();
	ASSERT_TRUE(Load(Editor, [&](FArchive& Ar) { Loaded->Serialize(Ar); }));
	EXPECT_FALSE(Loaded->Data) << "the editor save writes no payload";
	EXPECT_EQ(Peek<uint32>(Editor, Editor.Num() - 4), 0u) << "and ends with its flag";

	const TArray<uint8> Cooked = Save([&](FArchive& Ar) { Mesh->Serialize(Ar); }, true);
	ASSERT_TRUE(Load(Cooked, [&](FArchive& Ar) { Loaded->Serialize(Ar); }));
	ASSERT_TRUE(Loaded->Data);
	ExpectSamePayload(*Loaded->Data, *Mesh->Data);
	EXPECT_EQ(Loaded->VoxelSize, Mesh->VoxelSize);

	// A cooked asset without data writes the empty payload, which loads as no data.
	const TArray<uint8> Empty = Save([&](FArchive& Ar) { New<UVoxelStaticMesh>()->Serialize(Ar); }, true);
	// Loaded still holds the payload of the load before, so the check that follows also shows that
	// loading an empty payload clears old data.
	ASSERT_TRUE(Load(Empty, [&](FArchive& Ar) { Loaded->Serialize(Ar); }));
	EXPECT_FALSE(Loaded->Data);
}

TEST_F(VoxelStaticMeshTest, TheMetadataBuffersTravelWithTheAsset)
{
	UVoxelFloatMetadata* Wetness = New<UVoxelFloatMetadata>();
	UVoxelLinearColorMetadata* Tint = New<UVoxelLinearColorMetadata>();
	UVoxelStaticMesh* Mesh = MakeMesh(MakeRampData(4, 3));
	AddEntry(*Mesh, Wetness, MakeFloats(3, 0.5f));
	AddEntry(*Mesh, Tint, MakeColors(3)).Attribute = EVoxelStaticMeshMetadataAttribute::EmissiveColor;
	// An entry without a buffer is allowed in a save and must come back as null. It also repeats
	// the Tint channel: entries are stored one by one and not merged by channel.
	AddEntry(*Mesh, Tint, nullptr);

	const TArray<uint8> Cooked = Save([&](FArchive& Ar) { Mesh->Serialize(Ar); }, true);
	UVoxelStaticMesh* Loaded = New<UVoxelStaticMesh>();
	ASSERT_TRUE(Load(Cooked, [&](FArchive& Ar) { Loaded->Serialize(Ar); }));
	ASSERT_EQ(Loaded->Metadatas.Num(), 3);
	EXPECT_EQ(Loaded->Metadatas[1].Attribute, EVoxelStaticMeshMetadataAttribute::EmissiveColor);
	for (int32 Index = 0; Index < 2; Index++)
	{
		ASSERT_TRUE(Loaded->Metadatas[Index].Data.Buffer) << Index;
		EXPECT_TRUE(Loaded->Metadatas[Index].Data.Buffer->Identical(*Mesh->Metadatas[Index].Data.Buffer)) << Index;
	}
	EXPECT_FALSE(Loaded->Metadatas[2].Data.Buffer);
}

// Each case edits a saved payload; every one fails the archive and leaves the asset without data,
// except the two forms that mean "no data".
TEST_F(VoxelStaticMeshTest, DamagedPayloadsFailTheArchiveAndLeaveNoData)
{
	// EditData changes the payload before it is written, for damage the writer passes on as it
	// stands. EditBytes patches the written bytes, for forms such as a wrong element size that no
	// payload in memory can express. Each case sets one of the two.
	struct FCase
	{
		const char* Name;
		TFunction<void(FVoxelStaticMeshData&)> EditData;
		TFunction<void(TArray<uint8>&)> EditBytes;
		bool bLoads;
	};
	const int32 NumVoxels = 64;
	// 97 + 8 + 256 puts the indices at 361, and another 264 bytes put the samples at 625. These
	// offsets hold for a grid of 64 voxels, the one each byte edit is applied to.
	const int32 OffsetIndices = OffsetDistances + 8 + 4 * NumVoxels;
	const int32 OffsetSamples = OffsetIndices + 8 + 4 * NumVoxels;
	// The large counts sit on both sides of the int32 limit. 0x20000000 distances of 4 bytes and
	// 0x10000000 samples of 8 bytes are each 2147483648 bytes, one more than an int32 holds.
	// 0x1FFFFFFF distances are 2147483644 bytes, which fits, so that count has to be refused for
	// exceeding the bytes in the archive. With three samples the valid indices are 0 to 2, so 3 is
	// the first one past the end.
	const TArray<FCase> Cases = {
		{"version 8: an older payload, skipped", nullptr, [](TArray<uint8>& Bytes) { Poke<int32>(Bytes, 0, 8); }, true},
		{"size (0, 0, 0): no data", [](FVoxelStaticMeshData& Data) { Data = FVoxelStaticMeshData(); }, nullptr, true},
		{"a bool stored as 2", nullptr, [](TArray<uint8>& Bytes) { Poke<uint32>(Bytes, OffsetReverseSweep + 8, 2); }, false},
		{"distances of element size 8", nullptr, [](TArray<uint8>& Bytes) { Poke<int32>(Bytes, OffsetDistances, 8); }, false},
		{"indices of element size 2", nullptr, [&](TArray<uint8>& Bytes) { Poke<int32>(Bytes, OffsetIndices, 2); }, false},
		{"0x20000000 distances", nullptr, [](TArray<uint8>& Bytes) { Poke<int32>(Bytes, OffsetDistances + 4, 0x20000000); }, false},
		{"a negative count", nullptr, [](TArray<uint8>& Bytes) { Poke<int32>(Bytes, OffsetDistances + 4, -1); }, false},
		{"more distances than bytes", nullptr, [](TArray<uint8>& Bytes) { Poke<int32>(Bytes, OffsetDistances + 4, 0x1FFFFFFF); }, false},
		{"0x10000000 samples", nullptr, [&](TArray<uint8>& Bytes) { Poke<int32>(Bytes, OffsetSamples + 4, 0x10000000); }, false},
		{"samples of element size 4", nullptr, [&](TArray<uint8>& Bytes) { Poke<int32>(Bytes, OffsetSamples, 4); }, false},
		{"one distance short", [](FVoxelStaticMeshData& Data) { Data.DistanceField.Pop(); }, nullptr, false},
		{"voxel size 0", [](FVoxelStaticMeshData& Data) { Data.VoxelSize = 0; }, nullptr, false},
		{"a negative voxel size", [](FVoxelStaticMeshData& Data) { Data.VoxelSize = -20; }, nullptr, false},
		{"a metadata index past the samples", [](FVoxelStaticMeshData& Data) { Data.MetadataIndices[9] = 3; }, nullptr, false},
		{"a negative metadata index", [](FVoxelStaticMeshData& Data) { Data.MetadataIndices[0] = -1; }, nullptr, false},
		{"indices without samples", [](FVoxelStaticMeshData& Data) { Data.MetadataSamples.Reset(); }, nullptr, false},
		{"two samples on an axis", [](FVoxelStaticMeshData& Data)
			{
				// 2 * 8 * 4 is still 64, so the array lengths agree with the size and the minimum
				// per axis has to refuse it. The negative size below keeps the same product: -4 *
				// -4 * 4 = 64.
				Data.Size = FIntVector(2, 8, 4);
			}, nullptr, false},
		{"a negative size", [](FVoxelStaticMeshData& Data) { Data.Size = FIntVector(-4, -4, 4); }, nullptr, false},
	};
	for (const FCase& Case : Cases)
	{
		// Built anew for each case, because EditData changes it in place.
		const TSharedRef<FVoxelStaticMeshData> Data = MakeRampData(4, 3);
		if (Case.EditData)
		{
			Case.EditData(*Data);
		}
		UVoxelStaticMesh* Mesh = MakeMesh(Data);
		TArray<uint8> Bytes = Save([&](FArchive& Ar) { Mesh->Serialize(Ar); }, true);
		if (Case.EditBytes)
		{
			// The payload is the end of the save.
			TArray<uint8> Payload = SavePayload(*Data);
			// What precedes the payload has no fixed length, so the start is found from the end.
			// The edit works on a separate copy of the payload to keep offsets relative to its
			// first byte, and must not change its length, since the copy goes back over the same
			// range.
			const int32 Start = Bytes.Num() - Payload.Num();
			Case.EditBytes(Payload);
			FMemory::Memcpy(Bytes.GetData() + Start, Payload.GetData(), Payload.Num());
		}
		UVoxelStaticMesh* Loaded = New<UVoxelStaticMesh>();
		// A payload is put in place beforehand, so that a load which fails without clearing it is
		// caught by the check on Data.
		Loaded->Data = MakeRampData(4, 3);
		EXPECT_EQ(Load(Bytes, [&](FArchive& Ar) { Loaded->Serialize(Ar); }), Case.bLoads) << Case.Name;
		EXPECT_FALSE(Loaded->Data) << Case.Name;
	}
}

// Every cut of a cooked save fails cleanly and keeps no payload.
TEST_F(VoxelStaticMeshTest, EveryPrefixOfACookedSaveFailsWithoutData)
{
	// The grid is small because the loop loads the save once per byte, and its cost grows with the
	// square of the length.
	UVoxelStaticMesh* Mesh = MakeMesh(MakeRampData(3, 2));
	AddEntry(*Mesh, New<UVoxelFloatMetadata>(), MakeFloats(2, 1.f));
	const TArray<uint8> Bytes = Save([&](FArchive& Ar) { Mesh->Serialize(Ar); }, true);
	UVoxelStaticMesh* Loaded = New<UVoxelStaticMesh>();
	// Runs from the empty archive to one byte short of the whole save, which is the first length
	// that may load.
	for (int32 Num = 0; Num < Bytes.Num(); Num++)
	{
		const TArray<uint8> Prefix(Bytes.GetData(), Num);
		// Cleared so that any Data found after the load was set by the cut save itself.
		Loaded->Data.Reset();
		EXPECT_FALSE(Load(Prefix, [&](FArchive& Ar) { Loaded->Serialize(Ar); })) << Num;
		EXPECT_FALSE(Loaded->Data) << Num;
	}
}

TEST_F(VoxelStaticMeshTest, ACookedFlagAboveOneStopsTheRead)
{
	UVoxelStaticMesh* Mesh = MakeMesh(MakeRampData(4, 3));
	const TArray<uint8> Payload = SavePayload(*Mesh->Data);
	TArray<uint8> Bytes = Save([&](FArchive& Ar) { Mesh->Serialize(Ar); }, true);
	// The flag is the 4 bytes just before the payload. The payload behind it stays intact, so the
	// refusal has to come from the flag's value.
	Poke<uint32>(Bytes, Bytes.Num() - Payload.Num() - 4, 2);
	UVoxelStaticMesh* Loaded = New<UVoxelStaticMesh>();
	EXPECT_FALSE(Load(Bytes, [&](FArchive& Ar) { Loaded->Serialize(Ar); }));
	EXPECT_FALSE(Loaded->Data);
}

// A metadata entry is a version and a size-prefixed buffer: the buffer's structure has to be a
// buffer, and the size has to fit the bytes.
TEST_F(VoxelStaticMeshTest, AMetadataEntryLoadsOnlyBuffersInsideItsBlock)
{
	FVoxelStaticMeshMetadataData Source;
	Source.Buffer = MakeFloats(3, 2.f);
	// No cooking target is set: unlike the asset's payload, an entry's buffer is written without
	// one.
	const TArray<uint8> Bytes = Save([&](FArchive& Ar) { Source.Serialize(Ar); });
	FVoxelStaticMeshMetadataData Loaded;
	ASSERT_TRUE(Load(Bytes, [&](FArchive& Ar) { Loaded.Serialize(Ar); }));
	ASSERT_TRUE(Loaded.Buffer);
	EXPECT_TRUE(Loaded.Buffer->Identical(*Source.Buffer));
	EXPECT_EQ(Peek<int32>(Bytes, 4), Bytes.Num() - 4) << "the block counts its size field";

	// A structure that is not a buffer.
	const TArray<uint8> NotABuffer = Save([&](FArchive& Ar)
	{
		int32 Version = 0;
		Ar << Version;
		// The scope lasts to the end of the lambda, so the null flag and the structure's path both
		// fall inside the sized block. The version stays outside, in front of it.
		FVoxelSerializationSizeScope Scope(Ar);
		bool bIsNull = false;
		Ar << bIsNull;
		// A structure that exists and can be found by its path, so the refusal has to come from
		// its type and not from a failed lookup.
		UScriptStruct* Struct = FVoxelStaticMeshRef::StaticStruct();
		FVoxelUtilities::SerializeObjectWithPath(Ar, Struct);
	});
	Loaded.Buffer = Source.Buffer;
	EXPECT_FALSE(Load(NotABuffer, [&](FArchive& Ar) { Loaded.Serialize(Ar); }));
	EXPECT_FALSE(Loaded.Buffer);
	// The true size is Bytes.Num() - 4. -8 is negative, 3 is less than the 4 bytes of the size
	// field itself, and Bytes.Num() reaches 4 bytes past the end of the archive.
	for (const int32 Size : {-8, 3, Bytes.Num()})
	{
		TArray<uint8> Damaged = Bytes;
		Poke<int32>(Damaged, 4, Size);
		Loaded.Buffer = Source.Buffer;
		EXPECT_FALSE(Load(Damaged, [&](FArchive& Ar) { Loaded.Serialize(Ar); })) << Size;
		EXPECT_FALSE(Loaded.Buffer) << Size;
	}
}

// Make keeps an entry if it has a channel, a buffer of the channel's type, one value per metadata
// sample in each plane, and no earlier buffer kept for that channel. A skipped entry does not
// claim its channel: the colour buffer listed before First for Wetness does not keep First out.
TEST_F(VoxelStaticMeshTest, TheReferenceKeepsTheFirstFittingBufferOfEachChannel)
{
	UVoxelFloatMetadata* Wetness = New<UVoxelFloatMetadata>();
	UVoxelFloatMetadata* Moss = New<UVoxelFloatMetadata>();
	UVoxelLinearColorMetadata* Tint = New<UVoxelLinearColorMetadata>();
	UVoxelFloatMetadata* Unused = New<UVoxelFloatMetadata>();
	// The 4-voxel grid refers to samples 0 to 3 alone, yet the payload stores 100. Buffers are
	// measured against the stored count, so 99 values are too few even though no voxel uses the
	// last one.
	UVoxelStaticMesh* Mesh = MakeMesh(MakeRampData(4, 100));
	const TSharedRef<FVoxelFloatBuffer> First = MakeFloats(100, 1.f);
	const TSharedRef<FVoxelFloatBuffer> Second = MakeFloats(100, 2.f);
	// Three planes of 100 values and one of 99: a count taken from a single plane could let this
	// buffer through.
	const TSharedRef<FVoxelLinearColorBuffer> ShortPlane = MakeColors(100);
	ShortPlane->A.Allocate(99);
	AddEntry(*Mesh, Moss, MakeFloats(99, 1.f));      // 99 values for 100 samples
	AddEntry(*Mesh, nullptr, First);                 // no channel
	AddEntry(*Mesh, Wetness, nullptr);               // no buffer
	AddEntry(*Mesh, Wetness, MakeColors(100));       // not the channel's type
	AddEntry(*Mesh, Wetness, First);
	AddEntry(*Mesh, Wetness, Second);                // the channel already has one
	AddEntry(*Mesh, Tint, ShortPlane);               // one colour plane short
	AddEntry(*Mesh, Unused, MakeFloats(100, 1.f)).Metadata = nullptr;

	const FVoxelStaticMeshRef Ref = FVoxelStaticMeshRef::Make(*Mesh);
	EXPECT_EQ(Ref.Mesh.Resolve(), Mesh);
	EXPECT_EQ(Ref.Data, Mesh->Data);
	ASSERT_EQ(Ref.MetadataToBuffer.Num(), 1);
	const TSharedPtr<const FVoxelBuffer>* Found = Ref.MetadataToBuffer.Find(FVoxelMetadataRef(Wetness));
	ASSERT_TRUE(Found);
	// Compares addresses: the reference shares the entry's buffer and does not copy it.
	EXPECT_EQ(Found->Get(), &*First);

	// Without data: no buffers, whatever the entries.
	Mesh->Data.Reset();
	// The earlier Ref keeps its own shared pointer to the payload, so clearing the mesh's Data
	// affects references made from here on.
	const FVoxelStaticMeshRef Empty = FVoxelStaticMeshRef::Make(*Mesh);
	EXPECT_FALSE(Empty.Data);
	EXPECT_EQ(Empty.MetadataToBuffer.Num(), 0);
	EXPECT_EQ(Empty.Mesh.Resolve(), Mesh);
}

TEST_F(VoxelStaticMeshTest, ThePinTypeMakesReferencesOfMeshesOnly)
{
	// Pin types are looked up by the structure they produce. Find gives a pointer to a shared
	// reference, hence the two dereferences that follow.
	const TSharedRef<const FVoxelObjectPinType>* Found = FVoxelObjectPinType::GetStructToPinType().Find(FVoxelStaticMeshRef::StaticStruct());
	ASSERT_TRUE(Found);
	const FVoxelObjectPinType& PinType = **Found;
	EXPECT_EQ(PinType.GetAllowedClass(), UVoxelStaticMesh::StaticClass());

	UVoxelStaticMesh* Mesh = MakeMesh(MakeRampData());
	const FVoxelInstancedStruct Value = PinType.MakeStructValue(Mesh);
	const FVoxelStaticMeshRef& Ref = Value.Get<FVoxelStaticMeshRef>();
	EXPECT_EQ(Ref.Data, Mesh->Data);
	EXPECT_EQ(PinType.GetObject(FVoxelStaticMeshRef::StaticStruct(), &Ref).Resolve(), Mesh);

	// An object of another class still yields a value of the reference type, only an empty one.
	// Reading it as FVoxelStaticMeshRef stays valid, and a user has to look at Data to tell.
	const FVoxelInstancedStruct Other = PinType.MakeStructValue(New<UVoxelFloatMetadata>());
	EXPECT_FALSE(Other.Get<FVoxelStaticMeshRef>().Data);
	EXPECT_FALSE(Other.Get<FVoxelStaticMeshRef>().Mesh.Resolve());
	// The structure argument says what the memory holds; for any other type than the reference,
	// the pointer must not be read as one and the result is an invalid object.
	EXPECT_FALSE(PinType.GetObject(FVoxelStaticMeshMetadataData::StaticStruct(), &Ref).IsValid()) << "not a reference";
}

// The material evaluation's shader is registered with its source, entry point and parameters'
// layout, and compiled for voxel materials on SM5 platforms and above only.
TEST(VoxelStaticMeshCSTest, TheShaderTypeAndItsParametersAreRegistered)
{
	// Looked up by name in the registry of material shader types, so the test needs neither a
	// compiled shader nor the query fixture.
	const FMaterialShaderType* Type = FMaterialShaderType::Find(TEXT("FVoxelStaticMeshCS"));
	ASSERT_TRUE(Type);
	EXPECT_EQ(FString(Type->SourceFilename), TEXT("/Plugin/Dized/VoxelStaticMeshCS.usf"));
	EXPECT_EQ(FString(Type->FunctionName), TEXT("Main"));
	EXPECT_EQ(Type->Frequency, SF_Compute);
	EXPECT_EQ(Type->PermutationCount, 1);

	FMaterialShaderPermutationParameters Parameters;
	// This bit marks a voxel material for the permutation check. It stays set while the platforms
	// vary, and is cleared last on SP_PCD3D_SM6, which has just passed, so that final refusal
	// comes from the flags alone.
	Parameters.MaterialParameters.PackedFlags = uint64(1) << 1;
	Parameters.Platform = SP_VULKAN_SM5;
	EXPECT_TRUE(Type->ShouldCompilePermutation(Parameters));
	Parameters.Platform = SP_VULKAN_ES3_1_ANDROID;
	EXPECT_FALSE(Type->ShouldCompilePermutation(Parameters)) << "below SM5";
	Parameters.Platform = SP_PCD3D_SM6;
	EXPECT_TRUE(Type->ShouldCompilePermutation(Parameters));
	Parameters.MaterialParameters.PackedFlags = 0;
	EXPECT_FALSE(Type->ShouldCompilePermutation(Parameters)) << "not a voxel material";

	const FShaderParametersMetadata* Layout = FShaderParametersMetadata::FindByShaderVariableName(TEXT("StaticMeshParameters"));
	ASSERT_TRUE(Layout);
	// Nine buffer pointers of 8 bytes fill 0 to 71 and the int takes 72 to 75. The output pointer
	// is aligned to 80 and ends at 88, which rounds up to 96 at the 16-byte alignment of shader
	// parameter structures.
	EXPECT_EQ(Layout->GetSize(), 96u);
	const TArray<FShaderParametersMetadata::FMember>& Members = Layout->GetMembers();
	// Has to stop the test on a mismatch: the loop below runs over Members and indexes Expected,
	// which has 11 rows.
	ASSERT_EQ(Members.Num(), 11);
	const TCHAR* Expected[][2] = {
		{TEXT("Vertices"), TEXT("Buffer<float4>")}, {TEXT("TangentX"), TEXT("Buffer<float4>")}, {TEXT("TangentY"), TEXT("Buffer<float4>")},
		{TEXT("TangentZ"), TEXT("Buffer<float4>")}, {TEXT("Colors"), TEXT("Buffer<float4>")}, {TEXT("TextureCoordinates0"), TEXT("Buffer<float2>")},
		{TEXT("TextureCoordinates1"), TEXT("Buffer<float2>")}, {TEXT("TextureCoordinates2"), TEXT("Buffer<float2>")},
		{TEXT("TextureCoordinates3"), TEXT("Buffer<float2>")}, {TEXT("Attribute"), TEXT("int")}, {TEXT("OutData"), TEXT("RWBuffer<float4>")},
	};
	for (int32 Index = 0; Index < Members.Num(); Index++)
	{
		EXPECT_EQ(FString(Members[Index].Name), Expected[Index][0]) << Index;
		EXPECT_EQ(FString(Members[Index].ShaderType), Expected[Index][1]) << Index;
		if (Index > 0)
		{
			// Strictly rising offsets show that the members lie in memory in the order they are
			// listed.
			EXPECT_GT(Members[Index].Offset, Members[Index - 1].Offset) << Index;
		}
	}
	EXPECT_EQ(Members[9].BaseType, UBMT_INT32);
	EXPECT_EQ(Members[10].BaseType, UBMT_UAV);
}
