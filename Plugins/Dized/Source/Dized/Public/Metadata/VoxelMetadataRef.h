#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Containers/VoxelHashMap.h"
#include "VoxelMetadataRef.generated.h"

struct FVoxelBuffer;
struct FVoxelFloatBuffer;
struct FVoxelInt32Buffer;
class UVoxelMetadata;

// A metadata channel as queries name it: its index in the process-wide metadata registry (one per
// asset for the life of the process), with a weak reference to the asset. Queries ask for a list
// of unique refs and receive one output buffer per ref.
//
//     const TArray<FVoxelMetadataRef> Refs = FVoxelMetadataRef::MakeUniqueRefs(Metadatas);   // nulls and repeats dropped
//     const TSharedRef<FVoxelBuffer> Buffer = Refs[0].MakeDefaultBuffer(Num);
//
// Plain copyable, any thread.
USTRUCT()
struct FVoxelMetadataRef
{
	GENERATED_BODY()

	// -1 for none.
	int32 Index = -1;
	FVoxelObjectPtr Metadata;

	FVoxelMetadataRef() = default;
	explicit FVoxelMetadataRef(const UVoxelMetadata* InMetadata);

	bool IsValid() const
	{
		return Index != -1;
	}
	// Num default values (0 for a float channel): what positions no stamp wrote keep.
	TSharedRef<FVoxelBuffer> MakeDefaultBuffer(int32 Num) const;

	// Mixes New into InOut by Alphas, for i below Num: InOut[j] += (New[i] - InOut[j]) * a with
	// j = Indices[i] (i without Indices) and a = Alphas[i] clamped to [0, 1], NaN counting as 1.
	// A one-element alpha of 0 changes nothing, of 1 copies. One-element New or Indices act as
	// constants; a slot outside InOut is skipped, and nothing is written from a buffer not of the
	// channel's float type or shorter than Num.
	void Lerp(const FVoxelInt32Buffer* Indices, int32 Num, const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut) const;

	static TArray<FVoxelMetadataRef> MakeUniqueRefs(TConstArrayView<const UVoxelMetadata*> Metadatas);

	bool operator==(const FVoxelMetadataRef& Other) const
	{
		return Index == Other.Index;
	}
	friend uint32 GetTypeHash(const FVoxelMetadataRef& Ref)
	{
		return uint32(Ref.Index);
	}
};

// The output buffer of each requested channel, written at the queries' output slots.
using FVoxelMetadataOutputs = TVoxelHashMap<FVoxelMetadataRef, FVoxelBuffer*>;
