#pragma once

#include "CoreMinimal.h"
#include "Tasks/VoxelFuture.h"
#include "VoxelHeightSculptSave.generated.h"

class AVoxelSculptHeight;

// One saved copy of a height sculpt's data, compressed or not. Immutable; shared by the saves
// that copy it.
struct FVoxelHeightSculptSaveData
{
	bool bCompressed = false;
	TArray64<uint8> Bytes;
};

// A Blueprint handle on a save; null data make an invalid save.
USTRUCT(BlueprintType)
struct FVoxelHeightSculptSave
{
	GENERATED_BODY()

	TSharedPtr<const FVoxelHeightSculptSaveData> Data;

	// The stored form: a check word over what follows, a payload flag, the compressed flag and
	// the bytes. A check word that does not match sets the archive's error and loads no data.
	bool Serialize(FArchive& Ar);
	bool Identical(const FVoxelHeightSculptSave* Other, uint32 PortFlags) const
	{
		return Data == Other->Data;
	}
};

template<>
struct TStructOpsTypeTraits<FVoxelHeightSculptSave> : public TStructOpsTypeTraitsBase2<FVoxelHeightSculptSave>
{
	enum
	{
		WithSerializer = true,
		WithIdentical = true,
	};
};

namespace FVoxelHeightSculptUtilities
{
	// Every chunk is loaded first; a root that does not fully load gives an invalid save (null).
	TVoxelFuture<FVoxelHeightSculptSave> GetSave(AVoxelSculptHeight& Actor, bool bCompress);
	// Completes after the attempt; a corrupted save changes nothing.
	FVoxelFuture LoadFromSave(AVoxelSculptHeight& Actor, const FVoxelHeightSculptSave& Save);
}
