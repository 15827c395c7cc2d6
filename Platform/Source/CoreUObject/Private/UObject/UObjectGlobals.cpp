/*
 * Creates, names, finds and loads objects. Creation goes through StaticConstructObject_Internal,
 * which settles class, outer and name, allocates the memory and runs the class constructor while
 * an FObjectInitializer is the thread's current one; UObjectBase's constructor reads its identity
 * from there. Default subobjects come back in through NewObject, which nests one initializer
 * inside another. The find functions search memory only, while StaticLoadObject searches memory,
 * loads the package on a miss and searches again.
 */
#include "UObject/UObjectGlobals.h"

#include "Misc/PackageName.h"
#include "ObjectRegistry.h"
#include "UObject/Class.h"
#include "UObject/CoreRedirects.h"
#include "UObject/Package.h"
#include "UObject/UObjectIterator.h"
#include "UObject/UnrealType.h"

#include <atomic>
#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogUObjectGlobals, Log, All);

using namespace UE::CoreUObject::Private;

namespace
{
	thread_local FObjectInitializer* GCurrentInitializer = nullptr;
}

FObjectInitializer::FObjectInitializer() = default;

FObjectInitializer::FObjectInitializer(UObject* InObj, UClass* InClass, UObject* InOuter, FName InName, EObjectFlags InFlags, UObject* InTemplate)
	: Obj(InObj)
	, Class(InClass)
	, Outer(InOuter)
	, Name(InName)
	, Flags(InFlags)
	, Template(InTemplate)
{
	// Initializers form a per-thread stack linked by Previous, so a subobject made inside a
	// constructor gets its own, and the outer one is current again afterwards. They must therefore
	// be destroyed in reverse order of creation.
	Previous = GCurrentInitializer;
	GCurrentInitializer = this;
	bPushed = true;
}

FObjectInitializer::~FObjectInitializer()
{
	if (bPushed)
	{
		GCurrentInitializer = Previous;
	}
}

FObjectInitializer& FObjectInitializer::Get()
{
	checkf(GCurrentInitializer, TEXT("FObjectInitializer::Get() called outside an object constructor"));
	return *GCurrentInitializer;
}

FObjectInitializer* FObjectInitializer::GetCurrent()
{
	return GCurrentInitializer;
}

const FObjectInitializer& FObjectInitializer::SetDefaultSubobjectClass(FName SubobjectName, UClass* InClass) const
{
	SubobjectClassOverrides.Add(TPair<FName, UClass*>(SubobjectName, InClass));
	return *this;
}

UObject* FObjectInitializer::CreateDefaultSubobject(UObject* InOuter, FName SubobjectFName, UClass* ReturnType, UClass* ClassToCreateByDefault, bool bIsRequired, bool bIsTransient) const
{
	UClass* ClassToCreate = ClassToCreateByDefault ? ClassToCreateByDefault : ReturnType;
	// The whole list is searched, so with several valid overrides for one name the last in the
	// list wins. An override that does not derive from ReturnType leaves the choice made so far in
	// place.
	for (const TPair<FName, UClass*>& Override : SubobjectClassOverrides)
	{
		if (Override.Key == SubobjectFName)
		{
			if (Override.Value && ReturnType && Override.Value->IsChildOf(ReturnType))
			{
				ClassToCreate = Override.Value;
			}
			else
			{
				UE_LOG(LogUObjectGlobals, Error, TEXT("subobject %s: class override does not derive from %s; the default class is used"), *SubobjectFName.ToString(), ReturnType ? *ReturnType->GetName() : TEXT("null"));
			}
		}
	}
	if (!ClassToCreate || ClassToCreate->HasAnyClassFlags(CLASS_Abstract))
	{
		UE_LOG(LogUObjectGlobals, Error, TEXT("cannot create default subobject %s: class is missing or abstract"), *SubobjectFName.ToString());
		return nullptr;
	}
	// Subobjects of templates are templates themselves.
	EObjectFlags SubobjectFlags = EObjectFlags(RF_DefaultSubObject | (Flags & (RF_Public | RF_Transient | RF_ArchetypeObject | RF_Transactional)));
	if (Flags & RF_ClassDefaultObject)
	{
		SubobjectFlags = EObjectFlags(SubobjectFlags | RF_ArchetypeObject);
	}
	if (bIsTransient)
	{
		SubobjectFlags = EObjectFlags(SubobjectFlags | RF_Transient);
	}
	return NewObject<UObject>(InOuter, ClassToCreate, SubobjectFName, SubobjectFlags);
}

UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params)
{
	EnsureObjectSystem();
	UClass* Class = Params.Class;
	if (!Class)
	{
		UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject called without a class"));
		return nullptr;
	}
	const bool bIsDefaultObject = (Params.SetFlags & RF_ClassDefaultObject) != 0;
	// Only a class default object may be made from an abstract class, and even that needs a
	// ClassConstructor.
	if (!Class->ClassConstructor || (Class->HasAnyClassFlags(CLASS_Abstract) && !bIsDefaultObject))
	{
		UE_LOG(LogUObjectGlobals, Error, TEXT("cannot create an object of abstract class %s"), *Class->GetName());
		return nullptr;
	}
	UObject* Outer = Params.Outer;
	const bool bIsPackage = Class->IsChildOf(UPackage::StaticClass());
	// Packages are exempt because the transient package is itself made here; asking
	// GetTransientPackage() for its outer would re-enter the initialization of its own static.
	if (!Outer && !bIsPackage)
	{
		Outer = GetTransientPackage();
	}
	FName Name = Params.Name;
	if (Name.IsNone())
	{
		Name = MakeUniqueObjectName(Outer, Class);
	}
	// The lookup ignores the class, so a name is taken for all classes under one outer. A
	// non-garbage object of exactly this class is returned untouched: SetFlags and Template are
	// not applied to it. Any other match, garbage included, makes the call fail.
	if (UObject* Existing = StaticFindObjectFast(nullptr, Outer, Name))
	{
		if (Existing->GetClass() == Class && !Existing->IsGarbage())
		{
			UE_LOG(LogUObjectGlobals, Warning, TEXT("NewObject: %s already exists; returning it"), *Existing->GetPathName());
			return Existing;
		}
		UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject: cannot make %s of class %s, an object of class %s has that name"), *Name.ToString(), *Class->GetName(), *Existing->GetClass()->GetName());
		return nullptr;
	}
	const int32 Size = Class->GetPropertiesSize();
	const int32 Alignment = FMath::Max(Class->GetMinAlignment(), int32(alignof(UObject)));
	void* Memory = FMemory::Malloc(SIZE_T(Size), uint32(Alignment));
	std::memset(Memory, 0, SIZE_T(Size));
	UObject* Object = static_cast<UObject*>(Memory);
	{
		// This scope ends before PostInitProperties(), so code there can no longer reach this
		// initializer through FObjectInitializer::Get().
		FObjectInitializer Initializer(Object, Class, Outer, Name, Params.SetFlags, Params.Template);
		Class->ClassConstructor(Initializer);
		if (Params.Template && Params.Template->GetClass()->IsChildOf(Class) == false && !Class->IsChildOf(Params.Template->GetClass()))
		{
			UE_LOG(LogUObjectGlobals, Warning, TEXT("NewObject: template %s is not of class %s; ignored"), *Params.Template->GetPathName(), *Class->GetName());
		}
		else if (Params.Template)
		{
			for (TFieldIterator<FProperty> It(Class); It; ++It)
			{
				// With a template of a parent class, properties that only Class adds are skipped,
				// as the template has no storage for them, and they keep what the constructor set.
				// The others overwrite the constructor's values.
				if (Params.Template->GetClass()->IsChildOf(It->GetOwnerClass()))
				{
					It->CopyCompleteValue_InContainer(Object, Params.Template);
				}
			}
		}
	}
	Object->PostInitProperties();
	return Object;
}

FName MakeUniqueObjectName(UObject* Parent, const UClass* Class, FName BaseName)
{
	const FName Base = BaseName.IsNone() ? (Class ? Class->GetFName() : FName(TEXT("Object"))) : BaseName;
	UClass* MutableClass = const_cast<UClass*>(Class);
	for (;;)
	{
		// Threads making objects of one class at once must never draw the same number.
		const int32 Number = MutableClass ? std::atomic_ref<int32>(MutableClass->ClassUnique).fetch_add(1) + 1 : 1;
		// With ClassUnique at 4 the first candidate gets 5, and if that name is taken under Parent
		// the next gets 6. Numbers are not given back, so gaps are normal.
		const FName Candidate(Base, Number);
		if (!StaticFindObjectFast(nullptr, Parent, Candidate))
		{
			return Candidate;
		}
	}
}

UPackage* CreatePackage(const TCHAR* PackageName)
{
	EnsureObjectSystem();
	FString Name = PackageName ? FString(PackageName) : FString();
	if (Name.IsEmpty())
	{
		return static_cast<UPackage*>(NewObject<UObject>(nullptr, UPackage::StaticClass(), MakeUniqueObjectName(nullptr, UPackage::StaticClass(), FName(TEXT("/Temp/Untitled")))));
	}
	if (UPackage* Existing = FindPackage(nullptr, *Name))
	{
		return Existing;
	}
	return static_cast<UPackage*>(NewObject<UObject>(nullptr, UPackage::StaticClass(), FName(*Name), RF_Public));
}

UPackage* FindPackage(UObject* InOuter, const TCHAR* PackageName)
{
	EnsureObjectSystem();
	return static_cast<UPackage*>(FObjectRegistry::Get().Find(InOuter, FName(PackageName), UPackage::StaticClass(), false));
}

UPackage* GetTransientPackage()
{
	static UPackage* Transient = []()
	{
		UPackage* Package = CreatePackage(TEXT("/Engine/Transient"));
		Package->SetFlags(RF_Transient);
		Package->AddToRoot();
		return Package;
	}();
	return Transient;
}

UObject* GetTransientOuterForRename(UClass* ForClass)
{
	return GetTransientPackage();
}

UObject* StaticFindObjectFast(UClass* Class, UObject* InOuter, FName InName, bool bExactClass)
{
	EnsureObjectSystem();
	return FObjectRegistry::Get().Find(InOuter, InName, Class, bExactClass);
}

UObject* StaticFindObject(UClass* Class, UObject* InOuter, const TCHAR* Name, bool bExactClass)
{
	EnsureObjectSystem();
	if (!Name || !*Name)
	{
		return nullptr;
	}
	const FString Text(Name);
	if (InOuter)
	{
		if (Text.Contains(TEXT(".")) || Text.Contains(TEXT(":")))
		{
			// With /Game/Map.Map as outer, "Level.Actor" is looked up as
			// /Game/Map.Map.Level.Actor, while a plain name needs just one registry lookup.
			// Redirects are tried only without an outer.
			return ResolvePath(InOuter->GetPathName() + TEXT(".") + Text, Class, bExactClass);
		}
		return StaticFindObjectFast(Class, InOuter, FName(Name), bExactClass);
	}
	if (UObject* Found = ResolvePath(Text, Class, bExactClass))
	{
		return Found;
	}
	// Renamed types are found under their new names.
	const FCoreRedirectObjectName OldName(Text);
	const FCoreRedirectObjectName NewName = FCoreRedirects::GetRedirectedName(ECoreRedirectFlags::Type_AllMask, OldName);
	// Equal names mean no redirect applies, and another lookup would repeat the one that just
	// failed.
	if (!(NewName == OldName))
	{
		return ResolvePath(NewName.ToString(), Class, bExactClass);
	}
	return nullptr;
}

UObject* StaticFindFirstObject(UClass* Class, const TCHAR* Name)
{
	EnsureObjectSystem();
	const FString Text(Name);
	if (Text.StartsWith(TEXT("/")))
	{
		return StaticFindObject(Class, nullptr, Name);
	}
	UObject* Result = nullptr;
	FObjectRegistry::Get().ForEachWithName(FName(Name), [&Result, Class](UObject* Object)
	{
		// The walk cannot be cut short from here, so !Result keeps the first match. Which one
		// comes first depends on the registry's order.
		if (!Result && (!Class || Object->IsA(Class)) && !Object->IsGarbage())
		{
			Result = Object;
		}
	});
	return Result;
}

UObject* StaticLoadObject(UClass* Class, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename, uint32 LoadFlags)
{
	if (UObject* Found = StaticFindObject(Class, InOuter, Name))
	{
		return Found;
	}
	FString Path = InOuter ? InOuter->GetPathName() + TEXT(".") + Name : FString(Name);
	const FString PackageName = FPackageName::ObjectPathToPackageName(Path);
	// Script packages hold native types and have no file to load, so a miss in memory is final for
	// them.
	if (!FPackageName::IsScriptPackage(PackageName) && !PackageName.IsEmpty())
	{
		if (LoadPackage(nullptr, *PackageName, LoadFlags))
		{
			// Path already includes InOuter, so the outer passed here is null. A loaded package
			// need not hold the object, hence the second search.
			if (UObject* Loaded = StaticFindObject(Class, nullptr, *Path))
			{
				return Loaded;
			}
		}
	}
	if (!(LoadFlags & (LOAD_NoWarn | LOAD_Quiet)))
	{
		UE_LOG(LogUObjectGlobals, Warning, TEXT("failed to load %s: no such object"), *Path);
	}
	return nullptr;
}

UClass* StaticLoadClass(UClass* BaseClass, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename, uint32 LoadFlags)
{
	UClass* Class = static_cast<UClass*>(StaticLoadObject(UClass::StaticClass(), InOuter, Name, Filename, LoadFlags));
	// The check comes after loading, so a rejected class has been loaded all the same though the
	// caller gets null.
	if (Class && BaseClass && !Class->IsChildOf(BaseClass))
	{
		UE_LOG(LogUObjectGlobals, Warning, TEXT("%s is not a child class of %s"), *Class->GetPathName(), *BaseClass->GetName());
		return nullptr;
	}
	return Class;
}

void ProcessNewlyLoadedUObjects()
{
	EnsureObjectSystem();
	TArray<UClass*> Classes;
	// Classes are gathered first because GetDefaultObject() can create objects, and the iterator
	// reads the live object array.
	for (TObjectIterator<UClass> It(RF_NoFlags); It; ++It)
	{
		Classes.Add(*It);
	}
	for (UClass* Class : Classes)
	{
		if (Class->ClassConstructor)
		{
			Class->GetDefaultObject();
		}
	}
}

UScriptStruct* FindCoreUObjectStruct(const TCHAR* StructName)
{
	// Looked up once, on the first call, and a null result is kept too, so the package must exist
	// by then.
	static UPackage* CoreUObjectPackage = FindPackage(nullptr, TEXT("/Script/CoreUObject"));
	return static_cast<UScriptStruct*>(StaticFindObjectFast(UScriptStruct::StaticClass(), CoreUObjectPackage, FName(StructName)));
}
