#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "PCGSubsystem.generated.h"

class UPCGComponent;

UENUM()
enum class EPCGChangeType : uint8
{
	None = 0,
};

// The procedural scheduler of a world: it advances every running generation each tick, and
// regenerates, on the next tick and once however often asked, each component a refresh names.
UCLASS()
class PCG_API UPCGSubsystem : public UTickableWorldSubsystem
{
	GENERATED_BODY()

public:
	static UPCGSubsystem* GetInstance(UWorld* World);

	void RefreshRuntimeGenComponent(UPCGComponent* Component, EPCGChangeType ChangeType = EPCGChangeType::None);
	void RegisterGeneration(UPCGComponent* Component);

	void Tick(float DeltaTime) override;

	// Every refresh asked for, duplicates included.
	int32 NumRefreshRequests = 0;

	// Makes a component, such as one of a spawned actor, known to the scheduler (once).
	void RegisterOrUpdatePCGComponent(UPCGComponent* Component);
	TArray<TWeakObjectPtr<UPCGComponent>> RegisteredComponents;

private:
	TArray<TWeakObjectPtr<UPCGComponent>> PendingRefreshes;
	TArray<TWeakObjectPtr<UPCGComponent>> Generating;
};
