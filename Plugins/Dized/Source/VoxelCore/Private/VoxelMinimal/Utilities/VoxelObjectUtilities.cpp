/*
 * Finds reflected structs, creates shared instances of them, and describes or serializes struct
 * types. Instances are raw memory driven through the struct's reflection: initialized, optionally
 * copied into, and destroyed by the deleter of the shared reference, so callers need not know the
 * C++ type.
 */
#include "VoxelMinimal/Utilities/VoxelObjectUtilities.h"
#include "VoxelMinimal/VoxelVirtualStruct.h"
#include "Templates/AlignmentTemplates.h"
#include "Templates/Casts.h"
#include "Templates/UniquePtr.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"
#include "UObject/UnrealType.h"

#include <cstdlib>

UScriptStruct* FVoxelUtilities::FindCoreUObjectStruct(const TCHAR* Name)
{
	// Looked up on the first call only; later calls reuse that result.
	static UPackage* Package = FindObject<UPackage>(nullptr, TEXT("/Script/CoreUObject"));
	return Package ? FindObject<UScriptStruct>(Package, Name) : nullptr;
}

TArray<UScriptStruct*> FVoxelUtilities::GetDerivedStructs(const UScriptStruct* Base, const bool bIncludeBase)
{
	TArray<UScriptStruct*> Result;
	for (TObjectIterator<UScriptStruct> It(RF_ClassDefaultObject, true, EInternalObjectFlags::Garbage); It; ++It)
	{
		UScriptStruct* Struct = *It;
		// IsChildOf is also true for Base itself, hence the separate test.
		if (Struct->IsChildOf(Base) && (bIncludeBase || Struct != Base))
		{
			Result.Add(Struct);
		}
	}
	return Result;
}

TSharedRef<void> FVoxelUtilities::MakeSharedStruct(const UScriptStruct* Struct, const void* CopyFrom)
{
	check(Struct);
	const int32 Alignment = FMath::Max(Struct->GetMinAlignment(), 1);
	// The size is rounded up to the alignment, so 20 bytes aligned to 16 take 32, and an empty
	// struct still gets one byte.
	const int64 Size = FMath::Max<int64>(Align(int64(Struct->GetStructureSize()), int64(Alignment)), 1);
	void* Memory = FMemory::Malloc(SIZE_T(Size), uint32(Alignment));
	Struct->InitializeStruct(Memory);
	if (CopyFrom)
	{
		// Copying assigns over existing values, so the memory has to be initialized first.
		Struct->CopyScriptStruct(Memory, CopyFrom);
	}

	// The structure object outlives every instance of it: the engine never unloads reflected
	// native structures, and user structures are kept alive by the values' owners.
	TSharedRef<void> Shared(Memory, [Struct](void* Value)
	{
		Struct->DestroyStruct(Value);
		FMemory::Free(Value);
	});

	if (Struct->IsChildOf(FVoxelVirtualStruct::StaticStruct()))
	{
		// The weak reference can only be set once the shared reference that owns the memory
		// exists.
		static_cast<FVoxelVirtualStruct*>(Memory)->Internal_UpdateWeakReference(Shared);
	}
	return Shared;
}

TUniquePtr<FStructProperty> FVoxelUtilities::MakeStructProperty(const UScriptStruct* Struct)
{
	TUniquePtr<FStructProperty> Property = MakeUnique<FStructProperty>(FFieldVariant(), FName(TEXT("Value")), RF_Transient, const_cast<UScriptStruct*>(Struct));
	// The property has no owner and is not linked here, so its element size is filled in by hand.
	Property->ElementSize = Align(Struct->GetStructureSize(), FMath::Max(Struct->GetMinAlignment(), 1));
	return Property;
}

bool FVoxelUtilities::IsPersistentArchive(const FArchive& Ar)
{
	return Ar.IsPersistent() && !Ar.IsObjectReferenceCollector() && !Ar.ShouldSkipBulkData();
}

void FVoxelUtilities::SerializeObjectWithPath(FArchive& Ar, UScriptStruct*& Struct)
{
	FString Path;
	if (Ar.IsSaving() && Struct)
	{
		Path = Struct->GetPathName();
	}
	UObject* Object = Struct;
	// Object and path are both serialized even when null or empty, which keeps the stream layout
	// the same for saving and loading.
	Ar << Object;
	Ar << Path;
	Struct = Cast<UScriptStruct>(Object);
	if (Ar.IsLoading() && !Struct && !Path.IsEmpty())
	{
		Struct = FindFirstObject<UScriptStruct>(*Path);
	}
}
