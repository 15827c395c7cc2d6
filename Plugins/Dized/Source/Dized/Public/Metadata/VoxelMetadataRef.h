#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Containers/VoxelHashMap.h"

struct FVoxelBuffer;
class UVoxelMetadata;

// A metadata channel as queries name it: its index in the process-wide metadata registry (one per
// asset for the life of the process), with a weak reference to the asset. Queries ask for a list
// of unique refs and receive one output buffer per ref.
//
//     const TArray<FVoxelMetadataRef> Refs = FVoxelMetadataRef::MakeUniqueRefs(Metadatas);   // nulls and repeats dropped
//     const TSharedRef<FVoxelBuffer> Buffer = Refs[0].MakeDefaultBuffer(Num);
//
// Plain copyable, any thread.
struct FVoxelMetadataRef
{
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
