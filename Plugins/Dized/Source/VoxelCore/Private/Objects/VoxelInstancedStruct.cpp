/*
 * Holds a value whose struct type is chosen at run time, as a type pointer plus shared memory, and
 * moves it through binary, network and text forms. InitializeAs and Reset keep the two fields in
 * step, both set or both null, so the other methods test ScriptStruct alone before touching the
 * memory. The readers first settle the type, reallocate if it differs from the current one, and
 * then read the value in place. FConstVoxelStructView copies and compares such values without
 * testing for null.
 */
#include "Objects/VoxelInstancedStruct.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Templates/AlignmentTemplates.h"
#include "Templates/Casts.h"
#include "Serialization/NameAsString.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/CoreRedirects.h"
#include "UObject/GCObject.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"

namespace
{
	const FString NullStructPath = TEXT("<null>");

	// Reference-collecting passes walk values as a saver does without being flagged as saving.
	bool WalksLikeASaver(const FArchive& Ar)
	{
		return Ar.IsSaving() || Ar.IsObjectReferenceCollector() || Ar.IsCountingMemory();
	}

	// Applies struct redirects, then searches by full path, then by bare name, which still finds a
	// struct that now lives in another package. Both searches see only structs already in memory;
	// null means neither matched.
	UScriptStruct* FindStructByPath(const FString& Path)
	{
		const FCoreRedirectObjectName Redirected = FCoreRedirects::GetRedirectedName(ECoreRedirectFlags::Type_Struct, FCoreRedirectObjectName(Path));
		const FString RedirectedPath = Redirected.ToString();
		if (UScriptStruct* Struct = FindObject<UScriptStruct>(nullptr, *RedirectedPath))
		{
			return Struct;
		}
		return FindFirstObject<UScriptStruct>(*Redirected.ObjectName.ToString());
	}

	// Moves past a stored string lying whole and well-formed in memory without building it; false,
	// with the archive unmoved, for anything the string reader must see (and report) itself.
	bool TrySkipStoredString(FArchive& Ar)
	{
		UE::Serialization::FStoredStringInPlace Stored;
		if (!UE::Serialization::FindStoredStringInPlace(Ar, Stored))
		{
			return false;
		}
		Ar.Seek(Stored.GetEnd());
		return true;
	}

	// Reads the string stored at Position, leaving the archive where it was.
	FString ReadStoredStringAt(FArchive& Ar, const int64 Position)
	{
		const int64 Back = Ar.Tell();
		Ar.Seek(Position);
		FString Value;
		Ar << Value;
		Ar.Seek(Back);
		return Value;
	}
}

void FVoxelInstancedStruct::InitializeAs(UScriptStruct* NewStruct, const void* Source)
{
	// The source may live inside the value being dropped: copy before releasing it.
	TSharedPtr<void> NewMemory;
	if (NewStruct)
	{
		NewMemory = FVoxelUtilities::MakeSharedStruct(NewStruct, Source);
	}
	ScriptStruct = NewStruct;
	StructMemory = MoveTemp(NewMemory);
}

void FVoxelInstancedStruct::Reset()
{
	ScriptStruct = nullptr;
	StructMemory.Reset();
}

// The stored order is version byte, path string, struct reference, int32 value size, value bytes;
// version 0 has no path. Failures are flagged on the archive and empty the value, while the return
// stays true, because the engine takes false as a request to fall back to its own property
// serialization.
bool FVoxelInstancedStruct::Serialize(FArchive& Ar)
{
	if (Ar.IsLoading())
	{
		uint8 Version = 0;
		Ar << Version;
		// The stored path only matters when the reference does not resolve, so a path lying in
		// memory is passed over and read only then.
		FString Path;
		int64 SkippedPathPosition = INDEX_NONE;
		if (Version != 0)
		{
			const int64 PathPosition = Ar.Tell();
			if (TrySkipStoredString(Ar))
			{
				SkippedPathPosition = PathPosition;
			}
			else
			{
				Ar << Path;
			}
		}
		UObject* StructObject = nullptr;
		Ar << StructObject;
		// After a read error neither the reference nor anything behind it can be relied on, so
		// stop before using them.
		if (Ar.IsError())
		{
			Reset();
			return true;
		}

		UScriptStruct* Resolved = Cast<UScriptStruct>(StructObject);
		// Clearing the position marks the path as already read, so the size error branch below
		// does not fetch it a second time.
		if (!Resolved && SkippedPathPosition != INDEX_NONE)
		{
			Path = ReadStoredStringAt(Ar, SkippedPathPosition);
			SkippedPathPosition = INDEX_NONE;
		}
		if (!Resolved && Path != NullStructPath && !Path.IsEmpty())
		{
			Resolved = FindStructByPath(Path);
		}
		// A matching type keeps its memory and is read over. If nothing was resolved, a value held
		// so far is dropped here.
		if (Resolved != ScriptStruct)
		{
			InitializeAs(Resolved);
		}

		int32 ValueSize = 0;
		Ar << ValueSize;
		const int64 Remaining = Ar.GetRemainingBytes();
		// The size must be checked before seeking by it. With 40 bytes left, both -1 and 100 are
		// refused; if the remaining amount is INDEX_NONE, only the sign can be checked.
		if (ValueSize < 0 || (Remaining != INDEX_NONE && ValueSize > Remaining))
		{
			if (SkippedPathPosition != INDEX_NONE)
			{
				Path = ReadStoredStringAt(Ar, SkippedPathPosition);
			}
			UE_LOG(LogVoxel, Error, TEXT("Instanced structure %s: stored size %d does not fit the %lld bytes left"), *Path, ValueSize, Remaining);
			Ar.SetError();
			Reset();
			return true;
		}
		if (!ScriptStruct)
		{
			// Data of a structure that no longer exists is dropped, and the next field still reads.
			if (ValueSize > 0)
			{
				Ar.Seek(Ar.Tell() + ValueSize);
			}
			return true;
		}
		ScriptStruct->SerializeItem(Ar, StructMemory.Get(), nullptr);
		return true;
	}

	// An archive that neither loads nor walks like a saver gets nothing written to it.
	if (!WalksLikeASaver(Ar))
	{
		return true;
	}

	uint8 Version = 1;
	Ar << Version;
	// A real save of a set value writes its path through the proxy helper, other walks and empty
	// values through a plain string. Loading reads both the same way, so the two forms must stay
	// compatible.
	if (ScriptStruct && Ar.IsSaving())
	{
		FObjectAndNameAsStringProxyArchive::SavePathName(Ar, ScriptStruct);
	}
	else
	{
		FString Path = ScriptStruct ? ScriptStruct->GetPathName() : NullStructPath;
		Ar << Path;
	}
	UObject* StructObject = ScriptStruct;
	Ar << StructObject;

	const int64 SizePosition = Ar.Tell();
	// The size is not known until the value has been written, so a zero holds its place and is
	// overwritten below.
	int32 ValueSize = 0;
	Ar << ValueSize;
	const int64 StartPosition = Ar.Tell();
	if (ScriptStruct)
	{
		// PreSerialize has to run before the value is written. The cast is unchecked, so the
		// IsChildOf test must come first.
		if (ScriptStruct->IsChildOf(FVoxelVirtualStruct::StaticStruct()))
		{
			static_cast<FVoxelVirtualStruct*>(StructMemory.Get())->PreSerialize();
		}
		ScriptStruct->SerializeItem(Ar, StructMemory.Get(), nullptr);
	}
	const int64 EndPosition = Ar.Tell();
	// Patching needs an archive that reports positions. A value spanning 100 to 148 stores 48 at
	// SizePosition and then returns to 148, so that later data does not overwrite the value. A
	// value that wrote nothing keeps its zero.
	if (SizePosition != INDEX_NONE && EndPosition != INDEX_NONE && EndPosition != StartPosition)
	{
		ValueSize = int32(EndPosition - StartPosition);
		Ar.Seek(SizePosition);
		Ar << ValueSize;
		Ar.Seek(EndPosition);
	}
	return true;
}

bool FVoxelInstancedStruct::NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
	bOutSuccess = true;
	uint8 bHasValue = Ar.IsSaving() && ScriptStruct != nullptr;
	// A single bit tells the receiver whether a type and value follow, so an empty value costs
	// nothing more.
	Ar.SerializeBits(&bHasValue, 1);
	if (!bHasValue)
	{
		if (Ar.IsLoading())
		{
			Reset();
		}
		return true;
	}

	UObject* StructObject = ScriptStruct;
	Ar << StructObject;
	if (Ar.IsLoading())
	{
		UScriptStruct* Received = Cast<UScriptStruct>(StructObject);
		// The type comes from the sender, so it must derive from NetBaseStruct, or from
		// FVoxelVirtualStruct if none is set, before memory is made for it. A refused type leaves
		// the current value as it was.
		const UScriptStruct* Base = NetBaseStruct ? NetBaseStruct : FVoxelVirtualStruct::StaticStruct();
		if (!Received || !Received->IsChildOf(Base))
		{
			UE_LOG(LogVoxel, Error, TEXT("Instanced structure: received structure %s is not a %s"),
				Received ? *Received->GetName() : TEXT("<null>"), *Base->GetName());
			Ar.SetError();
			bOutSuccess = false;
			return true;
		}
		if (Received != ScriptStruct)
		{
			InitializeAs(Received);
		}
	}

	UScriptStruct::ICppStructOps* Ops = ScriptStruct->GetCppStructOps();
	// A native net serializer reports success itself; the generic path derives it from the
	// archive's error state.
	if (Ops && Ops->HasNetSerializer())
	{
		Ops->NetSerialize(Ar, Map, bOutSuccess, StructMemory.Get());
	}
	else
	{
		ScriptStruct->SerializeItem(Ar, StructMemory.Get(), nullptr);
		bOutSuccess = !Ar.IsError();
	}
	return true;
}

bool FVoxelInstancedStruct::Identical(const FVoxelInstancedStruct* Other, const uint32 PortFlags) const
{
	if (!Other)
	{
		return false;
	}
	// Two empty values are equal. Types must match before the comparison below, which reads both
	// memories as the same struct.
	if (!ScriptStruct && !Other->ScriptStruct)
	{
		return true;
	}
	if (ScriptStruct != Other->ScriptStruct)
	{
		return false;
	}
	return ScriptStruct->CompareScriptStruct(StructMemory.Get(), Other->StructMemory.Get(), PortFlags);
}

// Writes None, or the struct path directly followed by the value's text, which is the form
// ImportTextItem reads back.
bool FVoxelInstancedStruct::ExportTextItem(FString& ValueStr, const FVoxelInstancedStruct& DefaultValue, UObject* Parent, const int32 PortFlags, UObject* ExportRootScope) const
{
	if (!ScriptStruct)
	{
		ValueStr += TEXT("None");
		return true;
	}
	ValueStr += ScriptStruct->GetPathName();

	// Declared outside the branch so that a fresh instance lives until ExportText has compared
	// against it. It is needed when DefaultValue holds another type, whose memory cannot be read
	// as this struct.
	TSharedPtr<void> FreshDefault;
	const void* Defaults = nullptr;
	if (DefaultValue.ScriptStruct == ScriptStruct)
	{
		Defaults = DefaultValue.StructMemory.Get();
	}
	else
	{
		FreshDefault = FVoxelUtilities::MakeSharedStruct(ScriptStruct);
		Defaults = FreshDefault.Get();
	}
	ScriptStruct->ExportText(ValueStr, StructMemory.Get(), Defaults, Parent, PortFlags, ExportRootScope);
	return true;
}

// Buffer advances only on success, so after a false return the caller still has the start of the
// text. The struct named there must already be in memory, since it is looked up and not loaded.
bool FVoxelInstancedStruct::ImportTextItem(const TCHAR*& Buffer, const int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText)
{
	FString Token;
	// The last argument allows dots in the token; without it a struct path would be cut at its
	// first dot.
	const TCHAR* Rest = FPropertyHelpers::ReadToken(Buffer, Token, true);
	if (!Rest)
	{
		return false;
	}
	if (Token.IsEmpty() || Token == TEXT("None"))
	{
		Reset();
		Buffer = Rest;
		return true;
	}

	UScriptStruct* Struct = FindObject<UScriptStruct>(nullptr, *Token);
	if (!Struct)
	{
		return false;
	}
	if (Struct != ScriptStruct)
	{
		InitializeAs(Struct);
	}
	const TCHAR* End = ScriptStruct->ImportText(Rest, StructMemory.Get(), Parent, PortFlags, ErrorText, ScriptStruct->GetName());
	if (!End)
	{
		return false;
	}
	Buffer = End;
	return true;
}

// StructMemory is a plain shared allocation that the garbage collector cannot look into by itself,
// so both the struct type and the objects referenced by the value are reported here.
void FVoxelInstancedStruct::AddStructReferencedObjects(FReferenceCollector& Collector)
{
	if (!ScriptStruct)
	{
		return;
	}
	UObject* StructObject = ScriptStruct;
	Collector.AddReferencedObject(StructObject);
	ScriptStruct->CollectReferences(StructMemory.Get(), Collector);
}

void FVoxelInstancedStruct::GetPreloadDependencies(TArray<UObject*>& OutDeps) const
{
	if (ScriptStruct)
	{
		// The struct has to be loaded before a value of that type can be read.
		OutDeps.Add(ScriptStruct);
	}
}

// The view must hold a struct, as must the one in Identical and CopyTo.
TSharedRef<void> FConstVoxelStructView::MakeSharedCopy() const
{
	return FVoxelUtilities::MakeSharedStruct(ScriptStruct, StructMemory);
}

bool FConstVoxelStructView::Identical(const void* OtherMemory) const
{
	return ScriptStruct->CompareScriptStruct(StructMemory, OtherMemory, 0);
}

// Dest must already hold a constructed value of the same struct. A native copy is tried first,
// then a raw memory copy for plain data, and the reflected copy handles the rest.
void FConstVoxelStructView::CopyTo(void* Dest) const
{
	UScriptStruct::ICppStructOps* Ops = ScriptStruct->GetCppStructOps();
	if (Ops && Ops->HasCopy() && Ops->Copy(Dest, StructMemory, 1))
	{
		return;
	}
	if (Ops && Ops->IsPlainOldData())
	{
		// The size is rounded up to the alignment: 20 bytes aligned to 8 copy as 24, and Dest
		// needs that much room. The Max with 1 keeps a zero alignment out of Align.
		FMemory::Memcpy(Dest, StructMemory, SIZE_T(Align(ScriptStruct->GetStructureSize(), FMath::Max(ScriptStruct->GetMinAlignment(), 1))));
		return;
	}
	ScriptStruct->CopyScriptStruct(Dest, StructMemory);
}

uint32 GetTypeHash(const FVoxelInstancedStruct& Value)
{
	// Hashes the wrapper through its own struct type and narrows the result to 32 bits.
	return uint32(FVoxelUtilities::HashStruct(*FVoxelInstancedStruct::StaticStruct(), &Value));
}
