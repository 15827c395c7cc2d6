#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Layers/VoxelStackLayer.h"

class FVoxelLayers;
class FVoxelSurfaceTypeTable;
class FVoxelDependencyCollector;
class FVoxelSurfaceTypeBlend;
struct FVoxelSurfaceType;
struct FVoxelSurfaceTypeBlendBuffer;

// Replaces the smart surface types of blends, in place, by what their graphs output at each
// point, scaled by the smart layer's weight. A smart graph may output smart types itself, so
// resolution runs in passes, at most 64; blends still holding a smart type after that are
// reported as recursive and emptied.
//
//     FVoxelSmartSurfaceInputs Inputs(LOD, Layer, &Layers, &Table, &DependencyCollector, Positions, Normals, Blends.GetData(), Blends.Num());
//     Inputs.Resolve();
//
// Positions and normals are shared (a one-element buffer is a constant); the blends stay the
// caller's. Each smart type is evaluated once per pass on every point that uses it, recording its
// dependency into the collector. Synchronous, on the calling thread; nothing is done when the
// table knows no smart type, and nothing allocated when no blend holds one.
class FVoxelSmartSurfaceInputs
{
public:
	// Array views of the caller's positions, normals and blends.
	struct FData
	{
		TConstArrayView<FVector> Positions;
		TConstArrayView<FVector3f> Normals;
		TArrayView<FVoxelSurfaceTypeBlend> Blends;
	};

	FVoxelSmartSurfaceInputs(
		int32 InLOD,
		const FVoxelWeakStackLayer& InLayer,
		const FVoxelLayers* InLayers,
		const FVoxelSurfaceTypeTable* InSurfaceTypeTable,
		FVoxelDependencyCollector* InDependencyCollector,
		const FVoxelDoubleVectorBuffer& InPositions,
		const FVoxelVectorBuffer& InNormals,
		FVoxelSurfaceTypeBlend* InBlends,
		int32 InNumBlends);
	// Copies the views into buffers.
	FVoxelSmartSurfaceInputs(int32 InLOD, const FVoxelWeakStackLayer& InLayer, const FVoxelLayers& InLayers, const FVoxelSurfaceTypeTable& InSurfaceTypeTable, FVoxelDependencyCollector& InDependencyCollector, const FData& InData);
	~FVoxelSmartSurfaceInputs();
	UE_NONCOPYABLE(FVoxelSmartSurfaceInputs);

	void Resolve();
	// True when no pending blend holds a smart layer afterwards. FirstUnmarked >= 0 (the first
	// pass) collects every blend from there and marks the pending ones; else the marked are read.
	bool ResolvePass(int32 FirstUnmarked = -1);

	static constexpr int32 MaxPasses = 64;

	const int32 LOD;
	const FVoxelWeakStackLayer Layer;
	const FVoxelLayers* const Layers;
	const FVoxelSurfaceTypeTable* const SurfaceTypeTable;
	FVoxelDependencyCollector* const DependencyCollector;
	const FVoxelDoubleVectorBuffer Positions;
	const FVoxelVectorBuffer Normals;
	FVoxelSurfaceTypeBlend* const Blends;
	const int32 NumBlends;

private:
	// One bit per blend, in 64-bit words; empty until a blend is found to hold a smart layer.
	TArray<uint64> PendingBlends;
	FVoxelDoubleVectorBuffer GatheredPositions;
	FVoxelVectorBuffer GatheredNormals;

	// One smart type's result over Num blends, those of Indices or, when it is empty, the first
	// Num: one blend per point, or one for all.
	FVoxelSurfaceTypeBlendBuffer Evaluate(FVoxelSurfaceType SmartType, int32 Num, TConstArrayView<int32> Indices);
};
