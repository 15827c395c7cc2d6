#include "Sculpt/Height/VoxelHeightSerializedModifier.h"
#include "Utilities/VoxelObjectUtilities.h"

const TMap<FName, UScriptStruct*>& FVoxelHeightSerializedModifier::GetModifierStructs()
{
	static const TMap<FName, UScriptStruct*> Structs = []
	{
		TMap<FName, UScriptStruct*> Result;
		for (UScriptStruct* Struct : FVoxelUtilities::GetDerivedStructs(FVoxelHeightModifier::StaticStruct(), false))
		{
			// The first of two structures sharing a name wins, on every peer alike.
			if (!Result.Contains(Struct->GetFName()))
			{
				Result.Add(Struct->GetFName(), Struct);
			}
		}
		return Result;
	}();
	return Structs;
}

UScriptStruct* FVoxelHeightModifier::FindStructByName(const FName Name)
{
	UScriptStruct* const* Struct = FVoxelHeightSerializedModifier::GetModifierStructs().Find(Name);
	return Struct ? *Struct : nullptr;
}

void FVoxelHeightSerializedModifier::Serialize(FArchive& Ar)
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
		UScriptStruct* Struct = FVoxelHeightModifier::FindStructByName(FName(*Name));
		if (!Struct)
		{
			Ar.SetError();
			return;
		}
		const TSharedRef<FVoxelHeightModifier> NewModifier = FVoxelUtilities::MakeSharedStruct<FVoxelHeightModifier>(Struct);
		Struct->SerializeItem(Ar, &NewModifier.Get(), nullptr);
		if (Ar.IsError())
		{
			return;
		}
		Modifier = NewModifier;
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

TArray<uint8> FVoxelHeightSerializedModifier::ToBytes() const
{
	const TSharedRef<FVoxelHeightSerializedModifier> Copy = MakeShared<FVoxelHeightSerializedModifier>();
	Copy->Modifier = Modifier;
	return FVoxelBulkPtr::SerializeToBytes(FVoxelBulkPtr::Create(Copy));
}

TSharedPtr<FVoxelHeightModifier> FVoxelHeightSerializedModifier::FromBytes(const TConstArrayView64<uint8> Bytes)
{
	const FVoxelBulkPtr Ptr = FVoxelBulkPtr::CreateFromBytes(StaticStruct(), Bytes);
	if (!Ptr || !Ptr.GetValue())
	{
		return nullptr;
	}
	return static_cast<const FVoxelHeightSerializedModifier&>(*Ptr.GetValue()).Modifier;
}
