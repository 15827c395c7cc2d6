#pragma once

#include "CoreMinimal.h"

class UWorld;

using FNiagaraSystemInstanceID = uint64;

// One running particle system: the world it runs in and its identifier, unique in the process.
// Game thread.
class FNiagaraSystemInstance
{
public:
	FNiagaraSystemInstance(UWorld* InWorld, const FNiagaraSystemInstanceID InId)
		: World(InWorld)
		, Id(InId)
	{
	}

	UWorld* GetWorld() const
	{
		return World;
	}
	FNiagaraSystemInstanceID GetId() const
	{
		return Id;
	}

private:
	UWorld* World;
	FNiagaraSystemInstanceID Id;
};
