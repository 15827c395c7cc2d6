/*
 * Converts whole buffers of graph values from one value type to another, for graph calls and
 * direct C++ callers alike. A conversion reads const buffers and returns its result by value, so
 * the caller's inputs stay unchanged and calls can come in any order. Extra inputs already have
 * the target's element type, so only the source's own components ever need converting. Scalars
 * gain components only within their own element type: a double reaches a float vector through
 * DoubleToFloat and then FloatToVector. No floating-point source has an integer target here.
 */
#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Buffers/VoxelStructBuffers.h"
#include "PinTypes/VoxelSeed.h"
#include "VoxelAutocastFunctionLibrary.generated.h"

// Conversions between the graph's value types, one function per source and target type, named
// "<Source>To<Target>". Components pair by position (R, G, B, A counting as X, Y, Z, W); a
// one-component source fills every target component; target components the source lacks are
// extra inputs named after them. Components of an unchanged element type share the source's
// storage; the others are converted (narrowing integers clamp, the rest round to nearest).
//
//     const FVoxelDoubleVectorBuffer Positions = Library->DoubleVector2DToDoubleVector(Positions2D, Heights);
//     // X and Y share Positions2D's storage, Z shares Heights'.
//
// Sources and extra inputs follow the buffer-size rule: one-element buffers broadcast, others
// must agree, else "{0}: Inputs have different buffer sizes" is reported for the calling node
// and the result is one all-zero element (alpha and W included). Graphs call the functions'
// native implementations, registered with the library; both paths run the same bodies, on any
// thread, and keep no state.
UCLASS()
class VOXELGRAPH_API UVoxelAutocastFunctionLibrary : public UVoxelFunctionLibrary
{
	// Expands to the reflection code from the generated header, which is why that header must
	// remain the last include. The macro leaves private access behind, so the public label below
	// it is needed.
	GENERATED_BODY()

public:
	// Unreal's header tool rejects overloaded reflected functions, so the source and target types
	// are spelled out in each name. A native call passes one record per parameter in declaration
	// order with the result last, so reordering parameters changes which record each one reads.
	UFUNCTION()
	FVoxelInt32Buffer BooleanToInt32(const FVoxelBoolBuffer& Value) const;

	// A byte holds 0 to 255, which int32 represents exactly, so nothing clamps. There is no
	// conversion back to a byte buffer here.
	UFUNCTION()
	FVoxelInt32Buffer ByteToInt32(const FVoxelByteBuffer& Value) const;

	// Alpha is dropped, and R, G and B become X, Y and Z without copying because both sides hold
	// doubles.
	UFUNCTION()
	FVoxelDoubleVectorBuffer DoubleLinearColorToDoubleVector(const FVoxelDoubleLinearColorBuffer& Color) const;
	UFUNCTION()
	FVoxelDoubleVector2DBuffer DoubleLinearColorToDoubleVector2D(const FVoxelDoubleLinearColorBuffer& Color) const;
	// Each channel is rounded to float on its own, alpha included, so this result needs new
	// storage for all four.
	UFUNCTION()
	FVoxelLinearColorBuffer DoubleLinearColorToLinearColor(const FVoxelDoubleLinearColorBuffer& Color) const;
	UFUNCTION()
	FVoxelVectorBuffer DoubleLinearColorToVector(const FVoxelDoubleLinearColorBuffer& Color) const;
	UFUNCTION()
	FVoxelVector2DBuffer DoubleLinearColorToVector2D(const FVoxelDoubleLinearColorBuffer& Color) const;

	// Alpha is filled like the other channels: 0.5 gives (0.5, 0.5, 0.5, 0.5), not an opaque grey.
	UFUNCTION()
	FVoxelDoubleLinearColorBuffer DoubleToDoubleLinearColor(const FVoxelDoubleBuffer& Value) const;
	UFUNCTION()
	FVoxelDoubleVectorBuffer DoubleToDoubleVector(const FVoxelDoubleBuffer& Value) const;
	UFUNCTION()
	FVoxelDoubleVector2DBuffer DoubleToDoubleVector2D(const FVoxelDoubleBuffer& Value) const;
	// Float has 24 significant bits, so large whole numbers lose their last digits: 16777217.0
	// becomes 16777216.0.
	UFUNCTION()
	FVoxelFloatBuffer DoubleToFloat(const FVoxelDoubleBuffer& Value) const;

	// X and Y become R and G. With 100 positions, B and A may each hold 1 or 100 elements; 50
	// would report the size error and give one zero element.
	UFUNCTION()
	FVoxelDoubleLinearColorBuffer DoubleVector2DToDoubleLinearColor(const FVoxelDoubleVector2DBuffer& Vector2D, const FVoxelDoubleBuffer& B, const FVoxelDoubleBuffer& A) const;
	UFUNCTION()
	FVoxelDoubleVectorBuffer DoubleVector2DToDoubleVector(const FVoxelDoubleVector2DBuffer& Vector2D, const FVoxelDoubleBuffer& Z) const;
	// B and A are float buffers although the source is double, because they go straight into the
	// float result; only X and Y are rounded.
	UFUNCTION()
	FVoxelLinearColorBuffer DoubleVector2DToLinearColor(const FVoxelDoubleVector2DBuffer& Vector2D, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& A) const;
	UFUNCTION()
	FVoxelVectorBuffer DoubleVector2DToVector(const FVoxelDoubleVector2DBuffer& Vector2D, const FVoxelFloatBuffer& Z) const;
	UFUNCTION()
	FVoxelVector2DBuffer DoubleVector2DToVector2D(const FVoxelDoubleVector2DBuffer& Vector2D) const;

	// A has to be supplied since a vector has no fourth component; a one-element buffer holding 1
	// makes every colour opaque.
	UFUNCTION()
	FVoxelDoubleLinearColorBuffer DoubleVectorToDoubleLinearColor(const FVoxelDoubleVectorBuffer& Vector, const FVoxelDoubleBuffer& A) const;
	UFUNCTION()
	FVoxelDoubleVector2DBuffer DoubleVectorToDoubleVector2D(const FVoxelDoubleVectorBuffer& Vector) const;
	UFUNCTION()
	FVoxelLinearColorBuffer DoubleVectorToLinearColor(const FVoxelDoubleVectorBuffer& Vector, const FVoxelFloatBuffer& A) const;
	UFUNCTION()
	FVoxelVectorBuffer DoubleVectorToVector(const FVoxelDoubleVectorBuffer& Vector) const;
	// Z is discarded before any arithmetic matters, so it has no influence on the two rounded
	// components.
	UFUNCTION()
	FVoxelVector2DBuffer DoubleVectorToVector2D(const FVoxelDoubleVectorBuffer& Vector) const;

	// Widening is exact but restores no lost digits: 0.1 stored as a float becomes about
	// 0.100000001490116 as a double.
	UFUNCTION()
	FVoxelDoubleBuffer FloatToDouble(const FVoxelFloatBuffer& Value) const;
	// All four channels can refer to the one source buffer, as the element type stays float.
	UFUNCTION()
	FVoxelLinearColorBuffer FloatToLinearColor(const FVoxelFloatBuffer& Value) const;
	UFUNCTION()
	FVoxelVectorBuffer FloatToVector(const FVoxelFloatBuffer& Value) const;
	UFUNCTION()
	FVoxelVector2DBuffer FloatToVector2D(const FVoxelFloatBuffer& Value) const;

	// Exact for every int32, because a double has 53 significant bits.
	UFUNCTION()
	FVoxelDoubleBuffer Int32ToDouble(const FVoxelInt32Buffer& Value) const;
	// Exact only up to 16777216 in magnitude for all whole numbers; beyond that, neighbouring
	// integers can become the same float, as 16777217 and 16777216 do.
	UFUNCTION()
	FVoxelFloatBuffer Int32ToFloat(const FVoxelInt32Buffer& Value) const;
	// Widening keeps the sign, so -1 stays -1.
	UFUNCTION()
	FVoxelInt64Buffer Int32ToInt64(const FVoxelInt32Buffer& Value) const;
	UFUNCTION()
	FVoxelIntPointBuffer Int32ToIntPoint(const FVoxelInt32Buffer& Value) const;
	UFUNCTION()
	FVoxelIntVectorBuffer Int32ToIntVector(const FVoxelInt32Buffer& Value) const;
	UFUNCTION()
	FVoxelIntVector4Buffer Int32ToIntVector4(const FVoxelInt32Buffer& Value) const;
	// The only conversion here that yields seeds. An int64 value has to pass through Int64ToInt32
	// first, where everything above 2147483647 clamps to the same number and so ends up as the
	// same seed.
	UFUNCTION()
	FVoxelSeedBuffer Int32ToSeed(const FVoxelInt32Buffer& Value) const;

	// The parameter is called IntPoint in this group although its components are 64-bit. Both are
	// converted to double, while B and A are used as given.
	UFUNCTION()
	FVoxelDoubleLinearColorBuffer Int64PointToDoubleLinearColor(const FVoxelInt64PointBuffer& IntPoint, const FVoxelDoubleBuffer& B, const FVoxelDoubleBuffer& A) const;
	UFUNCTION()
	FVoxelDoubleVectorBuffer Int64PointToDoubleVector(const FVoxelInt64PointBuffer& IntPoint, const FVoxelDoubleBuffer& Z) const;
	UFUNCTION()
	FVoxelDoubleVector2DBuffer Int64PointToDoubleVector2D(const FVoxelInt64PointBuffer& IntPoint) const;
	// X and Y keep their storage and Z joins them as a 64-bit buffer, so no value changes.
	UFUNCTION()
	FVoxelInt64VectorBuffer Int64PointToInt64Vector(const FVoxelInt64PointBuffer& IntPoint, const FVoxelInt64Buffer& Z) const;
	UFUNCTION()
	FVoxelInt64Vector4Buffer Int64PointToInt64Vector4(const FVoxelInt64PointBuffer& IntPoint, const FVoxelInt64Buffer& Z, const FVoxelInt64Buffer& W) const;
	// Clamping keeps the sign instead of wrapping: (3000000000, -3000000000) becomes (2147483647,
	// -2147483648).
	UFUNCTION()
	FVoxelIntPointBuffer Int64PointToIntPoint(const FVoxelInt64PointBuffer& IntPoint) const;
	// Z arrives as int32, so it never clamps; only X and Y can.
	UFUNCTION()
	FVoxelIntVectorBuffer Int64PointToIntVector(const FVoxelInt64PointBuffer& IntPoint, const FVoxelInt32Buffer& Z) const;
	UFUNCTION()
	FVoxelIntVector4Buffer Int64PointToIntVector4(const FVoxelInt64PointBuffer& IntPoint, const FVoxelInt32Buffer& Z, const FVoxelInt32Buffer& W) const;
	UFUNCTION()
	FVoxelLinearColorBuffer Int64PointToLinearColor(const FVoxelInt64PointBuffer& IntPoint, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& A) const;
	UFUNCTION()
	FVoxelVectorBuffer Int64PointToVector(const FVoxelInt64PointBuffer& IntPoint, const FVoxelFloatBuffer& Z) const;
	UFUNCTION()
	FVoxelVector2DBuffer Int64PointToVector2D(const FVoxelInt64PointBuffer& IntPoint) const;

	// Whole numbers are exact up to 9007199254740992 in magnitude; the next one, 9007199254740993,
	// rounds back to it.
	UFUNCTION()
	FVoxelDoubleBuffer Int64ToDouble(const FVoxelInt64Buffer& Value) const;
	UFUNCTION()
	FVoxelFloatBuffer Int64ToFloat(const FVoxelInt64Buffer& Value) const;
	UFUNCTION()
	FVoxelInt32Buffer Int64ToInt32(const FVoxelInt64Buffer& Value) const;
	// Stays 64-bit. A 32-bit point from an int64 value needs Int64ToInt32 and then
	// Int32ToIntPoint.
	UFUNCTION()
	FVoxelInt64PointBuffer Int64ToInt64Point(const FVoxelInt64Buffer& Value) const;
	UFUNCTION()
	FVoxelInt64VectorBuffer Int64ToInt64Vector(const FVoxelInt64Buffer& Value) const;
	UFUNCTION()
	FVoxelInt64Vector4Buffer Int64ToInt64Vector4(const FVoxelInt64Buffer& Value) const;

	// Four components already cover the widest target, so this group takes no extra inputs; W
	// becomes alpha.
	UFUNCTION()
	FVoxelDoubleLinearColorBuffer Int64Vector4ToDoubleLinearColor(const FVoxelInt64Vector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelDoubleVectorBuffer Int64Vector4ToDoubleVector(const FVoxelInt64Vector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelDoubleVector2DBuffer Int64Vector4ToDoubleVector2D(const FVoxelInt64Vector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelInt64PointBuffer Int64Vector4ToInt64Point(const FVoxelInt64Vector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelInt64VectorBuffer Int64Vector4ToInt64Vector(const FVoxelInt64Vector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelIntPointBuffer Int64Vector4ToIntPoint(const FVoxelInt64Vector4Buffer& Vector) const;
	// W is dropped and the rest clamp one by one: (5, 3000000000, -1, 9) becomes (5, 2147483647,
	// -1).
	UFUNCTION()
	FVoxelIntVectorBuffer Int64Vector4ToIntVector(const FVoxelInt64Vector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelIntVector4Buffer Int64Vector4ToIntVector4(const FVoxelInt64Vector4Buffer& Vector) const;
	// Channels keep their numeric value rather than being scaled to the 0 to 1 range: 255 becomes
	// 255.0.
	UFUNCTION()
	FVoxelLinearColorBuffer Int64Vector4ToLinearColor(const FVoxelInt64Vector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelVectorBuffer Int64Vector4ToVector(const FVoxelInt64Vector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelVector2DBuffer Int64Vector4ToVector2D(const FVoxelInt64Vector4Buffer& Vector) const;

	UFUNCTION()
	FVoxelDoubleLinearColorBuffer Int64VectorToDoubleLinearColor(const FVoxelInt64VectorBuffer& Vector, const FVoxelDoubleBuffer& A) const;
	UFUNCTION()
	FVoxelDoubleVectorBuffer Int64VectorToDoubleVector(const FVoxelInt64VectorBuffer& Vector) const;
	UFUNCTION()
	FVoxelDoubleVector2DBuffer Int64VectorToDoubleVector2D(const FVoxelInt64VectorBuffer& Vector) const;
	UFUNCTION()
	FVoxelInt64PointBuffer Int64VectorToInt64Point(const FVoxelInt64VectorBuffer& Vector) const;
	// X, Y and Z are shared and only W is new, so this undoes the loss in
	// Int64Vector4ToInt64Vector when the same W is passed.
	UFUNCTION()
	FVoxelInt64Vector4Buffer Int64VectorToInt64Vector4(const FVoxelInt64VectorBuffer& Vector, const FVoxelInt64Buffer& W) const;
	UFUNCTION()
	FVoxelIntPointBuffer Int64VectorToIntPoint(const FVoxelInt64VectorBuffer& Vector) const;
	UFUNCTION()
	FVoxelIntVectorBuffer Int64VectorToIntVector(const FVoxelInt64VectorBuffer& Vector) const;
	// W must already be an int32 buffer, while the three source components are clamped to that
	// range.
	UFUNCTION()
	FVoxelIntVector4Buffer Int64VectorToIntVector4(const FVoxelInt64VectorBuffer& Vector, const FVoxelInt32Buffer& W) const;
	UFUNCTION()
	FVoxelLinearColorBuffer Int64VectorToLinearColor(const FVoxelInt64VectorBuffer& Vector, const FVoxelFloatBuffer& A) const;
	UFUNCTION()
	FVoxelVectorBuffer Int64VectorToVector(const FVoxelInt64VectorBuffer& Vector) const;
	UFUNCTION()
	FVoxelVector2DBuffer Int64VectorToVector2D(const FVoxelInt64VectorBuffer& Vector) const;

	// Both coordinates convert exactly, unlike the 64-bit point's, which can exceed what a double
	// holds exactly.
	UFUNCTION()
	FVoxelDoubleLinearColorBuffer IntPointToDoubleLinearColor(const FVoxelIntPointBuffer& IntPoint, const FVoxelDoubleBuffer& B, const FVoxelDoubleBuffer& A) const;
	UFUNCTION()
	FVoxelDoubleVectorBuffer IntPointToDoubleVector(const FVoxelIntPointBuffer& IntPoint, const FVoxelDoubleBuffer& Z) const;
	UFUNCTION()
	FVoxelDoubleVector2DBuffer IntPointToDoubleVector2D(const FVoxelIntPointBuffer& IntPoint) const;
	UFUNCTION()
	FVoxelInt64PointBuffer IntPointToInt64Point(const FVoxelIntPointBuffer& IntPoint) const;
	// Z may lie outside the int32 range, since it is never narrowed; X and Y are widened to match
	// it.
	UFUNCTION()
	FVoxelInt64VectorBuffer IntPointToInt64Vector(const FVoxelIntPointBuffer& IntPoint, const FVoxelInt64Buffer& Z) const;
	UFUNCTION()
	FVoxelInt64Vector4Buffer IntPointToInt64Vector4(const FVoxelIntPointBuffer& IntPoint, const FVoxelInt64Buffer& Z, const FVoxelInt64Buffer& W) const;
	UFUNCTION()
	FVoxelIntVectorBuffer IntPointToIntVector(const FVoxelIntPointBuffer& IntPoint, const FVoxelInt32Buffer& Z) const;
	UFUNCTION()
	FVoxelIntVector4Buffer IntPointToIntVector4(const FVoxelIntPointBuffer& IntPoint, const FVoxelInt32Buffer& Z, const FVoxelInt32Buffer& W) const;
	// R and G can be rounded, as large int32 values do not fit a float exactly; B and A pass
	// through as given.
	UFUNCTION()
	FVoxelLinearColorBuffer IntPointToLinearColor(const FVoxelIntPointBuffer& IntPoint, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& A) const;
	UFUNCTION()
	FVoxelVectorBuffer IntPointToVector(const FVoxelIntPointBuffer& IntPoint, const FVoxelFloatBuffer& Z) const;
	UFUNCTION()
	FVoxelVector2DBuffer IntPointToVector2D(const FVoxelIntPointBuffer& IntPoint) const;

	// Every int32 component, W as alpha included, is represented exactly in the result.
	UFUNCTION()
	FVoxelDoubleLinearColorBuffer IntVector4ToDoubleLinearColor(const FVoxelIntVector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelDoubleVectorBuffer IntVector4ToDoubleVector(const FVoxelIntVector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelDoubleVector2DBuffer IntVector4ToDoubleVector2D(const FVoxelIntVector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelInt64PointBuffer IntVector4ToInt64Point(const FVoxelIntVector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelInt64VectorBuffer IntVector4ToInt64Vector(const FVoxelIntVector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelInt64Vector4Buffer IntVector4ToInt64Vector4(const FVoxelIntVector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelIntPointBuffer IntVector4ToIntPoint(const FVoxelIntVector4Buffer& Vector) const;
	// W is discarded, not used as a divisor, and the three remaining components share the source's
	// storage.
	UFUNCTION()
	FVoxelIntVectorBuffer IntVector4ToIntVector(const FVoxelIntVector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelLinearColorBuffer IntVector4ToLinearColor(const FVoxelIntVector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelVectorBuffer IntVector4ToVector(const FVoxelIntVector4Buffer& Vector) const;
	UFUNCTION()
	FVoxelVector2DBuffer IntVector4ToVector2D(const FVoxelIntVector4Buffer& Vector) const;

	UFUNCTION()
	FVoxelDoubleLinearColorBuffer IntVectorToDoubleLinearColor(const FVoxelIntVectorBuffer& Vector, const FVoxelDoubleBuffer& A) const;
	UFUNCTION()
	FVoxelDoubleVectorBuffer IntVectorToDoubleVector(const FVoxelIntVectorBuffer& Vector) const;
	UFUNCTION()
	FVoxelDoubleVector2DBuffer IntVectorToDoubleVector2D(const FVoxelIntVectorBuffer& Vector) const;
	UFUNCTION()
	FVoxelInt64PointBuffer IntVectorToInt64Point(const FVoxelIntVectorBuffer& Vector) const;
	UFUNCTION()
	FVoxelInt64VectorBuffer IntVectorToInt64Vector(const FVoxelIntVectorBuffer& Vector) const;
	// The source components widen without loss, and W is taken at full 64-bit range.
	UFUNCTION()
	FVoxelInt64Vector4Buffer IntVectorToInt64Vector4(const FVoxelIntVectorBuffer& Vector, const FVoxelInt64Buffer& W) const;
	UFUNCTION()
	FVoxelIntPointBuffer IntVectorToIntPoint(const FVoxelIntVectorBuffer& Vector) const;
	UFUNCTION()
	FVoxelIntVector4Buffer IntVectorToIntVector4(const FVoxelIntVectorBuffer& Vector, const FVoxelInt32Buffer& W) const;
	UFUNCTION()
	FVoxelLinearColorBuffer IntVectorToLinearColor(const FVoxelIntVectorBuffer& Vector, const FVoxelFloatBuffer& A) const;
	UFUNCTION()
	FVoxelVectorBuffer IntVectorToVector(const FVoxelIntVectorBuffer& Vector) const;
	UFUNCTION()
	FVoxelVector2DBuffer IntVectorToVector2D(const FVoxelIntVectorBuffer& Vector) const;

	// The channels only gain precision; no colour-space curve applies, as both types hold linear
	// values.
	UFUNCTION()
	FVoxelDoubleLinearColorBuffer LinearColorToDoubleLinearColor(const FVoxelLinearColorBuffer& Color) const;
	UFUNCTION()
	FVoxelDoubleVectorBuffer LinearColorToDoubleVector(const FVoxelLinearColorBuffer& Color) const;
	UFUNCTION()
	FVoxelDoubleVector2DBuffer LinearColorToDoubleVector2D(const FVoxelLinearColorBuffer& Color) const;
	// The colour is not multiplied by alpha. Alpha is lost here, so VectorToLinearColor needs it
	// passed in again.
	UFUNCTION()
	FVoxelVectorBuffer LinearColorToVector(const FVoxelLinearColorBuffer& Color) const;
	UFUNCTION()
	FVoxelVector2DBuffer LinearColorToVector2D(const FVoxelLinearColorBuffer& Color) const;

	// Normals convert only to a float vector; other targets are reached from there, for example
	// through VectorToDoubleVector.
	UFUNCTION()
	FVoxelVectorBuffer NormalToVector(const FVoxelNormalBuffer& Value) const;

	// Seeds leave only as int32, the same type they are made from in Int32ToSeed.
	UFUNCTION()
	FVoxelInt32Buffer SeedToInt32(const FVoxelSeedBuffer& Value) const;

	// Mixed precision in the inputs: the float X and Y are widened, while B and A are already
	// double and keep their full precision.
	UFUNCTION()
	FVoxelDoubleLinearColorBuffer Vector2DToDoubleLinearColor(const FVoxelVector2DBuffer& Vector2D, const FVoxelDoubleBuffer& B, const FVoxelDoubleBuffer& A) const;
	UFUNCTION()
	FVoxelDoubleVectorBuffer Vector2DToDoubleVector(const FVoxelVector2DBuffer& Vector2D, const FVoxelDoubleBuffer& Z) const;
	UFUNCTION()
	FVoxelDoubleVector2DBuffer Vector2DToDoubleVector2D(const FVoxelVector2DBuffer& Vector2D) const;
	UFUNCTION()
	FVoxelLinearColorBuffer Vector2DToLinearColor(const FVoxelVector2DBuffer& Vector2D, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& A) const;
	// Nothing is converted, as all three components are float; only the sizes of Vector2D and Z
	// have to fit together.
	UFUNCTION()
	FVoxelVectorBuffer Vector2DToVector(const FVoxelVector2DBuffer& Vector2D, const FVoxelFloatBuffer& Z) const;

	// A is a double buffer here and a float buffer in VectorToLinearColor, following the target in
	// each case.
	UFUNCTION()
	FVoxelDoubleLinearColorBuffer VectorToDoubleLinearColor(const FVoxelVectorBuffer& Vector, const FVoxelDoubleBuffer& A) const;
	UFUNCTION()
	FVoxelDoubleVectorBuffer VectorToDoubleVector(const FVoxelVectorBuffer& Vector) const;
	UFUNCTION()
	FVoxelDoubleVector2DBuffer VectorToDoubleVector2D(const FVoxelVectorBuffer& Vector) const;
	UFUNCTION()
	FVoxelLinearColorBuffer VectorToLinearColor(const FVoxelVectorBuffer& Vector, const FVoxelFloatBuffer& A) const;
	// The only conversion here that yields normals, so a double vector goes through
	// DoubleVectorToVector first. Its parameter is named Value, unlike the Vector of its
	// neighbours, and that is the name reflection sees.
	UFUNCTION()
	FVoxelNormalBuffer VectorToNormal(const FVoxelVectorBuffer& Value) const;
	UFUNCTION()
	FVoxelVector2DBuffer VectorToVector2D(const FVoxelVectorBuffer& Vector) const;
};
