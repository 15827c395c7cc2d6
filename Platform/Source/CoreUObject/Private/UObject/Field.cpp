/*
 * Implements reflected fields, their class descriptors and the metadata map that stores text by
 * name. Each FFieldClass adds itself to a registry guarded by a mutex, which FindByName searches.
 * A field knows its owner, either another field or an object, and path names and owner queries
 * follow that link upwards.
 */
#include "UObject/Field.h"

#include "UObject/Class.h"
#include "UObject/MetaData.h"

#include <mutex>
#include <vector>

namespace
{
	struct FFieldClassRegistry
	{
		std::mutex Mutex;
		std::vector<FFieldClass*> Classes;
	};

	FFieldClassRegistry& GetFieldClassRegistry()
	{
		// Built on first use, so a field class constructed during static initialization finds it
		// ready.
		static FFieldClassRegistry Registry;
		return Registry;
	}
}

FFieldClass::FFieldClass(const TCHAR* InName, FFieldClass* InSuper)
	: Name(InName)
	, Super(InSuper == this ? nullptr : InSuper)
{
	FFieldClassRegistry& Registry = GetFieldClassRegistry();
	std::scoped_lock Lock(Registry.Mutex);
	Registry.Classes.push_back(this);
}

// A class counts as a child of itself, while a null Other matches nothing.
bool FFieldClass::IsChildOf(const FFieldClass* Other) const
{
	for (const FFieldClass* Class = this; Class; Class = Class->Super)
	{
		if (Class == Other)
		{
			return true;
		}
	}
	return false;
}

FFieldClass* FFieldClass::FindByName(FName InName)
{
	FFieldClassRegistry& Registry = GetFieldClassRegistry();
	std::scoped_lock Lock(Registry.Mutex);
	for (FFieldClass* Class : Registry.Classes)
	{
		if (Class->Name == InName)
		{
			return Class;
		}
	}
	return nullptr;
}

FFieldClass* FField::StaticClass()
{
	static FFieldClass Class(TEXT("Field"), nullptr);
	return &Class;
}

FField::FField(FFieldVariant InOwner, FName InName, EObjectFlags InFlags)
	: Owner(InOwner)
	, NamePrivate(InName)
	, FlagsPrivate(InFlags)
{
}

FField::~FField() = default;

UObject* FField::GetOwnerUObject() const
{
	FFieldVariant Current = Owner;
	// Passes through the fields that own this one until an object or the end of the chain is
	// reached.
	while (Current.IsValid() && !Current.IsUObject())
	{
		Current = Current.ToField()->GetOwnerVariant();
	}
	return Current.ToUObject();
}

UStruct* FField::GetOwnerStruct() const
{
	UObject* Object = GetOwnerUObject();
	return Object && Object->IsA(UStruct::StaticClass()) ? static_cast<UStruct*>(Object) : nullptr;
}

UClass* FField::GetOwnerClass() const
{
	UObject* Object = GetOwnerUObject();
	return Object && Object->IsA(UClass::StaticClass()) ? static_cast<UClass*>(Object) : nullptr;
}

FString FField::GetPathName() const
{
	if (Owner.IsUObject())
	{
		// A colon separates the object from its field and a dot separates nested fields, as in
		// "Object:Outer.Inner".
		return Owner.ToUObject()->GetPathName() + TEXT(":") + GetName();
	}
	if (Owner.ToField())
	{
		return Owner.ToField()->GetPathName() + TEXT(".") + GetName();
	}
	return GetName();
}

FString FField::GetFullName() const
{
	return GetClass()->GetName() + TEXT(" ") + GetPathName();
}

FText FField::GetDisplayNameText() const
{
	if (const FString* DisplayName = FindMetaData(TEXT("DisplayName")))
	{
		return FText::FromString(*DisplayName);
	}
	return FText::FromString(GetName());
}

// The pointer leads into Entries, so do not keep it across Set or Remove.
const FString* FMetaDataMap::Find(FName Key) const
{
	for (const TPair<FName, FString>& Entry : Entries)
	{
		if (Entry.Key == Key)
		{
			return &Entry.Value;
		}
	}
	return nullptr;
}

const FString& FMetaDataMap::Get(FName Key) const
{
	// Static, so the reference returned for an absent key stays valid.
	static const FString Empty;
	const FString* Found = Find(Key);
	return Found ? *Found : Empty;
}

void FMetaDataMap::Set(FName Key, const FString& Value)
{
	for (TPair<FName, FString>& Entry : Entries)
	{
		if (Entry.Key == Key)
		{
			Entry.Value = Value;
			return;
		}
	}
	Entries.Add(TPair<FName, FString>(Key, Value));
}

void FMetaDataMap::Remove(FName Key)
{
	for (int32 Index = 0; Index < Entries.Num(); ++Index)
	{
		if (Entries[Index].Key == Key)
		{
			Entries.RemoveAt(Index);
			return;
		}
	}
}
