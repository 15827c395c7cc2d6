#pragma once

// What the layers evaluate of a stamp: FVoxelStampRuntime, a frozen copy of one registered stamp
// with its transform, level range, hash, layers and bounds, and its height and volume kinds,
// whose ApplyBulk and ApplySparse blend the stamp into a query's outputs. A stamp structure
// FMyStamp gets its runtime from a reflected FMyStampRuntime; the stamp manager makes them in
// batches, tools and tests one at a time:
//
//     const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, World, Component, FVector::ZeroVector);
//     if (Runtime && !Runtime->bFailed) { const FVoxelBox Bounds = Runtime->GetLocalBounds(); }
//
// Runtimes are made on the game thread, then never change: any thread may read and apply them.
// A runtime that failed to initialize is kept with bFailed set; a stamp without a runtime
// structure gets none.

#include "CoreMinimal.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Math/VoxelBox.h"
#include "Objects/VoxelVirtualStruct.h"
#include "Objects/VoxelObjectPtr.h"
#include "Stamps/VoxelStamp.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Stamps/VoxelStampTransforms.h"
#include "Tasks/VoxelFuture.h"
#include "Templates/UniquePtr.h"
#include "VoxelStampRuntime.generated.h"

class FVoxelDependencyTracker;
class FVoxelStampRefInner;
class FVoxelStampManager;
struct FVoxelStampRuntime;
struct FVoxelHeightBulkQuery;
struct FVoxelHeightSparseQuery;
struct FVoxelVolumeBulkQuery;
struct FVoxelVolumeSparseQuery;

// Most stamps have one local box: no heap allocation for it.
using FVoxelStampLocalBounds = TArray<FVoxelBox, TInlineAllocator<1>>;
// Most stamps name one layer, a few two: no heap allocation for them.
using FVoxelStampLayers = TArray<FVoxelObjectPtr, TInlineAllocator<2>>;

// A registration with a stamp manager: low word the serial given at registration, high word the
// slot. 0 is "not registered".
struct FVoxelStampId
{
	int32 Serial = 0;
	int32 Index = 0;

	bool IsValid() const
	{
		return Serial != 0;
	}
	uint64 ToUint64() const
	{
		return uint64(uint32(Serial)) | (uint64(uint32(Index)) << 32);
	}
	bool operator==(const FVoxelStampId& Other) const = default;
};

// The world box of a one-box runtime under a layer's world transform, as the layer's invalidation
// works it out when the stamp enters the layer; read back when the stamp changes or leaves, instead
// of transforming its box again. Keyed on what the box depends on besides the frozen runtime.
struct FVoxelStampWorldBoundsCache
{
	FTransform WorldTransform;
	FVoxelBox Bounds;
	bool bDisableMaxDistance = false;
	bool bValid = false;
};

// One runtime to make in a batch (FVoxelStampRuntime::CreateRuntimes).
struct FVoxelStampRuntimeRequest
{
	FVoxelStampId RegistrationId;
	TWeakPtr<FVoxelStampManager> Manager;
	TWeakPtr<FVoxelStampRefInner> Holder;
	// Becomes the runtime's own copy.
	TSharedPtr<const FVoxelStamp> Stamp;
	FVoxelObjectPtr Component;

	// Out: null when the stamp's structure has no runtime structure.
	TSharedPtr<FVoxelStampRuntime> Runtime;
	// What Initialize and PostInitialize read; made and freed by the batch.
	TUniquePtr<FVoxelDependencyCollector> DependencyCollector;
};

// The runtime of one registered stamp: a frozen copy of the stamp with what the layers need of it
// (world transform, level range, hash, layers, bounds). The runtime of a stamp structure FMyStamp
// is the reflected FMyStampRuntime. Made on the game thread in batches (CreateRuntimes: in parallel
// InitializeFromStamp; Initialize one after the other; in parallel PostInitialize and
// FinishInitialization), then immutable and shared read-only with the stamp-tree builds and layer
// evaluation on any thread. What Initialize and PostInitialize read through their collector is
// tracked: a change of it asks for the stamp to be updated (RequestUpdate).
//
//     USTRUCT()
//     struct FMyStampRuntime : public FVoxelVolumeStampRuntime
//     {
//         GENERATED_VIRTUAL_STRUCT_BODY()
//         FVoxelBox GetLocalBounds() const override { return FVoxelBox(FVector(-100), FVector(100)); }
//     };
//     const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::CreateRuntime(World, Ref.Holder, Component);
//
// The level range is the stamp's clamped to [0, 20] ([0, 20] for a volume Intersect stamp); the
// hash covers the stamp structure's name and every property value. RequestUpdate may be called
// from any thread: the update runs on the game thread, and not at all once the holder is gone.
USTRUCT()
struct FVoxelStampRuntime : public FVoxelVirtualStruct, public TSharedFromThis<FVoxelStampRuntime>
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	static constexpr int32 MaxLevel = 20;

	FVoxelStampRuntime() = default;
	// A runtime made directly from a stamp (tools, tests): InitializeFromStamp of a copy with no
	// world, component or offset, then FinishInitialization.
	explicit FVoxelStampRuntime(const FVoxelStamp& Stamp);
	FVoxelStampRuntime(const FVoxelStampRuntime&) = delete;
	FVoxelStampRuntime& operator=(const FVoxelStampRuntime&) = delete;
	virtual ~FVoxelStampRuntime() = default;

	// The runtime structure of a stamp structure (its name followed by "Runtime", searched up the
	// stamp's bases), or null.
	static UScriptStruct* FindRuntimeStruct(const UScriptStruct& StampStruct);
	// Makes and initializes one runtime per request, placed by World's origin (zero when World
	// does not resolve). Game thread; fans out to workers.
	static void CreateRuntimes(const FVoxelObjectPtr& World, TArrayView<FVoxelStampRuntimeRequest> Requests);
	// A runtime made outside any registration: null without stamp, or when it failed.
	static TSharedPtr<FVoxelStampRuntime> CreateRuntime(const FVoxelObjectPtr& World, const TSharedRef<FVoxelStampRefInner>& Holder, const FVoxelObjectPtr& Owner);
	// The same for a copy of Stamp at an explicit offset (tools, tests): null when its structure
	// has no runtime; a runtime that failed is returned with bFailed set. Game thread.
	static TSharedPtr<FVoxelStampRuntime> Create(const FVoxelStamp& Stamp, const FVoxelObjectPtr& World, const FVoxelObjectPtr& Component, const FVector& WorldOffset, const TWeakPtr<FVoxelStampRefInner>& WeakHolder = {});

	// Sets the members below from the stamp, before the runtime's own initialization.
	void InitializeFromStamp(const TSharedRef<const FVoxelStamp>& InStamp, const FVoxelObjectPtr& InWorld, const FVoxelObjectPtr& InComponent, const FVector& WorldOffset);
	// After PostInitialize: the layers, and parameter overrides the runtime no longer needs.
	void FinishInitialization();
	static uint64 HashStamp(const FVoxelStamp& Stamp);

	// Asks, from any thread, for the stamp to be pushed to its manager again (its dependencies
	// changed): runs FVoxelStampRef::Update on the game thread while the runtime and its holder
	// exist. The future completes once that ran (at once on the game thread).
	FVoxelFuture RequestUpdate() const;
	// The stamp copy for writing; marks it modified.
	FVoxelStamp& GetMutableStamp();

	const FVoxelStamp& GetStamp() const
	{
		return *Stamp;
	}
	const FTransform& GetTransform() const
	{
		return Transform;
	}
	int32 GetLODMin() const
	{
		return LODRange.Min;
	}
	int32 GetLODMax() const
	{
		return LODRange.Max;
	}
	uint64 GetStampHash() const
	{
		return StampHash;
	}
	const FVoxelObjectPtr& GetWorld() const
	{
		return World;
	}
	const FVoxelObjectPtr& GetComponent() const
	{
		return Component;
	}
	bool AffectsShape() const
	{
		return EnumHasAnyFlags(Stamp->Behavior, EVoxelStampBehavior::AffectShape);
	}
	// Bits of EVoxelStampBehavior.
	uint8 GetBehaviorMask() const
	{
		return uint8(Stamp->Behavior);
	}
	bool IsStampModified() const
	{
		return bStampModified;
	}
	// Layer, then AdditionalLayers, as the stamp has them (a null layer gives a null pointer).
	const FVoxelStampLayers& GetAllLayers() const
	{
		return Layers;
	}
	// The layers the stamp is filed in: null entries and repeats left out.
	TArray<FVoxelObjectPtr> GetLayers() const;

	virtual bool IsHeight() const
	{
		return false;
	}
	// Prepares the runtime from its stamp; false marks it failed. Game thread, one after the other.
	virtual bool Initialize(FVoxelDependencyCollector& DependencyCollector)
	{
		return true;
	}
	// A second step, run for the new runtimes of a batch in parallel.
	virtual bool PostInitialize(FVoxelDependencyCollector& DependencyCollector)
	{
		return true;
	}
	// In the stamp's own space.
	virtual FVoxelBox GetLocalBounds() const
	{
		return FVoxelBox(FVector::ZeroVector, FVector::ZeroVector);
	}
	// One tree entry each.
	virtual FVoxelStampLocalBounds GetAllLocalBounds() const
	{
		return {GetLocalBounds()};
	}
	// A stamp reaching everywhere: its dependencies are asked for on every search.
	virtual bool IsInfinite() const
	{
		return false;
	}
	// With IsSameData, lets the manager skip what did not change between an old and a new runtime.
	virtual bool HasComparableData() const
	{
		return false;
	}
	// True when the two differ only inside OutLocalBounds.
	virtual bool IsSameData(const FVoxelStampRuntime& Other, TArray<FVoxelBox>& OutLocalBounds) const
	{
		return false;
	}
	// An override stamp replaces what lies below it: inside it nothing earlier is evaluated
	// unless it asks through the query's Previous.
	virtual bool IsOverride() const
	{
		return false;
	}
	// Offset in the concrete runtime of its typed stamp pointer (a `const FMyStamp*` that
	// InitializeFromStamp points at the copy); 0 when it has none.
	virtual int32 GetDataOffset() const
	{
		return 0;
	}
	virtual void AddDependencies(FVoxelDependencyCollector& Collector, const FVoxelBox& Bounds) const
	{
	}

	// The registration the runtime was made for (none outside a manager).
	FVoxelStampId RegistrationId;
	TWeakPtr<FVoxelStampManager> WeakManager;
	// The holder the runtime was made for.
	TWeakPtr<FVoxelStampRefInner> WeakHolder;
	// Set once its batch initialized it.
	bool bInitialized = false;
	// Initialize or PostInitialize returned false: the runtime is not applied.
	bool bFailed = false;
	// What the stamp read while initializing, when it read anything tracked.
	TSharedPtr<FVoxelDependencyTracker> DependencyTracker;

	// Filled and read by the layers' invalidation only, on the game thread.
	mutable FVoxelStampWorldBoundsCache CachedWorldBounds;

private:
	TSharedPtr<const FVoxelStamp> Stamp;
	FVoxelObjectPtr World;
	FVoxelObjectPtr Component;
	uint64 StampHash = 0;
	FVoxelStampLODRange LODRange{0, 0};
	bool bStampModified = false;
	FVoxelStampLayers Layers;
	FTransform Transform = FTransform::Identity;
};

USTRUCT()
struct FVoxelHeightStampRuntime : public FVoxelStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	FVoxelHeightStampRuntime() = default;
	explicit FVoxelHeightStampRuntime(const FVoxelHeightStamp& Stamp)
		: FVoxelStampRuntime(Stamp)
	{
	}

	const FVoxelHeightStamp& GetHeightStamp() const
	{
		return static_cast<const FVoxelHeightStamp&>(GetStamp());
	}

	bool IsHeight() const override
	{
		return true;
	}
	bool IsOverride() const override;
	// True when the stamp reads the layers below it.
	virtual bool HasQueryDependencies() const
	{
		return false;
	}
	// True for stamps whose heights are stored relative to what lies below: the stamp tree moves
	// their vertical bounds by the range of the shape stamps under them.
	virtual bool HasRelativeHeightRange(const FVoxelHeightTransform& Payload, const FVoxelBox& LocalBounds, const FVoxelBox& Bounds) const
	{
		return false;
	}

	// Blend the stamp's heights (and surface types, metadata when asked) into the query's outputs,
	// on the evaluating worker. The query only holds points inside one of the stamp's entries.
	// The default bulk application answers the grid through ApplySparse (heights only).
	virtual void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Payload) const;
	virtual void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Payload) const
	{
	}
};

USTRUCT()
struct FVoxelVolumeStampRuntime : public FVoxelStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	FVoxelVolumeStampRuntime() = default;
	explicit FVoxelVolumeStampRuntime(const FVoxelVolumeStamp& Stamp)
		: FVoxelStampRuntime(Stamp)
	{
	}

	const FVoxelVolumeStamp& GetVolumeStamp() const
	{
		return static_cast<const FVoxelVolumeStamp&>(GetStamp());
	}

	bool IsOverride() const override;

	// As the height stamp's. The default bulk application answers the grid through ApplySparse
	// (distances only: surface types and metadata of a bulk query are not written).
	virtual void ApplyBulk(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Payload) const;
	virtual void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Payload) const
	{
	}
};

// Runtimes are made once and never copied.
#define DIZED_STAMP_RUNTIME_STRUCT_OPS(Type) \
	template <> \
	struct TStructOpsTypeTraits<Type> : public TStructOpsTypeTraitsBase2<Type> \
	{ \
		enum \
		{ \
			WithCopy = false, \
		}; \
	};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FVoxelStampRuntime)
DIZED_STAMP_RUNTIME_STRUCT_OPS(FVoxelHeightStampRuntime)
DIZED_STAMP_RUNTIME_STRUCT_OPS(FVoxelVolumeStampRuntime)
