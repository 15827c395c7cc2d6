/*
 * Packs the characters' flesh into the flat arrays that the solver takes. RebuildSlots drops the
 * slots whose component is gone, renumbers the others, refreshes their body shapes and appends
 * each flesh that passes the checks to one new upload. On the way, indices move from the asset's
 * own numbering to one that spans all characters. Running totals give each slot its start, so they
 * may only advance once a flesh has been accepted. The result waits in PendingFleshUpload, and
 * each accepted flesh component gets its ranges back in its SolverCache.
 */
#include "Components/SkeletalMeshComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Flesh/KavriPBDFleshAsset.h"
#include "Flesh/KavriPBDFleshComponent.h"
#include "Solver/KavriPBDGpuSolver.h"
#include "Solver/KavriPBDStepInput.h"
#include "Subsystem/KavriPBDSubsystem.h"

DEFINE_LOG_CATEGORY_STATIC(LogKavriPBDRebuild, Log, All);

// One map for the whole process, built on the first call. The weak keys do not keep a component
// alive.
TMap<TWeakObjectPtr<UKavriPBDSkeletalColliderComponent>, FKavriPBDBodyCache>& KavriPBD::GetBodyCaches()
{
	static TMap<TWeakObjectPtr<UKavriPBDSkeletalColliderComponent>, FKavriPBDBodyCache> Caches;
	return Caches;
}

// Rises with each refresh, so a holder of an older value can tell that some cache was rebuilt,
// though not which one.
uint64& KavriPBD::GetBodyCachesRevision()
{
	static uint64 Revision = 1;
	return Revision;
}

void UKavriPBDSubsystem::RefreshBodyCache(UKavriPBDSkeletalColliderComponent* Component)
{
	if (!Component)
	{
		return;
	}
	// Raised even when the new shapes equal the old ones: it counts refreshes, not differences.
	++KavriPBD::GetBodyCachesRevision();
	// An existing entry is reused. The reference holds only while nothing else is added to the
	// map, so the entry is filled before anything else can touch it.
	FKavriPBDBodyCache& Cache = KavriPBD::GetBodyCaches().FindOrAdd(TWeakObjectPtr<UKavriPBDSkeletalColliderComponent>(Component));
	Component->BuildBodyShapes(Cache.Bodies, Cache.ShapeIndices, Cache.NumShapes);
	Cache.PhysicsAsset = Component->GetPhysicsAsset();
	Cache.bValid = true;
}

namespace
{
	// Returns the default past the end of the array, so an optional array may be empty or short.
	template<typename ElementType>
	ElementType At(const TArray<ElementType>& Array, const int32 Index, const ElementType& Default)
	{
		return Array.IsValidIndex(Index) ? Array[Index] : Default;
	}

	bool IsRangeInList(const int32 Start, const int32 Count, const int32 ListLength)
	{
		// The sum is taken in 64 bits because a start of 2147483647 plus a count of 1 would wrap
		// to a negative number and pass. An empty range right at the end of the list is accepted.
		return Start >= 0 && Count >= 0 && int64(Start) + Count <= ListLength;
	}

	// The baked arrays the solver indexes with must agree with each other, or the flesh would read
	// past its own data; the optional per-particle and per-cluster values fall back to zeros.
	bool IsBakeConsistent(const UKavriPBDFleshAsset& Asset)
	{
		const int32 P = Asset.ParticleRest.Num();
		const int32 C = Asset.ClusterParticleStart.Num();
		const int32 M = Asset.BakedMorphNames.Num();
		// Morph deltas are stored for every pair of particle and morph: 64 particles with 3 morphs
		// need exactly 192, and an asset without morphs needs none.
		if (Asset.ParticleSkinIndices.Num() != P || Asset.ParticleSkinWeights.Num() != P || Asset.ParticleClusterStart.Num() != P
			|| Asset.ParticleClusterCount.Num() != P || Asset.ClusterParticleCount.Num() != C || int64(Asset.MorphDeltas.Num()) != int64(P) * M
			|| Asset.BindWeights.Num() != Asset.BindClusters.Num() || Asset.BindRestPos.Num() != Asset.BindClusters.Num())
		{
			return false;
		}
		for (int32 Particle = 0; Particle < P; ++Particle)
		{
			if (!IsRangeInList(Asset.ParticleClusterStart[Particle], Asset.ParticleClusterCount[Particle], Asset.ParticleClusterList.Num()))
			{
				return false;
			}
		}
		for (int32 Cluster = 0; Cluster < C; ++Cluster)
		{
			if (!IsRangeInList(Asset.ClusterParticleStart[Cluster], Asset.ClusterParticleCount[Cluster], Asset.ClusterParticleList.Num()))
			{
				return false;
			}
		}
		// The entries are checked in the asset's own numbering. AppendFlesh later adds the slot's
		// start to them, so a wrong one would land among another character's clusters.
		for (const int32 Cluster : Asset.ParticleClusterList)
		{
			if (Cluster < 0 || Cluster >= C)
			{
				return false;
			}
		}
		for (const int32 Particle : Asset.ClusterParticleList)
		{
			if (Particle < 0 || Particle >= P)
			{
				return false;
			}
		}
		return true;
	}

	// Appends one character's particles and clusters to the upload (the bind data are shared per asset).
	void AppendFlesh(const UKavriPBDFleshAsset& Asset, const FKavriPBDCharacterSlot& Slot, const int32 SlotIndex, const FKavriPBDBodyCache* Cache,
		const TMap<int32, int32>& BoneLookup, FKavriPBDFleshUpload& Upload)
	{
		const int32 P = Asset.ParticleRest.Num();
		const int32 C = Asset.ClusterParticleStart.Num();
		const int32 M = Asset.BakedMorphNames.Num();
		const int32 NumShapes = Cache ? Cache->NumShapes : 0;
		TArray<int32> ShapeRemap;
		// -1 marks a shape that no body uses. Without a cache the table is empty, and every
		// ignored shape then comes out as none.
		ShapeRemap.Init(-1, NumShapes);
		if (Cache)
		{
			for (int32 Body = 0; Body < Cache->ShapeIndices.Num(); ++Body)
			{
				if (ShapeRemap.IsValidIndex(Cache->ShapeIndices[Body]))
				{
					// Turns the list around, from body to shape into shape to body: ShapeIndices
					// of [0, 2] with three shapes gives [0, -1, 1]. If two bodies name one shape,
					// the later one wins.
					ShapeRemap[Cache->ShapeIndices[Body]] = Body;
				}
			}
		}
		auto SkinSlot = [&BoneLookup](const int32 Bone) -> uint32
		{
			// Gives the bone's position in the slot's BoneIndices, not its index in the skeleton.
			// A bone that is not listed falls back to position 0, which RebuildSlots makes sure
			// exists.
			const int32* Position = BoneLookup.Find(Bone);
			return Position ? uint32(*Position) : 0u;
		};
		auto IgnoreSlot = [&ShapeRemap](const int32 Shape) -> uint32
		{
			// A -1 in the table becomes 0xFFFFFFFF in the cast, the same mark as for an index
			// outside the table.
			return ShapeRemap.IsValidIndex(Shape) ? uint32(ShapeRemap[Shape]) : 0xFFFFFFFFu;
		};
		// These two arrays count only when they have one value per particle; a shorter one is
		// dropped whole, unlike those read through At.
		const bool bSag = Asset.ParticleSag.Num() == P;
		const bool bSoftness = Asset.ParticleSoftness.Num() == P;
		// Taken before this character adds to the list, which happens only after the loop, so it
		// holds for all its particles.
		const uint32 PCListBase = uint32(Upload.FleshPCList.Num());
		for (int32 Particle = 0; Particle < P; ++Particle)
		{
			const FVector3f& Rest = Asset.ParticleRest[Particle];
			Upload.FleshRest.Add(FVector4f(Rest.X, Rest.Y, Rest.Z, At(Asset.ParticleRadius, Particle, 0.f)));
			const FIntVector4& Skin = Asset.ParticleSkinIndices[Particle];
			Upload.FleshSkinIdx.Add(FUintVector4(SkinSlot(Skin.X), SkinSlot(Skin.Y), SkinSlot(Skin.Z), SkinSlot(Skin.W)));
			Upload.FleshSkinW.Add(Asset.ParticleSkinWeights[Particle]);
			Upload.FleshParams.Add(At(Asset.ParticleParams, Particle, FVector4f(0.f, 0.f, 0.f, 0.f)));
			Upload.FleshParams2.Add(FVector4f(bSag ? Asset.ParticleSag[Particle] : 0.f, bSoftness ? Asset.ParticleSoftness[Particle] : 0.f, 0.f, 0.f));
			// The region sits above the low 16 bits and the slot within them: region 2 in slot 5
			// gives 0x00020005.
			Upload.FleshInfo.Add((uint32(At(Asset.ParticleRegion, Particle, uint8(0))) << 16) | (uint32(SlotIndex) & 0xFFFFu));
			const FIntVector4 Ignore = At(Asset.ParticleIgnoreShapes, Particle, FIntVector4(-1, -1, -1, -1));
			Upload.FleshIgnore.Add(FUintVector4(IgnoreSlot(Ignore.X), IgnoreSlot(Ignore.Y), IgnoreSlot(Ignore.Z), IgnoreSlot(Ignore.W)));
			// A start is a place in the shared list, so it moves by the list's earlier length:
			// with 64 entries before it, local start 21 becomes 85.
			Upload.FleshPCStart.Add(PCListBase + uint32(Asset.ParticleClusterStart[Particle]));
			Upload.FleshPCCount.Add(uint32(Asset.ParticleClusterCount[Particle]));
			for (int32 Morph = 0; Morph < M; ++Morph)
			{
				// The deltas of one particle lie side by side: with 3 morphs, morph 1 of particle
				// 2 is at index 7. The upload keeps this order from the slot's MorphDeltaStart on.
				const FVector3f& Delta = Asset.MorphDeltas[Particle * M + Morph];
				Upload.FleshMorphDeltas.Add(FVector4f(Delta.X, Delta.Y, Delta.Z, 0.f));
			}
		}
		for (const int32 Cluster : Asset.ParticleClusterList)
		{
			// The entries are cluster numbers, so they move by the clusters of earlier characters,
			// not by the list length: after 16 clusters, cluster 5 becomes 21.
			Upload.FleshPCList.Add(uint32(Cluster + Slot.ClusterStart));
		}
		const uint32 CPListBase = uint32(Upload.ClusterPList.Num());
		for (int32 Cluster = 0; Cluster < C; ++Cluster)
		{
			Upload.ClusterPStart.Add(CPListBase + uint32(Asset.ClusterParticleStart[Cluster]));
			Upload.ClusterPCount.Add(uint32(Asset.ClusterParticleCount[Cluster]));
			Upload.ClusterParams.Add(At(Asset.ClusterParams, Cluster, FVector4f(0.f, 0.f, 0.f, 0.f)));
			float VolumePreservation = 0.f;
			// A cluster without a valid region gets no volume preservation.
			if (Asset.ClusterRegion.IsValidIndex(Cluster) && Asset.Regions.IsValidIndex(Asset.ClusterRegion[Cluster]))
			{
				VolumePreservation = Asset.Regions[Asset.ClusterRegion[Cluster]].VolumePreservation;
			}
			Upload.ClusterParams2.Add(FVector4f(VolumePreservation, 0.f, 0.f, 0.f));
		}
		for (const int32 Particle : Asset.ClusterParticleList)
		{
			Upload.ClusterPList.Add(uint32(Particle + Slot.ParticleStart));
		}
	}

	// Nothing here is moved by a slot's start. The cluster numbers stay in the asset's numbering,
	// which is what lets several characters share one copy.
	void AppendBinds(const UKavriPBDFleshAsset& Asset, FKavriPBDFleshUpload& Upload)
	{
		for (int32 Bind = 0; Bind < Asset.BindClusters.Num(); ++Bind)
		{
			const FIntVector4& Clusters = Asset.BindClusters[Bind];
			// Any negative number becomes -1, so an unused entry has a single form.
			Upload.BindClusters.Add(FIntVector4(FMath::Max(Clusters.X, -1), FMath::Max(Clusters.Y, -1), FMath::Max(Clusters.Z, -1), FMath::Max(Clusters.W, -1)));
			Upload.BindWeights.Add(Asset.BindWeights[Bind]);
			const FVector3f& Rest = Asset.BindRestPos[Bind];
			Upload.BindRestPos.Add(FVector4f(Rest.X, Rest.Y, Rest.Z, 0.f));
		}
	}
}

void UKavriPBDSubsystem::RebuildSlots()
{
	// Cleared first, so a request that comes in during the rebuild stays set for the next one.
	bSlotsDirty = false;
	// Keeps the order of the remaining slots and leaves only live components, which the loop below
	// uses without a null check.
	CharacterSlots.RemoveAll([](const FKavriPBDCharacterSlot& Slot) { return !Slot.Component.Get(); });

	const TSharedRef<FKavriPBDFleshUpload, ESPMode::ThreadSafe> Upload = MakeShared<FKavriPBDFleshUpload, ESPMode::ThreadSafe>();
	// The flesh must fit the solver's state buffers, or its indices would run past them.
	const int64 MaxParticles = Solver ? Solver->Config.MaxFleshParticles : 0;
	// Without a solver both limits are 0, so no flesh is accepted, but the slots and body caches
	// are still made.
	const int64 MaxClusters = Solver ? Solver->Config.MaxClusters : 0;
	int32 TotalParticles = 0;
	int32 TotalClusters = 0;
	int32 TotalMorphs = 0;
	TMap<const UKavriPBDFleshAsset*, TPair<int32, int32>> BindRanges;

	for (int32 SlotIndex = 0; SlotIndex < CharacterSlots.Num(); ++SlotIndex)
	{
		FKavriPBDCharacterSlot& Slot = CharacterSlots[SlotIndex];
		UKavriPBDSkeletalColliderComponent* Component = Slot.Component.Get();
		Slot.bHasMesh = false;
		Slot.bHasFlesh = false;
		// Set even for a slot that gets no flesh, which then has an empty range at the current
		// totals.
		Slot.ParticleStart = TotalParticles;
		Slot.ClusterStart = TotalClusters;
		Slot.ParticleCount = 0;
		Slot.ClusterCount = 0;
		Slot.BoneIndices.Reset();
		Slot.Records = FKavriPBDSlotRecordCache();
		Slot.MorphStart = TotalMorphs;
		Slot.MorphCount = 0;
		Slot.MorphDeltaStart = Upload->FleshMorphDeltas.Num();
		Slot.MorphNames.Reset();
		Slot.BindStart = 0;
		Slot.BindCount = 0;
		Slot.bHasPrevReference = false;

		Component->SolverSlot = SlotIndex;
		// Drops the remembered mesh component, so the next call looks it up afresh.
		Component->ForgetSkeletalMeshComponent();
		const USkeletalMeshComponent* Mesh = Component->GetSkeletalMeshComponent();
		const USkeletalMesh* SkinnedAsset = Mesh ? Mesh->GetSkinnedAsset() : nullptr;
		Slot.bHasMesh = SkinnedAsset != nullptr;
		if (Slot.bHasMesh)
		{
			RefreshBodyCache(Component);
		}

		UKavriPBDFleshComponent* Flesh = Cast<UKavriPBDFleshComponent>(Component);
		if (!Flesh)
		{
			continue;
		}
		// Reset ahead of the checks below, so a flesh that is turned down does not keep ranges
		// from an earlier rebuild.
		Flesh->SolverCache = FKavriPBDFleshSolverCache();
		Flesh->SolverCache.SolverSlot = SlotIndex;
		const UKavriPBDFleshAsset* Asset = Flesh->FleshAsset;
		if (!Slot.bHasMesh || !Asset || Asset->ParticleRest.IsEmpty() || Asset->ClusterParticleStart.IsEmpty() || Asset->SkeletalMesh.IsNull())
		{
			continue;
		}
		const USkeletalMesh* AssetMesh = Asset->SkeletalMesh.Get();
		if (!AssetMesh)
		{
			// Blocks until the mesh is loaded, and is needed only when it is not in memory yet.
			AssetMesh = Asset->SkeletalMesh.LoadSynchronous();
		}
		// The baked skin indices refer to the bones of the asset's own mesh, so they mean nothing
		// on another one.
		if (AssetMesh != SkinnedAsset)
		{
			continue;
		}
		if (!IsBakeConsistent(*Asset))
		{
			UE_LOG(LogKavriPBDRebuild, Warning, TEXT("KavriPBD: the baked arrays of flesh asset %s do not agree with each other; %s gets no flesh"), *Asset->GetName(),
				*Component->GetName());
			continue;
		}
		const int32 P = Asset->ParticleRest.Num();
		const int32 C = Asset->ClusterParticleStart.Num();
		// A flesh goes in whole or not at all. With room for 100 particles, a second flesh of 64
		// is turned down, but a later one of 30 still fits because the totals have not moved.
		if (int64(TotalParticles) + P > MaxParticles || int64(TotalClusters) + C > MaxClusters)
		{
			if (!bWarnedFleshCapacity)
			{
				UE_LOG(LogKavriPBDRebuild, Warning, TEXT("KavriPBD: the flesh of %s does not fit the solver (%lld particles, %lld clusters); it and any other that does not fit get no flesh"),
					*Component->GetName(), static_cast<long long>(MaxParticles), static_cast<long long>(MaxClusters));
				bWarnedFleshCapacity = true;
			}
			continue;
		}

		const int32 NumBones = SkinnedAsset->GetRefSkeleton().GetNum();
		TMap<int32, int32> BoneLookup;
		for (const FIntVector4& Skin : Asset->ParticleSkinIndices)
		{
			for (const int32 Bone : {Skin.X, Skin.Y, Skin.Z, Skin.W})
			{
				if (Bone >= 0 && Bone < NumBones && !BoneLookup.Contains(Bone))
				{
					// Lists each bone once, in order of first use, and notes its position. If all
					// particles name bone 1, BoneIndices is [1] and the lookup maps 1 to 0.
					BoneLookup.Add(Bone, Slot.BoneIndices.Add(Bone));
				}
			}
		}
		if (Slot.BoneIndices.IsEmpty())
		{
			// With no valid bone at all, the root takes position 0, the one SkinSlot falls back
			// to.
			Slot.BoneIndices.Add(0);
		}
		// Needs the slot's starts, the refreshed body cache and the full bone lookup, so it cannot
		// move further up.
		AppendFlesh(*Asset, Slot, SlotIndex, KavriPBD::GetBodyCaches().Find(TWeakObjectPtr<UKavriPBDSkeletalColliderComponent>(Component)), BoneLookup, *Upload);
		// The first character with an asset uploads its binds; later ones only point at the same
		// range.
		if (const TPair<int32, int32>* Range = BindRanges.Find(Asset))
		{
			Slot.BindStart = Range->Key;
			Slot.BindCount = Range->Value;
		}
		else
		{
			Slot.BindStart = Upload->BindClusters.Num();
			Slot.BindCount = Asset->BindClusters.Num();
			AppendBinds(*Asset, *Upload);
			BindRanges.Add(Asset, TPair<int32, int32>(Slot.BindStart, Slot.BindCount));
		}
		Slot.ParticleCount = P;
		Slot.ClusterCount = C;
		Slot.MorphCount = Asset->BakedMorphNames.Num();
		Slot.MorphNames = Asset->BakedMorphNames;
		Slot.bHasFlesh = true;
		// Advanced only now, because the starts of the next slot are read from these totals.
		TotalParticles += P;
		TotalClusters += C;
		TotalMorphs += Slot.MorphCount;

		FKavriPBDFleshSolverCache& Cache = Flesh->SolverCache;
		Cache.ParticleStart = Slot.ParticleStart;
		Cache.ParticleCount = P;
		Cache.ClusterStart = Slot.ClusterStart;
		Cache.ClusterCount = C;
		Cache.BindStart = Slot.BindStart;
		Cache.BindCount = Slot.BindCount;
		Cache.bBindToParticles = Asset->BakedBindMode == EKavriPBDFleshBindMode::Particles ? 1 : 0;
		// Each accepted flesh asks for a reset, even if its range is the same as before.
		Flesh->bResetPending = true;
	}
	Upload->NumFleshParticles = TotalParticles;
	Upload->NumClusters = TotalClusters;
	// Replaces an upload that is still waiting. Nothing is lost, since each one describes all
	// characters, and an empty one is handed over too.
	PendingFleshUpload = Upload;
	Stats.NumFleshParticles = TotalParticles;
	Stats.NumClusters = TotalClusters;
}
