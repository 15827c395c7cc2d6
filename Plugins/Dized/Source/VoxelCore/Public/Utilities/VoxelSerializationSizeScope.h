#pragma once

#include "CoreTypes.h"

class FArchive;

// Prefixes the block serialized during its lifetime with an int32 byte size that counts
// the size field itself. A reader that understands less of a block than was written skips
// the rest; one that read too far is moved back to the block's end. On an archive that
// cannot tell its position the block has no size field.
class FVoxelSerializationSizeScope
{
public:
	explicit FVoxelSerializationSizeScope(FArchive& Ar);
	~FVoxelSerializationSizeScope();

	FVoxelSerializationSizeScope(const FVoxelSerializationSizeScope&) = delete;
	FVoxelSerializationSizeScope& operator=(const FVoxelSerializationSizeScope&) = delete;

private:
	FArchive& Ar;
	int64 Start = -1;
	int32 Size = 0;
};
