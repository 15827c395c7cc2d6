#include "Sculpt/Height/VoxelHeightSerializedModifier.h"
#include "Serialization/VoxelArchive.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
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
	FVoxelArchiveWriter Writer;
	FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
	const_cast<FVoxelHeightSerializedModifier*>(this)->Serialize(Proxy);
	return TArray<uint8>(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
}

TSharedPtr<FVoxelHeightModifier> FVoxelHeightSerializedModifier::FromBytes(const TConstArrayView64<uint8> Bytes)
{
	FVoxelArchiveReader Reader(Bytes);
	FObjectAndNameAsStringProxyArchive Proxy(Reader, false);
	FVoxelHeightSerializedModifier Serialized;
	Serialized.Serialize(Proxy);
	if (!Reader.IsAtCleanEnd() || Proxy.IsError())
	{
		return nullptr;
	}
	return Serialized.Modifier;
}
