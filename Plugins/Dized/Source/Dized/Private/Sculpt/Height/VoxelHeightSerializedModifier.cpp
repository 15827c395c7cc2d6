/*
 * Wraps a height modifier in a bulk object so that an edit can be turned into bytes, sent in a
 * message and rebuilt elsewhere. Writing and reading meet in Serialize, which hands the shared
 * core a by-name lookup into a struct map that is built once, on first use.
 */
#include "Sculpt/Height/VoxelHeightSerializedModifier.h"
#include "Sculpt/VoxelSculptSerializedModifierCore.h"
#include "Utilities/VoxelObjectUtilities.h"

const TMap<FName, UScriptStruct*>& FVoxelHeightSerializedModifier::GetModifierStructs()
{
	static const TMap<FName, UScriptStruct*> Structs = FVoxelSculptSerializedModifierCore::MakeStructMap(FVoxelHeightModifier::StaticStruct());
	return Structs;
}

UScriptStruct* FVoxelHeightModifier::FindStructByName(const FName Name)
{
	UScriptStruct* const* Struct = FVoxelHeightSerializedModifier::GetModifierStructs().Find(Name);
	return Struct ? *Struct : nullptr;
}

void FVoxelHeightSerializedModifier::Serialize(FArchive& Ar)
{
	FVoxelSculptSerializedModifierCore::Serialize(Ar, Modifier, &FVoxelHeightModifier::FindStructByName);
}

TArray<uint8> FVoxelHeightSerializedModifier::ToBytes() const
{
	// The wrapper is new but shares the modifier itself: only the pointer is copied.
	const TSharedRef<FVoxelHeightSerializedModifier> Copy = MakeShared<FVoxelHeightSerializedModifier>();
	Copy->Modifier = Modifier;
	return FVoxelBulkPtr::SerializeToBytes(FVoxelBulkPtr::Create(Copy));
}

TSharedPtr<FVoxelHeightModifier> FVoxelHeightSerializedModifier::FromBytes(const TConstArrayView64<uint8> Bytes)
{
	const FVoxelBulkPtr Ptr = FVoxelBulkPtr::CreateFromBytes(StaticStruct(), Bytes);
	// Bytes that give no object end as null, which callers must check before use.
	if (!Ptr || !Ptr.GetValue())
	{
		return nullptr;
	}
	return static_cast<const FVoxelHeightSerializedModifier&>(*Ptr.GetValue()).Modifier;
}
