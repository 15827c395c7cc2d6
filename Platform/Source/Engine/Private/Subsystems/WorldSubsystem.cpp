/*
 * Ties subsystems to a world, which is their outer object, and limits them to game, editor and PIE
 * worlds by default. The tickable variant tracks whether it is initialized and keeps its class
 * default object from ticking.
 */
#include "Subsystems/WorldSubsystem.h"

#include "Engine/World.h"
#include "Templates/Casts.h"

UWorld* UWorldSubsystem::GetWorld() const
{
	return Cast<UWorld>(GetOuter());
}

UWorld& UWorldSubsystem::GetWorldRef() const
{
	UWorld* World = GetWorld();
	check(World);
	return *World;
}

bool UWorldSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
	// Tests the Outer argument, not GetWorld(), because the collection asks the class default
	// object, whose own outer is not the world.
	const UWorld* World = Cast<UWorld>(Outer);
	return World && DoesSupportWorldType(World->WorldType);
}

bool UWorldSubsystem::DoesSupportWorldType(EWorldType::Type WorldType) const
{
	return WorldType == EWorldType::Game || WorldType == EWorldType::Editor || WorldType == EWorldType::PIE;
}

void UTickableWorldSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	bInitialized = true;
}

void UTickableWorldSubsystem::Deinitialize()
{
	bInitialized = false;
	Super::Deinitialize();
}

ETickableTickType UTickableWorldSubsystem::GetTickableTickType() const
{
	return HasAnyFlags(RF_ClassDefaultObject) ? ETickableTickType::Never : ETickableTickType::Conditional;
}
