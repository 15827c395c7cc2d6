#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "Engine/CollisionTypes.h"
#include "Engine/EngineTypes.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class UPhysicalMaterial;
class UPrimitiveComponent;

// One rigid body of a component, as data: no simulation runs. The updates a physics scene would
// receive are counted so callers can see which of them were asked for.
struct FBodyInstance
{
	// The bone this body follows; none for a single-body component.
	FName BodyBoneName;
	// The body this one is welded into, if any: welded bodies simulate as part of it.
	FBodyInstance* WeldParent = nullptr;

	FVector Scale3D = FVector::OneVector;
	float LinearDamping = 0.01f;
	float AngularDamping = 0.0f;
	// Collision of each shape of the body (one shape unless said otherwise).
	TArray<TEnumAsByte<ECollisionEnabled::Type>> ShapeCollision = {ECollisionEnabled::QueryAndPhysics};

	// Returns whether the scale was applied: an unchanged scale is skipped unless forced.
	bool UpdateBodyScale(const FVector& InScale3D, bool bForceUpdate = false);
	// Hands LinearDamping and AngularDamping to the physics body.
	void UpdateDampingProperties() { ++NumDampingUpdates; }
	void UpdateMassProperties() { ++NumMassUpdates; }

	// NoCollision for a shape index the body does not have.
	ECollisionEnabled::Type GetShapeCollisionEnabled(int32 ShapeIndex) const;
	// Sets one shape's collision and refreshes the body's filter data; out-of-range indices are ignored.
	void SetShapeCollisionEnabled(int32 ShapeIndex, ECollisionEnabled::Type NewType, bool bUpdateMassProperties = true);

	// The body's collision settings. Changing what it collides with refreshes its filter data.
	ECollisionEnabled::Type GetCollisionEnabled() const { return CollisionEnabled; }
	void SetCollisionEnabled(ECollisionEnabled::Type NewType, bool bUpdatePhysicsFilterData = true);
	ECollisionChannel GetObjectType() const { return ObjectType; }
	void SetObjectType(ECollisionChannel Channel) { ObjectType = Channel; }
	const FCollisionResponseContainer& GetResponseToChannels() const { return ResponseToChannels; }
	void SetResponseToChannels(const FCollisionResponseContainer& NewResponses);
	const FWalkableSlopeOverride& GetWalkableSlopeOverride() const { return WalkableSlopeOverride; }
	void SetWalkableSlopeOverride(const FWalkableSlopeOverride& NewOverride) { WalkableSlopeOverride = NewOverride; }
	FName GetCollisionProfileName() const { return CollisionProfileName; }
	void SetCollisionProfileName(FName InCollisionProfileName) { CollisionProfileName = InCollisionProfileName; }
	// Takes the collision settings of the named profile: "BlockAll" (query and physics, world
	// static, blocks every channel) and "NoCollision" are known. An unknown profile leaves the
	// settings, and is logged when bVerifyProfile is set.
	void LoadProfileData(bool bVerifyProfile);
	// Replaces the physical material of every shape when set.
	TObjectPtr<UPhysicalMaterial> PhysMaterialOverride;

	// The component the body belongs to: hits on it name this component.
	TWeakObjectPtr<UPrimitiveComponent> OwnerComponent;
	// Takes the physical material of each of the owner's material slots again (the override, else
	// the slot material's, else the default): PhysicalMaterials[i] answers for material index i.
	void UpdatePhysicalMaterials();
	TArray<TWeakObjectPtr<UPhysicalMaterial>> PhysicalMaterials;
	// The physical material of a triangle's material index, the default one out of range.
	UPhysicalMaterial* GetPhysicalMaterial(int32 MaterialIndex) const;

	int32 NumScaleUpdates = 0;
	int32 NumDampingUpdates = 0;
	int32 NumMassUpdates = 0;
	int32 NumFilterUpdates = 0;

	// Protected: the reflection reaches the settings through a derived type.
protected:
	TEnumAsByte<ECollisionEnabled::Type> CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
	ECollisionChannel ObjectType = ECC_WorldStatic;
	FCollisionResponseContainer ResponseToChannels;
	FWalkableSlopeOverride WalkableSlopeOverride;
	FName CollisionProfileName = FName(TEXT("Custom"));
};

// After the definition: the reflection's registration needs the complete type.
#include "PhysicsEngine/BodyInstanceReflection.h"
