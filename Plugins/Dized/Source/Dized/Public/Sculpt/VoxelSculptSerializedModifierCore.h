#pragma once

// The byte form both sculpt kinds give a modifier: the engine string of its structure's name
// (empty for none), then its tagged properties. Used by the height and volume serialized modifiers:
//
//     void FVoxelVolumeSerializedModifier::Serialize(FArchive& Ar)
//     {
//         FVoxelSculptSerializedModifierCore::Serialize(Ar, Modifier, &FVoxelVolumeModifier::FindStructByName);
//     }
//
// Reading a name FindStruct does not know sets the archive's error and leaves Modifier as it was.

#include "CoreMinimal.h"
#include "Utilities/VoxelObjectUtilities.h"

namespace FVoxelSculptSerializedModifierCore
{
	// Every loaded structure derived from Base (Base excluded), by name; of two sharing a name the
	// first listed wins, on every peer alike.
	TMap<FName, UScriptStruct*> MakeStructMap(UScriptStruct* Base);

	template <typename ModifierType>
	void Serialize(FArchive& Ar, TSharedPtr<ModifierType>& Modifier, UScriptStruct* (*FindStruct)(FName))
	{
		if (Ar.IsLoading())
		{
			FString Name;
			Ar << Name;
			if (Ar.IsError())
			{
				return;
			}
			if (Name.IsEmpty())
			{
				Modifier.Reset();
				return;
			}
			UScriptStruct* Struct = FindStruct(FName(*Name));
			if (!Struct)
			{
				Ar.SetError();
				return;
			}
			const TSharedRef<ModifierType> NewModifier = FVoxelUtilities::MakeSharedStruct<ModifierType>(Struct);
			Struct->SerializeItem(Ar, &NewModifier.Get(), nullptr);
			if (!Ar.IsError())
			{
				Modifier = NewModifier;
			}
			return;
		}

		FString Name;
		if (Modifier)
		{
			Name = Modifier->GetStruct()->GetName();
		}
		Ar << Name;
		if (Modifier)
		{
			Modifier->GetStruct()->SerializeItem(Ar, Modifier.Get(), nullptr);
		}
	}
}
