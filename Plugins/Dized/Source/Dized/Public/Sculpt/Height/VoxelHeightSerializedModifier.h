#pragma once

// The transferable form of one height modifier: its structure's name, then its properties. The
// network messages and the server's queue carry it as bytes.
//
//     FVoxelHeightSerializedModifier Serialized;
//     Serialized.Modifier = Modifier;                         // any FVoxelHeightModifier
//     const TArray<uint8> Bytes = Serialized.ToBytes();
//     const TSharedPtr<FVoxelHeightModifier> Copy = FVoxelHeightSerializedModifier::FromBytes(Bytes);
//
// Object references travel as paths and resolve only to objects of the property's declared class;
// an unknown structure name sets the archive's error and leaves Modifier as it was.

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"
#include "Sculpt/Height/VoxelHeightModifier.h"
#include "VoxelHeightSerializedModifier.generated.h"

USTRUCT()
struct FVoxelHeightSerializedModifier : public FVoxelBulkData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	TSharedPtr<FVoxelHeightModifier> Modifier;

	virtual void Serialize(FArchive& Ar) override;

	// The bytes the sculpt messages carry: FVoxelBulkPtr::SerializeToBytes of a copy.
	TArray<uint8> ToBytes() const;
	// Null when the bytes are corrupt, name no modifier, or leave bytes unread.
	static TSharedPtr<FVoxelHeightModifier> FromBytes(TConstArrayView64<uint8> Bytes);

	// Every loaded structure derived from FVoxelHeightModifier (base excluded), by name; built once.
	static const TMap<FName, UScriptStruct*>& GetModifierStructs();
};
