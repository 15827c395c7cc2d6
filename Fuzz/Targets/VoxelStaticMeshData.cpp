// Voxelized mesh payloads read from outside bytes: the first byte picks the payload alone or the
// whole asset (its properties and metadata buffers, its cooked flag, then the payload). A load
// either fails the archive and leaves no data, or leaves a payload that the sampling node, the
// bounds function and every metadata kernel read safely.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Interfaces/ITargetPlatform.h"
#include "Metadata/VoxelMetadata.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelizedMeshes/VoxelStaticMesh.h"
#include "VoxelizedMeshes/VoxelStaticMeshFunctionLibrary.h"
#include "VoxelizedMeshes/VoxelStaticMeshSampleNode.h"

namespace
{
	// Stands in for a platform to cook for: Save hands it to the archive so that the asset's
	// serializer takes the cooking path. Its name is the one thing it supplies.
	struct FFuzzCookTarget : ITargetPlatform
	{
		FString PlatformName() const override
		{
			return TEXT("FuzzPlatform");
		}
	};

	UVoxelStaticMeshFunctionLibrary* GLibrary = nullptr;
	// One asset and one channel of each type for every input: objects made per input would pile
	// up until a collection.
	UVoxelStaticMesh* GMesh = nullptr;
	UVoxelFloatMetadata* GFloat = nullptr;
	UVoxelLinearColorMetadata* GColor = nullptr;
	UVoxelNormalMetadata* GNormal = nullptr;

	// Runs Serializer over a memory writer wrapped in the proxy that stores object references as
	// path strings. The target reads through the same kind of proxy, so the two must stay matched
	// for the seeds to load.
	TArray<uint8> Save(const TFunctionRef<void(FArchive&)> Serializer, const bool bCook)
	{
		static const FFuzzCookTarget Target;
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes, true);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		if (bCook)
		{
			Archive.SetCookingTarget(&Target);
		}
		Serializer(Archive);
		return Bytes;
	}

	// A Size³ grid with NumSamples metadata samples, voxel x taking sample x % NumSamples.
	TSharedRef<FVoxelStaticMeshData> MakePayload(const int32 Size, const int32 NumSamples)
	{
		const TSharedRef<FVoxelStaticMeshData> Data = MakeShared<FVoxelStaticMeshData>();
		// Size voxels starting at -1 end at Size - 2: a grid of 4 spans -1 to 2 on each axis.
		Data->Bounds = FVoxelBox(FVector(-1), FVector(Size - 2));
		Data->VoxelSize = 20;
		Data->Origin = FVector3f(-1.f);
		Data->Size = FIntVector(Size);
		for (int32 Index = 0; Index < Size * Size * Size; Index++)
		{
			// x runs fastest, so Index % Size is x and the field is a plane facing along x. Size /
			// 2 is an integer division: size 5 gives -2, -1, 0, 1, 2, and size 4 gives -2, -1, 0,
			// 1.
			Data->DistanceField.Add(float(Index % Size) - Size / 2);
			// Without samples the index array stays empty, which also avoids a modulo by zero.
			if (NumSamples > 0)
			{
				Data->MetadataIndices.Add((Index % Size) % NumSamples);
			}
		}
		Data->MetadataSamples.SetNumZeroed(NumSamples);
		return Data;
	}

	// Adds one entry per channel, each with a buffer of NumSamples elements. Callers pass the
	// payload's own sample count so that buffers and indices agree; with 0 the entries are still
	// added, with empty buffers.
	void AddEntries(UVoxelStaticMesh& Mesh, const int32 NumSamples)
	{
		const TSharedRef<FVoxelFloatBuffer> Floats = MakeShared<FVoxelFloatBuffer>();
		Floats->AllocateZeroed(NumSamples);
		const TSharedRef<FVoxelLinearColorBuffer> Colors = MakeShared<FVoxelLinearColorBuffer>();
		Colors->Allocate(NumSamples);
		const TSharedRef<FVoxelNormalBuffer> Normals = MakeShared<FVoxelNormalBuffer>();
		Normals->AllocateZeroed(NumSamples);
		const TPair<UVoxelMetadata*, TSharedRef<const FVoxelBuffer>> Entries[] = {{GFloat, Floats}, {GColor, Colors}, {GNormal, Normals}};
		for (const auto& Entry : Entries)
		{
			FVoxelStaticMeshMetadata& Metadata = Mesh.Metadatas.AddDefaulted_GetRef();
			Metadata.Metadata = Entry.Key;
			Metadata.Data.Buffer = Entry.Value;
		}
	}

	// Samples the reference with both filters and asks for its bounds, discarding the results:
	// what counts is that the calls survive. Ref may hold no data.
	void SampleEverywhere(const FVoxelStaticMeshRef& Ref)
	{
		FVoxelVectorBuffer Positions;
		Positions.X.Allocate(3);
		// Two of the three positions lie far outside any seed's grid, on opposite sides in x and
		// z; the single Y value serves all three.
		Positions.X.Edit(0) = -1e9f;
		Positions.X.Edit(1) = 17.f;
		Positions.X.Edit(2) = 1e9f;
		Positions.Y.Allocate(1);
		Positions.Y.Edit(0) = 3.f;
		Positions.Z.Allocate(3);
		Positions.Z.Edit(0) = 1e9f;
		Positions.Z.Edit(1) = -25.f;
		Positions.Z.Edit(2) = -1e9f;
		for (const bool bTricubic : {false, true})
		{
			FVoxelStaticMeshSampleRequest Request;
			Request.bDistance = true;
			Request.Scale = bTricubic ? -0.5f : 1.f;
			Request.bUseTricubic = bTricubic;
			// All three channels are requested even when the reference carries none of them, as
			// with a payload loaded alone.
			Request.Metadatas = {FVoxelMetadataRef(GFloat), FVoxelMetadataRef(GColor), FVoxelMetadataRef(GNormal)};
			(void)SampleVoxelStaticMesh(Ref, Positions, Request);
		}
		(void)GLibrary->GetVoxelStaticMeshBounds(Ref, -2.f);
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	GLibrary = NewObject<UVoxelStaticMeshFunctionLibrary>();
	GMesh = NewObject<UVoxelStaticMesh>();
	GFloat = NewObject<UVoxelFloatMetadata>();
	GColor = NewObject<UVoxelLinearColorMetadata>();
	GNormal = NewObject<UVoxelNormalMetadata>();
	for (UObject* Object : TArray<UObject*>{GLibrary, GMesh, GFloat, GColor, GNormal})
	{
		// The globals are raw pointers that the garbage collector does not see, so rooting is what
		// keeps the objects alive between inputs.
		Object->AddToRoot();
	}
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size == 0)
	{
		return;
	}
	const TArray<uint8> Bytes(Data + 1, int32(Size - 1));
	FMemoryReader Reader(Bytes, true);
	// Never loads packages: only objects in memory resolve.
	FObjectAndNameAsStringProxyArchive Archive(Reader, true);

	FVoxelStaticMeshRef Ref;
	if (Data[0] % 2 == 0)
	{
		const TSharedRef<FVoxelStaticMeshData> Payload = MakeShared<FVoxelStaticMeshData>();
		Payload->Serialize(Archive);
		// Only a size of zero on all three axes counts as empty here; a size such as (0, 4, 4)
		// goes on to the checks below.
		if (Archive.IsError() || Reader.IsError() || Payload->Size == FIntVector::ZeroValue)
		{
			return;
		}
		Ref.Data = Payload;
	}
	else
	{
		// The mesh is shared by all inputs: data left from an earlier one would trip the check on
		// refused loads or be sampled as this input's.
		GMesh->Data.Reset();
		GMesh->Metadatas.Reset();
		GMesh->Serialize(Archive);
		const bool bFailed = Archive.IsError() || Reader.IsError();
		Kavri::Fuzz::Require(!bFailed || !GMesh->Data, "a refused mesh has no data");
		// The reference must be made before the mesh is emptied again; the payload then lives on
		// through the reference alone.
		Ref = FVoxelStaticMeshRef::Make(*GMesh);
		GMesh->Data.Reset();
		GMesh->Metadatas.Reset();
	}
	if (Ref.Data)
	{
		const FVoxelStaticMeshData& Payload = *Ref.Data;
		FString Error;
		Kavri::Fuzz::Require(ValidateVoxelizedMeshData(Payload.MakeView({}), false, Error), "a loaded payload is one the kernels read safely");
		// Counts reserved capacity, not just elements in use, hence the factor of two and the
		// fixed allowance: an input of 100 bytes may hold up to 1224. Metadata entry buffers are
		// not included.
		const int64 Allocated = Payload.DistanceField.GetAllocatedSize() + Payload.MetadataIndices.GetAllocatedSize() + Payload.MetadataSamples.GetAllocatedSize();
		Kavri::Fuzz::Require(Allocated <= 2 * int64(Size) + 1024, "no allocation beyond what the input holds");
	}
	// Also reached when an asset gave no payload, so sampling an empty reference is exercised too.
	SampleEverywhere(Ref);
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	for (const TSharedRef<FVoxelStaticMeshData>& Payload : {MakePayload(3, 0), MakePayload(4, 2), MakePayload(5, 1), MakeShared<FVoxelStaticMeshData>(),
		// A megabyte and more.
		MakePayload(64, 2)})
	{
		// An even first byte selects the payload alone, an odd one the whole asset.
		TArray<uint8> Seed = {0};
		Seed.Append(Save([&](FArchive& Ar) { Payload->Serialize(Ar); }, false));
		Seeds.Add(Seed);

		UVoxelStaticMesh* Mesh = NewObject<UVoxelStaticMesh>();
		Mesh->Data = Payload;
		AddEntries(*Mesh, Payload->MetadataSamples.Num());
		TArray<uint8> Cooked = {1};
		Cooked.Append(Save([&](FArchive& Ar) { Mesh->Serialize(Ar); }, true));
		Seeds.Add(Cooked);
		// These meshes are never rooted; marking them lets the next collection free them.
		Mesh->MarkAsGarbage();
	}
	// An asset without a payload or entries, saved with no cook target, covers the uncooked form.
	UVoxelStaticMesh* Editor = NewObject<UVoxelStaticMesh>();
	TArray<uint8> EditorSeed = {1};
	EditorSeed.Append(Save([&](FArchive& Ar) { Editor->Serialize(Ar); }, false));
	Seeds.Add(EditorSeed);
	Editor->MarkAsGarbage();
}
