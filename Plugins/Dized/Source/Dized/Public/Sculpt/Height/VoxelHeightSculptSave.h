#pragma once

#include "CoreMinimal.h"
#include "UObject/StructOpsTypeTraits.h"
#include "Tasks/VoxelFuture.h"
#include "Sculpt/VoxelSculptSavePayload.h"
#include "VoxelHeightSculptSave.generated.h"

class AVoxelSculptHeight;
class FVoxelBulkLoader;
class FVoxelBulkPtr;
struct FVoxelSculptHeightData;

// Saves of height sculpts: a copy of an actor's whole data that Blueprints keep in their own
// save files and load back later.
//
//     FVoxelHeightSculptUtilities::GetSave(*Sculpt, true).Then(EVoxelTaskThread::GameThread,
//         [](const TSharedRef<FVoxelHeightSculptSave>& Save) { Store(*Save); });
//     FVoxelHeightSculptUtilities::LoadFromSave(*Sculpt, Save); // nothing changes when corrupted
//
// Both serialize on worker tasks and change the actor only on the game thread. A save is made
// only from data whose every chunk loaded, so a valid save always loads back; a stored save
// carries a check word over what follows it, so damaged bytes are refused instead of loading as
// other terrain.

// One saved copy of a height sculpt's data, compressed or not. Immutable; shared by the saves
// that copy it.
using FVoxelHeightSculptSaveData = FVoxelSculptSavePayload;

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
	// Loads every chunk under Root through Loader, committing nothing unless all of them load;
	// false (the data left as they were) when one is missing or corrupt.
	bool LoadFully(const FVoxelBulkPtr& Root, FVoxelBulkLoader& Loader);

	// The save bytes of a fully loaded root; false when a chunk is not loaded or compression fails.
	bool WriteSaveBytes(FVoxelSculptHeightData& Root, bool bCompress, TArray64<uint8>& OutBytes);
	// Null when the bytes do not decompress or do not read back cleanly to exactly their end.
	TSharedPtr<FVoxelSculptHeightData> ReadSaveBytes(const FVoxelHeightSculptSaveData& Save);

	// Every chunk is loaded first; data that do not fully load give an invalid save (null Data).
	TVoxelFuture<FVoxelHeightSculptSave> GetSave(AVoxelSculptHeight& Actor, bool bCompress);
	// Completes after the attempt; a corrupted save changes nothing.
	FVoxelFuture LoadFromSave(AVoxelSculptHeight& Actor, const FVoxelHeightSculptSave& Save);
}
