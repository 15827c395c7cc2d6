/*
 * Supplies the base behaviour of objects: loading and destruction steps, serialization,
 * archetypes, renaming, function calls and config values. Most of it works through the object's
 * class, whose properties, functions and interfaces are looked up at run time. Object flags record
 * which life-cycle steps have been done, and the outer chain leads to the package and the world.
 * GetArchetype chooses the defaults that Serialize compares against.
 */
#include "UObject/Object.h"

#include "AssetRegistry/AssetData.h"
#include "Misc/ConfigCacheIni.h"
#include "ObjectRegistry.h"
#include "UObject/Class.h"
#include "UObject/GCObject.h"
#include "UObject/Package.h"
#include "UObject/PrimaryAssetId.h"
#include "UObject/ReflectionBuilders.h"
#include "UObject/Stack.h"
#include "UObject/UObjectHash.h"
#include "UObject/UnrealType.h"

DEFINE_LOG_CATEGORY_STATIC(LogObject, Log, All);

IMPLEMENT_INTRINSIC_CLASS(UObject, CLASS_None)

UObject::UObject() = default;

UObject::UObject(const FObjectInitializer& ObjectInitializer)
{
}

UObject::~UObject() = default;

void UObject::PostInitProperties()
{
}

void UObject::PostDuplicate(bool bDuplicateForPIE)
{
}

void UObject::PostDuplicate(const EDuplicateMode::Type DuplicateMode)
{
	PostDuplicate(DuplicateMode == EDuplicateMode::PIE);
}

void UObject::PostLoad()
{
}

void UObject::ConditionalPostLoad()
{
	if (HasAnyFlags(RF_NeedPostLoad))
	{
		// Cleared before the call, so that a nested ConditionalPostLoad does not run PostLoad
		// again.
		ClearFlags(RF_NeedPostLoad);
		PostLoad();
	}
}

void UObject::BeginDestroy()
{
	SetFlags(RF_BeginDestroyed);
}

void UObject::FinishDestroy()
{
	SetFlags(RF_FinishDestroyed);
}

// Relies on BeginDestroy setting RF_BeginDestroyed. An override that does not reach the base
// leaves the flag unset, and a second call would start destruction again.
void UObject::ConditionalBeginDestroy()
{
	if (!HasAnyFlags(RF_BeginDestroyed))
	{
		BeginDestroy();
	}
}

void UObject::Serialize(FArchive& Ar)
{
	UClass* Class = GetClass();
	UObject* Archetype = GetArchetype();
	// Defaults are passed only if the archive asks for deltas and a different object serves as
	// archetype. An archive that collects references gets none, so values equal to the defaults
	// are not left out and their references are seen.
	const bool bDelta = Archetype && Archetype != this && Ar.DoDelta() && !Ar.IsObjectReferenceCollector();
	Class->SerializeTaggedProperties(Ar, reinterpret_cast<uint8*>(this), bDelta ? Archetype->GetClass() : nullptr, bDelta ? reinterpret_cast<const uint8*>(Archetype) : nullptr);
}

void UObject::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
}

// Asks the outers one after another; without an override on the way that knows a world, the result
// is null.
UWorld* UObject::GetWorld() const
{
	if (UObject* Outer = GetOuter())
	{
		return Outer->GetWorld();
	}
	return nullptr;
}

// Only marks the package dirty. The result is false whether or not that happened.
bool UObject::Modify(bool bAlwaysMarkDirty)
{
	if (bAlwaysMarkDirty)
	{
		MarkPackageDirty();
	}
	return false;
}

bool UObject::MarkPackageDirty() const
{
	UPackage* Package = GetOutermost();
	if (Package && !Package->HasAnyFlags(RF_Transient))
	{
		Package->SetDirtyFlag(true);
		return true;
	}
	return false;
}

bool UObject::IsAsset() const
{
	// An asset sits directly in a package that is not transient; an object nested in another
	// object is not one, nor is a class default object.
	return !HasAnyFlags(EObjectFlags(RF_ClassDefaultObject | RF_Transient)) && GetOuter() && GetOuter()->IsA(UPackage::StaticClass()) && !GetOutermost()->HasAnyFlags(RF_Transient);
}

void UObject::GetAssetRegistryTags(TArray<FAssetRegistryTag>& OutTags) const
{
	// Properties marked AssetRegistrySearchable become tags.
	for (TFieldIterator<FProperty> It(GetClass()); It; ++It)
	{
		if (It->HasAnyPropertyFlags(CPF_AssetRegistrySearchable))
		{
			FString Value;
			It->ExportText_InContainer(0, Value, this, nullptr, nullptr, PPF_None);
			OutTags.Add(FAssetRegistryTag(It->GetFName(), Value, FAssetRegistryTag::TT_Alphabetical));
		}
	}
}

FPrimaryAssetId UObject::GetPrimaryAssetId() const
{
	return FPrimaryAssetId();
}

// A class default object takes its defaults from the super class's default object, and the root
// class has none. Other objects fall back to their own class's default object.
UObject* UObject::GetArchetype() const
{
	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		UClass* Super = GetClass()->GetSuperClass();
		return Super ? Super->GetDefaultObject() : nullptr;
	}
	// A default subobject's archetype is the same subobject of its outer's archetype.
	UObject* Outer = GetOuter();
	if (HasAnyFlags(RF_DefaultSubObject) && Outer && !Outer->IsA(UPackage::StaticClass()))
	{
		// Recurses through the outers. For a subobject "Mesh" of an actor, the actor's archetype
		// is found first and then searched for its own "Mesh", which may carry values the plain
		// class default lacks.
		if (UObject* OuterArchetype = Outer->GetArchetype())
		{
			if (UObject* Match = StaticFindObjectFast(GetClass(), OuterArchetype, GetFName()))
			{
				return Match;
			}
		}
	}
	return GetClass()->GetDefaultObject();
}

bool UObject::IsDefaultSubobject() const
{
	return HasAnyFlags(RF_DefaultSubObject);
}

// A null name asks for a unique one and a null outer keeps the present one. Returns false, with
// nothing changed, when another object holds the name.
bool UObject::Rename(const TCHAR* NewName, UObject* NewOuter)
{
	const FName Name = NewName ? FName(NewName) : MakeUniqueObjectName(NewOuter ? NewOuter : GetOuter(), GetClass());
	UObject* Outer = NewOuter ? NewOuter : GetOuter();
	if (UObject* Existing = StaticFindObjectFast(nullptr, Outer, Name))
	{
		// Finding the object itself is allowed, so renaming it to the name it already has
		// succeeds.
		if (Existing != this)
		{
			UE_LOG(LogObject, Warning, TEXT("cannot rename %s to %s: the name is taken"), *GetPathName(), *Name.ToString());
			return false;
		}
	}
	UE::CoreUObject::Private::RenameObjectInternal(this, Name, Outer);
	return true;
}

UFunction* UObject::FindFunction(FName InName) const
{
	return GetClass()->FindFunctionByName(InName);
}

UFunction* UObject::FindFunctionChecked(FName InName) const
{
	UFunction* Function = FindFunction(InName);
	checkf(Function, TEXT("failed to find function %s in %s"), *InName.ToString(), *GetFullName());
	return Function;
}

void UObject::ProcessEvent(UFunction* Function, void* Parms)
{
	if (!Function || !Function->GetNativeFunc())
	{
		return;
	}
	FFrame Stack(this, Function, Parms);
	// The return value is stored inside the parameter block at the function's offset. An offset of
	// 0xFFFF means there is none, and without Parms there is nowhere to put it.
	uint8* ReturnValue = (Function->ReturnValueOffset != 0xFFFF && Parms) ? static_cast<uint8*>(Parms) + Function->ReturnValueOffset : nullptr;
	Function->Invoke(this, Stack, ReturnValue);
}

UObject* UObject::CreateDefaultSubobject(FName SubobjectFName, UClass* ReturnType, UClass* ClassToCreateByDefault, bool bIsRequired, bool bIsTransient)
{
	FObjectInitializer* Current = FObjectInitializer::GetCurrent();
	// The initializer is current only during construction, and it must belong to this very object,
	// so a call made later or for another object stops here.
	checkf(Current && Current->GetObj() == this, TEXT("CreateDefaultSubobject can only be called from the object's constructor"));
	return Current->CreateDefaultSubobject(this, SubobjectFName, ReturnType, ClassToCreateByDefault, bIsRequired, bIsTransient);
}

void UObject::GetDefaultSubobjects(TArray<UObject*>& OutDefaultSubobjects) const
{
	OutDefaultSubobjects.Reset();
	ForEachObjectWithOuter(this, [&OutDefaultSubobjects](UObject* Object)
	{
		if (Object->IsDefaultSubobject())
		{
			// Filters on the flag, since ordinary objects can share the same outer. The array was
			// reset first, so earlier contents are lost.
			OutDefaultSubobjects.Add(Object);
		}
	}, false);
}

bool UObject::ImplementsInterface(const UClass* InterfaceClass) const
{
	return GetClass()->ImplementsInterface(InterfaceClass);
}

// Searches from the object's class towards the base, so the most derived implementation wins. An
// interface derived from the requested one also matches.
void* UObject::GetInterfaceAddress(UClass* InterfaceClass)
{
	for (UClass* Class = GetClass(); Class; Class = Class->GetSuperClass())
	{
		for (const FImplementedInterface& Interface : Class->Interfaces)
		{
			if (Interface.Class && Interface.Class->IsChildOf(InterfaceClass))
			{
				// The offset is counted in bytes from the start of the object, hence the cast
				// before adding.
				return reinterpret_cast<uint8*>(this) + Interface.PointerOffset;
			}
		}
	}
	return nullptr;
}

// Maps the known config names to the global file names; other names are returned as they are.
// SourceObject must not be null.
FString UObject::GetConfigFilename(const UObject* SourceObject)
{
	const FName ConfigName = SourceObject->GetClass()->ClassConfigName;
	if (ConfigName == FName(TEXT("Engine")))
	{
		return GEngineIni;
	}
	if (ConfigName == FName(TEXT("Game")))
	{
		return GGameIni;
	}
	if (ConfigName == FName(TEXT("GameUserSettings")))
	{
		return GGameUserSettingsIni;
	}
	if (ConfigName == FName(TEXT("Input")))
	{
		return GInputIni;
	}
	if (ConfigName == FName(TEXT("Editor")))
	{
		return GEditorIni;
	}
	return ConfigName.ToString();
}

FString UObject::GetDefaultConfigFilename() const
{
	return GetConfigFilename(this);
}

// Reads config properties from GConfig into this object. It does nothing for a class without
// CLASS_Config or before GConfig exists.
void UObject::LoadConfig(UClass* ConfigClass, const TCHAR* InFilename)
{
	UClass* Class = ConfigClass ? ConfigClass : GetClass();
	if (!Class->HasAnyClassFlags(CLASS_Config) || !GConfig)
	{
		return;
	}
	const FString Filename = InFilename ? FString(InFilename) : GetConfigFilename(this);
	// The section of each class in the chain, base first, so subclasses override.
	TArray<UClass*> Chain;
	for (UClass* Each = Class; Each && Each->HasAnyClassFlags(CLASS_Config); Each = Each->GetSuperClass())
	{
		// Inserting at the front turns the walk from derived to base into a base-first list. The
		// walk ends at the first class without CLASS_Config, even if one further up has it.
		Chain.Insert(Each, 0);
	}
	for (UClass* Each : Chain)
	{
		const FString Section = Each->GetPathName();
		for (FProperty* Property : Each->GetOwnProperties())
		{
			if (!Property->HasAnyPropertyFlags(CPF_Config))
			{
				continue;
			}
			FString Value;
			// A key that is missing leaves the property at its current value.
			if (!GConfig->GetString(*Section, *Property->GetName(), Value, Filename))
			{
				continue;
			}
			// A value that cannot be read is logged and the remaining properties are still loaded.
			if (!Property->ImportText_InContainer(*Value, this, this, PPF_ConsoleVariable))
			{
				UE_LOG(LogObject, Warning, TEXT("[%s] %s: cannot read value \"%s\""), *Section, *Property->GetName(), *Value);
			}
		}
	}
}

// Exports the config properties, inherited ones included, into the section named after the
// object's own class. The values go to GConfig; no flush to disk is requested here.
void UObject::SaveConfig(const TCHAR* InFilename)
{
	if (!GetClass()->HasAnyClassFlags(CLASS_Config) || !GConfig)
	{
		return;
	}
	const FString Filename = InFilename ? FString(InFilename) : GetConfigFilename(this);
	const FString Section = GetClass()->GetPathName();
	for (TFieldIterator<FProperty> It(GetClass()); It; ++It)
	{
		if (It->HasAnyPropertyFlags(CPF_Config))
		{
			FString Value;
			It->ExportText_InContainer(0, Value, this, nullptr, this, PPF_None);
			GConfig->SetString(*Section, *It->GetName(), *Value, Filename);
		}
	}
}
