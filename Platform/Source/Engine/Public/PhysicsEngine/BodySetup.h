#pragma once

#include "CoreMinimal.h"
#include "Chaos/TriangleMeshImplicitObject.h"
#include "PhysicsEngine/BodyInstance.h"
#include "UObject/Object.h"
#include "BodySetup.generated.h"

// The collision shapes of one body of a physics asset, in its bone's space, as data.
struct FKShapeElem
{
	// The element's own collision switch (the body's is on the body instance).
	bool bContributeToCollision = true;
	bool GetCollisionEnabled() const { return bContributeToCollision; }
};

struct FKSphereElem : FKShapeElem
{
	FVector Center = FVector::ZeroVector;
	float Radius = 1.f;
};

// A capsule along its local z axis; Length is the distance between the two sphere centres.
struct FKSphylElem : FKShapeElem
{
	FVector Center = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	float Radius = 1.f;
	float Length = 1.f;
};

// X, Y and Z are the full sizes along the box's axes.
struct FKBoxElem : FKShapeElem
{
	FVector Center = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	float X = 1.f;
	float Y = 1.f;
	float Z = 1.f;
};

struct FKAggregateGeom
{
	TArray<FKSphereElem> SphereElems;
	TArray<FKSphylElem> SphylElems;
	TArray<FKBoxElem> BoxElems;
};

namespace EBodyCollisionResponse
{
	enum Type
	{
		BodyCollision_Enabled,
		BodyCollision_Disabled,
	};
}

// Which shapes answer simple and complex queries.
enum ECollisionTraceFlag : int
{
	CTF_UseDefault,
	CTF_UseSimpleAndComplex,
	CTF_UseSimpleAsComplex,
	// The triangle meshes answer every query, simple ones included.
	CTF_UseComplexAsSimple,
	CTF_MAX,
};

UCLASS()
class UBodySetup : public UObject
{
	GENERATED_BODY()

public:
	// Drops the triangle meshes and marks the physics meshes as not made.
	void ClearPhysicsMeshes();

	// Complex collision, already built: the scene queries these as given, nothing is cooked.
	TArray<Chaos::FTriangleMeshImplicitObjectPtr> TriMeshGeometries;
	// Set by whoever filled TriMeshGeometries.
	bool bCreatedPhysicsMeshes = false;
	// Whether a mirrored copy is made for negatively scaled users; the stand-in flips the winding
	// of a mirrored placement instead.
	bool bGenerateMirroredCollision = true;
	// Triangles block from both sides; otherwise a query hitting a back face passes through it.
	bool bDoubleSidedGeometry = false;
	TEnumAsByte<ECollisionTraceFlag> CollisionTraceFlag = CTF_UseDefault;

	FName BoneName;
	TEnumAsByte<EBodyCollisionResponse::Type> CollisionReponse = EBodyCollisionResponse::BodyCollision_Enabled;
	FBodyInstance DefaultInstance;
	FKAggregateGeom AggGeom;
};

// A body setup of a skeletal mesh's physics asset.
UCLASS()
class USkeletalBodySetup : public UBodySetup
{
	GENERATED_BODY()
};
