#include "Components/KavriPBDColliderComponent.h"
#include "Components/KavriPBDFluidEmitterComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/World.h"
#include "Math/TranslationMatrix.h"
#include "Flesh/KavriPBDFleshComponent.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "PhysicsEngine/PhysicsAsset.h"
#include "Settings/KavriPBDConsoleVariables.h"
#include "Settings/KavriPBDSettings.h"
#include "Solver/KavriPBDGpuSolver.h"
#include "Solver/KavriPBDStepInput.h"
#include "Subsystem/KavriPBDSubsystem.h"

namespace
{
	using KavriPBD::IsSameBits;

	const FPBDCharacter DefaultCharacter;
	// The identity, the inertia entry of a character whose flesh does not follow a frame.
	const FPBDBone IdentityBone;

	// The record rows of a row-vector matrix: row k of the record is column k of the matrix.
	FPBDBone ToBone(const FMatrix& M)
	{
		FPBDBone Bone;
		float* Rows[3] = {Bone.R0, Bone.R1, Bone.R2};
		for (int32 Row = 0; Row < 3; ++Row)
		{
			for (int32 Column = 0; Column < 4; ++Column)
			{
				Rows[Row][Column] = float(M.M[Column][Row]);
			}
		}
		return Bone;
	}

	// The skin record of a bone: its inverse reference matrix times its world matrix, the origin
	// taken off the translation. Only the three matrix columns the record keeps are formed, each
	// sum in the order of the full matrix product, so the record is the same as from that product.
	FPBDBone MakeSkinBone(const FMatrix44f& InvRef, const FMatrix& World, const FVector& Origin)
	{
		FPBDBone Bone;
		float* Rows[3] = {Bone.R0, Bone.R1, Bone.R2};
		for (int32 Row = 0; Row < 4; ++Row)
		{
			const double I0 = double(InvRef.M[Row][0]);
			const double I1 = double(InvRef.M[Row][1]);
			const double I2 = double(InvRef.M[Row][2]);
			const double I3 = double(InvRef.M[Row][3]);
			for (int32 Column = 0; Column < 3; ++Column)
			{
				const double Value = I0 * World.M[0][Column] + I1 * World.M[1][Column] + I2 * World.M[2][Column] + I3 * World.M[3][Column];
				Rows[Column][Row] = float(Row == 3 ? Value - Origin[Column] : Value);
			}
		}
		return Bone;
	}

	// Two references name the same object: the same slot and serial number. Right after one of
	// them resolved, that is the object's identity without resolving the other.
	bool IsSameReference(const FWeakObjectPtr& A, const FWeakObjectPtr& B)
	{
		return A.GetObjectIndex() == B.GetObjectIndex() && A.GetSerialNumber() == B.GetSerialNumber();
	}

	FMatrix WithOriginSubtracted(FMatrix M, const FVector& Origin)
	{
		M.SetOrigin(M.GetOrigin() - Origin);
		return M;
	}

	// Where a point rigidly attached to the reference frame at Previous, relative to the origin, is at Current.
	FPBDBone MakeInertiaTransform(const FTransform& Previous, const FTransform& Current, const FVector& Origin)
	{
		const FMatrix M = FMatrix(UE::Math::TTranslationMatrix<double>(Origin)) * Previous.ToMatrixWithScale().Inverse() * Current.ToMatrixWithScale() * FMatrix(UE::Math::TTranslationMatrix<double>(-Origin));
		return ToBone(M);
	}

	void StoreVector(float* Out, const FVector& V)
	{
		Out[0] = float(V.X);
		Out[1] = float(V.Y);
		Out[2] = float(V.Z);
	}

	// ComputeLODTier with what the gather has already read: the flesh component (null for
	// another component), the mesh and the "kavri.pbd.ForceLOD" value. In line in the gather,
	// which asks it of every character.
	FORCEINLINE EKavriPBDLODTier ComputeTier(const FKavriPBDCharacterSlot& Slot, const bool bHasComponent, const UKavriPBDFleshComponent* Flesh,
		const USkeletalMeshComponent* Mesh, const int32 Forced, const UKavriPBDSettings& Settings, const FVector& ViewPosition, const bool bHasView)
	{
		if (Forced >= 0)
		{
			return EKavriPBDLODTier(FMath::Min(Forced, 3));
		}
		if (Flesh && Flesh->bForceLOD)
		{
			return Flesh->ForcedLOD;
		}
		if (!bHasView)
		{
			return EKavriPBDLODTier::Full;
		}
		const float Distance = float(FVector::Dist(ViewPosition, Slot.Position));
		if (bHasComponent && Settings.bUseVisibilityForLOD)
		{
			if (Mesh && !Mesh->WasRecentlyRendered(0.5f))
			{
				return Distance < Settings.LOD2Distance ? EKavriPBDLODTier::Cheap : EKavriPBDLODTier::Off;
			}
		}
		if (Distance < Settings.LOD1Distance)
		{
			return EKavriPBDLODTier::Full;
		}
		if (Distance < Settings.LOD2Distance)
		{
			return EKavriPBDLODTier::Reduced;
		}
		return Distance < Settings.LOD3Distance ? EKavriPBDLODTier::Cheap : EKavriPBDLODTier::Off;
	}

	bool GetView(const UWorld& World, FVector& OutView)
	{
		const TArray<APlayerController*>& Controllers = World.GetPlayerControllers();
		const APlayerController* Controller = Controllers.IsEmpty() ? nullptr : Controllers[0];
		if (!Controller)
		{
			return false;
		}
		if (Controller->PlayerCameraManager)
		{
			OutView = Controller->PlayerCameraManager->GetCameraLocation();
		}
		else
		{
			// The controller's own view point: its pawn's, or its own without one.
			const APawn* Pawn = Controller->GetPawn();
			OutView = Pawn ? Pawn->GetActorLocation() : Controller->GetActorLocation();
		}
		return true;
	}
}

namespace
{
	// Each slot's component, its owner's root, its mesh and the mesh's asset, looked up once for
	// the whole gather.
	struct FSlotObjects
	{
		UKavriPBDSkeletalColliderComponent* Component;
		const USceneComponent* Root;
		USkeletalMeshComponent* Mesh;
		const USkeletalMesh* SkinnedAsset;
	};

	// A slot's collider range.
	struct FColliderRange
	{
		int32 Start;
		int32 Count;
	};

	// The objects of every slot and its position, in a loop of their own: the lookups of one slot
	// do not wait for another's, so their reads of scattered objects overlap.
	void ResolveSlotObjects(const int32 NumSlots, FKavriPBDCharacterSlot* const Slots, FSlotObjects* const Objects, FVector* const Positions)
	{
		for (int32 SlotIndex = 0; SlotIndex < NumSlots; ++SlotIndex)
		{
			FKavriPBDCharacterSlot& Slot = Slots[SlotIndex];
			FKavriPBDSlotRecordCache& Cached = Slot.Records;
			UKavriPBDSkeletalColliderComponent* Component = Slot.Component.Get();
			const AActor* Owner = nullptr;
			if (Component)
			{
				// The owner is the first actor among the outers; while the component's outer is the
				// actor found last time, it is that actor again without walking the outers.
				const UObject* Outer = Component->GetOuter();
				if (Component == Cached.OwnerComponent && Outer == Cached.Owner && Outer)
				{
					Owner = Cached.Owner;
				}
				else
				{
					Owner = Component->GetOwner();
					Cached.OwnerComponent = Component;
					Cached.Owner = Owner == Outer ? Owner : nullptr;
				}
			}
			const USceneComponent* Root = Owner ? Owner->GetRootComponent() : nullptr;
			if (Root)
			{
				Slot.Position = Root->GetComponentLocation();
			}
			Positions[SlotIndex] = Slot.Position;
			USkeletalMeshComponent* Mesh = Component ? Component->GetSkeletalMeshComponent() : nullptr;
			Objects[SlotIndex] = {Component, Root, Mesh, Mesh ? Mesh->GetSkinnedAsset() : nullptr};
		}
	}

	void GatherWorldColliders(const TArray<TWeakObjectPtr<UKavriPBDColliderComponent>>& WorldColliders, const FVector& Origin, FKavriPBDStepInput& Step)
	{
		Step.Colliders.Reset(WorldColliders.Num());
		for (const TWeakObjectPtr<UKavriPBDColliderComponent>& Weak : WorldColliders)
		{
			const UKavriPBDColliderComponent* Collider = Weak.Get();
			if (Collider && Collider->bEnabled)
			{
				Collider->ExportCollider(Origin, Step.Colliders.AddDefaulted_GetRef());
			}
		}
		Step.NumWorldColliders = Step.Colliders.Num();
	}

	// Forms every slot's character record, its inertia entry and skin records, its skeletal
	// colliders and morph weights. The per-slot steps are in line: the gather asks them of every
	// character, and a call costs more than most of what they do.
	struct FCharacterGather
	{
		UKavriPBDSubsystem& Subsystem;
		const UKavriPBDSettings& S;
		FKavriPBDStepInput& Step;
		const int32 NumSubsteps;
		const FVector Origin;
		const uint64 OriginRevision;
		const FVector View;
		const bool bHasView;
		const int32 FleshSwitch;
		const int32 ForcedLOD;
		// The body caches' revision, read through as refreshes bump it.
		const uint64& BodyCachesRevision;
		FPBDBone* Bones = nullptr;
		int32 NumBones = 0;
		int32 NumBoneEntries = 0;
		int32 NumCollidersWritten = 0;

		FCharacterGather(UKavriPBDSubsystem& InSubsystem, const UKavriPBDSettings& InSettings, FKavriPBDStepInput& InStep, const int32 InNumSubsteps, const FVector& InOrigin,
			const uint64 InOriginRevision, const FVector& InView, const bool bInHasView)
			: Subsystem(InSubsystem)
			, S(InSettings)
			, Step(InStep)
			, NumSubsteps(InNumSubsteps)
			, Origin(InOrigin)
			, OriginRevision(InOriginRevision)
			, View(InView)
			, bHasView(bInHasView)
			, FleshSwitch(CVarKavriPBDFlesh.GetValueOnGameThread())
			, ForcedLOD(CVarKavriPBDForceLOD.GetValueOnGameThread())
			, BodyCachesRevision(KavriPBD::GetBodyCachesRevision())
		{
		}

		// Every record is assigned whole by GatherSlot. Every slot writes one inertia entry and one
		// skin record per bone index, so the bone list is sized once and filled through a cursor.
		// Skeletal colliders are written through a cursor into room made ahead for as many as the
		// last gather gave, which they mostly are again.
		void SizeLists(const TArray<FKavriPBDCharacterSlot>& Slots)
		{
			Step.Characters.SetNumUninitialized(Slots.Num());
			Step.Bones.Reset();
			Step.MorphWeights.Reset();
			int32 NumColliders = Step.Colliders.Num();
			for (const FKavriPBDCharacterSlot& Slot : Slots)
			{
				NumBoneEntries += 1 + Slot.BoneIndices.Num();
				NumColliders += Slot.ColliderCount;
			}
			Step.Bones.SetNumUninitialized(NumBoneEntries);
			Bones = Step.Bones.GetData();
			NumCollidersWritten = Step.Colliders.Num();
			Step.Colliders.SetNumUninitialized(NumColliders);
		}

		// A frame that needs more room than made grows it; Finish cuts the list to the written ones.
		FORCEINLINE FPBDCollider* MakeColliderRoom(const int32 Count)
		{
			if (NumCollidersWritten + Count > Step.Colliders.Num())
			{
				Step.Colliders.SetNumUninitialized(FMath::Max(NumCollidersWritten + Count, 2 * Step.Colliders.Num()));
			}
			FPBDCollider* const Room = Step.Colliders.GetData() + NumCollidersWritten;
			NumCollidersWritten += Count;
			return Room;
		}

		void Finish()
		{
			check(NumBones == NumBoneEntries);
			Step.Colliders.SetNumUninitialized(NumCollidersWritten, EAllowShrinking::No);
		}

		// The slot's tier and the record's flags (1 simulated this frame, 2 reset, 4 flesh active,
		// 8 skinned); takes a pending reset and steps the reduced tier's toggle.
		FORCEINLINE uint32 ChooseTierAndFlags(const FKavriPBDCharacterSlot& Slot, UKavriPBDFleshComponent* Flesh, const USkeletalMeshComponent* Mesh, const bool bSkinned,
			EKavriPBDLODTier& OutTier)
		{
			OutTier = EKavriPBDLODTier::Off;
			uint32 Flags = 0;
			if (bSkinned)
			{
				OutTier = ComputeTier(Slot, true, Flesh, Mesh, ForcedLOD, S, View, bHasView);
				Flags = 8;
				// At tier Off the flesh is not active, so a pending reset waits for the character to come back.
				if (Flesh && Slot.bHasFlesh && FleshSwitch != 0 && Flesh->bSimulate && OutTier != EKavriPBDLODTier::Off)
				{
					switch (OutTier)
					{
					case EKavriPBDLODTier::Full:
						Flags = 13;
						break;
					case EKavriPBDLODTier::Reduced:
						Flags = Flesh->bReducedTickToggle ? 12 : 13;
						Flesh->bReducedTickToggle = !Flesh->bReducedTickToggle;
						break;
					default:
						Flags = 12;
						break;
					}
					if (Flesh->bResetPending)
					{
						Flags |= 2;
						Flesh->bResetPending = false;
					}
					if (Flags & 1)
					{
						++Subsystem.Stats.NumSimulatedCharacters;
					}
				}
			}
			if (Flesh)
			{
				Flesh->CurrentLOD = (Flags & 4) ? OutTier : EKavriPBDLODTier::Off;
			}
			return Flags;
		}

		// The inertia entry of an active flesh: where the reference frame (the mesh's own or a
		// bone's) moved since the last simulated frame. The identity otherwise.
		FORCEINLINE const FPBDBone* FollowInertiaReference(FKavriPBDCharacterSlot& Slot, const UKavriPBDFleshComponent* Flesh, USkeletalMeshComponent* Mesh,
			const FTransform& MeshToWorld, const uint32 Flags)
		{
			FKavriPBDSlotRecordCache& Cached = Slot.Records;
			const FPBDBone* Inertia = &IdentityBone;
			if (!(Flesh && (Flags & 4) && Mesh))
			{
				Slot.bHasPrevReference = false;
				return Inertia;
			}
			// ReferenceRevision is the mesh transform cache's revision of the mesh's own frame and
			// 0 for a bone's: one nonzero revision is one transform, so frames told by revisions
			// need no compare of their bits.
			// In line: a call of it costs more than most of what it does.
			auto FollowReference = [&](const FTransform& Reference, const uint64 ReferenceRevision) __attribute__((always_inline))
			{
				if (NumSubsteps > 0 && (Flags & 1))
				{
					if (!(Flags & 2) && Slot.bHasPrevReference)
					{
						const bool bSameFrames = Cached.bInertiaValid && ReferenceRevision != 0 && Cached.PrevReferenceRevision != 0
							&& Cached.InertiaPreviousRevision == Cached.PrevReferenceRevision && Cached.InertiaCurrentRevision == ReferenceRevision
							&& Cached.InertiaOriginRevision == OriginRevision;
						if (!bSameFrames)
						{
							if (!Cached.bInertiaValid || !IsSameBits(Cached.InertiaPrevious, Slot.PrevReferenceTransform) || !IsSameBits(Cached.InertiaCurrent, Reference)
								|| !IsSameBits(Cached.InertiaOrigin, Origin))
							{
								Cached.Inertia = MakeInertiaTransform(Slot.PrevReferenceTransform, Reference, Origin);
								Cached.InertiaPrevious = Slot.PrevReferenceTransform;
								Cached.InertiaCurrent = Reference;
								Cached.InertiaOrigin = Origin;
								Cached.bInertiaValid = true;
							}
							// The cached frames now hold the bits of these revisions.
							Cached.InertiaPreviousRevision = Cached.PrevReferenceRevision;
							Cached.InertiaCurrentRevision = ReferenceRevision;
							Cached.InertiaOriginRevision = OriginRevision;
						}
						Inertia = &Cached.Inertia;
					}
					// Mostly the same frame as last time, which a revision or a compare tells for less than a copy.
					if ((ReferenceRevision == 0 || Cached.PrevReferenceRevision != ReferenceRevision) && !IsSameBits(Slot.PrevReferenceTransform, Reference))
					{
						Slot.PrevReferenceTransform = Reference;
					}
					Cached.PrevReferenceRevision = ReferenceRevision;
					Slot.bHasPrevReference = true;
				}
				else if ((Flags & 2) || !Slot.bHasPrevReference)
				{
					// A stored frame with no reset stays, so the next simulated frame spans the skipped ones.
					Slot.PrevReferenceTransform = Reference;
					Cached.PrevReferenceRevision = ReferenceRevision;
					Slot.bHasPrevReference = true;
				}
			};
			const int32 ReferenceBone = Flesh->InertiaReferenceBone.IsNone() ? INDEX_NONE : Mesh->GetBoneIndex(Flesh->InertiaReferenceBone);
			if (ReferenceBone != INDEX_NONE)
			{
				FollowReference(Mesh->GetBoneTransform(ReferenceBone, MeshToWorld), 0);
			}
			else
			{
				FollowReference(MeshToWorld, Cached.MeshTransform.Revision);
			}
			return Inertia;
		}

		// One skin record per bone index: copied from the slot's cache while the mesh, its asset,
		// pose, transforms and the origin are those they were formed from, formed again otherwise.
		FORCEINLINE void GatherSkinBones(FKavriPBDCharacterSlot& Slot, const FSlotObjects& Objects, const FTransform& MeshToWorld)
		{
			FKavriPBDSlotRecordCache& Cached = Slot.Records;
			UKavriPBDSkeletalColliderComponent* Component = Objects.Component;
			USkeletalMeshComponent* Mesh = Objects.Mesh;
			const USkeletalMesh* SkinnedAsset = Objects.SkinnedAsset;
			const TArray<FMatrix44f>* InvRef = SkinnedAsset ? &SkinnedAsset->GetRefBasesInvMatrix() : nullptr;
			const USceneComponent* Root = Objects.Root;
			const TArray<FTransform>* Posed = Mesh ? &Mesh->GetComponentSpaceTransforms() : nullptr;
			const FTransform& RootToWorld = Root == Mesh ? MeshToWorld : (Root ? Cached.RootTransform.Get(*Root) : FTransform::Identity);
			// A transform cache read once is past revision 0, so 0 can stand for the mesh's own.
			const uint64 RootToWorldRevision = Root == Mesh ? 0 : (Root ? Cached.RootTransform.Revision : ~uint64(0));
			const uint32 AssetRevision = SkinnedAsset ? SkinnedAsset->GetRefBasesInvMatrixRevision() : 0;
			// The component's reference to the mesh resolved in this gather, so the cached one names the
			// same mesh when it is the same reference.
			const bool bSameInputs = Mesh && IsSameReference(Cached.Mesh.GetWeakPtr(), Component->GetSkeletalMeshComponentReference().GetWeakPtr())
				&& Cached.Asset.Get() == SkinnedAsset && Cached.AssetRevision == AssetRevision
				&& Cached.MeshToWorldRevision == Cached.MeshTransform.Revision
				&& Cached.RootToWorldRevision == RootToWorldRevision && Cached.OriginRevision == OriginRevision && Cached.PoseRevision == Mesh->GetBoneTransformRevisionNumber();
			if (!bSameInputs)
			{
				Cached.bBonesValid = false;
				Cached.bCollidersValid = false;
			}
			const int32 FirstSkinBone = NumBones;
			if (Cached.bBonesValid && Cached.Bones.Num() == Slot.BoneIndices.Num())
			{
				FMemory::Memcpy(Bones + NumBones, Cached.Bones.GetData(), sizeof(FPBDBone) * Cached.Bones.Num());
				NumBones += Cached.Bones.Num();
			}
			else
			{
				// Bones the skin cannot place follow the root; its record is formed once.
				bool bHasRootBone = false;
				FPBDBone RootBone;
				const int32 NumMeshBones = Mesh ? Mesh->GetNumBones() : 0;
				for (const int32 Bone : Slot.BoneIndices)
				{
					if (Mesh && InvRef && Bone >= 0 && Bone < NumMeshBones && InvRef->IsValidIndex(Bone))
					{
						// The posed bone times the mesh's transform, as the mesh's own lookup forms it.
						const FTransform World = Posed->IsValidIndex(Bone) ? (*Posed)[Bone] * MeshToWorld : Mesh->GetBoneTransform(Bone, MeshToWorld);
						Bones[NumBones++] = MakeSkinBone((*InvRef)[Bone], World.ToMatrixWithScale(), Origin);
						continue;
					}
					if (!bHasRootBone)
					{
						RootBone = ToBone(WithOriginSubtracted(RootToWorld.ToMatrixWithScale(), Origin));
						bHasRootBone = true;
					}
					Bones[NumBones++] = RootBone;
				}
			}
			if (Mesh && !bSameInputs)
			{
				Cached.Mesh = Mesh;
				Cached.Asset = SkinnedAsset;
				Cached.AssetRevision = AssetRevision;
				Cached.MeshToWorldRevision = Cached.MeshTransform.Revision;
				Cached.RootToWorldRevision = RootToWorldRevision;
				Cached.OriginRevision = OriginRevision;
				Cached.PoseRevision = Mesh->GetBoneTransformRevisionNumber();
			}
			if (Mesh && !Cached.bBonesValid)
			{
				Cached.Bones.Reset(Slot.BoneIndices.Num());
				Cached.Bones.Append(Bones + FirstSkinBone, NumBones - FirstSkinBone);
				Cached.bBonesValid = true;
			}
		}

		// The slot's body colliders, from its body cache (refreshed when stale or of another
		// physics asset) at its bones' transforms, copied from the slot's cache when unchanged. The
		// number written.
		FORCEINLINE int32 GatherSkeletalColliders(const int32 SlotIndex, FKavriPBDCharacterSlot& Slot, UKavriPBDSkeletalColliderComponent* Component, USkeletalMeshComponent* Mesh,
			const FTransform& MeshToWorld)
		{
			FKavriPBDSlotRecordCache& Cached = Slot.Records;
			const FKavriPBDBodyCache* Cache = Cached.BodyCache;
			if (Cached.BodyCacheComponent != Component || Cached.BodyCacheRevision != BodyCachesRevision)
			{
				Cache = KavriPBD::GetBodyCaches().Find(TWeakObjectPtr<UKavriPBDSkeletalColliderComponent>(Component));
				Cached.BodyCacheComponent = Component;
				Cached.BodyCache = Cache;
				Cached.BodyCacheRevision = BodyCachesRevision;
			}
			if (!Cache || !Cache->bValid || Cache->PhysicsAsset.Get() != Component->GetPhysicsAssetWithMesh(Mesh))
			{
				Subsystem.RefreshBodyCache(Component);
				Cache = KavriPBD::GetBodyCaches().Find(TWeakObjectPtr<UKavriPBDSkeletalColliderComponent>(Component));
				Cached.BodyCacheComponent = Component;
				Cached.BodyCache = Cache;
				Cached.BodyCacheRevision = BodyCachesRevision;
				Cached.bCollidersValid = false;
				if (Slot.bHasFlesh)
				{
					// The flesh's ignore-shape remap follows the body list.
					Subsystem.bSlotsDirty = true;
				}
			}
			if (Cached.bCollidersValid && Cached.ColliderSlot == SlotIndex && Cached.ColliderFriction == Component->ColliderFriction
				&& Cached.Colliders.Num() == Cache->Bodies.Num())
			{
				FMemory::Memcpy(MakeColliderRoom(Cached.Colliders.Num()), Cached.Colliders.GetData(), sizeof(FPBDCollider) * Cached.Colliders.Num());
				return Cache->Bodies.Num();
			}
			const int32 NumMeshBones = Mesh ? Mesh->GetNumBones() : 0;
			FPBDCollider* const Room = MakeColliderRoom(Cache->Bodies.Num());
			for (int32 Index = 0; Index < Cache->Bodies.Num(); ++Index)
			{
				const FKavriPBDBodyShape& Body = Cache->Bodies[Index];
				const FTransform BoneTransform = Body.BoneIndex >= 0 && Body.BoneIndex < NumMeshBones ? Mesh->GetBoneTransform(Body.BoneIndex, MeshToWorld) : MeshToWorld;
				Room[Index] = FPBDCollider();
				UKavriPBDSkeletalColliderComponent::ExportBodyCollider(Body, BoneTransform, Origin, SlotIndex, Component->ColliderFriction, 1.f, Room[Index]);
			}
			Cached.Colliders.Reset(Cache->Bodies.Num());
			Cached.Colliders.Append(Room, Cache->Bodies.Num());
			Cached.ColliderSlot = SlotIndex;
			Cached.ColliderFriction = Component->ColliderFriction;
			Cached.bCollidersValid = true;
			return Cache->Bodies.Num();
		}

		static FORCEINLINE void WriteFleshScales(UKavriPBDFleshComponent& Flesh, const UKavriPBDSettings& Settings, FPBDCharacter& E)
		{
			// Mostly no morph is named, which needs no call.
			const float W = Flesh.MaterialScaleMorph.IsNone() ? 0.f : Flesh.GetMaterialMorphWeight();
			E.StiffnessScale = Flesh.StiffnessScale * (1.f + (Flesh.MorphStiffnessScale - 1.f) * W);
			E.DampingScale = Flesh.DampingScale;
			E.MassScale = Flesh.MassScale * (1.f + (1.f / FMath::Max(0.1f, Flesh.MorphStiffnessScale) - 1.f) * W);
			E.GravityScale = Flesh.GravityScale * Settings.FleshGravityScale;
			E.PinningScale = FMath::Max(0.f, Flesh.PinningScale);
			E.InertiaScale = FMath::Clamp(Flesh.InertiaScale, 0.f, 1.f);
		}

		// The slot's records: its character, inertia entry, skin records, morph weights and
		// skeletal colliders. The collider range goes into Range.
		FORCEINLINE void GatherSlot(const int32 SlotIndex, FKavriPBDCharacterSlot& Slot, const FSlotObjects& Objects, FPBDCharacter& E, FColliderRange& Range)
		{
			UKavriPBDSkeletalColliderComponent* Component = Objects.Component;
			FKavriPBDSlotRecordCache& Cached = Slot.Records;
			if (Component != Cached.CastComponent)
			{
				Cached.CastComponent = Component;
				Cached.CastFlesh = Cast<UKavriPBDFleshComponent>(Component);
			}
			UKavriPBDFleshComponent* Flesh = Cached.CastFlesh;
			USkeletalMeshComponent* Mesh = Objects.Mesh;
			// A copy of known size is a few vector moves; assigning a new record clears it with a string store first.
			FMemory::Memcpy(&E, &DefaultCharacter, sizeof(FPBDCharacter));
			E.ParticleStart = Slot.ParticleStart;
			E.ParticleCount = Slot.ParticleCount;
			E.ClusterStart = Slot.ClusterStart;
			E.ClusterCount = Slot.ClusterCount;
			Slot.BoneStart = NumBones + 1;
			E.BoneStart = Slot.BoneStart;
			E.MorphStart = Slot.MorphStart;
			E.MorphCount = Slot.MorphCount;
			E.MorphDeltaStart = Slot.MorphDeltaStart;

			const bool bSkinned = Mesh && Slot.bHasMesh && Objects.SkinnedAsset;
			// Read once: every bone's world transform is relative to it.
			// Transforms are referred to, not copied: a copy of one is a string move.
			const FTransform& MeshToWorld = Mesh ? Cached.MeshTransform.Get(*Mesh) : FTransform::Identity;
			EKavriPBDLODTier Tier;
			const uint32 Flags = ChooseTierAndFlags(Slot, Flesh, Mesh, bSkinned, Tier);
			E.FleshIterations = Tier == EKavriPBDLODTier::Full ? S.FleshIterations : S.FleshIterationsReduced;
			E.Flags = Flags;

			// Copied into the list once, from wherever it is.
			Bones[NumBones++] = *FollowInertiaReference(Slot, Flesh, Mesh, MeshToWorld, Flags);
			GatherSkinBones(Slot, Objects, MeshToWorld);
			for (const FName& Morph : Slot.MorphNames)
			{
				Step.MorphWeights.Add(KavriPBD::GetMorphWeight(Mesh, Morph));
			}

			// Kept in locals and stored once: a record field read back right after a narrower
			// store to it waits for the store.
			const int32 ColliderStart = NumCollidersWritten;
			int32 ColliderCount = 0;
			if (bSkinned && Tier != EKavriPBDLODTier::Off && Component->bCollisionEnabled)
			{
				ColliderCount = GatherSkeletalColliders(SlotIndex, Slot, Component, Mesh, MeshToWorld);
			}
			Slot.ColliderStart = ColliderStart;
			Slot.ColliderCount = ColliderCount;
			Range = {ColliderStart, ColliderCount};

			E.ColliderStart = ColliderStart;
			E.ColliderCount = ColliderCount;
			E.LOD = int32(Tier);
			StoreVector(E.Position, Slot.Position - Origin);
			E.FluidKillDistance = Component ? Component->FluidKillDistance : S.DefaultKillDistance;
			if (Flesh)
			{
				WriteFleshScales(*Flesh, S, E);
			}
		}
	};

	// Each character's four nearest neighbours' collider ranges. Nearest: four entries per slot,
	// each -1 or a slot index; Ranges: each slot's range behind an empty one at index 0, which a
	// neighbour -1 reads.
	void LinkNeighbourColliders(const int32 NumSlots, const int32* const Nearest, const FColliderRange* const Ranges, FPBDCharacter* const Characters)
	{
		for (int32 K = 0; K < NumSlots; ++K)
		{
			FPBDCharacter& E = Characters[K];
			for (int32 M = 0; M < 4; ++M)
			{
				const FColliderRange Range = Ranges[Nearest[K * 4 + M] + 1];
				E.NeighbourColliderStart[M] = Range.Start;
				E.NeighbourColliderCount[M] = Range.Count;
			}
		}
	}
}

EKavriPBDLODTier UKavriPBDSubsystem::ComputeLODTier(const FKavriPBDCharacterSlot& Slot, const FVector& ViewPosition, const bool bHasView) const
{
	UKavriPBDSkeletalColliderComponent* Component = Slot.Component.Get();
	return ComputeTier(Slot, Component != nullptr, Cast<UKavriPBDFleshComponent>(Component), Component ? Component->GetSkeletalMeshComponent() : nullptr,
		CVarKavriPBDForceLOD.GetValueOnGameThread(), *GetDefault<UKavriPBDSettings>(), ViewPosition, bHasView);
}

void UKavriPBDSubsystem::GatherStepSettings(const int32 NumSubsteps, const UKavriPBDSettings& S, FKavriPBDStepInput& Step)
{
	Step.NumSubsteps = NumSubsteps;
	Step.SubstepDeltaTime = S.FixedTimestep / float(FMath::Max(S.Substeps, 1));
	Step.Gravity = FVector3f(float(S.Gravity.X), float(S.Gravity.Y), float(S.Gravity.Z));
	Step.FleshIterations = FMath::Max(S.FleshIterations, S.FleshIterationsReduced);
	Step.FluidIterations = S.FluidIterations;
	Step.FluidRadius = S.FluidRadius;
	if (!bHasRestDensity || !IsSameBits(RestDensityRadius, S.FluidRadius))
	{
		RestDensity = ComputeFluidRestDensity(S.FluidRadius);
		RestDensityRadius = S.FluidRadius;
		bHasRestDensity = true;
	}
	Step.RestDensity = RestDensity;
	Step.SCorrK = S.SCorrK;
	Step.SCorrN = S.SCorrN;
	Step.SCorrDq = S.SCorrDq;
	Step.FluidMaxSpeed = S.FluidMaxSpeed;
	Step.FleshCellSize = S.FleshCellSize;
	Step.FleshDamping = S.FleshDamping;
	Step.FleshSleepSpeed = S.FleshSleepSpeed;
	Step.ContactRestFilter = S.ContactRestFilter;
	Step.bGlobalDistanceFieldCollision = S.bGlobalDistanceFieldCollision ? 1 : 0;
	Step.GlobalDistanceFieldBias = S.GlobalDistanceFieldBias;
	Step.GlobalDistanceFieldFriction = S.GlobalDistanceFieldFriction;
	Step.bDebugReadback = CVarKavriPBDDebug.GetValueOnGameThread() > 0 ? 1 : 0;
	Step.bClearFluid = bClearRequested ? 1 : 0;
	bClearRequested = false;

	Step.Materials.Reset(8);
	for (uint8 Type = 0; Type < 8; ++Type)
	{
		const FKavriPBDFluidMaterial& M = GetFluidMaterial(S, Type);
		Step.Materials.Add({M.Viscosity, M.Cohesion, M.Adhesion, M.Friction, M.SettleTime, M.SettleSpeed, M.Drag, M.Vorticity});
	}
}

FVector UKavriPBDSubsystem::MoveSimOrigin(const FVector& View, const UKavriPBDSettings& S, FKavriPBDStepInput& Step)
{
	Step.OriginShift = FVector3f(0.f, 0.f, 0.f);
	if (!bOriginInitialized)
	{
		SimOrigin = View;
		bOriginInitialized = true;
	}
	else if (FVector::DistSquared(SimOrigin, View) > double(S.RecenterDistance) * double(S.RecenterDistance))
	{
		const FVector Shift = View - SimOrigin;
		Step.OriginShift = FVector3f(float(Shift.X), float(Shift.Y), float(Shift.Z));
		SimOrigin = View;
	}
	const FVector Origin = SimOrigin;
	Step.SimOrigin = Origin;
	if (GatherOriginRevision == 0 || !IsSameBits(GatherOrigin, Origin))
	{
		GatherOrigin = Origin;
		++GatherOriginRevision;
	}
	Step.KillPlaneZ = float(double(S.KillPlaneZ) - Origin.Z);
	return Origin;
}

void UKavriPBDSubsystem::GatherEmits(const int32 NumSubsteps, const FVector& Origin, const float DeltaTime, const UKavriPBDSettings& S, FKavriPBDStepInput& Step)
{
	// The solver slices the emits over at most 16 substeps; a larger budget would be spent by the
	// emitters and then never emitted.
	const int64 Budget = CVarKavriPBDFluid.GetValueOnGameThread() != 0
		? int64(S.MaxEmitPerStep) * FMath::Min(FMath::Max(NumSubsteps, 0), KavriPBD::MaxSubstepsPerStep)
		: 0;
	Step.Emits.Reset();
	Stats.NumEmitters = 0;
	for (const TWeakObjectPtr<UKavriPBDFluidEmitterComponent>& Weak : Emitters)
	{
		UKavriPBDFluidEmitterComponent* Emitter = Weak.Get();
		if (!Emitter)
		{
			continue;
		}
		++Stats.NumEmitters;
		if (NumSubsteps <= 0)
		{
			continue;
		}
		// The emitter's own character's slot, or the nearest slot with a mesh within 300 units.
		int32 OwnerSlot = -1;
		const UKavriPBDSkeletalColliderComponent* OwnerCharacter = Emitter->GetOwnerCharacter();
		if (OwnerCharacter && OwnerCharacter->SolverSlot != -1)
		{
			OwnerSlot = OwnerCharacter->SolverSlot;
		}
		else
		{
			const FVector Location = Emitter->GetComponentLocation();
			double Nearest = 90000.0;
			for (int32 SlotIndex = 0; SlotIndex < CharacterSlots.Num(); ++SlotIndex)
			{
				const double DistanceSquared = FVector::DistSquared(CharacterSlots[SlotIndex].Position, Location);
				if (CharacterSlots[SlotIndex].bHasMesh && DistanceSquared < Nearest)
				{
					Nearest = DistanceSquared;
					OwnerSlot = SlotIndex;
				}
			}
		}
		const int32 Left = int32(FMath::Clamp<int64>(Budget - Step.Emits.Num(), 0, MAX_int32));
		Emitter->Emit(Origin, OwnerSlot, Left, Step.Emits, DeltaTime);
	}
}

void UKavriPBDSubsystem::GatherFrame(const int32 NumSubsteps, FKavriPBDStepInput& Step, const float DeltaTime)
{
	const UKavriPBDSettings& S = *GetDefault<UKavriPBDSettings>();
	const UWorld* World = GetWorld();
	GatherStepSettings(NumSubsteps, S, Step);

	// The per-slot loops index by slot within these lists' own lengths, with no check per access.
	const int32 NumSlots = CharacterSlots.Num();
	TArray<FSlotObjects, TInlineAllocator<64>> ObjectList;
	ObjectList.SetNumUninitialized(NumSlots);
	FSlotObjects* const Objects = ObjectList.GetData();
	FKavriPBDCharacterSlot* const Slots = CharacterSlots.GetData();
	// The slots' positions and whether they have colliders, packed for the neighbour search's
	// check that they are the same as last time.
	TArray<FVector, TInlineAllocator<64>> PositionList;
	PositionList.SetNumUninitialized(NumSlots);
	FVector* const Positions = PositionList.GetData();
	TArray<bool, TInlineAllocator<64>> HasCollidersList;
	HasCollidersList.SetNumUninitialized(NumSlots);
	bool* const HasColliders = HasCollidersList.GetData();
	ResolveSlotObjects(NumSlots, Slots, Objects, Positions);

	FVector View(0.0, 0.0, 0.0);
	const bool bHasView = World && GetView(*World, View);
	if (!bHasView)
	{
		View = CharacterSlots.IsEmpty() ? FVector(0.0, 0.0, 0.0) : CharacterSlots[0].Position;
	}
	const FVector Origin = MoveSimOrigin(View, S, Step);
	GatherWorldColliders(WorldColliders, Origin, Step);

	Stats.NumSimulatedCharacters = 0;
	FCharacterGather Gather(*this, S, Step, NumSubsteps, Origin, GatherOriginRevision, View, bHasView);
	Gather.SizeLists(CharacterSlots);
	// Each slot's collider range, behind an empty one at index 0: a neighbour -1 reads that one.
	TArray<FColliderRange, TInlineAllocator<65>> RangeList;
	RangeList.SetNumUninitialized(NumSlots + 1);
	FColliderRange* const Ranges = RangeList.GetData();
	Ranges[0] = {0, 0};
	FPBDCharacter* const Characters = Step.Characters.GetData();
	for (int32 SlotIndex = 0; SlotIndex < NumSlots; ++SlotIndex)
	{
		Gather.GatherSlot(SlotIndex, Slots[SlotIndex], Objects[SlotIndex], Characters[SlotIndex], Ranges[SlotIndex + 1]);
		HasColliders[SlotIndex] = Ranges[SlotIndex + 1].Count != 0;
	}
	Gather.Finish();

	FindNeighbours(double(S.NeighbourCharacterDistance) * double(S.NeighbourCharacterDistance), Positions, HasColliders);
	LinkNeighbourColliders(NumSlots, NeighbourCache.Nearest.GetData(), Ranges, Characters);
	GatherEmits(NumSubsteps, Origin, DeltaTime, S, Step);

	Stats.NumCharacters = CharacterSlots.Num();
	Stats.NumWorldColliders = Step.NumWorldColliders;
	Stats.EmittedThisFrame = Step.Emits.Num();
	Stats.StepsThisFrame = NumSubsteps;
	Stats.SimOrigin = Origin;
}

void UKavriPBDSubsystem::FindNeighbours(const double NeighbourDistanceSquared, const FVector* const Positions, const bool* const HasColliders)
{
	const int32 NumSlots = CharacterSlots.Num();
	FKavriPBDNeighbourCache& Cache = NeighbourCache;
	// Bitwise, as IsSameBits compares: one compare of the packed lists (an empty list has no data to compare).
	const bool bSame = Cache.bValid && IsSameBits(Cache.DistanceSquared, NeighbourDistanceSquared) && Cache.Positions.Num() == NumSlots
		&& (NumSlots == 0
			|| (FMemory::Memcmp(Cache.Positions.GetData(), Positions, sizeof(FVector) * NumSlots) == 0
				&& FMemory::Memcmp(Cache.HasColliders.GetData(), HasColliders, sizeof(bool) * NumSlots) == 0));
	if (bSame)
	{
		return;
	}
	Cache.bValid = true;
	Cache.DistanceSquared = NeighbourDistanceSquared;
	Cache.Positions.SetNumUninitialized(NumSlots);
	Cache.HasColliders.SetNumUninitialized(NumSlots);
	Cache.Nearest.SetNumUninitialized(NumSlots * 4);
	// The characters with colliders, one array per axis so that the distances to all of them
	// are formed in one loop the compiler vectorises.
	TArray<double, TInlineAllocator<64>> X, Y, Z, DistancesSquared;
	TArray<int32, TInlineAllocator<64>> Candidates;
	for (int32 J = 0; J < NumSlots; ++J)
	{
		const FKavriPBDCharacterSlot& Slot = CharacterSlots[J];
		Cache.Positions[J] = Slot.Position;
		Cache.HasColliders[J] = Slot.ColliderCount != 0;
		if (Slot.ColliderCount != 0)
		{
			X.Add(Slot.Position.X);
			Y.Add(Slot.Position.Y);
			Z.Add(Slot.Position.Z);
			Candidates.Add(J);
		}
	}
	const int32 NumCandidates = Candidates.Num();
	DistancesSquared.SetNumUninitialized(NumCandidates);
	for (int32 K = 0; K < NumSlots; ++K)
	{
		const FVector Position = CharacterSlots[K].Position;
		const double* RESTRICT CX = X.GetData();
		const double* RESTRICT CY = Y.GetData();
		const double* RESTRICT CZ = Z.GetData();
		double* RESTRICT D = DistancesSquared.GetData();
		for (int32 C = 0; C < NumCandidates; ++C)
		{
			// In FVector::DistSquared's order, so the same value.
			const double DX = CX[C] - Position.X;
			const double DY = CY[C] - Position.Y;
			const double DZ = CZ[C] - Position.Z;
			D[C] = DX * DX + DY * DY + DZ * DZ;
		}
		// The four nearest, kept in order as they are found; of equally near ones the lower slot comes first.
		double Nearest[4];
		int32* NearestSlot = &Cache.Nearest[K * 4];
		int32 NumNearest = 0;
		double Limit = NeighbourDistanceSquared;
		for (int32 C = 0; C < NumCandidates; ++C)
		{
			const double DistanceSquared = D[C];
			// Limit is the fourth nearest once four are found, which nothing as far replaces.
			if (!(DistanceSquared < Limit) || Candidates[C] == K)
			{
				continue;
			}
			int32 Index = FMath::Min(NumNearest, 3);
			NumNearest = FMath::Min(NumNearest + 1, 4);
			for (; Index > 0 && Nearest[Index - 1] > DistanceSquared; --Index)
			{
				Nearest[Index] = Nearest[Index - 1];
				NearestSlot[Index] = NearestSlot[Index - 1];
			}
			Nearest[Index] = DistanceSquared;
			NearestSlot[Index] = Candidates[C];
			if (NumNearest == 4)
			{
				Limit = Nearest[3];
			}
		}
		for (int32 M = NumNearest; M < 4; ++M)
		{
			NearestSlot[M] = -1;
		}
	}
}
