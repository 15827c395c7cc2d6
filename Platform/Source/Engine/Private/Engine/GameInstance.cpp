/*
 * Links a game instance and its world both ways; null clears this side only.
 */
#include "Engine/GameInstance.h"

#include "Engine/World.h"

void UGameInstance::SetCurrentWorld(UWorld* World)
{
	CurrentWorld = World;
	if (World)
	{
		World->SetGameInstance(this);
	}
}
