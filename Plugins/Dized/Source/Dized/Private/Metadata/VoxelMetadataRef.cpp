#include "Metadata/VoxelMetadataRef.h"
#include "Metadata/VoxelMetadata.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Surface/VoxelMetadataRegistry.h"

FVoxelMetadataRef::FVoxelMetadataRef(const UVoxelMetadata* InMetadata)
	: Index(GVoxelMetadataRegistry->FindOrAddMetadata(FVoxelObjectPtr(InMetadata)))
	, Metadata(InMetadata)
{
}

TSharedRef<FVoxelBuffer> FVoxelMetadataRef::MakeDefaultBuffer(const int32 Num) const
{
	// Every channel there is holds one float per position.
	const TSharedRef<FVoxelFloatBuffer> Buffer = MakeShared<FVoxelFloatBuffer>();
	Buffer->AllocateZeroed(FMath::Max(Num, 0));
	return Buffer;
}

TArray<FVoxelMetadataRef> FVoxelMetadataRef::MakeUniqueRefs(const TConstArrayView<const UVoxelMetadata*> Metadatas)
{
	TArray<FVoxelMetadataRef> Result;
	for (const UVoxelMetadata* Metadata : Metadatas)
	{
		if (Metadata)
		{
			Result.AddUnique(FVoxelMetadataRef(Metadata));
		}
	}
	return Result;
}
