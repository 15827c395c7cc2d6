#pragma once

#include "CoreMinimal.h"
#include "UObject/StructOpsTypeTraits.h"
#include "Tasks/VoxelFuture.h"
#include "Sculpt/VoxelSculptSavePayload.h"
#include "VoxelVolumeSculptSave.generated.h"

class AVoxelSculptVolume;
struct FVoxelSculptVolumeData;

// Saves of volume sculpts: a copy of an actor's whole data that Blueprints keep in their own
// save files and load back later.
//
//     FVoxelVolumeSculptSaveUtilities::GetSave(*Sculpt, true).Then(EVoxelTaskThread::GameThread,
//         [](const TSharedRef<FVoxelVolumeSculptSave>& Save) { Store(*Save); });
//     FVoxelVolumeSculptSaveUtilities::LoadFromSave(*Sculpt, Save); // nothing changes when corrupted
//
// Both serialize on worker tasks and change the actor only on the game thread. A save is made
// only from data whose every chunk loaded, so a valid save always loads back. The save bytes are
// int32 1 then the data root with every chunk inline, object references as paths; the stored
// form of a save carries a check word over what follows (Sculpt/VoxelSculptSavePayload.h).

// A Blueprint handle on a save; a null payload is an invalid save. Copies share the payload.
USTRUCT(BlueprintType)
struct FVoxelVolumeSculptSave
{
	GENERATED_BODY()

	TSharedPtr<const FVoxelSculptSavePayload> Payload;

	bool Serialize(FArchive& Ar);
	// The same payload object (or both invalid), never a comparison of bytes.
	bool Identical(const FVoxelVolumeSculptSave* Other, uint32 PortFlags) const
	{
		return Payload == Other->Payload;
	}
};

template<>
struct TStructOpsTypeTraits<FVoxelVolumeSculptSave> : public TStructOpsTypeTraitsBase2<FVoxelVolumeSculptSave>
{
	enum
	{
		WithSerializer = true,
		WithIdentical = true,
	};
};

namespace FVoxelVolumeSculptSaveUtilities
{
	constexpr int32 SaveVersion = 1;

	// The save bytes of a fully loaded root; false when a chunk is not loaded or compression fails.
	bool WriteSaveBytes(FVoxelSculptVolumeData& Root, bool bCompress, TArray64<uint8>& OutBytes);
	// Null when the bytes do not decompress or do not read back cleanly to exactly their end.
	TSharedPtr<FVoxelSculptVolumeData> ReadSaveBytes(const FVoxelSculptSavePayload& Payload);

	// Every chunk is loaded first; data that do not fully load give an invalid save, reported.
	TVoxelFuture<FVoxelVolumeSculptSave> GetSave(AVoxelSculptVolume& Actor, bool bCompress);
	// Completes after the attempt; a corrupted save changes nothing. Null for an invalid save.
	FVoxelFuture LoadFromSave(AVoxelSculptVolume& Actor, const FVoxelVolumeSculptSave& Save);

	bool IsValidSave(const FVoxelVolumeSculptSave& Save);
	// False, reported, for an invalid save.
	bool IsCompressedSave(const FVoxelVolumeSculptSave& Save);
	// The bytes held (compressed size when compressed); 0, reported, for an invalid save.
	int64 GetSaveSize(const FVoxelVolumeSculptSave& Save);
}
