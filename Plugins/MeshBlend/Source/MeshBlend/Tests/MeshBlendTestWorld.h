/*
 * Gives tests a running game world that they fill with meshed actors and then read blend values
 * back from. SetUp makes the material before the mesh, because MakeMesh puts the current Material
 * into each mesh. Rooted objects survive garbage collection while a test runs, and TearDown takes
 * the material and meshes off the root before it collects. GEngine is made once, if absent, and
 * stays for later tests.
 */
#pragma once

#include "CoreMinimal.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/Engine.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/MonotonicClock.h"
#include "Materials/Material.h"
#include "Templates/Casts.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// A game world with a material that binds "AutoBlendID" to custom primitive data slot 0, a cube
// mesh of half size 50 using it, and a manual clock that stays put unless a test moves it.
class FMeshBlendTestWorld : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!GEngine)
		{
			GEngine = NewObject<UEngine>();
			GEngine->AddToRoot();
		}
		World = UWorld::CreateWorld(EWorldType::Game, false);
		World->BeginPlay();
		Material = NewObject<UMaterial>();
		Material->ScalarParameterPrimitiveDataIndices.Add(FName(TEXT("AutoBlendID")), 0);
		Material->AddToRoot();
		Mesh = MakeMesh(50.0);
	}
	void TearDown() override
	{
		World->DestroyWorld(false);
		Material->RemoveFromRoot();
		for (UStaticMesh* Each : Meshes)
		{
			Each->RemoveFromRoot();
		}
		CollectGarbage();
	}

	UStaticMesh* MakeMesh(const double HalfSize)
	{
		UStaticMesh* NewMesh = NewObject<UStaticMesh>();
		NewMesh->SetExtendedBounds(FBoxSphereBounds(FBox(FVector(-HalfSize), FVector(HalfSize))));
		NewMesh->GetStaticMaterials().Add(FStaticMaterial{Material, NAME_None});
		NewMesh->AddToRoot();
		// TearDown finds the meshes to unroot through this list, so a mesh left out of it would
		// stay rooted after the test.
		Meshes.Add(NewMesh);
		return NewMesh;
	}

	template<typename ComponentType = UStaticMeshComponent>
	ComponentType* AddMeshComponent(AActor* Actor, const FVector& Location, UStaticMesh* ComponentMesh = nullptr)
	{
		ComponentType* Component = NewObject<ComponentType>(Actor);
		Component->SetStaticMesh(ComponentMesh ? ComponentMesh : Mesh);
		Component->SetWorldLocation(Location);
		Actor->AddOwnedComponent(Component);
		return Component;
	}

	// An actor with one cube at the location, tagged with the tags.
	AActor* SpawnMeshActor(const FVector& Location, const TArray<FName>& Tags = {FName(TEXT("AutoBlend_Small"))}, ULevel* Level = nullptr)
	{
		FActorSpawnParameters Parameters;
		Parameters.OverrideLevel = Level;
		AActor* Actor = World->SpawnActor<AActor>(AActor::StaticClass(), Parameters);
		Actor->Tags = Tags;
		AddMeshComponent(Actor, Location);
		return Actor;
	}

	// Reads slot 0, where the material binds AutoBlendID. A result of -1 means that the component
	// has no custom data, which sets it apart from a written 0.
	static float GetBlendValue(const UPrimitiveComponent* Component)
	{
		const TArray<float>& Data = Component->GetCustomPrimitiveData().Data;
		return Data.IsEmpty() ? -1.0f : Data[0];
	}
	// Scales the value by 255 and rounds: 0.2 gives 51, and a component without data gives -255.
	static int32 GetBlendID(const UPrimitiveComponent* Component)
	{
		return FMath::RoundToInt32(GetBlendValue(Component) * 255.0f);
	}

	FMonotonicClock::FScopedManualTime Time{1000.0};
	UWorld* World = nullptr;
	UMaterial* Material = nullptr;
	UStaticMesh* Mesh = nullptr;
	TArray<UStaticMesh*> Meshes;
};
