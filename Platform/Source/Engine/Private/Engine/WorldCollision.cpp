/*
 * Answers a world's line traces and sweeps by packing the channel or object types, the responses
 * and the caller's query parameters into a filter for the physics scene. The queries share one
 * scene per world, which GetPhysicsScene makes on first use. The filter points at the caller's
 * parameters, so they must live through the call.
 */
#include "Engine/World.h"

#include "CollisionQueryParams.h"
#include "Components/SceneComponent.h"
#include "Engine/HitResult.h"
#include "Physics/PhysScene.h"

const FCollisionQueryParams FCollisionQueryParams::DefaultQueryParam;
const FCollisionResponseParams FCollisionResponseParams::DefaultResponseParam;

// Gives null when the hit has no component or its component is gone.
AActor* FHitResult::GetActor() const
{
	const UPrimitiveComponent* HitComponent = Component.Get();
	return HitComponent ? HitComponent->GetOwner() : nullptr;
}

// Const queries can create the scene, so PhysicsScene has to be assignable from a const method.
FPhysScene* UWorld::GetPhysicsScene() const
{
	if (!PhysicsScene)
	{
		PhysicsScene = MakeShared<FPhysScene>();
	}
	return PhysicsScene.Get();
}

bool UWorld::LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const ECollisionChannel TraceChannel, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	FPhysScene::FQueryFilter Filter;
	Filter.TraceChannel = TraceChannel;
	Filter.QueryResponses = ResponseParam.CollisionResponse;
	Filter.Params = &Params;
	return GetPhysicsScene()->LineTrace(OutHit, Start, End, Filter);
}

bool UWorld::LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End, const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionQueryParams& Params) const
{
	FPhysScene::FQueryFilter Filter;
	Filter.ObjectTypes = ObjectQueryParams;
	Filter.Params = &Params;
	// With no valid object types nothing can be hit, so the scene is not asked. The result is
	// still reset, keeping only the trace's ends, so that the caller does not read a hit left from
	// an earlier query.
	if (!ObjectQueryParams.IsValid())
	{
		OutHit = FHitResult();
		OutHit.TraceStart = Start;
		OutHit.TraceEnd = End;
		return false;
	}
	return GetPhysicsScene()->LineTrace(OutHit, Start, End, Filter);
}

bool UWorld::SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot, const ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	FPhysScene::FQueryFilter Filter;
	Filter.TraceChannel = TraceChannel;
	Filter.QueryResponses = ResponseParam.CollisionResponse;
	Filter.Params = &Params;
	return GetPhysicsScene()->Sweep(OutHit, Start, End, Rot, CollisionShape, Filter);
}
