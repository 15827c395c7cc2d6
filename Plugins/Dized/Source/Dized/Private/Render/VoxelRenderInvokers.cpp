/*
 * Turns the cameras and LOD volumes of a world into immutable snapshots that tell the chunk code
 * where finer detail is required. The manager ticks its views on the game thread; a view gathers
 * the component state, compares it with the last state it used and, on a change, builds a new
 * snapshot in a background task. Readers get the snapshot through a future and register a
 * dependency, which is invalidated when a different snapshot replaces an earlier one. Snapshot
 * positions and sizes are in units of one LOD 0 chunk, in the voxel world's local frame.
 */
#include "Render/VoxelRenderInvokers.h"

#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Invokers/VoxelCameraInvokerComponent.h"
#include "Invokers/VoxelInvokerRounding.h"
#include "Invokers/VoxelLODVolumeComponent.h"
#include "Math/VoxelFloatBox.h"
#include "Render/VoxelRenderChunkTree.h"
#include "Render/VoxelRenderSubsystem.h"
#include "Trees/VoxelAABBTree.h"
#include "UObject/GCObject.h"
#include "Utilities/VoxelCameraUtilities.h"
#include "World/VoxelWorldConfig.h"

#include <cmath>

namespace
{
	// Uses the expanded form of q * v * q^-1: with T = 2 (Q x V), the result is V + W T + Q x T.
	// It holds only for unit quaternions, as nothing is normalized here.
	[[nodiscard]] FVector RotateByQuat(const FQuat& Rotation, const FVector& Vector)
	{
		const FVector Q(Rotation.X, Rotation.Y, Rotation.Z);
		const FVector T = 2.0 * FVector::CrossProduct(Q, Vector);
		return Vector + Rotation.W * T + FVector::CrossProduct(Q, T);
	}

	// Row k, column j: |component k of the rotated axis j|; the identity elsewhere.
	[[nodiscard]] FMatrix MakeAbsRotation(const FQuat& Rotation)
	{
		// For a 90 degree yaw the upper rows become about (0, 1, 0), (1, 0, 0), (0, 0, 1).
		// Multiplying half sizes by such a matrix gives the half size of the rotated box's bounds.
		FMatrix Matrix = FMatrix::Identity;
		for (int32 Column = 0; Column < 3; Column++)
		{
			FVector Axis = FVector::ZeroVector;
			Axis[Column] = 1.0;
			const FVector Rotated = RotateByQuat(Rotation, Axis);
			for (int32 Row = 0; Row < 3; Row++)
			{
				Matrix.M[Row][Column] = std::abs(Rotated[Row]);
			}
		}
		return Matrix;
	}

	[[nodiscard]] bool MatricesEqual(const FMatrix& A, const FMatrix& B)
	{
		for (int32 Row = 0; Row < 4; Row++)
		{
			for (int32 Column = 0; Column < 4; Column++)
			{
				// Exact comparison without tolerance. Written as a negated equality, it also
				// treats a NaN entry as a difference.
				if (!(A.M[Row][Column] == B.M[Row][Column]))
				{
					return false;
				}
			}
		}
		return true;
	}

	[[nodiscard]] bool VectorsEqual(const FVector& A, const FVector& B)
	{
		return A.X == B.X && A.Y == B.Y && A.Z == B.Z;
	}
}

// Compares component state as Update recorded it, to decide whether a rebuild is worth starting.
// The operator for FVoxelRenderLODVolume below compares the built volumes, to decide whether
// readers must be told.
bool FVoxelLODVolumeRecord::operator==(const FVoxelLODVolumeRecord& Other) const
{
	return PositionX == Other.PositionX && PositionY == Other.PositionY && PositionZ == Other.PositionZ &&
		Pitch == Other.Pitch && Yaw == Other.Yaw && Roll == Other.Roll &&
		MinLOD == Other.MinLOD && Type == Other.Type && SphereRadius == Other.SphereRadius &&
		BoxExtentX == Other.BoxExtentX && BoxExtentY == Other.BoxExtentY && BoxExtentZ == Other.BoxExtentZ;
}

bool FVoxelRenderLODVolume::operator==(const FVoxelRenderLODVolume& Other) const
{
	return VectorsEqual(Center, Other.Center) && Radius == Other.Radius &&
		Rotation.X == Other.Rotation.X && Rotation.Y == Other.Rotation.Y && Rotation.Z == Other.Rotation.Z && Rotation.W == Other.Rotation.W &&
		VectorsEqual(Extent, Other.Extent) && MatricesEqual(AbsRotation, Other.AbsRotation) &&
		Type == Other.Type && MinLOD == Other.MinLOD;
}

// Fills the snapshot completely before handing it out, after which readers on other threads share
// it. Each tree element carries the index of its volume in LODVolumes, so that array must not be
// reordered afterwards.
TSharedRef<FVoxelRenderInvokers> FVoxelRenderInvokers::Make(TArray<FVector> Points, TArray<FVoxelRenderLODVolume> LODVolumes)
{
	const TSharedRef<FVoxelRenderInvokers> Invokers = MakeShared<FVoxelRenderInvokers>();
	Invokers->Points = MoveTemp(Points);
	Invokers->LODVolumes = MoveTemp(LODVolumes);

	FVoxelAABBTree::FElements Elements;
	Elements.Reserve(Invokers->LODVolumes.Num());
	for (int32 Index = 0; Index < Invokers->LODVolumes.Num(); Index++)
	{
		const FVoxelRenderLODVolume& Volume = Invokers->LODVolumes[Index];
		FVector HalfSize;
		if (Volume.Type == 0)
		{
			HalfSize = FVector(Volume.Radius);
		}
		else
		{
			// The box's extent in the world frame: its rotation is the inverse of the stored one,
			// whose absolute matrix transposed spans it.
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				// Sums over column Axis, which is the transpose. A box of extent (4, 1, 1) yawed
				// by 90 degrees gets a half size of about (1, 4, 1).
				HalfSize[Axis] =
					Volume.AbsRotation.M[0][Axis] * Volume.Extent.X +
					Volume.AbsRotation.M[1][Axis] * Volume.Extent.Y +
					Volume.AbsRotation.M[2][Axis] * Volume.Extent.Z;
			}
		}
		FVoxelBox Bounds(Volume.Center - HalfSize, Volume.Center + HalfSize);
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			if (!(Bounds.Min[Axis] <= Bounds.Max[Axis]))
			{
				// A negative half size turns the bounds inside out. Center 5 with half size -2
				// gives Min 7 and Max 3, and both become 5, so the tree receives an ordered box.
				const double Middle = (Bounds.Min[Axis] + Bounds.Max[Axis]) / 2.0;
				Bounds.Min[Axis] = Middle;
				Bounds.Max[Axis] = Middle;
			}
		}
		Elements.Add(FVoxelFloatBox::FromDouble(Bounds), Index);
	}
	const TSharedRef<FVoxelAABBTree> Tree = MakeShared<FVoxelAABBTree>(12, 16);
	Tree->Build(MoveTemp(Elements));
	Invokers->Tree = Tree;
	return Invokers;
}

// Finds the finest LOD asked for by the volumes that touch the chunk, and returns true only if it
// is finer than the chunk's own. For a chunk at LOD 5 touched by volumes of LOD 3 and 1, OutLOD
// ends as 1. Without a tree, or without a hit, OutLOD stays at Key.LOD. The tree only narrows the
// candidates by their bounds; the exact shape is tested in the callback.
bool FVoxelRenderInvokers::GetRequiredLOD(const FVoxelRenderChunkKey& Key, int32& OutLOD) const
{
	OutLOD = Key.LOD;
	if (!Tree || Tree->IsEmpty())
	{
		return false;
	}
	const double Size = double(Key.GetSize());
	const FVector Min(Key.X, Key.Y, Key.Z);
	const FVector Max = Min + Size;
	const FVoxelFloatBox Query = FVoxelFloatBox::FromDouble(FVoxelBox(Min, Max));

	const FVector Center = Min + Size / 2.0;
	const double HalfSize = Size / 2.0;

	Tree->ForEachIntersection(Query, [&](const int32 Index)
	{
		const FVoxelRenderLODVolume& Volume = LODVolumes[Index];
		// Nothing is finer than LOD 0: a negative MinLOD would ask for keys below it.
		const int32 VolumeLOD = FMath::Max(Volume.MinLOD, 0);
		// A volume that asks for the chunk's own level or a coarser one cannot change the answer,
		// so the shape test is skipped.
		if (VolumeLOD >= Key.LOD)
		{
			return;
		}
		const int32 Candidate = FMath::Min(OutLOD, VolumeLOD);
		if (Volume.Type == 0)
		{
			// Distance along each axis from the sphere's center to the chunk, zero when the center
			// lies within the chunk's span. With Min.X 4 and Center.X 2.5, DX is 1.5. Touching
			// exactly counts as a hit.
			const double DX = std::max({Min.X - Volume.Center.X, 0.0, Volume.Center.X - Max.X});
			const double DY = std::max({Min.Y - Volume.Center.Y, 0.0, Volume.Center.Y - Max.Y});
			const double DZ = std::max({Min.Z - Volume.Center.Z, 0.0, Volume.Center.Z - Max.Z});
			if (DX * DX + DY * DY + DZ * DZ <= Volume.Radius * Volume.Radius)
			{
				OutLOD = Candidate;
			}
			return;
		}
		// The stored rotation is the inverse of the box's, so this brings the offset between the
		// centers into the box's own frame, where Extent lies along the axes.
		const FVector Offset = RotateByQuat(Volume.Rotation, Center - Volume.Center);
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			// Half the chunk's width as seen along this box axis, plus the box's own extent. For a
			// chunk of half size 1 and a box yawed by 45 degrees, the first part is about 1.41 on
			// X. A center offset beyond this sum on one axis proves the two are apart.
			const double Reach =
				(Volume.AbsRotation.M[Axis][0] + Volume.AbsRotation.M[Axis][1] + Volume.AbsRotation.M[Axis][2]) * HalfSize +
				Volume.Extent[Axis];
			if (std::abs(Offset[Axis]) > Reach)
			{
				return;
			}
		}
		OutLOD = Candidate;
	});
	return OutLOD < Key.LOD;
}

// Copies the settings it needs, so a view does not follow later config changes. CanReuseView must
// compare each setting copied here.
FVoxelRenderInvokersView::FVoxelRenderInvokersView(const FVoxelWorldConfig& Config)
	: bUseCameraAsInvoker(Config.bUseCameraAsInvoker)
	, CameraInvokerPositionPrecision(Config.CameraInvokerPositionPrecision)
	, VoxelSize(Config.VoxelSize)
	, ChunkSize(Config.RenderChunkSize)
	, LocalToWorld(Config.LocalToWorld)
	, Dependency(FVoxelDependency::Create(TEXT("FVoxelRenderInvokersView")))
{
}

TSharedPtr<FVoxelRenderInvokers> FVoxelRenderInvokersView::GetPublishedInvokers() const
{
	FVoxelScopeLock Lock(InvokersLock);
	return Invokers;
}

TVoxelFuture<FVoxelRenderInvokers> FVoxelRenderInvokersView::GetInvokers(FVoxelDependencyCollector& Collector)
{
	// Registered before the snapshot is read: a replacement published between the two steps then
	// still invalidates this collector.
	Collector.AddDependency(*Dependency);

	FVoxelScopeLock Lock(InvokersLock);
	if (Invokers)
	{
		return TVoxelFuture<FVoxelRenderInvokers>(Invokers.ToSharedRef());
	}

	// No snapshot yet, so the future is completed later. The task holds the view weakly and does
	// not keep it alive.
	const TVoxelPromise<FVoxelRenderInvokers> Promise;
	const TWeakPtr<FVoxelRenderInvokersView> WeakView = AsWeak();
	auto Complete = [WeakView, Promise]
	{
		const TSharedPtr<FVoxelRenderInvokersView> View = WeakView.Pin();
		TSharedPtr<FVoxelRenderInvokers> Published = View ? View->GetPublishedInvokers() : nullptr;
		// A view always publishes before its update completes; an empty snapshot covers a view
		// that is gone.
		Promise.Set(Published ? Published.ToSharedRef() : FVoxelRenderInvokers::Make({}, {}));
	};
	if (!PendingUpdate.IsValid() || PendingUpdate.IsComplete())
	{
		Dized::AsyncTask(EVoxelTaskThread::Background, MoveTemp(Complete));
	}
	else
	{
		PendingUpdate.Then(EVoxelTaskThread::Background, MoveTemp(Complete));
	}
	return Promise.GetFuture();
}

// Gathers on the game thread and leaves the building to a background task. Two parallel lists are
// filled: records, used only to detect changes, and volumes in chunk units, used for the snapshot.
void FVoxelRenderInvokersView::Update(UWorld* World, const TVoxelHashSet<UVoxelLODVolumeComponent*>& LODVolumes, const TVoxelHashSet<UVoxelCameraInvokerComponent*>& CameraInvokers)
{
	check(IsInGameThread());

	if (PendingUpdate.IsValid() && !PendingUpdate.IsComplete())
	{
		// One build at a time. Nothing is lost by skipping: the Last arrays are untouched, so the
		// first call after the build finishes still sees the difference.
		return;
	}

	const double ChunkUnit = double(VoxelSize) * double(ChunkSize);

	TArray<FVoxelLODVolumeRecord> VolumeRecords;
	TArray<FVoxelRenderLODVolume> Volumes;
	for (const UVoxelLODVolumeComponent* Component : LODVolumes)
	{
		if (!Component || !Component->bEnabled)
		{
			continue;
		}
		const FTransform Relative = Component->GetComponentTransform().GetRelativeTransform(LocalToWorld);
		const FVector Scale = Component->GetRelativeTransform().GetScale3D();
		const bool bBox = Component->Type == EVoxelLODInvokerType::Box;

		const FVector Position = FVoxelInvokerRounding(Component->PositionPrecision)(Relative.GetTranslation());

		FVoxelLODVolumeRecord& Record = VolumeRecords.Emplace_GetRef();
		Record.PositionX = Position.X;
		Record.PositionY = Position.Y;
		Record.PositionZ = Position.Z;
		if (bBox)
		{
			// The rounded angles serve change detection; the volume below takes the unrounded
			// rotation. Spheres record no angles, since turning a sphere does not change it.
			const FVoxelInvokerRounding RoundRotation(Component->RotationPrecision);
			const FRotator Rotator = Relative.Rotator();
			Record.Pitch = RoundRotation(Rotator.Pitch);
			Record.Yaw = RoundRotation(Rotator.Yaw);
			Record.Roll = RoundRotation(Rotator.Roll);
			Record.BoxExtentX = Component->BoxExtent.X * Scale.X;
			Record.BoxExtentY = Component->BoxExtent.Y * Scale.Y;
			Record.BoxExtentZ = Component->BoxExtent.Z * Scale.Z;
		}
		else
		{
			Record.SphereRadius = double(Component->SphereRadius) * Scale.X;
		}
		Record.MinLOD = Component->MinLOD;
		Record.Type = int32(Component->Type);

		FVoxelRenderLODVolume& Volume = Volumes.Emplace_GetRef();
		// With VoxelSize 100 and ChunkSize 32 the unit is 3200, so a local position of 6400
		// becomes 2. Chunk keys use the same unit, which lets GetRequiredLOD compare them
		// directly.
		Volume.Center = Position / ChunkUnit;
		Volume.Type = int32(Component->Type);
		Volume.MinLOD = FMath::Max(Component->MinLOD, 0);
		if (bBox)
		{
			Volume.Rotation = Relative.GetRotation().Inverse();
			Volume.Extent = Component->BoxExtent / ChunkUnit;
			Volume.AbsRotation = MakeAbsRotation(Volume.Rotation);
		}
		else
		{
			Volume.Radius = double(Component->SphereRadius / float(VoxelSize) / float(ChunkSize));
		}
	}

	TArray<FVector> CameraPoints;
	TArray<FVector> Points;
	const auto AddPoint = [&](const FVector& Rounded)
	{
		// The world position is kept for comparison, and the snapshot gets the same point in local
		// chunk units. Rounding comes first, so camera movement that rounds to the same point
		// starts no rebuild.
		CameraPoints.Add(Rounded);
		Points.Add(LocalToWorld.InverseTransformPosition(Rounded) / ChunkUnit);
	};
	for (const UVoxelCameraInvokerComponent* Component : CameraInvokers)
	{
		if (Component && Component->bEnabled)
		{
			AddPoint(FVoxelInvokerRounding(Component->PositionPrecision)(Component->GetComponentLocation()));
		}
	}
	if (bUseCameraAsInvoker && World)
	{
		if (const TOptional<FVector> Camera = FVoxelUtilities::GetCameraPosition(World))
		{
			AddPoint(FVoxelInvokerRounding(CameraInvokerPositionPrecision)(Camera.GetValue()));
		}
	}

	bool bCameraChanged = CameraPoints.Num() != LastCameraPoints.Num();
	// Compared by index, so the same entries in a different order also count as a change.
	for (int32 Index = 0; !bCameraChanged && Index < CameraPoints.Num(); Index++)
	{
		bCameraChanged = !VectorsEqual(CameraPoints[Index], LastCameraPoints[Index]);
	}
	bool bVolumesChanged = VolumeRecords.Num() != LastLODVolumes.Num();
	for (int32 Index = 0; !bVolumesChanged && Index < VolumeRecords.Num(); Index++)
	{
		bVolumesChanged = !(VolumeRecords[Index] == LastLODVolumes[Index]);
	}
	if (bCameraChanged)
	{
		LastCameraPoints = MoveTemp(CameraPoints);
	}
	if (bVolumesChanged)
	{
		LastLODVolumes = MoveTemp(VolumeRecords);
	}

	if (bCameraChanged || bVolumesChanged)
	{
		// The promise must be set on both paths of the task: until then Update returns early, and
		// readers chained to PendingUpdate keep waiting.
		const FVoxelPromise Promise;
		PendingUpdate = Promise.GetFuture();
		const TWeakPtr<FVoxelRenderInvokersView> WeakView = AsWeak();
		Dized::AsyncTask(EVoxelTaskThread::Background, [WeakView, Promise, Points = MoveTemp(Points), Volumes = MoveTemp(Volumes)]() mutable
		{
			if (const TSharedPtr<FVoxelRenderInvokersView> View = WeakView.Pin())
			{
				View->Publish(Promise, MoveTemp(Points), MoveTemp(Volumes));
			}
			else
			{
				Promise.Set();
			}
		});
		return;
	}

	// Reached when nothing changed. A world without cameras or volumes matches the empty Last
	// arrays on its first update, so an empty snapshot is stored here for readers to find.
	FVoxelScopeLock Lock(InvokersLock);
	if (!Invokers)
	{
		Invokers = FVoxelRenderInvokers::Make({}, {});
	}
}

void FVoxelRenderInvokersView::Publish(const FVoxelPromise& Promise, TArray<FVector> Points, TArray<FVoxelRenderLODVolume> Volumes)
{
	// Built before the lock is taken, so readers are not held up while the tree is constructed.
	const TSharedRef<FVoxelRenderInvokers> NewInvokers = FVoxelRenderInvokers::Make(MoveTemp(Points), MoveTemp(Volumes));

	bool bInvalidate = false;
	{
		FVoxelScopeLock Lock(InvokersLock);
		// Changed records can still give equal volumes: a MinLOD going from -1 to -2 is clamped to
		// 0 both times. The old snapshot is then kept and nobody is invalidated.
		const bool bSame = Invokers &&
			Invokers->Points.Num() == NewInvokers->Points.Num() &&
			Invokers->LODVolumes.Num() == NewInvokers->LODVolumes.Num() &&
			[&]
			{
				for (int32 Index = 0; Index < NewInvokers->Points.Num(); Index++)
				{
					if (!VectorsEqual(Invokers->Points[Index], NewInvokers->Points[Index]))
					{
						return false;
					}
				}
				for (int32 Index = 0; Index < NewInvokers->LODVolumes.Num(); Index++)
				{
					if (!(Invokers->LODVolumes[Index] == NewInvokers->LODVolumes[Index]))
					{
						return false;
					}
				}
				return true;
			}();
		if (!bSame)
		{
			// The first snapshot replaces nothing. Readers who asked earlier hold a future that
			// will deliver it, so there is no stale result to invalidate.
			bInvalidate = Invokers.IsValid();
			Invokers = NewInvokers;
		}
	}
	// Outside the lock: invalidation runs the trackers' callbacks on this thread.
	if (bInvalidate)
	{
		Dependency->Invalidate();
	}
	// Set last, because the readers chained to this promise fetch the published snapshot as soon
	// as it completes.
	Promise.Set();
}

TSharedRef<FVoxelRenderInvokersManager> FVoxelRenderInvokersManager::Get(UWorld& World)
{
	return FVoxelWorldSingletonRegistry::GetOrCreate<FVoxelRenderInvokersManager>(World, FName(TEXT("FVoxelRenderInvokersManager")));
}

TSharedRef<FVoxelRenderInvokersView> FVoxelRenderInvokersManager::CreateView(const FVoxelRenderSubsystem& RenderSubsystem)
{
	return CreateView(RenderSubsystem.GetConfig());
}

TSharedRef<FVoxelRenderInvokersView> FVoxelRenderInvokersManager::CreateView(const FVoxelWorldConfig& Config)
{
	const TSharedRef<FVoxelRenderInvokersView> View = MakeShared<FVoxelRenderInvokersView>(Config);
	{
		// The first update runs before the view is handed out, so GetInvokers finds either a
		// snapshot or an update to wait for.
		FVoxelTaskContextScope Scope(*GVoxelGlobalTaskContext);
		View->Update(GetWorld(), LODVolumes, CameraInvokers);
	}
	// Only a weak reference is kept; the caller owns the view, and Tick drops the entry once it is
	// gone.
	Views.Add(View);
	return View;
}

void FVoxelRenderInvokersManager::Tick()
{
	for (int32 Index = 0; Index < Views.Num();)
	{
		if (const TSharedPtr<FVoxelRenderInvokersView> View = Views[Index].Pin())
		{
			View->Update(GetWorld(), LODVolumes, CameraInvokers);
			Index++;
		}
		else
		{
			// The last entry moves into this slot, so Index stays put and that entry is handled
			// next.
			Views.RemoveAtSwap(Index);
		}
	}
}

void FVoxelRenderInvokersManager::AddReferencedObjects(FReferenceCollector& Collector)
{
	const auto Report = [&Collector](auto& Set)
	{
		using ComponentType = std::remove_pointer_t<std::decay_t<decltype(*Set.begin())>>;
		TArray<ComponentType*> Cleared;
		for (ComponentType* Component : Set)
		{
			// A local copy is reported because the collector may null the pointer it is given, and
			// changing an element in place would corrupt the hash set.
			ComponentType* Reference = Component;
			Collector.AddReferencedObject(Reference);
			if (!Reference)
			{
				Cleared.Add(Component);
			}
		}
		// Removal waits until the loop above is done, as it would disturb the iteration over the
		// set.
		for (ComponentType* Component : Cleared)
		{
			Set.Remove(Component);
		}
	};
	Report(LODVolumes);
	Report(CameraInvokers);
}

bool FVoxelRenderInvokersManager::CanReuseView(const FVoxelRenderSubsystem& OldSubsystem, const FVoxelRenderSubsystem& NewSubsystem)
{
	return CanReuseView(OldSubsystem.GetConfig(), NewSubsystem.GetConfig());
}

// A view can be carried over only if the settings its constructor copied are unchanged. The four
// plain settings must match exactly, while the transform may differ by the tolerance in each
// component.
bool FVoxelRenderInvokersManager::CanReuseView(const FVoxelWorldConfig& OldConfig, const FVoxelWorldConfig& NewConfig)
{
	if (OldConfig.bUseCameraAsInvoker != NewConfig.bUseCameraAsInvoker ||
		OldConfig.CameraInvokerPositionPrecision != NewConfig.CameraInvokerPositionPrecision ||
		OldConfig.VoxelSize != NewConfig.VoxelSize ||
		OldConfig.RenderChunkSize != NewConfig.RenderChunkSize)
	{
		return false;
	}
	// The single-precision 1e-4, widened.
	constexpr double Tolerance = 0.00009999999747378752;
	const auto Near = [](const double A, const double B)
	{
		return std::abs(A - B) <= Tolerance;
	};
	const FTransform& A = OldConfig.LocalToWorld;
	const FTransform& B = NewConfig.LocalToWorld;
	const FVector TA = A.GetTranslation();
	const FVector TB = B.GetTranslation();
	const FVector SA = A.GetScale3D();
	const FVector SB = B.GetScale3D();
	if (!Near(TA.X, TB.X) || !Near(TA.Y, TB.Y) || !Near(TA.Z, TB.Z) ||
		!Near(SA.X, SB.X) || !Near(SA.Y, SB.Y) || !Near(SA.Z, SB.Z))
	{
		return false;
	}
	const FQuat QA = A.GetRotation();
	const FQuat QB = B.GetRotation();
	// A quaternion and its negation describe the same rotation, so (0, 0, 0, 1) and (0, 0, 0, -1)
	// must match. The signs have to agree across all four components, hence two full comparisons.
	return
		(Near(QA.X, QB.X) && Near(QA.Y, QB.Y) && Near(QA.Z, QB.Z) && Near(QA.W, QB.W)) ||
		(Near(QA.X, -QB.X) && Near(QA.Y, -QB.Y) && Near(QA.Z, -QB.Z) && Near(QA.W, -QB.W));
}
