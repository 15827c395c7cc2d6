/*
 * Sets up a game world with its solver subsystem for each test and supplies builders for meshes,
 * hand-made flesh assets and characters. A test typically makes a mesh, optionally an asset, then
 * a character, and calls the gather helper, which rebuilds the subsystem's slots if needed and
 * returns one step's input. The settings object is shared by the whole process, so it is copied at
 * the start and written back at the end; console variables return to fixed values instead.
 */
#pragma once

#include "CoreMinimal.h"
#include "Animation/MorphTarget.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/World.h"
#include "Flesh/KavriPBDFleshAsset.h"
#include "Flesh/KavriPBDFleshComponent.h"
#include "GameFramework/Actor.h"
#include "PhysicsEngine/PhysicsAsset.h"
#include "Settings/KavriPBDConsoleVariables.h"
#include "Settings/KavriPBDSettings.h"
#include "Solver/KavriPBDStepInput.h"
#include "Subsystem/KavriPBDHeadlessScene.h"
#include "Subsystem/KavriPBDSubsystem.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// A game world with the solver subsystem, and characters made of an actor, a skeletal mesh of
// a few bones with one sphere body per bone and, when asked, a flesh component. The settings
// and console variables a test changes are put back afterwards.
class FKavriPBDWorldTest : public testing::Test
{
protected:
	void SetUp() override
	{
		Settings = GetMutableDefault<UKavriPBDSettings>();
		// Taken before the world exists, so the copy holds the values from before the test.
		Saved = FSavedSettings::Take(*Settings);
		World = UWorld::CreateWorld(EWorldType::Game, false);
		World->BeginPlay();
		Subsystem = World->GetSubsystem<UKavriPBDSubsystem>();
		ASSERT_NE(Subsystem, nullptr);
	}

	void TearDown() override
	{
		// The world goes first and garbage collection follows, so that its actors and components
		// can be collected before the settings are put back.
		World->DestroyWorld(false);
		CollectGarbage();
		Saved.Restore(*Settings);
		// These are not saved beforehand: debug returns to 0 and the other three to 1, whatever
		// they were before the test.
		for (TAutoConsoleVariable<int32>* Variable : {&CVarKavriPBDEnable, &CVarKavriPBDDebug, &CVarKavriPBDFluid, &CVarKavriPBDFlesh})
		{
			(*Variable)->Set(Variable == &CVarKavriPBDDebug ? 0 : 1);
		}
		CVarKavriPBDForceLOD->Set(-1);
	}

	USkeletalMesh* MakeMesh(const int32 NumBones = 3)
	{
		return KavriPBD::MakeChainMesh(GetTransientPackage(), NumBones);
	}

	// A flesh asset for the mesh: Particles particles on bone 1 in clusters of four, and one bind per particle.
	UKavriPBDFleshAsset* MakeFleshAsset(USkeletalMesh* Mesh, const int32 Particles = 8)
	{
		UKavriPBDFleshAsset* Asset = NewObject<UKavriPBDFleshAsset>();
		Asset->SkeletalMesh = Mesh;
		// At least one cluster, and a remainder joins the last one: 8 particles make two clusters
		// of 4, 10 make one of 4 and one of 6, and 3 make a single cluster of 3.
		const int32 Clusters = FMath::Max(Particles / 4, 1);
		for (int32 Particle = 0; Particle < Particles; ++Particle)
		{
			Asset->ParticleRest.Add(FVector3f(float(Particle), 0.f, 10.f));
			Asset->ParticleRadius.Add(0.5f);
			Asset->ParticleSkinIndices.Add(FIntVector4(1, 0, 0, 0));
			Asset->ParticleSkinWeights.Add(FVector4f(1.f, 0.f, 0.f, 0.f));
			// With one cluster per particle, the start in the flat list is the particle's own
			// number.
			Asset->ParticleClusterStart.Add(Particle);
			Asset->ParticleClusterCount.Add(1);
			// Must agree with the counts below: of 10 particles, number 9 gives 9 / 4 = 2, which
			// is limited to cluster 1, the last.
			Asset->ParticleClusterList.Add(FMath::Min(Particle / 4, Clusters - 1));
			// Only the first entry counts, with full weight; the other three are negative and
			// weigh nothing.
			Asset->BindClusters.Add(FIntVector4(Particle, -1, -7, -1));
			Asset->BindWeights.Add(FVector4f(1.f, 0.f, 0.f, 0.f));
			Asset->BindRestPos.Add(FVector3f(float(Particle), 0.f, 10.f));
		}
		for (int32 Cluster = 0; Cluster < Clusters; ++Cluster)
		{
			const int32 Start = Cluster * 4;
			// The last cluster takes what is left, 10 - 4 = 6 in the example of ten particles.
			const int32 Count = Cluster == Clusters - 1 ? Particles - Start : 4;
			Asset->ClusterParticleStart.Add(Start);
			Asset->ClusterParticleCount.Add(Count);
			for (int32 Particle = Start; Particle < Start + Count; ++Particle)
			{
				Asset->ClusterParticleList.Add(Particle);
			}
		}
		return Asset;
	}

	struct FCharacter
	{
		AActor* Actor = nullptr;
		USkeletalMeshComponent* Mesh = nullptr;
		UKavriPBDSkeletalColliderComponent* Colliders = nullptr;
		UKavriPBDFleshComponent* Flesh = nullptr;
	};

	// A character at Location; a flesh component when Asset is given, else a plain skeletal collider.
	FCharacter MakeCharacter(const FVector& Location, USkeletalMesh* Mesh, UKavriPBDFleshAsset* Asset = nullptr, const bool bRegister = true)
	{
		FCharacter Character;
		Character.Actor = World->SpawnActor<AActor>();
		Character.Mesh = NewObject<USkeletalMeshComponent>(Character.Actor);
		Character.Mesh->SetSkeletalMeshAsset(Mesh);
		Character.Mesh->SetWorldLocation(Location);
		Character.Actor->SetRootComponent(Character.Mesh);
		Character.Mesh->RegisterComponent();
		if (Asset)
		{
			Character.Flesh = NewObject<UKavriPBDFleshComponent>(Character.Actor);
			Character.Flesh->FleshAsset = Asset;
			// The flesh component is itself a skeletal collider, so both pointers name one object.
			// Colliders is therefore set for either kind of character, while Flesh stays null for
			// a plain one.
			Character.Colliders = Character.Flesh;
		}
		else
		{
			Character.Colliders = NewObject<UKavriPBDSkeletalColliderComponent>(Character.Actor);
		}
		// Without registration the caller can still change the component first and register it
		// later.
		if (bRegister)
		{
			Character.Colliders->RegisterComponent();
		}
		return Character;
	}

	// One gather of one step.
	FKavriPBDStepInput Gather(const int32 NumSubsteps = 1)
	{
		// The gather works on the slots, so changes since the last rebuild have to be taken in
		// first.
		if (Subsystem->bSlotsDirty)
		{
			Subsystem->RebuildSlots();
		}
		FKavriPBDStepInput Step;
		Subsystem->GatherFrame(NumSubsteps, Step, 1.f / 60.f);
		return Step;
	}

	// The settings the tests change, copied out and back.
	struct FSavedSettings
	{
		// A setting added here must also be added to both functions below, or it will leak from
		// one test into the next.
		bool bEnabled, bSimulateInEditor, bSpawnStainDecals, bUseVisibilityForLOD;
		float FixedTimestep;
		int32 MaxStainDecals, MaxFleshParticles, MaxClusters, Substeps, MaxEmitPerStep;
		TSoftObjectPtr<UMaterialInterface> StainDecalMaterial;

		static FSavedSettings Take(const UKavriPBDSettings& S)
		{
			// Filled by position, so the order must match the fields above. Two swapped integers
			// would still compile and come back in each other's place.
			return {S.bEnabled, S.bSimulateInEditor, S.bSpawnStainDecals, S.bUseVisibilityForLOD, S.FixedTimestep, S.MaxStainDecals, S.MaxFleshParticles,
				S.MaxClusters, S.Substeps, S.MaxEmitPerStep, S.StainDecalMaterial};
		}
		void Restore(UKavriPBDSettings& S) const
		{
			S.bEnabled = bEnabled;
			S.bSimulateInEditor = bSimulateInEditor;
			S.bSpawnStainDecals = bSpawnStainDecals;
			S.bUseVisibilityForLOD = bUseVisibilityForLOD;
			S.FixedTimestep = FixedTimestep;
			S.MaxStainDecals = MaxStainDecals;
			S.MaxFleshParticles = MaxFleshParticles;
			S.MaxClusters = MaxClusters;
			S.Substeps = Substeps;
			S.MaxEmitPerStep = MaxEmitPerStep;
			S.StainDecalMaterial = StainDecalMaterial;
		}
	};

	UKavriPBDSettings* Settings = nullptr;
	FSavedSettings Saved;
	UWorld* World = nullptr;
	UKavriPBDSubsystem* Subsystem = nullptr;
};
