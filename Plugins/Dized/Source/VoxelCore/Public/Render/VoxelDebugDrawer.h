#pragma once

#include "CoreMinimal.h"
#include "RenderGraphResources.h"
#include "Containers/VoxelChunkedArray.h"
#include "Math/VoxelBox.h"
#include "Tasks/VoxelFuture.h"
#include "Objects/VoxelObjectPtr.h"
#include "Tasks/VoxelSpinLock.h"
#include "Singletons/VoxelWorldSingleton.h"

#include <mutex>

// Debug points, lines and boxes from any thread. Build a drawer on the stack, set its options,
// add primitives; its destructor hands them as one batch to the debug-draw queue of the current
// task context, or else to the world's manager. Once per tick the manager gathers every queue of
// its world on a worker, drops what expired and hands the packed records to the render thread.
//
// 	FVoxelDebugDrawer(World).LifeTime(5.f).Color(FLinearColor::Green).DrawBox(Bounds, FMatrix::Identity);
//
// Drawers and queues may be used on any thread (a queue takes only its own spin lock). Drawing is
// recorded, not rendered: the render side keeps the packed arrays for the passes that draw them.
struct FVoxelDebugPoint
{
	float X = 0.f;
	float Y = 0.f;
	float Z = 0.f;
	uint8 Size = 0;
	uint8 R = 0;
	uint8 G = 0;
	uint8 B = 0;
};
static_assert(sizeof(FVoxelDebugPoint) == 16);

struct FVoxelDebugLine
{
	float StartX = 0.f;
	float StartY = 0.f;
	float StartZ = 0.f;
	uint32 Padding = 0;
	float EndX = 0.f;
	float EndY = 0.f;
	float EndZ = 0.f;
	uint8 R = 0;
	uint8 G = 0;
	uint8 B = 0;
	uint8 Padding2 = 0;
};
static_assert(sizeof(FVoxelDebugLine) == 32);

struct FVoxelDebugDrawBatch
{
	bool bOffsetByWorldOrigin = false;
	TVoxelChunkedArray<FVoxelDebugPoint, 16384> Points;
	TVoxelChunkedArray<FVoxelDebugLine, 16384> Lines;
};

class FVoxelDebugDrawQueue : public TSharedFromThis<FVoxelDebugDrawQueue>
{
public:
	static TSharedRef<FVoxelDebugDrawQueue> Create();

	bool IsEmpty() const;
	void Clear();
	// Appends a batch that expires at ExpiryTime (platform seconds; the largest double: never).
	void Add(bool bOneFrame, double ExpiryTime, TSharedRef<const FVoxelDebugDrawBatch> Batch);
	// Appends every entry's batch to Out, then drops one-frame entries and, unless frozen, those that expired before Now.
	void GatherAndExpire(TArray<TSharedRef<const FVoxelDebugDrawBatch>>& Out, double Now);

private:
	struct FEntry
	{
		bool bOneFrame = false;
		double ExpiryTime = 0;
		TSharedPtr<const FVoxelDebugDrawBatch> Batch;
	};

	mutable FVoxelSpinLock Lock;
	TArray<FEntry> Entries;
};

class FVoxelDebugDrawer
{
public:
	// Draws into the world the debug-draw singleton saw at its last tick.
	FVoxelDebugDrawer();
	explicit FVoxelDebugDrawer(const FVoxelObjectPtr& InWorld);
	explicit FVoxelDebugDrawer(const UWorld* InWorld);
	~FVoxelDebugDrawer();
	FVoxelDebugDrawer(const FVoxelDebugDrawer&) = delete;
	FVoxelDebugDrawer& operator=(const FVoxelDebugDrawer&) = delete;

	FVoxelDebugDrawer& OneFrame();
	FVoxelDebugDrawer& LifeTime(float Seconds);
	// Each channel clamped to [0, 1] and rounded to a byte; no sRGB conversion.
	FVoxelDebugDrawer& Color(const FLinearColor& NewColor);
	FVoxelDebugDrawer& OffsetByWorldOrigin(bool bValue = true);

	FVoxelDebugDrawer& DrawPoint(const FVector& Position, uint8 Size = 10);
	FVoxelDebugDrawer& DrawLine(const FVector& Start, const FVector& End);
	// The 12 edges, each corner transformed as a position; nothing for the infinite box.
	FVoxelDebugDrawer& DrawBox(const FVoxelBox& Box, const FMatrix& Matrix);
	FVoxelDebugDrawer& DrawBox(const FVoxelBox& Box, const FTransform& Transform);

private:
	void AddLine(const FVector3f& Start, const FVector3f& End);

	FVoxelObjectPtr World;
	bool bOneFrame = false;
	float LifeTimeSeconds = -1.f;
	FColor CurrentColor = FColor(255, 0, 0, 255);
	TSharedRef<FVoxelDebugDrawBatch> Batch;
};

class FVoxelDebugDrawerWorldManager : public FVoxelWorldSingleton
{
public:
	static const FName Name;

	FVoxelDebugDrawerWorldManager();

	static TSharedPtr<FVoxelDebugDrawerWorldManager> Get(const FVoxelObjectPtr& World);
	static void RegisterQueue(const FVoxelObjectPtr& World, const TSharedRef<FVoxelDebugDrawQueue>& Queue);
	// What "voxel.ClearDebugDraws" does: clears every queue of every world.
	static void ClearAll();

	virtual void Tick() override;

	const TSharedRef<FVoxelDebugDrawQueue>& GetOwnQueue() const
	{
		return OwnQueue;
	}
	UWorld* GetCachedWorld() const;
	const FVoxelFuture& GetRebuildFuture() const
	{
		return RebuildFuture;
	}

	// What the render side holds of one kind of record: the GPU buffer and the arrays it was filled from.
	template<typename RecordType>
	struct TRenderSlot
	{
		// Grows only; released when the array is empty.
		TRefCountPtr<FRDGPooledBuffer> PooledBuffer;
		// The array whose bytes PooledBuffer holds.
		TWeakPtr<const TArray<RecordType>> UploadedArray;
		// Set by the rebuild's render command.
		TSharedPtr<const TArray<RecordType>> CurrentArray;
	};

	// Render thread: the packed arrays last handed over, and how many times they changed.
	TSharedPtr<const TArray<FVoxelDebugPoint>> GetPoints_RenderThread() const
	{
		return PointData.CurrentArray;
	}
	TSharedPtr<const TArray<FVoxelDebugLine>> GetLines_RenderThread() const
	{
		return LineData.CurrentArray;
	}
	TRenderSlot<FVoxelDebugPoint>& GetPointData_RenderThread()
	{
		return PointData;
	}
	TRenderSlot<FVoxelDebugLine>& GetLineData_RenderThread()
	{
		return LineData;
	}
	int32 GetNumRenderUpdates() const
	{
		return NumRenderUpdates.load(std::memory_order_relaxed);
	}

private:
	FVoxelFuture RebuildFuture;
	mutable std::mutex CachedWorldMutex;
	UWorld* CachedWorld = nullptr;

	FVoxelSpinLock QueuesLock;
	TSharedRef<FVoxelDebugDrawQueue> OwnQueue;
	TArray<TWeakPtr<FVoxelDebugDrawQueue>> Queues;

	TRenderSlot<FVoxelDebugPoint> PointData;
	TRenderSlot<FVoxelDebugLine> LineData;
	std::atomic<int32> NumRenderUpdates{0};

	void Rebuild(const FVector3f& Origin, const FVoxelPromise& Promise);
};

// The world debug draws go to by default: the engine's current world, stored at each game-thread tick.
namespace FVoxelDebugDrawWorld
{
	FVoxelObjectPtr Get();
	void Set(const FVoxelObjectPtr& World);
}
