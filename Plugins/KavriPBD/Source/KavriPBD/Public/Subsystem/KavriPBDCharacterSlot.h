#pragma once

// What the subsystem keeps per simulated character between frames: its components, cached
// transforms and the records the last gather formed, so an unchanged character is copied, not
// formed again. Game thread.

#include "CoreMinimal.h"
#include "Components/KavriPBDSkeletalColliderComponent.h"
#include "Components/SceneComponent.h"
#include "Solver/KavriPBDGpuRecords.h"
#include "UObject/WeakObjectPtr.h"

#include <emmintrin.h>
#include <type_traits>

class AActor;
class UKavriPBDFleshComponent;
class UPhysicsAsset;
class USkeletalMesh;
class USkeletalMeshComponent;

namespace KavriPBD
{
	// Bitwise equality: a value that compares equal but is not the same bits (-0, NaN) counts as
	// changed. Compared in line, 16 bytes at a time where the value holds them, since a library
	// compare costs more than the few words the gather's values hold.
	template<typename ValueType>
	FORCEINLINE bool IsSameBits(const ValueType& A, const ValueType& B)
	{
		static_assert(std::is_trivially_copyable_v<ValueType>);
		constexpr SIZE_T Size = sizeof(ValueType);
		if constexpr (Size >= 16 && Size % sizeof(uint64) == 0)
		{
			const uint8* BytesA = reinterpret_cast<const uint8*>(&A);
			const uint8* BytesB = reinterpret_cast<const uint8*>(&B);
			__m128i Difference = _mm_setzero_si128();
			SIZE_T Offset = 0;
			for (; Offset + 16 <= Size; Offset += 16)
			{
				Difference = _mm_or_si128(Difference, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(BytesA + Offset)),
					_mm_loadu_si128(reinterpret_cast<const __m128i*>(BytesB + Offset))));
			}
			if constexpr (Size % 16 != 0)
			{
				Difference = _mm_or_si128(Difference, _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(BytesA + Offset)),
					_mm_loadl_epi64(reinterpret_cast<const __m128i*>(BytesB + Offset))));
			}
			return _mm_movemask_epi8(_mm_cmpeq_epi8(Difference, _mm_setzero_si128())) == 0xFFFF;
		}
		else if constexpr (Size % sizeof(uint64) == 0)
		{
			uint64 Difference = 0;
			for (SIZE_T Offset = 0; Offset < sizeof(ValueType); Offset += sizeof(uint64))
			{
				uint64 WordA;
				uint64 WordB;
				FMemory::Memcpy(&WordA, reinterpret_cast<const uint8*>(&A) + Offset, sizeof(uint64));
				FMemory::Memcpy(&WordB, reinterpret_cast<const uint8*>(&B) + Offset, sizeof(uint64));
				Difference |= WordA ^ WordB;
			}
			return Difference == 0;
		}
		else
		{
			return FMemory::Memcmp(&A, &B, sizeof(ValueType)) == 0;
		}
	}
}

// A scene component's world transform and the location, rotation and scale it was made from:
// making it costs three sines and cosines, reading those costs nothing.
struct FKavriPBDComponentTransformCache
{
	// Side by side, so that the three are told the same by one compare.
	struct FParts
	{
		FVector Location = FVector(0.0, 0.0, 0.0);
		FRotator Rotation = FRotator(0.0, 0.0, 0.0);
		FVector Scale = FVector(1.0, 1.0, 1.0);
	};

	bool bValid = false;
	FParts Parts;
	FTransform Transform = FTransform::Identity;
	// Bumped whenever Transform is made again, so a reader of it can tell it is the same; 0 until
	// the first Get, and too wide to wrap.
	uint64 Revision = 0;

	// The component's GetComponentTransform, made again only when one of its parts changed. In
	// line: a call costs as much as the compares.
	FORCEINLINE const FTransform& Get(const USceneComponent& Component)
	{
		const FParts NewParts{Component.GetComponentLocation(), Component.GetComponentRotation(), Component.GetComponentScale()};
		if (!bValid || !KavriPBD::IsSameBits(NewParts, Parts))
		{
			++Revision;
			Parts = NewParts;
			Transform = Component.GetComponentTransform();
			bValid = true;
		}
		return Transform;
	}
};

// The skin and collider records the last gather formed for a slot, with what they were formed
// from. Most characters hold their pose between frames (far ones tick rarely), so a gather
// whose inputs are the same (the transforms bitwise, the pose by the mesh's bone transform
// revision) copies the records instead of forming them again.
struct FKavriPBDSlotRecordCache
{
	bool bBonesValid = false;
	bool bCollidersValid = false;
	TWeakObjectPtr<const USkeletalMeshComponent> Mesh;
	TWeakObjectPtr<const USkeletalMesh> Asset;
	// The asset's reference pose revision the records were formed with.
	uint32 AssetRevision = 0;
	// The slot's component as last seen and what it is as a flesh component: an object's class
	// never changes, so the cast is made once per component.
	const UKavriPBDSkeletalColliderComponent* CastComponent = nullptr;
	UKavriPBDFleshComponent* CastFlesh = nullptr;
	// The owner found for OwnerComponent when it was the component's outer itself (null otherwise).
	const UKavriPBDSkeletalColliderComponent* OwnerComponent = nullptr;
	const AActor* Owner = nullptr;
	// The component's entry in the body caches, found while the caches' revision was
	// BodyCacheRevision; an entry stays where it is until the caches gain or lose one.
	const UKavriPBDSkeletalColliderComponent* BodyCacheComponent = nullptr;
	const struct FKavriPBDBodyCache* BodyCache = nullptr;
	uint64 BodyCacheRevision = 0;
	FKavriPBDComponentTransformCache MeshTransform;
	FKavriPBDComponentTransformCache RootTransform;
	// The revisions of the two transforms the records were formed with; the root's is 0 when the
	// root was the mesh and ~0 when there was none.
	uint64 MeshToWorldRevision = 0;
	uint64 RootToWorldRevision = 0;
	// The subsystem's origin revision the records were formed at; its revisions start at 1.
	uint64 OriginRevision = 0;
	uint32 PoseRevision = 0;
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
	// What the frames above and the slot's stored reference frame are as revisions: the mesh
	// transform's revision each holds the bits of (0 when it is a bone's or not known) and the
	// origin's revision. The slot's stored frame is written by the gather alone.
	uint64 PrevReferenceRevision = 0;
	uint64 InertiaPreviousRevision = 0;
	uint64 InertiaCurrentRevision = 0;
	uint64 InertiaOriginRevision = 0;
};

// The nearest characters with colliders the last gather found for every slot, with the slot
// positions, the slots that had colliders and the distance it searched within; the search
// depends on nothing else, so a gather with the same ones takes the result as it is.
struct FKavriPBDNeighbourCache
{
	bool bValid = false;
	double DistanceSquared = 0.0;
	TArray<FVector> Positions;
	TArray<bool> HasColliders;
	// Four slots per slot, nearest first; -1 past the ones found.
	TArray<int32> Nearest;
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
	// Bumped by whatever adds, removes or rebuilds an entry of the body caches, so that a pointer
	// to an entry found at one revision stands for it while the revision is the same; never 0.
	uint64& GetBodyCachesRevision();
}
