#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Buffers/VoxelStructBuffers.h"

// Whole-buffer conversions, vector math and transforms over graph buffers. Each function makes
// a new result buffer and hands the raw arrays to a vectorised kernel; a one-element input is
// passed with its constant flag, never expanded.
//
//     const FVoxelDoubleBuffer Heights = FVoxelBufferConversionUtilities::FloatToDouble(Floats);
//     const FVoxelVectorBuffer World = FVoxelBufferTransformUtilities::ApplyTransform(Local, LocalToWorld);
//
// A function of one input gives its result the input's Num, so a constant gives a constant.
// Struct inputs are expected valid (every member of 1 or the struct's count); the per-member
// conversions keep each member's own count. Safe from any thread on buffers nobody writes.
struct FVoxelBufferConversionUtilities
{
	static FVoxelInt32Buffer BooleanToInt32(const FVoxelBoolBuffer& Buffer);
	static FVoxelInt32Buffer ByteToInt32(const FVoxelByteBuffer& Buffer);
	static FVoxelFloatBuffer Int32ToFloat(const FVoxelInt32Buffer& Buffer);
	static FVoxelDoubleBuffer Int32ToDouble(const FVoxelInt32Buffer& Buffer);
	static FVoxelInt64Buffer Int32ToInt64(const FVoxelInt32Buffer& Buffer);
	static FVoxelFloatBuffer Int64ToFloat(const FVoxelInt64Buffer& Buffer);
	static FVoxelDoubleBuffer Int64ToDouble(const FVoxelInt64Buffer& Buffer);
	static FVoxelFloatBuffer DoubleToFloat(const FVoxelDoubleBuffer& Buffer);
	static FVoxelDoubleBuffer FloatToDouble(const FVoxelFloatBuffer& Buffer);
	// Saturates to [-2147483648, 2147483647].
	static FVoxelInt32Buffer Int64ToInt32(const FVoxelInt64Buffer& Buffer);

	static FVoxelDoubleVector2DBuffer Vector2DToDoubleVector2D(const FVoxelVector2DBuffer& Buffer);
	static FVoxelDoubleVectorBuffer VectorToDoubleVector(const FVoxelVectorBuffer& Buffer);
	static FVoxelVector2DBuffer DoubleVector2DToVector2D(const FVoxelDoubleVector2DBuffer& Buffer);
	static FVoxelVectorBuffer DoubleVectorToVector(const FVoxelDoubleVectorBuffer& Buffer);

	// Octahedral decode of each packed normal; (0, 0) decodes to (0, 0, -1).
	static FVoxelVectorBuffer NormalsToVectors(const FVoxelNormalBuffer& Buffer);
	// Octahedral encode of Num directions, each of X, Y and Z holding Num or one element; the zero
	// direction encodes as (127, 127).
	static FVoxelNormalBuffer VectorsToNormals(const FVoxelFloatBuffer& X, const FVoxelFloatBuffer& Y, const FVoxelFloatBuffer& Z, int32 Num);
};

// Member-wise binary operations pair member counts A and B: the result member has B elements
// when A is 1, A when B is 1 or equal; two other counts give that member a single 0.
struct FVoxelBufferMathUtilities
{
	static FVoxelBoolBuffer IsFinite(const FVoxelFloatBuffer& Buffer);
	static FVoxelDoubleVectorBuffer Add(const FVoxelDoubleVectorBuffer& A, const FVoxelDoubleVectorBuffer& B);
	static FVoxelVectorBuffer Multiply(const FVoxelVectorBuffer& A, const FVoxelVectorBuffer& B);

	// Degrees: Pitch in X, Yaw in Y, Roll in Z.
	static FVoxelVectorBuffer MakeEulerFromQuaternion(const FVoxelQuaternionBuffer& Quaternion);
	static FVoxelQuaternionBuffer MakeQuaternionFromEuler(const FVoxelVectorBuffer& Euler);
	// A rotation whose Z axis is the given direction.
	static FVoxelQuaternionBuffer MakeQuaternionFromZ(const FVoxelVectorBuffer& Direction);

	static FVoxelFloatBuffer Length(const FVoxelVector2DBuffer& Buffer);
	static FVoxelFloatBuffer Length(const FVoxelVectorBuffer& Buffer);
	static FVoxelFloatBuffer Length(const FVoxelIntPointBuffer& Buffer);
	static FVoxelFloatBuffer Length(const FVoxelIntVectorBuffer& Buffer);

	static FVoxelFloatBuffer SquaredLength(const FVoxelVector2DBuffer& Buffer);
	static FVoxelFloatBuffer SquaredLength(const FVoxelVectorBuffer& Buffer);
	static FVoxelFloatBuffer SquaredLength(const FVoxelIntPointBuffer& Buffer);
	static FVoxelFloatBuffer SquaredLength(const FVoxelIntVectorBuffer& Buffer);

	static FVoxelVector2DBuffer Normalize(const FVoxelVector2DBuffer& Buffer);
	static FVoxelVectorBuffer Normalize(const FVoxelVectorBuffer& Buffer);
	static FVoxelVector2DBuffer Normalize(const FVoxelIntPointBuffer& Buffer);
	static FVoxelVectorBuffer Normalize(const FVoxelIntVectorBuffer& Buffer);

	// Rotations over whole buffers, quaternions used as given. Each takes the common count of its
	// inputs (one-element inputs broadcast); inputs that do not agree, or a struct input whose
	// members do not, give one default element (the identity, zero) without a report: callers
	// that report check first.
	// The Hamilton product A*B: rotating by it rotates by B, then by A.
	static FVoxelQuaternionBuffer Combine(const FVoxelQuaternionBuffer& A, const FVoxelQuaternionBuffer& B);
	// Normalised spherical interpolation along the shorter arc; Alpha is not clamped.
	static FVoxelQuaternionBuffer LerpRotation(const FVoxelQuaternionBuffer& A, const FVoxelQuaternionBuffer& B, const FVoxelFloatBuffer& Alpha);
	static FVoxelVectorBuffer RotateVector(const FVoxelQuaternionBuffer& Rotation, const FVoxelVectorBuffer& Vector);
	static FVoxelVectorBuffer UnrotateVector(const FVoxelQuaternionBuffer& Rotation, const FVoxelVectorBuffer& Vector);
	// A positive angle turns X towards Y.
	static FVoxelVector2DBuffer RotateVector2D(const FVoxelVector2DBuffer& Vector, const FVoxelFloatBuffer& AngleDeg);
};

// An identity transform (FTransform: within 1e-4 of the identity, either sign of the rotation;
// FTransform2d: exactly) returns the positions themselves, sharing their storage, at no cost.
// The single-precision variants narrow the transform to floats.
struct FVoxelBufferTransformUtilities
{
	static FVoxelVectorBuffer ApplyTransform(const FVoxelVectorBuffer& Positions, const FTransform& Transform);
	static FVoxelVectorBuffer ApplyInverseTransform(const FVoxelVectorBuffer& Positions, const FTransform& Transform);
	static FVoxelDoubleVectorBuffer ApplyTransform(const FVoxelDoubleVectorBuffer& Positions, const FTransform& Transform);
	static FVoxelDoubleVectorBuffer ApplyInverseTransform(const FVoxelDoubleVectorBuffer& Positions, const FTransform& Transform);
	// One transform per position: Translation + rotate(Rotation, Scale * Position), and its inverse
	// (dividing by the scale). A one-element transform is applied as one transform; counts follow
	// the rotation helpers' rule (a mismatch gives one (0, 0, 0), unreported).
	static FVoxelVectorBuffer ApplyTransform(const FVoxelVectorBuffer& Positions, const FVoxelTransformBuffer& Transform);
	static FVoxelVectorBuffer ApplyInverseTransform(const FVoxelVectorBuffer& Positions, const FVoxelTransformBuffer& Transform);

	static FVoxelVector2DBuffer ApplyTransform2D(const FVoxelVector2DBuffer& Positions, const FTransform2d& Transform);
	static FVoxelDoubleVector2DBuffer ApplyTransform2D(const FVoxelDoubleVector2DBuffer& Positions, const FTransform2d& Transform);
	static FVoxelVector2DBuffer ApplyInverseTransform2D(const FVoxelVector2DBuffer& Positions, const FTransform2d& Transform);
	static FVoxelDoubleVector2DBuffer ApplyInverseTransform2D(const FVoxelDoubleVector2DBuffer& Positions, const FTransform2d& Transform);

	// The 2D inverse as the inverse transforms use it: the matrix divided by its determinant.
	static FTransform2d Inverse2D(const FTransform2d& Transform);
};
