/*
 * Carries a volume modifier to and from bytes by wrapping it in a bulk data object. ToBytes stores
 * the wrapper through a bulk pointer, and FromBytes rebuilds one and hands back only the modifier
 * inside.
 */
#include "Sculpt/Volume/VoxelVolumeSerializedModifier.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/VoxelSculptSerializedModifierCore.h"
#include "Utilities/VoxelObjectUtilities.h"

const TMap<FName, UScriptStruct*>& FVoxelVolumeSerializedModifier::GetModifierStructs()
{
	static const TMap<FName, UScriptStruct*> Structs = FVoxelSculptSerializedModifierCore::MakeStructMap(FVoxelVolumeModifier::StaticStruct());
	return Structs;
}

void FVoxelVolumeSerializedModifier::Serialize(FArchive& Ar)
{
	FVoxelSculptSerializedModifierCore::Serialize(Ar, Modifier, &FVoxelVolumeModifier::FindStructByName);
}

TArray<uint8> FVoxelVolumeSerializedModifier::ToBytes() const
{
	// A bulk pointer needs a shared object, so a new wrapper is made around the same modifier.
	const TSharedRef<FVoxelVolumeSerializedModifier> Copy = MakeShared<FVoxelVolumeSerializedModifier>();
	Copy->Modifier = Modifier;
	return FVoxelBulkPtr::SerializeToBytes(FVoxelBulkPtr::Create(Copy));
}

TSharedPtr<FVoxelVolumeModifier> FVoxelVolumeSerializedModifier::FromBytes(const TConstArrayView64<uint8> Bytes)
{
	const FVoxelBulkPtr Ptr = FVoxelBulkPtr::CreateFromBytes(StaticStruct(), Bytes);
	// Callers must expect null when no value comes out of the bytes.
	if (!Ptr || !Ptr.GetValue())
	{
		return nullptr;
	}
	return static_cast<const FVoxelVolumeSerializedModifier&>(*Ptr.GetValue()).Modifier;
}
