#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Subsystem.generated.h"

class FSubsystemCollectionBase;

// An object made for each owner (engine or world) of its kind, for every non-abstract subclass.
UCLASS(Abstract)
class USubsystem : public UObject
{
	GENERATED_BODY()

public:
	virtual bool ShouldCreateSubsystem(UObject* Outer) const { return true; }
	virtual void Initialize(FSubsystemCollectionBase& Collection) {}
	virtual void Deinitialize() {}
};

// The subsystems of one owner.
class FSubsystemCollectionBase
{
public:
	explicit FSubsystemCollectionBase(UClass* InBaseType) : BaseType(InBaseType) {}
	~FSubsystemCollectionBase();
	FSubsystemCollectionBase(const FSubsystemCollectionBase&) = delete;
	FSubsystemCollectionBase& operator=(const FSubsystemCollectionBase&) = delete;

	// Makes and initializes every subsystem of the base type that wants Outer.
	void Initialize(UObject* Outer);
	void Deinitialize();
	bool IsInitialized() const { return Outer != nullptr; }

	// Makes sure SubsystemClass exists (so an Initialize can depend on another subsystem).
	USubsystem* InitializeDependency(UClass* SubsystemClass);
	template<typename T>
	T* InitializeDependency()
	{
		return static_cast<T*>(InitializeDependency(T::StaticClass()));
	}

	USubsystem* GetSubsystemInternal(UClass* SubsystemClass) const;
	const TArray<USubsystem*>& GetSubsystems() const { return Subsystems; }
	void AddReferencedObjects(FReferenceCollector& Collector);

private:
	UClass* BaseType;
	UObject* Outer = nullptr;
	TArray<USubsystem*> Subsystems;
};

template<typename T>
class FSubsystemCollection : public FSubsystemCollectionBase
{
public:
	FSubsystemCollection() : FSubsystemCollectionBase(T::StaticClass()) {}

	template<typename TSubsystem>
	TSubsystem* GetSubsystem() const
	{
		return static_cast<TSubsystem*>(GetSubsystemInternal(TSubsystem::StaticClass()));
	}
};
