/*
 * Saves and loads voxelized mesh data and packs an asset into a reference that graphs can carry.
 * The asset stores its payload only in cooked archives; a load fills a fresh payload and publishes
 * it to Data only when the archive has no error and the size is not zero. Failures travel through
 * the archive's error flag, which is why it is tested between stages. Make then shares the payload
 * and keeps only the metadata buffers that fit its samples.
 */
#include "VoxelizedMeshes/VoxelStaticMesh.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Engine/StaticMesh.h"
#include "Materials/MaterialInterface.h"
#include "Metadata/VoxelMetadata.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "Utilities/VoxelSerializationSizeScope.h"

DEFINE_LOG_CATEGORY_STATIC(LogVoxelStaticMesh, Log, All);

namespace VoxelStaticMesh
{
	// The engine's bulk array form: element size, count, then the elements' bytes. A count is
	// allocated for only once the archive is known to hold its bytes.
	template <typename ElementType>
	void SerializeBulkArray(FArchive& Ar, TArray<ElementType>& Array, const int64 MaxCount)
	{
		int32 ElementSize = int32(sizeof(ElementType));
		int32 Count = Array.Num();
		Ar << ElementSize;
		Ar << Count;
		if (!Ar.IsLoading())
		{
			Ar.Serialize(Array.GetData(), int64(Count) * sizeof(ElementType));
			return;
		}
		// Emptied before any check, so every failed load leaves an empty array rather than old or
		// partial contents.
		Array.Reset();
		if (Ar.IsError())
		{
			return;
		}
		const int64 Remaining = Ar.GetRemainingBytes();
		// Computed in 64 bits because Count is still unchecked: 2,000,000,000 elements of 8 bytes
		// would overflow 32. A negative Remaining means the archive cannot tell, and that one test
		// is skipped.
		const int64 Bytes = int64(Count) * int64(sizeof(ElementType));
		if (ElementSize != int32(sizeof(ElementType)) || Count < 0 || Count > MaxCount || (Remaining >= 0 && Bytes > Remaining))
		{
			UE_LOG(LogVoxelStaticMesh, Error, TEXT("%s: voxelized mesh array of %d elements of %d bytes is corrupt"), *Ar.GetArchiveName(), Count, ElementSize);
			Ar.SetError();
			return;
		}
		Array.SetNumUninitialized(Count);
		Ar.Serialize(Array.GetData(), Bytes);
		if (Ar.IsError())
		{
			Array.Reset();
		}
	}

	// The engine's bool form, 0 or 1 in 32 bits; false and an archive error for anything else.
	bool SerializeBool(FArchive& Ar, bool& bValue)
	{
		uint32 Stored = bValue ? 1 : 0;
		Ar << Stored;
		if (Stored > 1)
		{
			Ar.SetError();
			return false;
		}
		// Reached only for 0 or 1, so a bad value leaves bValue as it was.
		bValue = Stored == 1;
		return !Ar.IsError();
	}

	bool HoldsValues(const FVoxelBuffer& Buffer, const int32 Num)
	{
		// Every plane of a colour buffer counts: a loaded one may hold planes of other lengths.
		if (Buffer.GetStruct() == FVoxelLinearColorBuffer::StaticStruct())
		{
			const FVoxelLinearColorBuffer& Color = static_cast<const FVoxelLinearColorBuffer&>(Buffer);
			return Color.R.Num() == Num && Color.G.Num() == Num && Color.B.Num() == Num && Color.A.Num() == Num;
		}
		return Buffer.Num() == Num;
	}
}

FVoxelVoxelizedMeshDataView FVoxelStaticMeshData::MakeView(const TConstArrayView<int32> ChannelValueCounts) const
{
	FVoxelVoxelizedMeshDataView View;
	View.Size = {Size.X, Size.Y, Size.Z};
	View.VoxelSize = VoxelSize;
	View.Distances = DistanceField;
	View.MetadataIndices = MetadataIndices;
	View.NumMetadataEntries = MetadataSamples.Num();
	View.ChannelValueCounts = ChannelValueCounts;
	return View;
}

void FVoxelStaticMeshData::Serialize(FArchive& Ar)
{
	int32 Version = CurrentVersion;
	Ar << Version;
	// A load of an older version stops here without an error. A fresh payload then keeps its zero
	// size, which the asset treats as having no data.
	if (Ar.IsError() || (Ar.IsLoading() && Version < CurrentVersion))
	{
		return;
	}
	Ar << Bounds.Min;
	Ar << Bounds.Max;
	Ar << VoxelSize;
	Ar << BoundsExtension;
	Ar << VoxelizerSettings.SweepDirection;
	if (!VoxelStaticMesh::SerializeBool(Ar, VoxelizerSettings.bReverseSweep) ||
		!VoxelStaticMesh::SerializeBool(Ar, VoxelizerSettings.bWatertight) ||
		!VoxelStaticMesh::SerializeBool(Ar, VoxelizerSettings.bHideLeaks))
	{
		return;
	}
	Ar << Origin;
	Ar << Size;
	VoxelStaticMesh::SerializeBulkArray(Ar, DistanceField, 0x20000000 - 1);
	VoxelStaticMesh::SerializeBulkArray(Ar, MetadataIndices, 0x20000000 - 1);
	VoxelStaticMesh::SerializeBulkArray(Ar, MetadataSamples, 0x0FFFFFFF);
	// Only a load that brought in voxels is validated; a zero size is the valid form of an empty
	// payload.
	if (!Ar.IsLoading() || Ar.IsError() || Size == FIntVector::ZeroValue)
	{
		return;
	}

	// The kernels index these arrays unchecked: a payload they cannot read safely is no payload.
	// Tricubic sampling needs more, which its users check for themselves.
	FString Error;
	// No channel counts are passed because the metadata buffers belong to the asset, not to this
	// payload; FVoxelStaticMeshRef::Make compares their lengths later.
	if (!ValidateVoxelizedMeshData(MakeView({}), /*bForTricubic*/ false, Error))
	{
		UE_LOG(LogVoxelStaticMesh, Error, TEXT("%s: %s"), *Ar.GetArchiveName(), *Error);
		Ar.SetError();
	}
}

bool FVoxelStaticMeshMetadataData::Serialize(FArchive& Ar)
{
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);

	int32 Version = 0;
	Ar << Version;

	FVoxelSerializationSizeScope SizeScope(Ar);
	// Saving only reads the buffer; a load makes a new one.
	TSharedPtr<FVoxelBuffer> Value = ConstCastSharedPtr<FVoxelBuffer>(Buffer);
	Ar << Value;
	if (Ar.IsLoading())
	{
		// A failed load drops the buffer instead of keeping one that may be half read.
		Buffer = Ar.IsError() ? nullptr : Value;
	}
	// True tells the engine that the struct was serialized here, so it does not go on to its
	// default property serialization.
	return true;
}

bool FVoxelStaticMeshMetadataData::Identical(const FVoxelStaticMeshMetadataData* Other, uint32 PortFlags) const
{
	// With a null on either side only two nulls are equal; a null Other is never identical.
	if (!Other || !Buffer || !Other->Buffer)
	{
		return Other && Buffer == Other->Buffer;
	}
	return Buffer == Other->Buffer || Buffer->Identical(*Other->Buffer);
}

void UVoxelStaticMesh::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);

	// The value computed here matters for saving; on load it is replaced by the stored flag, which
	// decides whether a payload follows.
	bool bCooked = Ar.IsSaving() && Ar.IsCooking();
	// A flag that is neither 0 nor 1 says nothing about what follows: stop there.
	if (!VoxelStaticMesh::SerializeBool(Ar, bCooked))
	{
		return;
	}

	if (Ar.IsCountingMemory())
	{
		if (Data)
		{
			// Max() is the allocated capacity, so unused slack in the arrays is counted too.
			const SIZE_T Bytes = 136 + 4 * SIZE_T(Data->DistanceField.Max()) + 4 * SIZE_T(Data->MetadataIndices.Max()) + 8 * SIZE_T(Data->MetadataSamples.Max());
			Ar.CountBytes(Bytes, Bytes);
		}
		return;
	}
	if (!bCooked || HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject))
	{
		return;
	}
	if (Ar.IsSaving())
	{
		// An asset without data writes the empty payload, which loads as no data.
		FVoxelStaticMeshData Payload = Data ? *Data : FVoxelStaticMeshData();
		Payload.Serialize(Ar);
		return;
	}
	if (!Ar.IsLoading())
	{
		return;
	}

	// The old data goes first, so no failure below can leave the asset with a payload from before
	// the load.
	Data.Reset();
	const TSharedRef<FVoxelStaticMeshData> Payload = MakeShared<FVoxelStaticMeshData>();
	Payload->Serialize(Ar);
	if (Ar.IsError())
	{
		UE_LOG(LogVoxelStaticMesh, Error, TEXT("%s: corrupt voxelized mesh data"), *GetPathName());
		return;
	}
	if (Payload->Size == FIntVector::ZeroValue)
	{
		return;
	}
	Data = Payload;
}

// Shares the payload by pointer, so the reference keeps it alive even after the asset resets its
// own Data.
FVoxelStaticMeshRef FVoxelStaticMeshRef::Make(const UVoxelStaticMesh& Mesh)
{
	FVoxelStaticMeshRef Ref;
	Ref.Mesh = FVoxelObjectPtr(&Mesh);
	Ref.Data = Mesh.Data;
	if (!Ref.Data)
	{
		return Ref;
	}
	const int32 NumSamples = Ref.Data->MetadataSamples.Num();
	for (const FVoxelStaticMeshMetadata& Entry : Mesh.Metadatas)
	{
		const TSharedPtr<const FVoxelBuffer>& Buffer = Entry.Data.Buffer;
		// The null tests must come before the buffer is read. The length has to match exactly
		// because samples are looked up by index: 500 samples need 500 values.
		if (!Entry.Metadata ||
			!Buffer ||
			!VoxelStaticMesh::HoldsValues(*Buffer, NumSamples) ||
			Buffer->GetInnerType() != Entry.Metadata->GetInnerType())
		{
			continue;
		}
		const FVoxelMetadataRef Metadata(Entry.Metadata.Get());
		// When two entries name the same metadata, the first usable one wins.
		if (!Ref.MetadataToBuffer.Contains(Metadata))
		{
			Ref.MetadataToBuffer.Add(Metadata, Buffer);
		}
	}
	return Ref;
}

UClass* FVoxelStaticMeshRefPinType::GetAllowedClass() const
{
	return UVoxelStaticMesh::StaticClass();
}

UScriptStruct* FVoxelStaticMeshRefPinType::GetStruct() const
{
	return FVoxelStaticMeshRef::StaticStruct();
}

FVoxelObjectPtr FVoxelStaticMeshRefPinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	if (!Struct || !Memory || !Struct->IsChildOf(FVoxelStaticMeshRef::StaticStruct()))
	{
		return {};
	}
	return static_cast<const FVoxelStaticMeshRef*>(Memory)->Mesh;
}

FVoxelInstancedStruct FVoxelStaticMeshRefPinType::MakeStructValue(const UObject* Object) const
{
	if (Object && Object->IsA(UVoxelStaticMesh::StaticClass()))
	{
		return FVoxelInstancedStruct::Make(FVoxelStaticMeshRef::Make(*static_cast<const UVoxelStaticMesh*>(Object)));
	}
	// A null or unrelated object still gives a value of the reference type, only with no mesh in
	// it.
	return FVoxelInstancedStruct::Make(FVoxelStaticMeshRef());
}
