#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "VoxelMathFunctionLibrary.generated.h"

// Mathematical operations on buffers beyond the arithmetic nodes.
UCLASS()
class VOXELGRAPH_API UVoxelMathFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	// The two components of Value, sharing its storage: a constant component stays one element.
	UFUNCTION()
	void BreakVector2D(const FVoxelVector2DBuffer& Value, FVoxelFloatBuffer& X, FVoxelFloatBuffer& Y) const;
	UFUNCTION()
	void BreakDoubleVector2D(const FVoxelDoubleVector2DBuffer& Value, FVoxelDoubleBuffer& X, FVoxelDoubleBuffer& Y) const;
	UFUNCTION()
	void BreakIntPoint(const FVoxelIntPointBuffer& Value, FVoxelInt32Buffer& X, FVoxelInt32Buffer& Y) const;
	UFUNCTION()
	void BreakInt64Point(const FVoxelInt64PointBuffer& Value, FVoxelInt64Buffer& X, FVoxelInt64Buffer& Y) const;
	UFUNCTION()
	void BreakFloatRange(const FVoxelFloatRangeBuffer& Value, FVoxelFloatBuffer& Min, FVoxelFloatBuffer& Max) const;
	UFUNCTION()
	void BreakInt32Range(const FVoxelInt32RangeBuffer& Value, FVoxelInt32Buffer& Min, FVoxelInt32Buffer& Max) const;
};
