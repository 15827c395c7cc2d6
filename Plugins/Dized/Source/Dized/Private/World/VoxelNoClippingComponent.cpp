#include "World/VoxelNoClippingComponent.h"

#include "Async/TaskGraphInterfaces.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "GameFramework/Actor.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelQuery.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Tasks/VoxelTaskContext.h"

namespace
{
	// One distance of the layer at one position, synchronously: negative inside the terrain, NaN
	// where no stamp writes.
	FVoxelFloatBuffer SampleDistance(const FVoxelLayers& Layers, const FVoxelSurfaceTypeTable& SurfaceTypes, const FVoxelWeakStackLayer& Layer, const FVector& Position)
	{
		FVoxelDoubleVectorBuffer Positions;
		Positions.X.Allocate(1);
		Positions.Y.Allocate(1);
		Positions.Z.Allocate(1);
		Positions.X.Edit(0) = Position.X;
		Positions.Y.Edit(0) = Position.Y;
		Positions.Z.Edit(0) = Position.Z;
		const FVoxelQuery Query(0, Layers, SurfaceTypes, FVoxelDependencyCollector::Null);
		return Query.SampleVolumeLayerWithAttributes(Layer, Positions, {}, nullptr);
	}

	// Up, the four sides, the four upward diagonals.
	constexpr double Diagonal = 0.5773502691896258;
	const FVector SearchDirections[] = {
		FVector(0.0, 0.0, 1.0),
		FVector(1.0, 0.0, 0.0),
		FVector(0.0, 1.0, 0.0),
		FVector(-1.0, 0.0, 0.0),
		FVector(0.0, -1.0, 0.0),
		FVector(Diagonal, Diagonal, Diagonal),
		FVector(-Diagonal, -Diagonal, Diagonal),
		FVector(Diagonal, -Diagonal, Diagonal),
		FVector(-Diagonal, Diagonal, Diagonal),
	};
	constexpr int32 NumSearchRings = 10;
	constexpr double SearchRingStep = 50.0;
}

UVoxelNoClippingComponent::UVoxelNoClippingComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
}

UVoxelNoClippingComponent::~UVoxelNoClippingComponent() = default;

void UVoxelNoClippingComponent::BeginPlay()
{
	Super::BeginPlay();
	if (!GetOwner())
	{
		return;
	}
	StartSample();
}

void UVoxelNoClippingComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	// One sample in flight at most: a slow one is waited for, not queued behind.
	if (PendingQuery && !PendingQuery->IsComplete())
	{
		return;
	}
	AActor* Owner = GetOwner();
	if (!Owner)
	{
		return;
	}
	if (PendingQuery)
	{
		const TSharedRef<FVoxelFloatBuffer> Result = PendingQuery->GetValueChecked();
		if (Result->Num() == 1)
		{
			HandleSample(*Owner, (*Result)[0]);
		}
	}
	StartSample();
}

void UVoxelNoClippingComponent::StartSample()
{
	const FVector Position = GetComponentLocation();
	const FVoxelWeakStackLayer WeakLayer(Layer);
	const TSharedRef<const FVoxelSurfaceTypeTable> SurfaceTypes = FVoxelSurfaceTypeTable::Get();
	const TSharedRef<const FVoxelLayers> Layers = FVoxelLayers::Get(GetWorld());
	const TVoxelPromise<FVoxelFloatBuffer> Promise;

	FVoxelUtilities::LaunchEngineAsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [=]
	{
		Promise.Set(MakeShared<FVoxelFloatBuffer>(SampleDistance(*Layers, *SurfaceTypes, WeakLayer, Position)));
	});
	PendingQuery = Promise.GetFuture();
}

void UVoxelNoClippingComponent::HandleSample(AActor& Owner, const float Distance)
{
	// Exactly on the surface, or where no stamp writes (NaN), is not inside.
	if (!(Distance < 0.f))
	{
		bIsStuck = false;
		return;
	}
	if (!bAutoAdjustPlayer)
	{
		return;
	}
	// Nothing to move: the search would run around the origin and report a move that never happened.
	USceneComponent* Root = Owner.GetRootComponent();
	if (!Root)
	{
		return;
	}

	const FVector Start = Root->GetComponentLocation();
	const FVoxelWeakStackLayer WeakLayer(Layer);
	const TSharedRef<const FVoxelSurfaceTypeTable> SurfaceTypes = FVoxelSurfaceTypeTable::Get();
	const TSharedRef<const FVoxelLayers> Layers = FVoxelLayers::Get(GetWorld());

	for (int32 Ring = 1; Ring <= NumSearchRings; Ring++)
	{
		for (const FVector& Direction : SearchDirections)
		{
			const FVector Candidate = Start + Direction * (SearchRingStep * Ring);
			const FVoxelFloatBuffer Sample = SampleDistance(*Layers, *SurfaceTypes, WeakLayer, Candidate);
			// NaN compares false: a spot without value is no free spot.
			if (Sample.Num() != 1 || !(Sample[0] >= 0.f))
			{
				continue;
			}
			bIsStuck = false;
			Root->MoveComponent(Candidate - Start, Root->GetComponentRotation(), false, nullptr, MOVECOMP_NoFlags, ETeleportType::ResetPhysics);
			OnTeleported.Broadcast(Start, Candidate, Distance);
			return;
		}
	}
	bIsStuck = true;
}
