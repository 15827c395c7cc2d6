#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/UObjectArray.h"

// The fields every object carries: flags, its slot in the object array, class, name and outer.
// Set before the constructor of any derived class runs, from the initializer of the object
// being constructed.
class UObjectBase
{
	friend class FObjectInitializer;
	friend class FUObjectArray;
	friend struct FReflectionBuilderAccess;

public:
	virtual ~UObjectBase();

	UClass* GetClass() const { return ClassPrivate; }
	UObject* GetOuter() const { return OuterPrivate; }
	FName GetFName() const { return NamePrivate; }
	uint32 GetUniqueID() const { return uint32(InternalIndex); }
	int32 GetInternalIndex() const { return InternalIndex; }

	EObjectFlags GetFlags() const { return ObjectFlags; }
	void SetFlags(EObjectFlags NewFlags) { ObjectFlags = EObjectFlags(ObjectFlags | NewFlags); }
	void ClearFlags(EObjectFlags FlagsToClear) { ObjectFlags = EObjectFlags(ObjectFlags & ~FlagsToClear); }
	bool HasAnyFlags(EObjectFlags FlagsToCheck) const { return (ObjectFlags & FlagsToCheck) != 0; }
	bool HasAllFlags(EObjectFlags FlagsToCheck) const { return (ObjectFlags & FlagsToCheck) == FlagsToCheck; }

	EInternalObjectFlags GetInternalFlags() const;
	void SetInternalFlags(EInternalObjectFlags FlagsToSet) const;
	void ClearInternalFlags(EInternalObjectFlags FlagsToClear) const;
	bool HasAnyInternalFlags(EInternalObjectFlags FlagsToCheck) const
	{
		const FUObjectItem* Item = GUObjectArray.IndexToObject(InternalIndex);
		return Item && Item->HasAnyFlags(FlagsToCheck);
	}

	bool IsValidLowLevel() const;
	bool IsValidLowLevelFast() const { return IsValidLowLevel(); }

protected:
	// Takes class, outer, name and flags from the FObjectInitializer of the running NewObject.
	UObjectBase();

	void SetClassInternal(UClass* InClass) { ClassPrivate = InClass; }
	void SetOuterInternal(UObject* InOuter) { OuterPrivate = InOuter; }
	void SetNameInternal(FName InName) { NamePrivate = InName; }

private:
	EObjectFlags ObjectFlags = RF_NoFlags;
	int32 InternalIndex = INDEX_NONE;
	UClass* ClassPrivate = nullptr;
	FName NamePrivate;
	UObject* OuterPrivate = nullptr;
};

// Queries on an object and its outer chain.
class UObjectBaseUtility : public UObjectBase
{
public:
	FString GetName() const { return GetFName().ToString(); }
	void GetName(FString& OutName) const { OutName = GetName(); }

	// "/Game/Package.Asset:SubObject"; StopOuter ends the walk (exclusive).
	FString GetPathName(const UObject* StopOuter = nullptr) const;
	void GetPathName(const UObject* StopOuter, FString& OutPath) const;
	// Appends the path without a temporary string per outer.
	void GetPathName(const UObject* StopOuter, FStringBuilderBase& ResultString) const;
	// "ClassName /Game/Package.Asset"
	FString GetFullName(const UObject* StopOuter = nullptr) const;

	UPackage* GetOutermost() const;
	UPackage* GetPackage() const { return GetOutermost(); }
	// The top object below the package ("Asset" of "/Game/Package.Asset:Sub").
	UObject* GetOutermostObject() const;

	bool IsA(const UClass* SomeBase) const;
	template<typename T>
	bool IsA() const
	{
		return IsA(T::StaticClass());
	}

	template<typename T>
	T* GetTypedOuter() const
	{
		return static_cast<T*>(GetTypedOuter(T::StaticClass()));
	}
	UObject* GetTypedOuter(UClass* Target) const;
	bool IsIn(const UObject* SomeOuter) const;
	bool IsInPackage(const UPackage* SomePackage) const;

	bool IsTemplate(EObjectFlags TemplateTypes = EObjectFlags(RF_ArchetypeObject | RF_ClassDefaultObject)) const;

	void MarkAsGarbage();
	void ClearGarbage();
	bool IsGarbage() const { return HasAnyInternalFlags(EInternalObjectFlags::Garbage); }
	bool IsUnreachable() const { return HasAnyInternalFlags(EInternalObjectFlags::Unreachable); }
	void AddToRoot();
	void RemoveFromRoot();
	bool IsRooted() const { return HasAnyInternalFlags(EInternalObjectFlags::RootSet); }

	bool IsNative() const { return HasAnyInternalFlags(EInternalObjectFlags::Native); }
	bool IsPendingKill() const { return IsGarbage(); }
	bool IsPendingKillOrUnreachable() const { return HasAnyInternalFlags(EInternalObjectFlags::Garbage | EInternalObjectFlags::Unreachable); }
};

// An object pointer that is set, not garbage and not unreachable.
bool IsValid(const UObjectBaseUtility* Test);
