/*
 * Lets a header name the math types in pointers, references and function signatures without
 * pulling in their definitions. The templates are declared first and the aliases then bind them to
 * element types, which works while the templates are still incomplete. An alias is the same type
 * as the instantiation it names, not a new one: FVector and FVector3d are one type, so two
 * overloads that differ only in those names clash. Code that holds such a type by value, takes its
 * size or touches its members needs the defining header first.
 */
#pragma once

#include "CoreTypes.h"

// Forward declarations of the math templates and the names the code base uses for them.
// Double precision is the default everywhere; the "3f"/"4f"/"2f" forms are single precision.
namespace UE::Math
{
	// The element type is part of the type, so FVector and FVector3f are unrelated to the compiler
	// and a pointer to one does not convert to a pointer to the other. The parameter list here has
	// to match the one in the definition, or the build fails.
	template <typename T> struct TVector;
	template <typename T> struct TVector2;
	template <typename T> struct TVector4;
	template <typename T> struct TQuat;
	template <typename T> struct TRotator;
	template <typename T> struct TMatrix;
	template <typename T> struct TPlane;
	template <typename T> struct TTransform;
	template <typename T> struct TBox;
	template <typename T> struct TBox2;
	// Two parameters allow mixed precision: FCompactBoxSphereBounds passes double and float, which
	// makes it a different type from both FBoxSphereBounds (double, double) and FBoxSphereBounds3f
	// (float, float). No default is declared here, so the aliases spell out both arguments.
	template <typename T, typename TExtent> struct TBoxSphereBounds;
	// The integer templates are bound to 32-bit and 64-bit elements, signed and unsigned. A name
	// without a width means 32 bits, so FIntPoint and FInt32Point are one type, and so are
	// FUintPoint and FUint32Point.
	template <typename T> struct TIntPoint;
	template <typename T> struct TIntVector3;
	template <typename T> struct TIntVector4;
	// For the matrix builders the plain alias is double and the float one ends in 44f, as in
	// FScaleMatrix and FScaleMatrix44f. A forward declaration does not show a base class, so
	// passing one of these where a TMatrix reference is expected needs its full definition.
	template <typename T> struct TTranslationMatrix;
	template <typename T> struct TScaleMatrix;
	template <typename T> struct TRotationMatrix;
	template <typename T> struct TRotationTranslationMatrix;
	template <typename T> struct TQuatRotationMatrix;
	template <typename T> struct TQuatRotationTranslationMatrix;
	template <typename T> struct TScaleRotationTranslationMatrix;
	template <typename T> struct TPerspectiveMatrix;
	template <typename T> struct TReversedZPerspectiveMatrix;
	template <typename T> struct TMatrix2x2;
	template <typename T> struct TTransform2;
}

// These are plain structs in the global namespace. Declaring one of them inside UE::Math instead
// would introduce a second, unrelated type of the same name.
struct FLinearColor;
struct FColor;
struct FGuid;
struct FRandomStream;
struct FFloat16;

using FVector = UE::Math::TVector<double>;
using FVector3d = UE::Math::TVector<double>;
using FVector3f = UE::Math::TVector<float>;
using FVector2D = UE::Math::TVector2<double>;
using FVector2d = UE::Math::TVector2<double>;
using FVector2f = UE::Math::TVector2<float>;
using FVector4 = UE::Math::TVector4<double>;
using FVector4d = UE::Math::TVector4<double>;
using FVector4f = UE::Math::TVector4<float>;
using FQuat = UE::Math::TQuat<double>;
using FQuat4d = UE::Math::TQuat<double>;
using FQuat4f = UE::Math::TQuat<float>;
using FRotator = UE::Math::TRotator<double>;
using FRotator3d = UE::Math::TRotator<double>;
using FRotator3f = UE::Math::TRotator<float>;
using FMatrix = UE::Math::TMatrix<double>;
using FMatrix44d = UE::Math::TMatrix<double>;
using FMatrix44f = UE::Math::TMatrix<float>;
using FPlane = UE::Math::TPlane<double>;
using FPlane4d = UE::Math::TPlane<double>;
using FPlane4f = UE::Math::TPlane<float>;
using FTransform = UE::Math::TTransform<double>;
using FTransform3d = UE::Math::TTransform<double>;
using FTransform3f = UE::Math::TTransform<float>;
using FBox = UE::Math::TBox<double>;
using FBox3d = UE::Math::TBox<double>;
using FBox3f = UE::Math::TBox<float>;
using FBox2D = UE::Math::TBox2<double>;
using FBox2d = UE::Math::TBox2<double>;
using FBox2f = UE::Math::TBox2<float>;
using FBoxSphereBounds = UE::Math::TBoxSphereBounds<double, double>;
using FBoxSphereBounds3d = UE::Math::TBoxSphereBounds<double, double>;
using FBoxSphereBounds3f = UE::Math::TBoxSphereBounds<float, float>;
using FCompactBoxSphereBounds = UE::Math::TBoxSphereBounds<double, float>;

using FIntPoint = UE::Math::TIntPoint<int32>;
using FInt32Point = UE::Math::TIntPoint<int32>;
using FInt64Point = UE::Math::TIntPoint<int64>;
using FUintPoint = UE::Math::TIntPoint<uint32>;
using FUint32Point = UE::Math::TIntPoint<uint32>;
using FUint64Point = UE::Math::TIntPoint<uint64>;
using FIntVector = UE::Math::TIntVector3<int32>;
using FIntVector3 = UE::Math::TIntVector3<int32>;
using FInt32Vector = UE::Math::TIntVector3<int32>;
using FInt64Vector = UE::Math::TIntVector3<int64>;
using FUintVector = UE::Math::TIntVector3<uint32>;
using FUint32Vector = UE::Math::TIntVector3<uint32>;
using FUint64Vector = UE::Math::TIntVector3<uint64>;
using FIntVector4 = UE::Math::TIntVector4<int32>;
using FInt32Vector4 = UE::Math::TIntVector4<int32>;
using FInt64Vector4 = UE::Math::TIntVector4<int64>;
using FUintVector4 = UE::Math::TIntVector4<uint32>;
using FUint32Vector4 = UE::Math::TIntVector4<uint32>;
using FUint64Vector4 = UE::Math::TIntVector4<uint64>;

using FTranslationMatrix = UE::Math::TTranslationMatrix<double>;
using FTranslationMatrix44f = UE::Math::TTranslationMatrix<float>;
using FScaleMatrix = UE::Math::TScaleMatrix<double>;
using FScaleMatrix44f = UE::Math::TScaleMatrix<float>;
using FRotationMatrix = UE::Math::TRotationMatrix<double>;
using FRotationMatrix44f = UE::Math::TRotationMatrix<float>;
using FRotationTranslationMatrix = UE::Math::TRotationTranslationMatrix<double>;
using FRotationTranslationMatrix44f = UE::Math::TRotationTranslationMatrix<float>;
using FQuatRotationMatrix = UE::Math::TQuatRotationMatrix<double>;
using FQuatRotationMatrix44f = UE::Math::TQuatRotationMatrix<float>;
using FQuatRotationTranslationMatrix = UE::Math::TQuatRotationTranslationMatrix<double>;
using FQuatRotationTranslationMatrix44f = UE::Math::TQuatRotationTranslationMatrix<float>;
using FScaleRotationTranslationMatrix = UE::Math::TScaleRotationTranslationMatrix<double>;
using FScaleRotationTranslationMatrix44f = UE::Math::TScaleRotationTranslationMatrix<float>;
using FPerspectiveMatrix = UE::Math::TPerspectiveMatrix<double>;
using FPerspectiveMatrix44f = UE::Math::TPerspectiveMatrix<float>;
using FReversedZPerspectiveMatrix = UE::Math::TReversedZPerspectiveMatrix<double>;
using FReversedZPerspectiveMatrix44f = UE::Math::TReversedZPerspectiveMatrix<float>;

using FMatrix2x2 = UE::Math::TMatrix2x2<double>;
using FMatrix2x2d = UE::Math::TMatrix2x2<double>;
using FMatrix2x2f = UE::Math::TMatrix2x2<float>;
using FTransform2D = UE::Math::TTransform2<double>;
using FTransform2d = UE::Math::TTransform2<double>;
using FTransform2f = UE::Math::TTransform2<float>;
