#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "Subsystems/Subsystem.h"
#include "Tickable.h"
#include "WorldSubsystem.generated.h"

class UWorld;

// A subsystem made for every world whose type it supports (game, editor and PIE by default).
UCLASS(Abstract)
class UWorldSubsystem : public USubsystem
{
	GENERATED_BODY()

public:
	UWorld* GetWorld() const override;
	UWorld& GetWorldRef() const;

	bool ShouldCreateSubsystem(UObject* Outer) const override;
	virtual void PostInitialize() {}
	virtual void OnWorldBeginPlay(UWorld& InWorld) {}

protected:
	virtual bool DoesSupportWorldType(EWorldType::Type WorldType) const;
};

// A world subsystem ticked once per frame with its world.
UCLASS(Abstract)
class UTickableWorldSubsystem : public UWorldSubsystem, public FTickableGameObject
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	void Tick(float DeltaTime) override {}
	TStatId GetStatId() const override { return TStatId(); }
	bool IsTickable() const override { return bInitialized; }
	ETickableTickType GetTickableTickType() const override;
	UWorld* GetTickableGameObjectWorld() const override { return GetWorld(); }
	bool IsInitialized() const { return bInitialized; }

private:
	bool bInitialized = false;
};
