/*
 * Collects debug shapes from any thread and turns them into the arrays that the render passes
 * draw. A drawer fills a batch and submits it to a queue when destroyed; each world's manager
 * gathers its queues on a background task, packs the live batches and hands the arrays to the
 * render thread. Tick starts no new rebuild until the previous one has set its promise, and this
 * hand-over, not a lock, protects PointData and LineData between Rebuild and the render thread.
 * The singleton near the top publishes the current play world for drawers built without one and
 * adds the passes for each view.
 */
#include "Render/VoxelDebugDrawer.h"

#include "Engine/Engine.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "SceneInterface.h"
#include "SceneView.h"
#include "Render/VoxelDebugDrawPasses.h"
#include "Utilities/VoxelCameraUtilities.h"
#include "Startup/VoxelConsoleVariableHelper.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Singletons/VoxelRenderSingleton.h"
#include "Tasks/VoxelTaskContext.h"

#include <cstring>
#include <limits>

namespace
{
	// Releases the lock on all exits, including the early return in RegisterQueue.
	class FVoxelSpinLockScope
	{
	public:
		explicit FVoxelSpinLockScope(FVoxelSpinLock& InLock)
			: Lock(InLock)
		{
			Lock.Lock();
		}
		~FVoxelSpinLockScope()
		{
			Lock.Unlock();
		}

	private:
		FVoxelSpinLock& Lock;
	};

	// Written on the game thread, copied by drawers on any thread: the 16 bytes go under a lock.
	std::mutex GDebugDrawWorldMutex;
	FVoxelObjectPtr GDebugDrawWorld;

	class FVoxelDebugDrawSingleton : public FVoxelRenderSingleton
	{
	public:
		void Tick() override
		{
			// Without an engine or a play world the stored pointer doesn't resolve, so drawers
			// that rely on it outside a task submit nothing.
			FVoxelDebugDrawWorld::Set(GEngine ? FVoxelObjectPtr(GEngine->GetCurrentPlayWorld()) : FVoxelObjectPtr());
		}

		void ExtensionCallback10(FRDGBuilder& GraphBuilder, FSceneView& View, const FRenderTargetBindingSlots& RenderTargets, TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures) override
		{
			if (!View.bIsViewInfo)
			{
				return;
			}
			// A view without a world matches no manager, not the managers whose world is gone.
			const UWorld* World = View.Family && View.Family->Scene ? View.Family->Scene->GetWorld() : nullptr;
			if (!World)
			{
				return;
			}
			for (const TSharedPtr<FVoxelWorldSingleton>& Singleton : FVoxelWorldSingletonRegistry::GetAll(FVoxelDebugDrawerWorldManager::Name))
			{
				FVoxelDebugDrawerWorldManager& Manager = static_cast<FVoxelDebugDrawerWorldManager&>(*Singleton);
				// Several worlds can have managers at once, and each one's shapes belong only in
				// views of its own world.
				if (Manager.GetCachedWorld() == World)
				{
					FVoxelDebugDrawPasses::AddPointsPass(GraphBuilder, View, Manager, SceneTextures);
					FVoxelDebugDrawPasses::AddLinesPass(GraphBuilder, View, Manager, SceneTextures);
				}
			}
		}
	};
	[[maybe_unused]] FVoxelSingleton* GVoxelDebugDrawSingleton = new FVoxelDebugDrawSingleton();

	FAutoConsoleCommand CmdVoxelClearDebugDraws(
		TEXT("voxel.ClearDebugDraws"),
		TEXT("Clear all debug draws"),
		FConsoleCommandDelegate::CreateLambda([]
		{
			FVoxelDebugDrawerWorldManager::ClearAll();
		}));

	FAutoConsoleVariableRef CVarVoxelFreezeCamera(
		TEXT("voxel.FreezeCamera"),
		GVoxelFreezeCamera,
		TEXT("Freeze the camera position to the current camera position"));

	// Each tick replaces the previous tick's message.
	constexpr uint64 FrozenCameraMessageKey = 0x566F78656C43616DULL;

	// While the camera is frozen, shows its recorded position as text and as a point. Falls back
	// to the origin if no position is recorded for the world.
	void TickFrozenCamera()
	{
		if (!GVoxelFreezeCamera.load(std::memory_order_relaxed) || !GEngine)
		{
			return;
		}
		const UWorld* World = GEngine->GetCurrentPlayWorld();
		const FVector Position = FVoxelUtilities::GetRecordedCameraPosition(World).Get(FVector::ZeroVector);
		const float DeltaSeconds = World ? World->GetDeltaSeconds() : 0.f;
		// Two frames of display time bridge the gap to the next tick, which replaces the message
		// under the same key.
		GEngine->AddOnScreenDebugMessage(FrozenCameraMessageKey, 2.f * DeltaSeconds, FColor::Red,
			TEXT("Dized Camera is frozen at ") + FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Position.X, Position.Y, Position.Z));
		// The temporary drawer is destroyed at the end of this statement, and that is what submits
		// the point.
		FVoxelDebugDrawer().DrawPoint(Position, 10);
	}
	// The comma expression makes the registration run during static initialisation; the bool's
	// value is not used.
	[[maybe_unused]] const bool GFrozenCameraTickRegistered = (FVoxelConsoleVariableHelper::Register(TFunction<void()>(), [] { TickFrozenCamera(); }), true);

	// Elements are contiguous only within a chunk, so each copy stops at a chunk boundary: 2500
	// records at 1000 per chunk are copied as 1000, 1000 and 500. The raw copy needs T to be
	// trivially copyable.
	template<typename T, int32 ChunkBytes>
	void AppendChunks(TArray<T>& Out, const TVoxelChunkedArray<T, ChunkBytes>& In)
	{
		constexpr int32 PerChunk = TVoxelChunkedArray<T, ChunkBytes>::NumPerChunk;
		for (int32 Start = 0; Start < In.Num(); Start += PerChunk)
		{
			const int32 Count = FMath::Min(PerChunk, In.Num() - Start);
			const int32 OutIndex = Out.Num();
			Out.AddUninitialized(Count);
			std::memcpy(&Out[OutIndex], &In[Start], sizeof(T) * Count);
		}
	}

	void OffsetRecord(FVoxelDebugPoint& Point, const FVector3f& Origin)
	{
		Point.X -= Origin.X;
		Point.Y -= Origin.Y;
		Point.Z -= Origin.Z;
	}
	void OffsetRecord(FVoxelDebugLine& Line, const FVector3f& Origin)
	{
		Line.StartX -= Origin.X;
		Line.StartY -= Origin.Y;
		Line.StartZ -= Origin.Z;
		Line.EndX -= Origin.X;
		Line.EndY -= Origin.Y;
		Line.EndZ -= Origin.Z;
	}

	// Whether packing the batches would give exactly the bytes of Packed (an absent array never matches).
	template<typename T, int32 ChunkBytes>
	bool MatchesPacked(
		const TSharedPtr<const TArray<T>>& Packed,
		const TArray<TSharedRef<const FVoxelDebugDrawBatch>>& Batches,
		const int64 NumRecords,
		const bool bHasOrigin,
		const FVector3f& Origin,
		TVoxelChunkedArray<T, ChunkBytes> FVoxelDebugDrawBatch::*Records)
	{
		// Equal counts also keep Next inside Packed, since the batches together hold NumRecords
		// records.
		if (!Packed || Packed->Num() != NumRecords)
		{
			return false;
		}
		constexpr int32 PerChunk = TVoxelChunkedArray<T, ChunkBytes>::NumPerChunk;
		const T* Next = Packed->GetData();
		for (const TSharedRef<const FVoxelDebugDrawBatch>& Batch : Batches)
		{
			const TVoxelChunkedArray<T, ChunkBytes>& In = (*Batch).*Records;
			if (Batch->bOffsetByWorldOrigin && bHasOrigin)
			{
				for (int32 Index = 0; Index < In.Num(); ++Index)
				{
					// The record is shifted in a copy, because batches are shared and const. The
					// arithmetic must stay the same as in Rebuild, or equal scenes would differ in
					// their bytes and be repacked each time.
					T Record = In[Index];
					OffsetRecord(Record, Origin);
					if (std::memcmp(&Record, Next++, sizeof(T)) != 0)
					{
						return false;
					}
				}
				continue;
			}
			for (int32 Start = 0; Start < In.Num(); Start += PerChunk)
			{
				const int32 Count = FMath::Min(PerChunk, In.Num() - Start);
				if (std::memcmp(&In[Start], Next, sizeof(T) * Count) != 0)
				{
					return false;
				}
				Next += Count;
			}
		}
		return true;
	}
}

// Returns a copy made under the lock, so the caller never sees a half-written index and serial
// number.
FVoxelObjectPtr FVoxelDebugDrawWorld::Get()
{
	std::scoped_lock Lock(GDebugDrawWorldMutex);
	return GDebugDrawWorld;
}

void FVoxelDebugDrawWorld::Set(const FVoxelObjectPtr& World)
{
	std::scoped_lock Lock(GDebugDrawWorldMutex);
	GDebugDrawWorld = World;
}

TSharedRef<FVoxelDebugDrawQueue> FVoxelDebugDrawQueue::Create()
{
	return MakeShared<FVoxelDebugDrawQueue>();
}

bool FVoxelDebugDrawQueue::IsEmpty() const
{
	FVoxelSpinLockScope Scope(Lock);
	return Entries.IsEmpty();
}

void FVoxelDebugDrawQueue::Clear()
{
	FVoxelSpinLockScope Scope(Lock);
	Entries.Empty();
}

void FVoxelDebugDrawQueue::Add(const bool bOneFrame, const double ExpiryTime, TSharedRef<const FVoxelDebugDrawBatch> Batch)
{
	FVoxelSpinLockScope Scope(Lock);
	Entries.Add({bOneFrame, ExpiryTime, MoveTemp(Batch)});
}

// An entry is added to Out before its expiry is tested, so even a one-frame or already expired
// batch is gathered once. Freezing stops only the timed expiry; one-frame entries still go.
void FVoxelDebugDrawQueue::GatherAndExpire(TArray<TSharedRef<const FVoxelDebugDrawBatch>>& Out, const double Now)
{
	const bool bFrozen = GVoxelFreezeDebugDraws.load(std::memory_order_relaxed);
	FVoxelSpinLockScope Scope(Lock);
	for (int32 Index = 0; Index < Entries.Num();)
	{
		const FEntry& Entry = Entries[Index];
		Out.Add(Entry.Batch.ToSharedRef());
		if (Entry.bOneFrame || (!bFrozen && Now > Entry.ExpiryTime))
		{
			// The last entry moves into this slot, so Index must stay put or that entry would be
			// skipped: removing A from A, B, C leaves C, B. Entry must not be used after this.
			Entries.RemoveAtSwap(Index);
			continue;
		}
		++Index;
	}
}

FVoxelDebugDrawer::FVoxelDebugDrawer()
	: FVoxelDebugDrawer(FVoxelDebugDrawWorld::Get())
{
}

FVoxelDebugDrawer::FVoxelDebugDrawer(const FVoxelObjectPtr& InWorld)
	: World(InWorld)
	, Batch(MakeShared<FVoxelDebugDrawBatch>())
{
}

// A null world gives an empty pointer; the batch is then kept only if the current task supplies a
// queue.
FVoxelDebugDrawer::FVoxelDebugDrawer(const UWorld* InWorld)
	: FVoxelDebugDrawer(InWorld ? FVoxelObjectPtr(InWorld) : FVoxelObjectPtr())
{
}

// Submits the batch, so shapes appear only after the drawer goes out of scope. The drawer writes
// nothing to the batch afterwards, which lets Rebuild read it without a lock.
FVoxelDebugDrawer::~FVoxelDebugDrawer()
{
	// A lifetime of -1 means no timed expiry, as no clock value exceeds the largest double. Other
	// lifetimes count from destruction, not from the LifeTime call.
	const double ExpiryTime = LifeTimeSeconds == -1.f ? std::numeric_limits<double>::max() : FPlatformTime::Seconds() + LifeTimeSeconds;

	TSharedPtr<FVoxelDebugDrawQueue> Queue;
	// A task's own queue takes precedence over the queue of the drawer's world. If neither exists,
	// the batch is dropped.
	if (const FVoxelTaskContext* Context = FVoxelTaskContext::GetCurrent())
	{
		Queue = Context->DebugDrawQueue;
	}
	if (!Queue)
	{
		if (const TSharedPtr<FVoxelDebugDrawerWorldManager> Manager = FVoxelDebugDrawerWorldManager::Get(World))
		{
			Queue = Manager->GetOwnQueue();
		}
	}
	if (Queue)
	{
		Queue->Add(bOneFrame, ExpiryTime, Batch);
	}
}

// Wins over any LifeTime value, because the queue removes such an entry whatever its expiry time.
FVoxelDebugDrawer& FVoxelDebugDrawer::OneFrame()
{
	bOneFrame = true;
	return *this;
}

FVoxelDebugDrawer& FVoxelDebugDrawer::LifeTime(const float Seconds)
{
	LifeTimeSeconds = Seconds;
	return *this;
}

// Affects only shapes drawn after the call. Channels are clamped and rounded without gamma
// conversion: 0.5 gives 127.5 + 0.5 = 128.
FVoxelDebugDrawer& FVoxelDebugDrawer::Color(const FLinearColor& NewColor)
{
	const auto ToByte = [](const float Value)
	{
		return uint8(FMath::Clamp(Value, 0.f, 1.f) * 255.f + 0.5f);
	};
	CurrentColor = FColor(ToByte(NewColor.R), ToByte(NewColor.G), ToByte(NewColor.B), ToByte(NewColor.A));
	return *this;
}

// The flag belongs to the batch, so it also covers shapes this drawer has already drawn. Rebuild
// does the subtraction, with the origin read in Tick.
FVoxelDebugDrawer& FVoxelDebugDrawer::OffsetByWorldOrigin(const bool bValue)
{
	Batch->bOffsetByWorldOrigin = bValue;
	return *this;
}

FVoxelDebugDrawer& FVoxelDebugDrawer::DrawPoint(const FVector& Position, const uint8 Size)
{
	FVoxelDebugPoint& Point = Batch->Points.Emplace();
	// Positions are stored as floats, so whole units are no longer exact beyond 16777216. A world
	// origin is subtracted only after this rounding.
	Point.X = float(Position.X);
	Point.Y = float(Position.Y);
	Point.Z = float(Position.Z);
	Point.Size = Size;
	Point.R = CurrentColor.R;
	Point.G = CurrentColor.G;
	Point.B = CurrentColor.B;
	return *this;
}

FVoxelDebugDrawer& FVoxelDebugDrawer::DrawLine(const FVector& Start, const FVector& End)
{
	AddLine(FVector3f(float(Start.X), float(Start.Y), float(Start.Z)), FVector3f(float(End.X), float(End.Y), float(End.Z)));
	return *this;
}

void FVoxelDebugDrawer::AddLine(const FVector3f& Start, const FVector3f& End)
{
	FVoxelDebugLine& Line = Batch->Lines.Emplace();
	Line.StartX = Start.X;
	Line.StartY = Start.Y;
	Line.StartZ = Start.Z;
	Line.EndX = End.X;
	Line.EndY = End.Y;
	Line.EndZ = End.Z;
	Line.R = CurrentColor.R;
	Line.G = CurrentColor.G;
	Line.B = CurrentColor.B;
}

// Corners are transformed one by one, so rotation, scale and shear all come out right.
FVoxelDebugDrawer& FVoxelDebugDrawer::DrawBox(const FVoxelBox& Box, const FMatrix& Matrix)
{
	// Skips a box that is unbounded on all six sides; one with a single finite side is still
	// drawn.
	if (Box.Min.X <= -1e20 && Box.Min.Y <= -1e20 && Box.Min.Z <= -1e20 && Box.Max.X >= 1e20 && Box.Max.Y >= 1e20 && Box.Max.Z >= 1e20)
	{
		return *this;
	}
	const auto Corner = [&](const bool bMaxX, const bool bMaxY, const bool bMaxZ)
	{
		const FVector Local(bMaxX ? Box.Max.X : Box.Min.X, bMaxY ? Box.Max.Y : Box.Min.Y, bMaxZ ? Box.Max.Z : Box.Min.Z);
		const auto Transformed = Matrix.TransformPosition(Local);
		return FVector3f(float(Transformed.X), float(Transformed.Y), float(Transformed.Z));
	};
	// Edges along X, then Y, then Z; within each, the other two axes count up from Min.
	static constexpr bool Edges[12][6] = {
		{0, 0, 0, 1, 0, 0}, {0, 1, 0, 1, 1, 0}, {0, 0, 1, 1, 0, 1}, {0, 1, 1, 1, 1, 1},
		{0, 0, 0, 0, 1, 0}, {1, 0, 0, 1, 1, 0}, {0, 0, 1, 0, 1, 1}, {1, 0, 1, 1, 1, 1},
		{0, 0, 0, 0, 0, 1}, {1, 0, 0, 1, 0, 1}, {0, 1, 0, 0, 1, 1}, {1, 1, 0, 1, 1, 1},
	};
	for (const auto& Edge : Edges)
	{
		AddLine(Corner(Edge[0], Edge[1], Edge[2]), Corner(Edge[3], Edge[4], Edge[5]));
	}
	return *this;
}

FVoxelDebugDrawer& FVoxelDebugDrawer::DrawBox(const FVoxelBox& Box, const FTransform& Transform)
{
	return DrawBox(Box, Transform.ToMatrixWithScale());
}

// The registry key: Get creates managers under it, and ClearAll and the view callback find them by
// it and cast the results to this type.
const FName FVoxelDebugDrawerWorldManager::Name(TEXT("FVoxelDebugDrawerWorldManager"));

FVoxelDebugDrawerWorldManager::FVoxelDebugDrawerWorldManager()
	: OwnQueue(FVoxelDebugDrawQueue::Create())
{
	// Queues holds weak pointers, so OwnQueue is what keeps this entry from being pruned.
	Queues.Add(OwnQueue);
}

// Creates the manager on first use. Returns null if the world is gone or the object is not a
// world.
TSharedPtr<FVoxelDebugDrawerWorldManager> FVoxelDebugDrawerWorldManager::Get(const FVoxelObjectPtr& World)
{
	UWorld* ResolvedWorld = Cast<UWorld>(World.Resolve());
	if (!ResolvedWorld)
	{
		return nullptr;
	}
	return FVoxelWorldSingletonRegistry::GetOrCreate<FVoxelDebugDrawerWorldManager>(*ResolvedWorld, Name);
}

// The caller must keep the queue alive, since the manager stores it weakly; once released, its
// shapes vanish with the next completed rebuild.
void FVoxelDebugDrawerWorldManager::RegisterQueue(const FVoxelObjectPtr& World, const TSharedRef<FVoxelDebugDrawQueue>& Queue)
{
	const TSharedPtr<FVoxelDebugDrawerWorldManager> Manager = Get(World);
	if (!Manager)
	{
		return;
	}
	FVoxelSpinLockScope Scope(Manager->QueuesLock);
	for (const TWeakPtr<FVoxelDebugDrawQueue>& Existing : Manager->Queues)
	{
		// A queue listed twice would be gathered twice and its batches drawn twice.
		if (Existing.Pin() == Queue)
		{
			return;
		}
	}
	Manager->Queues.Add(Queue);
}

void FVoxelDebugDrawerWorldManager::ClearAll()
{
	for (const TSharedPtr<FVoxelWorldSingleton>& Singleton : FVoxelWorldSingletonRegistry::GetAll(Name))
	{
		FVoxelDebugDrawerWorldManager& Manager = static_cast<FVoxelDebugDrawerWorldManager&>(*Singleton);
		// The list lock is taken before a queue's own lock, here and in Rebuild. Taking them in
		// the opposite order elsewhere could deadlock.
		FVoxelSpinLockScope Scope(Manager.QueuesLock);
		// Empties live queues and drops dead ones in one pass. Shapes already packed stay visible
		// until the next rebuild replaces them.
		Manager.Queues.RemoveAll([](const TWeakPtr<FVoxelDebugDrawQueue>& Weak)
		{
			const TSharedPtr<FVoxelDebugDrawQueue> Queue = Weak.Pin();
			if (Queue)
			{
				Queue->Clear();
			}
			return !Queue;
		});
	}
}

UWorld* FVoxelDebugDrawerWorldManager::GetCachedWorld() const
{
	std::scoped_lock Lock(CachedWorldMutex);
	return CachedWorld;
}

void FVoxelDebugDrawerWorldManager::Tick()
{
	UWorld* ResolvedWorld = Cast<UWorld>(GetWorldKey().ResolveObjectPtr());
	{
		// The view callback reads this pointer through GetCachedWorld while Tick may be writing
		// it.
		std::scoped_lock Lock(CachedWorldMutex);
		CachedWorld = ResolvedWorld;
	}
	const FVector3f Origin = ResolvedWorld ? FVector3f(float(ResolvedWorld->OriginLocation.X), float(ResolvedWorld->OriginLocation.Y), float(ResolvedWorld->OriginLocation.Z)) : FVector3f(0.f, 0.f, 0.f);

	// One rebuild runs at a time, and ticks during it are skipped. The next one picks up what was
	// queued meanwhile.
	if (RebuildFuture.IsValid() && !RebuildFuture.IsComplete())
	{
		return;
	}
	const FVoxelPromise Promise;
	RebuildFuture = Promise.GetFuture();
	// The task holds the manager weakly, so a pending rebuild doesn't prolong its life. The origin
	// was read beforehand and travels by value.
	Dized::AsyncTask(EVoxelTaskThread::Background, [WeakThis = StaticCastWeakPtr<FVoxelDebugDrawerWorldManager>(AsWeak()), Origin, Promise]
	{
		const TSharedPtr<FVoxelDebugDrawerWorldManager> This = WeakThis.Pin();
		if (!This)
		{
			Promise.Set();
			return;
		}
		This->Rebuild(Origin, Promise);
	});
}

// Every path must end in Promise.Set(), or Tick would wait for this rebuild forever and the shapes
// would stop updating.
void FVoxelDebugDrawerWorldManager::Rebuild(const FVector3f& Origin, const FVoxelPromise& Promise)
{
	TArray<TSharedRef<const FVoxelDebugDrawBatch>> Batches;
	{
		// The lock covers only the gathering. The comparing and packing below work on shared
		// batches, so registering a queue doesn't wait for them.
		FVoxelSpinLockScope Scope(QueuesLock);
		const double Now = FPlatformTime::Seconds();
		Queues.RemoveAll([&](const TWeakPtr<FVoxelDebugDrawQueue>& Weak)
		{
			const TSharedPtr<FVoxelDebugDrawQueue> Queue = Weak.Pin();
			if (Queue)
			{
				Queue->GatherAndExpire(Batches, Now);
			}
			return !Queue;
		});
	}

	int64 NumPoints = 0;
	int64 NumLines = 0;
	for (const TSharedRef<const FVoxelDebugDrawBatch>& Batch : Batches)
	{
		NumPoints += Batch->Points.Num();
		NumLines += Batch->Lines.Num();
	}
	// Array sizes are int32, so larger totals can't be packed; the render side keeps its previous
	// arrays.
	if (NumPoints >= MAX_int32 || NumLines >= MAX_int32)
	{
		Promise.Set();
		return;
	}

	const bool bHasOrigin = Origin.X != 0.f || Origin.Y != 0.f || Origin.Z != 0.f;
	// A steady scene is the common case: compare the batches with what the render side holds
	// before packing anything, so that an unchanged scene costs one read of its records.
	const bool bPointsChanged = !MatchesPacked(PointData.CurrentArray, Batches, NumPoints, bHasOrigin, Origin, &FVoxelDebugDrawBatch::Points);
	const bool bLinesChanged = !MatchesPacked(LineData.CurrentArray, Batches, NumLines, bHasOrigin, Origin, &FVoxelDebugDrawBatch::Lines);
	if (!bPointsChanged && !bLinesChanged)
	{
		Promise.Set();
		return;
	}

	TSharedPtr<TArray<FVoxelDebugPoint>> Points;
	TSharedPtr<TArray<FVoxelDebugLine>> Lines;
	// Only the kind that changed is packed. The other pointer stays null, and its flag stops the
	// render task from storing that null.
	if (bPointsChanged)
	{
		Points = MakeShared<TArray<FVoxelDebugPoint>>();
		Points->Reserve(int32(NumPoints));
		for (const TSharedRef<const FVoxelDebugDrawBatch>& Batch : Batches)
		{
			// Marks where this batch starts, so that only its own records are shifted: after a
			// batch of 3 points, a batch of 2 shifts indices 3 and 4.
			const int32 First = Points->Num();
			AppendChunks(*Points, Batch->Points);
			if (Batch->bOffsetByWorldOrigin && bHasOrigin)
			{
				for (int32 Index = First; Index < Points->Num(); ++Index)
				{
					OffsetRecord((*Points)[Index], Origin);
				}
			}
		}
	}
	if (bLinesChanged)
	{
		Lines = MakeShared<TArray<FVoxelDebugLine>>();
		Lines->Reserve(int32(NumLines));
		for (const TSharedRef<const FVoxelDebugDrawBatch>& Batch : Batches)
		{
			const int32 First = Lines->Num();
			AppendChunks(*Lines, Batch->Lines);
			if (Batch->bOffsetByWorldOrigin && bHasOrigin)
			{
				for (int32 Index = First; Index < Lines->Num(); ++Index)
				{
					OffsetRecord((*Lines)[Index], Origin);
				}
			}
		}
	}

	// The arrays are swapped on the render thread, where the passes read them. The new array's
	// identity is what makes PrepareBuffer upload it.
	Dized::AsyncTask(EVoxelTaskThread::RenderThread, [WeakThis = StaticCastWeakPtr<FVoxelDebugDrawerWorldManager>(AsWeak()), Points, Lines, bPointsChanged, bLinesChanged, Promise]
	{
		if (const TSharedPtr<FVoxelDebugDrawerWorldManager> This = WeakThis.Pin())
		{
			if (bPointsChanged)
			{
				This->PointData.CurrentArray = Points;
			}
			if (bLinesChanged)
			{
				This->LineData.CurrentArray = Lines;
			}
			This->NumRenderUpdates.fetch_add(1, std::memory_order_relaxed);
		}
		// Set after the swap, so the next rebuild compares against the new arrays, and outside the
		// if, so it completes even when the manager is gone.
		Promise.Set();
	});
}
