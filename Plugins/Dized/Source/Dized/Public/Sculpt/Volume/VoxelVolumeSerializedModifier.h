#pragma once

// The transferable form of one volume modifier: its structure's name, then its properties. The
// network messages and the server owner's queue carry it as bytes.
//
//     FVoxelVolumeSerializedModifier Serialized;
//     Serialized.Modifier = Modifier;                         // any FVoxelVolumeModifier
//     const TArray<uint8> Bytes = Serialized.ToBytes();
//     const TSharedPtr<FVoxelVolumeModifier> Copy = FVoxelVolumeSerializedModifier::FromBytes(Bytes);
//
// Object references travel as paths and resolve only to objects of the property's declared class;
// an unknown structure name sets the archive's error and leaves Modifier as it was.

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"
#include "VoxelVolumeSerializedModifier.generated.h"

struct FVoxelVolumeModifier;

USTRUCT()
struct FVoxelVolumeSerializedModifier : public FVoxelBulkData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	TSharedPtr<FVoxelVolumeModifier> Modifier;

	virtual void Serialize(FArchive& Ar) override;

	// The bytes the sculpt messages carry: FVoxelBulkPtr::SerializeToBytes of a copy.
	TArray<uint8> ToBytes() const;
	// Null when the bytes are corrupt, name no modifier, or leave bytes unread.
	static TSharedPtr<FVoxelVolumeModifier> FromBytes(TConstArrayView64<uint8> Bytes);

	// Every loaded structure derived from FVoxelVolumeModifier (base excluded), by name; built once.
	static const TMap<FName, UScriptStruct*>& GetModifierStructs();
};
