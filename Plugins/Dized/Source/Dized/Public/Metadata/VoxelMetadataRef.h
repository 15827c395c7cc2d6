#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Containers/VoxelHashMap.h"
#include "PinTypes/VoxelPinType.h"
#include "PinValues/VoxelRuntimePinValue.h"
#include "Metadata/VoxelMetadataGPUType.h"
#include "UObject/ObjectPtr.h"
#include "VoxelMetadataRef.generated.h"

struct FVoxelBuffer;
struct FVoxelFloatBuffer;
struct FVoxelInt32Buffer;
struct FVoxelPinValue;
class UVoxelMetadata;
class UPCGPointData;
struct FPCGPoint;

// A metadata channel as buffers, queries, stamps and saves hold it: the channel's index in the
// process-wide metadata registry, -1 for none. Indices are handed out in registration order and
// hold only in the running process; the voxel modules' own archives (named "FVoxel...") store
// the channel's GUID instead, engine archives an object reference.
//
//     const TArray<FVoxelMetadataRef> Refs = FVoxelMetadataRef::MakeUniqueRefs(Metadatas);   // nulls and repeats dropped
//     const TSharedRef<FVoxelBuffer> Buffer = Refs[0].MakeDefaultBuffer(Num);
//
// Plain copyable, any thread: the getters read the channel's immutable registry entry without a
// lock, and expect -1 or an index the registry handed out.
USTRUCT()
struct FVoxelMetadataRef
{
	GENERATED_BODY()

	int32 Index = -1;

	FVoxelMetadataRef() = default;
	// Registers the asset on first use; -1 for a null asset or one already gone.
	FVoxelMetadataRef(const UVoxelMetadata* InMetadata);
	FVoxelMetadataRef(const TObjectPtr<UVoxelMetadata>& InMetadata);

	bool IsValid() const
	{
		return Index != -1;
	}

	// The asset's weak handle; null for -1.
	FVoxelObjectPtr GetMetadata() const;
	FName GetFName() const;
	FString GetName() const;
	// The type of one value; the empty pin type for -1.
	FVoxelPinType GetInnerType() const;
	FVoxelRuntimePinValue GetDefaultValue() const;
	TOptional<EVoxelMetadataGPUType> GetGPUType() const;

	// Num default values of the channel's inner type; one value is a constant buffer.
	TSharedRef<FVoxelBuffer> MakeDefaultBuffer(int32 Num) const;

	// Mixes New into InOut by Alphas, for i below Num: InOut[j] += (New[i] - InOut[j]) * a with
	// j = Indices[i] (i without Indices) and a = Alphas[i] clamped to [0, 1], NaN counting as 1.
	// A one-element alpha of 0 changes nothing, of 1 copies. One-element New or Indices act as
	// constants; a slot outside InOut is skipped, and nothing is written from a buffer not of the
	// channel's float type or shorter than Num.
	void Lerp(const FVoxelInt32Buffer* Indices, int32 Num, const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut) const;

	// The channel's own blending (for every value type): InOut[i] mixed with New[i] for every
	// element of InOut, or InOut[Indices[i]] with New[i] for every index. A one-element alpha of 0
	// writes nothing, of 1 copies; buffers not of the channel's type, or too short, write nothing.
	void Lerp(const TOptional<TConstArrayView<int32>>& Indices, const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut) const;
	void IndexedLerp(const int32* Indices, int32 NumIndices, const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut) const;
	// The channel's procedural-content attribute of the points, and its GPU form; nothing for -1.
	void WritePCGAttribute(UPCGPointData& PointData, const FPCGPoint* Points, int32 NumPoints, FName AttributeName, const FVoxelBuffer& Values) const;
	void WriteGPUData(const FVoxelBuffer& Values, uint8* Destination, int32 NumBytes) const;
	// The value at Index of the channel's values as a pin value (a float, a linear colour or a
	// normal); empty for -1 and where Values has no element at Index (a one-element buffer has
	// one everywhere).
	FVoxelPinValue GetPinValue(const FVoxelBuffer& Values, int32 Index) const;
	// One float component of the values (0 R or X, 1 G or Y, 2 B or Z, 3 A), through the
	// channel type's own conversion; null for -1.
	TSharedPtr<const FVoxelFloatBuffer> GetChannelBuffer(const FVoxelBuffer& Values, int32 Channel) const;

	// The references of the non-null assets, each once, in first-seen order.
	static TArray<FVoxelMetadataRef> MakeUniqueRefs(TConstArrayView<const UVoxelMetadata*> Metadatas);

	// The GUID for the voxel modules' archives, which fail when the GUID names no registered
	// channel; an object reference for the others.
	bool Serialize(FArchive& Ar);
	friend FArchive& operator<<(FArchive& Ar, FVoxelMetadataRef& Ref)
	{
		Ref.Serialize(Ar);
		return Ar;
	}

	bool operator==(const FVoxelMetadataRef& Other) const
	{
		return Index == Other.Index;
	}
	friend uint32 GetTypeHash(const FVoxelMetadataRef& Ref)
	{
		return uint32(Ref.Index);
	}
};

template <>
struct TStructOpsTypeTraits<FVoxelMetadataRef> : public TStructOpsTypeTraitsBase2<FVoxelMetadataRef>
{
	enum
	{
		WithSerializer = true,
	};
};

// The output buffer of each requested channel, written at the queries' output slots.
using FVoxelMetadataOutputs = TVoxelHashMap<FVoxelMetadataRef, FVoxelBuffer*>;
