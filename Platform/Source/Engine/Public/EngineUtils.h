#pragma once

#include "CoreMinimal.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"

// Walks the actors of class T (and subclasses) of a world, skipping those being destroyed:
//
// 	for (TActorIterator<AActor> It(World); It; ++It) { AActor* Actor = *It; ... }
//
// The iterator walks a snapshot taken when it is made, so actors spawned or destroyed meanwhile
// do not disturb it (a destroyed one is still skipped).
template<typename T>
class TActorIterator
{
public:
	explicit TActorIterator(const UWorld* World, UClass* Class = T::StaticClass())
	{
		if (World)
		{
			for (AActor* Actor : World->GetActors())
			{
				if (Actor && Actor->IsA(Class))
				{
					Snapshot.Add(Actor);
				}
			}
		}
		SkipDestroyed();
	}

	explicit operator bool() const { return Index < Snapshot.Num(); }
	T* operator*() const { return static_cast<T*>(Snapshot[Index]); }
	T* operator->() const { return **this; }
	TActorIterator& operator++()
	{
		++Index;
		SkipDestroyed();
		return *this;
	}

private:
	void SkipDestroyed()
	{
		while (Index < Snapshot.Num() && (Snapshot[Index]->IsActorBeingDestroyed() || Snapshot[Index]->IsGarbage()))
		{
			++Index;
		}
	}

	TArray<AActor*> Snapshot;
	int32 Index = 0;
};
