#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Stamps/VoxelStamp.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Stamps/VoxelStampTransforms.h"
#include "Objects/VoxelObjectPtr.h"

class FVoxelDependencyCollector;
struct FVoxelHeightBulkQuery;
struct FVoxelHeightSparseQuery;
struct FVoxelVolumeBulkQuery;
struct FVoxelVolumeSparseQuery;

// Most stamps have one local box: no heap allocation for it.
using FVoxelStampLocalBounds = TArray<FVoxelBox, TInlineAllocator<1>>;

// The runtime of one registered stamp: an immutable copy of the stamp with what the layers need of
// it (transform, level range, sort hash, bounds). Made on the game thread, then shared read-only
// with the stamp-tree builds and the layer evaluation on any thread.
//
//     class FMyHeightRuntime : public FVoxelHeightStampRuntime
//     {
//         using FVoxelHeightStampRuntime::FVoxelHeightStampRuntime;
//         FVoxelStampLocalBounds GetAllLocalBounds() const override { return {FVoxelBox(FVector(-100), FVector(100))}; }
//     };
//     const TSharedRef<FMyHeightRuntime> Runtime = MakeShared<FMyHeightRuntime>(Stamp);
//
// The level range is the stamp's clamped to [0, 20] (0 to 20 for a volume Intersect stamp); the
// stamp hash covers the stamp structure's name and every property value, taken at construction.
class FVoxelStampRuntime : public TSharedFromThis<FVoxelStampRuntime>
{
public:
	static constexpr int32 MaxLevel = 20;

	explicit FVoxelStampRuntime(const FVoxelStamp& Stamp);
	virtual ~FVoxelStampRuntime() = default;

	const FVoxelStamp& GetStamp() const
	{
		return *Stamp;
	}
	const FTransform& GetTransform() const
	{
		return Stamp->Transform;
	}
	int32 GetLODMin() const
	{
		return LODMin;
	}
	int32 GetLODMax() const
	{
		return LODMax;
	}
	uint64 GetStampHash() const
	{
		return StampHash;
	}
	bool AffectsShape() const
	{
		return EnumHasAnyFlags(Stamp->Behavior, EVoxelStampBehavior::AffectShape);
	}

	virtual bool IsHeight() const = 0;
	// The layers the stamp writes into.
	virtual TArray<FVoxelObjectPtr> GetLayers() const = 0;
	// In the stamp's own space; one tree entry each.
	virtual FVoxelStampLocalBounds GetAllLocalBounds() const = 0;
	// A stamp reaching everywhere: its dependencies are asked for on every search.
	virtual bool IsInfinite() const
	{
		return false;
	}
	virtual void AddDependencies(FVoxelDependencyCollector& Collector, const FVoxelBox& Bounds) const
	{
	}
	// An override stamp replaces what lies below it: inside it nothing earlier is evaluated
	// unless it asks through the query's Previous.
	virtual bool IsOverride() const
	{
		return false;
	}
	// Bits of EVoxelStampBehavior.
	uint8 GetBehaviorMask() const
	{
		return uint8(Stamp->Behavior);
	}

protected:
	// Derived classes clamp differently.
	void SetLODRange(int32 Min, int32 Max);

private:
	TSharedRef<const FVoxelStamp> Stamp;
	int32 LODMin = 0;
	int32 LODMax = 0;
	uint64 StampHash = 0;
};

class FVoxelHeightStampRuntime : public FVoxelStampRuntime
{
public:
	explicit FVoxelHeightStampRuntime(const FVoxelHeightStamp& Stamp);

	const FVoxelHeightStamp& GetHeightStamp() const
	{
		return static_cast<const FVoxelHeightStamp&>(GetStamp());
	}

	bool IsHeight() const override
	{
		return true;
	}
	TArray<FVoxelObjectPtr> GetLayers() const override;
	// True for stamps whose heights are stored relative to what lies below: the stamp tree moves
	// their vertical bounds by the range of the shape stamps under them.
	virtual bool HasRelativeHeightRange(const FVoxelHeightTransform& Payload, const FVoxelBox& LocalBounds, const FVoxelBox& Bounds) const
	{
		return false;
	}
	bool IsOverride() const override;

	// Blend the stamp's heights (and surface types, metadata when asked) into the query's outputs,
	// on the evaluating worker. The query only holds points inside one of the stamp's entries.
	virtual void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Payload) const
	{
	}
	virtual void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Payload) const
	{
	}
};

class FVoxelVolumeStampRuntime : public FVoxelStampRuntime
{
public:
	explicit FVoxelVolumeStampRuntime(const FVoxelVolumeStamp& Stamp);

	const FVoxelVolumeStamp& GetVolumeStamp() const
	{
		return static_cast<const FVoxelVolumeStamp&>(GetStamp());
	}

	bool IsHeight() const override
	{
		return false;
	}
	// Layer, then AdditionalLayers; null entries and repeats left out.
	TArray<FVoxelObjectPtr> GetLayers() const override;
	bool IsOverride() const override;

	// As the height stamp's. The default bulk application answers the grid through ApplySparse
	// (distances only: surface types and metadata of a bulk query are not written).
	virtual void ApplyBulk(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Payload) const;
	virtual void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Payload) const
	{
	}
};
