/*
 * Describes the core's math, color, identifier and interval structures to the header tool, so that
 * they can be used as reflected property types. ObjectMacros.h has to come before the "#if !CPP"
 * block: it sets CPP to 1, whereas an undefined name counts as 0 in a preprocessor test and would
 * let these declarations clash with the core's types. A change here alters the reflected
 * description alone, so member names and types must keep matching the core's.
 */
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "Math/Interval.h"
#include "NoExportTypes.generated.h"

// Reflection of the core's structures, registered in "/Script/CoreUObject" under their engine
// names ("Vector", "LinearColor"...). The declarations below are read by the header tool only;
// the compiler uses the core's own types.
#if !CPP

USTRUCT(noexport, BlueprintType)
struct FVector
{
	// Three doubles take 24 bytes, against 12 for the float variant below; the two layouts are not
	// interchangeable in memory.
	UPROPERTY(EditAnywhere) double X;
	UPROPERTY(EditAnywhere) double Y;
	UPROPERTY(EditAnywhere) double Z;
};

// The float vector variants lack BlueprintType, unlike their double counterparts.
USTRUCT(noexport)
struct FVector3f
{
	UPROPERTY(EditAnywhere) float X;
	UPROPERTY(EditAnywhere) float Y;
	UPROPERTY(EditAnywhere) float Z;
};

USTRUCT(noexport, BlueprintType)
struct FVector2D
{
	UPROPERTY(EditAnywhere) double X;
	UPROPERTY(EditAnywhere) double Y;
};

USTRUCT(noexport)
struct FVector2f
{
	UPROPERTY(EditAnywhere) float X;
	UPROPERTY(EditAnywhere) float Y;
};

USTRUCT(noexport, BlueprintType)
struct FVector4
{
	UPROPERTY(EditAnywhere) double X;
	UPROPERTY(EditAnywhere) double Y;
	UPROPERTY(EditAnywhere) double Z;
	UPROPERTY(EditAnywhere) double W;
};

USTRUCT(noexport, BlueprintType)
struct FPlane
{
	UPROPERTY(EditAnywhere) double X;
	UPROPERTY(EditAnywhere) double Y;
	UPROPERTY(EditAnywhere) double Z;
	UPROPERTY(EditAnywhere) double W;
};

USTRUCT(noexport)
struct FVector4f
{
	UPROPERTY(EditAnywhere) float X;
	UPROPERTY(EditAnywhere) float Y;
	UPROPERTY(EditAnywhere) float Z;
	UPROPERTY(EditAnywhere) float W;
};

USTRUCT(noexport, BlueprintType)
struct FQuat
{
	UPROPERTY(EditAnywhere) double X;
	UPROPERTY(EditAnywhere) double Y;
	UPROPERTY(EditAnywhere) double Z;
	UPROPERTY(EditAnywhere) double W;
};

USTRUCT(noexport, BlueprintType)
struct FRotator
{
	// The order is Pitch, Yaw, Roll, so a list of three numbers read by position does not start
	// with Roll.
	UPROPERTY(EditAnywhere) double Pitch;
	UPROPERTY(EditAnywhere) double Yaw;
	UPROPERTY(EditAnywhere) double Roll;
};

// Scale, then rotation, then translation; the members in this order.
USTRUCT(noexport, BlueprintType)
struct FTransform
{
	UPROPERTY(EditAnywhere) FQuat Rotation;
	UPROPERTY(EditAnywhere) FVector Translation;
	UPROPERTY(EditAnywhere) FVector Scale3D;
};

USTRUCT(noexport, BlueprintType)
struct FIntPoint
{
	UPROPERTY(EditAnywhere) int32 X;
	UPROPERTY(EditAnywhere) int32 Y;
};

USTRUCT(noexport, BlueprintType)
struct FInt64Point
{
	// 64-bit members: narrowing them to FIntPoint loses values beyond the int32 range.
	UPROPERTY(EditAnywhere) int64 X;
	UPROPERTY(EditAnywhere) int64 Y;
};

USTRUCT(noexport, BlueprintType)
struct FIntVector
{
	UPROPERTY(EditAnywhere) int32 X;
	UPROPERTY(EditAnywhere) int32 Y;
	UPROPERTY(EditAnywhere) int32 Z;
};

USTRUCT(noexport, BlueprintType)
struct FInt64Vector
{
	UPROPERTY(EditAnywhere) int64 X;
	UPROPERTY(EditAnywhere) int64 Y;
	UPROPERTY(EditAnywhere) int64 Z;
};

USTRUCT(noexport, BlueprintType)
struct FIntVector4
{
	UPROPERTY(EditAnywhere) int32 X;
	UPROPERTY(EditAnywhere) int32 Y;
	UPROPERTY(EditAnywhere) int32 Z;
	UPROPERTY(EditAnywhere) int32 W;
};

USTRUCT(noexport, BlueprintType)
struct FInt64Vector4
{
	UPROPERTY(EditAnywhere) int64 X;
	UPROPERTY(EditAnywhere) int64 Y;
	UPROPERTY(EditAnywhere) int64 Z;
	UPROPERTY(EditAnywhere) int64 W;
};

USTRUCT(noexport, BlueprintType)
struct FLinearColor
{
	UPROPERTY(EditAnywhere) float R;
	UPROPERTY(EditAnywhere) float G;
	UPROPERTY(EditAnywhere) float B;
	UPROPERTY(EditAnywhere) float A;
};

USTRUCT(noexport, BlueprintType)
struct FColor
{
	// Blue comes first, unlike in FLinearColor. Code that reads the four bytes by position as R,
	// G, B, A would swap red and blue.
	UPROPERTY(EditAnywhere) uint8 B;
	UPROPERTY(EditAnywhere) uint8 G;
	UPROPERTY(EditAnywhere) uint8 R;
	UPROPERTY(EditAnywhere) uint8 A;
};

USTRUCT(noexport, BlueprintType)
struct FGuid
{
	// Four 32-bit parts make up the 128 bits of the identifier.
	UPROPERTY(EditAnywhere) uint32 A;
	UPROPERTY(EditAnywhere) uint32 B;
	UPROPERTY(EditAnywhere) uint32 C;
	UPROPERTY(EditAnywhere) uint32 D;
};

USTRUCT(noexport, BlueprintType)
struct FBox
{
	UPROPERTY(EditAnywhere) FVector Min;
	UPROPERTY(EditAnywhere) FVector Max;
	// Reflected without EditAnywhere, unlike the two corners, and declared as a uint8 rather than
	// a bool.
	UPROPERTY() uint8 IsValid;
};

USTRUCT(noexport, BlueprintType)
struct FFloatInterval
{
	UPROPERTY(EditAnywhere) float Min;
	UPROPERTY(EditAnywhere) float Max;
};

#endif
