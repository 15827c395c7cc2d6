#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class UPhysicalMaterial;
class UPrimitiveComponent;

// What a trace or sweep hit first. Time is the fraction of the way from TraceStart to TraceEnd;
// Location is where the trace (the shape's centre, for a sweep) stopped, ImpactPoint the point
// touched on the surface.
struct FHitResult
{
	bool bBlockingHit = false;
	// The swept shape already overlapped the surface at the start: Time is 0.
	bool bStartPenetrating = false;
	float Time = 1.f;
	float Distance = 0.f;
	FVector Location = FVector::ZeroVector;
	FVector ImpactPoint = FVector::ZeroVector;
	// Away from the surface: the trace's normal at Location, and the surface's at ImpactPoint.
	FVector Normal = FVector::ZeroVector;
	FVector ImpactNormal = FVector::ZeroVector;
	FVector TraceStart = FVector::ZeroVector;
	FVector TraceEnd = FVector::ZeroVector;
	// The triangle of the mesh that was hit; INDEX_NONE when not a triangle mesh.
	int32 FaceIndex = INDEX_NONE;
	TWeakObjectPtr<UPrimitiveComponent> Component;
	// Of the hit triangle's material; the default physical material when it has none.
	TWeakObjectPtr<UPhysicalMaterial> PhysMaterial;

	UPrimitiveComponent* GetComponent() const { return Component.Get(); }
	AActor* GetActor() const;
	bool IsValidBlockingHit() const { return bBlockingHit && !bStartPenetrating; }
};
