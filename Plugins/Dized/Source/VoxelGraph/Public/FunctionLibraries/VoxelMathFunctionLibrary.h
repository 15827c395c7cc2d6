#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Buffers/VoxelStructBuffers.h"
#include "VoxelMathFunctionLibrary.generated.h"

// Mathematical operations on whole buffers beyond the arithmetic nodes: assembling and splitting
// vectors, colours, ranges, normals and transforms, rotations, transforms of positions and
// smooth minimum, maximum and subtraction.
//
//     const FVoxelVectorBuffer Positions = Library->MakeVector(X, Y, Height);  // shares the three buffers
//     Library->BreakVector(Positions, X, Y, Z);                                // hands them back
//
// Make and break copy no element: members share the storage of their inputs, and a one-element
// member (a constant) stays one element. Functions combining several inputs follow the
// buffer-size rule: one-element inputs broadcast, others must agree, else "{0}: Inputs have
// different buffer sizes" is reported for the calling node and the result is one default
// element (zero, the identity rotation or transform, the range [0, 1]). Graphs find the break
// functions by name. Quaternions are X, Y, Z, W with W the scalar part; angles are degrees; a
// NaN distance is void. Stateless: any thread, several calls at once.
UCLASS()
class VOXELGRAPH_API UVoxelMathFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION()
	FVoxelVector2DBuffer MakeVector2D(const FVoxelFloatBuffer& X, const FVoxelFloatBuffer& Y) const;
	UFUNCTION()
	FVoxelVectorBuffer MakeVector(const FVoxelFloatBuffer& X, const FVoxelFloatBuffer& Y, const FVoxelFloatBuffer& Z) const;
	UFUNCTION()
	FVoxelLinearColorBuffer MakeLinearColor(const FVoxelFloatBuffer& R, const FVoxelFloatBuffer& G, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& A) const;
	UFUNCTION()
	FVoxelDoubleVector2DBuffer MakeDoubleVector2D(const FVoxelDoubleBuffer& X, const FVoxelDoubleBuffer& Y) const;
	UFUNCTION()
	FVoxelDoubleVectorBuffer MakeDoubleVector(const FVoxelDoubleBuffer& X, const FVoxelDoubleBuffer& Y, const FVoxelDoubleBuffer& Z) const;
	UFUNCTION()
	FVoxelDoubleLinearColorBuffer MakeDoubleLinearColor(const FVoxelDoubleBuffer& R, const FVoxelDoubleBuffer& G, const FVoxelDoubleBuffer& B, const FVoxelDoubleBuffer& A) const;
	UFUNCTION()
	FVoxelIntPointBuffer MakeIntPoint(const FVoxelInt32Buffer& X, const FVoxelInt32Buffer& Y) const;
	UFUNCTION()
	FVoxelIntVectorBuffer MakeIntVector(const FVoxelInt32Buffer& X, const FVoxelInt32Buffer& Y, const FVoxelInt32Buffer& Z) const;
	UFUNCTION()
	FVoxelIntVector4Buffer MakeIntVector4(const FVoxelInt32Buffer& X, const FVoxelInt32Buffer& Y, const FVoxelInt32Buffer& Z, const FVoxelInt32Buffer& W) const;
	UFUNCTION()
	FVoxelInt64PointBuffer MakeInt64Point(const FVoxelInt64Buffer& X, const FVoxelInt64Buffer& Y) const;
	UFUNCTION()
	FVoxelInt64VectorBuffer MakeInt64Vector(const FVoxelInt64Buffer& X, const FVoxelInt64Buffer& Y, const FVoxelInt64Buffer& Z) const;
	UFUNCTION()
	FVoxelInt64Vector4Buffer MakeInt64Vector4(const FVoxelInt64Buffer& X, const FVoxelInt64Buffer& Y, const FVoxelInt64Buffer& Z, const FVoxelInt64Buffer& W) const;
	UFUNCTION()
	FVoxelFloatRangeBuffer MakeFloatRange(const FVoxelFloatBuffer& Min, const FVoxelFloatBuffer& Max) const;
	UFUNCTION()
	FVoxelInt32RangeBuffer MakeInt32Range(const FVoxelInt32Buffer& Min, const FVoxelInt32Buffer& Max) const;
	UFUNCTION()
	FVoxelNormalBuffer MakeNormal(const FVoxelFloatBuffer& X, const FVoxelFloatBuffer& Y, const FVoxelFloatBuffer& Z) const;
	UFUNCTION()
	FVoxelTransformBuffer MakeTransform(const FVoxelVectorBuffer& Translation, const FVoxelQuaternionBuffer& Rotation, const FVoxelVectorBuffer& Scale) const;
	UFUNCTION()
	FVoxelFloatBuffer MakeVoid() const;

	UFUNCTION()
	void BreakVector2D(const FVoxelVector2DBuffer& Value, FVoxelFloatBuffer& X, FVoxelFloatBuffer& Y) const;
	UFUNCTION()
	void BreakVector(const FVoxelVectorBuffer& Value, FVoxelFloatBuffer& X, FVoxelFloatBuffer& Y, FVoxelFloatBuffer& Z) const;
	UFUNCTION()
	void BreakLinearColor(const FVoxelLinearColorBuffer& Value, FVoxelFloatBuffer& R, FVoxelFloatBuffer& G, FVoxelFloatBuffer& B, FVoxelFloatBuffer& A) const;
	UFUNCTION()
	void BreakDoubleVector2D(const FVoxelDoubleVector2DBuffer& Value, FVoxelDoubleBuffer& X, FVoxelDoubleBuffer& Y) const;
	UFUNCTION()
	void BreakDoubleVector(const FVoxelDoubleVectorBuffer& Value, FVoxelDoubleBuffer& X, FVoxelDoubleBuffer& Y, FVoxelDoubleBuffer& Z) const;
	UFUNCTION()
	void BreakDoubleLinearColor(const FVoxelDoubleLinearColorBuffer& Value, FVoxelDoubleBuffer& R, FVoxelDoubleBuffer& G, FVoxelDoubleBuffer& B, FVoxelDoubleBuffer& A) const;
	UFUNCTION()
	void BreakIntPoint(const FVoxelIntPointBuffer& Value, FVoxelInt32Buffer& X, FVoxelInt32Buffer& Y) const;
	UFUNCTION()
	void BreakIntVector(const FVoxelIntVectorBuffer& Value, FVoxelInt32Buffer& X, FVoxelInt32Buffer& Y, FVoxelInt32Buffer& Z) const;
	UFUNCTION()
	void BreakIntVector4(const FVoxelIntVector4Buffer& Value, FVoxelInt32Buffer& X, FVoxelInt32Buffer& Y, FVoxelInt32Buffer& Z, FVoxelInt32Buffer& W) const;
	UFUNCTION()
	void BreakInt64Point(const FVoxelInt64PointBuffer& Value, FVoxelInt64Buffer& X, FVoxelInt64Buffer& Y) const;
	UFUNCTION()
	void BreakInt64Vector(const FVoxelInt64VectorBuffer& Value, FVoxelInt64Buffer& X, FVoxelInt64Buffer& Y, FVoxelInt64Buffer& Z) const;
	UFUNCTION()
	void BreakInt64Vector4(const FVoxelInt64Vector4Buffer& Value, FVoxelInt64Buffer& X, FVoxelInt64Buffer& Y, FVoxelInt64Buffer& Z, FVoxelInt64Buffer& W) const;
	UFUNCTION()
	void BreakFloatRange(const FVoxelFloatRangeBuffer& Value, FVoxelFloatBuffer& Min, FVoxelFloatBuffer& Max) const;
	UFUNCTION()
	void BreakInt32Range(const FVoxelInt32RangeBuffer& Value, FVoxelInt32Buffer& Min, FVoxelInt32Buffer& Max) const;
	UFUNCTION()
	void BreakNormal(const FVoxelNormalBuffer& Value, FVoxelFloatBuffer& X, FVoxelFloatBuffer& Y, FVoxelFloatBuffer& Z) const;
	UFUNCTION()
	void BreakTransform(const FVoxelTransformBuffer& Value, FVoxelVectorBuffer& Translation, FVoxelQuaternionBuffer& Rotation, FVoxelVectorBuffer& Scale) const;

	UFUNCTION()
	FVoxelQuaternionBuffer CombineRotation(const FVoxelQuaternionBuffer& A, const FVoxelQuaternionBuffer& B) const;
	UFUNCTION()
	FVoxelQuaternionBuffer LerpRotation(const FVoxelQuaternionBuffer& A, const FVoxelQuaternionBuffer& B, const FVoxelFloatBuffer& Alpha) const;
	UFUNCTION()
	FVoxelVectorBuffer RotateVector(const FVoxelVectorBuffer& A, const FVoxelQuaternionBuffer& B) const;
	UFUNCTION()
	FVoxelVectorBuffer UnrotateVector(const FVoxelVectorBuffer& A, const FVoxelQuaternionBuffer& B) const;
	UFUNCTION()
	FVoxelVectorBuffer GetForwardVector(const FVoxelQuaternionBuffer& Q) const;
	UFUNCTION()
	FVoxelVectorBuffer GetRightVector(const FVoxelQuaternionBuffer& Q) const;
	UFUNCTION()
	FVoxelVectorBuffer GetUpVector(const FVoxelQuaternionBuffer& Q) const;
	UFUNCTION()
	FVoxelVector2DBuffer RotateVector2D(const FVoxelVector2DBuffer& A, const FVoxelFloatBuffer& AngleDeg) const;

	// A first, then B.
	UFUNCTION()
	FTransform CombineTransform(const FTransform& A, const FTransform& B) const;
	UFUNCTION()
	FVoxelVectorBuffer TransformLocation(const FVoxelVectorBuffer& Location, const FVoxelTransformBuffer& Transform) const;
	UFUNCTION()
	FVoxelVectorBuffer InverseTransformLocation(const FVoxelVectorBuffer& Location, const FVoxelTransformBuffer& Transform) const;

	// Smoothness is the width of the blend in distance units; OutAlpha the weight of B (of -B for
	// the subtraction). A size mismatch leaves both outputs as they were.
	UFUNCTION()
	void SmoothMin(FVoxelFloatBuffer& OutDistance, FVoxelFloatBuffer& OutAlpha, const FVoxelFloatBuffer& A, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& Smoothness) const;
	UFUNCTION()
	void SmoothUnion(FVoxelFloatBuffer& OutDistance, FVoxelFloatBuffer& OutAlpha, const FVoxelFloatBuffer& A, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& Smoothness) const;
	UFUNCTION()
	void SmoothMax(FVoxelFloatBuffer& OutDistance, FVoxelFloatBuffer& OutAlpha, const FVoxelFloatBuffer& A, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& Smoothness) const;
	UFUNCTION()
	void SmoothIntersection(FVoxelFloatBuffer& OutDistance, FVoxelFloatBuffer& OutAlpha, const FVoxelFloatBuffer& A, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& Smoothness) const;
	UFUNCTION()
	void SmoothSubtraction(FVoxelFloatBuffer& OutDistance, FVoxelFloatBuffer& OutAlpha, const FVoxelFloatBuffer& A, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& Smoothness) const;
};
