// The solver subsystem's frame gather against copying the records it produces: 64 characters,
// each a skeletal mesh of 40 bones with four sphere bodies and flesh skinned by every bone, and
// a player view. A floor, copying the same character, bone, collider and material records into a
// step record, which forms no bone; and a reference, a plain loop that forms every skin record
// from the posed bones as the gather must (posed bone times mesh transform, inverse reference
// matrix times that, the origin taken off) and copies the other records.

#include "Components/SkeletalMeshComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/World.h"
#include "Flesh/KavriPBDFleshAsset.h"
#include "Flesh/KavriPBDFleshComponent.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Controller.h"
#include "PhysicsEngine/PhysicsAsset.h"
#include "Solver/KavriPBDStepInput.h"
#include "Subsystem/KavriPBDSubsystem.h"
#include "UObject/UObjectGlobals.h"

#include "GameThreadBenchmarkMain.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace
{
	constexpr int32 NumCharacters = 64;
	constexpr int32 NumBones = 40;
	constexpr int32 NumBodies = 4;

	struct FGatherWorld
	{
		FGatherWorld()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			World->BeginPlay();
			APlayerController* Player = World->SpawnActor<APlayerController>();
			Player->PlayerCameraManager = World->SpawnActor<APlayerCameraManager>();
			Subsystem = World->GetSubsystem<UKavriPBDSubsystem>();

			USkeletalMesh* Mesh = NewObject<USkeletalMesh>(World);
			UPhysicsAsset* Physics = NewObject<UPhysicsAsset>(Mesh);
			for (int32 Bone = 0; Bone < NumBones; ++Bone)
			{
				const FName Name(*FString::Printf(TEXT("Bone%d"), Bone));
				Mesh->GetMutableRefSkeleton().AddBone(Name, Bone - 1, FTransform(FVector(0.0, 0.0, Bone == 0 ? 0.0 : 4.0)));
				if (Bone % (NumBones / NumBodies) == 0)
				{
					USkeletalBodySetup* Body = NewObject<USkeletalBodySetup>(Physics);
					Body->BoneName = Name;
					Body->AggGeom.SphereElems.AddDefaulted();
					Physics->SkeletalBodySetups.Add(Body);
				}
			}
			Mesh->PhysicsAsset = Physics;
			Mesh->CalculateInvRefMatrices();

			UKavriPBDFleshAsset* Asset = NewObject<UKavriPBDFleshAsset>(Mesh);
			Asset->SkeletalMesh = Mesh;
			for (int32 Particle = 0; Particle < NumBones; ++Particle)
			{
				Asset->ParticleRest.Add(FVector3f(0.f, 0.f, 4.f * float(Particle)));
				Asset->ParticleSkinIndices.Add(FIntVector4(Particle, Particle, Particle, Particle));
				Asset->ParticleSkinWeights.Add(FVector4f(1.f, 0.f, 0.f, 0.f));
				Asset->ParticleClusterStart.Add(Particle);
				Asset->ParticleClusterCount.Add(1);
				Asset->ParticleClusterList.Add(Particle / 4);
			}
			for (int32 Cluster = 0; Cluster < NumBones / 4; ++Cluster)
			{
				Asset->ClusterParticleStart.Add(Cluster * 4);
				Asset->ClusterParticleCount.Add(4);
				for (int32 Particle = 0; Particle < 4; ++Particle)
				{
					Asset->ClusterParticleList.Add(Cluster * 4 + Particle);
				}
			}

			for (int32 Index = 0; Index < NumCharacters; ++Index)
			{
				AActor* Actor = World->SpawnActor<AActor>();
				USkeletalMeshComponent* MeshComponent = NewObject<USkeletalMeshComponent>(Actor);
				MeshComponent->SetSkeletalMeshAsset(Mesh);
				MeshComponent->SetWorldLocation(FVector(double(Index % 8) * 120.0, double(Index / 8) * 120.0, 0.0));
				MeshComponent->LastRenderTime = 1e30;
				// The pose animation leaves: each bone 4 cm above its parent.
				for (int32 Bone = 0; Bone < NumBones; ++Bone)
				{
					MeshComponent->GetEditableComponentSpaceTransforms().Add(FTransform(FVector(0.0, 0.0, 4.0 * Bone)));
				}
				Actor->SetRootComponent(MeshComponent);
				MeshComponent->RegisterComponent();
				Meshes.Add(MeshComponent);
				UKavriPBDFleshComponent* Flesh = NewObject<UKavriPBDFleshComponent>(Actor);
				Flesh->FleshAsset = Asset;
				Flesh->RegisterComponent();
			}
			Subsystem->RebuildSlots();
		}
		~FGatherWorld()
		{
			World->DestroyWorld(false);
			CollectGarbage();
		}

		UWorld* World = nullptr;
		UKavriPBDSubsystem* Subsystem = nullptr;
		TArray<USkeletalMeshComponent*> Meshes;
	};

	void CopyRecordsButBones(const FKavriPBDStepInput& From, FKavriPBDStepInput& To)
	{
		To.NumSubsteps = From.NumSubsteps;
		To.SimOrigin = From.SimOrigin;
		To.Characters = From.Characters;
		To.MorphWeights = From.MorphWeights;
		To.Colliders = From.Colliders;
		To.NumWorldColliders = From.NumWorldColliders;
		To.Emits = From.Emits;
		To.Materials = From.Materials;
	}

	void BM_FrameGather(benchmark::State& State)
	{
		FGatherWorld Scene;
		for (auto _ : State)
		{
			FKavriPBDStepInput Step;
			Scene.Subsystem->GatherFrame(1, Step, 1.f / 60.f);
			benchmark::DoNotOptimize(Step.Bones.GetData());
		}
		FKavriPBDStepInput Step;
		Scene.Subsystem->GatherFrame(1, Step, 1.f / 60.f);
		State.counters["Bones"] = Step.Bones.Num();
		State.counters["Colliders"] = Step.Colliders.Num();
		State.SetItemsProcessed(State.iterations() * NumCharacters);
	}
	BENCHMARK(BM_FrameGather)->Unit(benchmark::kMicrosecond);

	// The same with every character's pose moved in every frame, so that no record the last
	// gather formed can be reused: what a crowd animated every frame costs.
	void BM_FrameGatherMovingPoses(benchmark::State& State)
	{
		FGatherWorld Scene;
		double Nudge = 0.0;
		for (auto _ : State)
		{
			Nudge = Nudge == 0.0 ? 0.01 : 0.0;
			for (USkeletalMeshComponent* Mesh : Scene.Meshes)
			{
				Mesh->GetEditableComponentSpaceTransforms()[NumBones - 1].SetTranslation(FVector(Nudge, 0.0, 4.0 * (NumBones - 1)));
			}
			FKavriPBDStepInput Step;
			Scene.Subsystem->GatherFrame(1, Step, 1.f / 60.f);
			benchmark::DoNotOptimize(Step.Bones.GetData());
		}
		State.SetItemsProcessed(State.iterations() * NumCharacters);
	}
	BENCHMARK(BM_FrameGatherMovingPoses)->Unit(benchmark::kMicrosecond);

	void BM_FrameGatherCopyFloor(benchmark::State& State)
	{
		FGatherWorld Scene;
		FKavriPBDStepInput Gathered;
		Scene.Subsystem->GatherFrame(1, Gathered, 1.f / 60.f);
		for (auto _ : State)
		{
			FKavriPBDStepInput Step;
			CopyRecordsButBones(Gathered, Step);
			Step.Bones = Gathered.Bones;
			benchmark::DoNotOptimize(Step.Bones.GetData());
		}
		State.SetItemsProcessed(State.iterations() * NumCharacters);
	}
	BENCHMARK(BM_FrameGatherCopyFloor)->Unit(benchmark::kMicrosecond);

	void BM_FrameGatherBoneLoopReference(benchmark::State& State)
	{
		FGatherWorld Scene;
		FKavriPBDStepInput Gathered;
		Scene.Subsystem->GatherFrame(1, Gathered, 1.f / 60.f);
		const FVector Origin = Gathered.SimOrigin;
		TArray<FPBDBone> Formed;
		for (auto _ : State)
		{
			FKavriPBDStepInput Step;
			CopyRecordsButBones(Gathered, Step);
			Step.Bones.Reserve(Gathered.Bones.Num());
			for (int32 Character = 0; Character < Scene.Meshes.Num(); ++Character)
			{
				const USkeletalMeshComponent* Mesh = Scene.Meshes[Character];
				const TArray<FMatrix44f>& InvRef = Mesh->GetSkinnedAsset()->GetRefBasesInvMatrix();
				const FTransform MeshToWorld = Mesh->GetComponentTransform();
				Step.Bones.Add(Gathered.Bones[Gathered.Characters[Character].BoneStart - 1]);
				for (int32 Bone = 0; Bone < NumBones; ++Bone)
				{
					FMatrix Skin = FMatrix(InvRef[Bone]) * (Mesh->GetComponentSpaceTransforms()[Bone] * MeshToWorld).ToMatrixWithScale();
					Skin.SetOrigin(Skin.GetOrigin() - Origin);
					FPBDBone& Record = Step.Bones.AddDefaulted_GetRef();
					float* Rows[3] = {Record.R0, Record.R1, Record.R2};
					for (int32 Row = 0; Row < 3; ++Row)
					{
						for (int32 Column = 0; Column < 4; ++Column)
						{
							Rows[Row][Column] = float(Skin.M[Column][Row]);
						}
					}
				}
			}
			benchmark::DoNotOptimize(Step.Bones.GetData());
			Formed = MoveTemp(Step.Bones);
		}
		// The loop stands for the gather only while it forms the same records.
		if (Formed.Num() != Gathered.Bones.Num() || FMemory::Memcmp(Formed.GetData(), Gathered.Bones.GetData(), Formed.Num() * sizeof(FPBDBone)) != 0)
		{
			State.SkipWithError("The loop's bone records differ from the gather's");
		}
		State.SetItemsProcessed(State.iterations() * NumCharacters);
	}
	BENCHMARK(BM_FrameGatherBoneLoopReference)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
	// Freed records stay with the process, as an engine allocator keeps them; otherwise a
	// record list near glibc's mapping threshold is mapped and unmapped in every iteration.
	mallopt(M_MMAP_THRESHOLD, 64 << 20);
	mallopt(M_TRIM_THRESHOLD, 256 << 20);
	return RunGameThreadBenchmarks(argc, argv);
}
