/*
 * Creates one instance of each concrete class derived from BaseType that agrees to exist for
 * Outer, and holds them until Deinitialize. Initialize sends each class through
 * InitializeDependency, which a subsystem can also call from its own Initialize to bring another
 * up early. Both paths share the Subsystems array, so a class already created is returned, not
 * made twice.
 */
#include "Subsystems/Subsystem.h"

#include "UObject/Class.h"
#include "UObject/GCObject.h"
#include "UObject/UObjectHash.h"

FSubsystemCollectionBase::~FSubsystemCollectionBase() = default;

void FSubsystemCollectionBase::Initialize(UObject* InOuter)
{
	// A set Outer marks the collection as live; a repeated call does nothing until Deinitialize
	// clears it.
	if (Outer)
	{
		return;
	}
	Outer = InOuter;
	TArray<UClass*> Classes;
	GetDerivedClasses(BaseType, Classes, true);
	for (UClass* Class : Classes)
	{
		InitializeDependency(Class);
	}
}

USubsystem* FSubsystemCollectionBase::InitializeDependency(UClass* SubsystemClass)
{
	if (!Outer || !SubsystemClass || !SubsystemClass->IsChildOf(BaseType) || SubsystemClass->HasAnyClassFlags(CLASS_Abstract))
	{
		return nullptr;
	}
	if (USubsystem* Existing = GetSubsystemInternal(SubsystemClass))
	{
		return Existing;
	}
	// The class default object answers, so a refusal costs no instance.
	const USubsystem* Default = static_cast<const USubsystem*>(SubsystemClass->GetDefaultObject());
	if (!Default || !Default->ShouldCreateSubsystem(Outer))
	{
		return nullptr;
	}
	USubsystem* Subsystem = static_cast<USubsystem*>(NewObject<UObject>(Outer, SubsystemClass));
	if (!Subsystem)
	{
		return nullptr;
	}
	// Added before its Initialize runs, so a circular request finds this instance instead of
	// recursing.
	Subsystems.Add(Subsystem);
	Subsystem->Initialize(*this);
	return Subsystem;
}

void FSubsystemCollectionBase::Deinitialize()
{
	// Reverse order of creation, so dependencies outlive what depends on them.
	for (int32 Index = Subsystems.Num() - 1; Index >= 0; --Index)
	{
		Subsystems[Index]->Deinitialize();
		Subsystems[Index]->MarkAsGarbage();
	}
	Subsystems.Empty();
	Outer = nullptr;
}

USubsystem* FSubsystemCollectionBase::GetSubsystemInternal(UClass* SubsystemClass) const
{
	for (USubsystem* Subsystem : Subsystems)
	{
		if (Subsystem->GetClass()->IsChildOf(SubsystemClass))
		{
			return Subsystem;
		}
	}
	return nullptr;
}

void FSubsystemCollectionBase::AddReferencedObjects(FReferenceCollector& Collector)
{
	for (USubsystem*& Subsystem : Subsystems)
	{
		Collector.AddReferencedObject(Subsystem);
	}
	// The collector takes each pointer by reference and may null it; lookups dereference entries
	// unchecked, so nulls must go.
	Subsystems.RemoveAll([](USubsystem* Subsystem) { return Subsystem == nullptr; });
}
