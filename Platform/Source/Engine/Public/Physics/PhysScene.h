#pragma once

#include "CoreMinimal.h"
#include "Chaos/TriangleMeshImplicitObject.h"
#include "CollisionQueryParams.h"
#include "CollisionShape.h"
#include "Engine/CollisionTypes.h"
#include "Engine/EngineTypes.h"
#include "Engine/HitResult.h"
#include "UObject/WeakObjectPtr.h"

class UPrimitiveComponent;

// The physics scene of one world: the static triangle-mesh bodies of its components, queried by
// traces and sweeps. A body exists from the component's CreatePhysicsState on, in the same call:
// nothing is deferred to a later frame, so a collider set on the game thread blocks the next query.
//
// 	FHitResult Hit;
// 	if (World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility)) { ... Hit.FaceIndex ... }
//
// Bodies keep the component's world transform (moves update it) and the meshes of its body
// setup, each walked through its own hierarchy. A single-sided mesh is hit only on its front,
// where its triangles turn clockwise (the outside, whose normal is (C - A) x (B - A)); under a
// mirrored placement the outside turns with the mesh. Game thread only.
class ENGINE_API FPhysScene
{
public:
	// Which bodies a query considers.
	struct FQueryFilter
	{
		// Channel queries: bodies blocking this channel. Ignored when ObjectTypes is valid.
		ECollisionChannel TraceChannel = ECC_Visibility;
		FCollisionResponseContainer QueryResponses;
		// Object queries: bodies of these object types.
		FCollisionObjectQueryParams ObjectTypes;
		const FCollisionQueryParams* Params = nullptr;
	};

	// Adds the component's body, or replaces it: its body setup's triangle meshes at its world
	// transform, with its body instance's settings. A component without setup or meshes gets none.
	void AddBody(UPrimitiveComponent& Component);
	void RemoveBody(const UPrimitiveComponent& Component);
	// After a move: the body takes the component's world transform again.
	void UpdateBodyTransform(const UPrimitiveComponent& Component);
	bool HasBody(const UPrimitiveComponent& Component) const;
	int32 NumBodies() const { return Bodies.Num(); }

	// The first blocking hit on the segment, false when none. Of hits at the same fraction, the
	// one on the scene's first body, that body's first mesh and that mesh's first triangle wins,
	// whatever order the trace walks them in.
	bool LineTrace(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQueryFilter& Filter) const;
	// The first blocking contact of the shape moved from Start to End, rotated by Rotation; a
	// line shape is a line trace.
	bool Sweep(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rotation, const FCollisionShape& Shape, const FQueryFilter& Filter) const;

private:
	struct FBody
	{
		TWeakObjectPtr<UPrimitiveComponent> Component;
		const UPrimitiveComponent* Key = nullptr;
		FTransform Transform;
		TArray<Chaos::FTriangleMeshImplicitObjectPtr> Meshes;
		bool bDoubleSided = false;
		// Complex collision also answers simple queries.
		bool bComplexAsSimple = false;
		// Negative determinant: front faces turn clockwise in world space.
		bool bMirrored = false;
		ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
		ECollisionChannel ObjectType = ECC_WorldStatic;
		FCollisionResponseContainer Responses;
		FBox WorldBounds = FBox(ForceInit);
	};
	TArray<FBody> Bodies;

	int32 FindBody(const UPrimitiveComponent& Component) const;
	static void ComputeWorldBounds(FBody& Body);
	bool PassesFilter(const FBody& Body, const FQueryFilter& Filter) const;
};
