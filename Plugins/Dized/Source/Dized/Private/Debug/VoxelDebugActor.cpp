/*
 * Paints the distances of one voxel layer onto the faces of a cube in the level. Each tick
 * compares the LOD, transform and layer with those of the last finished state and, when something
 * differs or a dependency was invalidated, computes a new state on a background thread. The result
 * returns to the game thread, where Apply prepares the material and texture, and the render thread
 * then uploads the colours. PendingState completes only at the end of that chain, so a second
 * computation can't start while one is running.
 */
#include "Debug/VoxelDebugActor.h"

#include "Components/StaticMeshComponent.h"
#include "Debug/VoxelDebugActorState.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Engine/StaticMesh.h"
#include "Engine/Texture2D.h"
#include "Layers/VoxelLayers.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "RHICommandList.h"
#include "Render/VoxelBufferPool.h"
#include "RenderingThread.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "UObject/ConstructorHelpers.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

namespace
{
	constexpr int32 MaxLOD = 25;
	// 100 / 127 in single precision: the 128 grid points span the 100-unit cube.
	constexpr double GridToMeshScale = 0.787401556968689;
}

AVoxelDebugActor::AVoxelDebugActor()
{
	PrimaryActorTick.bCanEverTick = true;

	static const ConstructorHelpers::FObjectFinder<UStaticMesh> Cube(TEXT("/Engine/BasicShapes/Cube"));
	StaticMeshComponent = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("Mesh"));
	StaticMeshComponent->SetStaticMesh(Cube.Object);
	RootComponent = StaticMeshComponent.Get();

	SetActorScale3D(FVector(100.0));
}

void AVoxelDebugActor::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

void AVoxelDebugActor::Tick(const float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);

	LOD = FMath::Clamp(LOD, 0, MaxLOD);
	if (PendingState && !PendingState->IsComplete())
	{
		return;
	}

	const FMatrix ActorToWorld = RootComponent ? RootComponent->GetComponentTransform().ToMatrixWithScale() : FMatrix::Identity;
	// Maps grid indices to the world in row-vector order: scale, centre, then the actor transform.
	// Index 0 lands at -50 and index 127 at 127 * 0.7874 - 50 = 50, the two sides of the 100-unit
	// cube mesh.
	const FMatrix LocalToWorld = FScaleMatrix(GridToMeshScale) * FTranslationMatrix(FVector(-50.0)) * ActorToWorld;
	const FVoxelWeakStackLayer WeakLayer(Layer);

	if (PendingState)
	{
		const TSharedRef<FVoxelDebugActorState> Last = PendingState->GetValueChecked();
		// All of these must hold for the current picture to stay. The transform is compared with a
		// tolerance, so rounding noise alone does not start a new computation.
		if (Last->LOD == LOD &&
			Last->LocalToWorld.Equals(LocalToWorld, double(1.e-4f)) &&
			Last->Layer.Stack == WeakLayer.Stack &&
			Last->Layer.Layer == WeakLayer.Layer &&
			Last->DependencyTracker &&
			!Last->DependencyTracker->IsInvalidated())
		{
			return;
		}
	}

	const TSharedRef<FVoxelDebugActorState> State = MakeShared<FVoxelDebugActorState>();
	State->Layers = FVoxelLayers::Get(GetWorld());
	State->SurfaceTypes = FVoxelSurfaceTypeTable::Get();
	State->LOD = LOD;
	State->LocalToWorld = LocalToWorld;
	State->Layer = WeakLayer;

	const TVoxelPromise<FVoxelDebugActorState> Promise;
	// Compute can outlast the actor, so the tasks hold it weakly and share ownership of the state
	// instead.
	const TWeakObjectPtr<AVoxelDebugActor> WeakThis(this);
	Dized::AsyncTask(EVoxelTaskThread::Background, [State, Promise, WeakThis]
	{
		State->Compute();
		Dized::AsyncTask(EVoxelTaskThread::GameThread, [State, Promise, WeakThis]
		{
			AVoxelDebugActor* This = WeakThis.Get();
			if (!This)
			{
				Promise.Set(State);
				return;
			}
			This->Apply(State).Then(EVoxelTaskThread::Inline, [State, Promise]
			{
				Promise.Set(State);
			});
		});
	});
	PendingState = Promise.GetFuture();
}

FVoxelFuture AVoxelDebugActor::Apply(const TSharedRef<FVoxelDebugActorState>& State)
{
	check(IsInGameThread());
	if (!Material)
	{
		UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, TEXT("/Dized/Debug/VoxelDebugActorMaterial.VoxelDebugActorMaterial"));
		if (!Parent)
		{
			return FVoxelFuture();
		}
		Material = UMaterialInstanceDynamic::Create(Parent, nullptr);
		StaticMeshComponent->SetMaterial(0, Material);
	}
	if (!Texture)
	{
		// Created once and reused, since its size is fixed. The format has the byte order of
		// FColor, so Colors is uploaded without conversion.
		Texture = FVoxelTextureUtilities::CreateTexture2D(TEXT("AVoxelDebugActor_Texture"), FVoxelDebugActorState::Width, FVoxelDebugActorState::Height, false, TF_Default, PF_B8G8R8A8);
		if (!Texture)
		{
			return FVoxelFuture();
		}
		FVoxelTextureUtilities::RemoveBulkDataAfterUpload(Texture);
		Material->SetTextureParameterValue(TEXT("Texture"), Texture);
	}
	FTextureResource* Resource = Texture->GetResource();
	if (!Resource)
	{
		return FVoxelFuture();
	}

	const FVoxelPromise Promise;
	// Capturing State keeps Colors alive until the render thread has read it.
	Dized::AsyncTask(EVoxelTaskThread::RenderThread, [Resource, State, Promise]
	{
		if (FRHITexture* RHITexture = Resource->GetTexture2DRHI())
		{
			const FUpdateTextureRegion2D Region(0, 0, 0, 0, FVoxelDebugActorState::Width, FVoxelDebugActorState::Height);
			FVoxelTextureUtilities::UpdateTextureRegion2D(GetImmediateCommandList_ForRenderCommand(), RHITexture, 0, Region, FVoxelDebugActorState::Width * sizeof(FColor), reinterpret_cast<const uint8*>(State->Colors.GetData()));
		}
		Promise.Set();
	});
	return Promise.GetFuture();
}
