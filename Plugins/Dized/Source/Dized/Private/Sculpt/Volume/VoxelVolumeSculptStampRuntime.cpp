/*
 * Captures an actor's current sculpt root and lets voxel queries sample it. InitializeFrom stores
 * the root data, its hash, the loader and the dependency; ApplySparse later passes the data,
 * loader and hash to the sampler, so a runtime keeps using the root it was built from. Finite
 * dependency boxes are registered in data voxels, that is, stamp space divided by Scale. An
 * infinite stamp initializes even without data, so later methods have to test Data again.
 */
#include "Sculpt/Volume/VoxelVolumeSculptStamp.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/Volume/VoxelVolumeSculptSampler.h"
#include "Sculpt/VoxelSculptStampComparison.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Query/VoxelLayerQueries.h"
#include "Query/VoxelQuery.h"
#include "Serialization/VoxelBulkLoader.h"

namespace
{
	bool IsUsableBox(const FVoxelBox& Box)
	{
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			if (!FMath::IsFinite(Box.Min[Axis]) || !FMath::IsFinite(Box.Max[Axis]) || Box.Max[Axis] < Box.Min[Axis])
			{
				return false;
			}
		}
		// Two corners at the origin count as no box. A flat box elsewhere, such as (0, 0, 0) to
		// (4, 4, 0), still passes.
		return !(Box.Min.IsZero() && Box.Max.IsZero());
	}

	bool IsInfiniteBounds(const FVoxelBox& Bounds)
	{
		return Bounds.Min.X <= -1e20 && Bounds.Min.Y <= -1e20 && Bounds.Min.Z <= -1e20 &&
			Bounds.Max.X >= 1e20 && Bounds.Max.Y >= 1e20 && Bounds.Max.Z >= 1e20;
	}

	// A box of the query's space in data voxels, min and max sorted per axis.
	FVoxelBox ToDataVoxels(const FVoxelVolumeTransform& Transform, const FVoxelBox& Bounds, const double Scale)
	{
		const FVoxelBox Local = Transform.InverseTransformBounds(Bounds);
		// With Scale 100, a local span of -800 to 1600 becomes voxels -8 to 16. A negative Scale
		// would swap the ends, hence the sorting below.
		const FVector A = Local.Min / Scale;
		const FVector B = Local.Max / Scale;
		return FVoxelBox(
			FVector(FMath::Min(A.X, B.X), FMath::Min(A.Y, B.Y), FMath::Min(A.Z, B.Z)),
			FVector(FMath::Max(A.X, B.X), FMath::Max(A.Y, B.Y), FMath::Max(A.Z, B.Z)));
	}
}

bool FVoxelVolumeSculptStampRuntime::Initialize(FVoxelDependencyCollector& DependencyCollector)
{
	if (!Stamp)
	{
		return false;
	}
	// Stamp runtimes initialize on the game thread: the actor's owner and its current root are
	// read as they stand.
	const AVoxelSculptVolume* Actor = Cast<AVoxelSculptVolume>(Stamp->SculptActor.Resolve());
	if (!Actor || !Actor->SculptDataOwner)
	{
		return false;
	}
	return InitializeFrom(FVoxelObjectPtr(Actor), Actor->Dependency, Actor->SculptDataOwner->GetBulkLoader(), Actor->SculptDataOwner->Data);
}

bool FVoxelVolumeSculptStampRuntime::InitializeFrom(const FVoxelObjectPtr& InActor, const TSharedPtr<FVoxelDependency>& InDependency, const TSharedPtr<FVoxelBulkLoader>& InLoader, const FVoxelBulkPtr& Root)
{
	// The members are assigned before any check, so they are replaced even when this returns
	// false.
	SculptActor = InActor;
	Dependency = InDependency;
	BulkLoader = InLoader;
	RootHash = Root.GetHash();
	const TSharedPtr<FVoxelBulkData> Value = Root.IsNull() ? nullptr : Root.GetValue();
	// The struct must match exactly before the cast; a value of another type is treated like
	// missing data.
	Data = Value && Value->GetStruct() == FVoxelSculptVolumeData::StaticStruct()
		? StaticCastSharedPtr<const FVoxelSculptVolumeData>(TSharedPtr<const FVoxelBulkData>(Value))
		: nullptr;
	if (!Stamp)
	{
		return false;
	}
	// Tested before Data, so an infinite stamp is accepted with no root or with empty bounds.
	if (Stamp->bIsInfinite)
	{
		return true;
	}
	if (!Data)
	{
		return false;
	}
	const FVoxelIntBox& Bounds = Data->Bounds;
	// Strict comparisons: a box with no thickness on any one axis holds no voxels and is refused.
	return Bounds.Min.X < Bounds.Max.X && Bounds.Min.Y < Bounds.Max.Y && Bounds.Min.Z < Bounds.Max.Z;
}

FVoxelBox FVoxelVolumeSculptStampRuntime::GetLocalBounds() const
{
	if (!Stamp)
	{
		return {};
	}
	const double Scale = Stamp->Scale;
	FVoxelBox Local;
	if (Data)
	{
		const FVoxelIntBox& Bounds = Data->Bounds;
		const FVector A = FVector(Bounds.Min) * Scale;
		const FVector B = FVector(Bounds.Max) * Scale;
		Local = FVoxelBox(
			FVector(FMath::Min(A.X, B.X), FMath::Min(A.Y, B.Y), FMath::Min(A.Z, B.Z)),
			FVector(FMath::Max(A.X, B.X), FMath::Max(A.Y, B.Y), FMath::Max(A.Z, B.Z)));
	}
	// An infinite stamp without usable data bounds still reports a finite box, one unit wide, so
	// callers such as AddDependencies have something to build a transform from.
	if (Stamp->bIsInfinite && !IsUsableBox(Local))
	{
		return FVoxelBox(FVector(0, 0, 0), FVector(1, 1, 1));
	}
	return Local;
}

bool FVoxelVolumeSculptStampRuntime::IsInfinite() const
{
	return Stamp && Stamp->bIsInfinite;
}

bool FVoxelVolumeSculptStampRuntime::IsOverride() const
{
	return false;
}

bool FVoxelVolumeSculptStampRuntime::IsSameData(const FVoxelStampRuntime& Other, TArray<FVoxelBox>& OutLocalBounds) const
{
	return FVoxelSculptStampComparison::IsSameData(*this, Other, OutLocalBounds, [](const FVoxelVolumeSculptStamp& SculptStamp)
	{
		return SculptStamp.Scale;
	});
}

void FVoxelVolumeSculptStampRuntime::AddDependencies(FVoxelDependencyCollector& Collector, const FVoxelBox& Bounds) const
{
	if (!Dependency || !Stamp)
	{
		return;
	}
	// Infinite bounds bypass the transform and the division by Scale and depend on the whole data.
	if (IsInfiniteBounds(Bounds))
	{
		Collector.AddDependency(*Dependency, FVoxelBox::Infinite);
		return;
	}
	const FVoxelVolumeTransform Transform = FVoxelVolumeTransform::Make(GetTransform(), FTransform::Identity, GetLocalBounds(),
		Stamp->BoundsExtensionMultiplier, Stamp->MaximumBoundsExtension);
	// In data voxels: the units in which the owner invalidates the dependency.
	Collector.AddDependency(*Dependency, ToDataVoxels(Transform, Bounds, Stamp->Scale));
}

void FVoxelVolumeSculptStampRuntime::ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Payload) const
{
	// Writing the Scale test as a negated comparison also rejects NaN. A query that leaves here
	// records no dependency.
	if (!Stamp || !Data || !Query.Query || Query.Num <= 0 || !(Stamp->Scale > 0.f))
	{
		return;
	}
	// Registered before sampling, whatever the sampler then finds in the box, so later edits there
	// still concern this query.
	if (Dependency)
	{
		Query.Query->DependencyCollector.AddDependency(*Dependency, ToDataVoxels(Payload, Query.Bounds, Stamp->Scale));
	}
	FVoxelVolumeSculptSampler::SampleSculptData(
		*Data,
		BulkLoader,
		Query,
		Payload,
		Stamp->Behavior,
		Stamp->BlendMode,
		Stamp->Scale,
		Stamp->bApplyOnVoid,
		Stamp->GetLevel(Query.Query->LOD),
		RootHash);
}
