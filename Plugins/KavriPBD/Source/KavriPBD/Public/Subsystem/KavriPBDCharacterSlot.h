#pragma once

#include "CoreMinimal.h"
#include "Components/KavriPBDSkeletalColliderComponent.h"
#include "Solver/KavriPBDGpuRecords.h"
#include "UObject/WeakObjectPtr.h"

class UPhysicsAsset;
class USkeletalMesh;
class USkeletalMeshComponent;

// The skin and collider records the last gather formed for a slot, with what they were formed
// from. Most characters hold their pose between frames (far ones tick rarely), so a gather
// whose inputs are bitwise the same copies the records instead of forming them again.
struct FKavriPBDSlotRecordCache
{
	bool bBonesValid = false;
	bool bCollidersValid = false;
	TWeakObjectPtr<const USkeletalMeshComponent> Mesh;
	TWeakObjectPtr<const USkeletalMesh> Asset;
	FTransform MeshToWorld = FTransform::Identity;
	FTransform RootToWorld = FTransform::Identity;
	FVector Origin = FVector(0.0, 0.0, 0.0);
	TArray<FTransform> Pose;
	// The records after the inertia entry.
	TArray<FPBDBone> Bones;
	float ColliderFriction = 0.f;
	int32 ColliderSlot = -1;
	TArray<FPBDCollider> Colliders;
	// The last inertia record and the two reference frames and origin it was formed from.
	bool bInertiaValid = false;
	FTransform InertiaPrevious = FTransform::Identity;
	FTransform InertiaCurrent = FTransform::Identity;
	FVector InertiaOrigin = FVector(0.0, 0.0, 0.0);
	FPBDBone Inertia;
};

// One character of the solver: a registered skeletal collider (or flesh) component. Its index
// in the subsystem's slot list is the character's slot index, which the component, its
// colliders, its emitted fluid and the settle events carry as the owner.
struct FKavriPBDCharacterSlot
{
	TWeakObjectPtr<UKavriPBDSkeletalColliderComponent> Component;
	// Flesh data were built for it by the last rebuild.
	bool bHasFlesh = false;
	int32 ParticleStart = 0;
	int32 ParticleCount = 0;
	int32 ClusterStart = 0;
	int32 ClusterCount = 0;
	int32 BoneStart = 0;
	// Mesh bones whose skinning transforms the flesh uses, in first-use order.
	TArray<int32> BoneIndices;
	int32 MorphStart = 0;
	int32 MorphCount = 0;
	int32 MorphDeltaStart = 0;
	// Its asset's bind data in the upload, shared by characters with the same asset.
	int32 BindStart = 0;
	int32 BindCount = 0;
	TArray<FName> MorphNames;
	// Its skeletal colliders in this frame's collider list.
	int32 ColliderStart = 0;
	int32 ColliderCount = 0;
	// Last known root position.
	FVector Position = FVector(0.0, 0.0, 0.0);
	// A skeletal mesh component with a mesh was found at the last rebuild.
	bool bHasMesh = false;
	FTransform PrevReferenceTransform = FTransform::Identity;
	bool bHasPrevReference = false;
	// Cleared by every rebuild.
	FKavriPBDSlotRecordCache Records;
};

// A skeletal collider component's collision shapes after filtering, as the gather exports them.
struct FKavriPBDBodyCache
{
	TArray<FKavriPBDBodyShape> Bodies;
	// For each of Bodies, its index in the unfiltered shape list.
	TArray<int32> ShapeIndices;
	int32 NumShapes = 0;
	TWeakObjectPtr<UPhysicsAsset> PhysicsAsset;
	bool bValid = false;
};

namespace KavriPBD
{
	// The body-shape caches of every skeletal collider component, for the program's life; game thread only.
	TMap<TWeakObjectPtr<UKavriPBDSkeletalColliderComponent>, FKavriPBDBodyCache>& GetBodyCaches();
}
