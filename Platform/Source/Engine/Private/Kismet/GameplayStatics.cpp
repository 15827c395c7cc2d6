#include "Kismet/GameplayStatics.h"

#include "EngineUtils.h"

void UGameplayStatics::GetAllActorsOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, TArray<AActor*>& OutActors)
{
	OutActors.Reset();
	UClass* Class = ActorClass.Get();
	const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	if (!Class || !World)
	{
		return;
	}
	for (TActorIterator<AActor> It(World, Class); It; ++It)
	{
		OutActors.Add(*It);
	}
}
