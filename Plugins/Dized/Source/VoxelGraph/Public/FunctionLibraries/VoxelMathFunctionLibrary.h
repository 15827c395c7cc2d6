#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "VoxelMathFunctionLibrary.generated.h"

// Mathematical operations on buffers beyond the arithmetic nodes: among them, splitting vectors
// into their components (Break<Type>) and joining components into vectors (Make<Type>).
//
// The compiler builds make and break nodes from these functions' parameters. Those declared
// CustomThunk have no bodies yet: their reflected entry points only consume the call frame.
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

	UFUNCTION(CustomThunk)
	void BreakVector(const FVoxelVectorBuffer& Value, FVoxelFloatBuffer& X, FVoxelFloatBuffer& Y, FVoxelFloatBuffer& Z) const;
	UFUNCTION(CustomThunk)
	void BreakLinearColor(const FVoxelLinearColorBuffer& Value, FVoxelFloatBuffer& R, FVoxelFloatBuffer& G, FVoxelFloatBuffer& B, FVoxelFloatBuffer& A) const;
	UFUNCTION(CustomThunk)
	void BreakDoubleVector(const FVoxelDoubleVectorBuffer& Value, FVoxelDoubleBuffer& X, FVoxelDoubleBuffer& Y, FVoxelDoubleBuffer& Z) const;
	UFUNCTION(CustomThunk)
	void BreakDoubleLinearColor(const FVoxelDoubleLinearColorBuffer& Value, FVoxelDoubleBuffer& R, FVoxelDoubleBuffer& G, FVoxelDoubleBuffer& B, FVoxelDoubleBuffer& A) const;
	UFUNCTION(CustomThunk)
	void BreakIntVector(const FVoxelIntVectorBuffer& Value, FVoxelInt32Buffer& X, FVoxelInt32Buffer& Y, FVoxelInt32Buffer& Z) const;
	UFUNCTION(CustomThunk)
	void BreakIntVector4(const FVoxelIntVector4Buffer& Value, FVoxelInt32Buffer& X, FVoxelInt32Buffer& Y, FVoxelInt32Buffer& Z, FVoxelInt32Buffer& W) const;
	UFUNCTION(CustomThunk)
	void BreakInt64Vector(const FVoxelInt64VectorBuffer& Value, FVoxelInt64Buffer& X, FVoxelInt64Buffer& Y, FVoxelInt64Buffer& Z) const;
	UFUNCTION(CustomThunk)
	void BreakInt64Vector4(const FVoxelInt64Vector4Buffer& Value, FVoxelInt64Buffer& X, FVoxelInt64Buffer& Y, FVoxelInt64Buffer& Z, FVoxelInt64Buffer& W) const;
	UFUNCTION(CustomThunk)
	FVoxelVector2DBuffer MakeVector2D(const FVoxelFloatBuffer& X, const FVoxelFloatBuffer& Y) const;
	UFUNCTION(CustomThunk)
	FVoxelVectorBuffer MakeVector(const FVoxelFloatBuffer& X, const FVoxelFloatBuffer& Y, const FVoxelFloatBuffer& Z) const;
	UFUNCTION(CustomThunk)
	FVoxelLinearColorBuffer MakeLinearColor(const FVoxelFloatBuffer& R, const FVoxelFloatBuffer& G, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& A) const;
	UFUNCTION(CustomThunk)
	FVoxelDoubleVector2DBuffer MakeDoubleVector2D(const FVoxelDoubleBuffer& X, const FVoxelDoubleBuffer& Y) const;
	UFUNCTION(CustomThunk)
	FVoxelDoubleVectorBuffer MakeDoubleVector(const FVoxelDoubleBuffer& X, const FVoxelDoubleBuffer& Y, const FVoxelDoubleBuffer& Z) const;
	UFUNCTION(CustomThunk)
	FVoxelDoubleLinearColorBuffer MakeDoubleLinearColor(const FVoxelDoubleBuffer& R, const FVoxelDoubleBuffer& G, const FVoxelDoubleBuffer& B, const FVoxelDoubleBuffer& A) const;
	UFUNCTION(CustomThunk)
	FVoxelIntPointBuffer MakeIntPoint(const FVoxelInt32Buffer& X, const FVoxelInt32Buffer& Y) const;
	UFUNCTION(CustomThunk)
	FVoxelIntVectorBuffer MakeIntVector(const FVoxelInt32Buffer& X, const FVoxelInt32Buffer& Y, const FVoxelInt32Buffer& Z) const;
	UFUNCTION(CustomThunk)
	FVoxelIntVector4Buffer MakeIntVector4(const FVoxelInt32Buffer& X, const FVoxelInt32Buffer& Y, const FVoxelInt32Buffer& Z, const FVoxelInt32Buffer& W) const;
	UFUNCTION(CustomThunk)
	FVoxelInt64PointBuffer MakeInt64Point(const FVoxelInt64Buffer& X, const FVoxelInt64Buffer& Y) const;
	UFUNCTION(CustomThunk)
	FVoxelInt64VectorBuffer MakeInt64Vector(const FVoxelInt64Buffer& X, const FVoxelInt64Buffer& Y, const FVoxelInt64Buffer& Z) const;
	UFUNCTION(CustomThunk)
	FVoxelInt64Vector4Buffer MakeInt64Vector4(const FVoxelInt64Buffer& X, const FVoxelInt64Buffer& Y, const FVoxelInt64Buffer& Z, const FVoxelInt64Buffer& W) const;
};
