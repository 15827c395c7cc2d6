#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

// Creating, finding and loading objects; garbage collection entry points.

class UObjectBase;
class UObject;
class FReferenceCollector;
struct FStaticConstructObjectParameters;
UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params);

// Carries what an object is being constructed as (class, outer, name, flags) into its
// constructor, and the default subobjects the constructor creates.
class FObjectInitializer
{
public:
	FObjectInitializer();
	FObjectInitializer(UObject* InObj, UClass* InClass, UObject* InOuter, FName InName, EObjectFlags InFlags, UObject* InTemplate);
	~FObjectInitializer();
	FObjectInitializer(const FObjectInitializer&) = delete;
	FObjectInitializer& operator=(const FObjectInitializer&) = delete;

	UObject* GetObj() const { return Obj; }
	UClass* GetClass() const { return Class; }
	UObject* GetArchetype() const { return Template; }

	template<typename TReturnType>
	TReturnType* CreateDefaultSubobject(UObject* Outer, FName SubobjectName, bool bTransient = false) const
	{
		return static_cast<TReturnType*>(CreateDefaultSubobject(Outer, SubobjectName, TReturnType::StaticClass(), TReturnType::StaticClass(), true, bTransient));
	}
	UObject* CreateDefaultSubobject(UObject* Outer, FName SubobjectFName, UClass* ReturnType, UClass* ClassToCreateByDefault, bool bIsRequired, bool bIsTransient) const;

	// A subclass's constructor asks, before its parent's constructor runs, that the parent's
	// subobject of that name be made of a derived class. Ignored when the class does not derive
	// from the type the parent asks for.
	template<typename T>
	const FObjectInitializer& SetDefaultSubobjectClass(FName SubobjectName) const
	{
		return SetDefaultSubobjectClass(SubobjectName, T::StaticClass());
	}
	const FObjectInitializer& SetDefaultSubobjectClass(FName SubobjectName, UClass* Class) const;

	// The initializer of the object whose constructor is running on this thread.
	static FObjectInitializer& Get();
	static FObjectInitializer* GetCurrent();

private:
	friend class UObjectBase;
	friend UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params);

	UObject* Obj = nullptr;
	UClass* Class = nullptr;
	UObject* Outer = nullptr;
	FName Name;
	EObjectFlags Flags = RF_NoFlags;
	UObject* Template = nullptr;
	FObjectInitializer* Previous = nullptr;
	bool bPushed = false;
	// Set from constructors that only see a const initializer, as the engine's form has it.
	mutable TArray<TPair<FName, UClass*>> SubobjectClassOverrides;
};

struct FStaticConstructObjectParameters
{
	UClass* Class = nullptr;
	UObject* Outer = nullptr;
	FName Name;
	EObjectFlags SetFlags = RF_NoFlags;
	UObject* Template = nullptr;

	explicit FStaticConstructObjectParameters(UClass* InClass)
		: Class(InClass)
	{
	}
};

UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params);

// An unused name for a new object of Class in Parent: BaseName (the class name when none)
// with the next free number.
FName MakeUniqueObjectName(UObject* Parent, const UClass* Class, FName BaseName = NAME_None);

UPackage* GetTransientPackage();
UPackage* CreatePackage(const TCHAR* PackageName);
UPackage* FindPackage(UObject* InOuter, const TCHAR* PackageName);

// Finds a loaded object. Name is a path ("/Script/Pkg.Name", "/Game/Map.Map:Sub") or, with an
// outer, a name below it.
UObject* StaticFindObject(UClass* Class, UObject* InOuter, const TCHAR* Name, bool bExactClass = false);
UObject* StaticFindObjectFast(UClass* Class, UObject* InOuter, FName InName, bool bExactClass = false);
// The first loaded object of that short name and class, anywhere.
UObject* StaticFindFirstObject(UClass* Class, const TCHAR* Name);
// Finds, else loads the object's package from disk; null (with a log line) when missing.
UObject* StaticLoadObject(UClass* Class, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename = nullptr, uint32 LoadFlags = 0);
UClass* StaticLoadClass(UClass* BaseClass, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename = nullptr, uint32 LoadFlags = 0);

enum ELoadFlags : uint32
{
	LOAD_None = 0,
	LOAD_NoWarn = 1 << 4,
	LOAD_Quiet = 1 << 13,
};

UPackage* LoadPackage(UPackage* InOuter, const TCHAR* InLongPackageName, uint32 LoadFlags);

// Makes sure every compiled-in type is registered and every class has its default object.
// The launcher calls it after start-up; entry points above register lazily on their own.
void ProcessNewlyLoadedUObjects();

// Marks from the roots and frees what is unreachable; KeepFlags keeps objects with any of them.
void CollectGarbage(EObjectFlags KeepFlags = GARBAGE_COLLECTION_KEEPFLAGS, bool bPerformFullPurge = true);
bool IsGarbageCollecting();
// Number of objects the last collection freed.
int32 GetNumObjectsFreedByLastCollection();

// Blocks garbage collection while alive (collections wait until the guard goes).
class FGCScopeGuard
{
public:
	FGCScopeGuard();
	~FGCScopeGuard();
	FGCScopeGuard(const FGCScopeGuard&) = delete;
	FGCScopeGuard& operator=(const FGCScopeGuard&) = delete;
};

template<typename T>
T* NewObject(UObject* Outer, UClass* Class, FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags, UObject* Template = nullptr)
{
	FStaticConstructObjectParameters Params(Class);
	Params.Outer = Outer;
	Params.Name = Name;
	Params.SetFlags = Flags;
	Params.Template = Template;
	return static_cast<T*>(StaticConstructObject_Internal(Params));
}

template<typename T>
T* NewObject(UObject* Outer = (UObject*)GetTransientPackage())
{
	return NewObject<T>(Outer, T::StaticClass());
}

template<typename T>
T* NewObject(UObject* Outer, FName Name, EObjectFlags Flags = RF_NoFlags, UObject* Template = nullptr)
{
	return NewObject<T>(Outer, T::StaticClass(), Name, Flags, Template);
}

template<typename T>
T* FindObject(UObject* Outer, const TCHAR* Name, bool bExactClass = false)
{
	return static_cast<T*>(StaticFindObject(T::StaticClass(), Outer, Name, bExactClass));
}

template<typename T>
T* FindObject(const TCHAR* Path)
{
	return static_cast<T*>(StaticFindObject(T::StaticClass(), nullptr, Path));
}

template<typename T>
T* FindObjectFast(UObject* Outer, FName Name, bool bExactClass = false)
{
	return static_cast<T*>(StaticFindObjectFast(T::StaticClass(), Outer, Name, bExactClass));
}

template<typename T>
T* FindFirstObject(const TCHAR* Name)
{
	return static_cast<T*>(StaticFindFirstObject(T::StaticClass(), Name));
}

template<typename T>
T* LoadObject(UObject* Outer, const TCHAR* Name, const TCHAR* Filename = nullptr, uint32 LoadFlags = LOAD_None)
{
	return static_cast<T*>(StaticLoadObject(T::StaticClass(), Outer, Name, Filename, LoadFlags));
}

template<typename T>
UClass* LoadClass(UObject* Outer, const TCHAR* Name, const TCHAR* Filename = nullptr, uint32 LoadFlags = LOAD_None)
{
	return StaticLoadClass(T::StaticClass(), Outer, Name, Filename, LoadFlags);
}

template<typename T>
const T* GetDefault();

template<typename T>
T* GetMutableDefault();

UObject* GetTransientOuterForRename(UClass* ForClass);

// Named engine structures looked up by name in "/Script/CoreUObject" ("Vector", "LinearColor").
UScriptStruct* FindCoreUObjectStruct(const TCHAR* StructName);
