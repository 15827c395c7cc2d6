#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "VoxelDoubleTypes.generated.h"

// Double-precision values of graph pins. Plain fields, no arithmetic: nodes and
// kernels compute on them, their struct buffers store them member-wise without
// any precision change. Copies are field-wise; none of them owns memory.
//
//     FVoxelDoubleTransform Transform;           // Rotation (0, 0, 0, 1), zero translation, zero scale
//     Transform.Scale3D = FVoxelDoubleVector(1, 1, 1);
//
// Note the defaults: every field is 0, so a default quaternion has W 0 and a default
// transform has scale 0. Only the transform's rotation starts as the identity.

USTRUCT(BlueprintType)
struct FVoxelDoubleVector2D
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	double X = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	double Y = 0;

	FVoxelDoubleVector2D() = default;
	FVoxelDoubleVector2D(const double InX, const double InY)
		: X(InX)
		, Y(InY)
	{
	}

	[[nodiscard]] bool operator==(const FVoxelDoubleVector2D& Other) const = default;
};

USTRUCT(BlueprintType)
struct FVoxelDoubleVector
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	double X = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	double Y = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	double Z = 0;

	FVoxelDoubleVector() = default;
	FVoxelDoubleVector(const double InX, const double InY, const double InZ)
		: X(InX)
		, Y(InY)
		, Z(InZ)
	{
	}
	explicit FVoxelDoubleVector(const FVector& Vector)
		: X(Vector.X)
		, Y(Vector.Y)
		, Z(Vector.Z)
	{
	}

	[[nodiscard]] bool operator==(const FVoxelDoubleVector& Other) const = default;
};

USTRUCT(BlueprintType)
struct alignas(16) FVoxelDoubleQuat
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	double X = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	double Y = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	double Z = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	double W = 0;

	FVoxelDoubleQuat() = default;
	FVoxelDoubleQuat(const double InX, const double InY, const double InZ, const double InW)
		: X(InX)
		, Y(InY)
		, Z(InZ)
		, W(InW)
	{
	}
	explicit FVoxelDoubleQuat(const FQuat& Quat)
		: X(Quat.X)
		, Y(Quat.Y)
		, Z(Quat.Z)
		, W(Quat.W)
	{
	}

	[[nodiscard]] bool operator==(const FVoxelDoubleQuat& Other) const = default;
};

USTRUCT(BlueprintType)
struct alignas(16) FVoxelDoubleLinearColor
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	double R = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	double G = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	double B = 0;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	double A = 0;

	FVoxelDoubleLinearColor() = default;
	FVoxelDoubleLinearColor(const double InR, const double InG, const double InB, const double InA)
		: R(InR)
		, G(InG)
		, B(InB)
		, A(InA)
	{
	}

	[[nodiscard]] bool operator==(const FVoxelDoubleLinearColor& Other) const = default;
};

USTRUCT(BlueprintType)
struct alignas(16) FVoxelDoubleTransform
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVoxelDoubleQuat Rotation = FVoxelDoubleQuat(FQuat::Identity);

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVoxelDoubleVector Translation = FVoxelDoubleVector(FVector::ZeroVector);

	// Zero, not one: stored values rely on it. The transform buffer's default element
	// is the one with unit scale.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVoxelDoubleVector Scale3D = FVoxelDoubleVector(FVector::ZeroVector);

	FVoxelDoubleTransform() = default;
	FVoxelDoubleTransform(const FVoxelDoubleQuat& InRotation, const FVoxelDoubleVector& InTranslation, const FVoxelDoubleVector& InScale3D)
		: Rotation(InRotation)
		, Translation(InTranslation)
		, Scale3D(InScale3D)
	{
	}

	[[nodiscard]] bool operator==(const FVoxelDoubleTransform& Other) const = default;
};
