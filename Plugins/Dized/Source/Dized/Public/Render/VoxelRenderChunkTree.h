#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Math/Interval.h"
#include "Math/VoxelBox.h"
#include "Templates/Function.h"

struct FVoxelChunkMesh;
class FVoxelDependencyTracker;
class FVoxelChunkMaterialData;
struct FVoxelRenderChunkData;
struct FVoxelRenderInvokers;
struct FVoxelRenderSubsystem;
struct FVoxelWorldConfig;

// The level-of-detail octree of the render chunks of one voxel world, shared from state to state.
// Its leaves are the chunks that are meshed and drawn; a chunk of LOD L spans 2^L LOD-0 chunks per
// axis and is meshed with cells of 2^L voxels.
//
//     const TSharedRef<FVoxelRenderChunkTree> Tree = MakeShared<FVoxelRenderChunkTree>(FVoxelRenderChunkTree::ComputeRootLOD(Bounds, VoxelSize, ChunkSize));
//     const FVoxelRenderChunkTreeSettings Settings = FVoxelRenderChunkTreeSettings::Make(Config);
//     Tree->ApplyQuality(Settings, Invokers);          // refine/coarsen around the invoker points
//     Tree->LimitPendingChunks(Settings, Invokers);    // bound what this pass must generate
//     Tree->RefineChunks(Settings, Invokers);
//     Tree->ApplyLODVolumes(Invokers);
//     FVoxelRenderChunkBalancer Balancer(*Tree, Settings);
//     Balancer.CheckLeaves();
//     Balancer.CheckNewChunks();
//     Tree->bMaxRenderChunksReached = Balancer.IsMaxRenderChunksReached();
//     Tree->CollectChunksToRender([&](const TSharedRef<FVoxelRenderChunkData>& Data) { ToDestroy.Add(Data); });
//
// One pass at a time, on one thread (the balancer's own tasks aside). Limits never fail a pass:
// they report "voxel.MaxRenderChunks reached" and stop subdividing.

// (LOD, X, Y, Z): X, Y, Z are the minimum corner in LOD-0 chunk units, multiples of 2^LOD.
struct FVoxelRenderChunkKey
{
	int32 LOD = 0;
	int32 X = 0;
	int32 Y = 0;
	int32 Z = 0;

	[[nodiscard]] FORCEINLINE bool operator==(const FVoxelRenderChunkKey& Other) const
	{
		return LOD == Other.LOD && X == Other.X && Y == Other.Y && Z == Other.Z;
	}

	[[nodiscard]] FORCEINLINE int32 GetSize() const
	{
		return 1 << LOD;
	}
	// The key one level up: each coordinate with its low LOD + 1 bits cleared.
	[[nodiscard]] FORCEINLINE FVoxelRenderChunkKey GetParent() const
	{
		const int32 Shift = LOD + 1;
		return FVoxelRenderChunkKey{LOD + 1, (X >> Shift) << Shift, (Y >> Shift) << Shift, (Z >> Shift) << Shift};
	}
	// Child 0 ... 7: bit 0 the X half, bit 1 the Y half, bit 2 the Z half. LOD >= 1.
	[[nodiscard]] FORCEINLINE FVoxelRenderChunkKey GetChild(const int32 Index) const
	{
		const int32 Half = 1 << (LOD - 1);
		return FVoxelRenderChunkKey{LOD - 1, X + (Index & 1) * Half, Y + ((Index >> 1) & 1) * Half, Z + ((Index >> 2) & 1) * Half};
	}
};

// MurmurHash3's 64-bit finaliser, without its last shift, on (LOD | X << 32) and (Y | Z << 32).
[[nodiscard]] FORCEINLINE uint32 GetTypeHash(const FVoxelRenderChunkKey& Key)
{
	const auto Mix = [](uint64 Value)
	{
		Value = (Value ^ (Value >> 33)) * 0xff51afd7ed558ccdull;
		return (Value ^ (Value >> 33)) * 0xc4ceb9fe1a85ec53ull;
	};
	const uint64 Low = uint64(uint32(Key.LOD)) | (uint64(uint32(Key.X)) << 32);
	const uint64 High = uint64(uint32(Key.Y)) | (uint64(uint32(Key.Z)) << 32);
	const uint64 Hash = Mix(Low) ^ Mix(High);
	return uint32(Hash ^ (Hash >> 33));
}

class FVoxelRenderChunk
{
public:
	FVoxelRenderChunkKey Key;
	// 0 or 8, in child order.
	TArray<TSharedPtr<FVoxelRenderChunk>> Children;
	// What the last merge detached: a subdivision in the same pass takes them back with their
	// meshes. Released at the end of every pass.
	TArray<TSharedPtr<FVoxelRenderChunk>> OldChildren;
	// Unset: never generated (or dropped). Null: generated, no surface (or above the max LOD).
	TOptional<TSharedPtr<const FVoxelChunkMesh>> Mesh;
	TSharedPtr<FVoxelDependencyTracker> DependencyTracker;
	// The tracker's invalidated flag sampled when the state's compute started.
	bool bInvalidated = false;
	TSharedPtr<FVoxelRenderChunkData> ChunkData;
	// The mesh's blocks in the world's GPU data pools; set with Mesh, null without one.
	TSharedPtr<FVoxelChunkMaterialData> ChunkMaterialData;

	explicit FVoxelRenderChunk(const FVoxelRenderChunkKey& InKey)
		: Key(InKey)
	{
	}

	[[nodiscard]] bool IsLeaf() const
	{
		return Children.Num() == 0;
	}
	[[nodiscard]] bool AwaitsGeneration() const
	{
		return IsLeaf() && (!Mesh.IsSet() || bInvalidated);
	}
};

// What a pass reads of the world configuration and the console, taken once per pass.
struct FVoxelRenderChunkTreeSettings
{
	int32 ChunkSize = 32;
	// The game or editor interval of the world's LOD quality, as the world is.
	FFloatInterval Quality = FFloatInterval(1.0f, 1.0f);
	double QualityExponent = 1.0;
	// "voxel.render.MaxRenderChunks" and "voxel.render.MaxChunksToProcessPerPass".
	int32 MaxRenderChunks = 2097152;
	int32 MaxChunksToProcessPerPass = 32;
	// The task context's cancel flag, or null: the balancer stops launching work once it is set.
	const std::atomic<bool>* CancelFlag = nullptr;

	// Game quality in game worlds or with bAlwaysUseGameQuality, the console limits, the current
	// task context's cancel flag.
	[[nodiscard]] static FVoxelRenderChunkTreeSettings Make(const FVoxelWorldConfig& Config);
};

// The thresholds the quality steps compare scores with.
struct FVoxelRenderChunkQuality
{
	double MinQuality = 0.0;
	double MaxQuality = 0.0;
	double Exponent = 1.0;

	// Thresholds scaled by 32 / ChunkSize and rounded to float; exponent clamped to [0.001f, 100].
	[[nodiscard]] static FVoxelRenderChunkQuality Make(const FVoxelRenderChunkTreeSettings& Settings);
};

class FVoxelRenderChunkTree
{
public:
	int32 RootLOD = 0;
	TSharedPtr<FVoxelRenderChunk> Roots[8];
	// Set when the last neighbour balancing stopped at "voxel.render.MaxRenderChunks".
	bool bMaxRenderChunksReached = false;
	TVoxelHashMap<FVoxelRenderChunkKey, TSharedPtr<FVoxelRenderChunk>> Chunks;
	TArray<FVoxelRenderChunkKey> ChunksToRender;
	bool bChunksToRenderFilled = false;

	// Eight roots of that LOD around the origin, together covering [-2^R, 2^R] on every axis.
	explicit FVoxelRenderChunkTree(int32 InRootLOD);

	// The root LOD for world-local bounds: the smallest R with 2^R LOD-0 chunks reaching every
	// bound, at most 29.
	[[nodiscard]] static int32 ComputeRootLOD(const FVoxelBox& Bounds, int32 VoxelSize, int32 ChunkSize);

	// The smallest distance from an invoker point to the chunk box (LOD-0 chunk units) over
	// 2^(LOD * Exponent): small means too coarse for its distance.
	[[nodiscard]] static double GetScore(const FVoxelRenderChunkKey& Key, const FVoxelRenderInvokers& Invokers, double Exponent);

	// Gives the chunk its eight children (back from OldChildren when it has them).
	void Subdivide(FVoxelRenderChunk& Chunk);
	// Removes every descendant from Chunks; the children wait in OldChildren until the pass ends.
	void Merge(FVoxelRenderChunk& Chunk);

	// The pass steps, in this order.
	void ApplyQuality(const FVoxelRenderChunkTreeSettings& Settings, const FVoxelRenderInvokers& Invokers);
	void LimitPendingChunks(const FVoxelRenderChunkTreeSettings& Settings, const FVoxelRenderInvokers& Invokers);
	void RefineChunks(const FVoxelRenderChunkTreeSettings& Settings, const FVoxelRenderInvokers& Invokers);
	void ApplyLODVolumes(const FVoxelRenderInvokers& Invokers);
	// Lists the leaves in ChunksToRender; hands every record that no longer renders to QueueToDestroy.
	void CollectChunksToRender(TFunctionRef<void(const TSharedRef<FVoxelRenderChunkData>&)> QueueToDestroy);

	// The same steps with the settings of the subsystem's world.
	void ApplyQuality(const FVoxelRenderSubsystem& Subsystem, const FVoxelRenderInvokers& Invokers);
	void LimitPendingChunks(const FVoxelRenderSubsystem& Subsystem, const FVoxelRenderInvokers& Invokers);
	void RefineChunks(const FVoxelRenderSubsystem& Subsystem, const FVoxelRenderInvokers& Invokers);
	// The subsystem type queues the records to destroy (QueueChunkDataToDestroy).
	template <typename SubsystemType>
		requires requires(SubsystemType& Subsystem, const TSharedRef<FVoxelRenderChunkData>& Data) { Subsystem.QueueChunkDataToDestroy(Data); }
	void CollectChunksToRender(SubsystemType& Subsystem)
	{
		CollectChunksToRender([&](const TSharedRef<FVoxelRenderChunkData>& Data)
		{
			Subsystem.QueueChunkDataToDestroy(Data);
		});
	}

	[[nodiscard]] int32 NumChunksAwaitingGeneration() const;
};
