#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGElement.h"
#include "PCGSettings.h"
#include "Tasks/VoxelFuture.h"
#include "VoxelPCGSettings.generated.h"

class FVoxelTaskContext;
class FVoxelDependencyCollector;
class FVoxelInvalidationQueue;
struct FVoxelPCGContext;
struct FVoxelPCGCallstack;

// The frame of procedural nodes whose work is a voxel computation. A settings class derives from
// UVoxelPCGSettings and returns from CreateOutput one FVoxelPCGOutput per execution; the shared
// element FVoxelPCGElement prepares it on the game thread, runs it in a task context of its own
// while the procedural context stays paused, and, once its results are written, registers what
// it read with FVoxelPCGTracker so that a change of that voxel data regenerates the component.
//
//     class FMyOutput : public FVoxelPCGOutput
//     {
//         FVoxelFuture Run() const override
//         {
//             const FVoxelPromise Promise;
//             Dized::AsyncTask(EVoxelTaskThread::Background, [Self = AsShared(), Promise] {
//                 // ... query with *Self->DependencyCollector ...
//                 Dized::AsyncTask(EVoxelTaskThread::GameThread, [Self, Promise] {
//                     if (Self->Context) { /* write Self->Context->OutputData */ }
//                     Promise.Set();
//                 });
//             });
//             return Promise.GetFuture();
//         }
//     };
//     TSharedPtr<FVoxelPCGOutput> UMySettings::CreateOutput(FPCGContext& Context) const { return MakeShared<FMyOutput>(); }
//
// Messages raised while a node runs (its preparation and every task of its task context) end with
// the node, " Component: " and the component. Destroying the context mid-run cancels the task
// context; later write-backs find Context null and do nothing, and nothing is tracked.
UCLASS()
class VOXELPCG_API UVoxelPCGSettings : public UPCGSettings
{
	GENERATED_BODY()

public:
	// A finished execution registers its voxel dependencies, so that their change regenerates.
	UPROPERTY()
	bool bTrackLayerChanges = true;

	void Serialize(FArchive& Ar) override;
	bool CanCullTaskIfUnwired() const override
	{
		return false;
	}
	FPCGElementPtr CreateElement() const override;

	// What the node reads of the voxel world; part of its tracker key's display.
	virtual FString GetTrackingName() const;
	// The work of one execution, or null when there is nothing to compute (reported by the
	// subclass). Game thread, inside the execution's call-stack scope; must not start work.
	virtual TSharedPtr<class FVoxelPCGOutput> CreateOutput(FPCGContext& Context) const;
};

// The work of one execution of a voxel node. Run starts it, in TaskContext (made current), and
// returns a future that completes once the results were written into Context's output data on the
// game thread; work must pass DependencyCollector to every query so the node is tracked.
class VOXELPCG_API FVoxelPCGOutput : public TSharedFromThis<FVoxelPCGOutput, ESPMode::ThreadSafe>
{
public:
	// Game thread only; null once the context is gone.
	FVoxelPCGContext* Context = nullptr;
	FVector WorldOrigin = FVector::ZeroVector;
	TOptional<FVoxelFuture> Future;
	TSharedPtr<FVoxelDependencyCollector> DependencyCollector;
	TSharedPtr<FVoxelInvalidationQueue> InvalidationQueue;
	int32 Seed = 0;
	TSharedPtr<FVoxelTaskContext> TaskContext;
	// Kept alive for the task wrapper of TaskContext.
	TSharedPtr<const FVoxelPCGCallstack> Callstack;

	virtual ~FVoxelPCGOutput();
	virtual FVoxelFuture Run() const = 0;
};

struct VOXELPCG_API FVoxelPCGContext : public FPCGContext
{
	TSharedPtr<FVoxelPCGOutput> Output;

	virtual ~FVoxelPCGContext() override;
};

// The element of every UVoxelPCGSettings: stateless, cacheable, game thread only.
class VOXELPCG_API FVoxelPCGElement : public IPCGElement
{
public:
	bool IsCacheable(const UPCGSettings* Settings) const override
	{
		return true;
	}
	bool CanExecuteOnlyOnMainThread(FPCGContext* Context) const override
	{
		return true;
	}
	void GetDependenciesCrc(const FPCGDataCollection& InputData, const UPCGSettings* Settings, UObject* ExecutionSource, FPCGCrc& OutCrc) const override;

	// The default checksum C with the key's counter mixed in.
	static uint32 MixCrc(uint32 Crc, int32 Counter);
	// The UID of the settings an override copy was made from, else the settings' own.
	static uint64 GetSettingsUID(const UPCGSettings& Settings);
	static FName GetTrackingName(const UPCGSettings& Settings);

protected:
	FPCGContext* CreateContext() override
	{
		return new FVoxelPCGContext();
	}
	bool PrepareDataInternal(FPCGContext* Context) const override;
	bool ExecuteInternal(FPCGContext* Context) const override;
};
